// The engine start refuses an engine whose name is not a plain file name,
// whatever the command's source: no program outside the extraction folder
// is started, and the setup fails with 1603.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "harness/harness.h"
#include "setup/engine_launch_win.h"
#include "setup/exit_code.h"

namespace kv::test {
namespace {

TEST(EngineLaunch, AnEngineNameThatLeavesTheFolderStartsNothing) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string folder = dir.File("SETUP_1");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // A decoy where the names lead: the test engine, which records its run.
    ASSERT_TRUE(CopyFileA(ToolPath("testengine").c_str(), dir.File("decoy.exe").c_str(), FALSE));
    const std::string record = dir.File("record.txt");
    const std::string commands[] = {"..\\decoy.exe*", "..\\decoy.exe", dir.File("decoy.exe") + "*",
                                    "|decoy.exe|*123|", "*"};
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        SetRunExitCode(0);
        EXPECT_FALSE(RunEngine(folder, command, "/TE_RECORD=" + record, false));
        EXPECT_EQ(RunExitCode(), 1603u);
    }
    // A started engine is waited for until it ends: its record would be there.
    EXPECT_FALSE(FileExists(record));
    SetRunExitCode(0);
}

}  // namespace
}  // namespace kv::test
