#include "support/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/text.h"

namespace tarnwick::json {

namespace {

// Whether the text is one number token as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumberToken(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&text, &i] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t integer = i;
    const std::size_t integerDigits = digits();
    if (integerDigits == 0 || (integerDigits > 1 && text[integer] == '0')) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

// Whether a number's text reads as the double it was read as: the nearest double to it, or 0 for
// one too small for any (1e-400), or the infinity of its sign for one too large (1e400).
bool readsAs(std::string_view text, double value) {
    if (std::isinf(value)) return (text.front() == '-') == (value < 0) && isBeyondDouble(text);
    double nearest = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), nearest);
    if (error == std::errc::result_out_of_range) return value == 0 && !isBeyondDouble(text);
    return error == std::errc() && end == text.data() + text.size() && nearest == value;
}

// A number read from text is written back as that text wherever its double would write another
// number: one too large for any double (1e400, read as infinity), a whole number past 64 bits
// (18446744073709551617, read as 2^64), digits past a double's
// (0.1000000000000000055511151231257827, read as 0.1). The next read then has what this one had.
// Where the double writes the same number ("1.50" as 1.5), or the number was made in code,
// nothing: the double is written. Any other infinity, or NaN, has no JSON form.
std::optional<std::string_view> textKept(const Floating& number) {
    const std::string& text = number.written;
    if (text.empty() || std::isnan(number.value) || !isNumberToken(text) || !readsAs(text, number.value))
        return std::nullopt;
    if (isSameNumberAsShortest(text, number.value)) return std::nullopt;
    return text;
}

bool validLeaf(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::null:
    case Value::Kind::boolean:
    case Value::Kind::integer:
    case Value::Kind::unsignedInteger:
    case Value::Kind::string: return true;
    case Value::Kind::floating: {
        const auto& number = std::get<Floating>(value.storage());
        return std::isfinite(number.value) || textKept(number);
    }
    case Value::Kind::singleFloating: return std::isfinite(*value.toDouble());
    case Value::Kind::array:
        for (const auto& item : *value.asArray())
            if (!validLeaf(item)) return false;
        return true;
    case Value::Kind::dictionary:
        for (const auto& [key, item] : *value.asDictionary())
            if (!validLeaf(item)) return false;
        return true;
    default: return false;
    }
}

void writeString(std::string& out, const std::string& text) {
    out += '"';
    size_t plain = 0;  // start of the run of characters written as they are
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c != '/') continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: {
            static const char* digits = "0123456789abcdef";
            out += "\\u00";
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
        }
    }
    out.append(text, plain, text.size() - plain);
    out += '"';
}

void writeDouble(std::string& out, double d) {
    // Integral values print without a fraction; others in their shortest round-trip form.
    if (std::trunc(d) == d && std::abs(d) < 1e15) {
        out += std::to_string(static_cast<long long>(d));
        return;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, result.ptr);
}

// A single-precision number in the shortest decimal that reads back as the same float, so that
// a confidence of 0.97f is written 0.97 and not as the double it widens to.
void writeFloat(std::string& out, float f) {
    if (std::trunc(f) == f && std::abs(f) < 1e15f) {
        out += std::to_string(static_cast<long long>(f));
        return;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    out.append(buffer, result.ptr);
}

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

void writeValue(std::string& out, const Value& value, Style style, int depth) {
    const bool pretty = style == Style::pretty;
    switch (value.kind()) {
    case Value::Kind::null: out += "null"; return;
    case Value::Kind::boolean: out += *value.asBool() ? "true" : "false"; return;
    case Value::Kind::integer: out += std::to_string(*value.toInt64()); return;
    case Value::Kind::unsignedInteger: out += std::to_string(*value.toUInt64()); return;
    case Value::Kind::floating: {
        const auto& number = std::get<Floating>(value.storage());
        if (const auto kept = textKept(number))
            out += *kept;
        else
            writeDouble(out, number.value);  // validated: finite
        return;
    }
    case Value::Kind::singleFloating: writeFloat(out, static_cast<float>(*value.toDouble())); return;
    case Value::Kind::string: writeString(out, *value.asString()); return;
    case Value::Kind::array: {
        const auto& items = *value.asArray();
        if (items.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) out += ',';
            if (pretty) {
                out += '\n';
                indent(out, depth + 1);
            }
            writeValue(out, items[i], style, depth + 1);
        }
        if (pretty) {
            out += '\n';
            indent(out, depth);
        }
        out += ']';
        return;
    }
    case Value::Kind::dictionary: {
        const auto& members = *value.asDictionary();
        if (members.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, item] : members) {  // std::map keeps the keys sorted
            if (!first) out += ',';
            first = false;
            if (pretty) {
                out += '\n';
                indent(out, depth + 1);
            }
            writeString(out, key);
            out += pretty ? " : " : ":";
            writeValue(out, item, style, depth + 1);
        }
        if (pretty) {
            out += '\n';
            indent(out, depth);
        }
        out += '}';
        return;
    }
    default: return;  // unreachable: validated before writing
    }
}

}  // namespace

bool isValidObject(const Value& value) {
    if (value.kind() != Value::Kind::array && value.kind() != Value::Kind::dictionary) return false;
    return validLeaf(value);
}

bool isValidFragment(const Value& value) { return validLeaf(value); }

std::optional<std::string> write(const Value& value, Style style, bool allowFragments) {
    if (allowFragments ? !isValidFragment(value) : !isValidObject(value)) return std::nullopt;
    std::string out;
    writeValue(out, value, style, 0);
    return out;
}

bool TextCheck::take(std::string_view more) {
    if (refused_) return false;
    for (const char c : more) {
        if (c == '\0') return refuse();
        if (escaped_) {
            escaped_ = false;  // the escaped character, a quote or a backslash included, ends nothing
        } else if (inString_) {
            if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                inString_ = false;
        } else if (c == '"') {
            inString_ = true;
        } else if (c == '[' || c == '{') {
            if (++depth_ > kMaximumDepth) {
                refusedForDepth_ = true;
                return refuse();
            }
        } else if ((c == ']' || c == '}') && --depth_ < 0) {
            return refuse();  // closes what never opened: no JSON
        }
    }
    return true;
}

std::string readFile(const std::filesystem::path& file) {
    TextCheck check;
    return files::read(file, [&check](std::string_view piece) { return check.take(piece); });
}

namespace {

// The parser's error id for a number that no double holds (its out_of_range.406).
constexpr int kBeyondDoubleError = 406;

// A number token of a text that no double holds, by its place among the text's number tokens
// (from 0), and its text.
struct BeyondDouble {
    std::size_t ordinal = 0;
    std::string_view written;
};

// The number tokens of JSON text that no double holds, in one pass: outside strings, a number
// token starts with '-' or a digit and runs over digits, signs, points and exponent letters. Such
// a run that is no single number token is counted and left alone: the text is no JSON then.
std::vector<BeyondDouble> numbersBeyondDouble(std::string_view text) {
    std::vector<BeyondDouble> found;
    std::size_t ordinal = 0;
    bool inString = false;
    bool escaped = false;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto inNumber = [&isDigit](char c) {
        return isDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            ++i;
        } else if (c == '"') {
            inString = true;
            ++i;
        } else if (c == '-' || isDigit(c)) {
            std::size_t end = i + 1;
            while (end < text.size() && inNumber(text[end])) ++end;
            const std::string_view token = text.substr(i, end - i);
            if (isNumberToken(token) && isBeyondDouble(token)) found.push_back({ordinal, token});
            ++ordinal;
            i = end;
        } else {
            ++i;
        }
    }
    return found;
}

// Builds the value as the parser reads the text, each floating number with the text it was
// written as, and notes the first object that holds a key twice and where it is. One pass, one
// tree: the parser's own tree is never built.
class ValueBuilder {
public:
    using Json = nlohmann::json;

    // `beyondDouble`: the numbers that no double holds, each of which the text read stands in
    // for with a number that one does; each is read as the infinity of its sign, with its text.
    explicit ValueBuilder(RepeatedKeys repeated, std::span<const BeyondDouble> beyondDouble = {})
        : repeated_(repeated), beyondDouble_(beyondDouble) {}

    bool null() { return put(Value()); }
    bool boolean(bool b) { return put(Value(b)); }
    bool number_integer(Json::number_integer_t i) { return putNumber(Value(static_cast<std::int64_t>(i))); }
    // Unsigned only beyond the signed range, so that every whole number that fits one kind reads
    // as that kind.
    bool number_unsigned(Json::number_unsigned_t u) {
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return putNumber(Value(static_cast<std::int64_t>(u)));
        return putNumber(Value(static_cast<std::uint64_t>(u)));
    }
    bool number_float(Json::number_float_t d, const Json::string_t& written) {
        return putNumber(Value::readNumber(d, written));
    }
    bool string(Json::string_t& text) { return put(Value(std::move(text))); }
    bool binary(Json::binary_t&) { return false; }  // JSON text holds none
    bool start_object(std::size_t) {
        open_.push_back(Open{Value(Dictionary{}), {}});
        return true;
    }
    bool key(Json::string_t& key) {
        Open& object = open_.back();
        if (repeated_ == RepeatedKeys::refused && !found_ && object.value.asDictionary()->contains(key)) {
            found_ = true;
            key_ = key;
            place_ = placeOf(open_.size() - 1);  // of the object, not of its key
        }
        object.key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        open_.push_back(Open{Value(Array{}), {}});
        return true;
    }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        error_ = error.id;
        return false;
    }

    // The parser's error id (kBeyondDoubleError for a number that no double holds, where it stops).
    int error() const { return error_; }

    bool found() const { return found_; }
    const std::string& key() const { return key_; }
    const std::string& place() const { return place_; }
    Value take() { return std::move(result_); }

private:
    // An array or object being read, and for an object the key of the member being read.
    struct Open {
        Value value;
        std::string key;
    };

    bool put(Value value) {
        if (open_.empty()) {
            result_ = std::move(value);
        } else if (auto* items = open_.back().value.asArray()) {
            items->push_back(std::move(value));
        } else {
            // A key given twice: the last one counts, as the parser's own tree would have it.
            Open& object = open_.back();
            object.value.asDictionary()->insert_or_assign(std::move(object.key), std::move(value));
        }
        return true;
    }
    // Every number token gives one number, in the text's order: those that no double holds are
    // known by their place.
    bool putNumber(Value number) {
        if (next_ < beyondDouble_.size() && numbers_++ == beyondDouble_[next_].ordinal) {
            const std::string_view written = beyondDouble_[next_++].written;
            const double infinity = std::numeric_limits<double>::infinity();
            return put(Value::readNumber(written.front() == '-' ? -infinity : infinity, written));
        }
        return put(std::move(number));
    }
    bool close() {
        Value done = std::move(open_.back().value);
        open_.pop_back();
        return put(std::move(done));
    }
    // Where the item that the first `count` open arrays and objects lead to is.
    std::string placeOf(std::size_t count) const {
        std::string place;
        for (std::size_t i = 0; i < count; ++i) {
            if (const auto* items = open_[i].value.asArray())
                place += "[" + std::to_string(items->size()) + "]";
            else
                place = memberPlace(place, open_[i].key);
        }
        return place;
    }

    RepeatedKeys repeated_;
    std::span<const BeyondDouble> beyondDouble_;
    std::size_t next_ = 0;     // the next of them to come
    std::size_t numbers_ = 0;  // number tokens read so far, while one of them is still to come
    int error_ = 0;
    std::vector<Open> open_;
    Value result_;
    std::string key_, place_;
    bool found_ = false;
};

}  // namespace

Reading parseDocument(std::string_view text, RepeatedKeys repeated) {
    Reading reading;
    TextCheck check;
    if (!check.take(text)) {
        reading.refusal = check.refusedForDepth() ? Reading::Refusal::tooDeep : Reading::Refusal::notJson;
        return reading;
    }
    std::optional<ValueBuilder> builder(std::in_place, repeated);
    bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &*builder);
    // The parser stops at a number that no double holds (1e400), which is JSON all the same. Read
    // again, once, with each such number stood in for by 0 and read back with its text: a text of
    // a million of them costs two readings, not a million.
    std::vector<BeyondDouble> beyondDouble;
    if (!parsed && builder->error() == kBeyondDoubleError) beyondDouble = numbersBeyondDouble(text);
    std::string standIn;
    if (!beyondDouble.empty()) {
        standIn.reserve(text.size());
        std::size_t from = 0;
        for (const auto& number : beyondDouble) {
            const auto at = static_cast<std::size_t>(number.written.data() - text.data());
            standIn.append(text, from, at - from);
            standIn += '0';
            from = at + number.written.size();
        }
        standIn.append(text, from);
        builder.emplace(repeated, beyondDouble);
        parsed = nlohmann::json::sax_parse(standIn.begin(), standIn.end(), &*builder);
    }
    if (!parsed) {
        reading.refusal = Reading::Refusal::notJson;
    } else if (builder->found()) {
        reading.refusal = Reading::Refusal::repeatedKey;
        reading.key = builder->key();
        reading.place = builder->place();
    } else {
        reading.value = builder->take();
    }
    return reading;
}

std::string Reading::why() const {
    switch (refusal) {
    case Refusal::none: return {};
    case Refusal::notJson: return "is not valid JSON";
    case Refusal::tooDeep:
        return "nests arrays and objects more than " + std::to_string(kMaximumDepth) + " levels deep";
    case Refusal::repeatedKey: return "holds the key " + text::quoted(key) + " twice";
    }
    return {};
}

std::string memberPlace(std::string_view place, std::string_view key) {
    std::string member(place);
    member += '.';
    return member += text::quoted(key, text::QuoteMarks::none);
}

std::optional<Value> parse(std::string_view text) {
    return parseDocument(text, RepeatedKeys::lastCounts).value;
}

int depth(const Value& value) {
    int deepest = 0;
    if (const auto* items = value.asArray())
        for (const auto& item : *items) deepest = std::max(deepest, depth(item));
    else if (const auto* members = value.asDictionary())
        for (const auto& [key, item] : *members) deepest = std::max(deepest, depth(item));
    else
        return 0;
    return deepest + 1;
}

}  // namespace tarnwick::json
