/*
 * Checks download-token scrambling from both sides. DescrambleToken and TryDescrambleToken read
 * hand-made and builder-made stored tokens, ParseTokenText pulls the token out of a bar-separated
 * text, and TGFileInfo::SameDownloadToken compares the clear tokens of two packages. A failed
 * descramble returns no error value; it returns a random number text, and Try reports it as false
 * with an empty result. The tests check that these numbers differ between calls, so that two
 * damaged tokens never compare equal. Stored turns readable hex into the raised form the reader
 * takes.
 */
#include "package/tokens.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "kvpack/token_scramble.h"
#include "pack_test_util.h"
#include "package/package_reader.h"
#include "util/text/scrambler.h"

namespace kv {
namespace {

// The stored form of a text of hexadecimal digits: every code raised by 50.
std::string Stored(const std::string& hex) {
    std::string s = hex;
    // Adding 50 maps the digits 0 to 9 onto 'b' to 'k' (48 + 50 = 98) and A to F onto 's' to 'x'
    // (65 + 50 = 115), the same set checked against every builder-made token below.
    for (char& c : s) c = char(uint8_t(c) + 50);
    return s;
}

// Accepts one to five decimal digits whose value is below 99999, the shape of the text a failed
// descramble returns. The length and digit checks come first, so std::stoi never sees text it
// could not convert.
bool IsFailureText(const std::string& s) {
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    return std::stoi(s) < 99999;
}

TEST(DescrambleToken, DecodesHandMadeTokens) {
    struct Case {
        const char* what;
        std::string hex;
        std::string clear;
    };
    // D = key byte, B1, B2, [B1 pad], token, [B2-1 pad], check, last; the
    // bytes between the first and the last XORed with first ^ last.
    const Case cases[] = {
        {"key 0", "1000014142A410", "AB"},
        {"key 5A", "335A5B1B188469", "AB"},
        {"lower-case digits", "335a5b1b188469", "AB"},
        {"odd last character forms a pair of one", "1015145457E95", "AB"},
        {"unreadable pair reads 255", "100001GG2010", "\xFF"},
        {"0x prefix without digits reads as an empty number, 0", "1000010x2110", std::string(1, '\0')},
        {"blanks in a pair are trimmed", "1000 14142A410", "AB"},
        {"no padding after the token: the check byte ends it", "100000416110", "Aa"},
        {"B1 padding skipped", "100201EEEE414010", "A"},
    };
    // Each hand-made hex text is raised by Stored first, since the reader works on the raised
    // digits.
    for (const Case& c : cases) EXPECT_EQ(DescrambleToken(Stored(c.hex)), c.clear) << c.what;
}

// Damaged tokens: a wrong check byte, too short, empty, not digits, cut
// short, and padding counts (9 + 1) beyond the length whose check passes.
const std::string kBroken[] = {Stored("1000014142A510"), Stored("10000141"), "", "zzzz", Stored("1000014142A4"),
                               Stored("1009012A10")};

TEST(DescrambleToken, FailedCheckGivesAFreshRandomNumber) {
    for (const std::string& b : kBroken) {
        std::string clear = "left over";
        // Try must fail and also clear its output, not leave the caller's earlier text in place.
        EXPECT_FALSE(TryDescrambleToken(b, clear));
        EXPECT_EQ(clear, "");
        std::set<std::string> seen;
        // Six draws of the failure text from one broken token; the set must end with at least two
        // values, so the number is drawn afresh on each call.
        for (int i = 0; i < 6; ++i) {
            const std::string r = DescrambleToken(b);
            EXPECT_TRUE(IsFailureText(r)) << r;
            seen.insert(r);
        }
        EXPECT_GT(seen.size(), 1u);  // never the same text every time
    }
}

TEST(DescrambleToken, TryGivesTheSameClearTokenOnSuccess) {
    std::string clear;
    EXPECT_TRUE(TryDescrambleToken(Stored("335A5B1B188469"), clear));
    EXPECT_EQ(clear, "AB");
    std::mt19937 rng(3);
    // A builder-made scrambling of the empty string descrambles to empty with success, unlike the
    // empty stored text in kBroken, which fails.
    EXPECT_TRUE(TryDescrambleToken(pack::ScrambleToken("", rng), clear));
    EXPECT_EQ(clear, "");  // an empty token is a token
}

TEST(ScrambleToken, RoundTripsThroughDescramble) {
    std::string binary;
    for (int i = 0; i < 256; ++i) binary.push_back(char(i));
    // Covers empty, one byte, two bytes, a long repeat and all 256 byte values, each under 40
    // seeds.
    const std::string tokens[] = {"", "x", "AB", "secret-token-of-the-line", std::string(1000, 'q'), binary};
    for (uint32_t seed = 0; seed < 40; ++seed) {
        std::mt19937 rng(seed);
        for (const std::string& t : tokens) {
            const std::string s = pack::ScrambleToken(t, rng);
            EXPECT_EQ(DescrambleToken(s), t) << "seed " << seed << " length " << t.size();
            // No bar appears in the scrambled form, since the token sits between bars in the text
            // that ParseTokenText splits.
            EXPECT_EQ(s.find('|'), std::string::npos);
        }
    }
}

// The builder's scrambling against the reader, over every length up to 64
// and random bytes of every value.
TEST(ScrambleToken, ReaderDecodesEveryRandomToken) {
    std::set<uint8_t> byteValues;
    for (uint32_t seed = 100; seed < 160; ++seed) {
        std::mt19937 rng(seed);
        for (size_t length = 0; length <= 64; ++length) {
            std::string token(length, '\0');
            for (char& c : token) {
                // Random bytes fill each length; byteValues later proves that all 256 values were
                // fed through the round trip.
                c = char(rng() & 0xFF);
                byteValues.insert(uint8_t(c));
            }
            const std::string s = pack::ScrambleToken(token, rng);
            std::string clear;
            ASSERT_TRUE(TryDescrambleToken(s, clear)) << "seed " << seed << " length " << length;
            ASSERT_EQ(clear, token) << "seed " << seed << " length " << length;
            // The builder always writes whole hex pairs, unlike the odd hand-made case the reader
            // also accepts.
            ASSERT_EQ(s.size() % 2, 0u);
            // Hexadecimal digits raised by 50: never a field separator.
            ASSERT_EQ(s.find_first_not_of("bcdefghijkstuvwx"), std::string::npos) << s;
        }
    }
    EXPECT_EQ(byteValues.size(), 256u);
}

TEST(ScrambleToken, SeedMakesItReproducibleAndOutputsDiffer) {
    // a and b share seed 7 and give the same text, and c differs only by its seed. A second call
    // on a advances its generator, so that text differs as well.
    std::mt19937 a(7), b(7), c(8);
    const std::string first = pack::ScrambleToken("tok", a);
    EXPECT_EQ(first, pack::ScrambleToken("tok", b));
    EXPECT_NE(first, pack::ScrambleToken("tok", c));
    EXPECT_NE(first, pack::ScrambleToken("tok", a));
}

// The token is the second bar field and fields three and four are skipped; the rest is everything
// after the fourth bar, bars included. A damaged token makes the parse fail but still fills rest,
// and token then holds a failure number.
TEST(ParseTokenText, SplitsTheFieldsAndDescramblesTheToken) {
    const std::string t = Stored("335A5B1B188469");  // "AB"
    const struct {
        const char* what;
        std::string text;
        bool ok;
        std::string token;  // when ok
        std::string rest;
    } cases[] = {
        {"all fields", "a|" + t + "|b|c|REST", true, "AB", "REST"},
        {"the rest keeps its bars", "a|" + t + "|b|c|x|y|", true, "AB", "x|y|"},
        {"empty uninterpreted fields", "|" + t + "|||R", true, "AB", "R"},
        {"empty rest", "a|" + t + "|b|c|", true, "AB", ""},
        {"no fourth bar: no rest", "a|" + t + "|b|c", true, "AB", ""},
        {"no bar after the token: no token", "a|" + t, false, "", ""},
        {"no bar at all", "just a page", false, "", ""},
        {"empty text", "", false, "", ""},
        {"damaged token", "a|" + Stored("1000014142A510") + "|b|c|REST", false, "", "REST"},
        {"scrambled form", ScrambleText("a|" + t + "|b|c|REST", true, false), true, "AB", "REST"},
        {"the hexadecimal form is not read", ScrambleText("a|" + t + "|b|c|REST", true, true), false, "", ""},
    };
    for (const auto& c : cases) {
        // Both outputs start as "old" to show that every case, failure included, overwrites them.
        std::string token = "old", rest = "old";
        EXPECT_EQ(ParseTokenText(c.text, token, rest), c.ok) << c.what;
        EXPECT_EQ(rest, c.rest) << c.what;
        if (c.ok)
            EXPECT_EQ(token, c.token) << c.what;
        else
            EXPECT_TRUE(IsFailureText(token)) << c.what << ": " << token;
    }
}

// A package whose download settings carry `scrambledToken` (no block at
// all when `withDownload` is false).
TGFileInfo PackageWithDownloadToken(const std::string& scrambledToken, bool withDownload = true) {
    TPackTrailer t = testing::SampleTrailer();
    std::vector<std::string> headers = {"|", "|http:|.info|.exe||0|"};
    if (withDownload) {
        t.HeaderCount = 3;
        // The scrambled token goes between bars in the extra header line that HeaderCount 3 makes
        // room for.
        headers.push_back("|http://dl/|Full.exe|0|" + scrambledToken + "|1000|");
    }
    return TGFileInfo(MemorySource(testing::HandPackage(testing::FakePe(600), headers, t)));
}

TEST(SameDownloadToken, EqualClearTokensMatchWhateverTheirScrambledForm) {
    std::mt19937 rng(5);
    const TGFileInfo a = PackageWithDownloadToken(pack::ScrambleToken("line-1", rng));
    const TGFileInfo b = PackageWithDownloadToken(pack::ScrambleToken("line-1", rng));
    const TGFileInfo c = PackageWithDownloadToken(pack::ScrambleToken("line-2", rng));
    const TGFileInfo emptyA = PackageWithDownloadToken(pack::ScrambleToken("", rng));
    const TGFileInfo emptyB = PackageWithDownloadToken(pack::ScrambleToken("", rng));
    // Two scramblings of one clear token differ, so the matches below come from the clear tokens
    // and not from the stored text.
    ASSERT_NE(a.DownloadToken(false), b.DownloadToken(false));
    EXPECT_TRUE(a.SameDownloadToken(b));
    EXPECT_TRUE(b.SameDownloadToken(a));
    EXPECT_TRUE(a.SameDownloadToken(a));
    EXPECT_FALSE(a.SameDownloadToken(c));
    // A present empty token is a value of its own and does not match "line-1".
    EXPECT_FALSE(a.SameDownloadToken(emptyA));
    EXPECT_TRUE(emptyA.SameDownloadToken(emptyB));
}

TEST(SameDownloadToken, ADamagedTokenMatchesNothingNotEvenItself) {
    std::mt19937 rng(6);
    const TGFileInfo good = PackageWithDownloadToken(pack::ScrambleToken("", rng));
    const TGFileInfo none = PackageWithDownloadToken("", false);
    // A package without a download block has no token, and it matches nothing, not even itself.
    EXPECT_FALSE(none.SameDownloadToken(none));
    EXPECT_FALSE(none.SameDownloadToken(good));
    for (const std::string& b : kBroken) {
        const TGFileInfo damaged = PackageWithDownloadToken(b);
        const TGFileInfo again = PackageWithDownloadToken(b);
        EXPECT_FALSE(damaged.SameDownloadToken(again)) << b;
        EXPECT_FALSE(damaged.SameDownloadToken(good)) << b;
        EXPECT_FALSE(good.SameDownloadToken(damaged)) << b;
        // Each comparison draws fresh failure numbers; none may ever agree.
        for (int i = 0; i < 2000; ++i) ASSERT_FALSE(damaged.SameDownloadToken(damaged)) << b;
    }
    // Two damaged tokens of another kind each: neither may match the other.
    for (const std::string& x : kBroken)
        for (const std::string& y : kBroken)
            EXPECT_FALSE(PackageWithDownloadToken(x).SameDownloadToken(PackageWithDownloadToken(y)));
}

}  // namespace
}  // namespace kv
