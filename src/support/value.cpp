#include "support/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace tarnwick {

namespace {

// Exact comparison of an integral double with a 64-bit range without undefined conversions.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

std::string formatDouble(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    std::ostringstream out;
    out.precision(17);
    out << d;
    return out.str();
}

// A JSON number's text read exactly, whatever the length of its digits and of its exponent: its
// sign and its significant digits (from the first that is not 0 to the last that is not 0, the
// decimal point passed over), and how many digits stand before the decimal point counted from the
// first significant one (negative or 0 for a number below 1). Zero, however written, has none.
struct Decimal {
    bool negative = false;
    std::string_view integerDigits;   // before the decimal point
    std::string_view fractionDigits;  // after it
    std::int64_t first = 0;           // the first significant digit, counted over both
    std::int64_t significant = 0;     // how many from there to the last significant one
    std::int64_t point = 0;

    bool zero() const { return significant == 0; }
    // The digit at `at`, counted over the integer digits and then the fraction's.
    int digit(std::int64_t at) const {
        const auto integers = static_cast<std::int64_t>(integerDigits.size());
        return (at < integers ? integerDigits[static_cast<std::size_t>(at)]
                              : fractionDigits[static_cast<std::size_t>(at - integers)]) -
               '0';
    }
};

std::optional<Decimal> decimalOf(std::string_view text) {
    Decimal decimal;
    std::size_t i = 0;
    const auto isDigit = [&text](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    const auto digitsFrom = [&](std::size_t start) {
        while (isDigit(i)) ++i;
        return text.substr(start, i - start);
    };
    if (i < text.size() && text[i] == '-') {
        decimal.negative = true;
        ++i;
    }
    decimal.integerDigits = digitsFrom(i);
    if (decimal.integerDigits.empty()) return std::nullopt;
    if (i < text.size() && text[i] == '.') decimal.fractionDigits = digitsFrom(++i);
    // The digits are fewer than the text's characters, and no reader looks further than the 309
    // places before the point of the largest double: an exponent past both says no more than
    // one at their sum does, so it is cut there and never overflows, however long.
    const auto bound = static_cast<std::int64_t>(text.size()) + 1024;
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool down = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) down = text[i++] == '-';
        if (!isDigit(i)) return std::nullopt;
        while (isDigit(i)) exponent = std::min<std::int64_t>(exponent * 10 + (text[i++] - '0'), bound);
        if (down) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;
    const auto count = static_cast<std::int64_t>(decimal.integerDigits.size() + decimal.fractionDigits.size());
    std::int64_t first = 0;
    while (first < count && decimal.digit(first) == 0) ++first;
    if (first == count) return decimal;  // zero
    std::int64_t last = count - 1;
    while (decimal.digit(last) == 0) --last;
    decimal.first = first;
    decimal.significant = last - first + 1;
    decimal.point = static_cast<std::int64_t>(decimal.integerDigits.size()) + exponent - first;
    return decimal;
}

// A whole number as decimal text writes it: its sign and how large it is.
struct Whole {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// The whole number that a JSON number's text stands for, exactly: nothing when the text has a
// fraction (however far down its exponent takes it) or stands for 2^64 or more.
std::optional<Whole> wholeOf(std::string_view text) {
    const auto decimal = decimalOf(text);
    if (!decimal) return std::nullopt;
    Whole whole{decimal->negative, 0};
    if (decimal->zero()) return whole;
    if (decimal->point < decimal->significant) return std::nullopt;  // a fraction is left
    if (decimal->point > 20) return std::nullopt;                     // 2^64 has 20 digits
    for (std::int64_t place = 0; place < decimal->point; ++place) {
        const int digit = place < decimal->significant ? decimal->digit(decimal->first + place) : 0;
        if (__builtin_mul_overflow(whole.magnitude, 10u, &whole.magnitude) ||
            __builtin_add_overflow(whole.magnitude, static_cast<unsigned>(digit), &whole.magnitude))
            return std::nullopt;
    }
    return whole;
}

// A floating number in the shortest decimal text that reads back as it.
template <typename Number>
std::string shortest(Number number) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return std::string(buffer, end);
}

}  // namespace

bool isBeyondDouble(std::string_view numberText) {
    const auto decimal = decimalOf(numberText);
    // The largest double is about 1.8e308, 309 digits before the point: only a number of as many
    // digits needs converting to tell.
    if (!decimal || decimal->zero() || decimal->point < 309) return false;
    if (decimal->point > 309) return true;
    double nearest = 0;
    const auto end = numberText.data() + numberText.size();
    return std::from_chars(numberText.data(), end, nearest).ec == std::errc::result_out_of_range;
}

bool isSameNumberAsShortest(std::string_view numberText, double value) {
    if (!std::isfinite(value)) return false;
    // The shortest form's exponent is within a double's range, far inside the bound that
    // decimalOf cuts a long exponent at, so the comparison is exact.
    const std::string written = shortest(value);
    const auto x = decimalOf(numberText);
    const auto y = decimalOf(written);
    if (!x || !y) return false;
    if (x->zero() || y->zero()) return x->zero() && y->zero();
    if (x->negative != y->negative || x->point != y->point || x->significant != y->significant) return false;
    for (std::int64_t i = 0; i < x->significant; ++i)
        if (x->digit(x->first + i) != y->digit(y->first + i)) return false;
    return true;
}

std::optional<bool> Value::asBool() const {
    if (auto b = std::get_if<bool>(&storage_)) return *b;
    return std::nullopt;
}

std::optional<bool> Value::toBool() const {
    if (auto b = std::get_if<bool>(&storage_)) return *b;
    if (auto d = toDouble(); d && isNumber()) {
        if (*d == 0) return false;
        if (*d == 1) return true;
    }
    return std::nullopt;
}

std::optional<double> Value::toDouble() const {
    switch (kind()) {
    case Kind::boolean: return std::get<bool>(storage_) ? 1.0 : 0.0;
    case Kind::integer: return static_cast<double>(std::get<std::int64_t>(storage_));
    case Kind::unsignedInteger: return static_cast<double>(std::get<std::uint64_t>(storage_));
    case Kind::floating: return std::get<Floating>(storage_).value;
    case Kind::singleFloating: return static_cast<double>(std::get<float>(storage_));
    default: return std::nullopt;
    }
}

std::optional<std::int64_t> Value::toInt64() const {
    switch (kind()) {
    case Kind::integer: return std::get<std::int64_t>(storage_);
    case Kind::unsignedInteger: {
        auto u = std::get<std::uint64_t>(storage_);
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case Kind::floating:
        if (const auto& written = std::get<Floating>(storage_).written; !written.empty()) {
            const auto whole = wholeOf(written);
            if (!whole) return std::nullopt;
            constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            if (!whole->negative) {
                if (whole->magnitude > largest) return std::nullopt;
                return static_cast<std::int64_t>(whole->magnitude);
            }
            if (whole->magnitude > largest + 1) return std::nullopt;
            return static_cast<std::int64_t>(0 - whole->magnitude);
        }
        [[fallthrough]];
    case Kind::singleFloating: {
        const double d = *toDouble();
        if (!std::isfinite(d) || std::trunc(d) != d || d < -kTwoTo63 || d >= kTwoTo63) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    default: return std::nullopt;
    }
}

std::optional<std::uint64_t> Value::toUInt64() const {
    switch (kind()) {
    case Kind::integer: {
        auto i = std::get<std::int64_t>(storage_);
        if (i < 0) return std::nullopt;
        return static_cast<std::uint64_t>(i);
    }
    case Kind::unsignedInteger: return std::get<std::uint64_t>(storage_);
    case Kind::floating:
        if (const auto& written = std::get<Floating>(storage_).written; !written.empty()) {
            const auto whole = wholeOf(written);
            if (!whole || (whole->negative && whole->magnitude != 0)) return std::nullopt;
            return whole->magnitude;
        }
        [[fallthrough]];
    case Kind::singleFloating: {
        const double d = *toDouble();
        if (!std::isfinite(d) || std::trunc(d) != d || d < 0 || d >= kTwoTo64) return std::nullopt;
        return static_cast<std::uint64_t>(d);
    }
    default: return std::nullopt;
    }
}

std::optional<std::uint32_t> Value::toUInt32() const {
    auto u = toUInt64();
    if (!u || *u > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*u);
}

std::optional<std::int32_t> Value::toInt32() const {
    auto i = toInt64();
    if (!i || *i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*i);
}

std::string Value::numberText() const {
    switch (kind()) {
    case Kind::integer: return std::to_string(std::get<std::int64_t>(storage_));
    case Kind::unsignedInteger: return std::to_string(std::get<std::uint64_t>(storage_));
    case Kind::floating: {
        const auto& number = std::get<Floating>(storage_);
        return number.written.empty() ? shortest(number.value) : number.written;
    }
    case Kind::singleFloating: return shortest(std::get<float>(storage_));
    default: return {};
    }
}

const Value* Value::find(const std::string& key) const {
    auto dict = asDictionary();
    if (!dict) return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

Value& Value::operator[](const std::string& key) {
    if (!asDictionary()) storage_ = Dictionary{};
    return std::get<Dictionary>(storage_)[key];
}

bool isEqualObject(const Value& a, const Value& b) {
    const bool aNumeric = a.isNumber() || a.isBool();
    const bool bNumeric = b.isNumber() || b.isBool();
    if (aNumeric || bNumeric) {
        if (!aNumeric || !bNumeric) return false;
        // Integers compare exactly; anything involving a floating value compares as doubles.
        const auto isFloating = [](const Value& v) {
            return v.kind() == Value::Kind::floating || v.kind() == Value::Kind::singleFloating;
        };
        if (auto ai = a.toInt64(), bi = b.toInt64(); ai && bi && !isFloating(a) && !isFloating(b))
            return *ai == *bi;
        if (a.kind() == Value::Kind::unsignedInteger && b.kind() == Value::Kind::unsignedInteger)
            return *a.toUInt64() == *b.toUInt64();
        return *a.toDouble() == *b.toDouble();
    }
    if (auto aa = a.asArray()) {
        auto ba = b.asArray();
        if (!ba || aa->size() != ba->size()) return false;
        for (size_t i = 0; i < aa->size(); ++i)
            if (!isEqualObject((*aa)[i], (*ba)[i])) return false;
        return true;
    }
    if (auto ad = a.asDictionary()) {
        auto bd = b.asDictionary();
        if (!bd || ad->size() != bd->size()) return false;
        for (auto ai = ad->begin(), bi = bd->begin(); ai != ad->end(); ++ai, ++bi)
            if (ai->first != bi->first || !isEqualObject(ai->second, bi->second)) return false;
        return true;
    }
    return a == b;
}

std::string describe(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::null: return "<null>";
    case Value::Kind::boolean: return *value.asBool() ? "1" : "0";
    case Value::Kind::integer: return std::to_string(*value.toInt64());
    case Value::Kind::unsignedInteger: return std::to_string(*value.toUInt64());
    case Value::Kind::floating:
    case Value::Kind::singleFloating: return formatDouble(*value.toDouble());
    case Value::Kind::string: return *value.asString();
    case Value::Kind::bytes: return "{length = " + std::to_string(value.asBytes()->data.size()) + " bytes}";
    case Value::Kind::date: return "<date " + formatDouble(value.asDate()->secondsSince1970) + ">";
    case Value::Kind::url: return value.asUrl()->text;
    case Value::Kind::element: return "<AXUIElement " + std::to_string(value.asElement()->id) + ">";
    case Value::Kind::geometry: {
        const auto& g = *value.asGeometry();
        if (g.kind == GeometryValue::Kind::size)
            return "<AXValue size w:" + formatDouble(g.size.width) + " h:" + formatDouble(g.size.height) + ">";
        return "<AXValue point x:" + formatDouble(g.point.x) + " y:" + formatDouble(g.point.y) + ">";
    }
    case Value::Kind::array: {
        std::string out = "(";
        const auto& items = *value.asArray();
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) out += ", ";
            out += describe(items[i]);
        }
        return out + ")";
    }
    case Value::Kind::dictionary: {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, item] : *value.asDictionary()) {
            if (!first) out += "; ";
            first = false;
            out += key + " = " + describe(item);
        }
        return out + "}";
    }
    }
    return {};
}

}  // namespace tarnwick
