// Internet setups under Wine, from the real stub to the test engine: the
// package downloaded from the test server (HTTP and HTTPS), checked
// against the setup's download token, run and removed; a package beside
// the stub; the question before the download; every failure worded in a
// box and ended with 1603; the user's abort; /hide; the agent program
// written from the stub's own file; WinINet taken from the system folder
// even when a planted copy lies beside the setup; and with a download
// key, only a package whose signature holds is run.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "package/package_reader.h"
#include "setup/setup_space.h"
#include "util/files/folder_security_win.h"
#include "util/text/path_text.h"
#include "setup_e2e.h"
#include "signing_e2e.h"
#include "sysprobe_util.h"

namespace kv::test::setup {
namespace {

constexpr const char* kFile = "kvnet-product.exe";
constexpr const char* kToken = "net-token-7";
constexpr uint32_t kFailed = 1603;

// Where the package was once downloaded, in the user's temporary folder
// that every program of the user can write: nothing may land there now.
std::string DownloadPath() { return kv::TempFolder(true) + kFile; }

// Where a download cut short waits for the next run.
std::string PartialFolder() { return kv::TempFolder(true) + "SETUP_PARTIAL"; }

// The files of `folder` (with a trailing backslash) whose names begin with
// the package's.
std::vector<std::string> PackageFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    const HANDLE h = FindFirstFileA((folder + kFile + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(folder + found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

void RemoveDownloads() {
    for (const std::string& folder : {kv::TempFolder(true), PartialFolder() + "\\"})
        for (const std::string& file : PackageFilesIn(folder)) DeleteFileA(file.c_str());
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class InternetSetup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(receiver_.Ready());
        ASSERT_TRUE(netDir_.Valid());
        RemoveDownloads();
    }
    void TearDown() override { RemoveDownloads(); }

    // The product package a server offers: the sample product with the
    // test engine, carrying `token` as its download token.
    void BuildProduct(const std::string& token, const std::string& engineArgs = "/TE_EXIT=7") {
        product_.spec.outputPath = product_.Dir().File(kFile);
        product_.spec.engineArgs = engineArgs;
        product_.spec.withDownload = true;
        product_.spec.download.url = "http://unused";
        product_.spec.download.fileName = kFile;
        product_.spec.download.token = token;
        ASSERT_TRUE(product_.Build());
    }
    std::string ProductBytes() const { return ReadWholeFile(product_.spec.outputPath); }
    bool Serve(HttpServer& server) const { return server.AddFile(std::string("files/") + kFile, ProductBytes()); }

    // The Internet setup for the folder address `source`: the stub with the
    // download settings and no files of its own.
    pack::PackageSpec NetSpec(const std::string& source) const {
        pack::PackageSpec spec;
        spec.stubPath = StubPath();
        spec.outputPath = netDir_.File("NetSetup.exe");
        spec.internetSetup = 1;
        spec.withDownload = true;
        spec.download.url = source;
        spec.download.fileName = kFile;
        spec.download.token = kToken;
        spec.download.size = "5242880";
        return spec;
    }
    static void Build(const pack::PackageSpec& spec) {
        std::string error;
        ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
    }
    // An Internet setup that installs the agent program NetAgent.exe, for
    // a product served by `server` whose engine holds the run until its
    // window is closed, so that the temporary folder can be looked at.
    pack::PackageSpec AgentSetupSpec(HttpServer& server) {
        BuildProduct(kToken, "/TE_SHOWWINDOW /TE_RUNMS=120000");
        EXPECT_TRUE(Serve(server));
        pack::PackageSpec spec = NetSpec(Source(server));
        spec.installAgent = 1;
        spec.update.agentExeName = "NetAgent.exe";
        return spec;
    }
    std::string NetExe() const { return netDir_.File("NetSetup.exe"); }
    static std::string Source(const HttpServer& server) { return server.BaseUrl() + "files"; }

    // The error box of the run, with its text; empty when none came.
    std::string ErrorBoxText(StubRun& stub) {
        const HWND box = WaitForBox(stub.Pid(), kBoxMs);
        if (box == nullptr) return std::string();
        const std::string text = BoxText(box);
        EXPECT_EQ(ControlText(box), "Error");
        EXPECT_TRUE(Answer(box, "&OK"));
        return text;
    }

    std::vector<EngineRun> Runs() const { return ReadEngineRuns(product_.Record()); }

    SetupPackage product_;
    TempDir netDir_;
    TraceReceiver receiver_;
};

TEST_F(InternetSetup, DownloadsChecksTheTokenRunsTheEngineAndDeletesTheDownload) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(Serve(server));
    Build(NetSpec(Source(server)));
    const std::string exe = NetExe();
    const std::string folder = SetupFolderOf(exe);

    StubRun stub;
    ASSERT_TRUE(stub.Start(exe, "/Q " + product_.RecordSwitch(), netDir_.Path()));
    EXPECT_EQ(stub.ExitCode(), 7u);

    const std::vector<EngineRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    const std::string token = runs[0].Get("Token");
    // The downloaded package's engine, from the setup's temporary folder,
    // with the stub's arguments, the package's and the hand-over switches
    // naming the Internet setup as the origin.
    EXPECT_EQ(runs[0].Get("ExePath"), folder + "\\Engine.exe");
    EXPECT_EQ(runs[0].Get("CommandLine"), folder + "\\Engine.exe /Q " + product_.RecordSwitch() +
                                              " /TE_EXIT=7 /TH_ID=" + token + " /OriginExe=" + Quoted(exe));
    EXPECT_EQ(runs[0].Get("StartShow"), "5");
    // The downloaded package lies beside it, in the setup's own folder.
    EXPECT_EQ(runs[0].All("File").size(), 4u);
    bool listed = false;
    for (const std::string& f : runs[0].All("File"))
        listed = listed || f.rfind(std::string(kFile) + "|" + std::to_string(ProductBytes().size()) + "|", 0) == 0;
    EXPECT_TRUE(listed);
    EXPECT_EQ(runs[0].Get("Atom"), "deleted");

    // Downloaded with one request into the setup's folder, then removed.
    EXPECT_EQ(server.Count(std::string("/files/") + kFile, "GET"), 1);
    EXPECT_TRUE(receiver_.WaitFor(" ==== Internet setup: " + Source(server) + "/" + kFile + "\r\n", 5000))
        << receiver_.Text();
    EXPECT_TRUE(Contains(receiver_.Text(), " bytes, " + std::string(kFile) + "\r\n")) << receiver_.Text();
    EXPECT_FALSE(FileExists(DownloadPath()));
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_TRUE(TopLevelWindows(kBoxClass, stub.Pid()).empty());
}

TEST_F(InternetSetup, HttpsAddressDownloadsAsItStands) {
    HttpServer server(HttpServerKind::Https);
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(Serve(server));
    // Any case: the address is used as it stands.
    const std::string source = "HTTPS://" + Source(server).substr(8);
    Build(NetSpec(source));

    StubRun stub;
    ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
    EXPECT_EQ(stub.ExitCode(), 7u);
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_EQ(server.Count(std::string("/files/") + kFile, "GET"), 1);
    EXPECT_FALSE(FileExists(DownloadPath()));
}

TEST_F(InternetSetup, FileNameWithAPathOnTheServerIsDownloadedIntoTheTemporaryFolder) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(server.AddFile(std::string("files/v2/") + kFile, ProductBytes()));
    pack::PackageSpec spec = NetSpec(Source(server));
    spec.download.fileName = std::string("v2/") + kFile;
    Build(spec);

    StubRun stub;
    ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
    EXPECT_EQ(stub.ExitCode(), 7u);
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_EQ(server.Count(std::string("/files/v2/") + kFile, "GET"), 1);
    EXPECT_TRUE(receiver_.WaitFor(" bytes, " + std::string(kFile) + "\r\n", 5000)) << receiver_.Text();
    EXPECT_FALSE(FileExists(DownloadPath()));
}

TEST_F(InternetSetup, PackageBesideTheStubIsUsedWithoutDownloadAndStays) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(Serve(server));
    pack::PackageSpec spec = NetSpec(Source(server));
    spec.askBeforeDownload = 1;  // no question either: nothing is downloaded
    Build(spec);
    const std::string beside = netDir_.File(kFile);
    ASSERT_TRUE(CopyFileTo(product_.spec.outputPath, beside));

    StubRun stub;
    ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
    EXPECT_EQ(stub.ExitCode(), 7u);
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_EQ(server.Count(std::string("/files/") + kFile), 0);
    EXPECT_TRUE(ReadWholeFile(beside) == ProductBytes());
    EXPECT_FALSE(FileExists(DownloadPath()));
}

TEST_F(InternetSetup, AlwaysDownloadIgnoresThePackageBesideTheStub) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(Serve(server));
    pack::PackageSpec spec = NetSpec(Source(server));
    spec.download.always = "1";
    Build(spec);
    ASSERT_TRUE(WriteWholeFile(netDir_.File(kFile), "not a package"));

    StubRun stub;
    ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
    EXPECT_EQ(stub.ExitCode(), 7u);
    EXPECT_EQ(server.Count(std::string("/files/") + kFile, "GET"), 1);
    EXPECT_EQ(ReadWholeFile(netDir_.File(kFile)), "not a package");
}

TEST_F(InternetSetup, QuestionShowsTheSizeAndNoEndsQuietlyWithZero) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(Serve(server));
    pack::PackageSpec spec = NetSpec(Source(server));
    spec.askBeforeDownload = 1;
    Build(spec);

    const struct {
        const char* answer;
        uint32_t exitCode;
        int gets;
    } cases[] = {{"&No", 0, 0}, {"&Yes", 7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(server.Reset());
        StubRun stub;
        ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
        const HWND box = WaitForBox(stub.Pid(), kBoxMs);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ControlText(box), "Confirm");
        const std::string text = BoxText(box);
        EXPECT_TRUE(Contains(text, "INTERNET DOWNLOAD")) << text;
        EXPECT_TRUE(Contains(text, "Size: 5.00 MB")) << text;
        // The main window shows the download status behind the question.
        const HWND main = FindWindowA(NetExe().c_str(), nullptr);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(ControlText(FindChildOfClass(main, "Static")), "Downloading File...");
        EXPECT_EQ(server.Count(std::string("/files/") + kFile), 0);  // nothing before the answer
        ASSERT_TRUE(Answer(box, c.answer));
        EXPECT_EQ(stub.ExitCode(), c.exitCode);
        EXPECT_TRUE(TopLevelWindows(kBoxClass, stub.Pid()).empty());  // no error box after No
        EXPECT_EQ(server.Count(std::string("/files/") + kFile, "GET"), c.gets);
    }
    EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(InternetSetup, WrongTokenOrErrorPageIsRefusedWith1603AndTheDownloadGoes) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct("another-token");
    ASSERT_TRUE(Serve(server));
    Build(NetSpec(Source(server)));
    const std::string address = Source(server) + "/" + kFile;

    HttpRule page;
    page.errorPage = true;
    page.status = 200;
    const struct {
        const char* name;
        HttpRule rule;
        std::vector<std::string> parts;  // each in the box, in this order
    } cases[] = {
        {"token", HttpRule(), {"Bad Secret Token!"}},
        {"error page", page, {"404 File Not Found...", "URL:  " + address + ".", "Please make sure the file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.SetRule(std::string("/files/") + kFile, c.rule));
        StubRun stub;
        ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
        const std::string text = ErrorBoxText(stub);
        size_t at = 0;
        for (const std::string& part : c.parts) {
            at = text.find(part, at);
            EXPECT_NE(at, std::string::npos) << part << " in " << text;
        }
        EXPECT_EQ(stub.ExitCode(), kFailed);
        EXPECT_FALSE(FileExists(DownloadPath()));
        EXPECT_FALSE(FolderExists(SetupFolderOf(NetExe())));
    }
    EXPECT_TRUE(Runs().empty());
}

TEST_F(InternetSetup, IncompleteTransferIsAnErrorAndAnOlderFileIsNotRun) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(Serve(server));
    Build(NetSpec(Source(server)));
    const std::string address = Source(server) + "/" + kFile;

    HttpRule cut;
    cut.cutAfter = 5000;
    HttpRule noLength;
    noLength.sendLength = false;
    const struct {
        const char* name;
        HttpRule rule;
    } cases[] = {{"early close", cut}, {"no length", noLength}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A whole package of this setup from an earlier run lies where the
        // download goes: the transfer must not leave it to be run.
        const std::string folder = SetupFolderOf(NetExe());
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(CopyFileTo(product_.spec.outputPath, folder + "\\" + kFile));
        ASSERT_TRUE(server.SetRule(std::string("/files/") + kFile, c.rule));
        StubRun stub;
        ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
        const std::string text = ErrorBoxText(stub);
        EXPECT_TRUE(Contains(text, "Incomplete download")) << text;
        EXPECT_TRUE(Contains(text, "URL:  " + address + ".")) << text;
        EXPECT_EQ(stub.ExitCode(), kFailed);
        EXPECT_TRUE(Runs().empty());
        EXPECT_FALSE(FolderExists(folder));
        EXPECT_FALSE(FileExists(DownloadPath()));
    }
}

TEST_F(InternetSetup, WrongTokenBesideTheStubIsRefusedAndTheFileStays) {
    BuildProduct("another-token");
    Build(NetSpec("http://127.0.0.1:9/files"));
    const std::string beside = netDir_.File(kFile);
    ASSERT_TRUE(CopyFileTo(product_.spec.outputPath, beside));

    StubRun stub;
    ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
    EXPECT_TRUE(Contains(ErrorBoxText(stub), "Bad Secret Token!"));
    EXPECT_EQ(stub.ExitCode(), kFailed);
    EXPECT_TRUE(FileExists(beside));
    EXPECT_TRUE(Runs().empty());
}

// With a download key the package, downloaded or beside the stub, runs
// only when its ".sig" from the same place holds over it; the token is
// right in every case, so the signature alone decides.
TEST_F(InternetSetup, WithADownloadKeyOnlyASignedPackageRuns) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const PublisherKey key(netDir_, "publisher.key");
    const PublisherKey otherKey(netDir_, "other.key");
    BuildProduct(kToken);
    const std::string package = ProductBytes();
    const std::string signature = key.Sign(product_.spec.outputPath);
    const std::string scratch = netDir_.File("scratch.bin");
    const std::string beside = netDir_.File(kFile);

    struct Case {
        const char* name;
        std::string package;
        bool withSignature;
        std::string signature;
        bool besideTheStub;
        bool runs;
    };
    const Case cases[] = {
        {"signed, downloaded", package, true, signature, false, true},
        {"signed, beside the stub", package, true, signature, true, true},
        {"no signature", package, false, "", false, false},
        {"package changed after signing", FlipBit(package, package.size() / 2), true, signature, false, false},
        {"signature changed", package, true, FlipBit(signature, 40), false, false},
        {"signature over another file", package, true, key.SignBytes(package + "x", scratch), false, false},
        {"signature by another key", package, true, otherKey.Sign(product_.spec.outputPath), false, false},
        {"package beside the stub changed after signing", FlipBit(package, 600), true, signature, true, false},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveDownloads();
        DeleteFileA(beside.c_str());
        DeleteFileA((beside + ".sig").c_str());
        // Each case its own address: what an earlier one served is not there.
        const std::string path = "files" + std::to_string(++folder) + "/" + kFile;
        if (c.besideTheStub) {
            ASSERT_TRUE(WriteWholeFile(beside, c.package));
            if (c.withSignature) {
                ASSERT_TRUE(WriteWholeFile(beside + ".sig", c.signature));
            }
        } else {
            ASSERT_TRUE(server.AddFile(path, c.package));
            if (c.withSignature) {
                ASSERT_TRUE(server.AddFile(path + ".sig", c.signature));
            }
        }
        pack::PackageSpec spec = NetSpec(server.BaseUrl() + "files" + std::to_string(folder));
        spec.downloadKey = key.Text();
        Build(spec);
        const size_t runsBefore = Runs().size();

        StubRun stub;
        ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
        if (c.runs) {
            EXPECT_EQ(stub.ExitCode(), 7u);
            EXPECT_EQ(Runs().size(), runsBefore + 1);
            EXPECT_TRUE(TopLevelWindows(kBoxClass, stub.Pid()).empty());
        } else {
            const std::string text = ErrorBoxText(stub);
            EXPECT_TRUE(Contains(text, "Bad Signature!")) << text;
            EXPECT_EQ(stub.ExitCode(), kFailed);
            EXPECT_EQ(Runs().size(), runsBefore);
        }
        if (c.besideTheStub) {
            // Never downloaded, and left where it was.
            EXPECT_EQ(server.Count("/" + path), 0);
            EXPECT_EQ(ReadWholeFile(beside), c.package);
        } else {
            // The package and its signature were both asked for; neither
            // stays in the temporary folder.
            EXPECT_GE(server.Count("/" + path, "GET"), 1);
            EXPECT_GE(server.Count("/" + path + ".sig", "GET"), 1);
            EXPECT_FALSE(FileExists(DownloadPath()));
            EXPECT_FALSE(FileExists(DownloadPath() + ".sig"));
        }
    }
    DeleteFileA(beside.c_str());
    DeleteFileA((beside + ".sig").c_str());
}

// A transfer cut short stays in the folder kept for it, and the next run
// asks for the rest when the package's signature will be checked over the
// whole file; an unsigned package's partial file, which lay where any
// program of the user could have changed it, is not trusted by the
// elevated setup: the next run fetches the whole package.
TEST_F(InternetSetup, ACutDownloadGoesOnAtTheNextRunOnlyForASignedPackage) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    ASSERT_TRUE(kv::ProcessIsElevated()) << "Wine runs every process as an elevated administrator";
    const PublisherKey key(netDir_, "publisher.key");
    BuildProduct(kToken);
    const std::string package = ProductBytes();
    const size_t half = package.size() / 2;
    ASSERT_TRUE(Serve(server));
    ASSERT_TRUE(server.AddFile(std::string("files/") + kFile + ".sig", key.Sign(product_.spec.outputPath)));
    const std::string path = std::string("/files/") + kFile;

    for (const bool withKey : {true, false}) {
        SCOPED_TRACE(withKey ? "signed" : "unsigned");
        RemoveDownloads();
        pack::PackageSpec spec = NetSpec(Source(server));
        if (withKey) spec.downloadKey = key.Text();
        Build(spec);
        ASSERT_TRUE(server.Reset());
        HttpRule cut;
        cut.cutAfter = (long long)half;
        ASSERT_TRUE(server.SetRule(path, cut));
        {
            StubRun stub;
            ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
            const std::string text = ErrorBoxText(stub);
            EXPECT_TRUE(Contains(text, "Incomplete download")) << text;
            EXPECT_EQ(stub.ExitCode(), kFailed);
        }
        const std::vector<std::string> kept = PackageFilesIn(PartialFolder() + "\\");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(ReadWholeFile(kept[0]) == package.substr(0, half));
        EXPECT_TRUE(Runs().empty());

        ASSERT_TRUE(server.Reset());
        StubRun stub;
        ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
        EXPECT_EQ(stub.ExitCode(), 7u);
        ASSERT_EQ(Runs().size(), 1u);
        std::vector<std::string> gets;
        for (const std::string& r : server.Requests())
            if (r.rfind("GET\t" + path + "\t", 0) == 0) gets.push_back(r);
        ASSERT_EQ(gets.size(), 1u);
        const size_t range = gets[0].find("\tRange: ");
        if (withKey) {
            EXPECT_NE(gets[0].find("\tRange: bytes=" + std::to_string(half) + "-\tIf-Range: "), std::string::npos)
                << gets[0];
        } else {
            EXPECT_EQ(range, std::string::npos) << gets[0];
        }
        // Nothing is left to go on from, nor anywhere else.
        EXPECT_FALSE(FolderExists(PartialFolder()));
        EXPECT_FALSE(FileExists(DownloadPath()));
        EXPECT_FALSE(FolderExists(SetupFolderOf(NetExe())));
        ASSERT_TRUE(WriteWholeFile(product_.Record(), ""));
    }
}

TEST_F(InternetSetup, NoServerIsWordedAndEndsWith1603EvenHidden) {
    std::string source;
    {
        HttpServer gone;
        ASSERT_TRUE(gone.Ready()) << gone.Failure();
        source = Source(gone);
    }
    BuildProduct(kToken);
    pack::PackageSpec spec = NetSpec(source);
    spec.askBeforeDownload = 1;
    Build(spec);
    const std::string exe = NetExe();

    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "/hide" : "shown");
        StubRun stub;
        ASSERT_TRUE(stub.Start(exe, hidden ? "/hide" : "", netDir_.Path()));
        if (!hidden) {
            // The question comes first; Yes lets the download fail.
            const HWND question = WaitForBox(stub.Pid(), kBoxMs);
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(ControlText(question), "Confirm");
            ASSERT_TRUE(Answer(question, "&Yes"));
        }
        // /hide asks nothing: the first box is the error, and the main
        // window never shows (a shown setup shows it once the transfer
        // starts, which it never does here).
        bool shown = false;
        HWND box = nullptr;
        Deadline deadline(kBoxMs);
        while (box == nullptr && !deadline.Passed() && !stub.Process().Wait(10)) {
            const HWND w = FindWindowA(exe.c_str(), nullptr);
            shown = shown || (w != nullptr && IsWindowVisible(w));
            const std::vector<HWND> boxes = TopLevelWindows(kBoxClass, stub.Pid());
            if (!boxes.empty()) box = WaitForBox(stub.Pid(), kBoxMs);
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ControlText(box), "Error");
        const std::string text = BoxText(box);
        EXPECT_TRUE(Contains(text, "Unable to open Internet Connection: " + source + "/" + kFile + " (")) << text;
        if (hidden) {
            EXPECT_FALSE(shown);
        }
        ASSERT_TRUE(Answer(box, "&OK"));
        EXPECT_EQ(stub.ExitCode(), kFailed);
        EXPECT_FALSE(FolderExists(SetupFolderOf(exe)));
    }
}

TEST_F(InternetSetup, HiddenSetupAsksNothingAndShowsNothingOnSuccess) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(Serve(server));
    pack::PackageSpec spec = NetSpec(Source(server));
    spec.askBeforeDownload = 1;
    Build(spec);
    const std::string exe = NetExe();

    StubRun stub;
    ASSERT_TRUE(stub.Start(exe, "/hide " + product_.RecordSwitch(), netDir_.Path()));
    bool shown = false;
    Deadline deadline(kRunMs);
    while (!stub.Process().Wait(10) && !deadline.Passed()) {
        const HWND w = FindWindowA(exe.c_str(), nullptr);
        shown = shown || (w != nullptr && IsWindowVisible(w));
        if (!TopLevelWindows(kBoxClass, stub.Pid()).empty()) break;
    }
    EXPECT_TRUE(TopLevelWindows(kBoxClass, stub.Pid()).empty());
    EXPECT_EQ(stub.ExitCode(), 7u);
    EXPECT_FALSE(shown);
    const std::vector<EngineRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Get("StartShow"), "0");
    EXPECT_EQ(server.Count(std::string("/files/") + kFile, "GET"), 1);
}

TEST_F(InternetSetup, ClosingTheMainWindowAbortsTheDownload) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(Serve(server));
    HttpRule trickle;  // the whole package would take about a minute
    trickle.trickleBytes = 512;
    trickle.trickleMs = 100;
    ASSERT_TRUE(server.SetRule(std::string("/files/") + kFile, trickle));
    Build(NetSpec(Source(server)));
    const std::string exe = NetExe();

    StubRun stub;
    ASSERT_TRUE(stub.Start(exe, product_.RecordSwitch(), netDir_.Path()));
    HWND main = nullptr;
    ASSERT_TRUE(WaitUntil(kBoxMs, [&] {
        main = FindWindowA(exe.c_str(), nullptr);
        return main != nullptr && IsWindowVisible(main) && server.Count(std::string("/files/") + kFile, "GET") == 1;
    }));
    ASSERT_TRUE(PostMessageA(main, WM_CLOSE, 0, 0));
    EXPECT_TRUE(Contains(ErrorBoxText(stub), "Download Aborted"));
    EXPECT_EQ(stub.ExitCode(), kFailed);
    EXPECT_TRUE(Runs().empty());
    EXPECT_FALSE(FileExists(DownloadPath()));
    EXPECT_FALSE(FolderExists(SetupFolderOf(exe)));
}

TEST_F(InternetSetup, AgentProgramIsTheStubsOwnFileMarkedAsAgent) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    pack::PackageSpec spec = AgentSetupSpec(server);
    spec.signPrep = true;
    Build(spec);
    const std::string exe = NetExe();
    // What a signing tool appends after the recorded end; larger than
    // many real signatures with a time stamp.
    std::string stubFile = ReadWholeFile(exe);
    const size_t packageEnd = stubFile.size();
    ASSERT_TRUE(WriteWholeFile(exe, stubFile + std::string(12000, '\x5A')));
    const uint32_t stamp = DosStampOf(exe);

    StubRun stub;
    ASSERT_TRUE(stub.Start(exe, product_.RecordSwitch(), netDir_.Path()));
    const HWND engine = WaitForTopLevelWindow("KvTestEngine", kRunMs);
    ASSERT_NE(engine, nullptr);
    const std::string agentPath = SetupFolderOf(exe) + "\\NetAgent.exe";
    const std::string agent = ReadWholeFile(agentPath);
    std::string expected = stubFile.substr(0, packageEnd);
    expected[expected.size() - 5] = 1;
    EXPECT_EQ(agent.size(), expected.size());
    EXPECT_TRUE(agent == expected);
    EXPECT_EQ(DosStampOf(agentPath), stamp);
    const TGFileInfo info(agentPath);
    EXPECT_TRUE(info.IsAutoUpdateProgram());
    EXPECT_TRUE(info.IsInternetSetup());
    EXPECT_EQ(info.AgentExeName(), "NetAgent.exe");
    PostMessageA(engine, WM_CLOSE, 0, 0);
    EXPECT_EQ(stub.ExitCode(), 0u);

    const std::vector<EngineRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    // Beside the engine, among the product's files; the engine's command
    // line does not name it (the engine installs what it finds).
    EXPECT_TRUE(Contains(runs[0].Get("CommandLine"), "/OriginExe=")) << runs[0].Get("CommandLine");
    bool listed = false;
    for (const std::string& f : runs[0].All("File"))
        listed = listed || f == "NetAgent.exe|" + std::to_string(expected.size()) + "|" + std::to_string(stamp);
    EXPECT_TRUE(listed);
}

TEST_F(InternetSetup, AnOwnFileThatCannotBeReadGivesNoAgentProgramAndTheSetupGoesOn) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    Build(AgentSetupSpec(server));
    const std::string exe = NetExe();

    // The setup's file leaves its path (a running program's file may be
    // renamed) after the setup has read its package and before it makes
    // the agent program from it.
    receiver_.HoldAt(" ==== ThisIs_AutoUpdateProg=FALSE", kRunMs);
    StubRun stub;
    ASSERT_TRUE(stub.Start(exe, product_.RecordSwitch(), netDir_.Path()));
    ASSERT_TRUE(receiver_.WaitHeld(kRunMs)) << receiver_.Text();
    const bool moved = MoveFileA(exe.c_str(), (exe + ".moved").c_str()) != 0;
    const DWORD moveError = GetLastError();
    receiver_.Release();
    ASSERT_TRUE(moved) << moveError;

    const HWND engine = WaitForTopLevelWindow("KvTestEngine", kRunMs);
    ASSERT_NE(engine, nullptr) << receiver_.Text();
    // The temporary folder's name comes from the setup's file too, so the
    // agent's path is taken from the trace.
    const std::string lead = " New AU-Agent: ";
    const std::string unread = " (the setup's own file could not be read)\r\n";
    ASSERT_TRUE(receiver_.WaitFor("\\NetAgent.exe" + unread, 5000)) << receiver_.Text();
    const std::string text = receiver_.Text();
    const size_t start = text.find(lead) + lead.size();
    const std::string agentPath = text.substr(start, text.find(unread) - start);
    EXPECT_EQ(GetFileAttributesA(agentPath.c_str()), INVALID_FILE_ATTRIBUTES) << agentPath;
    EXPECT_TRUE(FolderExists(ExtractFilePath(agentPath))) << agentPath;
    PostMessageA(engine, WM_CLOSE, 0, 0);
    EXPECT_EQ(stub.ExitCode(), 0u);
    const std::vector<EngineRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    for (const std::string& f : runs[0].All("File")) EXPECT_NE(f.rfind("NetAgent.exe|", 0), 0u) << f;
}

TEST_F(InternetSetup, AnErrorStatusWithABodyAndALengthWritesNothingAndEndsWith1603) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(Serve(server));
    Build(NetSpec(Source(server)));
    // The package's own bytes, with their length, under a 500.
    HttpRule failing;
    failing.status = 500;
    ASSERT_TRUE(server.SetRule(std::string("/files/") + kFile, failing));

    StubRun stub;
    ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
    const std::string text = ErrorBoxText(stub);
    EXPECT_TRUE(Contains(text, std::string(kFile) + " --- HTTP status 500 (Internal Server Error)")) << text;
    EXPECT_EQ(stub.ExitCode(), kFailed);
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(server.Count(std::string("/files/") + kFile, "GET"), 1);
    EXPECT_FALSE(FileExists(DownloadPath()));
    EXPECT_FALSE(FolderExists(SetupFolderOf(NetExe())));
}

TEST_F(InternetSetup, ThePackageLiesInTheSetupsFolderAndNothingElseCanWriteItThere) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken, "/TE_SHOWWINDOW /TE_RUNMS=120000");
    ASSERT_TRUE(Serve(server));
    Build(NetSpec(Source(server)));
    const std::string package = SetupFolderOf(NetExe()) + "\\" + kFile;

    StubRun stub;
    ASSERT_TRUE(stub.Start(NetExe(), product_.RecordSwitch(), netDir_.Path()));
    const HWND engine = WaitForTopLevelWindow("KvTestEngine", kRunMs);
    ASSERT_NE(engine, nullptr);
    // While the engine runs: the whole package is there, readable, and no
    // other program can write, replace, rename or delete it.
    EXPECT_TRUE(ReadWholeFile(package) == ProductBytes());
    EXPECT_EQ(ChangesOthersMade(package, netDir_.Path()), "");
    EXPECT_TRUE(ReadWholeFile(package) == ProductBytes());
    EXPECT_FALSE(FileExists(DownloadPath()));
    PostMessageA(engine, WM_CLOSE, 0, 0);
    EXPECT_EQ(stub.ExitCode(), 0u);
    EXPECT_FALSE(FileExists(package));
}

TEST_F(InternetSetup, PlantedWinINetBesideTheSetupIsNotLoaded) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    BuildProduct(kToken);
    ASSERT_TRUE(Serve(server));
    pack::PackageSpec spec = NetSpec(Source(server));
    spec.outputPath = netDir_.File("kv_plant_netsetup.exe");
    Build(spec);
    ASSERT_TRUE(CopyFileTo(PlantDllPath(), netDir_.File("wininet.dll")));
    // Wine looks beside the program first for this one, as Windows does
    // for a library that is not a known DLL. Two things keep the plant
    // out: the library is loaded by its full system path, and the stub's
    // DLL search is restricted to the system folder at start-up.
    WineAppDefaults settings("kv_plant_netsetup.exe");
    ASSERT_TRUE(settings.SetDllOverride("wininet", "native,builtin"));

    StubRun stub;
    ASSERT_TRUE(stub.Start(spec.outputPath, product_.RecordSwitch(), netDir_.Path()));
    EXPECT_EQ(stub.ExitCode(), 7u);
    EXPECT_EQ(server.Count(std::string("/files/") + kFile, "GET"), 1);  // it did download
    EXPECT_FALSE(FileExists(netDir_.File("wininet.dll.loaded"))) << "loaded from beside the setup";
}

}  // namespace
}  // namespace kv::test::setup
