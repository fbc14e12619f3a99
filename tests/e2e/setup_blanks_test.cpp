// Program starts from folders with blanks: the user's temporary folder is
// "...\John Smith\Temp" and a decoy lies at "...\John.exe", where a start
// that leaves the program to be found from its command line would run it.
// The engine and the Y_ copy of a spanned setup run with their command
// lines exactly as written (the program path unquoted), the copy removes
// itself and its folder, and the decoy never runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "setup_e2e.h"

namespace kv::test::setup {
namespace {

class BlankTempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(receiver_.Ready());
        temp_ = pkg_.Dir().File("John Smith\\Temp");
        ASSERT_TRUE(CreateDirectoryA(pkg_.Dir().File("John Smith").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(temp_.c_str(), nullptr));
        ASSERT_TRUE(decoy_.Planted());
    }

    // The stub's folder under the blank temporary folder.
    std::string SetupFolder() const {
        return temp_ + "\\SETUP_" + std::to_string(DosStampOf(pkg_.spec.outputPath) & 0xFFFFu);
    }

    SetupPackage pkg_;
    TraceReceiver receiver_;
    std::string temp_;
    Decoy decoy_{pkg_.Dir().File("John.exe")};
};

TEST_F(BlankTempFolder, EngineRunsWithItsCommandLineAsWrittenAndTheDecoyNever) {
    pkg_.spec.engineArgs = "/TE_EXIT=3";
    ASSERT_TRUE(pkg_.Build());
    const std::string exe = pkg_.spec.outputPath;
    const std::string folder = SetupFolder();

    StubRun stub;
    {
        const EnvOverride tmp("TMP", temp_), tempVar("TEMP", temp_);
        ASSERT_TRUE(stub.Start(exe, "/Q " + pkg_.RecordSwitch(), pkg_.Dir().Path()));
    }
    EXPECT_EQ(stub.ExitCode(), 3u);

    const std::vector<EngineRun> runs = ReadEngineRuns(pkg_.Record());
    ASSERT_EQ(runs.size(), 1u) << ReadWholeFile(pkg_.Record());
    const EngineRun& run = runs[0];
    EXPECT_EQ(run.Get("ExePath"), folder + "\\Engine.exe");
    // Not quoted, exactly as the hand-over says.
    EXPECT_EQ(run.Get("CommandLine"), folder + "\\Engine.exe /Q " + pkg_.RecordSwitch() + " /TE_EXIT=3 /TH_ID=" +
                                          run.Get("Token") + " /OriginExe=" + Quoted(exe));
    EXPECT_FALSE(decoy_.Ran()) << decoy_.Runs();
    EXPECT_FALSE(FolderExists(folder)) << folder;
}

TEST_F(BlankTempFolder, SpannedSetupRelaunchesItsCopyThereAndTheCopyRemovesItself) {
    // Two disks, both present: the copy runs straight through.
    ASSERT_TRUE(WriteWholeFile(pkg_.Dir().File("a.bin"), SetupPackage::Noise(300000, 1)));
    std::string stubBytes;
    ASSERT_TRUE(ReadWholeFile(StubPath(), stubBytes));
    pkg_.spec.inputs = {{pkg_.Dir().File("a.bin"), ""}};
    pkg_.spec.spanned = true;
    pkg_.spec.storeMode = pack::StoreMode::StoreAll;
    pkg_.spec.segmentSize = stubBytes.size() + 200000;
    ASSERT_TRUE(pkg_.Build());
    ASSERT_GE(pkg_.written.size(), 3u);  // the launcher and at least two disks
    const std::string exe = pkg_.spec.outputPath;
    const std::string folder = SetupFolder();
    const std::string copy = folder + "\\Y_setup.exe";

    {
        const EnvOverride tmp("TMP", temp_), tempVar("TEMP", temp_);
        StubRun launcher;
        ASSERT_TRUE(launcher.Start(exe, "/TE_EXIT=6 " + pkg_.RecordSwitch(), pkg_.Dir().Path()));
        EXPECT_EQ(launcher.ExitCode(), 0u);
    }
    const std::string line = copy + " /TE_EXIT=6 " + pkg_.RecordSwitch() + " /SpanCdLvl=2 /SpanDiskFName1=" +
                             Quoted(exe + ".001") + " /OriginExe=" + Quoted(exe);
    EXPECT_TRUE(receiver_.WaitFor(" ==== span relaunch >>" + line + "<<", 5000)) << receiver_.Text();
    // The copy receives its command line as written, the path unquoted.
    const std::string copyStart = " ==== STUB START ====> " + line + "<";
    ASSERT_TRUE(receiver_.WaitFor(copyStart, kBoxMs)) << receiver_.Text() << "\ndecoy: " << decoy_.Runs();
    const std::string text = receiver_.Text();
    const size_t at = text.find(copyStart);
    const size_t lineStart = text.rfind('\n', at);
    const std::string pid = text.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    const DWORD copyPid = DWORD(std::strtoul(pid.c_str(), nullptr, 10));
    const KernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, copyPid));
    DWORD code = 0xDEADBEEF;
    if (process && WaitForSingleObject(process.get(), kRunMs) == WAIT_OBJECT_0) GetExitCodeProcess(process.get(), &code);
    // A copy that ended before it could be opened still left its record.
    if (process) {
        EXPECT_EQ(code, 6u);
    }

    const std::vector<EngineRun> runs = ReadEngineRuns(pkg_.Record());
    ASSERT_EQ(runs.size(), 1u) << ReadWholeFile(pkg_.Record());
    const EngineRun& run = runs[0];
    EXPECT_EQ(run.Get("ExePath"), folder + "\\Engine.exe");
    EXPECT_EQ(run.Get("CommandLine"), folder + "\\Engine.exe /TE_EXIT=6 " + pkg_.RecordSwitch() +
                                          " /OriginExe=" + Quoted(exe) + " /TH_ID=" + run.Get("Token"));
    // The self-delete batch in the blank temporary folder removes the copy
    // and its folder (with a blank in its path too).
    const std::string batch = temp_ + "\\_DEL_ME_.BAT";
    EXPECT_TRUE(WaitUntil(kGoneMs, [&] { return !FolderExists(folder) && !FileExists(batch); })) << folder;
    EXPECT_FALSE(decoy_.Ran()) << decoy_.Runs();
}

}  // namespace
}  // namespace kv::test::setup
