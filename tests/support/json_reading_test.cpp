#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/json.h"
#include "testkit/allocation_count.h"
#include "testkit/temp_folder.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;

// A raw NUL byte has no place in JSON: after a whole document, before it, between its tokens or
// inside a string, the text is not JSON, as text after the document is. An escaped NUL inside a
// string is text like any other.
TEST(JsonReadingTest, ARawNulByteAnywhereIsNotJson) {
    for (const auto& text : {"{\"a\":1}\0{\"b\":2}"s, "{\"a\":1}\0"s, "{\"a\":1} \0 "s, "\0{\"a\":1}"s,
                                   "{\"a\":\0 1}"s, "{\"a\":\"x\0y\"}"s, "[1]\0"s, "7\0"s, "\0"s}) {
        EXPECT_FALSE(json::parse(text)) << testing::PrintToString(text);
    }
    EXPECT_FALSE(json::parse(R"({"a":1} {"b":2})"));
    EXPECT_TRUE(json::parse("{\"a\":1} \n\t\r"));

    const auto escaped = json::parse(R"({"a":"x\u0000y"})");
    ASSERT_TRUE(escaped);
    EXPECT_EQ(*escaped->find("a")->asString(), "x\0y"s);
    // What the writer makes of such a string reads back as it.
    EXPECT_EQ(json::parse(*json::write(*escaped)), escaped);
}

std::string nested(int levels, const std::string& inside = "") {
    return std::string(static_cast<std::size_t>(levels), '[') + inside + std::string(static_cast<std::size_t>(levels), ']');
}

// Nesting reads up to the limit and no further, whatever mix of arrays and objects makes it;
// brackets inside strings, escaped quotes included, are text and not nesting.
TEST(JsonReadingTest, NestingIsReadUpToTheLimitAndRefusedPastIt) {
    const int limit = json::kMaximumDepth;
    EXPECT_TRUE(json::parse(nested(limit)));
    EXPECT_FALSE(json::parse(nested(limit + 1)));
    EXPECT_TRUE(json::parse(nested(limit - 1, R"({"a":1})")));
    EXPECT_FALSE(json::parse(nested(limit, R"({"a":1})")));
    EXPECT_FALSE(json::parse(nested(limit - 1, R"({"a":[]})")));
    // Siblings do not add up: each closes before the next opens.
    EXPECT_TRUE(json::parse("[" + nested(limit - 1) + "," + nested(limit - 1) + "]"));

    const std::string brackets = std::string(2000, '[') + std::string(2000, '{');
    for (const std::string& text : {"\"" + brackets + "\"", "\"\\\"" + brackets + "\\\\\"", "\"\\\\\\\"" + brackets + "\""}) {
        SCOPED_TRACE(text.substr(0, 8));
        const auto read = json::parse(nested(limit - 1, text));
        ASSERT_TRUE(read);
        const Value* inner = &*read;
        while (inner->asArray()) inner = &inner->asArray()->front();
        ASSERT_TRUE(inner->asString());
        EXPECT_NE(inner->asString()->find(brackets), std::string::npos);
    }
    // A backslash that ends a string's escape ends nothing else: the quote after it closes the
    // string, and the brackets after that count.
    EXPECT_FALSE(json::parse(nested(limit - 1, R"(["\\",[]])")));
    // A NUL byte that an escape would pass over is refused as any other.
    EXPECT_FALSE(json::parse("[\"\\\0\"]"s));
}

// Text nested past the limit is refused before anything is built from it, however long: the
// library's tree of a million brackets would take a hundred bytes a level.
TEST(JsonReadingTest, TextNestedPastTheLimitIsRefusedWithoutBuildingIt) {
    for (const int levels : {json::kMaximumDepth + 1, 1'000'000, 4'000'000}) {
        SCOPED_TRACE(levels);
        std::string objects;
        for (int level = 0; level < levels; ++level) objects += R"({"a":)";
        objects += "1" + std::string(static_cast<std::size_t>(levels), '}');
        for (const std::string& text : {nested(levels), R"({"version":1,"names":)" + nested(levels) + "}", objects}) {
            const std::size_t before = testkit::bytesAllocatedOnThisThread();
            EXPECT_FALSE(json::parse(text));
            EXPECT_LT(testkit::bytesAllocatedOnThisThread() - before, 1024u);
        }
    }
    // What is within the limit is built, and the count sees it.
    const std::size_t before = testkit::bytesAllocatedOnThisThread();
    EXPECT_TRUE(json::parse(nested(json::kMaximumDepth)));
    EXPECT_GT(testkit::bytesAllocatedOnThisThread() - before, 512u * 16u);
}

// Text that comes in pieces is judged as if it came whole, wherever it is cut: inside a string,
// between a backslash and what it escapes, between brackets.
TEST(JsonReadingTest, TextInPiecesIsCheckedAsAWhole) {
    const std::string deep = nested(json::kMaximumDepth - 1, R"(["\\",[]])");
    const std::string escaped = nested(json::kMaximumDepth - 1, R"(["\"[[",[]])");
    const std::string withinLimit = nested(json::kMaximumDepth - 1, R"(["\\\"[[{"])");
    const std::string nul = "[\"\\\0\"]"s;
    for (const auto& [text, accepted] : {std::pair{deep, false}, {escaped, false}, {withinLimit, true}, {nul, false}}) {
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            json::TextCheck check;
            const bool first = check.take(std::string_view(text).substr(0, cut));
            EXPECT_EQ(check.take(std::string_view(text).substr(cut)) && first, accepted) << "cut at " << cut;
        }
        EXPECT_EQ(json::parse(text).has_value(), accepted);
    }
}

// A file is read no further than the piece that refuses it; what it reads of the file is then
// refused as the whole would be. A file within the limit is read whole.
TEST(JsonReadingTest, AFileIsReadNoFurtherThanThePieceThatRefusesIt) {
    testkit::TempFolder folder;
    const std::string deep = R"({"version":1,"names":)" + nested(4'000'000) + "}";
    files::writeAtomically(folder / "deep.json", deep);
    const std::string read = json::readFile(folder / "deep.json");
    EXPECT_LE(read.size(), 1024u * 1024u);
    EXPECT_EQ(deep.compare(0, read.size(), read), 0);
    EXPECT_FALSE(json::parse(read));

    const std::string within = "[" + std::string(3'000'000, ' ') + nested(json::kMaximumDepth - 1) + "]";
    files::writeAtomically(folder / "within.json", within);
    EXPECT_EQ(json::readFile(folder / "within.json"), within);
}

// Why a text is refused, as a reader says it: no JSON, nesting past the limit (counted as the
// check counts it, so a NUL or a stray bracket before that depth is no JSON), or, where the reader
// asks, a key given twice in one object, which parse() reads with the last one counting.
TEST(JsonReadingTest, AReadingSaysWhyItRefusedTheText) {
    const auto why = [](const std::string& text) {
        const json::Reading reading = json::parseDocument(text, json::RepeatedKeys::refused);
        return reading.value ? "read" : reading.why() + (reading.place.empty() ? "" : " at " + reading.place);
    };
    EXPECT_EQ(why(R"({"a": tru})"), "is not valid JSON");
    EXPECT_EQ(why(nested(json::kMaximumDepth + 1)), "nests arrays and objects more than 512 levels deep");
    EXPECT_EQ(why("]" + nested(json::kMaximumDepth + 1)), "is not valid JSON");
    EXPECT_EQ(why("\0"s + nested(json::kMaximumDepth + 1)), "is not valid JSON");
    EXPECT_EQ(why(nested(json::kMaximumDepth)), "read");

    // The key as the text means it, escapes read, and the object that holds it, wherever it is.
    EXPECT_EQ(why(R"({"a":1,"a":2})"), "holds the key \u201Ca\u201D twice");
    EXPECT_EQ(why(R"({"a":1,"\u0061":2})"), "holds the key \u201Ca\u201D twice");
    EXPECT_EQ(why(R"({"":1,"":2})"), "holds the key \u201C\u201D twice");
    EXPECT_EQ(why(R"({"names":{"x":"A","y":"B","x":"C"}})"), "holds the key \u201Cx\u201D twice at .names");
    EXPECT_EQ(why(R"({"l":[0,{"a":1},[{"b":1,"b":1}]]})"), "holds the key \u201Cb\u201D twice at .l[2][0]");
    EXPECT_EQ(why(R"([{"a":1},{"a":1,"c":{"d":[]},"c":2}])"), "holds the key \u201Cc\u201D twice at [1]");
    // A key of megabytes is named by its start and its length, in the sentence and in the place.
    const std::string million(1'000'000, 'k');
    const std::string start = std::string(64, 'k') + "\u2026";
    EXPECT_EQ(why("{\"" + million + "\":1,\"" + million + "\":2}"),
              "holds the key \u201C" + start + "\u201D (1000000 characters) twice");
    EXPECT_EQ(why("{\"" + million + "\":{\"a\":1,\"a\":2}}"),
              "holds the key \u201Ca\u201D twice at ." + start + " (1000000 characters)");
    // The same key in different objects, or at different depths, is no repetition.
    EXPECT_EQ(why(R"({"a":{"a":{"a":1}},"b":[{"a":1},{"a":2}]})"), "read");

    const std::string twice = R"({"a":"first","a":"last"})";
    EXPECT_EQ(*json::parse(twice)->find("a")->asString(), "last");
    EXPECT_EQ(*json::parseDocument(twice, json::RepeatedKeys::lastCounts).value->find("a")->asString(), "last");
}

// A number too large for any double (1e400) is JSON all the same: it reads as the infinity of its
// sign, with its text, wherever it stands and however many there are, and what is no JSON stays
// none. Numbers around it read as they always have.
TEST(JsonReadingTest, ANumberTooLargeForADoubleReadsAsInfinityWithItsText) {
    const std::string digits = "1" + std::string(400, '0');
    const auto read = json::parse(R"([1, -1e400, 2.5, "1e400", {"1e400": 1E+400, "k": [)" + digits +
                                  R"(]}, 18446744073709551616, 1.7976931348623157e308, 1.7976931348623159e308, 1e-400, -0.1e310])");
    ASSERT_TRUE(read);
    const Array& n = *read->asArray();
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(n[0], Value(1));
    EXPECT_EQ(n[1].toDouble(), -infinity);
    EXPECT_EQ(n[1].numberText(), "-1e400");
    EXPECT_EQ(n[2], Value(2.5));
    EXPECT_EQ(n[3], Value("1e400"));
    EXPECT_EQ(n[4].find("1e400")->numberText(), "1E+400");
    EXPECT_EQ(n[4].find("k")->asArray()->at(0).toDouble(), infinity);
    EXPECT_EQ(n[4].find("k")->asArray()->at(0).numberText(), digits);
    EXPECT_EQ(n[5].kind(), Value::Kind::floating);
    EXPECT_EQ(n[5].numberText(), "18446744073709551616");
    EXPECT_EQ(n[6].toDouble(), std::numeric_limits<double>::max());  // the largest double, not past it
    EXPECT_EQ(n[7].toDouble(), infinity);  // past it by more than half a step
    EXPECT_EQ(n[8].toDouble(), 0.0);
    EXPECT_EQ(n[9].toDouble(), -infinity);
    for (const std::size_t i : {1, 7, 9}) {
        EXPECT_FALSE(n[i].toInt64()) << i;
        EXPECT_FALSE(n[i].toUInt64()) << i;
    }

    // Text that is no JSON is none with such a number in it, whatever else it holds.
    for (const std::string text : {"[1e400, 01]", "[1e400, 01e400]", "[1e400", "[1e400,]", "-1e400 x", "[1e400, -]",
                                   "[1e400, 1e400e5]", "[1e400, +1e400]", "[1e400, .5]", "[1e400, 1.]", "[1e400 1]"}) {
        EXPECT_FALSE(json::parse(text)) << text;
    }
    // A key given twice is found after it as before it, at its place.
    const json::Reading twice = json::parseDocument(R"({"a": [1e400, {"b": 1, "b": 2}]})", json::RepeatedKeys::refused);
    EXPECT_EQ(twice.why() + " at " + twice.place, "holds the key \u201Cb\u201D twice at .a[1]");
    // A top-level number is a fragment like any other.
    EXPECT_EQ(json::parse("1e400")->numberText(), "1e400");
}

// Many such numbers cost two readings of the text, not one for each: a file of a hundred
// thousand of them is read at once, each in its place.
TEST(JsonReadingTest, ManyNumbersTooLargeForADoubleAreReadTogether) {
    std::string text = "[";
    for (int i = 0; i < 100'000; ++i) text += i % 3 == 0 ? "1e400," : i % 3 == 1 ? "7," : "-2e999,";
    text += "0.5]";
    const auto read = json::parse(text);
    ASSERT_TRUE(read);
    const Array& n = *read->asArray();
    ASSERT_EQ(n.size(), 100'001u);
    EXPECT_EQ(n[99'999].numberText(), "1e400");
    EXPECT_EQ(n[99'998].numberText(), "-2e999");
    EXPECT_EQ(n[99'997], Value(7));
    EXPECT_EQ(n[100'000], Value(0.5));
}

// A number read from text that no double holds is written as its text, which reads back as it;
// no other infinity, nor NaN, has a JSON form, and the writer never makes a document of one.
TEST(JsonReadingTest, ANumberTooLargeForADoubleIsWrittenAsItsText) {
    const auto read = json::parse(R"({"a": 1e400, "b": [-1E+999, 2], "c": 10000000000000000000000e-22})");
    ASSERT_TRUE(read);
    const auto written = json::write(*read);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, R"({"a":1e400,"b":[-1E+999,2],"c":1})");
    EXPECT_EQ(json::write(*read, json::Style::pretty),
              "{\n  \"a\" : 1e400,\n  \"b\" : [\n    -1E+999,\n    2\n  ],\n  \"c\" : 1\n}");
    EXPECT_EQ(json::parse(*written)->find("a")->numberText(), "1e400");

    const double infinity = std::numeric_limits<double>::infinity();
    for (const Value& unwritable :
         {Value(infinity), Value::readNumber(infinity, "1e300"), Value::readNumber(-infinity, "1e400"),
          Value::readNumber(infinity, "1e400x"), Value::readNumber(infinity, "01e400"), Value::readNumber(infinity, ""),
          Value::readNumber(std::nan(""), "1e400"), Value::readNumber(infinity, "1e-400")}) {
        EXPECT_FALSE(json::write(Value(Array{unwritable}))) << unwritable.numberText();
        EXPECT_FALSE(json::isValidFragment(unwritable)) << unwritable.numberText();
    }
    EXPECT_TRUE(json::isValidObject(Value(Array{Value::readNumber(-infinity, "-1e400")})));
}

// A number read is written back as the double it read as wherever that is the same number, and
// else as its text, which the double would change: past 64 bits, past a double's digits, too large
// or too small for any double. What is read back is what was read.
TEST(JsonReadingTest, ANumberNoDoubleHoldsExactlyIsWrittenBackAsItWasRead) {
    const std::pair<std::string, std::string> cases[] = {
        {"18446744073709551617", "18446744073709551617"},
        {"-9223372036854775809", "-9223372036854775809"},
        {"12345678901234567890123", "12345678901234567890123"},
        {"0.1000000000000000055511151231257827", "0.1000000000000000055511151231257827"},
        {"9007199254740993.0", "9007199254740993.0"},
        {"1e400", "1e400"},
        {"-1E+999", "-1E+999"},
        {"1e-400", "1e-400"},
        // Numbers the double holds as written come out as they always have.
        {"0.1", "0.1"},
        {"2.5", "2.5"},
        {"1.50", "1.5"},
        {"1e2", "100"},
        {"-0.0", "0"},
        {"1E+22", "1e+22"},
        {"18446744073709551616", "18446744073709551616"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"10000000000000000000000e-22", "1"},
    };
    for (const auto& [read, written] : cases) {
        const auto value = json::parse("[" + read + "]");
        ASSERT_TRUE(value) << read;
        EXPECT_EQ(json::write(*value), "[" + written + "]") << read;
        const auto again = json::parse(*json::write(*value));
        ASSERT_TRUE(again) << read;
        EXPECT_EQ(again->asArray()->at(0).numberText(), written) << read;
        EXPECT_TRUE(isEqualObject(*again, *value)) << read;
    }
    // A text that does not read as its number, which only code could make, is never written for it.
    for (const Value& made : {Value::readNumber(0.5, "0.25"), Value::readNumber(0.5, "half"),
                              Value::readNumber(0, "1e400"), Value::readNumber(1, "1e-400")})
        EXPECT_EQ(json::write(Value(Array{made})), "[" + Value(*made.toDouble()).numberText() + "]") << made.numberText();
}

// The depth of a value is the nesting its JSON text has, as the check counts it: what a writer
// makes of a value of the greatest depth reads back, and one level more does not.
TEST(JsonReadingTest, TheDepthOfAValueIsTheNestingOfItsText) {
    EXPECT_EQ(json::depth(Value(1)), 0);
    EXPECT_EQ(json::depth(Value(Array{})), 1);
    EXPECT_EQ(json::depth(Value(Dictionary{{"a", Value(Array{Value(1), Value(Dictionary{})})}})), 3);
    for (const int levels : {json::kMaximumDepth, json::kMaximumDepth + 1}) {
        Value value = Value(Dictionary{});
        for (int level = 1; level < levels; ++level) value = Value(Array{value, Value("[{")});
        EXPECT_EQ(json::depth(value), levels);
        EXPECT_EQ(json::parse(*json::write(value)).has_value(), levels <= json::kMaximumDepth);
    }
}

}  // namespace
}  // namespace tarnwick
