// The stub's own number texts against the toolchain's C library (this
// program links it; the stub does not): the same text for every value.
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

// The C library's fixed-point text; 1200 bytes holds the largest double's 309 integer digits plus
// a sign, a point and 18 decimals.
std::string LibraryFixed(double value, int decimals) {
    char text[1200];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Values are compared bit for bit, so 0 against -0 and NaNs of either sign count as different,
// which comparing doubles would not show.
uint64_t BitsOf(double d) {
    uint64_t raw;
    std::memcpy(&raw, &d, sizeof raw);
    return raw;
}

TEST(ExactDecimal, SameTextsAsTheLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    // Ties such as 0.125 or 2.5 test round-half-even, while 1.005 and 9.995 are not exact in
    // binary, so their text follows the stored value.
    const double edges[] = {0.0, -0.0, 0.125, 0.375, 2.5, 3.5, -0.5, 0.005, 1.005, 9.995, 1e23,
                            std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min(), inf, -inf, std::nan(""), -std::nan("")};
    for (double value : edges)
        for (int decimals : {0, 1, 2, 3, 18})
            EXPECT_EQ(FixedPointText(value, decimals), LibraryFixed(value, decimals)) << value << " " << decimals;
    char text[64];
    // INT64_MIN and INT64_MAX are wider than five characters, so they must come out unpadded and
    // untruncated.
    for (int64_t value : {int64_t(0), int64_t(7), int64_t(-5), int64_t(123456), INT64_MIN, INT64_MAX}) {
        std::snprintf(text, sizeof text, "%05lld", static_cast<long long>(value));
        EXPECT_EQ(PaddedIntText(value, 5, '0'), text);
        std::snprintf(text, sizeof text, "%5lld", static_cast<long long>(value));
        EXPECT_EQ(PaddedIntText(value, 5, ' '), text);
    }
}

TEST(ExactDecimal, SameValuesAsTheLibrary) {
    // 9007199254740993 is 2^53+1, halfway between two doubles, and must round to the even one;
    // 1e400 must give infinity and 1e-400 must give zero.
    const char* texts[] = {"0", "-0", "6.2", "0.1", "9007199254740993", "9007199254740995",
                           "1.7976931348623158e308", "1.7976931348623159e308", "1e400", "-1e400",
                           "2.4703282292062328e-324", "2.4703282292062327e-324", "1e-400",
                           "2.2250738585072011e-308", "0.000000000000000000000000000000000000001e39"};
    for (const char* text : texts)
        EXPECT_EQ(BitsOf(DecimalTextValue(text)), BitsOf(std::strtod(text, nullptr))) << text;
}

TEST(ExactDecimal, RandomValuesBothWays) {
    // The fixed seed makes any failure repeat; each ASSERT stops at the first mismatch and names
    // its input.
    std::mt19937_64 random(20240607);
    for (int k = 0; k < 4000; ++k) {
        const uint64_t raw = random();
        double value;
        std::memcpy(&value, &raw, sizeof value);
        // Every third value is a whole number below 100000 scaled by 2^-20 to 2^19, which is exact
        // and has a short decimal text.
        if (k % 3 == 0) value = std::ldexp(double(random() % 100000), int(random() % 40) - 20);
        if (!std::isfinite(value)) continue;
        const int decimals = int(random() % 20);
        const std::string fixed = LibraryFixed(value, decimals);
        ASSERT_EQ(FixedPointText(value, decimals), fixed) << raw;
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", int(random() % 25), value);
        ASSERT_EQ(BitsOf(DecimalTextValue(text)), BitsOf(std::strtod(text, nullptr))) << text;
        ASSERT_EQ(BitsOf(DecimalTextValue(fixed)), BitsOf(std::strtod(fixed.c_str(), nullptr))) << fixed;
    }
}

}  // namespace
