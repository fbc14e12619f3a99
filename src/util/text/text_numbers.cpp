/*
 * Reads and writes numbers as text: integers in decimal or hexadecimal, a strict decimal reader
 * that takes ',' or '.' as the decimal mark, fixed-point output with the locale's separator,
 * thousands grouping, and sizes in KB and MB. The decimal reader only checks the shape and hands
 * the digits to DecimalTextValue; FloatToFixed and SizeText get their digits from FixedPointText,
 * and InsertThousands works on those '.'-based texts.
 */
#include "util/text/text_numbers.h"

#include <cmath>

#include "util/crypto/random.h"
#include "util/text/exact_decimal.h"
#include "util/text/locale_seps.h"
#include "util/text/text_utils.h"

namespace kv {

std::string IntToStr(int64_t value) { return PaddedIntText(value, 0, ' '); }

// Only ' ' and '\t' are skipped, and only in front, so "12 " fails. A sign comes before the "$" or
// "0x" marker, so "-$1" gives -1; a marker with no digits after it fails.
bool TryStrToInt64(const std::string& s, int64_t& value) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size()) return false;
    uint64_t mag = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
        else return false;
        if (hex) {
            // Hex spells the 64 bits directly, so $FFFFFFFFFFFFFFFF is -1.
            if (mag >> 60) return false;
            mag = mag << 4 | digit;
        } else {
            // Stops a digit whose mag * 10 + digit would pass UINT64_MAX; the signed limit is
            // checked once after the loop.
            if (mag > (UINT64_MAX - digit) / 10) return false;
            mag = mag * 10 + digit;
        }
    }
    if (!hex) {
        // The negative limit is one larger, so "-9223372036854775808" passes with mag = 2^63 and
        // negates to INT64_MIN.
        const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
        if (mag > limit) return false;
    }
    // Two's complement negation in unsigned arithmetic avoids overflow at
    // the most negative value.
    value = int64_t(negative ? 0 - mag : mag);
    return true;
}

int64_t StrToInt64Def(const std::string& s, int64_t def) {
    int64_t v = def;
    return TryStrToInt64(s, v) ? v : def;
}

std::string ZeroPadInt(int32_t value, int width) { return ZeroPad(IntToStr(value), width); }


int64_t EnsureRange64(int64_t value, int64_t lo, int64_t hi) {
    if (value < lo) value = lo;
    if (value > hi) value = hi;
    return value;
}

double StrToFloatAnyLocale(const std::string& text, double def) {
    std::string s = text;
    // Commas become decimal marks only when no '.' is present; any comma still left is removed as
    // a grouping mark. So "1,5" reads 1.5, "1,234" reads 1.234, and "1,2,3" becomes "1.2.3" and
    // fails the shape check.
    if (s.find('.') == std::string::npos) s = ReplaceChar(s, ',', '.');
    s = KeepChars(s, std::string(), ",");
    // Strict shape: blanks, sign, digits with at most one '.', optional
    // exponent, blanks (a C library would also read hex, "inf" and "nan").
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && s[i] == ' ') ++i;
    const size_t begin = i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return def;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return def;
    }
    const size_t end = i;
    while (i < n && s[i] == ' ') ++i;
    if (i != n) return def;
    const double v = DecimalTextValue(s.substr(begin, end - begin));
    return std::isfinite(v) ? v : def;
}

std::string FloatToFixed(int decimals, bool trimZeros, double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    std::string r = FixedPointText(x, decimals);
    const char dec = LocaleDecimalSeparator();
    r = ReplaceChar(r, '.', dec);
    // Trimmed on the separator actually printed, so that the flag keeps
    // working under a locale whose decimal separator is not '.'.
    if (trimZeros && r.find(dec) != std::string::npos) {
        // Zeros are stripped only when a separator is present, so 100 with zero decimals stays
        // "100". With decimals, 0.50 gives ".5", 100.00 gives "100." then "100", and 0.00 gives
        // "." then "0"; a leading sign stops the front strip, so -0.50 gives "-0.5".
        r = StripChar(r, '0', true, false);
        if (r.size() > 1 && r.back() == dec) r.pop_back();
        if (r.size() == 1 && r[0] == dec) r = "0";
    }
    return r;
}

std::string InsertThousands(const std::string& numberText) {
    std::string r = numberText;
    const size_t dot = r.find('.');
    // Inserting at i leaves everything left of i in place, so stepping down by three stays
    // correct: "-123456" gets a ',' at 4, giving "-123,456", then stops at 1 because r[0] is '-'.
    long i = long(dot == std::string::npos ? r.size() : dot) - 3;  // 0-based insert point
    // Never at the start, and never between a sign and the first digit.
    for (; i > 0; i -= 3) {
        if (r[size_t(i) - 1] < '0' || r[size_t(i) - 1] > '9') break;
        r.insert(size_t(i), 1, ',');
    }
    return r;
}

std::string SizeText(bool thousands, int decimals, int64_t value, int64_t unit) {
    if (unit == 0) unit = 1;
    std::string r;
    if (decimals < 1) {
        int64_t q = value / unit;
        // Truncation plus one step when the remainder has the quotient's sign gives the ceiling:
        // 1500 / 1024 gives 2, and -1500 / 1024 stays -1. Any decimals of 1 or more print exactly
        // one decimal.
        if (value % unit != 0 && ((value > 0) == (unit > 0))) ++q;
        r = IntToStr(q);
    } else {
        r = FixedPointText(double(value) / double(unit), 1);
    }
    return thousands ? InsertThousands(r) : r;
}

std::string KBText(bool thousands, int decimals, int64_t value) {
    return SizeText(thousands, decimals, value, 1024);
}

std::string MBText(bool thousands, int decimals, int64_t value) {
    return SizeText(thousands, decimals, value, 1048576);
}

std::string RandomRangeText(int64_t low, int64_t high) { return IntToStr(RandomRange64(low, high)); }

}  // namespace kv
