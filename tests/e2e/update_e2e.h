#pragma once
// What the update end-to-end tests share: an installed product (the test
// product, version 1, beside its agent under a folder with blanks), the
// agent package with the product's token, the installed settings file,
// the test HTTP server with the update information and an update setup
// made by the builder (the test engine "installs" the test product's
// version 2 and the new agent), the product's and the engine's records,
// a listener for the agent's notifications, and the agent's boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent_e2e.h"
#include "harness/engine_record.h"
#include "harness/product_record.h"
#include "kvpack/token_text.h"
#include "setup_e2e.h"

namespace kv::test::update {

using namespace kv::test::agent;

constexpr unsigned kCycleMs = 120000;  // a check with its download, shut-down and setup, under emulation
constexpr unsigned kBoxMs = 60000;     // the agent reaches its next box within this
// The restarted plain agent waits 10 s before it makes its new X_ copy.
constexpr unsigned kRestartMs = 90000;
constexpr const char* kToken = "acme-update-token";
constexpr const char* kProductName = "Acme Writer.exe";
constexpr const char* kProductClass = "KvTestProduct";
constexpr const char* kUpdateName = "AcmeUpdate.exe";
constexpr const char* kInformName = "news.txt";
// The override list the agent is started with, handed on at its restart:
// entry 4 (InformFinish) on.
constexpr const char* kOverrideList = "|255|255|255|255|1|255|255|255|";

// The update information's switches of one test.
struct UpdateInfo {
    std::string method = "Using WM_CLOSE";
    bool confirmDownload = true;
    bool confirmInstall = true;
    bool downloadForce = false;
    bool installForce = false;
    bool restart = true;
    bool informFinish = true;
    std::string runningProcess = "<InstallDir>\\Acme Writer.exe";
};

// The texts of the agent's boxes in the installed settings file.
constexpr const char* kS11 = "A new version of PROG_NAME is ready.<P>";
constexpr const char* kS13 = "Download it now?";
constexpr const char* kS14 = "Install PROG_NAME now?";
constexpr const char* kS15 = "Please close PROG_NAME to go on.";
constexpr const char* kS16 = "PROG_NAME has been updated.";
constexpr const char* kS17 = "<P>Start it again?";

class UpdateTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server_.Ready()) << server_.Failure();
        EndProducts();
        BuildProductAgent();
        ASSERT_TRUE(CopyFileTo(ToolPath("testproduct"), ProductPath()));
        WriteProductArgs("");
    }

    void TearDown() override {
        // What a failed test needs to be understood: the agents' run log
        // and the product's starts and ends.
        if (HasFailure())
            ADD_FAILURE() << "run log:\n" << ReadWholeFile(LogPath()) << "product record:\n"
                          << ReadWholeFile(ProductRecord());
        // Boxes left open would hold the agents; products left running
        // would hold their files.
        for (const HWND w : TopLevelWindows(kXClass)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            setup::CloseBoxes(pid);
        }
        EndProducts();
        watch_.Terminate();
        AgentTest::TearDown();
    }

    std::string ProductPath() const { return folder_ + "\\" + kProductName; }
    std::string ProductRecord() const { return dir_.File("product.txt"); }
    std::string EngineRecord() const { return dir_.File("engine.txt"); }
    std::string UpdateUrl() const { return server_.Url("acme"); }
    std::string StoredSetup() const { return folder_ + "\\" + kUpdateName; }

    static void EndProducts() { EndProcesses(ProcessesNamed(kProductName), kRunMs); }

    // The agent package with the product's token and the server's address.
    void BuildProductAgent() {
        const std::string readme = dir_.File("readme.txt");
        ASSERT_TRUE(WriteWholeFile(readme, "installed version\r\n"));
        const std::string built = dir_.File("agent.built");
        Build({"--stub", StubPath(), "--out", built, "--auto-update-program", "--agent-exe", kAgentName,
               "--agent-log", "--info-file", "acme.info", "--update-url", UpdateUrl(), "--update-token", kToken,
               readme});
        ASSERT_TRUE(CopyFileTo(built, AgentPath()));
    }

    static void Build(const std::vector<std::string>& args) {
        pack::PackageSpec spec;
        std::string error;
        ASSERT_EQ(pack::ParseArguments(args, spec, error), pack::CliResult::Build) << error;
        ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
    }

    // The switches every start of the product reads (the agent restarts it
    // without arguments): its record, a lifetime guard and `more`.
    void WriteProductArgs(const std::string& more) {
        ASSERT_TRUE(WriteWholeFile(folder_ + "\\testproduct.args",
                                   "/TP_RECORD=" + ProductRecord() + " /TP_LIFEMS=600000 " + more + "\r\n"));
    }

    // The installed settings file: version 1 (or `version`), stamp 1, the product's
    // folder, the box texts; no timed probes unless `probeInterval` says
    // otherwise. Replaced in one step: a running agent reads it on every
    // tick and must never see it half written (while the agent has it
    // open, the replacement waits for the moment between two reads).
    void WriteOriginal(int probeInterval = -1, const std::string& version = "1") {
        const std::string text = "[OriginalSetup]\r\nProbeSecondsInterval=" + std::to_string(probeInterval) +
                                 "\r\nVersionOriginal=" + version + "\r\n" +
                                 "Stamp=1\r\nProgramName=Acme Writer\r\n[Directories]\r\nTargetDir=" + StoredFolder() +
                                 "\r\n[AutoUpdate]\r\ns11=" + kS11 + "\r\ns12=Download and install it now?\r\n" +
                                 "s13=" + kS13 + "\r\ns14=" + kS14 + "\r\ns15=" + kS15 + "\r\ns16=" + kS16 +
                                 "\r\ns17=" + kS17 + "\r\ns22=Look for a new version now?\r\n";
        const std::string next = OriginalPath() + ".next";
        ASSERT_TRUE(WriteWholeFile(next, text));
        ASSERT_TRUE(WaitUntil(kTicksMs, [&] {
            return MoveFileExW(Wide(next).c_str(), Wide(OriginalPath()).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
        })) << GetLastError();
    }

    // The product's folder as the engine stores it in the 8-bit settings
    // file: as it is when it is ASCII, else its short form.
    std::string StoredFolder() const { return IsAscii(folder_) ? folder_ : ShortPath(folder_); }

    std::string VersionOriginal() const { return IniValue(OriginalPath(), "OriginalSetup", "VersionOriginal"); }

    // The update setup: the test engine, which installs what is beside it
    // into the product's folder (version 2 of the product under its name,
    // and the new agent that the unpacker writes), `engineArgs` after it.
    // Returns the package's bytes.
    std::string BuildUpdate(const std::string& engineArgs, const std::string& token = kToken) {
        const std::string out = dir_.File(kUpdateName);
        const std::string readme = dir_.File("notes.txt");
        EXPECT_TRUE(WriteWholeFile(readme, "version 2\r\n"));
        Build({"--stub", StubPath(), "--out", out, "--engine", ToolPath("testengine"), "--engine-name", "Engine.exe",
               "--engine-args", "/TE_RECORD=" + EngineRecord() + " " + engineArgs, "--add-as",
               ToolPath("testproduct2"), kProductName, "--agent-log", "--agent-exe", kAgentName, "--info-file",
               "acme.info", "--update-url", UpdateUrl(), "--update-token", token, readme});
        return ReadWholeFile(out);
    }

    // "/TE_INSTALL=" the product's folder (a package's texts are 8-bit).
    std::string InstallSwitch() const { return "/TE_INSTALL=" + StoredFolder(); }

    // The update information for an update setup of `size` bytes.
    std::string InfoText(const UpdateInfo& u, size_t size, const std::string& base) const {
        auto sw = [](bool b) { return std::string(b ? "1" : "0"); };
        return "[NewSetup]\r\nDownloadURL_UPDATE=" + base + "\r\nNameOfUpdateFile=" + kUpdateName +
               "\r\nSizeOfUpdateFile=" + std::to_string(size) +
               "\r\nRequestConfirmationBeforeDownload=" + sw(u.confirmDownload) +
               "\r\nRequestConfirmationBeforeDownloadForce=" + sw(u.downloadForce) +
               "\r\nRequestConfirmationBeforeInstall=" + sw(u.confirmInstall) +
               "\r\nRequestConfirmationBeforeInstallForce=" + sw(u.installForce) + "\r\nShutDownMethod=" + u.method +
               "\r\nRestartProcess=" + sw(u.restart) + "\r\nInformFinish=" + sw(u.informFinish) +
               "\r\nRunningProcess=" + u.runningProcess +
               "\r\nProgramName=Acme Writer\r\nVersionNew=2\r\nStamp=2\r\n";
    }

    // Serves the update information and the update setup.
    void ServeUpdate(const UpdateInfo& u, const std::string& setup) {
        ASSERT_TRUE(server_.AddFile("acme/" + std::string(kUpdateName), setup));
        ASSERT_TRUE(server_.AddFile("acme/acme.info", InfoText(u, setup.size(), UpdateUrl())));
    }

    // Starts version 1 of the product and waits for its window (the agent
    // finds a running product by its window).
    void StartProduct() {
        ASSERT_TRUE(product_.Start(QuoteArg(ProductPath()), folder_));
        ASSERT_NE(WaitForTopLevelWindow(kProductClass, kStartMs, product_.Pid()), nullptr);
    }

    // Starts the agent with the override list and finds its X_ copy.
    void StartAgent(RunningAgent& agent) {
        const Finished plain = RunPlain(std::string("/TRANSIENT=") + kOverrideList);
        ASSERT_TRUE(plain.ended);
        ASSERT_TRUE(agent.Find(kStartMs));
    }

    // Registers a listener (kvctl watch) with the running agent; true once
    // the registration has been answered.
    bool Watch() {
        const std::string out = dir_.File("watch.out");
        if (!watch_.StartWithOutput(KvctlCommand("--agent Agent.exe watch"), dir_.Path(), out, dir_.File("watch.err")))
            return false;
        return WaitUntil(kStartMs, [&] { return ReadWholeFile(out).find("51 1125") != std::string::npos; });
    }

    // The notifications the listener heard ("41 1" ...), in order.
    std::vector<std::string> Notifications() const {
        std::vector<std::string> seen;
        const std::string text = ReadWholeFile(dir_.File("watch.out"));
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            const std::string line = text.substr(at, end - at);
            seen.push_back(line.substr(0, line.find('\t')));
            at = end + 1;
        }
        return seen;
    }

    // Asks the running agent for a check as another program does: 1 with
    // the usual questions, 2 a requested check.
    void RequestCheck(int how) {
        const Finished plain = RunPlain("/TEST=" + std::to_string(how));
        ASSERT_TRUE(plain.ended);
    }

    // The agent's next box; null at the deadline.
    static HWND NextBox(const RunningAgent& agent) { return setup::WaitForBox(agent.Pid(), kBoxMs); }

    // Answers the agent's next box with `caption` once it shows; its text
    // holds each of `parts`.
    void AnswerBox(const RunningAgent& agent, const std::vector<std::string>& parts, const std::string& caption) {
        const HWND box = NextBox(agent);
        ASSERT_NE(box, nullptr) << "no box showing: " << parts.front() << "\n" << TraceOf(agent.Pid());
        const std::string shown = setup::BoxText(box);
        for (const std::string& part : parts) EXPECT_NE(shown.find(part), std::string::npos) << shown;
        ASSERT_TRUE(setup::Answer(box, caption)) << shown << "\n" << TraceOf(agent.Pid());
    }

    // The agent's trace until `part` shows in it.
    bool WaitForTrace(const RunningAgent& agent, const std::string& part, unsigned deadlineMs) const {
        return WaitUntil(deadlineMs,
                         [&] { return TraceOf(agent.Pid()).find(part) != std::string::npos; });
    }

    // Waits until the agent's trace holds `second` after `first`.
    bool WaitForAfter(const RunningAgent& agent, const std::string& first, const std::string& second,
                      unsigned deadlineMs) const {
        return WaitUntil(deadlineMs, [&] {
            const std::string text = TraceOf(agent.Pid());
            const size_t at = text.find(first);
            return at != std::string::npos && text.find(second, at + first.size()) != std::string::npos;
        });
    }

    // Waits until the agent's shot has ended: the update cycle's last mark
    // and a tick after it.
    bool WaitForShotEnd(const RunningAgent& agent) const {
        return WaitForAfter(agent, Mark(agent, 13), std::to_string(agent.Pid()) + " AutoUpdateTimerCount=",
                            kCycleMs);
    }

    // The agent's downloads of the update setup. (The server's count of
    // requests says less: the decision after the probe asks the server
    // for the setup's size.)
    size_t UpdateDownloads(const RunningAgent& agent) const {
        return CountOf(TraceOf(agent.Pid()), " DownloadFileAU: " + UpdateUrl() + "\\" + kUpdateName + "\n");
    }

    std::string Mark(const RunningAgent& agent, int n) const {
        return std::to_string(agent.Pid()) + " ==== PerformAutoUpdate-" + std::to_string(n) + " ====";
    }

    std::vector<std::string> XLog() const { return Messages(ReadRunLog(LogPath()), " X "); }
    std::vector<std::string> PlainLog() const { return Messages(ReadRunLog(LogPath()), "   "); }

    // The product's record, one summary per process in start order.
    std::vector<std::string> ProductRuns() const {
        std::vector<std::string> runs;
        const std::vector<ProductEvent> all = ReadProductEvents(ProductRecord());
        for (const ProductEvent& e : all)
            if (e.event == "Start") runs.push_back(e.Get("version") + ": " + EventSummary(EventsOf(all, std::stoul(e.Get("pid")))));
        return runs;
    }

    HttpServer server_;
    ChildProcess product_;
    ChildProcess watch_;
};

}  // namespace kv::test::update
