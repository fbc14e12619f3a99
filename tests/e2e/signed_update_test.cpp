// An agent whose package carries the publisher's update key, under Wine
// with the test HTTP server: a signed update is installed; an update setup
// with the product's token but a missing, changed, misplaced or foreign
// signature is fetched and never run, with nothing shut down; an unsigned
// or changed information file decides nothing; a changed inform page is
// never shown; an older signed release served again is not taken; and a
// large update cut short goes on at the next check with a range request
// for the rest, and is still judged by its signature over the whole file;
// and a key change moves the agent from the old key to the new one.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "agent_e2e.h"
#include "dialogs/inform_dialog_win.h"
#include "harness/engine_record.h"
#include "inet/http_range.h"
#include "kvpack/token_text.h"
#include "package/package_reader.h"
#include "setup_e2e.h"
#include "signing_e2e.h"

namespace kv::test::agent {
namespace {

constexpr unsigned kShotMs = 120000;     // a check with its downloads and box, under emulation
constexpr unsigned kRestartMs = 90000;   // the restarted plain agent waits 10 s before its copy
constexpr const char* kProductName = "Acme Writer.exe";
constexpr const char* kProductClass = "KvTestProduct";
constexpr const char* kUpdateName = "AcmeUpdate.exe";

std::string Pid(DWORD pid) { return std::to_string(pid); }

class SignedUpdateTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(server_.Ready()) << server_.Failure();
        EndProducts();
        key_ = std::make_unique<PublisherKey>(dir_, "publisher.key");
        otherKey_ = std::make_unique<PublisherKey>(dir_, "other.key");
        ASSERT_FALSE(HasFailure());
        Build({"--stub", StubPath(), "--out", AgentPath(), "--auto-update-program", "--agent-exe", kAgentName,
               "--agent-log", "--info-file", "acme.info", "--update-url", UpdateUrl(), "--update-token", kAgentToken,
               "--update-key", key_->PublicPath(), Readme("installed version\r\n")});
        ASSERT_TRUE(CopyFileTo(ToolPath("testproduct"), ProductPath()));
        ASSERT_TRUE(WriteWholeFile(folder_ + "\\testproduct.args",
                                   "/TP_RECORD=" + dir_.File("product.txt") + " /TP_LIFEMS=600000\r\n"));
        WriteOriginal(1, 1);
    }

    void TearDown() override {
        for (const HWND w : TopLevelWindows(kXClass)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            setup::CloseBoxes(pid);
            CloseTopLevelWindows(kInformDialogClassName, pid, kShotMs);
        }
        EndProducts();
        AgentTest::TearDown();
    }

    std::string UpdateUrl() const { return server_.Url("acme"); }
    std::string ProductPath() const { return folder_ + "\\" + kProductName; }
    std::string EngineRecord() const { return dir_.File("engine.txt"); }
    std::string Stored(const std::string& name) const { return folder_ + "\\" + name; }
    std::string VersionOriginal() const { return IniValue(OriginalPath(), "OriginalSetup", "VersionOriginal"); }
    static void EndProducts() { EndProcesses(ProcessesNamed(kProductName), kRunMs); }

    std::string Readme(const std::string& text) const {
        EXPECT_TRUE(WriteWholeFile(dir_.File("readme.txt"), text));
        return dir_.File("readme.txt");
    }

    static void Build(const std::vector<std::string>& args) {
        pack::PackageSpec spec;
        std::string error;
        ASSERT_EQ(pack::ParseArguments(args, spec, error), pack::CliResult::Build) << error;
        ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
    }

    // The update setup as the publisher builds it, with `keys` for the
    // agent it installs (none given: the same key as the installed one):
    // the test engine, which installs version 2 of the product and the new
    // agent into the product's folder when `install` is set. Its path.
    // With `payload`, that file goes in as well, and every entry is stored
    // as it is (a large file of random bytes would not shrink).
    std::string BuildUpdate(bool install, const std::vector<const PublisherKey*>& keys = {},
                            const std::string& payload = std::string()) {
        const std::string out = dir_.File(kUpdateName);
        std::vector<std::string> args = {
            "--stub", StubPath(), "--out", out, "--engine", ToolPath("testengine"), "--engine-name", "Engine.exe",
            "--engine-args", "/TE_RECORD=" + EngineRecord() + (install ? " /TE_INSTALL=" + folder_ : ""),
            "--add-as", ToolPath("testproduct2"), kProductName, "--agent-log", "--agent-exe", kAgentName,
            "--info-file", "acme.info", "--update-url", UpdateUrl(), "--update-token", kAgentToken};
        for (const PublisherKey* key : keys.empty() ? std::vector<const PublisherKey*>{key_.get()} : keys) {
            args.push_back("--update-key");
            args.push_back(key->PublicPath());
        }
        args.push_back(Readme("version 2\r\n"));
        if (!payload.empty()) {
            args.push_back("--store-all");
            args.push_back(payload);
        }
        Build(args);
        return out;
    }

    // The installed settings file, replaced in one step between two of the
    // agent's reads. Checks come only on request.
    void WriteOriginal(int version, int stamp) {
        const std::string next = OriginalPath() + ".next";
        ASSERT_TRUE(WriteWholeFile(next, "[OriginalSetup]\r\nProbeSecondsInterval=-1\r\nVersionOriginal=" +
                                             std::to_string(version) + "\r\nStamp=" + std::to_string(stamp) +
                                             "\r\nProgramName=Acme Writer\r\n[Directories]\r\nTargetDir=" + folder_ +
                                             "\r\n"));
        ASSERT_TRUE(WaitUntil(kTicksMs, [&] {
            return MoveFileExA(next.c_str(), OriginalPath().c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
        })) << GetLastError();
    }

    // The update information for the setup `name` of `size` bytes: no
    // questions, the running product closed, not restarted, no notice.
    std::string InfoText(const std::string& name, size_t size, int versionNew, int stamp) const {
        return "[NewSetup]\r\nDownloadURL_UPDATE=" + UpdateUrl() + "\r\nNameOfUpdateFile=" + name +
               "\r\nSizeOfUpdateFile=" + std::to_string(size) +
               "\r\nRequestConfirmationBeforeDownload=0\r\nRequestConfirmationBeforeInstall=0"
               "\r\nShutDownMethod=Using WM_CLOSE\r\nRestartProcess=0\r\nInformFinish=0"
               "\r\nRunningProcess=<InstallDir>\\" +
               kProductName + "\r\nProgramName=Acme Writer\r\nVersionNew=" + std::to_string(versionNew) +
               "\r\nStamp=" + std::to_string(stamp) + "\r\n";
    }

    // A file on the server under acme/, with `signature` beside it as
    // ".sig", or no ".sig" at all when `signed` is false.
    void Serve(const std::string& name, const std::string& bytes, bool withSignature, const std::string& signature) {
        ASSERT_TRUE(server_.AddFile("acme/" + name, bytes));
        const std::string sig = server_.Folder() + "\\acme\\" + name + ".sig";
        if (withSignature) {
            ASSERT_TRUE(server_.AddFile("acme/" + name + ".sig", signature));
        } else {
            DeleteFileA(sig.c_str());
        }
    }

    // The information file signed by the publisher (with `by`).
    void ServeSignedInfo(const std::string& text) { ServeSignedInfo(text, *key_); }
    void ServeSignedInfo(const std::string& text, const PublisherKey& by) {
        Serve("acme.info", text, true, by.SignBytes(text, dir_.File("signed.info")));
    }

    // A release that installs: its setup carries `keys` and is signed with
    // `setupBy`, its information (version and stamp `version`) with
    // `infoBy`.
    void ServeRelease(const std::vector<const PublisherKey*>& keys, const PublisherKey& setupBy,
                      const PublisherKey& infoBy, int version) {
        const std::string update = BuildUpdate(true, keys);
        const std::string setup = ReadWholeFile(update);
        Serve(kUpdateName, setup, true, setupBy.Sign(update));
        ServeSignedInfo(InfoText(kUpdateName, setup.size(), version, version), infoBy);
    }

    // A requested check of `agent` that installs the served release: the
    // agent ends, and `next`, the agent the release wrote, runs.
    void InstallThrough(const RunningAgent& agent, RunningAgent& next) {
        const std::string pid = Pid(agent.Pid());
        ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=", kStartMs));
        ASSERT_TRUE(CheckNow(agent));
        ASSERT_TRUE(agent.WaitEnd(kShotMs)) << TraceOf(agent.Pid());
        EXPECT_NE(TraceOf(agent.Pid()).find(" DownloadFileAU: signature good: " + Stored(kUpdateName)),
                  std::string::npos)
            << TraceOf(agent.Pid());
        ASSERT_TRUE(next.Find(kRestartMs));
        ASSERT_TRUE(receiver_.WaitFor(Pid(next.Pid()) + " AutoUpdateTimerCount=", kStartMs));
    }

    std::string SignBytes(const std::string& bytes) const { return key_->SignBytes(bytes, dir_.File("signed.bin")); }

    // A check as another program asks for one.
    static bool CheckNow(const RunningAgent& agent) {
        DWORD_PTR result = 0;
        return SendMessageTimeoutA(agent.Window(), wm_AgentMsg, AgentCmdCheckNow, 0, SMTO_ABORTIFHUNG, 10000,
                                   &result) != 0;
    }

    // Waits until the trace holds `second` after `first`.
    bool WaitForAfter(const std::string& first, const std::string& second, unsigned deadlineMs) const {
        return WaitUntil(deadlineMs, [&] {
            const std::string text = receiver_.Text();
            const size_t at = text.find(first);
            return at != std::string::npos && text.find(second, at + first.size()) != std::string::npos;
        });
    }

    // The agent's error box: its text, answered with OK; empty when none
    // came by the deadline.
    static std::string ErrorBox(const RunningAgent& agent) {
        const HWND box = setup::WaitForBox(agent.Pid(), kShotMs);
        if (box == nullptr) return std::string();
        const std::string text = setup::BoxText(box);
        // The page of a changed inform file is never up beside the box.
        EXPECT_TRUE(TopLevelWindows(kInformDialogClassName, agent.Pid()).empty());
        EXPECT_TRUE(setup::Answer(box, "&OK"));
        return text;
    }

    HttpServer server_;
    std::unique_ptr<PublisherKey> key_;
    std::unique_ptr<PublisherKey> otherKey_;
    ChildProcess product_;
};

// The whole road with signatures: the information file and the update
// setup each with its ".sig", the setup run, the new version recorded,
// the signature gone with the setup, and the new agent keeping the key.
TEST_F(SignedUpdateTest, SignedUpdateIsInstalled) {
    const std::string update = BuildUpdate(true);
    const std::string setup = ReadWholeFile(update);
    Serve(kUpdateName, setup, true, key_->Sign(update));
    ServeSignedInfo(InfoText(kUpdateName, setup.size(), 2, 2));

    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    ASSERT_TRUE(receiver_.WaitFor(Pid(agent.Pid()) + " AutoUpdateTimerCount=", kStartMs));
    ASSERT_TRUE(CheckNow(agent));
    // Updated, it ends; the new plain agent makes its new copy.
    ASSERT_TRUE(agent.WaitEnd(kShotMs)) << TraceOf(agent.Pid());
    RunningAgent restarted;
    ASSERT_TRUE(restarted.Find(kRestartMs));

    EXPECT_NE(TraceOf(agent.Pid()).find(" DownloadFileAU: signature good: " + Stored(kUpdateName)), std::string::npos)
        << TraceOf(agent.Pid());
    const std::vector<EngineRun> runs = ReadEngineRuns(EngineRecord());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].complete);
    EXPECT_EQ(runs[0].Get("Atom"), "deleted");
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_GE(server_.Count("/acme/acme.info.sig", "GET"), 1);
    EXPECT_GE(server_.Count(std::string("/acme/") + kUpdateName + ".sig", "GET"), 1);
    // The information file stays with its signature; the setup goes with its own.
    EXPECT_TRUE(FileExists(Stored("acme.info.sig")));
    EXPECT_FALSE(FileExists(Stored(kUpdateName)));
    EXPECT_FALSE(FileExists(Stored(std::string(kUpdateName) + ".sig")));
    EXPECT_EQ(TGFileInfo(AgentPath()).UpdateKey(), key_->Text());
}

// One agent, one product running, a check per case. The update setup
// carries the product's token in every case: only the signature stops it.
TEST_F(SignedUpdateTest, NothingUnsignedIsRunShownOrDecidedOn) {
    const std::string update = BuildUpdate(false);
    const std::string setup = ReadWholeFile(update);
    const std::string signature = key_->Sign(update);
    std::mt19937 rng(7);
    const std::string inform = pack::MakeTokenText(kAgentToken, "<B>Version 2</B> is out.", false, rng);

    enum class Expect { BadSignatureBox, NoInfo, NotNewer };
    struct Case {
        const char* name;
        // What is served; `info` gets the file's name, size and the case's stamp.
        std::string file;
        bool withSignature;
        std::string signature;
        bool informPage;
        Expect expect;
    };
    const std::vector<Case> cases = {
        {"setup without a signature", setup, false, "", false, Expect::BadSignatureBox},
        {"setup changed after signing", FlipBit(setup, setup.size() / 2), true, signature, false,
         Expect::BadSignatureBox},
        {"signature changed", setup, true, FlipBit(signature, 7), false, Expect::BadSignatureBox},
        {"signature over another file", setup, true, SignBytes(inform), false, Expect::BadSignatureBox},
        {"signature by another key", setup, true, otherKey_->Sign(update), false, Expect::BadSignatureBox},
        {"inform page changed after signing", inform + " Run this instead.", true, SignBytes(inform), true,
         Expect::BadSignatureBox},
        {"information file without a signature", setup, true, signature, false, Expect::NoInfo},
        {"information file changed after signing", setup, true, signature, false, Expect::NoInfo},
        {"older signed release served again", setup, true, signature, false, Expect::NotNewer},
    };

    ASSERT_TRUE(product_.Start(QuoteArg(ProductPath()), folder_));
    ASSERT_NE(WaitForTopLevelWindow(kProductClass, kStartMs, product_.Pid()), nullptr);
    RunningAgent agent;
    ASSERT_TRUE(StartCopy(agent));
    const std::string pid = Pid(agent.Pid());
    ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=", kStartMs));

    int stamp = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name and a stamp of its own: no earlier case's file or offer counts.
        ++stamp;
        const std::string name = "file" + std::to_string(stamp) + (c.informPage ? ".txt" : ".exe");
        Serve(name, c.file, c.withSignature, c.signature);
        std::string info = InfoText(c.informPage ? "" : name, c.file.size(), 2, stamp);
        if (c.informPage)
            info += "[General]\r\nAutoInform=1\r\n[AutoInform]\r\nNameOfInformFile=" + name +
                    "\r\nSizeOfInformFile=" + std::to_string(c.file.size()) + "\r\n";
        if (c.expect == Expect::NotNewer) {
            // Installed since: version 3. The publisher's earlier release,
            // signed in its day, is served again.
            WriteOriginal(3, 30);
            info = InfoText(name, c.file.size(), 2, stamp);
        }
        if (std::string(c.name) == "information file without a signature") {
            Serve("acme.info", info, false, "");
        } else if (std::string(c.name) == "information file changed after signing") {
            Serve("acme.info", info + "ValidVersions=1\r\n", true, SignBytes(info));
        } else {
            ServeSignedInfo(info);
        }

        receiver_.Clear();
        ASSERT_TRUE(CheckNow(agent));
        const std::string verdict = pid + " GetOkToPerformAU=";
        ASSERT_TRUE(receiver_.WaitFor(verdict, kShotMs)) << receiver_.Text();
        if (c.expect == Expect::BadSignatureBox) {
            // The information file passed; the file it names did not.
            const std::string text = ErrorBox(agent);
            EXPECT_NE(text.find("Bad Signature!"), std::string::npos) << text << "\n" << receiver_.Text();
            ASSERT_TRUE(receiver_.WaitFor(pid + " ==== PerformShot-2 ====", kShotMs)) << receiver_.Text();
            const std::string trace = receiver_.Text();
            EXPECT_NE(trace.find(verdict + "6"), std::string::npos) << trace;
            EXPECT_NE(trace.find(" DownloadFileAU: signature BAD: " + Stored(name)), std::string::npos) << trace;
            // Fetched with its signature, and nothing after: no shut-down,
            // no setup, no page.
            EXPECT_GE(server_.Count("/acme/" + name, "GET"), 1);
            EXPECT_GE(server_.Count("/acme/" + name + ".sig", "GET"), 1);
            EXPECT_EQ(trace.find(" ==== PerformAutoUpdate-7 ===="), std::string::npos) << trace;
            EXPECT_EQ(trace.find(" ==== PerformAutoInform-3 ===="), std::string::npos) << trace;
        } else {
            ASSERT_TRUE(WaitForAfter(verdict, pid + " AutoUpdateTimerCount=", kShotMs)) << receiver_.Text();
            const std::string trace = receiver_.Text();
            EXPECT_NE(trace.find(verdict + (c.expect == Expect::NoInfo ? "0" : "3")), std::string::npos) << trace;
            EXPECT_EQ(trace.find("PerformShot-1"), std::string::npos) << trace;
            EXPECT_EQ(server_.Count("/acme/" + name), 0);
            if (c.expect == Expect::NoInfo) {
                EXPECT_NE(trace.find(" DownloadFileAU: signature BAD: " + InfoPath()), std::string::npos) << trace;
                EXPECT_FALSE(FileExists(InfoPath()));
                EXPECT_FALSE(FileExists(InfoPath() + ".sig"));
            }
        }
        EXPECT_FALSE(FileExists(Stored(name)));
        EXPECT_FALSE(FileExists(Stored(name + ".sig")));
        EXPECT_TRUE(product_.Running());
        EXPECT_TRUE(ReadWholeFile(EngineRecord()).empty());
        EXPECT_EQ(VersionOriginal(), c.expect == Expect::NotNewer ? "3" : "1");
    }
}

// A large update, its first half fetched at one check and the rest at the
// next: what the agents of a slow line see. Each check waits this long.
constexpr unsigned kLargeShotMs = 600000;
constexpr size_t kLargeBytes = size_t(64) << 20;

class ResumedUpdateTest : public SignedUpdateTest {
protected:
    // The signed update setup with 64 MiB of random bytes in it, served
    // with its signature and offered by a signed information file; its
    // first download is cut after half its bytes.
    void ServeLargeUpdate(bool install) {
        std::string bytes(kLargeBytes, '\0');
        std::mt19937 rng(23);
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            const uint32_t r = rng();
            memcpy(&bytes[i], &r, 4);
        }
        const std::string payload = dir_.File("payload.bin");
        ASSERT_TRUE(WriteWholeFile(payload, bytes));
        const std::string update = BuildUpdate(install, {}, payload);
        setup_ = ReadWholeFile(update);
        ASSERT_GT(setup_.size(), kLargeBytes);
        half_ = setup_.size() / 2;
        Serve(kUpdateName, setup_, true, key_->Sign(update));
        ServeSignedInfo(InfoText(kUpdateName, setup_.size(), 2, 2));
        HttpRule cut;
        cut.cutAfter = (long long)half_;
        ASSERT_TRUE(server_.SetRule(UpdatePath(), cut));
    }

    static std::string UpdatePath() { return std::string("/acme/") + kUpdateName; }

    // Starts the agent and has it check once: the transfer ends after
    // half the file, and the half stays in the agent's folder.
    void CheckCutShort(RunningAgent& agent) {
        ASSERT_TRUE(StartCopy(agent));
        const std::string pid = Pid(agent.Pid());
        ASSERT_TRUE(receiver_.WaitFor(pid + " AutoUpdateTimerCount=", kStartMs));
        ASSERT_TRUE(CheckNow(agent));
        const std::string ended = std::to_string(half_) + " bytes, " + kUpdateName;
        ASSERT_TRUE(WaitForAfter(pid + " DownloadTime: ", ended, kLargeShotMs)) << receiver_.Text();
        ASSERT_TRUE(WaitForAfter(ended, pid + " AutoUpdateTimerCount=", kLargeShotMs)) << receiver_.Text();
        partial_ = PartialFile();
        ASSERT_FALSE(partial_.empty());
        ASSERT_EQ(FileSizeOf(partial_), int64_t(half_));
        EXPECT_FALSE(FileExists(Stored(kUpdateName)));
    }

    // The update served by `rule` now and offered again, the agent checks
    // again: it updates the product, ends, and its successor comes up.
    void CheckUntilUpdated(const RunningAgent& agent, const HttpRule& rule) {
        CheckAgain(agent, rule);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(agent.WaitEnd(kLargeShotMs)) << TraceOf(agent.Pid());
        RunningAgent restarted;
        ASSERT_TRUE(restarted.Find(kRestartMs));
    }

    // The same update offered again (a new stamp: the agent does not ask
    // twice for one offer), served by `rule`, and a check.
    void CheckAgain(const RunningAgent& agent, const HttpRule& rule) {
        ASSERT_TRUE(server_.SetRule(UpdatePath(), rule));
        ServeSignedInfo(InfoText(kUpdateName, setup_.size(), 2, 3));
        receiver_.Clear();
        ASSERT_TRUE(CheckNow(agent));
    }

    // The partial file in the agent's folder; empty when there is none.
    std::string PartialFile() const {
        WIN32_FIND_DATAA found{};
        const HANDLE h = FindFirstFileA((Stored(kUpdateName) + ".*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) return std::string();
        std::string name;
        do {
            const std::string n = found.cFileName;
            if (n.find(".sig") == std::string::npos) name = Stored(n);
        } while (FindNextFileA(h, &found));
        FindClose(h);
        return name;
    }

    static int64_t FileSizeOf(const std::string& path) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
        return int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    }

    // The Range and If-Range of each request of the update that had them.
    std::vector<std::string> RangeRequests() const {
        std::vector<std::string> found;
        for (const std::string& r : server_.Requests())
            if (r.find("\t" + UpdatePath() + "\t") != std::string::npos && r.find("\tRange: ") != std::string::npos)
                found.push_back(r.substr(r.find("\tRange: ") + 1));
        return found;
    }

    // The server's Last-Modified of the update setup.
    std::string ServedDate() const {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        const std::string path = server_.Folder() + "\\acme\\" + kUpdateName;
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::string();
        SYSTEMTIME t{};
        FileTimeToSystemTime(&data.ftLastWriteTime, &t);
        return HttpDateText({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond});
    }

    std::string setup_;
    size_t half_ = 0;
    std::string partial_;
};

// Cut after half at one check, the update goes on at the next: one range
// request, for the second half only, appended, checked whole, installed.
TEST_F(ResumedUpdateTest, ALargeUpdateCutAfterHalfGoesOnAtTheNextCheck) {
    ServeLargeUpdate(true);
    RunningAgent agent;
    CheckCutShort(agent);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(RangeRequests().empty());
    EXPECT_TRUE(ReadWholeFile(EngineRecord()).empty());

    CheckUntilUpdated(agent, HttpRule());
    if (HasFatalFailure()) return;

    const std::string trace = TraceOf(agent.Pid());
    EXPECT_NE(trace.find(" HTTP_DownloadFile_Incremental: resumed at " + std::to_string(half_) + " of " +
                         std::to_string(setup_.size()) + " bytes, " + kUpdateName),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find(" MS, " + std::to_string(setup_.size() - half_) + " bytes, " + kUpdateName),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find(" DownloadFileAU: signature good: " + Stored(kUpdateName)), std::string::npos) << trace;
    EXPECT_EQ(RangeRequests(),
              std::vector<std::string>{"Range: bytes=" + std::to_string(half_) + "-\tIf-Range: " + ServedDate()});
    const std::vector<EngineRun> runs = ReadEngineRuns(EngineRecord());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].complete);
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_TRUE(PartialFile().empty());
}

// The same cut, then a server that answers the range with the whole file:
// the update is fetched afresh and installed.
TEST_F(ResumedUpdateTest, AServerThatIgnoresRangesSendsTheWholeUpdateAgain) {
    ServeLargeUpdate(true);
    RunningAgent agent;
    CheckCutShort(agent);
    if (HasFatalFailure()) return;

    HttpRule ignoring;
    ignoring.ranges = false;
    CheckUntilUpdated(agent, ignoring);
    if (HasFatalFailure()) return;

    const std::string trace = TraceOf(agent.Pid());
    EXPECT_EQ(trace.find(" resumed at "), std::string::npos) << trace;
    EXPECT_NE(trace.find(" MS, " + std::to_string(setup_.size()) + " bytes, " + kUpdateName), std::string::npos)
        << trace;
    // It was asked for the rest, and sent everything.
    EXPECT_EQ(RangeRequests().size(), 1u);
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_EQ(ReadEngineRuns(EngineRecord()).size(), 1u);
}

// A byte of the kept half changed between the checks (its time left as it
// was, so that the server sends the rest): the whole file's signature
// fails, and nothing is run or shut down.
TEST_F(ResumedUpdateTest, AResumedUpdateWithAChangedFirstHalfIsRefusedByItsSignature) {
    ServeLargeUpdate(false);
    ASSERT_TRUE(product_.Start(QuoteArg(ProductPath()), folder_));
    ASSERT_NE(WaitForTopLevelWindow(kProductClass, kStartMs, product_.Pid()), nullptr);
    RunningAgent agent;
    CheckCutShort(agent);
    if (HasFatalFailure()) return;

    {
        const HANDLE file = CreateFileA(partial_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        FILETIME time{};
        ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &time));
        const size_t at = half_ / 2;
        const std::string changed = FlipBit(setup_.substr(at, 1), 0);
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(at);
        DWORD written = 0;
        const bool ok = SetFilePointerEx(file, to, nullptr, FILE_BEGIN) &&
                        WriteFile(file, changed.data(), 1, &written, nullptr) &&
                        SetFileTime(file, nullptr, nullptr, &time);
        CloseHandle(file);
        ASSERT_TRUE(ok);
    }
    CheckAgain(agent, HttpRule());
    if (HasFatalFailure()) return;
    const std::string text = ErrorBox(agent);
    EXPECT_NE(text.find("Bad Signature!"), std::string::npos) << text << "\n" << receiver_.Text();
    const std::string trace = receiver_.Text();
    EXPECT_NE(trace.find(" resumed at " + std::to_string(half_) + " of "), std::string::npos) << trace;
    EXPECT_NE(trace.find(" DownloadFileAU: signature BAD: " + Stored(kUpdateName)), std::string::npos) << trace;
    EXPECT_EQ(RangeRequests().size(), 1u);
    EXPECT_EQ(trace.find(" ==== PerformAutoUpdate-7 ===="), std::string::npos) << trace;
    EXPECT_FALSE(FileExists(Stored(kUpdateName)));
    EXPECT_TRUE(PartialFile().empty());
    EXPECT_TRUE(product_.Running());
    EXPECT_TRUE(ReadWholeFile(EngineRecord()).empty());
    EXPECT_EQ(VersionOriginal(), "1");
}

// A key change, each step installed by the agent the one before wrote:
// 1.0 holds the old key; 2.0, signed with the old key, carries the old and
// the new one; 3.0, signed with the new key alone, carries only that.
// After it, a release signed with the old key is refused, whether its
// information file or its setup bears the old key's signature.
TEST_F(SignedUpdateTest, AKeyChangeMovesTheAgentToTheNewKey) {
    const PublisherKey& oldKey = *key_;
    const PublisherKey& newKey = *otherKey_;
    RunningAgent first;
    ASSERT_TRUE(StartCopy(first));

    ServeRelease({&oldKey, &newKey}, oldKey, oldKey, 2);
    RunningAgent both;
    InstallThrough(first, both);
    if (HasFatalFailure()) return;
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_EQ(TGFileInfo(AgentPath()).UpdateKey(), oldKey.Text() + "," + newKey.Text());

    ServeRelease({&newKey}, newKey, newKey, 3);
    RunningAgent changed;
    InstallThrough(both, changed);
    if (HasFatalFailure()) return;
    EXPECT_EQ(VersionOriginal(), "3");
    EXPECT_EQ(TGFileInfo(AgentPath()).UpdateKey(), newKey.Text());
    ASSERT_EQ(ReadEngineRuns(EngineRecord()).size(), 2u);

    // Release 4.0 signed with the old key: its information file decides
    // nothing, and nothing of it is downloaded.
    const std::string pid = Pid(changed.Pid());
    const std::string verdict = pid + " GetOkToPerformAU=";
    ServeRelease({&newKey}, oldKey, oldKey, 4);
    const int setupGets = server_.Count(std::string("/acme/") + kUpdateName, "GET");
    receiver_.Clear();
    ASSERT_TRUE(CheckNow(changed));
    ASSERT_TRUE(receiver_.WaitFor(verdict, kShotMs)) << receiver_.Text();
    ASSERT_TRUE(WaitForAfter(verdict, pid + " AutoUpdateTimerCount=", kShotMs)) << receiver_.Text();
    std::string trace = receiver_.Text();
    EXPECT_NE(trace.find(verdict + "0"), std::string::npos) << trace;
    EXPECT_NE(trace.find(" DownloadFileAU: signature BAD: " + InfoPath()), std::string::npos) << trace;
    EXPECT_EQ(server_.Count(std::string("/acme/") + kUpdateName, "GET"), setupGets);

    // Its setup, still signed with the old key, under an information file
    // the new key signed: fetched, refused, never run.
    const std::string update = ReadWholeFile(dir_.File(kUpdateName));
    ServeSignedInfo(InfoText(kUpdateName, update.size(), 4, 5), newKey);
    receiver_.Clear();
    ASSERT_TRUE(CheckNow(changed));
    ASSERT_TRUE(receiver_.WaitFor(verdict, kShotMs)) << receiver_.Text();
    const std::string text = ErrorBox(changed);
    EXPECT_NE(text.find("Bad Signature!"), std::string::npos) << text << "\n" << receiver_.Text();
    ASSERT_TRUE(receiver_.WaitFor(pid + " ==== PerformShot-2 ====", kShotMs)) << receiver_.Text();
    trace = receiver_.Text();
    EXPECT_NE(trace.find(verdict + "6"), std::string::npos) << trace;
    EXPECT_NE(trace.find(" DownloadFileAU: signature BAD: " + Stored(kUpdateName)), std::string::npos) << trace;
    EXPECT_EQ(trace.find(" ==== PerformAutoUpdate-7 ===="), std::string::npos) << trace;
    EXPECT_FALSE(FileExists(Stored(kUpdateName)));
    EXPECT_EQ(ReadEngineRuns(EngineRecord()).size(), 2u);
    EXPECT_EQ(VersionOriginal(), "3");
    EXPECT_EQ(TGFileInfo(AgentPath()).UpdateKey(), newKey.Text());
}

}  // namespace
}  // namespace kv::test::agent
