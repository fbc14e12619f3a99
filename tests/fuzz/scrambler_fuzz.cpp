// The text scrambler's decoding and its hexadecimal helpers. The input is
// decoded as a scrambled text (plain and in digits) and read as a number;
// as a clear text it is scrambled with a key drawn from it and must
// decode back, also through its digit form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "util/text/scrambler.h"

namespace {

constexpr size_t kMarkerLength = sizeof kv::kScrambledMarker - 1;

bool HasMarker(const std::string& s) { return s.compare(0, kMarkerLength, kv::kScrambledMarker) == 0; }

void Decode(const std::string& text) {
    const std::string clear = kv::ScrambleText(text, false, false);
    if (!HasMarker(text)) {
        FUZZ_CHECK(clear == text);
    } else if (text.size() == kMarkerLength) {
        FUZZ_CHECK(clear.empty());
    } else {
        // Encoding again with the text's own key gives the text back.
        FUZZ_CHECK(clear.size() == text.size() - kMarkerLength - 1);
        FUZZ_CHECK(kv::ScrambleTextWithKey(clear, uint8_t(text[kMarkerLength])) == text);
    }

    const std::string bytes = kv::HexDecode(text);
    FUZZ_CHECK(bytes.size() == text.size() / 2);
    const std::string fromDigits = kv::ScrambleText(text, false, true);
    if (text.empty() || !HasMarker(bytes))
        FUZZ_CHECK(fromDigits == text);
    else
        FUZZ_CHECK(fromDigits == kv::ScrambleText(bytes, false, false));
}

// Up to sixteen hexadecimal digits and nothing else read as their value.
void ReadNumber(const std::string& text) {
    const int64_t value = kv::HexToInt64(text, 7);
    if (text.empty() || text.size() > 16 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return;
    FUZZ_CHECK(uint64_t(value) == std::strtoull(text.c_str(), nullptr, 16));
}

void RoundTrip(const std::string& clear) {
    if (clear.empty()) return;
    const uint8_t key = uint8_t(kv::fuzz::Hash(clear));
    const std::string scrambled = kv::ScrambleTextWithKey(clear, key);
    FUZZ_CHECK(kv::ScrambleText(scrambled, false, false) == clear);
    const std::string digits = kv::HexEncode(scrambled, false, false);
    FUZZ_CHECK(kv::HexDecode(digits) == scrambled);
    FUZZ_CHECK(kv::ScrambleText(digits, false, true) == clear);
    // An encoded text is left alone by a second encoding.
    FUZZ_CHECK(kv::ScrambleText(scrambled, true, false) == scrambled);
    FUZZ_CHECK(kv::ScrambleText(digits, true, true) == digits);

    // The spaced and prefixed forms: "0x" and two digits a byte, a blank
    // after each and one more after every eighth.
    const std::string spaced = kv::HexEncode(clear, true, true);
    FUZZ_CHECK(spaced.size() == clear.size() * 5 + clear.size() / 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    Decode(input);
    ReadNumber(input);
    RoundTrip(input);
    return 0;
}
