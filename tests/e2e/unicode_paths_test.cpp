// Folder names in letters outside the system's ANSI code page ("Łódź 陈"):
// as the user's temporary folder, as the folder the setup is started
// from, and as the product's installation folder. The setup extracts
// there, runs its engine with its exact paths and passes its exit code
// on; the agent installed there starts its resident copy, updates the
// product and restarts it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "setup_e2e.h"
#include "update_e2e.h"

namespace kv::test {
namespace {

// "Łódź 陈" in UTF-8: Polish letters of Central Europe's code page and a
// Chinese one, none of them in the Western code page the tests run under.
const std::string kName = "\xC5\x81\xC3\xB3\x64\xC5\xBA \xE9\x99\x88";

bool MakeFolder(const std::string& path) { return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0; }

class UnicodeSetup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(receiver_.Ready());
        folder_ = pkg_.Dir().File(kName);
        ASSERT_TRUE(MakeFolder(folder_));
    }

    setup::SetupPackage pkg_;
    TraceReceiver receiver_;
    std::string folder_;
};

TEST_F(UnicodeSetup, TemporaryFolderHoldsTheSetupAndItsEngine) {
    pkg_.spec.engineArgs = "/TE_EXIT=3";
    ASSERT_TRUE(pkg_.Build());
    const std::string exe = pkg_.spec.outputPath;
    const std::string setupFolder =
        folder_ + "\\SETUP_" + std::to_string(setup::DosStampOf(exe) & 0xFFFFu);

    setup::StubRun stub;
    {
        const EnvOverride tmp("TMP", folder_), tempVar("TEMP", folder_);
        ASSERT_TRUE(stub.Start(exe, "/Q " + pkg_.RecordSwitch(), pkg_.Dir().Path()));
    }
    EXPECT_EQ(stub.ExitCode(), 3u) << receiver_.Text();

    const std::vector<EngineRun> runs = ReadEngineRuns(pkg_.Record());
    ASSERT_EQ(runs.size(), 1u) << ReadWholeFile(pkg_.Record()) << receiver_.Text();
    const EngineRun& run = runs[0];
    EXPECT_EQ(run.Get("ExePath"), setupFolder + "\\Engine.exe");
    EXPECT_EQ(run.Get("OriginExe"), exe);
    EXPECT_EQ(run.Get("Atom"), "deleted");
    // The package's files were there beside the engine.
    const std::vector<std::string> files = run.All("File");
    ASSERT_EQ(files.size(), 3u) << ReadWholeFile(pkg_.Record());
    EXPECT_EQ(files[0].substr(0, 15), "data.bin|20000|");
    // The trace says where it cannot show a letter, instead of a silent '?'.
    EXPECT_TRUE(receiver_.WaitFor("[? = a letter outside the ANSI code page]", 5000)) << receiver_.Text();
    EXPECT_TRUE(WaitUntil(setup::kGoneMs, [&] { return !FolderExists(setupFolder); })) << setupFolder;
}

TEST_F(UnicodeSetup, SetupStartedFromTheFolderRunsItsEngineWithItsExactPath) {
    pkg_.spec.engineArgs = "/TE_EXIT=5";
    ASSERT_TRUE(pkg_.Build());
    // Built beside, then copied in (with its date: the stub's temporary
    // folder is named after it).
    const std::string exe = folder_ + "\\" + kName + " setup.exe";
    ASSERT_TRUE(CopyFileTo(pkg_.spec.outputPath, exe));
    const std::string setupFolder = setup::SetupFolderOf(exe);
    // An argument in such letters reaches the engine as given.
    const std::string argument = "/Note=" + kName;

    setup::StubRun stub;
    ASSERT_TRUE(stub.Start(exe, pkg_.RecordSwitch() + " " + argument, folder_));
    EXPECT_EQ(stub.ExitCode(), 5u) << receiver_.Text();

    const std::vector<EngineRun> runs = ReadEngineRuns(pkg_.Record());
    ASSERT_EQ(runs.size(), 1u) << ReadWholeFile(pkg_.Record()) << receiver_.Text();
    const EngineRun& run = runs[0];
    EXPECT_EQ(run.Get("OriginExe"), exe);
    EXPECT_EQ(run.Get("CommandLine"), setupFolder + "\\Engine.exe " + pkg_.RecordSwitch() + " " + argument +
                                          " /TE_EXIT=5 /TH_ID=" + run.Get("Token") +
                                          " /OriginExe=" + setup::Quoted(exe));
    EXPECT_EQ(run.Get("Atom"), "deleted");
}

// The update test's installed product, under a folder of such a name.
class UnicodeInstallFolder : public update::UpdateTest {
protected:
    UnicodeInstallFolder() { installParent_ = kName; }
};

TEST_F(UnicodeInstallFolder, AgentUpdatesAndRestartsTheProduct) {
    ASSERT_FALSE(IsAscii(folder_));
    // The engine stores the folder in the 8-bit settings file in its
    // short form; a volume without short names could not hold it.
    ASSERT_FALSE(StoredFolder().empty()) << folder_;
    ASSERT_TRUE(IsAscii(StoredFolder())) << StoredFolder();
    WriteOriginal();
    update::UpdateInfo u;
    ServeUpdate(u, BuildUpdate(InstallSwitch()));
    const std::string agentBefore = ReadWholeFile(AgentPath());
    StartProduct();
    agent::RunningAgent agent;
    StartAgent(agent);
    // The resident copy runs from the folder.
    EXPECT_TRUE(FileExists(XPath())) << XPath();
    WriteOriginal(0);
    AnswerBox(agent, {"A new version of Acme Writer is ready.", "Download it now?"}, "&Yes");
    AnswerBox(agent, {"Install Acme Writer now?"}, "&Yes");
    AnswerBox(agent, {"Acme Writer has been updated.", "Start it again?"}, "&Yes");
    ASSERT_TRUE(agent.WaitEnd(update::kCycleMs));
    agent::RunningAgent restarted;
    ASSERT_TRUE(restarted.Find(update::kRestartMs));
    EXPECT_NE(restarted.Pid(), agent.Pid());

    // Version 1 was closed, version 2 runs from the folder.
    std::vector<std::string> runs;
    WaitUntil(agent::kRunMs, [&] { return (runs = ProductRuns()).size() >= 2; });
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], "1.0.0.0: Start Close:accepted End:close");
    EXPECT_EQ(runs[1].substr(0, 14), "2.0.0.0: Start");
    for (const ProductEvent& e : ReadProductEvents(ProductRecord())) {
        if (e.event == "Start" && e.Get("version") == "2.0.0.0") {
            EXPECT_EQ(LongPath(e.Get("exe")), ProductPath());
        }
    }

    // The engine ran from the agent's copy with its exact path and
    // installed into the folder.
    const std::vector<EngineRun> engineRuns = ReadEngineRuns(EngineRecord());
    ASSERT_EQ(engineRuns.size(), 1u) << ReadWholeFile(EngineRecord());
    const EngineRun& run = engineRuns[0];
    EXPECT_EQ(run.Get("OriginExe"), XPath());
    EXPECT_NE(run.Get("CommandLine").find("/OriginalInfoFile=\"" + InfoPath() + "\""), std::string::npos)
        << run.Get("CommandLine");
    EXPECT_EQ(run.Get("Atom"), "deleted");
    EXPECT_EQ(run.All("Install"), (std::vector<std::string>{"Acme Writer.exe|ok", "Agent.exe|ok", "notes.txt|ok"}));
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_NE(ReadWholeFile(AgentPath()), agentBefore);
    EXPECT_FALSE(FileExists(StoredSetup()));
}

}  // namespace
}  // namespace kv::test
