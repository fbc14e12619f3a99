/*
 * Builds version texts: NormalizeVersion pads each dot-separated number to a fixed width, and
 * FixedVersionText splits two 32-bit words into four 16-bit numbers.
 */
#include "util/text/version_text.h"

#include "util/text/field_list.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {

std::string NormalizeVersion(const std::string& text, int width, int count) {
    const std::string digits = KeepChars(ReplaceChar(text, ',', '.'), "0123456789.", std::string());
    const std::string list = "." + digits + ".";
    std::string out;
    for (int i = 0; i < count; ++i) out += ZeroPad(IntToStr(FieldList::GetInt64(list, i, 0)), width) + ".";
    return StripChar(out, '.', true, false);
}

std::string FixedVersionText(uint32_t mostSignificant, uint32_t leastSignificant) {
    return IntToStr(mostSignificant >> 16) + "." + IntToStr(mostSignificant & 0xFFFF) + "." +
           IntToStr(leastSignificant >> 16) + "." + IntToStr(leastSignificant & 0xFFFF);
}

}  // namespace kv
