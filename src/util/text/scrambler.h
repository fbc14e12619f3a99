#pragma once
// The light text scrambler ("Scrambled=01" + key character + the text
// XORed with a running key) and the hexadecimal helpers that let such a
// text travel as plain digits. Texts are byte strings; nothing here fails.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// What every scrambled text starts with.
constexpr char kScrambledMarker[] = "Scrambled=01";

// Encodes (encode true) a clear text into the scrambled form with a fresh
// random key, or decodes (encode false) a scrambled text back to clear.
// A text already in the asked-for form comes back unchanged, so encoding
// twice gives the first encoding and decoding a clear text gives it back.
// With `hex` the scrambled side is in hexadecimal digits (HexEncode): the
// encoding returns digits and the decoding takes them; a hexadecimal text
// that does not decode to a scrambled text is returned unchanged. The
// marker alone (no key character) decodes to an empty text. An empty
// text is returned as it is.
std::string ScrambleText(const std::string& text, bool encode, bool hex);

// The scrambled form of `clear` with the given key character (33 to 122
// in texts this system writes), whatever `clear` starts with: the builder
// uses it to write reproducible output. ScrambleText draws the key.
std::string ScrambleTextWithKey(const std::string& clear, uint8_t key);

// Each byte as two upper-case hexadecimal digits, with "0x" before each
// when `prefixed`, and a space after each (a second one after every eighth
// byte) when `spaced`.
std::string HexEncode(const std::string& text, bool spaced, bool prefixed);

// The bytes of consecutive digit pairs (an odd last character is ignored);
// a pair that is not a hexadecimal number gives the byte 255.
std::string HexDecode(const std::string& digits);

// The byte of the pair of digits at `at` (or of the one character left
// there), read as HexToInt64 reads it, with 255 for what is no number.
uint8_t HexPairByte(const std::string& digits, size_t at);

// The text as a hexadecimal number: an optional leading "0x" (any case),
// then trimmed, digits in any case. Empty (after that) gives 0; any other
// character, or a value that needs more than 64 bits, gives `def`. Sixteen
// digits spell the 64 bits directly, so FFFFFFFFFFFFFFFF is -1.
int64_t HexToInt64(const std::string& text, int64_t def);

}  // namespace kv
