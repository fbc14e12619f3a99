#include "util/text/scrambler.h"

#include "util/crypto/random.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

constexpr size_t kMarkerLength = sizeof kScrambledMarker - 1;
static_assert(kMarkerLength == 12, "the marker is twelve characters");

bool HasMarker(const std::string& bytes) { return bytes.compare(0, kMarkerLength, kScrambledMarker) == 0; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Digits only, in pairs: the shape HexEncode gives (in either case).
bool IsHexText(const std::string& text) {
    if (text.size() % 2 != 0) return false;
    for (const char c : text)
        if (DigitValue(c) < 0) return false;
    return true;
}

// Byte i (from 1) XOR (i + k) mod 256, k = +key on odd and -key on even
// positions. Its own inverse.
void XorRunningKey(std::string& bytes, uint8_t key) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t pos = i + 1;
        const uint8_t k = pos % 2 == 1 ? uint8_t(pos + key) : uint8_t(pos - key);
        bytes[i] = char(uint8_t(bytes[i]) ^ k);
    }
}

}  // namespace

std::string ScrambleText(const std::string& text, bool encode, bool hex) {
    if (text.empty()) return text;
    if (encode) {
        // An already scrambled text, also in its hexadecimal form when that
        // is the form asked for, is left alone.
        if (HasMarker(text) || (hex && IsHexText(text) && HasMarker(HexDecode(text)))) return text;
        const std::string out = ScrambleTextWithKey(text, uint8_t(RandomRange64(33, 122)));
        return hex ? HexEncode(out, false, false) : out;
    }
    const std::string bytes = hex ? HexDecode(text) : text;
    if (!HasMarker(bytes)) return text;
    // The marker alone carries no key and no content: nothing to decode.
    if (bytes.size() <= kMarkerLength) return std::string();
    const uint8_t key = uint8_t(bytes[kMarkerLength]);
    std::string body = bytes.substr(kMarkerLength + 1);
    XorRunningKey(body, key);
    return body;
}

std::string ScrambleTextWithKey(const std::string& clear, uint8_t key) {
    std::string body = clear;
    XorRunningKey(body, key);
    return std::string(kScrambledMarker) + char(key) + body;
}

std::string HexEncode(const std::string& text, bool spaced, bool prefixed) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * (2 + (prefixed ? 2 : 0) + (spaced ? 1 : 0)) + (spaced ? text.size() / 8 : 0));
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = uint8_t(text[i]);
        if (prefixed) out += "0x";
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
        if (spaced) {
            out.push_back(' ');
            if ((i + 1) % 8 == 0) out.push_back(' ');
        }
    }
    return out;
}

std::string HexDecode(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() / 2);
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(char(HexPairByte(digits, i)));
    return out;
}

// Without copying the pair: a long text decodes in one pass.
uint8_t HexPairByte(const std::string& digits, size_t at) {
    const size_t end = at + 2 < digits.size() ? at + 2 : digits.size();
    if (end - at == 2 && digits[at] == '0' && (digits[at + 1] == 'x' || digits[at + 1] == 'X')) return 0;
    int value = 0;
    for (size_t i = at; i < end; ++i) {
        if (uint8_t(digits[i]) <= ' ') continue;  // blanks around a digit, as the trimming drops them
        const int d = DigitValue(digits[i]);
        if (d < 0) return 0xFF;
        value = value << 4 | d;
    }
    return uint8_t(value);
}

int64_t HexToInt64(const std::string& text, int64_t def) {
    std::string s = text;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.erase(0, 2);
    s = Trim(UpperCase(s));
    uint64_t value = 0;
    for (const char c : s) {
        const int d = DigitValue(c);
        if (d < 0) return def;
        if (value >> 60) return def;  // a seventeenth significant digit
        value = value << 4 | uint64_t(d);
    }
    return int64_t(value);
}

}  // namespace kv
