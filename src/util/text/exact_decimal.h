#pragma once
// Numbers as decimal texts and back, exact to the last digit, without the
// C library's formatting and reading (whose number engine would be a
// tenth of the stub). The results are those of a correctly rounding C
// library: printf's "%.*f" and "%0*lld"/"%*lld", strtod.
#include <cstdint>
#include <string>

namespace kv {

// `value` with `decimals` digits after a '.' (none and no '.' for 0; 6 when
// negative, as printf's "%.*f"), rounded from its exact binary value to the
// nearest, ties to even; "inf", "-inf" and "nan" (whatever its sign) for
// the others.
std::string FixedPointText(double value, int decimals);

// Decimal digits of `value`, '-' first when negative, made `width` long at
// least: with '0' after the sign when `pad` is '0', with `pad` before the
// sign otherwise.
std::string PaddedIntText(int64_t value, int width, char pad);

// The double nearest to `number` (ties to even), which has the shape
// [+|-]digits[.digits][(e|E)[+|-]digits] with at least one mantissa digit;
// infinite when its magnitude rounds past the largest double, signed zero
// when it rounds below the smallest.
double DecimalTextValue(const std::string& number);

}  // namespace kv
