/*
 * Checks the conversion of console text into integers, floating-point numbers, booleans and
 * strings. A number must fill the whole text: surrounding spaces, trailing letters and a decimal
 * comma are refused, whatever the C locale says. Failures arrive as ConversionError, whose message
 * quotes the text and tells malformed input from a value out of range.
 */
#include "developer_console/value_conversion.h"

#include <gtest/gtest.h>

#include <clocale>

namespace developer_console {
namespace {

TEST(ValueConversion, Integers) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // The limits are tested on both sides: 2147483647 passes and 2147483648 fails. Leading zeros
    // stay decimal, so "007" is 7, and a digit outside ASCII is refused.
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-7", true, -7},
        {"+3", true, 3},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"12abc", false, 0},
        {"1,5", false, 0},
        {"1.5", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"0x10", false, 0},
        {"--1", false, 0},
        {"١", false, 0},
    };
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_EQ(ParseInt32(c.text), c.value) << c.text;
        } else {
            EXPECT_THROW(ParseInt32(c.text), ConversionError) << c.text;
        }
    }
}

TEST(ValueConversion, Floats) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // "1e40" is well formed but exceeds the largest float, about 3.4e38. A digit is needed on at
    // least one side of the point, so "3." and ".25" pass while "." fails.
    const Case cases[] = {
        {"1.5", true, 1.5f},   {"-2", true, -2.0f}, {"+.5", true, 0.5f}, {".25", true, 0.25f}, {"3.", true, 3.0f},
        {"1e2", true, 100.0f}, {"0", true, 0.0f},   {"1,5", false, 0},   {"12abc", false, 0},  {"inf", false, 0},
        {"nan", false, 0},     {"1e40", false, 0},  {"", false, 0},      {".", false, 0},      {"1.5f", false, 0},
        {"0x1p3", false, 0},   {"-", false, 0},     {"1e", false, 0},
    };
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_FLOAT_EQ(ParseFloat(c.text), c.value) << c.text;
        } else {
            EXPECT_THROW(ParseFloat(c.text), ConversionError) << c.text;
        }
    }
    EXPECT_THROW(ParseDouble("1e400"), ConversionError);
    EXPECT_DOUBLE_EQ(ParseDouble("0.1"), 0.1);
}

TEST(ValueConversion, DoesNotFollowTheLocale) {
    // A locale with a decimal comma must not change what is accepted.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text returned by setlocale may be overwritten by a later call, so it is copied before
    // the locale changes.
    const std::string saved = previous ? previous : "C";
    // Without either locale installed the body is skipped and the test passes having compared
    // nothing.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) {
        EXPECT_FLOAT_EQ(ParseFloat("1.5"), 1.5f);
        EXPECT_THROW(ParseFloat("1,5"), ConversionError);
    }
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ValueConversion, BooleansAndMessages) {
    EXPECT_TRUE(ParseBool("1"));
    EXPECT_FALSE(ParseBool("0"));
    EXPECT_TRUE(ParseBool("True"));
    EXPECT_FALSE(ParseBool("FALSE"));
    EXPECT_THROW(ParseBool("yes"), ConversionError);
    try {
        ParseInt32("abc");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "\"abc\" is not a valid int");
    }
    try {
        ParseInt32("3000000000");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "\"3000000000\" is out of range for int");
    }
    try {
        // Infinity is reported as malformed text, not as out of range.
        ParseFloat("inf");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "\"inf\" is not a valid float");
    }
    EXPECT_EQ(std::get<std::string>(ConvertValue("x y", ValueType::String)), "x y");
    EXPECT_EQ(ConvertTo<std::int32_t>("5"), 5);
}

}  // namespace
}  // namespace developer_console
