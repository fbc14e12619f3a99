#pragma once
// The forms a text takes on its way through the program, and the only
// conversions between them:
// - paths are UTF-8 inside the program, whatever letters they hold;
// - the system's wide calls take UTF-16 (util/win/wide_path_win.h is
//   where a path crosses into them);
// - every other text (package and language texts, settings values, box
//   texts, trace and log lines) is 8-bit in the system's ANSI code page.
// Nothing is guessed: a byte sequence that is not UTF-8 and a UTF-16 text
// with an unpaired surrogate are refused, never patched with a stand-in
// letter, so that no path silently turns into another one.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// ---- UTF-8 and UTF-16 -------------------------------------------------------

// The code point whose UTF-8 sequence starts at text[at], and `at` moved
// past it; -1 (with `at` unchanged) for anything that is not the one
// shortest sequence of a code point: a stray continuation byte, a cut
// sequence, an overlong form, a surrogate, a value above U+10FFFF.
int32_t DecodeUtf8At(const char* text, size_t size, size_t& at);
// Appends the UTF-8 sequence of a code point (at most U+10FFFF, no
// surrogate: the caller has checked).
void AppendUtf8(std::string& out, uint32_t codePoint);
// Whether the whole text is UTF-8.
bool IsUtf8(const std::string& text);

// The UTF-16 form of a UTF-8 text, in any 16-bit code unit type (char16_t
// here, wchar_t on Windows). False, with `out` empty, when the text is
// not UTF-8.
template <class Unit>
bool Utf16FromUtf8(const std::string& utf8, std::basic_string<Unit>& out) {
    out.clear();
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const int32_t c = DecodeUtf8At(utf8.data(), utf8.size(), at);
        if (c < 0) {
            out.clear();
            return false;
        }
        if (c < 0x10000) {
            out += Unit(c);
        } else {
            out += Unit(0xD800 + ((c - 0x10000) >> 10));
            out += Unit(0xDC00 + (c & 0x3FF));
        }
    }
    return true;
}

// The UTF-8 form of `size` UTF-16 code units. False, with `out` empty, for
// an unpaired surrogate (which a file name on Windows may hold, but no
// UTF-8 text can carry).
template <class Unit>
bool Utf8FromUtf16(const Unit* text, size_t size, std::string& out) {
    out.clear();
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        uint32_t c = uint16_t(text[i]);
        if (c >= 0xD800 && c < 0xE000) {
            const uint32_t low = i + 1 < size ? uint16_t(text[i + 1]) : 0;
            if (c >= 0xDC00 || low < 0xDC00 || low >= 0xE000) {
                out.clear();
                return false;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);
    }
    return true;
}

// ---- The ANSI code page -----------------------------------------------------

// The UTF-8 form of an 8-bit text: where a name or path comes from an 8-bit
// source (a package header field, a settings value) and becomes a path.
// Every ANSI text has one; ASCII stays as it is.
std::string Utf8FromAnsi(const std::string& ansi);

// The 8-bit form of a UTF-8 text into `ansi`; true when every letter has
// one. Otherwise each letter without one, and each byte that is not
// UTF-8, stands as '?' (never a look-alike letter), and the result is
// false: such a text must not be stored as a path.
bool AnsiFromUtf8(const std::string& utf8, std::string& ansi);

// What stands after a path in an 8-bit line when letters of the path could
// not be carried and show as '?'.
constexpr const char* kLettersNotShownNote = " [? = a letter outside the ANSI code page]";

// A path (or a text holding paths, such as a command line) as an 8-bit
// line shows it: its ANSI form, and when some letter has none, the '?'
// form followed by kLettersNotShownNote.
std::string PathForText(const std::string& path);

}  // namespace kv
