#pragma once
// Numbers as texts: reading integers and decimals whatever the locale,
// writing them with thousands separators, sizes in KB and MB.
#include <cstdint>
#include <string>

namespace kv {

// ---- Integers -------------------------------------------------------------

std::string IntToStr(int64_t value);
// Optional leading blanks, optional sign, then decimal digits or hex digits
// after "$" or "0x"; anything else (empty, trailing text, overflow) fails
// and leaves `value` untouched.
bool TryStrToInt64(const std::string& s, int64_t& value);
int64_t StrToInt64Def(const std::string& s, int64_t def);
// Left-padded with '0' to `width`, never cut.
std::string ZeroPadInt(int32_t value, int width);

// ---- Ranges and decimals ----------------------------------------------------

// Raised to `lo`, then lowered to `hi`.
int64_t EnsureRange64(int64_t value, int64_t lo, int64_t hi);
// Reads "1,5" and "1.5" as 1.5 and "1,234.5" as 1234.5 whatever the
// user's locale; `def` when the text is not a number.
double StrToFloatAnyLocale(const std::string& text, double def);
// Fixed-point text with `decimals` decimals in the user's locale; with
// `trimZeros` leading and trailing zeros go (12.50 -> 12.5, 0.50 -> .5,
// 100.00 -> 100, 0.00 -> 0).
std::string FloatToFixed(int decimals, bool trimZeros, double x);
// A ',' every three digits left of the decimal point: 1234567.5 ->
// 1,234,567.5.
std::string InsertThousands(const std::string& numberText);
// value / unit: rounded up to a whole number when decimals < 1, otherwise
// with exactly one decimal and '.'; thousands separated when asked.
std::string SizeText(bool thousands, int decimals, int64_t value, int64_t unit);
std::string KBText(bool thousands, int decimals, int64_t value);
std::string MBText(bool thousands, int decimals, int64_t value);
// A random integer in [low, high] as decimal text (the bounds may come in
// either order).
std::string RandomRangeText(int64_t low, int64_t high);

}  // namespace kv
