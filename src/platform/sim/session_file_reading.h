#pragma once

// Typed reads of a session file's values, each failing with a sentence that names the place.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <type_traits>

#include "support/error.h"
#include "support/text.h"
#include "support/value.h"

namespace tarnwick::sim::session_file {

// "The session file", with its path where it is known: how each sentence about it begins.
inline std::string theSessionFile(const std::filesystem::path& file) {
    return file.empty() ? std::string("The session file") : "The session file " + file.string();
}

// The sentence that says a session file is not valid, and where and why (`detail`). The detail
// quotes the file's keys and text, shown with their control characters escaped; each was
// shortened where it was put into the detail (text::quoted), so the place stays whole.
inline std::string invalidSentence(const std::filesystem::path& file, const std::string& detail) {
    return theSessionFile(file) + " is not valid: " + text::withControlsEscaped(detail);
}

// A session file found not valid. The reader of the text throws it unnamed; the loader of the
// file names the file.
class Invalid : public Error {
public:
    explicit Invalid(std::string detail, const std::filesystem::path& file = {})
        : Error(invalidSentence(file, detail)), detail_(std::move(detail)) {}
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};

[[noreturn]] inline void fail(const std::string& where, const std::string& what) {
    throw Invalid(where + " " + what + ".");
}

inline const Value* member(const Dictionary& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

inline const Dictionary& object(const Value& value, const std::string& where) {
    if (!value.asDictionary()) fail(where, "must be an object");
    return *value.asDictionary();
}

inline const Array& array(const Value& value, const std::string& where) {
    if (!value.asArray()) fail(where, "must be an array");
    return *value.asArray();
}

// ", not 4294967297": a number named back as the file writes it, for a sentence that refuses it;
// one of a million digits by its start and its length.
inline std::string notAsWritten(const Value& value) {
    return value.isNumber() ? ", not " + text::quoted(value.numberText(), text::QuoteMarks::none) : std::string();
}

// Any number, finite: one too large for a double (1e400) reads as infinity, which no field takes.
inline double number(const Value& value, const std::string& where) {
    if (!value.isNumber()) fail(where, "must be a number");
    const double read = *value.toDouble();
    if (!std::isfinite(read)) fail(where, "must be a finite number" + notAsWritten(value));
    return read;
}

inline std::string text(const Value& value, const std::string& where) {
    if (!value.asString()) fail(where, "must be a string");
    return *value.asString();
}

inline bool boolean(const Value& value, const std::string& where) {
    if (!value.isBool()) fail(where, "must be true or false");
    return *value.asBool();
}

// A whole number of the type the field lands in, as the file writes it. One out of the type's
// range, or with a fraction (1e-400 too, which the nearest double would make 0), is refused with
// the range and the number as written: cut into range, it would be a number the file does not
// give (4294967297 as display 1).
template <std::integral T>
T integer(const Value& value, const std::string& where) {
    constexpr auto least = std::numeric_limits<T>::min();
    constexpr auto most = std::numeric_limits<T>::max();
    if (value.isNumber()) {
        if constexpr (std::is_signed_v<T>) {
            if (const auto i = value.toInt64(); i && *i >= least && *i <= most) return static_cast<T>(*i);
        } else {
            if (const auto u = value.toUInt64(); u && *u <= most) return static_cast<T>(*u);
        }
    }
    fail(where, "must be a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
                    notAsWritten(value));
}

// A status code of the platform (a 32-bit signed number).
inline std::int32_t status(const Value& value, const std::string& where) { return integer<std::int32_t>(value, where); }

inline std::uint32_t unsigned32(const Value& value, const std::string& where) {
    return integer<std::uint32_t>(value, where);
}

// A duration: a number of seconds, 0 or more. "Never" is null where a field takes it (delay).
inline double seconds(const Value& value, const std::string& where) {
    if (!value.isNumber()) fail(where, "must be a number of seconds, 0 or more");
    const double read = *value.toDouble();
    if (!std::isfinite(read)) fail(where, "must be a finite number of seconds" + notAsWritten(value));
    if (!(read >= 0)) fail(where, "must be a number of seconds, 0 or more");
    return read;
}

// A delay, or null for "never".
inline std::optional<double> delay(const Value& value, const std::string& where) {
    if (value.isNull()) return std::nullopt;
    return seconds(value, where);
}

}  // namespace tarnwick::sim::session_file
