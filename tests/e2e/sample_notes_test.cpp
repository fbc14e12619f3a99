// Sample Notes through its whole life under Wine, as ./run demo shows it
// and a publisher would ship it: the first setup (the sample engine,
// the agent with the update key) installs 1.0 into the 32-bit program
// folder; the update setup of 2.0, signed, with the ".info" that kvpack
// update-info writes, is served on 127.0.0.1; a check requested through
// kvctl brings 2.0 in and the agent back; the uninstall leaves nothing.
// Then the engine's failure paths: an update that cannot replace a file
// leaves 1.0 whole and running, an uninstall with a file in use removes
// nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agent_e2e.h"
#include "harness/harness.h"
#include "kvpack/cli.h"
#include "kvpack/kvpack.h"
#include "kvpack/sign_command.h"
#include "kvpack/update_info_command.h"
#include "util/files/file_exists.h"
#include "util/system/registry.h"
#include "util/system/win64.h"
#include "util/win/owners_win.h"

namespace kv::test::sample {
namespace {

using agent::IniValue;

constexpr unsigned kSetupMs = 120000;   // a setup run with its windows, under emulation
constexpr unsigned kCycleMs = 180000;   // a requested check through the update and the restart of the product
constexpr unsigned kRestartMs = 90000;  // the restarted plain agent waits 10 s before its new copy
constexpr unsigned kGoneMs = 60000;     // the uninstaller's batch has removed it and its folder
constexpr const char* kAgent = "NotesAgent.exe";
constexpr const char* kXClass = ".AutoUpdate.X_NotesAgent";
constexpr const char* kToken = "sample-notes-update-token";
constexpr const char* kUpdateName = "NotesUpdate-2.0.exe";
constexpr const char* kEntryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sample Notes";
// Every file of an installed release beside the product's own.
const std::vector<std::string> kCommonFiles = {"NotesAgent.exe", "Setup.log", "Uninstall.exe", "Uninstall.ini",
                                               "notes.original"};

// A text value of the uninstall entry (the 32-bit view); "<missing>"
// without one.
std::string EntryValue(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return "<missing>";
    char value[1024] = {};
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    const LONG code = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (code != ERROR_SUCCESS) return "<missing>";
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<const DWORD*>(value));
    return value;
}

bool EntryExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

void DeleteEntry() { RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, KEY_WOW64_32KEY, 0); }

// The process id of the agent's running copy, by its window; 0 when none
// shows by the deadline.
DWORD AgentCopyPid(unsigned deadlineMs) {
    const HWND w = WaitForTopLevelWindow(kXClass, deadlineMs);
    DWORD pid = 0;
    if (w != nullptr) GetWindowThreadProcessId(w, &pid);
    return pid;
}

class SampleNotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Valid());
        ASSERT_TRUE(receiver_.Ready());
        ASSERT_TRUE(server_.Ready()) << server_.Failure();
        // As the engine expands "<ProgramFilesDir>": a 32-bit program's view.
        programFiles_ = kv::ReadRegistryValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                              "ProgramFilesDir", "", false);
        ASSERT_FALSE(programFiles_.empty());
        target_ = programFiles_ + "\\Sample Notes";
        RemoveLeftovers();
        std::string out, err;
        ASSERT_EQ(pack::RunSigningCommand({"keygen", "--out", Key()}, out, err), 0) << err;
        Build(dir_.File("SampleNotes-1.0-Setup.exe"), "1.0");
    }

    void TearDown() override {
        if (HasFailure())
            ADD_FAILURE() << "engine log:\n" << ReadWholeFile(In("Setup.log")) << "agent log:\n"
                          << ReadWholeFile(In("X_NotesAgent.log")) << "trace:\n" << receiver_.Text();
        RemoveLeftovers();
    }

    // What an earlier run may have left: the processes, the folder (links
    // in it removed, never entered) and the entry.
    void RemoveLeftovers() {
        for (const char* name : {"SampleNotes.exe", "X_NotesAgent.exe", "NotesAgent.exe", "Uninstall.exe"})
            EndProcesses(ProcessesNamed(name), agent::kRunMs);
        RemoveTree(target_);
        DeleteEntry();
    }

    std::string In(const std::string& name) const { return target_ + "\\" + name; }
    std::string Key() const { return dir_.File("notes.key"); }
    std::string Release(const std::string& version) const { return SourceDir() + "\\sample\\notes\\release-" + version; }
    std::string Program(const std::string& version) const {
        return BuildDir() + "\\sample\\notes-" + version + "\\SampleNotes.exe";
    }

    // A setup of the release, as the publisher builds both: the sample
    // engine, the release's files and program, the agent's settings with
    // the update key.
    void Build(const std::string& out, const std::string& version) {
        const std::vector<std::string> args = {
            "--stub", StubPath(), "--out", out, "--engine", ToolPath("sampleengine"), "--install-agent",
            "--agent-exe", kAgent, "--agent-log", "--update-url", server_.Url("notes"), "--info-file", "notes.info",
            "--update-token", kToken, "--update-key", Key() + ".pub", "--lang-ini",
            SourceDir() + "\\sample\\notes\\languages.ini", Release(version), Program(version)};
        pack::PackageSpec spec;
        std::string error;
        ASSERT_EQ(pack::ParseArguments(args, spec, error), pack::CliResult::Build) << error;
        ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
    }

    // Runs the first setup as a user does; its exit code.
    uint32_t RunFirstSetup() {
        uint32_t code = 0xDEADBEEF;
        EXPECT_TRUE(RunProcess(QuoteArg(dir_.File("SampleNotes-1.0-Setup.exe")), dir_.Path(), kSetupMs, code));
        return code;
    }

    // The update of 2.0: built, signed, its ".info" written and signed,
    // all four uploaded; then checked where it is published.
    void Publish() {
        Build(dir_.File(kUpdateName), "2.0");
        std::string out, err;
        ASSERT_EQ(pack::RunSigningCommand({"sign", dir_.File(kUpdateName), "--key", Key()}, out, err), 0) << err;
        ASSERT_EQ(pack::RunUpdateInfoCommand({"update-info", "--setup", dir_.File(kUpdateName), "--version", "2.0.0.0",
                                              "--url", server_.Url("notes"), "--out", dir_.File("notes.info"),
                                              "--program-name", "Sample Notes", "--running-process",
                                              "<InstallDir>\\SampleNotes.exe", "--shutdown", "close", "--restart",
                                              "--key", Key()},
                                             out, err),
                  0)
            << err;
        for (const std::string& name : {std::string(kUpdateName), std::string(kUpdateName) + ".sig",
                                       std::string("notes.info"), std::string("notes.info.sig")})
            ASSERT_TRUE(server_.AddFile("notes/" + name, ReadWholeFile(dir_.File(name)))) << name;
        ASSERT_EQ(pack::RunUpdateInfoCommand({"update-info", "--check", server_.Folder() + "\\notes\\notes.info",
                                              "--installed", "1.0.0.0", "--key", Key() + ".pub"},
                                             out, err),
                  0)
            << out << err;
        EXPECT_NE(out.find("GetOkToPerformAU = 6 - OK"), std::string::npos) << out;
    }

    // Asks the running agent for a check, as support staff would.
    void RequestCheck() {
        ChildProcess kvctl;
        ASSERT_TRUE(kvctl.StartWithOutput(QuoteArg(ToolPath("kvctl")) + " --agent " + kAgent + " set 31 1",
                                          dir_.Path(), dir_.File("kvctl.out"), dir_.File("kvctl.err")));
        uint32_t code = 1;
        ASSERT_TRUE(kvctl.Wait(agent::kRunMs) && kvctl.ExitCode(code));
        ASSERT_EQ(code, 0u) << ReadWholeFile(dir_.File("kvctl.err"));
    }

    // Runs the uninstall as the system's program list runs it quietly; its
    // exit code.
    uint32_t RunUninstall() {
        const std::string command = EntryValue("QuietUninstallString");
        EXPECT_EQ(command, "\"" + In("Uninstall.exe") + "\" /uninstall /Q");
        uint32_t code = 0xDEADBEEF;
        EXPECT_TRUE(RunProcess(command, dir_.Path(), kSetupMs, code));
        return code;
    }

    // The product's starts and ends from its trace lines, in order:
    // "1.0.0.0 started", "1.0.0.0 closed", ... A line longer than an atom
    // reaches the viewer in pieces, and another program's line can land
    // between them: the product's lines are found wherever they are, not
    // only at the start of a received line.
    std::vector<std::string> ProductLife() const {
        std::vector<std::string> life;
        const std::string started = " started: " + In("SampleNotes.exe");
        const std::string text = receiver_.Text();
        const std::string mark = " Sample Notes ";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
            // "<pid> Sample Notes <version> ...": the product's own lines.
            if (at == 0 || text[at - 1] < '0' || text[at - 1] > '9') continue;
            const size_t from = at + mark.size();
            const std::string rest = text.substr(from, text.find_first_of("\r\n", from) - from);
            const size_t blank = rest.find(' ');
            const std::string version = rest.substr(0, blank);
            if (rest.compare(blank, std::string::npos, started) == 0) life.push_back(version + " started");
            else if (rest.compare(blank, std::string::npos, " closed") == 0) life.push_back(version + " closed");
            else life.push_back(rest);
        }
        return life;
    }

    // The engine's exit codes, from its trace lines, in order.
    std::vector<std::string> EngineExits() const {
        std::vector<std::string> codes;
        for (const std::string& line : receiver_.Lines()) {
            const size_t at = line.find(" sampleengine: exit code ");
            if (at != std::string::npos) codes.push_back(line.substr(at + 25));
        }
        return codes;
    }

    // The files of the folder besides `release`'s own.
    std::vector<std::string> ExpectedFiles(const std::vector<std::string>& product) const {
        std::vector<std::string> all = product;
        all.insert(all.end(), kCommonFiles.begin(), kCommonFiles.end());
        std::sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
            return _stricmp(a.c_str(), b.c_str()) < 0;
        });
        return all;
    }

    // The folder's files, less the agent's own (its running copy, run log
    // and downloads), which come and go while it works.
    std::vector<std::string> InstalledFiles() const {
        std::vector<std::string> files;
        for (const std::string& name : ListFolder(target_))
            if (name.compare(0, 2, "X_") != 0 && name.compare(0, 10, "notes.info") != 0) files.push_back(name);
        std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
            return _stricmp(a.c_str(), b.c_str()) < 0;
        });
        return files;
    }

    bool SameBytes(const std::string& installed, const std::string& original) const {
        const std::string a = ReadWholeFile(In(installed));
        return !a.empty() && a == ReadWholeFile(original);
    }

    std::string VersionOriginal() const { return IniValue(In("notes.original"), "OriginalSetup", "VersionOriginal"); }

    TempDir dir_;
    TraceReceiver receiver_;
    HttpServer server_;
    std::string programFiles_;
    std::string target_;
};

TEST_F(SampleNotesTest, InstalledUpdatedThroughTheAgentAndUninstalled) {
    if (Is64BitWindows()) {
        EXPECT_EQ(target_, "C:\\Program Files (x86)\\Sample Notes");
    }

    // The first setup: files, ".original", entry, the agent and the product.
    ASSERT_EQ(RunFirstSetup(), 0u) << receiver_.Text();
    EXPECT_EQ(InstalledFiles(), ExpectedFiles({"readme.txt", "SampleNotes.exe", "tips.txt"}));
    EXPECT_TRUE(SameBytes("SampleNotes.exe", Program("1.0")));
    EXPECT_TRUE(SameBytes("tips.txt", Release("1.0") + "\\tips.txt"));
    EXPECT_TRUE(SameBytes("Uninstall.exe", ToolPath("sampleengine")));
    EXPECT_EQ(VersionOriginal(), "1000000");
    EXPECT_EQ(IniValue(In("notes.original"), "OriginalSetup", "Stamp"), "0");
    EXPECT_EQ(IniValue(In("notes.original"), "OriginalSetup", "ProgramName"), "Sample Notes");
    EXPECT_EQ(IniValue(In("notes.original"), "OriginalSetup", "ProbeSecondsInterval"), "-1");
    EXPECT_EQ(IniValue(In("notes.original"), "Directories", "TargetDir"), target_);
    EXPECT_EQ(IniValue(In("notes.original"), "AutoUpdate", "s16"), "PROG_NAME has been updated.");
    EXPECT_EQ(EntryValue("DisplayName"), "Sample Notes");
    EXPECT_EQ(EntryValue("DisplayVersion"), "1.0.0.0");
    EXPECT_EQ(EntryValue("Publisher"), "Kavrix Sample Publisher");
    EXPECT_EQ(EntryValue("InstallLocation"), target_);
    EXPECT_EQ(EntryValue("UninstallString"), "\"" + In("Uninstall.exe") + "\" /uninstall");
    EXPECT_NE(EntryValue("EstimatedSize"), "<missing>");
    ASSERT_TRUE(receiver_.WaitFor(" Sample Notes 1.0.0.0 started: " + In("SampleNotes.exe"), kSetupMs))
        << receiver_.Text();
    const DWORD firstAgent = AgentCopyPid(kSetupMs);
    ASSERT_NE(firstAgent, 0u) << "the agent is not resident";
    const KernelHandle firstAgentProcess(OpenProcess(SYNCHRONIZE, FALSE, firstAgent));

    // The update: published, asked for, installed; the agent restarts.
    Publish();
    RequestCheck();
    ASSERT_EQ(WaitForSingleObject(firstAgentProcess.get(), kCycleMs), WAIT_OBJECT_0)
        << "the agent did not restart after the update\n" << ReadWholeFile(In("X_NotesAgent.log"));
    ASSERT_TRUE(receiver_.WaitFor(" Sample Notes 2.0.0.0 started: " + In("SampleNotes.exe"), kCycleMs))
        << receiver_.Text();
    const DWORD secondAgent = AgentCopyPid(kRestartMs);
    EXPECT_NE(secondAgent, 0u) << "no agent after the restart";
    EXPECT_NE(secondAgent, firstAgent);
    EXPECT_EQ(VersionOriginal(), "2000000");
    EXPECT_EQ(EntryValue("DisplayVersion"), "2.0.0.0");
    EXPECT_EQ(InstalledFiles(), ExpectedFiles({"readme.txt", "SampleNotes.exe", "whatsnew.txt"}));
    EXPECT_TRUE(SameBytes("SampleNotes.exe", Program("2.0")));
    EXPECT_TRUE(SameBytes("readme.txt", Release("2.0") + "\\readme.txt"));
    EXPECT_EQ(IniValue(In("Uninstall.ini"), "Product", "Version"), "2.0.0.0");
    EXPECT_FALSE(FileExists(In(kUpdateName))) << "the agent keeps no download";
    EXPECT_EQ(ProductLife(), (std::vector<std::string>{"1.0.0.0 started", "1.0.0.0 closed", "2.0.0.0 started"}));
    EXPECT_EQ(EngineExits(), (std::vector<std::string>{"0", "0"}));
    const std::string agentLog = ReadWholeFile(In("X_NotesAgent.log"));
    EXPECT_NE(agentLog.find("GetOkToPerformAU = 6 - OK"), std::string::npos) << agentLog;
    EXPECT_NE(agentLog.find("Method: Using WM_CLOSE"), std::string::npos) << agentLog;
    EXPECT_NE(agentLog.find("PerformAutoUpdate() - END    Result=TRUE"), std::string::npos) << agentLog;

    // The uninstall: nothing of the product stays.
    ASSERT_EQ(RunUninstall(), 0u) << receiver_.Text();
    EXPECT_TRUE(WaitUntil(kGoneMs, [&] { return !FolderExists(target_); })) << "left: " << ::testing::PrintToString(ListFolder(target_));
    EXPECT_FALSE(EntryExists());
    for (const char* name : {"SampleNotes.exe", "X_NotesAgent.exe", "NotesAgent.exe", "Uninstall.exe"})
        EXPECT_TRUE(WaitUntil(agent::kRunMs, [&] { return ProcessesNamed(name).empty(); })) << name;
    EXPECT_EQ(FindWindowA(kXClass, nullptr), nullptr);
    EXPECT_EQ(ProductLife().back(), "2.0.0.0 closed");
    EXPECT_EQ(EngineExits().back(), "0");
}

TEST_F(SampleNotesTest, AFileInUseStopsTheUpdateAndTheUninstallAndLeavesTheProductWhole) {
    ASSERT_EQ(RunFirstSetup(), 0u) << receiver_.Text();
    ASSERT_TRUE(receiver_.WaitFor(" Sample Notes 1.0.0.0 started: ", kSetupMs)) << receiver_.Text();
    const DWORD agentPid = AgentCopyPid(kSetupMs);
    ASSERT_NE(agentPid, 0u);
    const std::vector<std::string> files = InstalledFiles();

    // A reader keeps readme.txt open, and lets nobody move or delete it.
    FileHandle reader(CreateFileA(In("readme.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader);

    // The update stops at readme.txt, after SampleNotes.exe was replaced:
    // it puts that back, 1.0 is whole, the agent starts it again.
    Publish();
    RequestCheck();
    ASSERT_TRUE(WaitUntil(kCycleMs, [&] {
        return ReadWholeFile(In("X_NotesAgent.log")).find("PerformAutoUpdate() - END    Result=FALSE") !=
               std::string::npos;
    })) << ReadWholeFile(In("X_NotesAgent.log"));
    const std::string log = ReadWholeFile(In("Setup.log"));
    EXPECT_NE(log.find("FAILED: cannot replace readme.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("put back SampleNotes.exe"), std::string::npos) << log;
    EXPECT_EQ(InstalledFiles(), files) << "no staged or moved file stays";
    EXPECT_TRUE(SameBytes("SampleNotes.exe", Program("1.0")));
    EXPECT_TRUE(SameBytes("tips.txt", Release("1.0") + "\\tips.txt"));
    EXPECT_TRUE(SameBytes("Uninstall.exe", ToolPath("sampleengine")));
    EXPECT_EQ(VersionOriginal(), "1000000");
    EXPECT_EQ(EntryValue("DisplayVersion"), "1.0.0.0");
    EXPECT_EQ(IniValue(In("Uninstall.ini"), "Product", "Version"), "1.0.0.0");
    EXPECT_EQ(EngineExits(), (std::vector<std::string>{"0", "3"}));
    ASSERT_TRUE(WaitUntil(kCycleMs, [&] { return ProductLife().size() >= 3; })) << receiver_.Text();
    EXPECT_EQ(ProductLife(), (std::vector<std::string>{"1.0.0.0 started", "1.0.0.0 closed", "1.0.0.0 started"}));
    EXPECT_EQ(AgentCopyPid(0), agentPid) << "a failed update does not restart the agent";

    // The uninstall finds readme.txt in use: it removes nothing and starts
    // the agent it stopped again.
    EXPECT_EQ(RunUninstall(), 6u);
    EXPECT_EQ(InstalledFiles(), files);
    EXPECT_TRUE(EntryExists());
    EXPECT_EQ(VersionOriginal(), "1000000");
    const std::string blocked = ReadWholeFile(In("Setup.log"));
    EXPECT_NE(blocked.find("FAILED: in use: readme.txt"), std::string::npos) << blocked;
    const DWORD againPid = AgentCopyPid(kRestartMs);
    EXPECT_NE(againPid, 0u) << "the agent was not started again";
    EXPECT_NE(againPid, agentPid);

    // Once the reader lets go, the uninstall removes everything.
    reader.close();
    ASSERT_EQ(RunUninstall(), 0u) << receiver_.Text();
    EXPECT_TRUE(WaitUntil(kGoneMs, [&] { return !FolderExists(target_); }))
        << "left: " << ::testing::PrintToString(ListFolder(target_));
    EXPECT_FALSE(EntryExists());
    EXPECT_EQ(EngineExits(), (std::vector<std::string>{"0", "3", "6", "0"}));
}

}  // namespace
}  // namespace kv::test::sample
