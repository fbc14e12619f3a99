// The agent's downloads in this process, as the running agent makes them:
// an agent package opened as the run's package, its settings files beside
// it, the stub main window, the test HTTP server, the test folder, and a
// user who reads and answers every box.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "autoupdate/agent_download.h"
#include "autoupdate/test_mode.h"
#include "harness/harness.h"
#include "inet/download_abort.h"
#include "kvpack/kvpack.h"
#include "kvpack/sign_command.h"
#include "kvpack/signing.h"
#include "kvpack/token_text.h"
#include "package/run_package.h"
#include "util/crypto/signature.h"
#include "util/system/system_folders.h"
#include "util/trace/trace_channel.h"
#include "util/win/owners_win.h"
#include "window/agent_state.h"
#include "window/main_window.h"
#include "window/main_window_win.h"

namespace {

using namespace kv::test;
using kv::AgentFile;

// kRunMs bounds a whole download or a worker thread's end; kBoxMs bounds how long a message box
// may take to get its buttons or to close.
constexpr unsigned kRunMs = 60000;
constexpr unsigned kBoxMs = 30000;
// The agent package carries this token, and a setup built with it passes the token check.
constexpr const char* kToken = "acme-product-token";
// The text searched for in the box shown when a setup's token check fails.
constexpr const char* kBadTokenText = "Bad Secret Token!";

struct SeenBox {
    std::string title;
    std::string text;
};

// The user: answers every box of this process with its first button and
// remembers what it said, until told to stop.
class BoxReader {
public:
    // Every 20 ms the worker lists this process's top-level windows of the message-box class. It
    // waits for buttons so the box is fully built before reading it, records the title and
    // rich-edit text under the lock, presses the first button, and waits for the box to close so
    // the same box is not counted twice.
    BoxReader()
        : worker_([this] {
              while (!stop_) {
                  for (const HWND box : TopLevelWindows("KMsgBox", GetCurrentProcessId())) {
                      // A box that shows no buttons within kBoxMs is skipped here and looked at
                      // again on the next pass.
                      if (!WaitUntil(kBoxMs, [box] { return !ListButtons(box).empty(); })) continue;
                      char title[128] = {};
                      GetWindowTextA(box, title, sizeof title);
                      const std::string text = ControlText(FindChildOfClass(box, "RICHEDIT"));
                      {
                          const std::lock_guard<std::mutex> lock(mutex_);
                          seen_.push_back({title, text});
                      }
                      ClickButton(ListButtons(box).front().window);
                      WaitForWindowGone(box, kBoxMs);
                  }
                  Sleep(20);
              }
          }) {}
    // Setting stop lets the loop end after the box it is handling, and the wait gives it up to
    // kRunMs.
    ~BoxReader() {
        stop_ = true;
        worker_.Wait(kRunMs);
    }
    // A copy is returned under the lock, so the caller can read it while the worker keeps
    // appending.
    std::vector<SeenBox> Seen() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<SeenBox> seen_;
    WorkerThread worker_;  // last: starts once the rest is ready
};

// Watches the main window from another thread while a download runs:
// whether it was ever shown, and how far its progress bar went.
class WindowWatch {
public:
    // Every 10 ms the worker notes whether the window is visible and reads the main progress bar.
    // A position counts only when the bar's range top is 10 and the position is above the highest
    // seen so far.
    explicit WindowWatch(HWND window)
        : worker_([this, window] {
              while (!stop_) {
                  if (IsWindowVisible(window)) shown_ = true;
                  ProgressState state{};
                  if (ReadProgress(kv::MainProgressBarHandle(), state) && state.high == 10 && state.position > highest_)
                      highest_ = state.position;
                  Sleep(10);
              }
          }) {}
    // A watch that was not stopped explicitly still pumps messages while its worker ends.
    ~WindowWatch() { Stop(); }
    // The watcher asks the window's thread (this one) for the bar's state:
    // this thread answers while it waits.
    void Stop() {
        stop_ = true;
        // After kRunMs the pumping stops even if the worker has not ended, so a stuck worker
        // cannot hold the test forever.
        const Deadline deadline(kRunMs);
        while (!worker_.Wait(10) && !deadline.Passed()) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
    }
    bool Shown() const { return shown_; }
    // The highest position seen on a bar of range 10 (the copy's run).
    int Highest() const { return highest_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> shown_{false};
    // It starts at 0, so 0 means no bar of range 10 was seen moving.
    std::atomic<int> highest_{0};
    WorkerThread worker_;
};

// The test-mode values for today where this process's agent code reads
// them, read at once; removed and read again at the end.
class TestModeOn {
public:
    // Writes the values "1", today's test-mode day and the folder. On() is true only if the values
    // were written and the agent's test-mode check then reports the mode as on.
    explicit TestModeOn(const std::string& folder) {
        values_.emplace("1", TodayTestModeDay(), folder);
        on_ = values_->Ok() && kv::CheckTestMode(true);
    }
    // The values are removed first, so the check that follows reads test mode as off for the rest
    // of the process.
    ~TestModeOn() {
        values_.reset();
        kv::CheckTestMode(true);
    }
    // Each instance removes its values once, on destruction.
    TestModeOn(const TestModeOn&) = delete;
    TestModeOn& operator=(const TestModeOn&) = delete;
    bool On() const { return on_; }

private:
    std::optional<TestModeValues> values_;
    bool on_ = false;
};

class AgentDownload : public ::testing::Test {
protected:
    // The agent package is built with the product token and the server's URL, then opened as the
    // run's package. The run's folder is its folder with a trailing backslash, which Stored adds
    // by hand. Test mode is read with nothing set, and the main window is created with its main
    // timer killed, so none of the window's timer messages run during the test.
    void SetUp() override {
        kv::TraceStartup();
        ASSERT_TRUE(dir_.Valid());
        ASSERT_TRUE(server_.Ready()) << server_.Failure();
        agentFolder_ = dir_.File("agent");
        source_ = dir_.File("source");
        ASSERT_TRUE(CreateDirectoryA(agentFolder_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(source_.c_str(), nullptr));
        ASSERT_TRUE(Build(agentFolder_ + "\\Agent.exe", kToken, true));
        kv::OpenRunPackage(agentFolder_ + "\\Agent.exe");
        ASSERT_EQ(kv::RunPackageFolder(), agentFolder_ + "\\");
        kv::ResetAgentControlState();
        kv::CheckTestMode(true);
        window_ = kv::CreateMainWindow("KvAgentDownloadTest", kv::MainWindowLook());
        ASSERT_NE(window_, nullptr);
        KillTimer(window_, kv::MainTimerId);
    }

    void TearDown() override {
        // Destroying the window can leave a WM_QUIT in this thread's queue; it is removed, so a
        // message loop in a later test does not end at once.
        if (const HWND window = kv::MainWindowHandle()) DestroyWindow(window);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        // The abort flag set by a closed window is cleared, so the next test's downloads are not
        // aborted.
        kv::ClearDownloadAbortFlag();
        kv::ResetAgentControlState();
        kv::FreeRunPackage();
        kv::OpenRunPackage(kv::ModuleProgramPath(false));
        kv::FreeRunPackage();
    }

    // A package at `path` carrying `token`: the agent, or an update setup.
    bool Build(const std::string& path, const std::string& token, bool agent) {
        const std::string input = dir_.File("readme.txt");
        if (!WriteWholeFile(input, "product\r\n")) return false;
        kv::pack::PackageSpec spec;
        spec.stubPath = StubPath();
        spec.outputPath = path;
        spec.inputs.push_back({input, ""});
        spec.update.token = token;
        // Only the agent gets the update URL, the info and agent file names, and the update key;
        // updateKey_ stays empty until UseUpdateKey sets it.
        if (agent) {
            spec.isAutoUpdateProgram = 1;
            spec.update.url = server_.Url("acme");
            spec.update.infoFile = "acme.info";
            spec.update.agentExeName = "Agent.exe";
            spec.updateKey = updateKey_;
        }
        std::string error;
        const bool built = kv::pack::BuildPackage(spec, error);
        // The builder's error text is printed on failure, and the result is still returned, so the
        // caller can assert on it.
        EXPECT_TRUE(built) << error;
        return built;
    }

    // The inform file: a token text around `page`.
    bool BuildTokenText(const std::string& path, const std::string& token, const std::string& page) {
        const std::string pageFile = dir_.File("page.txt");
        if (!WriteWholeFile(pageFile, page)) return false;
        kv::pack::PackageSpec spec;
        spec.outputPath = path;
        // The page file becomes the token text's content, wrapped with the given token.
        spec.tokenTextPage = pageFile;
        spec.update.token = token;
        std::string error;
        const bool built = kv::pack::WriteTokenText(spec, error);
        EXPECT_TRUE(built) << error;
        return built;
    }

    // Writes the agent folder's information file directly, as if an earlier check had fetched it;
    // the download of a setup reads its settings from there.
    void WriteInfo(const std::string& text) { ASSERT_TRUE(WriteWholeFile(Stored("acme.info"), text)); }
    // The flag that makes a setup download confirmed: the window is shown during the copy, and a
    // failure is told in a box.
    void ConfirmBeforeDownload() { WriteInfo("[NewSetup]\r\nRequestConfirmationBeforeDownload=1\r\n"); }

    std::string Stored(const std::string& name) const { return agentFolder_ + "\\" + name; }

    bool Fetch(const std::string& base, const std::string& name, AgentFile kind) {
        // error_ starts as "not run", so a call that never sets it cannot pass a check for an
        // empty error.
        return kv::DownloadFileAU(base, name, kind, error_);
    }

    // The text of the main window's status line, as the download left it.
    std::string Status() const { return ControlText(kv::StatusLineHandle()); }

    // The run's package carries this key from then on: the agent package
    // is built again with it and opened as the run's package.
    void UseUpdateKey(const std::string& key) {
        updateKey_ = key;
        // The run's package is freed first, because Agent.exe is built again at the same path.
        kv::FreeRunPackage();
        ASSERT_TRUE(Build(agentFolder_ + "\\Agent.exe", kToken, true));
        kv::OpenRunPackage(agentFolder_ + "\\Agent.exe");
    }

    TempDir dir_;
    HttpServer server_;
    std::string updateKey_;
    std::string agentFolder_, source_;
    HWND window_ = nullptr;
    std::string error_ = "not run";
};

// ---- The information file ------------------------------------------------------

TEST_F(AgentDownload, TheInformationFileComesFromTheServerIntoTheAgentFolder) {
    const std::string info = "[NewSetup]\r\nVersionNew=7\r\n";
    ASSERT_TRUE(server_.AddFile("acme/acme.info", info));
    // Only the file-name part of the name counts.
    WindowWatch watch(window_);
    // The path part "C:\elsewhere\" is dropped; the file is asked for at the server base and
    // stored under its file name in the agent folder.
    EXPECT_TRUE(Fetch(server_.Url("acme"), "C:\\elsewhere\\acme.info", AgentFile::Info));
    watch.Stop();
    // The information file downloads without ever showing the main window.
    EXPECT_FALSE(watch.Shown());
    EXPECT_EQ(error_, "");
    EXPECT_EQ(ReadWholeFile(Stored("acme.info")), info);
    // At least one GET reached the server for the file.
    EXPECT_GT(server_.Count("/acme/acme.info", "GET"), 0);
    EXPECT_EQ(Status(), "Downloading INFO File...");
    EXPECT_FALSE(IsWindowVisible(window_));
}

// An error page is served in place of the file: the download fails, and error_ starts with the 404
// heading and the full URL.
TEST_F(AgentDownload, AnErrorPageIsNoInformationFileButIsStoredAllTheSame) {
    HttpRule page;
    page.errorPage = true;
    ASSERT_TRUE(server_.SetRule("/acme/acme.info", page));
    WriteInfo("old");
    EXPECT_FALSE(Fetch(server_.Url("acme"), "acme.info", AgentFile::Info));
    EXPECT_EQ(error_.rfind("<B>404 File Not Found...</B><P><P>URL:  " + server_.Url("acme") + "/acme.info", 0), 0u)
        << error_;
    // The page replaced the earlier "old" content of the stored file.
    EXPECT_NE(ReadWholeFile(Stored("acme.info")).find("<TITLE>404 Not Found</TITLE>"), std::string::npos);
}

// The server stops after 12 of the file's bytes; the download fails without error text and leaves
// the stored file empty.
TEST_F(AgentDownload, AnInformationFileCutShortIsNone) {
    ASSERT_TRUE(server_.AddFile("acme/acme.info", "[NewSetup]\r\nVersionNew=7\r\nStamp=12345\r\n"));
    HttpRule cut;
    cut.cutAfter = 12;
    ASSERT_TRUE(server_.SetRule("/acme/acme.info", cut));
    EXPECT_FALSE(Fetch(server_.Url("acme"), "acme.info", AgentFile::Info));
    EXPECT_EQ(error_, "");
    EXPECT_EQ(ReadWholeFile(Stored("acme.info")), "");
}

// Port 9 on the loopback address has no server, so the connection fails. The earlier "old" file is
// still replaced by an empty one.
TEST_F(AgentDownload, WithoutAServerTheInformationFileIsStoredEmptyWithTheDownloadersError) {
    WriteInfo("old");
    EXPECT_FALSE(Fetch("http://127.0.0.1:9/acme", "acme.info", AgentFile::Info));
    EXPECT_EQ(error_.rfind("Unable to open Internet Connection: http://127.0.0.1:9/acme/acme.info", 0), 0u) << error_;
    EXPECT_TRUE(FileExists(Stored("acme.info")));
    EXPECT_EQ(ReadWholeFile(Stored("acme.info")), "");
}

// A folder path as the base is read as a file copy; the HTTP server sees no request.
TEST_F(AgentDownload, AFolderServesTheInformationFileWithoutTheNetwork) {
    const std::string info = "[NewSetup]\r\nVersionNew=8\r\n";
    ASSERT_TRUE(WriteWholeFile(source_ + "\\acme.info", info));
    EXPECT_TRUE(Fetch(source_, "acme.info", AgentFile::Info));
    EXPECT_EQ(error_, "");
    EXPECT_EQ(ReadWholeFile(Stored("acme.info")), info);
    EXPECT_TRUE(server_.Requests().empty());
}

// An empty name, the parent folder, a device name, a wildcard and a trailing backslash are each
// refused with no error text. Nothing is requested, and the agent folder still holds only
// Agent.exe.
TEST_F(AgentDownload, NamesThatAreNoFileOfTheAgentFolderAreNotFetched) {
    ASSERT_TRUE(WriteWholeFile(source_ + "\\acme.info", "[NewSetup]\r\n"));
    for (const char* name : {"", "..", "CON", "*.info", "sub\\"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Fetch(source_, name, AgentFile::Info));
        EXPECT_EQ(error_, "");
    }
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(ListFolder(agentFolder_), std::vector<std::string>{"Agent.exe"});
}

TEST_F(AgentDownload, TestModeTakesTheTestFolderAndNeverTheNetwork) {
    const std::string test = dir_.File("test folder");
    ASSERT_TRUE(CreateDirectoryA(test.c_str(), nullptr));
    // Test mode stays on until the end of the test, when the instance is destroyed.
    const TestModeOn mode(test);
    ASSERT_TRUE(mode.On());
    ASSERT_TRUE(server_.AddFile("acme/acme.info", "[NewSetup]\r\nVersionNew=7\r\n"));

    // Missing there: nothing, and no error.
    EXPECT_FALSE(Fetch(server_.Url("acme"), "acme.info", AgentFile::Info));
    EXPECT_EQ(error_, "");
    EXPECT_EQ(ReadWholeFile(Stored("acme.info")), "");

    const std::string info = "[NewSetup]\r\nVersionNew=9\r\n";
    ASSERT_TRUE(WriteWholeFile(test + "\\acme.info", info));
    // The file now in the test folder is taken, even though the server holds a different version
    // of it.
    EXPECT_TRUE(Fetch(server_.Url("acme"), "acme.info", AgentFile::Info));
    EXPECT_EQ(ReadWholeFile(Stored("acme.info")), info);

    // An update setup missing from the test folder fails its token check.
    {
        BoxReader user;
        EXPECT_FALSE(Fetch(server_.Url("acme"), "setup.exe", AgentFile::Setup));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_NE(user.Seen()[0].text.find(kBadTokenText), std::string::npos);
    }
    // None of these fetches reached the server.
    EXPECT_TRUE(server_.Requests().empty());
}

// ---- Signatures ------------------------------------------------------------------

// With an update key, a file from a folder or the test folder comes with
// its ".sig" from there too; an older ".sig" in the agent folder never
// stands in for a missing one.
TEST_F(AgentDownload, WithAnUpdateKeyAFolderAndTheTestFolderServeTheSignatureBesideTheFile) {
    // A key pair is generated, the public key is read back, and the agent package is rebuilt
    // carrying its text, so every fetch below needs a signature.
    const std::string keyFile = dir_.File("publisher.key");
    std::string error, xy;
    ASSERT_TRUE(kv::pack::GenerateKeyFiles(keyFile, keyFile + ".pub", error)) << error;
    ASSERT_TRUE(kv::pack::ReadPublicKeyFile(keyFile + ".pub", xy, error)) << error;
    UseUpdateKey(kv::PublicKeyText(xy));
    // Signs a file with the private key and returns the signature's text.
    auto sign = [&](const std::string& path) {
        std::string signature;
        EXPECT_TRUE(kv::pack::SignFile(path, keyFile, signature, error)) << error;
        return signature;
    };

    // A signed setup in a folder: copied with its signature, accepted.
    const std::string setup = source_ + "\\setup.exe";
    ASSERT_TRUE(Build(setup, kToken, false));
    const std::string signature = sign(setup);
    ASSERT_TRUE(WriteWholeFile(setup + ".sig", signature));
    EXPECT_TRUE(Fetch(source_, "setup.exe", AgentFile::Setup));
    // The stored setup is byte for byte the folder's copy, and its signature was copied beside it.
    EXPECT_TRUE(ReadWholeFile(Stored("setup.exe")) == ReadWholeFile(setup));
    EXPECT_TRUE(ReadWholeFile(Stored("setup.exe.sig")) == signature);

    // The folder's signature gone: the one from before does not count.
    ASSERT_TRUE(DeleteFileA((setup + ".sig").c_str()));
    {
        BoxReader user;
        EXPECT_FALSE(Fetch(source_, "setup.exe", AgentFile::Setup));
        ASSERT_EQ(user.Seen().size(), 1u);
        EXPECT_NE(user.Seen()[0].text.find("Bad Signature!"), std::string::npos) << user.Seen()[0].text;
    }
    // The failed check removes both the setup and its old signature from the agent folder.
    EXPECT_FALSE(FileExists(Stored("setup.exe")));
    EXPECT_FALSE(FileExists(Stored("setup.exe.sig")));

    // The information file from the test folder, signed and then changed.
    const std::string test = dir_.File("test folder");
    ASSERT_TRUE(CreateDirectoryA(test.c_str(), nullptr));
    const TestModeOn mode(test);
    ASSERT_TRUE(mode.On());
    const std::string info = "[NewSetup]\r\nVersionNew=9\r\n";
    ASSERT_TRUE(WriteWholeFile(test + "\\acme.info", info));
    // The signature lies next to the information file in the test folder.
    ASSERT_TRUE(WriteWholeFile(test + "\\acme.info.sig", sign(test + "\\acme.info")));
    EXPECT_TRUE(Fetch(server_.Url("acme"), "acme.info", AgentFile::Info));
    EXPECT_EQ(ReadWholeFile(Stored("acme.info")), info);
    EXPECT_TRUE(FileExists(Stored("acme.info.sig")));

    // The file changes after it was signed, so the signature beside it no longer matches.
    ASSERT_TRUE(WriteWholeFile(test + "\\acme.info", "[NewSetup]\r\nVersionNew=99\r\n"));
    EXPECT_FALSE(Fetch(server_.Url("acme"), "acme.info", AgentFile::Info));
    // For the information file, the bad signature is reported in error_, and both stored files are
    // removed.
    EXPECT_NE(error_.find("acme.info --- Bad Signature!"), std::string::npos) << error_;
    EXPECT_FALSE(FileExists(Stored("acme.info")));
    EXPECT_FALSE(FileExists(Stored("acme.info.sig")));
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(AgentDownload, AnInformationFileThatCannotBeStoredIsNone) {
    // The older file cannot be replaced: another program holds it open for
    // reading only. It must not pass for the new one.
    WriteInfo("[NewSetup]\r\nVersionNew=6\r\n");
    // Opened for reading with only read sharing: Windows then refuses any other open for writing,
    // so the older file cannot be replaced.
    const kv::FileHandle held(CreateFileA(Stored("acme.info").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ASSERT_TRUE(server_.AddFile("acme/acme.info", "[NewSetup]\r\nVersionNew=7\r\n"));
    EXPECT_FALSE(Fetch(server_.Url("acme"), "acme.info", AgentFile::Info));
    // The download fails with the write error naming the stored path, and the older file does not
    // count as the new one.
    EXPECT_EQ(error_, Stored("acme.info") + " --- Error writing file");
}

TEST_F(AgentDownload, AnOlderSignatureThatCannotBeDeletedNeverStandsInForTheNewOne) {
    const std::string keyFile = dir_.File("publisher.key");
    std::string error, xy;
    ASSERT_TRUE(kv::pack::GenerateKeyFiles(keyFile, keyFile + ".pub", error)) << error;
    ASSERT_TRUE(kv::pack::ReadPublicKeyFile(keyFile + ".pub", xy, error)) << error;
    UseUpdateKey(kv::PublicKeyText(xy));
    // The server has the information file but no signature for it; the
    // agent folder still has a signature over the same bytes from an
    // earlier probe, held open by another program.
    const std::string info = "[NewSetup]\r\nVersionNew=7\r\n";
    ASSERT_TRUE(WriteWholeFile(dir_.File("acme.info"), info));
    std::string signature;
    ASSERT_TRUE(kv::pack::SignFile(dir_.File("acme.info"), keyFile, signature, error)) << error;
    ASSERT_TRUE(WriteWholeFile(Stored("acme.info.sig"), signature));
    // Read-only sharing without delete sharing makes the old signature impossible to delete.
    const kv::FileHandle held(CreateFileA(Stored("acme.info.sig").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ASSERT_TRUE(server_.AddFile("acme/acme.info", info));
    EXPECT_FALSE(Fetch(server_.Url("acme"), "acme.info", AgentFile::Info));
    // The fetch stops at the deletion error and stores no information file, though the old
    // signature covers the same bytes.
    EXPECT_EQ(error_, Stored("acme.info.sig") + " --- Error deleting file");
    EXPECT_FALSE(FileExists(Stored("acme.info")));
}

// ---- The update setup and the inform file ----------------------------------------

TEST_F(AgentDownload, AnUpdateSetupWithTheProductsTokenIsStoredAndAccepted) {
    // A setup built with the product's token, served by the server.
    ASSERT_TRUE(Build(dir_.File("setup.exe"), kToken, false));
    ASSERT_TRUE(server_.AddFile("acme/setup.exe", ReadWholeFile(dir_.File("setup.exe"))));
    BoxReader user;
    WindowWatch watch(window_);
    EXPECT_TRUE(Fetch(server_.Url("acme"), "setup.exe", AgentFile::Setup));
    watch.Stop();
    EXPECT_FALSE(watch.Shown());  // not confirmed beforehand
    EXPECT_EQ(error_, "");
    EXPECT_TRUE(ReadWholeFile(Stored("setup.exe")) == ReadWholeFile(dir_.File("setup.exe")));
    // The status line names the update file, and no box was shown.
    EXPECT_EQ(Status(), "Downloading UPDATE File...");
    EXPECT_TRUE(user.Seen().empty());
}

TEST_F(AgentDownload, AnUpdateSetupWithAnotherTokenIsDeletedAndTheUserTold) {
    const struct {
        const char* what;
        bool errorPage;
        const char* says;
    } cases[] = {
        {"another token", false, kBadTokenText},
        {"an error page", true, "404 File Not Found..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case serves a setup built with a different token; the error-page rule replaces that
        // content with a page.
        ASSERT_TRUE(Build(dir_.File("other.exe"), "another-token", false));
        ASSERT_TRUE(server_.AddFile("acme/setup.exe", ReadWholeFile(dir_.File("other.exe"))));
        HttpRule rule;
        rule.errorPage = c.errorPage;
        // The error page is sent with status 200, yet the box still names the 404.
        rule.status = c.errorPage ? 200 : 0;
        ASSERT_TRUE(server_.SetRule("/acme/setup.exe", rule));
        BoxReader user;
        EXPECT_FALSE(Fetch(server_.Url("acme"), "setup.exe", AgentFile::Setup));
        EXPECT_EQ(error_, "");
        EXPECT_FALSE(FileExists(Stored("setup.exe")));
        const std::vector<SeenBox> seen = user.Seen();
        ASSERT_EQ(seen.size(), 1u);
        // Both failures give exactly one box, titled "Error". The stored setup is deleted and
        // error_ stays empty, since the failure is told only in the box.
        EXPECT_EQ(seen[0].title, "Error");
        EXPECT_NE(seen[0].text.find(c.says), std::string::npos) << seen[0].text;
        // Mode 0: the title as a heading.
        EXPECT_EQ(seen[0].text.rfind("ERROR", 0), 0u) << seen[0].text;
    }
}

TEST_F(AgentDownload, AnUpdateSetupFromAFolderIsCopiedAndCheckedLikeADownloadedOne) {
    // The information file asks for confirmation, so the copy shows the main window and its
    // progress bar.
    ConfirmBeforeDownload();
    ASSERT_TRUE(Build(source_ + "\\setup.exe", kToken, false));
    BoxReader user;
    WindowWatch watch(window_);
    EXPECT_TRUE(Fetch(source_, "setup.exe", AgentFile::Setup));
    watch.Stop();
    EXPECT_TRUE(ReadWholeFile(Stored("setup.exe")) == ReadWholeFile(source_ + "\\setup.exe"));
    // Shown for the confirmed download, with the copy's short run on the
    // bar, and hidden again.
    EXPECT_TRUE(watch.Shown());
    // The bar of range 10 reached at least 8 during the folder copy.
    EXPECT_GE(watch.Highest(), 8);
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_TRUE(user.Seen().empty());

    // The folder now holds a setup with another token. The box count stays cumulative: the first
    // fetch showed none, so the one box is this failure's.
    ASSERT_TRUE(Build(source_ + "\\setup.exe", "another-token", false));
    EXPECT_FALSE(Fetch(source_, "setup.exe", AgentFile::Setup));
    EXPECT_FALSE(FileExists(Stored("setup.exe")));
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_NE(user.Seen()[0].text.find(kBadTokenText), std::string::npos);
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(AgentDownload, ACopyThatCannotBeStoredLeavesNoOlderSetupToPass) {
    // An older setup of the product lies in the agent folder and cannot be
    // replaced: another program holds it open for reading only.
    ASSERT_TRUE(Build(Stored("setup.exe"), kToken, false));
    // The older setup is held with read-only sharing, so the new copy cannot overwrite it.
    const kv::FileHandle held(CreateFileA(Stored("setup.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ASSERT_TRUE(WriteWholeFile(source_ + "\\setup.exe", "a newer setup"));
    BoxReader user;
    EXPECT_FALSE(Fetch(source_, "setup.exe", AgentFile::Setup));
    EXPECT_EQ(error_, Stored("setup.exe") + " --- Error writing file");
    EXPECT_TRUE(user.Seen().empty());  // the download was not to be confirmed
}

TEST_F(AgentDownload, AFailedUpdateDownloadIsToldOnlyWhenTheDownloadWasToBeConfirmed) {
    const struct {
        const char* what;
        std::string base;
        bool confirm;
        std::vector<std::string> notice;  // its parts, in order; none: no box
    } cases[] = {
        {"no server, unconfirmed", "http://127.0.0.1:9/acme", false, {}},
        {"no server", "http://127.0.0.1:9/acme", true, {"http://127.0.0.1:9/acme/setup.exe", "Unable to Download File!"}},
        {"missing from a folder, unconfirmed", source_, false, {}},
        {"missing from a folder", source_, true, {source_ + "\\setup.exe", "File not Found!"}},
        {"cut short", server_.Url("acme"), true, {server_.Url("acme") + "/setup.exe", "Unable to Download File!"}},
    };
    // A 3000-byte setup cut after 1000 bytes on the server serves the "cut short" case; the other
    // cases never reach it.
    ASSERT_TRUE(server_.AddFile("acme/setup.exe", std::string(3000, 's')));
    HttpRule cut;
    cut.cutAfter = 1000;
    ASSERT_TRUE(server_.SetRule("/acme/setup.exe", cut));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty information file clears the confirmation flag left by an earlier case.
        if (c.confirm) ConfirmBeforeDownload();
        else WriteInfo("");
        BoxReader user;
        EXPECT_FALSE(Fetch(c.base, "setup.exe", AgentFile::Setup));
        EXPECT_NE(error_, "");
        EXPECT_FALSE(FileExists(Stored("setup.exe")));
        const std::vector<SeenBox> seen = user.Seen();
        if (c.notice.empty()) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, "Attention");
        // Each part is searched from where the last one was found, so the parts must appear in the
        // listed order.
        size_t at = 0;
        for (const std::string& part : c.notice) {
            at = seen[0].text.find(part, at);
            ASSERT_NE(at, std::string::npos) << part << " in " << seen[0].text;
        }
    }
    // The folder was never looked for on the network.
    for (const std::string& request : server_.Requests()) EXPECT_NE(request.find("\t/acme/setup.exe\t"), std::string::npos) << request;
}

TEST_F(AgentDownload, TheUsersAbortIsTold) {
    ConfirmBeforeDownload();
    // 5000 bytes sent 100 at a time every 100 ms, so the download runs about five seconds.
    ASSERT_TRUE(server_.AddFile("acme/setup.exe", std::string(5000, 's')));
    HttpRule slow;
    slow.trickleBytes = 100;
    slow.trickleMs = 100;
    slow.lastModified = "";
    ASSERT_TRUE(server_.SetRule("/acme/setup.exe", slow));
    // The user closes the window once bytes have arrived.
    const std::string partial = Stored("setup.exe.5000");
    WorkerThread closer([&] {
        // Once the partial file exists, WM_CLOSE is posted to the main window, which the download
        // takes as the user's abort.
        if (WaitUntil(kRunMs, [&] { return FileExists(partial); })) PostMessageA(window_, WM_CLOSE, 0, 0);
    });
    BoxReader user;
    EXPECT_FALSE(Fetch(server_.Url("acme"), "setup.exe", AgentFile::Setup));
    EXPECT_EQ(error_, "Download Aborted");
    EXPECT_TRUE(closer.Wait(kRunMs));
    const std::vector<SeenBox> seen = user.Seen();
    ASSERT_EQ(seen.size(), 1u);
    // The box says the download was aborted but does not name the file.
    EXPECT_NE(seen[0].text.find("File Download Aborted!"), std::string::npos) << seen[0].text;
    EXPECT_EQ(seen[0].text.find("setup.exe"), std::string::npos) << seen[0].text;
}

TEST_F(AgentDownload, AnInformFileMustBeATokenTextOfTheProduct) {
    // The same page is wrapped once with the product's token and once with another token.
    ASSERT_TRUE(BuildTokenText(dir_.File("good.txt"), kToken, "<B>Version 2</B> is out."));
    ASSERT_TRUE(BuildTokenText(dir_.File("bad.txt"), "another-token", "<B>Version 2</B> is out."));
    const struct {
        const char* what;
        std::string content;
        bool accepted;
    } cases[] = {
        {"the product's token", ReadWholeFile(dir_.File("good.txt")), true},
        {"another token", ReadWholeFile(dir_.File("bad.txt")), false},
        {"no token fields", "<B>Version 2</B> is out.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(server_.AddFile("acme/inform.txt", c.content));
        BoxReader user;
        // Only the product's token text is accepted. Each failure leaves no stored file and shows
        // one box, and the status line names the inform file either way.
        EXPECT_EQ(Fetch(server_.Url("acme"), "inform.txt", AgentFile::Inform), c.accepted);
        EXPECT_EQ(Status(), "Downloading INFORM File...");
        EXPECT_EQ(FileExists(Stored("inform.txt")), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(ReadWholeFile(Stored("inform.txt")) == c.content);
        }
        EXPECT_EQ(user.Seen().size(), c.accepted ? 0u : 1u);
    }
}

TEST_F(AgentDownload, StatusTextsComeFromTheInstalledSettings) {
    // The installed settings file in the agent folder supplies both the status text (s31 under
    // [AutoUpdate]) and the font from [MsgBox].
    ASSERT_TRUE(WriteWholeFile(Stored("acme.original"),
                               "[AutoUpdate]\r\ns31=Fetching the news...\r\n[MsgBox]\r\nFontName=Arial\r\n"));
    ASSERT_TRUE(server_.AddFile("acme/acme.info", "[NewSetup]\r\n"));
    EXPECT_TRUE(Fetch(server_.Url("acme"), "acme.info", AgentFile::Info));
    EXPECT_EQ(Status(), "Fetching the news...");
    LOGFONTA lf{};
    // WM_GETFONT returns the status line's font, and GetObjectA fills the LOGFONT, so its face
    // name can be compared.
    const auto font = reinterpret_cast<HFONT>(SendMessageA(kv::StatusLineHandle(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    GetObjectA(font, sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
}

}  // namespace
