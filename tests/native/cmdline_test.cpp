/*
 * Tests the reading of a process command line: stripping the program path from the raw text,
 * splitting it at a switch character, looking up a switch value by name with a default, reading it
 * as an integer, and testing whether a flag is present. SwitchTest feeds a command line through
 * SetCommandLineSource, which the lookup functions then read as shared state, so Args must come
 * before each lookup. TearDown clears that source so that no later test sees it.
 */
#include <gtest/gtest.h>

#include "util/process/cmdline.h"

#include <vector>

namespace kv {
namespace {

// The path contains a space, so its quoted and unquoted forms differ.
const std::string kExe = "C:\\Program Files\\Acme\\setup.exe";

struct ArgCase {
    const char* raw;
    const char* expected;
};

// The program is matched without regard to case, either quoted or as a bare name after a folder,
// and the rest is trimmed. A single leftover character is dropped. When the name is not found,
// nothing is removed.
TEST(ArgumentText, StripsTheProgramInEveryForm) {
    const ArgCase cases[] = {
        {"\"C:\\Program Files\\Acme\\setup.exe\"", ""},
        {"\"C:\\Program Files\\Acme\\setup.exe\"\"", ""},           // stray trailing quote
        {"\"C:\\Program Files\\Acme\\setup.exe\" /Q", "/Q"},
        {"\"c:\\program files\\acme\\SETUP.EXE\"   /Q /X=1 ", "/Q /X=1"},  // case ignored
        {"C:\\Progra~1\\Acme\\setup.exe /hide", "/hide"},          // bare name after a short folder
        {"setup.exe x", ""},                                        // one character: dropped
        {"setup.exe  xy", "xy"},
        {"setup.exe \"", ""},                                       // one character left: dropped
        {"setup.exe ab", "ab"},
        {"SETUP~1.EXE /Q", "SETUP~1.EXE /Q"},                        // name absent: nothing removed
    };
    for (const auto& c : cases) EXPECT_EQ(ArgumentTextOf(c.raw, kExe), c.expected) << c.raw;
}

TEST(ArgumentText, FullPathRuleWhenThereIsNoFileName) {
    // A path ending in a backslash has no name part: the path itself is
    // cut out and what stands before it stays.
    EXPECT_EQ(ArgumentTextOf("run C:\\x\\ /Q", "C:\\x\\"), "run  /Q");
}

class SwitchTest : public ::testing::Test {
protected:
    // The program path is quoted as on a real command line, so the argument text is args alone.
    void Args(const std::string& args) { SetCommandLineSource("\"" + kExe + "\" " + args, kExe); }
    void TearDown() override { SetCommandLineSource("", ""); }
};

// The output opens with the separator, then holds the text before the first switch and then each
// switch without its character, each piece closed by the separator. Quotes vanish, and only the
// chosen character splits.
TEST_F(SwitchTest, SwitchListSplitsBeforeEverySwitchCharacter) {
    Args("/STOP=5 /WM_MSG=abc /Q");
    EXPECT_EQ(SwitchList('/', '\x01'), std::string("\x01\x01STOP=5\x01WM_MSG=abc\x01Q\x01"));
    Args("/A=\"x y\" -B");
    EXPECT_EQ(SwitchList('/', '|'), "||A=x y -B|");
    EXPECT_EQ(SwitchList('-', '|'), "| /A=x y|B|");
}

// A name may be given with or without its leading character and trailing '='. Case and spaces
// around '=' are ignored. An empty value differs from an absent switch, which gives the default. A
// value runs to the next switch. The first occurrence wins, and a flag without '=' or an empty
// name gives the default.
TEST_F(SwitchTest, GetSwitchTable) {
    struct Case {
        const char* args;
        const char* name;
        const char* def;
        const char* expected;
    } cases[] = {
        {"", "/STOP=", "x", "x"},
        {"/Q", "/STOP=", "x", "x"},
        {"/STOP=", "/STOP=", "x", ""},
        {"/STOP= /Q", "/STOP=", "x", ""},
        {"/stop = 5", "/STOP=", "x", "5"},
        {"/STOP=5 /WM_MSG=1:2", "WM_MSG", "", "1:2"},
        {"/STOP=5", "STOP", "", "5"},
        {"/PATH=C:\\Program Files\\X /Q", "PATH", "", "C:\\Program Files\\X"},
        {"/OriginExe=\"C:\\a b\\s.exe\" /Q", "/OriginExe=", "", "C:\\a b\\s.exe"},
        {"/STOP=5 -STOP=7", "-STOP=", "", "7"},
        {"-STOP=7 /STOP=5", "-STOP=", "", "7 /STOP=5"},  // a '-' value runs to the next " -"
        {"/STOP=5", "-STOP", "none", "none"},    // '-' names look only at '-' switches
        {"/Q", "Q", "d", "d"},                   // a flag without '=' is not a value
        {"/A=1", "", "d", "d"},
        {"/A=1 /A=2", "A", "", "1"},             // first occurrence wins
    };
    for (const auto& c : cases) {
        Args(c.args);
        EXPECT_EQ(GetSwitch(c.name, c.def), c.expected) << c.args << " / " << c.name;
    }
}

// Text before the first switch is never read as a switch. Quotes are dropped, so "\"/x=1\"" still
// yields 1.
TEST_F(SwitchTest, TextBeforeTheFirstSwitchAndSeparatorsAreNoSwitches) {
    struct Case {
        const char* args;
        const char* name;
        const char* expected;
    } cases[] = {
        {"SpanCdLvl=1", "/SpanCdLvl=", "d"},
        {" x=1 /y=2", "x", "d"},
        {"x=1 /y=2", "y", "2"},
        {"\"/x=1\"", "x", "1"},
        // The separator of the switch list is dropped like a quote, so
        // that it cannot split a value into a switch of its own.
        {"/X=a\x01SpanCdLvl=1", "/SpanCdLvl=", "d"},
        {"/X=a\x01SpanCdLvl=1", "/X=", "aSpanCdLvl=1"},
    };
    for (const auto& c : cases) {
        Args(c.args);
        EXPECT_EQ(GetSwitch(c.name, "d"), c.expected) << c.args << " / " << c.name;
    }
}

TEST(SwitchSplit, StartsAndReadingsAsTheReaderSeesThem) {
    // A switch character starts a piece only at index 0, after a space or after the separator. An
    // opening quote just before it moves the start back to the quote, as at index 10. The '/'
    // characters at 7 and 16 start nothing.
    EXPECT_EQ(SwitchStarts("/A /B=x/y \"/C\" D/E \x01/F", '/'), (std::vector<size_t>{0, 3, 10, 20}));
    EXPECT_EQ(SwitchStarts("\"/A", '/'), std::vector<size_t>{0});
    EXPECT_EQ(SwitchStarts("-A /B", '-'), std::vector<size_t>{0});
    struct Case {
        const char* piece;
        bool read;
    } cases[] = {
        {"/SpanCdLvl=1 ", true},  {"/spancdlvl=", true},      {"/ SpanCdLvl=1", true},
        {"/SpanCdLvl  =1", true}, {"\"/Span\"CdLvl=1", true}, {"/  SpanCdLvl=1", false},
        {"/SpanCdLvlX=1", false}, {"/SpanCdLvl", false},      {"/XSpanCdLvl=1", false},
    };
    // One space after the switch character is allowed, but two are not. Spaces before '=' are
    // allowed, case and quotes are ignored, and the name must match exactly.
    for (const auto& c : cases) EXPECT_EQ(ReadsAsSwitch(c.piece, "/SpanCdLvl="), c.read) << c.piece;
}

// A value that is not a number, like abc, or a missing switch gives the default. A negative value
// is read as it stands.
TEST_F(SwitchTest, GetSwitchInt64FallsBackOnNonNumbers) {
    Args("/SpanCdLvl=2 /SleepX=abc /N=-4");
    EXPECT_EQ(GetSwitchInt64("/SpanCdLvl=", 1), 2);
    EXPECT_EQ(GetSwitchInt64("/SleepX=", -1), -1);
    EXPECT_EQ(GetSwitchInt64("/N=", 0), -4);
    EXPECT_EQ(GetSwitchInt64("/Missing=", 9), 9);
}

// The name given is trimmed and compared without regard to case. It must match a whole switch, so
// /hid misses and /hidex is not /hide.
TEST_F(SwitchTest, HasSwitchNeedsAWholeWordAtTheEnd) {
    Args("/hide /Q");
    EXPECT_TRUE(HasSwitch("/hide"));
    EXPECT_TRUE(HasSwitch(" /HIDE "));
    EXPECT_TRUE(HasSwitch("/q"));
    EXPECT_FALSE(HasSwitch("/hid"));
    Args("/hidex");
    EXPECT_FALSE(HasSwitch("/hide"));
}

}  // namespace
}  // namespace kv
