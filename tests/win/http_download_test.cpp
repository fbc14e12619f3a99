// The HTTP downloader on real transfers from the test server: chunk sizes
// and progress, complete-or-nothing replacement, leftovers, the abort
// through the main window, error pages, HTTPS with a trusted and an
// untrusted authority, the size query, and the library bound by name
// from the system folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "inet/download_abort.h"
#include "inet/html_error_page.h"
#include "inet/http_connect_win.h"
#include "inet/http_download_win.h"
#include "inet/prog_bar.h"
#include "inet/wininet_module.h"
#include "inet/wininet_module_win.h"
#include "util/system/system_folders.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/ui/message_pump.h"
#include "window/main_window.h"
#include "window/main_window_win.h"

namespace kv::test {
namespace {

constexpr char kStamp1[] = "Tue, 15 Nov 1994 08:12:31 GMT";  // packed 493830543
constexpr char kStamp2[] = "Wed, 16 Nov 1994 08:12:31 GMT";  // packed 493896079

struct BarEvent {
    int32_t kind;
    int32_t high;
    int32_t position;
    int32_t step;
    std::string text;
};

std::vector<BarEvent> g_events;
// What the show procedure does on the step with this number (from 1).
int g_closeAtStep = 0;

// The steps a step report stands for.
int StepsOf(const BarEvent& e) { return e.kind != 1 ? 0 : e.step > 1 ? e.step : 1; }

void RecordEvent(int32_t kind, int32_t, int32_t high, int32_t position, int32_t step, const std::string& text) {
    int before = 0;
    for (const BarEvent& e : g_events) before += StepsOf(e);
    g_events.push_back({kind, high, position, step, text});
    // The user's click on the close button, as the window receives it,
    // once the bar has reached that step.
    if (kind == 1 && g_closeAtStep > 0 && before < g_closeAtStep && before + StepsOf(g_events.back()) >= g_closeAtStep)
        PostMessageA(MainWindowHandle(), WM_CLOSE, 0, 0);
}

// As the shared bar does: what waits is dispatched around each event.
void PumpOnce() { ProcessMessages(0); }

std::string Pattern(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(seed + (i * 7 + i / 13) % 61);
    return s;
}

// Removes every quit message this thread has queued (destroying the main
// window posts one).
void DrainQuit() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

class HttpDownload : public ::testing::Test {
protected:
    void SetUp() override {
        TraceStartup();
        // No role's hooks: a timer tick must not start a setup here.
        SetMainWindowHooks(MainWindowHooks());
        g_events.clear();
        g_closeAtStep = 0;
        ClearDownloadAbortFlag();
        ASSERT_TRUE(dir_.Valid());
        target_ = dir_.File("setup.exe");
    }
    void TearDown() override {
        if (const HWND window = MainWindowHandle()) DestroyWindow(window);
        DrainQuit();
        ClearDownloadAbortFlag();
    }

    // One download into `local` (or into `data_` when empty).
    bool Download(const std::string& url, const std::string& local, HWND window = nullptr) {
        error_ = "unset";
        TProgBar bar(RecordEvent, PumpOnce);
        const bool complete = HTTP_DownloadFile_Incremental(window, url, local, data_, &bar, error_, nullptr, partial_);
        return complete;
    }

    // The step reports, each standing for StepsOf steps.
    std::vector<BarEvent> Steps() const {
        std::vector<BarEvent> steps;
        for (const BarEvent& e : g_events)
            if (e.kind == 1) steps.push_back(e);
        return steps;
    }
    // The steps of all reports.
    static size_t StepCount(const std::vector<BarEvent>& reports) {
        size_t n = 0;
        for (const BarEvent& e : reports) n += size_t(StepsOf(e));
        return n;
    }
    // The first event: the bar's start.
    BarEvent Start() const { return g_events.empty() ? BarEvent{-1, -1, -1, -1, ""} : g_events.front(); }

    // The files of the target folder whose names begin with "setup.exe".
    std::vector<std::string> TargetFiles() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found{};
        const HANDLE h = FindFirstFileA(dir_.File("*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            if (StartsWith("setup.exe", found.cFileName, true)) names.push_back(found.cFileName);
        } while (FindNextFileA(h, &found));
        FindClose(h);
        std::sort(names.begin(), names.end());
        return names;
    }

    // A download of 5000 bytes stamped kStamp1 cut after 1200, with
    // resumption on: the partial file it leaves.
    std::string CutShort(HttpServer& server, const std::string& content) {
        partial_.resume = true;
        HttpRule cut;
        cut.cutAfter = 1200;
        cut.lastModified = kStamp1;
        EXPECT_TRUE(server.SetRule("/setup.exe", cut));
        EXPECT_FALSE(Download(server.Url("setup.exe"), target_));
        const std::string partial = target_ + ".493835543";
        EXPECT_TRUE(ReadWholeFile(partial) == content.substr(0, 1200));
        return partial;
    }

    TempDir dir_;
    std::string target_;
    std::string error_;
    std::string data_;
    HttpPartialPlace partial_;
};

// The count part of a progress line, with or without the rate after it.
bool LineStartsWith(const std::string& line, const std::string& counts) {
    return line == counts || StartsWith(counts + "   -   ", line, false);
}

// Whether each step report's line shows the counts of its last step,
// `counts(k)` for the k-th step from 1, and the first report stands for
// the first step alone. (Reports come at most twenty times a second, so
// one may stand for several steps.)
template <typename Counts>
::testing::AssertionResult LinesFitSteps(const std::vector<BarEvent>& reports, Counts counts) {
    size_t k = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        k += size_t(StepsOf(reports[i]));
        if (!LineStartsWith(reports[i].text, counts(k)))
            return ::testing::AssertionFailure() << "report " << i + 1 << " (step " << k << "): " << reports[i].text;
    }
    if (!reports.empty() && StepsOf(reports[0]) != 1) return ::testing::AssertionFailure() << "first report: several";
    return ::testing::AssertionSuccess();
}

TEST_F(HttpDownload, FiftyBytesInChunksOfFiveWithTheBarFromOneToEleven) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(50, 'a');
    ASSERT_TRUE(server.AddFile("files/setup.exe", content));
    ASSERT_TRUE(WriteWholeFile(target_, "the old file"));

    EXPECT_TRUE(Download(server.Url("files/setup.exe"), target_));
    EXPECT_EQ(error_, "");
    const BarEvent start = Start();
    EXPECT_EQ(start.kind, 0);
    EXPECT_EQ(start.position, 1);
    EXPECT_EQ(start.high, 11);
    EXPECT_EQ(start.step, 1);
    // One read brings all 50 bytes; the bar still steps once per chunk.
    const std::vector<BarEvent> steps = Steps();
    ASSERT_EQ(StepCount(steps), 10u);
    EXPECT_TRUE(LinesFitSteps(steps, [](size_t k) { return std::to_string(5 * k) + "/50 BytesArr"; }));
    EXPECT_TRUE(ReadWholeFile(target_) == content);
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{"setup.exe"});  // no temporary file left

    // One request, with the download's agent name: no probe before it.
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "GET\t/files/setup.exe\tHTTP_Connect_3");
}

TEST_F(HttpDownload, OneMegabyteInChunksOf8192WithTheKilobyteLine) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(1048576, 'A');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    // Spread over about a second, so that the rate has time to show.
    HttpRule spread;
    spread.trickleBytes = 65536;
    spread.trickleMs = 60;
    ASSERT_TRUE(server.SetRule("/setup.exe", spread));

    EXPECT_TRUE(Download(server.Url("setup.exe"), target_));
    EXPECT_EQ(error_, "");
    EXPECT_EQ(Start().position, 1);
    EXPECT_EQ(Start().high, 129);
    const std::vector<BarEvent> steps = Steps();
    ASSERT_EQ(StepCount(steps), 128u);
    EXPECT_LT(steps.size(), 128u);  // several steps in one report
    EXPECT_TRUE(LinesFitSteps(
        steps, [](size_t k) { return InsertThousands(std::to_string(8 * k)) + ".0/1,024.0 KB"; }));
    EXPECT_TRUE(ReadWholeFile(target_) == content);
    // Once five rates are recorded and time has passed, the rate shows.
    EXPECT_NE(steps.back().text.find(" KB/Sec"), std::string::npos) << steps.back().text;
}

TEST_F(HttpDownload, WithoutLengthItRunsToTheEndAndLeavesTheTargetAlone) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(20000, 'k');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    HttpRule rule;
    rule.sendLength = false;
    rule.lastModified = "";
    ASSERT_TRUE(server.SetRule("/setup.exe", rule));
    ASSERT_TRUE(WriteWholeFile(target_, "the old file"));

    EXPECT_FALSE(Download(server.Url("setup.exe"), target_));
    EXPECT_EQ(error_, "");
    EXPECT_EQ(ReadWholeFile(target_), "the old file");
    // Every byte arrived, in chunks of 8192, into the temporary file
    // named after the absent length (4294967295, no stamp).
    const std::vector<BarEvent> steps = Steps();
    ASSERT_EQ(StepCount(steps), 3u);
    EXPECT_TRUE(LineStartsWith(steps[0].text, "0.0/-0.0 MB")) << steps[0].text;
    EXPECT_TRUE(ReadWholeFile(target_ + ".4294967295") == content);
    EXPECT_EQ(Start().high, 524289);
}

TEST_F(HttpDownload, AChunkedBodyReadToItsEndIsCompleteInMemoryAndOnDisk) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(100000, 'c');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    HttpRule chunked;
    chunked.chunked = true;
    chunked.trickleBytes = 3000;  // pieces of 3000 bytes, 1 ms apart
    chunked.trickleMs = 1;
    chunked.lastModified = "";
    ASSERT_TRUE(server.SetRule("/setup.exe", chunked));
    ASSERT_TRUE(WriteWholeFile(target_, "the old file"));

    EXPECT_TRUE(Download(server.Url("setup.exe"), target_));
    EXPECT_EQ(error_, "");
    EXPECT_TRUE(ReadWholeFile(target_) == content);
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{"setup.exe"});
    EXPECT_EQ(StepCount(Steps()), 13u);  // 12 chunks of 8192 and the rest

    EXPECT_TRUE(Download(server.Url("setup.exe"), ""));
    EXPECT_EQ(error_, "");
    EXPECT_TRUE(data_ == content);
}

TEST_F(HttpDownload, AHeldDownloadKeepsWritersRenamesAndDeletionOutButLetsReadersIn) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(40000, 'w');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    ASSERT_TRUE(WriteWholeFile(target_, "the old file"));

    FileHandle held;
    TProgBar bar(RecordEvent, PumpOnce);
    ASSERT_TRUE(HTTP_DownloadFile_Incremental(nullptr, server.Url("setup.exe"), target_, data_, &bar, error_, &held));
    ASSERT_TRUE(held.valid());
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{"setup.exe"});
    // A reader that shares as ours do gets the whole file.
    EXPECT_TRUE(ReadWholeFile(target_) == content);
    const HANDLE reader = CreateFileA(target_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    // No writer, however it shares; no deletion, no rename, no replacement.
    EXPECT_EQ(ChangesOthersMade(target_, dir_.Path()), "");
    EXPECT_TRUE(ReadWholeFile(target_) == content);

    held.close();
    EXPECT_TRUE(DeleteFileA(target_.c_str()));
}

TEST_F(HttpDownload, EarlyCloseLeavesTheTargetAndKeepsTheTemporaryFile) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(5000, 'q');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    HttpRule cut;
    cut.cutAfter = 1200;
    cut.lastModified = kStamp1;
    ASSERT_TRUE(server.SetRule("/setup.exe", cut));
    ASSERT_TRUE(WriteWholeFile(target_, "the old file"));

    EXPECT_FALSE(Download(server.Url("setup.exe"), target_));
    EXPECT_EQ(error_, "");  // the library reports the early end as the end
    EXPECT_EQ(ReadWholeFile(target_), "the old file");
    EXPECT_TRUE(ReadWholeFile(target_ + ".493835543") == content.substr(0, 1200));
    EXPECT_EQ(TargetFiles(), (std::vector<std::string>{"setup.exe", "setup.exe.493835543"}));
}

TEST_F(HttpDownload, ASecondDownloadWithAnotherStampRemovesTheFirstsLeftover) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(5000, 'r');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    HttpRule cut;
    cut.cutAfter = 700;
    cut.lastModified = kStamp1;
    ASSERT_TRUE(server.SetRule("/setup.exe", cut));
    EXPECT_FALSE(Download(server.Url("setup.exe"), target_));
    ASSERT_EQ(TargetFiles(), std::vector<std::string>{"setup.exe.493835543"});
    ASSERT_TRUE(WriteWholeFile(target_ + ".part", "any other leftover"));

    HttpRule whole;
    whole.lastModified = kStamp2;
    ASSERT_TRUE(server.SetRule("/setup.exe", whole));
    EXPECT_TRUE(Download(server.Url("setup.exe"), target_));
    EXPECT_EQ(error_, "");
    EXPECT_TRUE(ReadWholeFile(target_) == content);
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{"setup.exe"});
}

// Cut short, the next download asks for the rest of the same file only and
// appends it; the bar starts where the file had got to.
TEST_F(HttpDownload, ACutDownloadGoesOnWithARangeRequestForTheRest) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(5000, 'k');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    CutShort(server, content);
    ASSERT_TRUE(WriteWholeFile(target_, "the old file"));

    HttpRule whole;
    whole.lastModified = kStamp1;
    ASSERT_TRUE(server.Reset() && server.SetRule("/setup.exe", whole));
    g_events.clear();
    EXPECT_TRUE(Download(server.Url("setup.exe"), target_));
    EXPECT_EQ(error_, "");
    EXPECT_TRUE(ReadWholeFile(target_) == content);
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{"setup.exe"});
    EXPECT_EQ(server.Requests(), std::vector<std::string>{std::string("GET\t/setup.exe\tHTTP_Connect_3\t") +
                                                          "Range: bytes=1200-\tIf-Range: " + kStamp1});
    // Chunks of 500: the bar starts at 1200 / 500 (rounded) + 1 of 11, and
    // its steps count on from 1200.
    EXPECT_EQ(Start().position, 3);
    EXPECT_EQ(Start().high, 11);
    const std::vector<BarEvent> steps = Steps();
    ASSERT_EQ(StepCount(steps), 8u);
    EXPECT_TRUE(LinesFitSteps(steps, [](size_t k) {
        return std::to_string(std::min<size_t>(1200 + 500 * k, 5000)) + "/5000 BytesArr";
    }));
}

// What else may answer the request for the rest: each is either the whole
// file again or an error that writes nothing. A range that does not fit
// drops the partial file (the next attempt starts over); other errors
// keep it.
TEST_F(HttpDownload, EveryOtherAnswerToARangeRequestStartsOverOrWritesNothing) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(5000, 'm');
    const std::string changed = Pattern(5000, 'n');
    enum class Then { Whole, ErrorDropsPartial, ErrorKeepsPartial };
    struct Case {
        const char* name;
        HttpRule rule;
        std::string served;
        Then then;
        const char* words;
    };
    HttpRule ignoring;
    ignoring.lastModified = kStamp1;
    ignoring.ranges = false;
    HttpRule newer;
    newer.lastModified = kStamp2;
    HttpRule shifted;
    shifted.lastModified = kStamp1;
    shifted.contentRange = "bytes 1100-4999/5000";
    HttpRule otherSize;
    otherSize.lastModified = kStamp1;
    otherSize.contentRange = "bytes 1200-5999/6000";
    HttpRule unknownSize;
    unknownSize.lastModified = kStamp1;
    unknownSize.contentRange = "bytes 1200-4999/*";
    HttpRule garbage;
    garbage.lastModified = kStamp1;
    garbage.contentRange = "bytes 1200-4999/5000x";
    HttpRule shrunk;  // the same date, a shorter file: nothing from 1200 on
    shrunk.lastModified = kStamp1;
    HttpRule busy;
    busy.lastModified = kStamp1;
    busy.status = 503;
    const std::vector<Case> cases = {
        {"server ignores ranges", ignoring, content, Then::Whole, ""},
        {"file changed since", newer, changed, Then::Whole, ""},
        {"range elsewhere", shifted, content, Then::ErrorDropsPartial,
         "setup.exe --- Unexpected Content-Range (bytes 1100-4999/5000)"},
        {"range of another size", otherSize, content, Then::ErrorDropsPartial,
         "setup.exe --- Unexpected Content-Range (bytes 1200-5999/6000)"},
        {"size unknown", unknownSize, content, Then::ErrorDropsPartial,
         "setup.exe --- Unexpected Content-Range (bytes 1200-4999/*)"},
        {"garbage", garbage, content, Then::ErrorDropsPartial,
         "setup.exe --- Unexpected Content-Range (bytes 1200-4999/5000x)"},
        {"nothing there any more", shrunk, content.substr(0, 1000), Then::ErrorDropsPartial,
         "setup.exe --- HTTP status 416 (Requested Range Not Satisfiable)"},
        {"server busy", busy, content, Then::ErrorKeepsPartial, "setup.exe --- HTTP status 503 (Service Unavailable)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.AddFile("setup.exe", content));
        ASSERT_TRUE(WriteWholeFile(target_, "the old file"));
        const std::string partial = CutShort(server, content);
        ASSERT_TRUE(server.AddFile("setup.exe", c.served));
        ASSERT_TRUE(server.SetRule("/setup.exe", c.rule));
        const bool complete = Download(server.Url("setup.exe"), target_);
        EXPECT_EQ(complete, c.then == Then::Whole);
        EXPECT_EQ(error_, c.words);
        if (c.then == Then::Whole) {
            EXPECT_TRUE(ReadWholeFile(target_) == c.served);
            EXPECT_EQ(TargetFiles(), std::vector<std::string>{"setup.exe"});
        } else {
            EXPECT_EQ(ReadWholeFile(target_), "the old file");
            EXPECT_EQ(FileExists(partial), c.then == Then::ErrorKeepsPartial);
            if (c.then == Then::ErrorKeepsPartial) {
                EXPECT_TRUE(ReadWholeFile(partial) == content.substr(0, 1200));
            }
        }
        const std::vector<std::string> requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_NE(requests.back().find("\tRange: bytes=1200-\tIf-Range: "), std::string::npos) << requests.back();
        DeleteFileA(partial.c_str());
    }
}

// A partial file is gone on from only when its name, its time and its size
// agree: one that holds the whole file or more is a leftover, and the
// download asks for the whole file; one written since the cut asks for
// the rest of the file of its new date, which the server no longer has:
// the whole file comes.
TEST_F(HttpDownload, APartialFileThatDoesNotFitIsDiscarded) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(5000, 'p');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    for (const char* how : {"as large as the file", "larger than the file", "touched since"}) {
        SCOPED_TRACE(how);
        const std::string partial = CutShort(server, content);
        const std::string h = how;
        if (h == "touched since") {
            // Written again: its time is now, not the server's date.
            FILE* f = fopen(partial.c_str(), "ab");
            ASSERT_NE(f, nullptr);
            fputs("x", f);
            fclose(f);
        } else {
            const std::string bytes = h == "as large as the file" ? content : content + "more";
            const HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            FILETIME time{};
            GetFileTime(file, nullptr, nullptr, &time);
            DWORD written = 0;
            WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
            SetFileTime(file, nullptr, nullptr, &time);  // the date stays the server's
            CloseHandle(file);
        }
        HttpRule whole;
        whole.lastModified = kStamp1;
        ASSERT_TRUE(server.Reset() && server.SetRule("/setup.exe", whole));
        EXPECT_TRUE(Download(server.Url("setup.exe"), target_));
        EXPECT_EQ(error_, "");
        EXPECT_TRUE(ReadWholeFile(target_) == content);
        EXPECT_EQ(TargetFiles(), std::vector<std::string>{"setup.exe"});
        const std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        if (h == "touched since") {
            EXPECT_EQ(requests[0].find("GET\t/setup.exe\tHTTP_Connect_3\tRange: bytes=1201-\tIf-Range: "), 0u)
                << requests[0];
            EXPECT_EQ(requests[0].find(kStamp1), std::string::npos) << requests[0];
        } else {
            EXPECT_EQ(requests[0], "GET\t/setup.exe\tHTTP_Connect_3");
        }
        DeleteFileA(target_.c_str());
    }
}

TEST_F(HttpDownload, ClosingTheMainWindowAbortsAfterTheCurrentChunk) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(5000, 't');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    HttpRule trickle;
    trickle.trickleBytes = 250;
    trickle.trickleMs = 20;
    trickle.lastModified = "";
    ASSERT_TRUE(server.SetRule("/setup.exe", trickle));
    const HWND window = CreateMainWindow("KvHttpDownloadTest", MainWindowLook());
    ASSERT_NE(window, nullptr);
    KillTimer(window, MainTimerId);
    ASSERT_TRUE(WriteWholeFile(target_, "the old file"));
    g_closeAtStep = 3;

    EXPECT_FALSE(Download(server.Url("setup.exe"), target_, window));
    EXPECT_EQ(error_, "Download Aborted");
    EXPECT_TRUE(DownloadAbortFlag());
    EXPECT_TRUE(IsWindow(window));                             // the first close only asks to stop
    EXPECT_TRUE(IsWindowVisible(window));                      // shown while the transfer ran
    // The steps the bar got: the close came with the third, no read after
    // it; the file holds what they stood for and nothing that came after.
    const size_t steps = StepCount(Steps());
    EXPECT_GE(steps, 3u);
    EXPECT_LT(steps, 10u);
    EXPECT_EQ(ReadWholeFile(target_), "the old file");
    const std::string partial = ReadWholeFile(target_ + ".5000");
    EXPECT_EQ(partial.size(), 500 * steps);
    EXPECT_TRUE(partial == content.substr(0, partial.size()));
}

TEST_F(HttpDownload, AnErrorStatusWritesNothingWhateverTheBody) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(3000, 'h');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    struct Case {
        int status;
        bool errorPage;
        const char* words;
    };
    // A 500 and a 403 with the file's own bytes as their body, with a
    // Content-Length; a 404 with the HTML page.
    for (const Case& c : {Case{500, false, "HTTP status 500 (Internal Server Error)"},
                          Case{403, false, "HTTP status 403 (Forbidden)"},
                          Case{404, true, "HTTP status 404 (Not Found)"}}) {
        SCOPED_TRACE(c.status);
        HttpRule rule;
        rule.status = c.status;
        rule.errorPage = c.errorPage;
        ASSERT_TRUE(server.SetRule("/setup.exe", rule));
        ASSERT_TRUE(WriteWholeFile(target_, "the old file"));
        g_events.clear();
        EXPECT_FALSE(Download(server.Url("setup.exe"), target_));
        EXPECT_EQ(error_, std::string("setup.exe --- ") + c.words);
        EXPECT_EQ(ReadWholeFile(target_), "the old file");
        EXPECT_EQ(TargetFiles(), std::vector<std::string>{"setup.exe"});
        EXPECT_TRUE(Steps().empty());  // no bar either: only the bar's own end
        for (const BarEvent& e : g_events) EXPECT_EQ(e.high, 0);
        // Into memory: nothing kept.
        EXPECT_FALSE(Download(server.Url("setup.exe"), ""));
        EXPECT_EQ(error_, std::string("setup.exe --- ") + c.words);
        EXPECT_EQ(data_, "");
    }
}

TEST_F(HttpDownload, AnHtmlErrorPageWithStatus200ReadsAsFileNotFound) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    {
        HttpRule page;
        page.errorPage = true;
        page.status = 200;
        ASSERT_TRUE(server.SetRule("/setup.exe", page));
        const std::string url = server.Url("setup.exe");
        EXPECT_TRUE(Download(url, target_));  // downloaded like any file
        EXPECT_EQ(error_, "");
        EXPECT_EQ(NotFoundPageText(target_, "", url, "Bad Secret Token!", false),
                  "<B>404 File Not Found...</B><P><P>URL:  " + url +
                      ".<P><P>Please make sure the file is available and access is allowed to this file.");
    }
    ASSERT_TRUE(WriteWholeFile(target_, "MZ not a page"));
    EXPECT_EQ(NotFoundPageText(target_, "", "u", "Bad Secret Token!", false), "Bad Secret Token!");
}

TEST_F(HttpDownload, HttpsWithATrustedCertificateInAnyCase) {
    HttpServer server(HttpServerKind::Https);
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(30000, 's');
    ASSERT_TRUE(server.AddFile("setup.exe", content));
    const std::string url = server.Url("setup.exe");
    ASSERT_TRUE(StartsWith("https://", url, false));

    for (const std::string& address : {url, "HTTPS://" + url.substr(8)}) {
        DeleteFileA(target_.c_str());
        EXPECT_TRUE(Download(address, target_)) << address;
        EXPECT_EQ(error_, "") << address;
        EXPECT_TRUE(ReadWholeFile(target_) == content) << address;
    }
    EXPECT_EQ(server.Count("/setup.exe", "GET"), 2);  // one request each
}

TEST_F(HttpDownload, HttpsWithAnUntrustedCertificateFailsWithAWordedError) {
    HttpServer server(HttpServerKind::HttpsUntrusted);
    ASSERT_TRUE(server.Ready()) << server.Failure();
    ASSERT_TRUE(server.AddFile("setup.exe", Pattern(3000, 'u')));
    ASSERT_TRUE(WriteWholeFile(target_, "the old file"));
    const std::string url = server.Url("setup.exe");

    EXPECT_FALSE(Download(url, target_));
    const std::string prefix = "Unable to open Internet Connection: " + url + " (";
    EXPECT_TRUE(StartsWith(prefix, error_, false)) << error_;
    EXPECT_GT(PosText("certificate", error_), 0) << error_;  // with the reason
    EXPECT_TRUE(EndsWith(")", error_, false)) << error_;
    EXPECT_EQ(ReadWholeFile(target_), "the old file");
    EXPECT_EQ(server.Count("/setup.exe"), 0);  // nothing was sent to it
}

TEST_F(HttpDownload, EachFailureIsWordedAndTraced) {
    TraceReceiver viewer;
    ASSERT_TRUE(viewer.Ready());
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    ASSERT_TRUE(server.AddFile("empty.exe", ""));
    ASSERT_TRUE(server.AddFile("setup.exe", Pattern(100, 'e')));
    HttpRule unstamped;
    unstamped.lastModified = "";
    ASSERT_TRUE(server.SetRule("/setup.exe", unstamped));
    const std::string pid = std::to_string(GetCurrentProcessId());

    // A length of 0.
    EXPECT_FALSE(Download(server.Url("empty.exe"), target_));
    EXPECT_EQ(error_, server.Url("empty.exe") + " --- File Not Found !");
    EXPECT_TRUE(viewer.WaitFor(pid + " HTTP_DownloadFile_Incremental: " + error_ + "\r\n", 5000)) << viewer.Text();
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{});

    // A target that cannot be written.
    const std::string nowhere = dir_.File("missing\\setup.exe");
    EXPECT_FALSE(Download(server.Url("setup.exe"), nowhere));
    EXPECT_TRUE(StartsWith("setup.exe --- Error writing file " + nowhere + ".100 (", error_, false)) << error_;
    EXPECT_EQ(Steps().size(), 0u);

    // No server.
    const std::string gone = server.Url("setup.exe");
    ASSERT_TRUE(server.Stop());
    EXPECT_FALSE(Download(gone, target_));
    EXPECT_TRUE(StartsWith("Unable to open Internet Connection: " + gone + " (", error_, false)) << error_;
    EXPECT_TRUE(viewer.WaitFor(pid + " HTTP_DownloadFile_Incremental: " + error_ + "\r\n", 5000)) << viewer.Text();
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{});
}

TEST_F(HttpDownload, IntoMemoryAndWithCredentials) {
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    const std::string content = Pattern(3000, 'm');
    ASSERT_TRUE(server.AddFile("agent/app.info", content));

    EXPECT_TRUE(Download(server.Url("agent/app.info"), ""));
    EXPECT_EQ(error_, "");
    EXPECT_TRUE(data_ == content);
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{});

    // With a user name the request goes to the host, port and path of the
    // address through a connection of its own.
    TProgBar bar(RecordEvent, PumpOnce);
    EXPECT_TRUE(HTTP_DownloadFile_Incremental(nullptr, server.Url("agent/app.info"), "user", "secret", target_, data_,
                                              &bar, error_));
    EXPECT_EQ(error_, "");
    EXPECT_TRUE(ReadWholeFile(target_) == content);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], "GET\t/agent/app.info\tHTTP_Connect_3");
}

TEST_F(HttpDownload, SizeQueryReadsTheLengthAndTracesIt) {
    TraceReceiver viewer;
    ASSERT_TRUE(viewer.Ready());
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();
    ASSERT_TRUE(server.AddFile("setup.exe", Pattern(123456, 'z')));
    ASSERT_TRUE(server.AddFile("nolength.exe", Pattern(1000, 'z')));
    HttpRule noLength;
    noLength.sendLength = false;
    ASSERT_TRUE(server.SetRule("/nolength.exe", noLength));

    EXPECT_EQ(HTTP_GetFileSize(server.Url("setup.exe")), 123456);
    EXPECT_TRUE(viewer.WaitFor("HTTP_GetFileSize=123456  " + server.Url("setup.exe") + "\r\n", 5000));
    EXPECT_EQ(HTTP_GetFileSize(server.Url("nolength.exe")), -1);
    EXPECT_TRUE(viewer.WaitFor("HTTP_GetFileSize=-1  " + server.Url("nolength.exe") + "\r\n", 5000));
    EXPECT_GT(HTTP_GetFileSize(server.Url("missing.exe")), 0);  // the error page's length
    EXPECT_EQ(server.Count("/setup.exe", "GET"), 1);  // no probe first

    const std::string gone = server.Url("setup.exe");
    ASSERT_TRUE(server.Stop());
    viewer.Clear();
    EXPECT_EQ(HTTP_GetFileSize(gone), -1);
    EXPECT_EQ(viewer.Text().find("HTTP_GetFileSize="), std::string::npos) << viewer.Text();
}

TEST(WinINetBinding, FromTheSystemFolderByNameAndTimeOutsSet) {
    EXPECT_EQ(GetWinINetProc("NoSuchEntryPoint"), nullptr);
    ASSERT_NE(GetWinINetProc("InternetOpenA"), nullptr);
    const HMODULE module = GetModuleHandleA("wininet.dll");
    ASSERT_NE(module, nullptr);
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(module, path, MAX_PATH), 0u);
    EXPECT_TRUE(SameText(path, SystemFolder(true) + "wininet.dll")) << path;
    EXPECT_TRUE(InternetConnected());

    const InetHandle session(InetOpen("kv-test"));
    ASSERT_TRUE(session);
    HTTP_SetTimeouts(session.get(), 4321);
    using QueryFn = BOOL(WINAPI*)(HINTERNET, DWORD, void*, DWORD*);
    const auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetWinINetProc("InternetQueryOptionA")));
    ASSERT_NE(query, nullptr);
    // The one time-out this library reads back from an Internet handle.
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_TRUE(query(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &value, &size));
    EXPECT_EQ(value, 4321u);
}

TEST(WinINetBinding, UnloadedLibraryIsLoadedAgainByTheNextCall) {
    {
        const InetHandle session(InetOpen("kv-test"));
        ASSERT_TRUE(session);
    }
    UnloadWinINet();
    UnloadWinINet();  // twice is harmless
    const InetHandle session(InetOpen("kv-test"));
    EXPECT_TRUE(session);
}

}  // namespace
}  // namespace kv::test
