/*
 * Tests the text helpers: reading hex numbers, hex encoding and decoding of bytes, and
 * ScrambleText. ScrambleText marks a scrambled text with a fixed marker, then one key byte, then
 * the XOR-scrambled bytes. Fixed cases pin exact bytes and edge cases. Seeded random texts then
 * check sizes and round trips, and check that already scrambled input passes through unchanged.
 * The hex helpers feed the scrambler's hex mode, so the later tests use them to build and inspect
 * its input.
 */
#include "util/text/scrambler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

namespace kv {
namespace {

// The tests below rely on the marker being 12 bytes long: the key is read at index 12.
const std::string kMarker = kScrambledMarker;

// Random bytes (every value 0..255) of a random length from 1 to maxLength.
std::string RandomText(std::mt19937& rng, size_t maxLength) {
    // Length is 1 + rng() % maxLength, so it lies in 1..maxLength and is never empty; the empty
    // text is covered by the edge cases.
    std::string s(1 + rng() % maxLength, '\0');
    // Masking with 0xFF keeps every byte value possible, zero included.
    for (char& c : s) c = char(rng() & 0xFF);
    return s;
}

TEST(HexToInt64, ReadsHexadecimalNumbers) {
    // A negative default that no valid row returns, so a row expecting def shows the input was
    // refused rather than read as some number.
    const int64_t def = -77;
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"0x1F", 31},
        {"0X1f", 31},
        {"1F", 31},
        {"ff", 255},
        {" 1F\t", 31},        // trimmed
        {"0x 1F", 31},        // trimmed after the prefix goes
        {"", 0},
        {"0x", 0},
        {"   ", 0},
        {"0", 0},
        {"1G", def},
        {"-1", def},
        {"x1", def},
        {" 0x1F", def},       // the prefix counts only at the very start
        {"1 F", def},
        {"7FFFFFFFFFFFFFFF", INT64_MAX},
        {"FFFFFFFFFFFFFFFF", -1},  // sixteen digits spell the 64 bits
        {"8000000000000000", INT64_MIN},
        {"00000000000000000001", 1},  // leading zeros are not significant
        {"10000000000000000", def},   // needs 65 bits
    };
    // Empty text, a bare prefix or only blanks read as 0, not as the default. A sign, a blank
    // inside the digits or a prefix after blanks gives the default. Sixteen digits wrap into the
    // signed range: all F is -1.
    for (const auto& c : cases) EXPECT_EQ(HexToInt64(c.text, def), c.value) << '"' << c.text << '"';
}

TEST(HexEncode, SpellsEveryByteWithTheAskedSeparators) {
    // Bytes 0x00, 0xAB and 0xFF check zero padding and upper-case digits.
    const std::string bytes("\x00\xAB\xFF", 3);
    // Nine bytes show that the spaced form groups bytes in eights: a second blank follows the
    // eighth byte, and the text ends with a blank.
    const std::string nine("\x00\x01\x02\x03\x04\x05\x06\x07\x08", 9);
    const struct {
        std::string text;
        bool spaced, prefixed;
        std::string digits;
    } cases[] = {
        {"", true, true, ""},
        {bytes, false, false, "00ABFF"},
        {bytes, false, true, "0x000xAB0xFF"},
        {bytes, true, false, "00 AB FF "},
        {bytes, true, true, "0x00 0xAB 0xFF "},
        {nine, true, false, "00 01 02 03 04 05 06 07  08 "},
        {"Hi!", false, false, "486921"},
    };
    for (const auto& c : cases) EXPECT_EQ(HexEncode(c.text, c.spaced, c.prefixed), c.digits) << c.digits;
}

TEST(HexDecode, ReadsPairsAndIgnoresAnOddLastCharacter) {
    const struct {
        const char* digits;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"4", ""},
        {"414", "A"},
        {"4a4B", "JK"},
        {"GG41", "\xFF" "A"},  // an unreadable pair gives 255
        {"00FF", std::string("\x00\xFF", 2)},
    };
    // An odd last digit is dropped ("414" gives "A"), digits are read in either case, and a pair
    // that is not hex becomes 0xFF instead of failing.
    for (const auto& c : cases) EXPECT_EQ(HexDecode(c.digits), c.bytes) << c.digits;
}

TEST(ScrambleText, KnownKeyGivesTheDocumentedBytes) {
    // Byte i XOR (i + key) on odd, (i - key) on even positions, mod 256:
    // 'A' ^ (1 + 65) = 0x03, 'B' ^ (2 - 65 = 0xC1) = 0x83.
    EXPECT_EQ(ScrambleTextWithKey("AB", 'A'), kMarker + "A\x03\x83");
    // Zero bytes show the running key itself: 1+122, 2-122, 3+122.
    EXPECT_EQ(ScrambleTextWithKey(std::string(3, '\0'), 'z'), kMarker + "z\x7B\x88\x7D");
    // Decoding reads the key byte after the marker and reverses the XOR.
    EXPECT_EQ(ScrambleText(kMarker + "A\x03\x83", false, false), "AB");
    // With the hex flag the input is hex-decoded first, then unscrambled.
    EXPECT_EQ(ScrambleText(HexEncode(kMarker + "A\x03\x83", false, false), false, true), "AB");
}

TEST(ScrambleText, EdgeCases) {
    // The marker in hex, to show that hex input counts as scrambled only when its decoded form
    // starts with the marker.
    const std::string hexMarker = HexEncode(kMarker, false, false);
    const struct {
        const char* what;
        std::string text;
        bool encode, hex;
        std::string result;
    } cases[] = {
        {"empty, encoding", "", true, false, ""},
        {"empty, encoding to hex", "", true, true, ""},
        {"empty, decoding", "", false, false, ""},
        {"empty, decoding hex", "", false, true, ""},
        {"clear text decodes to itself", "plain text", false, false, "plain text"},
        {"a marker cut short is clear text", "Scrambled=0", false, false, "Scrambled=0"},
        {"the marker is case-sensitive", "scrambled=01Axyz", false, false, "scrambled=01Axyz"},
        {"the marker alone decodes to empty", kMarker, false, false, ""},
        {"the marker alone in hex decodes to empty", hexMarker, false, true, ""},
        {"hex of a clear text stays hex", "414243", false, true, "414243"},
        {"a text that is not hex stays as given", "not hex at all", false, true, "not hex at all"},
        {"a scrambled text is not encoded again", kMarker + "A\x03\x83", true, false, kMarker + "A\x03\x83"},
        {"nor its hex form when encoding to hex", hexMarker + "4103", true, true, hexMarker + "4103"},
        {"the marker and key alone decode to empty", kMarker + "A", false, false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ScrambleText(c.text, c.encode, c.hex), c.result) << c.what;
}

// The same text scrambled 3000 times: each result must hold the marker, one key byte and nine
// scrambled bytes, and must decode back.
TEST(ScrambleText, EncodingDrawsEveryKeyFrom33To122) {
    std::set<int> keys;
    std::set<std::string> forms;
    for (int i = 0; i < 3000; ++i) {
        const std::string enc = ScrambleText("same text", true, false);
        ASSERT_EQ(enc.compare(0, 12, kMarker), 0);
        ASSERT_EQ(enc.size(), 12u + 1 + 9);
        // The key is the byte right after the 12-byte marker.
        keys.insert(uint8_t(enc[12]));
        forms.insert(enc);
        ASSERT_EQ(ScrambleText(enc, false, false), "same text");
    }
    EXPECT_EQ(keys.size(), 90u);  // misses a given key with odds below 1 in 10^14
    // The smallest and largest keys seen. Together with the count of 90, they mean every value
    // from 33 to 122 appeared.
    EXPECT_EQ(*keys.begin(), 33);
    EXPECT_EQ(*keys.rbegin(), 122);
    // Each key yields its own text, so there are as many distinct results as keys.
    EXPECT_EQ(forms.size(), 90u);  // different keys, different texts
}

// Texts that start with the marker are the one exception to the round
// trip (they count as scrambled already); random bytes never do.
TEST(ScrambleText, PropertiesOverRandomTexts) {
    // A fixed seed makes any failure repeat on the next run.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 3000; ++i) {
        // Every tenth text may be up to 600 bytes long, the rest up to 40.
        const std::string text = RandomText(rng, i % 10 == 0 ? 600 : 40);
        // Guards the one round-trip exception named above: a random text starting with the marker
        // would be taken as scrambled.
        ASSERT_NE(text.compare(0, 12, kMarker), 0);
        // Failure messages show the text in hex, since its bytes are often unprintable.
        SCOPED_TRACE(HexEncode(text, false, false));

        const std::string enc = ScrambleText(text, true, false);
        // 13 = the 12 marker bytes plus one key byte.
        EXPECT_EQ(enc.size(), text.size() + 13);
        EXPECT_EQ(ScrambleText(enc, false, false), text);
        EXPECT_EQ(ScrambleText(enc, true, false), enc);
        EXPECT_EQ(ScrambleText(text, false, false), text);

        const std::string encHex = ScrambleText(text, true, true);
        // Hex doubles the scrambled length and uses only upper-case digits.
        EXPECT_EQ(encHex.size(), 2 * (text.size() + 13));
        EXPECT_EQ(encHex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(ScrambleText(encHex, false, true), text);
        EXPECT_EQ(ScrambleText(encHex, true, true), encHex);
        EXPECT_EQ(ScrambleText(HexDecode(encHex), false, false), text);

        const std::string hex = HexEncode(text, false, false);
        EXPECT_EQ(HexDecode(hex), text);
        // Hex of a text that is not scrambled comes back as given, not decoded.
        EXPECT_EQ(ScrambleText(hex, false, true), hex);
    }
}

TEST(HexToInt64, ReadsBackAnyNumberWrittenInHex) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        // Shifting right by a random amount spreads values over all bit lengths, so both small and
        // large numbers are read.
        const uint64_t v = rng() >> (rng() % 64);
        std::string bigEndian;
        // Builds the eight bytes most significant first, so HexEncode gives 16 digits in reading
        // order with leading zeros kept.
        for (int shift = 56; shift >= 0; shift -= 8) bigEndian.push_back(char(uint8_t(v >> shift)));
        const std::string digits = HexEncode(bigEndian, false, false);
        EXPECT_EQ(HexToInt64(digits, 0), int64_t(v)) << digits;
        // The same digits after a "0x" prefix read the same.
        EXPECT_EQ(HexToInt64("0x" + digits, 0), int64_t(v)) << digits;
    }
}

}  // namespace
}  // namespace kv
