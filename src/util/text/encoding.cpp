/*
 * Strict UTF-8 decoding and encoding, on which the header's UTF-16 and ANSI conversions are built.
 * DecodeUtf8At reads one sequence and refuses anything other than the shortest form of a valid
 * code point. IsUtf8 walks a whole text with it, and AppendUtf8 writes the reverse form.
 * PathForText goes through the ANSI conversion and adds a note when letters were lost.
 */
#include "util/text/encoding.h"

namespace kv {
namespace {

// A continuation byte has the bit pattern 10xxxxxx.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

int32_t DecodeUtf8At(const char* text, size_t size, size_t& at) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = s[at];
    if (lead < 0x80) return s[at++];
    // The sequence's length, the lead byte's payload, and the smallest code
    // point that needs that length (anything below is an overlong form).
    size_t length = 0;
    uint32_t c = 0, lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, lowest = 0x10000;
    } else {
        return -1;  // a continuation byte, 0xC0/0xC1 (always overlong), or above 0xF4
    }
    // Fewer bytes remain than the lead byte calls for, so the sequence is cut. `at` moves only on
    // success, which is why it stays unchanged here.
    if (size - at < length) return -1;
    for (size_t k = 1; k < length; ++k) {
        if (!Continuation(s[at + k])) return -1;
        c = (c << 6) | (s[at + k] & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, below 0x800, so it is overlong. ED A0 80 decodes to the
    // surrogate 0xD800, and F4 90 80 80 decodes to 0x110000, above the limit.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return -1;
    at += length;
    return int32_t(c);
}

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool IsUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();)
        if (DecodeUtf8At(text.data(), text.size(), at) < 0) return false;
    return true;
}

std::string PathForText(const std::string& path) {
    std::string ansi;
    if (AnsiFromUtf8(path, ansi)) return ansi;
    // On failure `ansi` already holds the '?' form, and the note is appended to it.
    return ansi + kLettersNotShownNote;
}

}  // namespace kv
