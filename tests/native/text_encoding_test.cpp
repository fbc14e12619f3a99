// The conversions every path goes through: UTF-8 inside the program,
// UTF-16 at the system's wide calls, the ANSI code page for 8-bit texts
// (natively Windows-1252, the code page the Windows tests run under).
#include "util/text/encoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace kv;

namespace {

// "Łódź 陈" and the Polish, Czech, Cyrillic, Chinese and emoji names users
// have, as UTF-8 and as UTF-16.
const struct RoundTrip {
    const char* utf8;
    std::u16string utf16;
} kRoundTrips[] = {
    {"", u""},
    {"C:\\Program Files\\Setup.exe", u"C:\\Program Files\\Setup.exe"},
    {"C:\\\xC5\x81\xC3\xB3\x64\xC5\xBA \xE9\x99\x88\\Setup.exe", u"C:\\\u0141\u00F3d\u017A \u9648\\Setup.exe"},
    {"C:\\Users\\\xC5\x81ukasz\\Ji\xC5\x99\xC3\xAD", u"C:\\Users\\\u0141ukasz\\Ji\u0159\u00ED"},
    {"C:\\Users\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", u"C:\\Users\\\u0418\u0432\u0430\u043D"},
    // Beyond the first plane: a surrogate pair each.
    {"D:\\\xF0\x9F\x98\x80.txt", u"D:\\\U0001F600.txt"},
    {"\xF0\x90\x80\x80|\xF4\x8F\xBF\xBF", u"\U00010000|\U0010FFFF"},
    // The last code point of each sequence length, and U+FFFF.
    {"\x7F\xDF\xBF\xEF\xBF\xBF", u"\u007F\u07FF\uFFFF"},
};

TEST(TextEncoding, RoundTripsBetweenUtf8AndUtf16) {
    for (const RoundTrip& c : kRoundTrips) {
        std::u16string wide;
        ASSERT_TRUE(Utf16FromUtf8(c.utf8, wide)) << c.utf8;
        EXPECT_EQ(wide, c.utf16) << c.utf8;
        std::string back;
        ASSERT_TRUE(Utf8FromUtf16(wide.data(), wide.size(), back)) << c.utf8;
        EXPECT_EQ(back, c.utf8);
        EXPECT_TRUE(IsUtf8(c.utf8)) << c.utf8;
    }
}

TEST(TextEncoding, SurrogatePairsAreTheUnitsOfOneLetter) {
    std::u16string wide;
    ASSERT_TRUE(Utf16FromUtf8("\xF0\x9F\x98\x80", wide));
    EXPECT_EQ(wide, (std::u16string{0xD83D, 0xDE00}));
    ASSERT_TRUE(Utf16FromUtf8("\xF4\x8F\xBF\xBF", wide));
    EXPECT_EQ(wide, (std::u16string{0xDBFF, 0xDFFF}));
    std::string utf8;
    const char16_t pair[] = {u'a', 0xD83D, 0xDE00, u'b'};
    ASSERT_TRUE(Utf8FromUtf16(pair, 4, utf8));
    EXPECT_EQ(utf8, "a\xF0\x9F\x98\x80" "b");
}

// A file name on Windows may hold a surrogate without its partner; no
// UTF-8 text can carry it, so it is refused rather than replaced.
TEST(TextEncoding, UnpairedSurrogatesAreRefused) {
    const std::u16string cases[] = {
        {u'a', 0xD83D},          // high at the end
        {0xD83D, u'a'},          // high before a letter
        {0xDE00, u'a'},          // low alone
        {0xDE00, 0xD83D},        // the pair reversed
        {0xD83D, 0xD83D, 0xDE00},  // two highs
    };
    for (const std::u16string& c : cases) {
        std::string utf8 = "untouched";
        EXPECT_FALSE(Utf8FromUtf16(c.data(), c.size(), utf8)) << c.size();
        EXPECT_EQ(utf8, "");
    }
}

TEST(TextEncoding, InvalidUtf8IsRefusedNotGuessed) {
    const char* const cases[] = {
        "\x80",                      // a continuation byte alone
        "C:\\\xC5",                  // a sequence cut at the end
        "\xE9\x99",                  // three bytes announced, two given
        ("\xE9\x99" "a"),            // ... and a letter where the third should be
        "\xC0\xAF",                  // '/' in an overlong form
        "\xC1\xBF",
        "\xE0\x80\xAF",
        "\xF0\x80\x80\xAF",
        "\xED\xA0\x80",              // a surrogate, encoded
        "\xED\xBF\xBF",
        "\xF4\x90\x80\x80",          // above U+10FFFF
        "\xF5\x80\x80\x80",
        "\xFE", "\xFF",
        "C:\\\xA3\xF3\x64\x9F",       // an 8-bit (ANSI) name taken for UTF-8
    };
    for (const char* c : cases) {
        std::u16string wide = u"untouched";
        EXPECT_FALSE(Utf16FromUtf8(c, wide)) << c;
        EXPECT_EQ(wide, u"") << c;
        EXPECT_FALSE(IsUtf8(c)) << c;
        size_t at = 0;
        const std::string text(c);
        while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
        const size_t before = at;
        EXPECT_EQ(DecodeUtf8At(text.data(), text.size(), at), -1) << c;
        EXPECT_EQ(at, before) << c;
    }
}

// Paths up to the longest the system takes with the "\\?\" prefix (32767
// units) and beyond: no buffer of a fixed size anywhere.
TEST(TextEncoding, VeryLongPathsConvertWhole) {
    std::string utf8 = "\\\\?\\C:";
    std::u16string expected = u"\\\\?\\C:";
    while (expected.size() < 40000) {
        utf8 += "\\\xC5\x81\xC3\xB3\x64\xC5\xBA \xE9\x99\x88\xF0\x9F\x98\x80";
        expected += u"\\\u0141\u00F3d\u017A \u9648\U0001F600";
    }
    std::u16string wide;
    ASSERT_TRUE(Utf16FromUtf8(utf8, wide));
    EXPECT_EQ(wide, expected);
    std::string back;
    ASSERT_TRUE(Utf8FromUtf16(wide.data(), wide.size(), back));
    EXPECT_EQ(back, utf8);
    // A fault at the very end of a long text is still found.
    EXPECT_FALSE(Utf16FromUtf8(utf8 + "\xC5", wide));
    EXPECT_FALSE(Utf8FromUtf16(expected.data(), expected.size() - 1, back));
}

TEST(TextEncoding, AnsiTextsBecomeUtf8Paths) {
    EXPECT_EQ(Utf8FromAnsi("Setup.exe"), "Setup.exe");
    EXPECT_EQ(Utf8FromAnsi("C:\\Caf\xE9\\\x80.txt"), "C:\\Caf\xC3\xA9\\\xE2\x82\xAC.txt");
    // Every byte has a letter, the undefined ones their control code.
    std::string all;
    for (int b = 1; b < 256; ++b) all += char(b);
    std::string back;
    EXPECT_TRUE(AnsiFromUtf8(Utf8FromAnsi(all), back));
    EXPECT_EQ(back, all);
}

TEST(TextEncoding, Utf8PathsInAnsiTextsSayWhatTheyLose) {
    const struct {
        const char* utf8;
        bool exact;
        const char* ansi;
    } cases[] = {
        {"C:\\Temp\\Setup.exe", true, "C:\\Temp\\Setup.exe"},
        {"C:\\Caf\xC3\xA9", true, "C:\\Caf\xE9"},
        // No look-alike: "Ł" and "ź" are no "L" and "z" of another folder.
        {"C:\\\xC5\x81\xC3\xB3\x64\xC5\xBA \xE9\x99\x88", false, "C:\\?\xF3" "d? ?"},
        {"\xF0\x9F\x98\x80", false, "?"},
        // Bytes that are not UTF-8: one '?' each.
        {"a\xC5" "b\xFF", false, "a?b?"},
    };
    for (const auto& c : cases) {
        std::string ansi;
        EXPECT_EQ(AnsiFromUtf8(c.utf8, ansi), c.exact) << c.utf8;
        EXPECT_EQ(ansi, c.ansi) << c.utf8;
        EXPECT_EQ(PathForText(c.utf8), std::string(c.ansi) + (c.exact ? "" : kLettersNotShownNote)) << c.utf8;
    }
}

}  // namespace
