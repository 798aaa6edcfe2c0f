/*
 * Checks how Value converts between its kinds and how isEqualObject compares them. It also checks
 * how json::write and json::parse carry numbers between text and Value. The integer reads return
 * optionals that are empty where a number cannot convert exactly, so EXPECT_FALSE on them asserts
 * an empty result. A number parsed from text keeps the text it was written with: integer reads are
 * judged on that text, numberText gives it back, and otherwise it acts as its double. A number
 * made in code has no such text and is named by its shortest decimal form.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/json.h"
#include "support/value.h"

namespace tarnwick {
namespace {

// The numbers 0 and 1 (also written 1.0) read as booleans, while 2 does not; a string does not
// read as a boolean or a number whatever its text, and neither does an empty Value.
TEST(ValueTest, ConversionsFollowThePlatformRules) {
    EXPECT_EQ(Value(true).toBool(), true);
    EXPECT_EQ(Value(0).toBool(), false);
    EXPECT_EQ(Value(1.0).toBool(), true);
    EXPECT_FALSE(Value(2).toBool());
    EXPECT_FALSE(Value("1").toBool());

    EXPECT_EQ(Value(true).toDouble(), 1.0);
    EXPECT_EQ(Value(7).toDouble(), 7.0);
    EXPECT_FALSE(Value("16").toDouble());
    EXPECT_FALSE(Value().toDouble());
}

// 1.8446744073709552e19 is 2^64 held exactly as a double, one past the uint64 maximum. A boolean
// reads as the double 1 but not as an integer.
TEST(ValueTest, IntegerReadsRejectWhatCannotConvertExactly) {
    EXPECT_EQ(Value(5.0).toUInt64(), 5u);
    EXPECT_FALSE(Value(-1).toUInt64());
    EXPECT_FALSE(Value(0.5).toUInt64());
    EXPECT_FALSE(Value(std::nan("")).toUInt64());
    EXPECT_FALSE(Value(std::numeric_limits<double>::infinity()).toInt64());
    EXPECT_FALSE(Value(1.8446744073709552e19).toUInt64());
    EXPECT_FALSE(Value(true).toUInt64());
    EXPECT_EQ(Value(4294967295.0).toUInt32(), 4294967295u);
    EXPECT_FALSE(Value(4294967296.0).toUInt32());
}

// isEqualObject compares numbers by value across kinds, with true counting as 1, and compares
// arrays element by element. It does not match a number with a string; operator== also tells the
// integer 16 from the double 16.0.
TEST(ValueTest, ObjectEqualityComparesNumbersByValue) {
    EXPECT_TRUE(isEqualObject(Value(true), Value(1)));
    EXPECT_TRUE(isEqualObject(Value(16), Value(16.0)));
    EXPECT_FALSE(isEqualObject(Value(16), Value("16")));
    EXPECT_TRUE(isEqualObject(Value(Array{1, 2.0}), Value(Array{1.0, 2})));
    EXPECT_FALSE(Value(16) == Value(16.0));
}

// Keys come out sorted whatever order they were set in. The pretty style indents by two spaces and
// puts a space on each side of the colon.
TEST(JsonTest, WritesSortedKeysWithEscapedSlashes) {
    Value record;
    record["b"] = 1;
    record["a"] = true;
    record["path"] = "a/b";
    EXPECT_EQ(json::write(record), R"({"a":true,"b":1,"path":"a\/b"})");
    EXPECT_EQ(json::write(record, json::Style::pretty), "{\n  \"a\" : true,\n  \"b\" : 1,\n  \"path\" : \"a\\/b\"\n}");
}

// NaN and Date values are refused even inside an array; a bare number at the top level is refused
// unless the third argument allows it.
TEST(JsonTest, RefusesWhatJsonCannotHold) {
    EXPECT_FALSE(json::write(Value(Array{std::nan("")})));
    EXPECT_FALSE(json::write(Value(Array{Date{1}})));
    EXPECT_FALSE(json::write(Value(5)));
    EXPECT_TRUE(json::write(Value(5), json::Style::compact, true));
}

// The kind comes from the text: 3 is integer, 3.0 is floating, and 18446744073709551615, past the
// int64 range, is unsignedInteger.
TEST(JsonTest, ParseKeepsIntegersApartFromFloatingNumbers) {
    auto parsed = json::parse(R"({"i": 3, "d": 3.0, "big": 18446744073709551615, "b": false})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->find("i")->kind(), Value::Kind::integer);
    EXPECT_EQ(parsed->find("d")->kind(), Value::Kind::floating);
    EXPECT_EQ(parsed->find("big")->kind(), Value::Kind::unsignedInteger);
    EXPECT_EQ(parsed->find("b")->kind(), Value::Kind::boolean);
    EXPECT_FALSE(json::parse("{"));
}

// A number read from text is the number its text writes, where the nearest double is another:
// one too small for a double is no zero, one past 2^53 keeps its last digit, a fraction too fine
// for a double is still a fraction. It is named back as written, and otherwise reads and writes
// as its double.
TEST(JsonTest, ANumberReadIsJudgedAndNamedAsItIsWritten) {
    const auto parsed = json::parse(R"([1e-400, 9007199254740993.0, 1.0000000000000000001, 4294967297.0, 1.5e1, -0.0,
        1.50, 18446744073709551616, -9223372036854775808.0, 12e-1, 0.000e99999999999, 4294967297, 9223372036854775808])");
    ASSERT_TRUE(parsed);
    const Array& n = *parsed->asArray();
    // 1e-400 underflows to the double 0, but its text is no zero, so both integer reads are empty.
    EXPECT_EQ(n[0].toDouble(), 0.0);
    EXPECT_FALSE(n[0].toInt64());
    EXPECT_FALSE(n[0].toUInt64());
    // 9007199254740993 is 2^53 + 1, which no double holds; the integer reads take it from the
    // text.
    EXPECT_EQ(n[1].toInt64(), 9007199254740993);
    EXPECT_EQ(n[1].toUInt64(), 9007199254740993u);
    // 1.0000000000000000001 rounds to the double 1.0 yet stays a fraction.
    EXPECT_FALSE(n[2].toInt64());
    EXPECT_EQ(n[3].toInt64(), 4294967297);
    // 4294967297 is 2^32 + 1: inside int64 but one past the uint32 range.
    EXPECT_FALSE(n[3].toUInt32());
    EXPECT_EQ(n[4].toInt32(), 15);
    // Negative zero reads as the unsigned 0.
    EXPECT_EQ(n[5].toUInt64(), 0u);
    EXPECT_FALSE(n[6].toInt64());
    // 18446744073709551616 is 2^64.
    EXPECT_FALSE(n[7].toUInt64());
    EXPECT_EQ(n[8].toInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(n[8].toUInt64());
    // 12e-1 is 1.2, not a whole number.
    EXPECT_FALSE(n[9].toInt64());
    // A zero mantissa is zero whatever its exponent.
    EXPECT_EQ(n[10].toInt64(), 0);
    const std::vector<std::string> written{"1e-400", "9007199254740993.0", "1.0000000000000000001", "4294967297.0",
                                           "1.5e1", "-0.0", "1.50", "18446744073709551616", "-9223372036854775808.0",
                                           "12e-1", "0.000e99999999999", "4294967297", "9223372036854775808"};
    // numberText gives back the text exactly, with its trailing zeros, exponent form and sign.
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(n[i].numberText(), written[i]);

    // Apart from its text, the parsed 1.50 equals a Value made from 1.5 under operator== as well
    // as isEqualObject.
    EXPECT_EQ(n[6], Value(1.5));
    EXPECT_TRUE(isEqualObject(n[6], Value(1.5)));
    // Written back, 1.50 is the double's 1.5; 1e-400, which no double holds, stays as it was.
    EXPECT_EQ(json::write(Value(Array{n[0], n[6]})), "[1e-400,1.5]");
    // Made in code, a number has no text of its own: its shortest form names it.
    EXPECT_EQ(Value(0.1).numberText(), "0.1");
    EXPECT_EQ(Value(1e-300).numberText(), "1e-300");
    // A single float is named by its shortest single-precision form, not by that of the double it
    // widens to.
    EXPECT_EQ(Value(0.97f).numberText(), "0.97");
    EXPECT_EQ(Value(-3).numberText(), "-3");
    EXPECT_EQ(Value("3").numberText(), "");
}

// A whole number read from text is judged by exact arithmetic on its text, however many digits
// it has and however long its exponent: the number it writes, or none, never a neighbour.
TEST(JsonTest, AWholeNumberIsJudgedExactlyWhateverTheLengthOfItsDigitsAndExponent) {
    // The numbers below carry a million zeros, so their digits and exponents cannot be judged by
    // converting them to a fixed-width number first.
    const std::string million(1'000'000, '0');
    // Parses the text as the only element of an array, so each number is read on its own; a failed
    // parse returns an empty Value after the expectation records it.
    const auto number = [](const std::string& text) {
        const auto read = json::parse("[" + text + "]");
        EXPECT_TRUE(read) << text.substr(0, 40);
        return read ? read->asArray()->at(0) : Value();
    };
    // 1 followed by 1,000,004 zeros is 10^1000004, and times 10^-1000001 that is 10^3 = 1000.
    EXPECT_EQ(number("1" + million + "0000e-1000001").toUInt32(), 1000u);
    // The fraction is 10^-1000001, and times 10^1000005 that is 10^4 = 10000.
    EXPECT_EQ(number("0." + million + "1e1000005").toUInt32(), 10000u);
    EXPECT_FALSE(number("1" + million + "0000e-1000005").toUInt64());  // 0.1
    EXPECT_FALSE(number("0." + million + "1e1000000").toUInt64());    // 0.1
    EXPECT_EQ(number("0." + million + "1e1000021").toUInt64(), std::nullopt);  // 10^20, past 2^64
    // The 20 digits sit 1,000,020 places after the point, and the exponent moves them back to
    // exactly the uint64 maximum.
    EXPECT_EQ(number("0." + million + "18446744073709551615e1000020").toUInt64(), 18446744073709551615u);

    // Exponents far past any length of digits, either way, and of thousands of digits.
    for (const std::string& text : std::vector<std::string>{"1e99999999999999999999999", "1e-99999999999999999999999", "-5e18446744073709551617",
                                   "1e" + std::string(5000, '9'), "1e-" + std::string(5000, '9'),
                                   "1" + std::string(5000, '0') + "e-" + std::string(5000, '9')}) {
        // None of these is a whole number inside either type's range.
        EXPECT_FALSE(number(text).toInt64()) << text.substr(0, 40);
        EXPECT_FALSE(number(text).toUInt64()) << text.substr(0, 40);
    }
    // Zero, however written, and leading and trailing zeros.
    for (const std::string& text : std::vector<std::string>{"-0", "-0.0", "0e999999999999999999999", "-0.000e-99999999999999999999",
                                   "0." + std::string(5000, '0') + "e" + std::string(5000, '9')}) {
        EXPECT_EQ(number(text).toInt64(), 0) << text.substr(0, 40);
        EXPECT_EQ(number(text).toUInt64(), 0u) << text.substr(0, 40);
    }
    // Trailing zeros after the point and inside the mantissa do not stop a whole number:
    // 100.000e-2 is 1 and 0.00120e4 is 12, while 0.00121e3 is 1.21.
    EXPECT_EQ(number("100.000e-2").toInt32(), 1);
    EXPECT_EQ(number("0.00120e4").toInt32(), 12);
    EXPECT_FALSE(number("0.00121e3").toInt32());
    EXPECT_EQ(number("-12.5e1").toInt32(), -125);

    // Each type's ends, and one past them.
    EXPECT_EQ(number("4294967295.0").toUInt32(), 4294967295u);
    // Each bound is tried with the number at the bound and then one past it, in either notation.
    EXPECT_FALSE(number("4294967296.0").toUInt32());
    EXPECT_EQ(number("2147483647e0").toInt32(), 2147483647);
    EXPECT_FALSE(number("2147483648e0").toInt32());
    EXPECT_EQ(number("-2147483648.0").toInt32(), -2147483648);
    EXPECT_FALSE(number("-2147483649e0").toInt32());
    EXPECT_EQ(number("9223372036854775807e0").toInt64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(number("9223372036854775808e0").toInt64());
    // -92233720368547758080e-1 is -9223372036854775808, the int64 minimum.
    EXPECT_EQ(number("-92233720368547758080e-1").toInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(number("-9223372036854775809.0").toInt64());
    EXPECT_EQ(number("184467440737095516150e-1").toUInt64(), 18446744073709551615u);
    // 1.8446744073709551616e19 is 2^64.
    EXPECT_FALSE(number("1.8446744073709551616e19").toUInt64());
    // -1e-400 is a tiny negative fraction, not zero, even though its double is zero.
    EXPECT_FALSE(number("-1e-400").toUInt64());
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST(SingleFloatTest, JsonWritesTheShortestSinglePrecisionDecimal) {
    Dictionary d;
    d["confidence"] = 0.97f;
    d["filterScale"] = 2.0f;
    d["seconds"] = static_cast<double>(0.97f);
    EXPECT_EQ(json::write(Value(d)), R"({"confidence":0.97,"filterScale":2,"seconds":0.9700000286102295})");
    EXPECT_FALSE(json::write(Value(Array{Value(std::nanf(""))})));
}

// A single float keeps a kind of its own but converts and compares as the double it widens to,
// which is why 0.97f does not equal the double 0.97.
TEST(SingleFloatTest, ReadsAsTheNumberItWidensTo) {
    const Value v(0.5f);
    EXPECT_TRUE(v.isNumber());
    EXPECT_EQ(v.kind(), Value::Kind::singleFloating);
    EXPECT_EQ(v.toDouble(), 0.5);
    EXPECT_EQ(Value(3.0f).toInt64(), 3);
    EXPECT_FALSE(Value(0.5f).toInt64());
    EXPECT_TRUE(isEqualObject(Value(0.5f), Value(0.5)));
    EXPECT_FALSE(isEqualObject(Value(0.97f), Value(0.97)));
}

}  // namespace
}  // namespace tarnwick
