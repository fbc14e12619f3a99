// Native builds: the ANSI code page is taken to be Windows-1252, the one
// the Windows tests run under, so that the portable core's conversions
// behave alike on both.
#include "util/text/encoding.h"

namespace kv {
namespace {

// Code points of 0x80..0x9F; the five bytes the code page leaves undefined
// stand for the control code of their own value, as on Windows.
const uint16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t CodePointOf(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b; }

// The byte of a code point; 0 when the code page has none.
unsigned char ByteOf(uint32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<unsigned char>(c);
    for (unsigned i = 0; i < 32; ++i)
        if (kHigh[i] == c) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

}  // namespace

std::string Utf8FromAnsi(const std::string& ansi) {
    std::string utf8;
    utf8.reserve(ansi.size());
    for (const char b : ansi) AppendUtf8(utf8, CodePointOf(static_cast<unsigned char>(b)));
    return utf8;
}

bool AnsiFromUtf8(const std::string& utf8, std::string& ansi) {
    ansi.clear();
    ansi.reserve(utf8.size());
    bool exact = true;
    for (size_t at = 0; at < utf8.size();) {
        const int32_t c = DecodeUtf8At(utf8.data(), utf8.size(), at);
        const unsigned char b = c < 0 ? 0 : ByteOf(uint32_t(c));
        if (c < 0) ++at;
        if (b == 0 && c != 0) {
            ansi += '?';
            exact = false;
        } else {
            ansi += char(b);
        }
    }
    return exact;
}

}  // namespace kv
