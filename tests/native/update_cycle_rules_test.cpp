// The update cycle's rules: which question is put and how, the texts, the
// shut-down methods, the finish notice and the command lines it starts.
#include "autoupdate/update_cycle.h"

#include <gtest/gtest.h>

#include <string>

#include "package/agent_settings_override.h"
#include "stub/x_copy.h"
#include "util/process/cmdline.h"

namespace kv {
namespace {

// Each text keeps the PROG_NAME placeholder, and the bracketed ones carry their own number, so an
// expected string shows both which texts were picked and that the name was put in.
UpdateQuestionTexts Texts() {
    UpdateQuestionTexts t;
    t.s11 = "Update PROG_NAME? ";
    t.s12 = "[12 PROG_NAME]";
    t.s13 = "[13 PROG_NAME]";
    t.s14 = "Install PROG_NAME now?";
    t.s15 = "Please close PROG_NAME.";
    t.s16 = "PROG_NAME is up to date.";
    t.s17 = "<P>Restart PROG_NAME?";
    t.s18 = "[18 PROG_NAME]";
    t.s19 = "[19 PROG_NAME]";
    t.s20 = "PROG_NAME will be installed.";
    return t;
}

// Only the exact upper-case placeholder is replaced, every time it occurs, even back to back
// ("PROG_NAMEPROG_NAME" with "x" gives "xx"). The inserted name is not searched again, and an
// empty name just removes the placeholder.
TEST(ReplaceProgName, EveryOccurrenceInExactCase) {
    const struct {
        const char* text;
        const char* name;
        const char* out;
    } cases[] = {
        {"PROG_NAME", "Acme", "Acme"},
        {"Close PROG_NAME, then PROG_NAME again", "Acme Pro", "Close Acme Pro, then Acme Pro again"},
        {"prog_name and Prog_Name stay", "Acme", "prog_name and Prog_Name stay"},
        {"PROG_NAMEPROG_NAME", "x", "xx"},
        {"PROG_NAME", "", ""},
        {"no name here", "Acme", "no name here"},
        // A name that itself holds the placeholder is put in once.
        {"<B>PROG_NAME</B>", "PROG_NAME 2", "<B>PROG_NAME 2</B>"},
        {"", "Acme", ""},
    };
    // The source text is printed on a failure, so the failing row can be found.
    for (const auto& c : cases) EXPECT_EQ(ReplaceProgName(c.text, c.name), c.out) << c.text;
}

// The result is always s11 followed by one text chosen by the two flags: neither gives s12,
// confirmInstall alone gives s13, forced alone gives s18, and both give s19.
TEST(DownloadQuestionText, FirstPartThenTheSecondChosenByInstallQuestionAndForce) {
    const struct {
        bool confirmInstall, forced;
        const char* text;
    } cases[] = {
        {false, false, "Update Acme? [12 Acme]"},
        {true, false, "Update Acme? [13 Acme]"},
        {false, true, "Update Acme? [18 Acme]"},
        {true, true, "Update Acme? [19 Acme]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadQuestionText(Texts(), c.confirmInstall, c.forced, "Acme"), c.text)
            << c.confirmInstall << c.forced;
}

// A forced install gets the s20 notice in place of the s14 question.
TEST(InstallQuestionText, ForcedNoticeReplacesTheQuestion) {
    EXPECT_EQ(InstallQuestionText(Texts(), false, "Acme"), "Install Acme now?");
    EXPECT_EQ(InstallQuestionText(Texts(), true, "Acme"), "Acme will be installed.");
}

// Only the file-name part of the path goes into s15, with enclosing double quotes dropped first.
// An empty path leaves an empty name, so the text reads "Please close .".
TEST(CloseProductText, NamesTheProgramFileNotTheProduct) {
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"C:\\Program Files\\Acme Pro\\acme.exe", "Please close acme.exe."},
        {"\"C:\\Program Files\\Acme Pro\\acme.exe\"", "Please close acme.exe."},
        {"acme.exe", "Please close acme.exe."},
        {"", "Please close ."},
    };
    for (const auto& c : cases) EXPECT_EQ(CloseProductText(Texts(), c.path), c.text) << c.path;
}

// s16 alone, with the product name put in.
TEST(FinishText, NoticeWithNameAndRestartQuestionAppendedAsItStands) {
    EXPECT_EQ(FinishText(Texts(), "Acme"), "Acme is up to date.");
    // s17 keeps its placeholder: only s16 is about the product by name.
    EXPECT_EQ(FinishAndRestartText(Texts(), "Acme"), "Acme is up to date.<P>Restart PROG_NAME?");
}

// A prompt comes only when asking is on and the check was not requested. Forced then turns the Ask
// into a Notice; every other row gives None.
TEST(PromptFor, AskedUnlessOffOrRequestedNoticeWhenForced) {
    const struct {
        bool ask, forced, requested;
        UpdatePrompt prompt;
    } cases[] = {
        {false, false, false, UpdatePrompt::None},  {false, true, false, UpdatePrompt::None},
        {true, false, false, UpdatePrompt::Ask},    {true, true, false, UpdatePrompt::Notice},
        {false, false, true, UpdatePrompt::None},   {false, true, true, UpdatePrompt::None},
        {true, false, true, UpdatePrompt::None},    {true, true, true, UpdatePrompt::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PromptFor(c.ask, c.forced, c.requested), c.prompt) << c.ask << c.forced << c.requested;
}

// Nothing is shown unless the setup succeeded. After success, InformFinish or a requested check
// leads to a prompt, and the restart flag decides between AskRestart and a plain Notice.
TEST(FinishPromptFor, OnlyAfterSuccessWhenInformFinishOrRequested) {
    const struct {
        bool succeeded, informFinish, requested, restart;
        FinishPrompt prompt;
    } cases[] = {
        {true, false, false, false, FinishPrompt::None},
        {true, false, false, true, FinishPrompt::None},
        {true, true, false, false, FinishPrompt::Notice},
        {true, true, false, true, FinishPrompt::AskRestart},
        {true, false, true, false, FinishPrompt::Notice},  // a requested check is told as if InformFinish
        {true, false, true, true, FinishPrompt::AskRestart},
        {true, true, true, true, FinishPrompt::AskRestart},
        {false, true, false, false, FinishPrompt::None},  // a failed setup is not told here
        {false, true, true, true, FinishPrompt::None},
        {false, false, false, true, FinishPrompt::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinishPromptFor(c.succeeded, c.informFinish, c.requested, c.restart), c.prompt)
            << c.succeeded << c.informFinish << c.requested << c.restart;
}

// Only the five texts match, character for character. A change in case, a leading or trailing
// space, a missing apostrophe or a shortened text all give Unknown, as does an empty string.
TEST(ParseShutDownMethod, ExactTextsOnly) {
    const struct {
        const char* text;
        ShutDownKind kind;
    } cases[] = {
        {"Issue a Message Box", ShutDownKind::AskToClose},
        {"Using WM_CLOSE", ShutDownKind::Close},
        {"Using WM_QUIT", ShutDownKind::Quit},
        {"Using Terminate Process", ShutDownKind::Terminate},
        {"Don't Shut Down", ShutDownKind::DontShutDown},
        {"using wm_close", ShutDownKind::Unknown},  // case counts
        {"Using WM_CLOSE ", ShutDownKind::Unknown},
        {" Using WM_QUIT", ShutDownKind::Unknown},
        {"Dont Shut Down", ShutDownKind::Unknown},
        {"WM_CLOSE", ShutDownKind::Unknown},
        {"", ShutDownKind::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseShutDownMethod(c.text), c.kind) << c.text;
}

// The four methods that act on the product get the long deadline and make the update wait until
// the product is gone. Unknown keeps the short wait without that condition, and DontShutDown waits
// not at all.
TEST(ProductEnd, AMethodMeantToEndTheProductWaitsLongAndRunsTheUpdateOnlyOnceItHasGone) {
    const struct {
        ShutDownKind method;
        uint32_t waitMs;
        bool needsGone;
    } cases[] = {
        {ShutDownKind::AskToClose, ProductEndDeadlineMs, true},
        {ShutDownKind::Close, ProductEndDeadlineMs, true},
        {ShutDownKind::Quit, ProductEndDeadlineMs, true},
        {ShutDownKind::Terminate, ProductEndDeadlineMs, true},
        {ShutDownKind::Unknown, ProductEndWaitMs, false},  // asks nothing: the short wait, as ever
        {ShutDownKind::DontShutDown, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProductEndWaitMsFor(c.method), c.waitMs) << int(c.method);
        EXPECT_EQ(UpdateNeedsProductGone(c.method), c.needsGone) << int(c.method);
    }
    // Long enough for a product that asks its user to save.
    EXPECT_GE(ProductEndDeadlineMs, 60000u);
    // The short wait stays at one second.
    EXPECT_EQ(ProductEndWaitMs, 1000u);
}

// The first argument says whether the product ran before the shut-down, the second whether it
// still runs. Only a product that ran and now runs no more counts as shut down by the agent.
TEST(ShutDownByAgent, OnlyAProductThatRanAndRunsNoMore) {
    EXPECT_TRUE(ShutDownByAgent(true, false));
    EXPECT_FALSE(ShutDownByAgent(true, true));    // it resisted
    EXPECT_FALSE(ShutDownByAgent(false, false));  // it never ran: never started
    EXPECT_FALSE(ShutDownByAgent(false, true));   // started meanwhile by someone else
}

// The counter is printed as unsigned over its full 32-bit range. The decision line writes both
// flags in capitals and puts the program between '>' and '<', so an empty path shows as "><".
TEST(TraceLines, MarksAndRestartDecision) {
    EXPECT_EQ(UpdateMarkLine(312, 4), "312 ==== PerformAutoUpdate-4 ====");
    EXPECT_EQ(UpdateMarkLine(4294967295u, 13), "4294967295 ==== PerformAutoUpdate-13 ====");
    EXPECT_EQ(InformMarkLine(7, 1), "7 ==== PerformAutoInform-1 ====");
    EXPECT_EQ(RestartDecisionLine(true, false, "C:\\A b\\app.exe"), "TRUE FALSE >C:\\A b\\app.exe<");
    EXPECT_EQ(RestartDecisionLine(false, true, ""), "FALSE TRUE ><");
}

// The path is quoted whole, so its spaces stay inside one argument.
TEST(OriginalInfoArgument, PathInDoubleQuotes) {
    EXPECT_EQ(OriginalInfoArgument("C:\\Program Files\\Acme\\acme.info"),
              "/OriginalInfoFile=\"C:\\Program Files\\Acme\\acme.info\"");
}

// Surrounding blanks are trimmed before the quotes are removed: in the second case the quotes only
// become the outer characters once the spaces are gone.
TEST(ProductProgram, TrimmedWithoutEnclosingQuotes) {
    EXPECT_EQ(ProductProgram("C:\\Program Files\\Acme\\acme.exe"), "C:\\Program Files\\Acme\\acme.exe");
    EXPECT_EQ(ProductProgram(" \"C:\\Program Files\\Acme\\acme.exe\" "), "C:\\Program Files\\Acme\\acme.exe");
    EXPECT_EQ(ProductProgram(""), "");
}

// A positive countdown means a limited run and blocks the restart. Zero and every negative value,
// down to INT32_MIN, allow it.
TEST(AgentRestartAllowed, NotWhenTheAgentRunsForALimitedTime) {
    const struct {
        int32_t countdown;
        bool allowed;
    } cases[] = {{-1, true}, {0, true}, {1, false}, {5, false}, {INT32_MAX, false}, {INT32_MIN, true}};
    for (const auto& c : cases) EXPECT_EQ(AgentRestartAllowed(c.countdown), c.allowed) << c.countdown;
}

// The tests set the process-wide command line and override entries. TearDown clears both, so a
// later test does not read this test's switches or overrides.
class AgentRestartCommandLineTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetCommandLineSource("", "");
        ResetOverrideEntries();
    }
};

// The program path holds spaces, so it is put in double quotes; the three switches follow in this
// order, and the list text goes after /TRANSIENT= unchanged, with its bars and 255 entries as
// given.
TEST_F(AgentRestartCommandLineTest, QuotedProgramThenTheSwitchesAndTheList) {
    EXPECT_EQ(AgentRestartCommandLine("C:\\Program Files\\Acme\\Agent.exe", "|255|1|0|255|255|255|255|255|"),
              "\"C:\\Program Files\\Acme\\Agent.exe\" /_ZZ=99 /WAIT=10 /TRANSIENT=|255|1|0|255|255|255|255|255|");
}

// The plain agent reads the restart's command line back: a restart, the
// ten-second wait, and the list that its X_ copy then applies.
TEST_F(AgentRestartCommandLineTest, PlainAgentReadsItBackAndHandsTheListOn) {
    // The path holds spaces and a hyphen, so reading it back has to go past the quoted program to
    // find the switches.
    const std::string program = "C:\\Program Files\\Acme - Pro\\Agent.exe";
    // Three different values, so each one can be seen to come back to its own entry.
    SetOverrideEntry(OvRequestConfirmationBeforeDownload, 0);
    SetOverrideEntry(OvRestartProcess, 1);
    SetOverrideEntry(OvInformFinish, 2);
    const std::string list = OverrideListText();
    // From here on, the switch readers see the restart's command line as this process's own.
    SetCommandLineSource(AgentRestartCommandLine(program, list), program);
    // The entries are cleared, so the values checked below can only come from applying the list.
    ResetOverrideEntries();

    EXPECT_EQ(GetSwitch("/_ZZ="), "99");
    // The default of 0 would show a missing switch.
    EXPECT_EQ(GetSwitchInt64("/WAIT=", 0), 10);
    EXPECT_EQ(GetSwitch("/TRANSIENT="), list);
    // No /DELAY= switch is present, so the X_ copy gets only the transient list, under the switch
    // name /TRANSIENTx= and with a leading space to append to its program.
    const std::string xArgs = XCopyArguments(GetSwitch("/TRANSIENT="), GetSwitch("/DELAY="));
    EXPECT_EQ(xArgs, " /TRANSIENTx=" + list);

    // The X_ copy started with those arguments applies the list.
    SetCommandLineSource("\"C:\\Program Files\\Acme - Pro\\X_Agent.exe\"" + xArgs,
                         "C:\\Program Files\\Acme - Pro\\X_Agent.exe");
    // The list is taken from the X_ copy's switch, not from the agent's /TRANSIENT=.
    ApplyOverrideList(GetSwitch("/TRANSIENTx="));
    EXPECT_EQ(OverrideEntry(OvRequestConfirmationBeforeDownload), 0);
    EXPECT_EQ(OverrideEntry(OvRestartProcess), 1);
    EXPECT_EQ(OverrideEntry(OvInformFinish), 2);
    // An entry left out of the list stays unset after applying it.
    EXPECT_EQ(OverrideEntry(OvAskBeforeCheck), OverrideNotSet);
    // The list written from the applied entries equals the one sent.
    EXPECT_EQ(OverrideListText(), list);
}

}  // namespace
}  // namespace kv
