#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/geometry.h"

namespace tarnwick {

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;

struct Bytes {
    std::vector<std::uint8_t> data;
    friend bool operator==(const Bytes&, const Bytes&) = default;
};

// A point in wall-clock time, seconds since 1970-01-01 UTC. One read from a number in text keeps
// that number's text, for a writer that must write a date too far out for a double (1e400 seconds,
// read as infinity) back as it was written. Equality looks at the time alone.
struct Date {
    double secondsSince1970 = 0;
    std::string written = {};  // empty for a date made in code
    friend bool operator==(const Date& a, const Date& b) { return a.secondsSince1970 == b.secondsSince1970; }
};

struct Url {
    std::string text;
    friend bool operator==(const Url&, const Url&) = default;
};

// An opaque handle to an Accessibility element. Two handles to the same element compare equal,
// whatever path led to them.
struct ElementRef {
    std::uint64_t id = 0;
    friend bool operator==(const ElementRef&, const ElementRef&) = default;
};

// A double-precision number. One read from text keeps the text it was written as: the nearest
// double may be another number (1e-400 reads as 0, 9007199254740993 as 9007199254740992), and a
// reader that must take a number exactly as the file gives it, or name it back, goes by the
// text. Equality looks at the number alone.
struct Floating {
    double value = 0;
    std::string written;  // empty for a number made in code
    friend bool operator==(const Floating& a, const Floating& b) { return a.value == b.value; }
};

// Whether a number's text, as JSON writes numbers, stands for one too large for any double, so
// that it reads as the infinity of its sign: 1e400, -2e308 (not 1e-400, which is too small). The
// text is judged exactly, whatever its length: 1 followed by 400 zeros and "e-100" is not.
bool isBeyondDouble(std::string_view numberText);
// Whether a number's text, as JSON writes numbers, stands for exactly the number that the finite
// double's shortest decimal form does, however it is written: "1.50" for 1.5, "1e2" for 100,
// "-0.0" for 0; not 0.1000000000000000055511151231257827 for 0.1, although it reads as that
// double. False for text that is no number, and for a value that is not finite.
bool isSameNumberAsShortest(std::string_view numberText, double value);

// A geometry value as the Accessibility API wraps it (a point or a size).
struct GeometryValue {
    enum class Kind { point, size, rect, range };
    Kind kind = Kind::point;
    Point point;
    Size size;
    friend bool operator==(const GeometryValue&, const GeometryValue&) = default;
    static GeometryValue makePoint(double x, double y) { return {Kind::point, {x, y}, {}}; }
    static GeometryValue makeSize(double w, double h) { return {Kind::size, {}, {w, h}}; }
};

// The loosely typed value the platform hands out (defaults objects, window-server dictionaries,
// Accessibility attribute values). Bool stays apart from numbers and integers from floating
// numbers, and it can hold what JSON cannot (dates, bytes, URLs, NaN, element handles).
class Value {
public:
    // `singleFloating` is a single-precision number (a confidence, a scale): it reads as the
    // double it converts to exactly, and JSON writes it in its own shortest form (0.97).
    enum class Kind { null, boolean, integer, unsignedInteger, floating, string, bytes, date, url, array,
                      dictionary, element, geometry, singleFloating };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i) : storage_(static_cast<std::uint64_t>(i)) {}
    Value(unsigned long long i) : storage_(static_cast<std::uint64_t>(i)) {}
    Value(double d) : storage_(Floating{d, {}}) {}
    Value(float f) : storage_(f) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(Bytes b) : storage_(std::move(b)) {}
    Value(Date d) : storage_(d) {}
    Value(Url u) : storage_(std::move(u)) {}
    Value(Array a) : storage_(std::move(a)) {}
    Value(Dictionary d) : storage_(std::move(d)) {}
    Value(ElementRef e) : storage_(e) {}
    Value(GeometryValue g) : storage_(g) {}

    // A number read from text: `value` as the reader converted `written`.
    static Value readNumber(double value, std::string_view written) {
        Value number;
        number.storage_ = Floating{value, std::string(written)};
        return number;
    }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool isBool() const { return kind() == Kind::boolean; }
    // A number in the strict sense: integer or floating, never a boolean.
    bool isNumber() const {
        return kind() == Kind::integer || kind() == Kind::unsignedInteger || kind() == Kind::floating ||
               kind() == Kind::singleFloating;
    }
    bool isInteger() const { return kind() == Kind::integer || kind() == Kind::unsignedInteger; }

    // "Converts to a Bool": a bool, or a number equal to 0 or 1.
    std::optional<bool> toBool() const;
    // "Converts to a Double": any number, a bool as 1 or 0. Strings never convert.
    std::optional<double> toDouble() const;
    // Exact integer reads: a number (not a bool) that is finite, integral and in range. A number
    // read from text is judged by its text, so 1e-400 and 1.0000000000000000001 are no whole
    // numbers and 9007199254740993.0 is that number, although their nearest doubles say otherwise.
    std::optional<std::int64_t> toInt64() const;
    std::optional<std::uint64_t> toUInt64() const;
    std::optional<std::uint32_t> toUInt32() const;
    std::optional<std::int32_t> toInt32() const;
    // A number as it was written, where it was read from text, else in its shortest decimal form
    // ("4294967297", "1e-400", "1.50"); empty for what is no number.
    std::string numberText() const;

    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    const Array* asArray() const { return std::get_if<Array>(&storage_); }
    Array* asArray() { return std::get_if<Array>(&storage_); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&storage_); }
    Dictionary* asDictionary() { return std::get_if<Dictionary>(&storage_); }
    const ElementRef* asElement() const { return std::get_if<ElementRef>(&storage_); }
    const GeometryValue* asGeometry() const { return std::get_if<GeometryValue>(&storage_); }
    const Bytes* asBytes() const { return std::get_if<Bytes>(&storage_); }
    const Date* asDate() const { return std::get_if<Date>(&storage_); }
    const Url* asUrl() const { return std::get_if<Url>(&storage_); }
    std::optional<bool> asBool() const;  // only a real boolean

    // Dictionary member access; nullptr when this is not a dictionary or the key is absent.
    const Value* find(const std::string& key) const;
    // Convenience for building dictionaries: creates the dictionary and the key as needed.
    Value& operator[](const std::string& key);

    // Strict equality: same kind and same content.
    friend bool operator==(const Value& a, const Value& b) { return a.storage_ == b.storage_; }

    using Storage = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, Floating, std::string, Bytes,
                                 Date, Url, Array, Dictionary, ElementRef, GeometryValue, float>;
    const Storage& storage() const { return storage_; }

private:
    Storage storage_;
};

// The platform's object equality: numbers (booleans included) compare by numeric value, strings,
// dates, arrays and dictionaries by content.
bool isEqualObject(const Value& a, const Value& b);

// A short textual description of any value, as the platform's description of an object.
std::string describe(const Value& value);

// An array of the items, each converted as Value's own constructors convert it.
template <typename T>
Value arrayValue(const std::vector<T>& items) {
    Array array;
    array.reserve(items.size());
    for (const auto& item : items) array.emplace_back(item);
    return Value(std::move(array));
}

}  // namespace tarnwick
