#include "package/tokens.h"

#include <cstdint>
#include <memory>

#include "package/file_source.h"
#include "package/package_reader.h"
#include "util/crypto/random.h"
#include "util/text/scrambler.h"

namespace kv {
namespace {

std::string RandomFailureText() { return std::to_string(RandomRange64(0, 99998)); }

// The text up to the next '|' of `text` from `pos`, moving `pos` past that
// '|'; once a '|' is missing, `ok` turns false and every later part (and
// the rest) is empty.
std::string NextPart(const std::string& text, size_t& pos, bool& ok) {
    const size_t bar = ok ? text.find('|', pos) : std::string::npos;
    if (bar == std::string::npos) {
        ok = false;
        return std::string();
    }
    std::string part = text.substr(pos, bar - pos);
    pos = bar + 1;
    return part;
}

// Both sides descrambled and equal; a side that failed matches nothing.
bool SameClearToken(const std::string& a, const std::string& b) {
    std::string clearA, clearB;
    return TryDescrambleToken(a, clearA) && TryDescrambleToken(b, clearB) && clearA == clearB;
}

// The whole file, or false when it cannot be read or exceeds `limit`.
bool ReadSmallFile(const std::string& path, size_t limit, std::string& bytes) {
    const std::unique_ptr<ByteSource> src = OpenFileSource(path);
    if (!src || src->Size() > limit) return false;
    bytes.assign(size_t(src->Size()), '\0');
    return bytes.empty() || src->ReadAt(0, &bytes[0], bytes.size()) == bytes.size();
}

}  // namespace

// Layout of the decoded bytes D (1-based, L = length): D[1] and D[L] give
// the key K = D[1] ^ D[L]; D[2..L-1] are XORed with K; then D[2] = B1 and
// D[3] = B2 count padding, the token is the L-B1-B2-4 bytes from B1+4, and
// the raw D[L-1] is the sum of all other raw bytes. Pairs are read as
// hexadecimal numbers (an odd last character alone); an unreadable pair
// gives 255.
bool TryDescrambleToken(const std::string& scrambled, std::string& clear) {
    clear.clear();
    std::string shifted = scrambled;
    for (char& c : shifted) c = char(uint8_t(uint8_t(c) - 50));

    std::string d;
    d.reserve(shifted.size() / 2 + 1);
    for (size_t i = 0; i < shifted.size(); i += 2)
        d.push_back(char(HexPairByte(shifted, i)));

    const size_t len = d.size();
    if (len <= 4) return false;
    const auto at = [&d](size_t pos1) -> uint8_t& { return reinterpret_cast<uint8_t&>(d[pos1 - 1]); };
    uint8_t sum = 0;
    for (size_t i = 1; i <= len; ++i)
        if (i != len - 1) sum = uint8_t(sum + at(i));
    if (sum != at(len - 1)) return false;

    const uint8_t key = uint8_t(at(1) ^ at(len));
    for (size_t i = 2; i <= len - 1; ++i) at(i) = uint8_t(at(i) ^ key);
    const int64_t b1 = at(2), b2 = at(3);
    const int64_t count = int64_t(len) - b1 - b2 - 4;
    // Padding counts that do not fit the length are damage that passed the
    // one-byte sum by chance (1 in 256), not an empty token.
    if (count < 0) return false;
    clear = d.substr(size_t(b1 + 3), size_t(count));
    return true;
}

std::string DescrambleToken(const std::string& scrambled) {
    std::string clear;
    return TryDescrambleToken(scrambled, clear) ? clear : RandomFailureText();
}

bool ParseTokenText(const std::string& text, std::string& token, std::string& rest) {
    const std::string clear = ScrambleText(text, false, false);
    size_t pos = 0;
    bool ok = true;
    NextPart(clear, pos, ok);  // not interpreted
    const std::string scrambled = NextPart(clear, pos, ok);
    NextPart(clear, pos, ok);  // not interpreted
    NextPart(clear, pos, ok);  // not interpreted
    rest = ok ? clear.substr(pos) : std::string();
    if (TryDescrambleToken(scrambled, token)) return true;
    token = RandomFailureText();
    return false;
}

bool TGFileInfo::SameDownloadToken(const TGFileInfo& other) const {
    return SameClearToken(DownloadToken(false), other.DownloadToken(false));
}

bool TGFileInfo::CheckToken(const std::string& path, int kind) const {
    switch (kind) {
        case kTokenFilePackage:
            return SameClearToken(UpdateToken(false), TGFileInfo(path).UpdateToken(false));
        case kTokenFileTokenText: {
            std::string own, text, theirs, rest;
            return TryDescrambleToken(UpdateToken(false), own) && ReadSmallFile(path, kMaxTokenTextSize, text) &&
                   ParseTokenText(text, theirs, rest) && theirs == own;
        }
        default:
            return false;
    }
}

}  // namespace kv
