#include <gtest/gtest.h>

#include "setup/engine_cmdline.h"
#include "stub/span_relaunch.h"
#include "util/process/cmdline.h"

namespace kv {
namespace {

TEST(SpanRelaunch, CopyLivesInTheSetupTempFolder) {
    EXPECT_EQ(YCopyPath("C:\\T\\SETUP_29797", "D:\\setup.exe"), "C:\\T\\SETUP_29797\\Y_setup.exe");
    EXPECT_EQ(YCopyPath("C:\\T\\SETUP_1", "D:\\Disk 1\\My Setup.exe"), "C:\\T\\SETUP_1\\Y_My Setup.exe");
}

TEST(SpanRelaunch, CommandLinePointsToTheFirstDiskAndTheOrigin) {
    const struct {
        const char* args;
        const char* line;
    } cases[] = {
        {"", "C:\\T\\Y_setup.exe /SpanCdLvl=2 /SpanDiskFName1=\"D:\\setup.exe.001\" /OriginExe=\"D:\\setup.exe\""},
        // A level given to the launcher must not reach the copy before its
        // own 2: the first of two is the one read.
        {"/SpanCdLvl=1", "C:\\T\\Y_setup.exe /SpanCdLvl=2 /SpanDiskFName1=\"D:\\setup.exe.001\" /OriginExe=\"D:\\setup.exe\""},
        {"/hide /spancdlvl=x /L=1",
         "C:\\T\\Y_setup.exe /hide /L=1 /SpanCdLvl=2 /SpanDiskFName1=\"D:\\setup.exe.001\" "
         "/OriginExe=\"D:\\setup.exe\""},
        // An argument holding the copy's name and a quote: the path quoted.
        {"/A=\"x\\y_SETUP.exe\"", "\"C:\\T\\Y_setup.exe\" /A=\"x\\y_SETUP.exe\" /SpanCdLvl=2 "
                                 "/SpanDiskFName1=\"D:\\setup.exe.001\" /OriginExe=\"D:\\setup.exe\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YCopyCommandLine("C:\\T\\Y_setup.exe", c.args, "D:\\setup.exe"), c.line) << c.args;
}

TEST(SpanRelaunch, OwnSpanSwitchesAreDroppedWhereverTheyStand) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"/SpanCdLvl=1", ""},
        {"/A /SPANCDLVL=3 /B", "/A /B"},
        {"/SpanDiskFName1=E:\\x.001 /SpanCdLvl=1 /Q", "/Q"},
        {"/A /SpanCdLvl=1", "/A "},
        {"/SpanCdLvl=1 /SpanCdLvl=2 /Z", "/Z"},
        // Every spelling the switch reader takes for them.
        {"/SpanCdLvl =1 /Q", "/Q"},
        {"/A / spancdlvl=1", "/A "},
        {"/A \"/SpanCdLvl=1\" /Q", "/A /Q"},
        {"/\"SpanCd\"Lvl=1 /Q", "/Q"},
        {"/SpanCdLvl=2/ SpanDiskFName1=\325D:\\x.001\" /O=\"D:\\x\"", "/O=\"D:\\x\""},
        // A switch runs up to the next switch; what the reader does not
        // take for one stays.
        {"/SpanDiskFName1=D:/x/y.001 /Q", "/Q"},
        {"/X=a/SpanCdLvl=3 /Q", "/X=a/SpanCdLvl=3 /Q"},
        {"/  SpanCdLvl=1", "/  SpanCdLvl=1"},
        {"/SpanCdLvlX=1", "/SpanCdLvlX=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithoutSpanSwitches(c.in), c.out) << c.in;
}

TEST(SpanRelaunch, CopyReadsItsOwnLevelAndFirstDiskWhateverTheUserGave) {
    const char* const given[] = {
        "/SpanCdLvl=1", "/SpanCdLvl =1", "/ SpanCdLvl=1", "\"/SpanCdLvl=1\"", "/Span\"CdLvl\"=1",
        "/SpanCdLvl=2/ SpanDiskFName1=\325D:\\Downloads\\Acme Setup.exe.001\" /OriginExe=\"D:\\x\"",
        "/SpanDiskFName1 =E:\\other.001 /hide",
        // The copy's own name and a quote among the arguments, the level
        // right behind them.
        "D:\\T\\Y_setup.exe\"/SpanCdLvl=1 /hide",
    };
    const std::string copy = "C:\\T\\Y_setup.exe";
    for (const char* args : given) {
        SetCommandLineSource(YCopyCommandLine(copy, args, "D:\\setup.exe"), copy);
        EXPECT_EQ(GetSwitchInt64("/SpanCdLvl=", 1), 2) << args;
        EXPECT_EQ(GetSwitch("/SpanDiskFName1="), "D:\\setup.exe.001") << args;
    }
    SetCommandLineSource(std::string(), std::string());
}

TEST(SpanRelaunch, CopyReadsItsOwnLevelWhenTheLauncherWasGivenNoSwitches) {
    // A launcher's command line whose arguments begin with "SpanCdLvl="
    // and no '/': no switch for the reader, and none for the copy.
    const std::string launcher = "C:\\Program Files\\Acme Writer\\Agent.exe";
    SetCommandLineSource(
        "C:\\P|255|m Fi/v\377=les\\Acme Writep\\Agent.Agent.exe\"SpanCdLvl=les\\Acogr/OrigiAgent.nExe=me "
        "Writer\\Agent.exe\":\\P|255|m Fi/SpanCdLvl=les\\Acme W /\250\253\260\257=0/STOP=iginExe=4 /TDST=1",
        launcher);
    const std::string arguments = ArgumentText();
    const std::string copy = "C:\\T\\Y_setup.exe";
    SetCommandLineSource(YCopyCommandLine(copy, arguments, "D:\\setup.exe"), copy);
    EXPECT_EQ(GetSwitchInt64("/SpanCdLvl=", 1), 2);
    SetCommandLineSource(std::string(), std::string());
}

TEST(SpanRelaunch, EngineOfTheCopySeesNeitherSpanSwitch) {
    // The Y_ copy's arguments, passed on to the engine.
    const std::string line = YCopyCommandLine("C:\\T\\Y_setup.exe", "/hide", "D:\\setup.exe");
    const std::string args = line.substr(line.find(' ') + 1);
    EngineLaunchInput in;
    in.tempFolder = "C:\\T";
    in.engineCommand = "Engine.exe*";
    in.extraArguments = args;
    in.token = "_5";
    in.stubPath = "C:\\T\\Y_setup.exe";
    EXPECT_EQ(EngineCommandLine(in), "C:\\T\\Engine.exe /hide /OriginExe=\"D:\\setup.exe\" /TH_ID=_5");
}

}  // namespace
}  // namespace kv
