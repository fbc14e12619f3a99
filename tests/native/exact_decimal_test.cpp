/*
 * Checks the exact decimal conversions in both directions: FixedPointText writes a double with a
 * given number of decimals, and DecimalTextValue reads decimal text back to the nearest double.
 * Fixed tables pin down rounding ties, signed zero, subnormals, overflow to infinity and the
 * longest outputs. A seeded random test then compares both directions with the host's snprintf and
 * strtod across thousands of values. Results are compared as raw bit patterns, so a wrong sign on
 * zero or a one-unit difference in the last place counts as a failure.
 */
#include "util/text/exact_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace kv;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kMax = std::numeric_limits<double>::max();
const double kTrueMin = std::numeric_limits<double>::denorm_min();

// Compares the bit pattern rather than the value, so -0.0 and 0.0 are told apart where == would
// call them equal.
uint64_t BitsOf(double d) {
    uint64_t raw;
    std::memcpy(&raw, &d, sizeof raw);
    return raw;
}

// The host's C library rounds exactly; its text is the reference.
std::string HostFixed(double value, int decimals) {
    // 1200 bytes holds the longest text the tests ask for: 2^-1074 at 1074 decimals is 1076
    // characters plus the terminator.
    char text[1200];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

TEST(ExactDecimal, FixedPointTable) {
    // Halfway cases round to even (0.125 gives "0.12", 2.5 gives "2"), while 1.005 gives "1.00"
    // because the stored double lies just below the tie; a negative decimal count falls back to
    // six places, and a negative value that rounds to zero keeps its minus sign.
    struct Case { double value; int decimals; const char* expected; } cases[] = {
        {0.0, 0, "0"}, {0.0, 2, "0.00"}, {-0.0, 2, "-0.00"}, {-0.001, 2, "-0.00"},
        {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {2.5, 0, "2"}, {3.5, 0, "4"}, {-0.5, 0, "-0"},
        {0.005, 2, "0.01"}, {1.005, 2, "1.00"}, {9.995, 2, "9.99"}, {9.996, 2, "10.00"},
        {1.005, 18, "1.004999999999999893"}, {0.1, 20, "0.10000000000000000555"},
        {1e23, 0, "99999999999999991611392"}, {1234.567, 2, "1234.57"}, {12.5, -1, "12.500000"},
        {kTrueMin, 3, "0.000"}, {-kTrueMin, 0, "-0"},
        {9007199254740993.0, 1, "9007199254740992.0"},
        {kInf, 2, "inf"}, {-kInf, 0, "-inf"}, {std::nan(""), 2, "nan"}, {-std::nan(""), 2, "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedPointText(c.value, c.decimals), c.expected) << c.value;
    // Every digit of the extremes.
    const std::string max = FixedPointText(kMax, 1);
    // The largest double has 309 integer digits, so with "." and one decimal the text is 311
    // characters long.
    EXPECT_EQ(max.size(), 311u);
    EXPECT_EQ(max, HostFixed(kMax, 1));
    const std::string tiny = FixedPointText(kTrueMin, 1074);
    // "0." plus all 1074 decimals of 2^-1074, whose exact expansion ends in 625.
    EXPECT_EQ(tiny.size(), 1076u);
    EXPECT_EQ(tiny.substr(tiny.size() - 3), "625");
    EXPECT_EQ(tiny, HostFixed(kTrueMin, 1074));
}

TEST(ExactDecimal, PaddedIntTable) {
    struct Case { int64_t value; int width; char pad; const char* expected; } cases[] = {
        {0, 0, ' ', "0"}, {7, 2, '0', "07"}, {-5, 2, '0', "-5"}, {-3, 3, '0', "-03"},
        {123456, 5, ' ', "123456"}, {42, 5, ' ', "   42"}, {-42, 5, ' ', "  -42"},
        {INT64_MIN, 0, ' ', "-9223372036854775808"}, {INT64_MAX, 0, ' ', "9223372036854775807"},
        {5, -3, '0', "5"},
    };
    for (const auto& c : cases) EXPECT_EQ(PaddedIntText(c.value, c.width, c.pad), c.expected) << c.value;
}

TEST(ExactDecimal, ReadingTable) {
    struct Case { const char* text; double expected; } cases[] = {
        {"0", 0.0}, {"1.5", 1.5}, {"+.5e+1", 5.0}, {"5.", 5.0}, {"6.2", 6.2}, {"0.1", 0.1},
        {"9007199254740993", 9007199254740992.0},                                   // tie: to even
        {"9007199254740993.0000000000000000000001", 9007199254740994.0},            // just above the tie
        {"9007199254740995", 9007199254740996.0},                                   // tie: to even, upwards
        {"1.7976931348623157e308", kMax}, {"1.7976931348623158e308", kMax},
        {"1.7976931348623159e308", kInf}, {"1e400", kInf}, {"-1e400", -kInf},
        {"4.9406564584124654e-324", kTrueMin}, {"2.4703282292062328e-324", kTrueMin},
        {"2.4703282292062327e-324", 0.0}, {"1e-400", 0.0},
        {"2.2250738585072011e-308", 2.2250738585072009e-308},  // largest subnormal
        {"2.2250738585072014e-308", 2.2250738585072014e-308},  // smallest normal
        {"0.000000000000000000000000000000000000001e39", 1.0},
        {"1e99999999999999999999999", kInf}, {"0e99999999999999999", 0.0},
        {"00000000000000000000000000000000000000000000000000001", 1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BitsOf(DecimalTextValue(c.text)), BitsOf(c.expected)) << c.text;
    // The sign survives both "-0" and an underflow to zero.
    EXPECT_EQ(BitsOf(DecimalTextValue("-0")), BitsOf(-0.0));
    EXPECT_EQ(BitsOf(DecimalTextValue("-1e-400")), BitsOf(-0.0));
}

// Random doubles of every kind, written with the host's library and read
// back, and written by both at random precisions.
TEST(ExactDecimal, AgreesWithTheHostLibrary) {
    // A fixed seed makes any failure repeatable with the raw bits printed in the message.
    std::mt19937_64 random(20240607);
    for (int k = 0; k < 20000; ++k) {
        // Random bit patterns cover normals, subnormals and the non-finite values; those are
        // skipped just below.
        const uint64_t raw = random();
        double value;
        std::memcpy(&value, &raw, sizeof value);
        // Every third value is an integer below 100000 scaled by 2^-20 to 2^19, so it has a short
        // exact decimal form and often lands exactly on a rounding tie.
        if (k % 3 == 0) value = std::ldexp(double(random() % 100000), int(random() % 40) - 20);
        if (!std::isfinite(value)) continue;
        const int decimals = int(random() % 20);
        ASSERT_EQ(FixedPointText(value, decimals), HostFixed(value, decimals)) << raw;
        char text[1200];
        // Text in exponent form with 0 to 24 digits after the point, read back by both parsers.
        std::snprintf(text, sizeof text, "%.*e", int(random() % 25), value);
        ASSERT_EQ(BitsOf(DecimalTextValue(text)), BitsOf(std::strtod(text, nullptr))) << text;
        const std::string fixed = HostFixed(value, decimals);
        ASSERT_EQ(BitsOf(DecimalTextValue(fixed)), BitsOf(std::strtod(fixed.c_str(), nullptr))) << fixed;
    }
}

}  // namespace
