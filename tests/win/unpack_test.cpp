// The unpacker under Wine with packages from the builder: files, dates,
// progress calls, trace lines, segments and the disk question, the agent
// copy, and damaged packages.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fresh_process.h"
#include "harness/harness.h"
#include "kvpack/kvpack.h"
#include "package/byte_source.h"
#include "package/checksum.h"
#include "package/package_reader.h"
#include "package/unpack.h"
#include "setup/unpack_report.h"
#include "util/files/file_exists.h"
#include "util/memory/checked_reserve.h"
#include "util/trace/trace_channel.h"

namespace {

using namespace kv::test;
using kv::pack::PackageSpec;

// Also the deadline of RunUnpack's loop; o.finished is false if the worker outlasts it.
constexpr unsigned kRunMs = 60000;   // one unpack of these small packages ends well within this
constexpr unsigned kBoxMs = 20000;   // a box appears (and goes) well within this
// The text is shown with the number in place of <DISK_NUM> and the <B> markup applied; the box
// tests look for "Please insert DISK #2 and press OK to continue" in the box's text.
constexpr const char* kPrompt = "Please insert <B>DISK #<DISK_NUM></B> and press OK to continue";

// ---- Progress recorder --------------------------------------------------------

struct ProgressCall {
    // One recorded progress call without its text; kind 0 calls set a range and kind 1 calls are
    // steps, as the expected sequences in the tests show.
    int32_t kind, low, high, position, step;
    bool operator==(const ProgressCall& o) const {
        return kind == o.kind && low == o.low && high == o.high && position == o.position && step == o.step;
    }
};
// RecordProgress runs on the unpacker's worker thread while TakeProgress and the checks run on the
// test thread.
std::mutex g_progressLock;
std::vector<ProgressCall> g_progress;
// Sticky: it stays true only while every call so far passed empty text, and TakeProgress does not
// reset it.
bool g_progressTextEmpty = true;

void RecordProgress(int32_t kind, int32_t low, int32_t high, int32_t position, int32_t step,
                    const std::string& text) {
    std::lock_guard<std::mutex> lock(g_progressLock);
    g_progress.push_back({kind, low, high, position, step});
    g_progressTextEmpty = g_progressTextEmpty && text.empty();
}

std::vector<ProgressCall> TakeProgress() {
    std::lock_guard<std::mutex> lock(g_progressLock);
    std::vector<ProgressCall> calls;
    // The swap leaves the global empty, so each call returns only the calls since the previous
    // one; SetUp calls it to drop what an earlier test left.
    calls.swap(g_progress);
    return calls;
}

size_t Steps(const std::vector<ProgressCall>& calls) {
    size_t n = 0;
    // Counts only the exact step call {1,0,0,0,1}; the range calls of kind 0 are not counted.
    for (const ProgressCall& c : calls) n += c == ProgressCall{1, 0, 0, 0, 1} ? 1 : 0;
    return n;
}

// ---- Bytes and packages ----------------------------------------------------------

uint32_t Get32(const std::string& b, size_t at) {
    // Reads the 32-bit word at offset `at`; the caller must keep at + 4 within the string.
    return kv::LoadU32(reinterpret_cast<const unsigned char*>(&b[at]));
}
void Put32(std::string& b, size_t at, uint32_t v) { kv::StoreU32(reinterpret_cast<unsigned char*>(&b[at]), v); }

// Passes for our PE stub ("MZ", "PE" at 256) and is small enough for the
// checksum to be computed.
std::string FakeStub() {
    std::string b(2048, '\0');
    // Filler bytes lie in 0x20..0x79, so no chance 'MZ' or 'PE' appears except where set below.
    for (size_t i = 0; i < b.size(); ++i) b[i] = char(0x20 + (i * 7) % 90);
    b[0] = 'M';
    b[1] = 'Z';
    // Bytes 248..255 are zeroed, which leaves the word at 252 zero; in a package built on the real
    // stub that word holds the file's length (see the agent-copy test).
    for (size_t i = 248; i < 256; ++i) b[i] = 0;
    b[256] = 'P';
    b[257] = 'E';
    return b;
}

std::string Content(int i, size_t size = 0) {
    // Starts with "file <i>:" so every file differs; the default size is 100 + 37 * i, e.g. 100
    // bytes for i = 0 and 174 for i = 2.
    std::string s = "file " + std::to_string(i) + ":";
    if (size == 0) size = 100 + 37 * size_t(i);
    while (s.size() < size) s += char((s.size() * 7 + size_t(i) * 13) % 256);
    return s;
}

// Offsets of the blocks of one package file, from its PackageStart.
std::vector<size_t> BlockOffsets(const std::string& bytes) {
    kv::TPackTrailer t;
    // The trailer's PackageStart is where the first block begins; EXPECT rather than ASSERT
    // because this helper returns a value.
    EXPECT_TRUE(kv::ReadTrailer(kv::MemorySource(bytes), t));
    std::vector<size_t> at;
    size_t pos = t.PackageStart;
    // Stops when 74 bytes or fewer remain: the trailer that SkipChecksum also finds at size - 74.
    while (bytes.size() - pos > 74) {
        at.push_back(pos);
        const int32_t n = int32_t(Get32(bytes, pos));
        // Each block is a 4-byte length word and then |n| bytes, a negative n meaning a stored
        // block; widening to int64_t first lets n = -2^31 be negated without overflow.
        pos += 4 + size_t(n < 0 ? -int64_t(n) : int64_t(n));
    }
    return at;
}

// Stores 1234 as the checksum, so a change in the blocks reaches the walk.
void SkipChecksum(std::string& bytes) { Put32(bytes, bytes.size() - 74 + 16, 1234); }

// Builds the given wall-clock time in local time and converts it to UTC, the form file times are
// kept in, so it compares directly with WriteTime.
FILETIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    FILETIME local{}, utc{};
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &utc);
    return utc;
}

// Opened for attribute writes only; only the last-write time is set, creation and access times are
// left alone.
bool SetWriteTime(const std::string& path, const FILETIME& when) {
    kv::FileHandle h(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
    return h && SetFileTime(h.get(), nullptr, nullptr, &when);
}

FILETIME WriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA d{};
    // The result of the query is not checked: a missing file gives the zero-filled time, i.e. 0
    // ticks.
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d);
    return d.ftLastWriteTime;
}

// FILETIME counts 100-ns ticks; 20000000 ticks, used as slack below, is 2 seconds.
int64_t Ticks(const FILETIME& f) { return int64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime; }

// ---- Running the unpacker ---------------------------------------------------------

struct Outcome {
    bool finished = false;
    kv::UnpackResult result = kv::UnpackResult::Complete;
    bool crcOk = false;
    // "unset" tells a run that never reported apart from one that reported an empty engine
    // command.
    std::string engine = "unset";
    std::string error;
    std::vector<std::string> boxTexts;  // boxes that appeared and were closed
};

// The box's message is read from its RICHEDIT child, so the text is as shown, markup already
// applied.
std::string BoxText(HWND box) { return ControlText(FindChildOfClass(box, "RICHEDIT")); }

// The unpacker as the setup runs it: progress to the recorder, the disk
// question in the default look, the boxes of the setup.
kv::UnpackOutcome UnpackAsSetup(const std::string& first, const std::string& dest, bool forcePrompt,
                                const std::string& agent, bool (*stop)()) {
    kv::UnpackOptions options;
    options.packagePath = first;
    options.destDir = dest;
    options.agentName = agent;
    options.diskPrompt = kPrompt;
    options.forcePrompt = forcePrompt;
    // The reporter routes progress into the global recorder, shows the disk question with this
    // look and asks `stop` whether to end the run.
    kv::SetupUnpackReporter reporter(&RecordProgress, kv::DiskQuestionLook{"Attention", "", 0}, stop);
    return kv::UnpackPackage(options, reporter);
}

// Runs the unpacker on a worker thread; any box that shows up is counted
// and closed (a disk question closed that way counts as Cancel).
Outcome RunUnpack(const std::string& first, const std::string& dest, bool forcePrompt = false,
               const std::string& agent = std::string(), bool (*stop)() = nullptr) {
    Outcome o;
    {
        // The worker writes o's result fields on its thread; o is returned only after the worker's
        // scope has closed.
        WorkerThread worker([&] {
            const kv::UnpackOutcome got = UnpackAsSetup(first, dest, forcePrompt, agent, stop);
            o.result = got.result;
            o.crcOk = got.crcOk;
            o.engine = got.engineCommand;
            o.error = got.error;
        });
        Deadline deadline(kRunMs);
        // Polls every 50 ms; the assignment records whether the worker ended, so a run stuck past
        // the deadline leaves o.finished false.
        while (!(o.finished = worker.Wait(50)) && !deadline.Passed()) {
            for (HWND box : TopLevelWindows("KMsgBox", GetCurrentProcessId())) {
                // A box's text is read only once its buttons exist, so a box still being built is
                // not read half made.
                WaitUntil(kBoxMs, [box] { return !ListButtons(box).empty(); });
                o.boxTexts.push_back(BoxText(box));
                PostMessageA(box, WM_CLOSE, 0, 0);
                // Waiting for the box to go keeps it from being counted a second time on the next
                // pass.
                WaitForWindowGone(box, kBoxMs);
            }
        }
    }
    return o;
}

class Unpack : public ::testing::Test {
protected:
    void SetUp() override {
        kv::TraceStartup();
        ASSERT_TRUE(dir_.Valid());
        pkg_ = dir_.File("pkg");
        // Three levels below the temp folder, so the unpacker must make the parents of the
        // destination itself.
        out_ = dir_.File("out\\deeper\\dest");
        ASSERT_TRUE(CreateDirectoryA(pkg_.c_str(), nullptr));
        // Drops progress calls a previous test left in the shared recorder.
        TakeProgress();
    }

    void TearDown() override {
        // Closes any box still up so it does not outlive the test.
        EXPECT_TRUE(CloseTopLevelWindows("KMsgBox", GetCurrentProcessId(), kBoxMs));
    }

    std::string Input(const std::string& name, const std::string& content) {
        // Writes into the temp folder's root; a second call with the same name overwrites the
        // file.
        const std::string path = dir_.File(name);
        EXPECT_TRUE(WriteWholeFile(path, content));
        return path;
    }

    // The engine first (marked), then `count` files f0.txt ...
    PackageSpec Spec(int count, size_t size = 0) {
        PackageSpec spec;
        spec.stubPath = Input("stub.exe", FakeStub());
        spec.outputPath = pkg_ + "\\setup.exe";
        spec.haveTokenSeed = true;
        // The engine is one more entry, so Spec(n) gives n + 1 entries, e.g. Spec(24) gives the 25
        // counted below.
        spec.enginePath = Input("Engine.exe", "MZ engine body");
        for (int i = 0; i < count; ++i)
            spec.inputs.push_back({Input("f" + std::to_string(i) + ".txt", Content(i, size)), ""});
        return spec;
    }

    std::vector<std::string> Build(const PackageSpec& spec) {
        std::vector<std::string> written;
        std::string error;
        // Returns every file the builder wrote: one for a plain package, the segments for a
        // segmented set.
        EXPECT_TRUE(kv::pack::BuildPackage(spec, error, &written)) << error;
        return written;
    }

    std::string Out(const std::string& name) const { return out_ + "\\" + name; }

    void ExpectFiles(int count, size_t size = 0) {
        EXPECT_EQ(ReadWholeFile(Out("Engine.exe")), "MZ engine body");
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(ReadWholeFile(Out("f" + std::to_string(i) + ".txt")), Content(i, size)) << i;
    }

    TempDir dir_;
    std::string pkg_;
    std::string out_;
};

// ---- Whole packages -----------------------------------------------------------------

TEST_F(Unpack, TwentyFiveEntriesGiveTwentyFiveFilesProgressAndTraceLines) {
    // Twenty-four files plus the engine: FilesCount 25 and 25 progress steps.
    const std::vector<std::string> written = Build(Spec(24));
    ASSERT_EQ(written.size(), 1u);
    TraceReceiver viewer;
    ASSERT_TRUE(viewer.Ready());
    const Outcome o = RunUnpack(written[0], out_);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.boxTexts.size(), 0u);
    EXPECT_EQ(o.result, kv::UnpackResult::Complete);
    EXPECT_TRUE(o.crcOk);
    // The engine command is the entry name with a trailing '*', while the file on disk is named
    // without it.
    EXPECT_EQ(o.engine, "Engine.exe*");
    ExpectFiles(24);
    EXPECT_FALSE(FileExists(Out("Engine.exe*")));

    // A reset call, then the range 0..25, then one step per entry.
    std::vector<ProgressCall> want = {{0, 0, 0, 0, 1}, {0, 0, 25, 0, 1}};
    want.insert(want.end(), 25, ProgressCall{1, 0, 0, 0, 1});
    EXPECT_EQ(TakeProgress(), want);
    EXPECT_TRUE(g_progressTextEmpty);

    const std::vector<std::string> lines = viewer.Lines();
    const std::string size = std::to_string(ReadWholeFile(written[0]).size());
    std::vector<std::string> ours;
    // rfind(prefix, 0) == 0 is a starts-with test; other trace lines in the viewer are ignored.
    for (const std::string& l : lines)
        if (l.rfind("FileInfo.", 0) == 0 || l.rfind("FileLen=", 0) == 0 || l.rfind("UnCompressTime: ", 0) == 0)
            ours.push_back(l);
    ASSERT_EQ(ours.size(), 3u) << viewer.Text();
    EXPECT_EQ(ours[0], "FileInfo.FilesCount=25");
    EXPECT_EQ(ours[1], "FileLen=" + size);
    EXPECT_EQ(ours[2].substr(ours[2].size() - 3), " MS");
    // "UnCompressTime: " is 16 characters and " MS" is 3, so e.g. "UnCompressTime: 12 MS" (21
    // characters) gives substr(16, 2) = "12".
    const std::string ms = ours[2].substr(16, ours[2].size() - 19);
    EXPECT_FALSE(ms.empty());
    EXPECT_EQ(ms.find_first_not_of("0123456789"), std::string::npos) << ours[2];
    EXPECT_NE(viewer.Text().find(ours[2] + "\r\n\r\n"), std::string::npos) << "an empty line follows";
}

TEST_F(Unpack, StoredAndMixedEntriesAreWrittenByteForByte) {
    std::string binary;
    // Since 31 is odd, (i * 31) % 256 runs through all 256 byte values in every 256 bytes.
    for (int i = 0; i < 5000; ++i) binary += char((i * 31) % 256);  // zeros and high bytes included
    // Both store modes are run with the same storeNames list; every file must come back byte for
    // byte in each.
    for (kv::pack::StoreMode mode : {kv::pack::StoreMode::StoreAll, kv::pack::StoreMode::StoreNamed}) {
        PackageSpec spec = Spec(3);
        spec.inputs.push_back({Input("blob.bin", binary), ""});
        spec.storeMode = mode;
        spec.storeNames = {"blob.bin", "f1.txt"};
        const Outcome o = RunUnpack(Build(spec)[0], out_);
        ASSERT_TRUE(o.finished);
        EXPECT_TRUE(o.crcOk);
        ExpectFiles(3);
        EXPECT_EQ(ReadWholeFile(Out("blob.bin")), binary);
        // Cleared between passes because an existing file is extended, not replaced.
        ASSERT_TRUE(RemoveTree(dir_.File("out")));
    }
}

TEST_F(Unpack, SameNameEntriesAppendInOrderWithOneProgressStep) {
    PackageSpec spec = Spec(2, 1000);
    // 1000-byte files in entries of at most 90 bytes; the entries of one file count as one step,
    // so 3 steps in all.
    spec.maxEntrySize = 90;  // every file split into about a dozen entries
    spec.storeMode = kv::pack::StoreMode::StoreAll;
    const Outcome o = RunUnpack(Build(spec)[0], out_);
    ASSERT_TRUE(o.finished);
    ExpectFiles(2, 1000);
    EXPECT_EQ(Steps(TakeProgress()), 3u);  // engine, f0, f1
}

TEST_F(Unpack, EntryDatesBecomeFileDatesAndZeroLeavesTheWriteTime) {
    PackageSpec spec = Spec(2);
    spec.storeMode = kv::pack::StoreMode::StoreAll;
    const FILETIME when = LocalTime(2001, 6, 15, 13, 45, 32);
    for (const auto& in : spec.inputs) ASSERT_TRUE(SetWriteTime(in.path, when));
    std::string bytes = ReadWholeFile(Build(spec)[0]);
    // f1's header "|f1.txt|<date>|" gets a date of zeros of the same length.
    const size_t at = bytes.find("|f1.txt|");
    ASSERT_NE(at, std::string::npos);
    const size_t digits = at + 8, end = bytes.find('|', digits);
    // Zeros of the same length keep every later offset and block length valid; SkipChecksum then
    // stops the checksum from catching the change.
    bytes.replace(digits, end - digits, std::string(end - digits, '0'));
    SkipChecksum(bytes);
    const std::string path = pkg_ + "\\dated.exe";
    ASSERT_TRUE(WriteWholeFile(path, bytes));

    FILETIME before{};
    GetSystemTimeAsFileTime(&before);
    const Outcome o = RunUnpack(path, out_);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(Ticks(WriteTime(Out("f0.txt"))), Ticks(when));
    // A zero date leaves the time of writing: at or after the test's start minus 2 s of slack, far
    // from 2001.
    EXPECT_GE(Ticks(WriteTime(Out("f1.txt"))), Ticks(before) - 20000000);  // as written, not 2001
    EXPECT_EQ(ReadWholeFile(Out("f1.txt")), Content(1));
}

TEST_F(Unpack, AnExistingFileIsExtendedNotReplaced) {
    ASSERT_EQ(SHCreateDirectoryExA(nullptr, out_.c_str(), nullptr), ERROR_SUCCESS);
    // The old bytes stay in front of the unpacked content, and no step is counted for f1.
    ASSERT_TRUE(WriteWholeFile(Out("f1.txt"), "OLD:"));
    const Outcome o = RunUnpack(Build(Spec(3))[0], out_);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(ReadWholeFile(Out("f1.txt")), "OLD:" + Content(1));
    EXPECT_EQ(Steps(TakeProgress()), 3u);  // engine, f0, f2: f1 was there
}

// ---- Segments ----------------------------------------------------------------------

TEST_F(Unpack, SegmentSetsPresentOnDiskAreReadWithoutAQuestion) {
    struct Shape {
        const char* what;
        bool spanned;
    };
    // Spanned: Build also returns a file before the segments and the set starts at .001;
    // segmented: the first segment is the .exe itself.
    for (const Shape s : {Shape{"spanned, started at .001", true}, Shape{"segmented, started at .exe", false}}) {
        SCOPED_TRACE(s.what);
        PackageSpec spec = Spec(3, 1500);
        spec.storeMode = kv::pack::StoreMode::StoreAll;
        spec.spanned = s.spanned;
        // The stub's 2048 bytes plus 1200; for these stored 1500-byte files the build gives the
        // three segments asserted below.
        spec.segmentSize = 2048 + 1200;
        const std::vector<std::string> written = Build(spec);
        const size_t segments = written.size() - (s.spanned ? 1 : 0);
        ASSERT_EQ(segments, 3u);
        const std::string first = s.spanned ? spec.outputPath + ".001" : spec.outputPath;
        EXPECT_EQ(written[s.spanned ? 1 : 0], first);
        EXPECT_EQ(written.back(), spec.outputPath + ".003");
        const Outcome o = RunUnpack(first, out_);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.boxTexts.size(), 0u);
        EXPECT_TRUE(o.crcOk);
        EXPECT_EQ(o.engine, "Engine.exe*");
        ExpectFiles(3, 1500);
        const std::vector<ProgressCall> calls = TakeProgress();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0], (ProgressCall{0, 0, 0, 0, 1}));
        // The range set by the second call is the file count in the first segment's trailer.
        EXPECT_EQ(calls[1].high, int32_t(kv::TGFileInfo(first).Trailer.FilesCount));
        // The engine and three files give four steps; moving from segment 1 to 2 and from 2 to 3
        // adds one each.
        EXPECT_EQ(Steps(calls), 4u + 2u);  // four files, two segment changes
        ASSERT_TRUE(RemoveTree(dir_.File("out")));
        // The package folder is emptied and remade so the next shape's build starts without the
        // previous segments.
        ASSERT_TRUE(RemoveTree(pkg_));
        ASSERT_TRUE(CreateDirectoryA(pkg_.c_str(), nullptr));
    }
}

// ---- Agent copy ----------------------------------------------------------------------

TEST_F(Unpack, AgentCopyOfASignedStubPackageIsAnUnsignedAgent) {
    PackageSpec spec = Spec(2);
    spec.stubPath = StubPath();
    spec.signPrep = true;
    spec.installAgent = 1;
    spec.update.agentExeName = "Agent.exe";
    const std::string first = Build(spec)[0];
    // What a signing tool adds after the recorded end.
    std::string bytes = ReadWholeFile(first);
    // In a package from the real stub, the word at 252 holds the file's length; the 1024 bytes
    // appended after it play a signature.
    ASSERT_EQ(Get32(bytes, 252), bytes.size());
    bytes += std::string(1024, '\x5A');
    ASSERT_TRUE(WriteWholeFile(first, bytes));
    const FILETIME when = LocalTime(2010, 3, 4, 5, 6, 8);
    // The package's write time, which the agent copy must carry.
    ASSERT_TRUE(SetWriteTime(first, when));

    TraceReceiver viewer;
    ASSERT_TRUE(viewer.Ready());
    // The agent is named by a full path, but the copy lands in the destination under its file name
    // alone.
    const Outcome o = RunUnpack(first, out_, false, "C:\\some\\where\\Agent.exe");
    ASSERT_TRUE(o.finished);
    ExpectFiles(2);
    const std::string agentPath = Out("Agent.exe");
    const std::string agent = ReadWholeFile(agentPath);
    ASSERT_GT(agent.size(), 74u + 512u);
    // The copy has a zero word at 252, a 74 in its last four bytes, a 1 at byte 69 of its trailer,
    // and the stub's first 252 bytes unchanged.
    EXPECT_EQ(Get32(agent, 252), 0u);
    EXPECT_EQ(Get32(agent, agent.size() - 4), 74u);
    EXPECT_EQ(agent[agent.size() - 74 + 69], 1);
    EXPECT_EQ(agent.substr(0, 252), bytes.substr(0, 252));
    EXPECT_EQ(Ticks(WriteTime(agentPath)), Ticks(when));

    kv::TPackTrailer t;
    ASSERT_TRUE(kv::ReadTrailer(agentPath, t));
    EXPECT_EQ(t.IsAutoUpdateProgram, 1);
    const kv::TGFileInfo info(agentPath);
    const kv::TGFileInfo original(first);
    EXPECT_TRUE(info.IsAutoUpdateProgram());
    EXPECT_EQ(info.AgentExeName(), "Agent.exe");
    EXPECT_EQ(info.UpdateSettings, original.UpdateSettings);
    EXPECT_EQ(info.Trailer.FilesCount, original.Trailer.FilesCount);
    // The trace line is the process id, "New AU-Agent: " and the copy's path.
    EXPECT_TRUE(viewer.WaitFor(std::to_string(GetCurrentProcessId()) + " New AU-Agent: " + agentPath + "\r\n", 5000))
        << viewer.Text();
}

TEST_F(Unpack, NoAgentCopyFromAFileThatIsNoProgram) {
    PackageSpec spec = Spec(1);
    // The package is written as a .bin file; it unpacks, but no agent copy is made from it.
    spec.outputPath = pkg_ + "\\setup.bin";
    const Outcome o = RunUnpack(Build(spec)[0], out_, false, "Agent.exe");
    ASSERT_TRUE(o.finished);
    ExpectFiles(1);
    EXPECT_FALSE(FileExists(Out("Agent.exe")));
}

TEST_F(Unpack, NoFolderNamedShowsTheFolderMessageAndWritesNothing) {
    const std::string first = Build(Spec(1))[0];
    // An empty destination gives one box with the folder message and a WriteFailed result.
    const Outcome o = RunUnpack(first, "");
    ASSERT_TRUE(o.finished) << o.boxTexts.size() << " boxes, the last: " << (o.boxTexts.empty() ? "" : o.boxTexts.back());
    ASSERT_EQ(o.boxTexts.size(), 1u);
    EXPECT_NE(o.boxTexts[0].find("Unable to create Directory!"), std::string::npos) << o.boxTexts[0];
    EXPECT_EQ(o.result, kv::UnpackResult::WriteFailed);
    // The entries would have gone to the root of the current drive.
    EXPECT_FALSE(FileExists("\\Engine.exe"));
    EXPECT_FALSE(FileExists("\\f0.txt"));
    EXPECT_EQ(o.engine, "");
}

TEST_F(Unpack, AFolderThatCannotBeMadeShowsTheFolderMessageAndWritesNothing) {
    // A file stands where a parent of the destination should go.
    ASSERT_TRUE(WriteWholeFile(dir_.File("out"), "a file"));
    const Outcome o = RunUnpack(Build(Spec(1))[0], out_);
    ASSERT_TRUE(o.finished);
    ASSERT_EQ(o.boxTexts.size(), 1u);
    EXPECT_NE(o.boxTexts[0].find(out_), std::string::npos) << o.boxTexts[0];
    EXPECT_NE(o.boxTexts[0].find("Unable to create Directory!"), std::string::npos) << o.boxTexts[0];
    EXPECT_EQ(o.result, kv::UnpackResult::WriteFailed);
    EXPECT_EQ(o.engine, "");
    EXPECT_EQ(ReadWholeFile(dir_.File("out")), "a file");
}

// ---- Stopping ------------------------------------------------------------------------

std::string g_stopWhenThere;
// Polled by the unpacker through the reporter; true once f1.txt exists, i.e. after f1's first
// entry is written.
bool StopWhenThere() { return FileExists(g_stopWhenThere); }

TEST_F(Unpack, AStopRequestEndsTheRunAfterTheEntryBeingWritten) {
    PackageSpec spec = Spec(4);
    // f1 is 137 bytes (100 + 37), so entries of at most 60 bytes split it into at least three.
    spec.maxEntrySize = 60;  // f1 comes in several entries: all of them are read
    g_stopWhenThere = Out("f1.txt");
    const Outcome o = RunUnpack(Build(spec)[0], out_, false, "", StopWhenThere);
    ASSERT_TRUE(o.finished);
    // A stop ends the run without a box and without an engine command.
    EXPECT_EQ(o.result, kv::UnpackResult::Stopped);
    EXPECT_EQ(o.boxTexts.size(), 0u);
    EXPECT_TRUE(o.crcOk);
    EXPECT_EQ(o.engine, "");
    EXPECT_EQ(ReadWholeFile(Out("f0.txt")), Content(0));
    // Stopped after the first piece of f1: nothing later was written.
    const std::string f1 = ReadWholeFile(Out("f1.txt"));
    EXPECT_EQ(f1, Content(1).substr(0, f1.size()));
    EXPECT_LT(f1.size(), Content(1).size());
    EXPECT_FALSE(FileExists(Out("f2.txt")));
    EXPECT_FALSE(FileExists(Out("f3.txt")));
}

TEST_F(Unpack, AFailedWriteEndsTheRunAndLeavesNoEngine) {
    // A folder stands where f1.txt should go.
    ASSERT_EQ(SHCreateDirectoryExA(nullptr, Out("f1.txt").c_str(), nullptr), ERROR_SUCCESS);
    const Outcome o = RunUnpack(Build(Spec(3))[0], out_);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, kv::UnpackResult::WriteFailed);
    EXPECT_TRUE(o.crcOk);
    EXPECT_EQ(o.engine, "");
    EXPECT_EQ(ReadWholeFile(Out("f0.txt")), Content(0));
    EXPECT_FALSE(FileExists(Out("f2.txt")));
    // The message is the process's first failure only: not counted here.
}

TEST_F(Unpack, AnAgentCopyThatCannotBeWrittenIsAFailedWrite) {
    // A folder where the agent copy goes makes the copy's write fail.
    ASSERT_EQ(SHCreateDirectoryExA(nullptr, Out("Agent.exe").c_str(), nullptr), ERROR_SUCCESS);
    const Outcome o = RunUnpack(Build(Spec(1))[0], out_, false, "Agent.exe");
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, kv::UnpackResult::WriteFailed);
    EXPECT_EQ(o.engine, "");
    EXPECT_TRUE(kv::FolderExists(Out("Agent.exe")));
}

// ---- Damaged packages ------------------------------------------------------------------

TEST_F(Unpack, AChangedByteFailsTheChecksumAndNothingIsWritten) {
    std::string bytes = ReadWholeFile(Build(Spec(3))[0]);
    // The checksum is left as built, so flipping one bit in the middle must fail it; the
    // destination folder is not even made.
    bytes[bytes.size() / 2] ^= 0x10;
    const std::string path = pkg_ + "\\flipped.exe";
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    const Outcome o = RunUnpack(path, out_);
    ASSERT_TRUE(o.finished);
    EXPECT_FALSE(o.crcOk);
    EXPECT_EQ(o.engine, "");
    EXPECT_FALSE(kv::FolderExists(out_));
}

TEST_F(Unpack, AMissingFirstFileIsNotOk) {
    const Outcome o = RunUnpack(pkg_ + "\\none.exe", out_);
    ASSERT_TRUE(o.finished);
    EXPECT_FALSE(o.crcOk);
    EXPECT_EQ(o.engine, "");
    // Only the reset call: no range and no steps.
    EXPECT_EQ(TakeProgress(), (std::vector<ProgressCall>{{0, 0, 0, 0, 1}}));
}

// A file that carries no package may still end in bytes that read as a
// trailer asking for a next segment: no disk is asked for.
TEST_F(Unpack, AFileWithoutThePackageMarkAsksForNoNextSegment) {
    kv::TPackTrailer fake;
    // A wrong magic with the next-segment flag set: the flag must not bring up a disk question.
    fake.Magic = kv::kPackMagic ^ 1;
    fake.Flags = kv::kFlagHasNextSegment;
    fake.Checksum = kv::kChecksumNotComputed;
    fake.TrailerSize = uint32_t(kv::kTrailerRecordSize);
    const auto record = fake.Encode();
    const std::string path = Input("nopackage.exe", "MZ no package here" + std::string(record.begin(), record.end()));
    const Outcome o = RunUnpack(path, out_);
    ASSERT_TRUE(o.finished);
    EXPECT_TRUE(o.boxTexts.empty()) << o.boxTexts.front();
    EXPECT_EQ(o.engine, "");
}

TEST_F(Unpack, BlocksPastTheEndAndCutFilesAreDamageAndStopTheSet) {
    PackageSpec spec = Spec(4);
    spec.storeMode = kv::pack::StoreMode::StoreAll;
    const std::string good = ReadWholeFile(Build(spec)[0]);
    const std::vector<size_t> blocks = BlockOffsets(good);
    // blocks[0..1] are the headers, blocks[2] the engine and blocks[3..6] f0..f3, so the last
    // block is f3.
    ASSERT_EQ(blocks.size(), 7u);  // two headers, the engine, four files
    const size_t last = blocks.back();
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string pastEnd = good, minLength = good, cut;
    // The bytes from after the length word to the end of the file, plus one, stored as a negative
    // (stored-block) length: e.g. last = 5000 and size = 5200 give 196 + 1 = 197, written as -197.
    Put32(pastEnd, last, uint32_t(-int32_t(good.size() - last - 4 + 1)));
    // -2^31, whose absolute value does not fit in 32 signed bits.
    Put32(minLength, last, 0x80000000u);
    // Keeps f3's length word and 4 of its bytes, then the trailer: a block cut short before the
    // trailer.
    cut = good.substr(0, last + 8) + good.substr(good.size() - 74);
    for (Case c : {Case{"one byte past", pastEnd}, Case{"length -2^31", minLength}, Case{"cut inside", cut}}) {
        SCOPED_TRACE(c.what);
        SkipChecksum(c.bytes);
        const std::string path = pkg_ + "\\damaged.exe";
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        const Outcome o = RunUnpack(path, out_);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.result, kv::UnpackResult::Damaged);
        EXPECT_FALSE(o.crcOk);
        EXPECT_EQ(o.engine, "");  // nothing of a damaged package may start
        // The blocks before f3 are written before the damage is met, so f2 is whole and f3 absent.
        EXPECT_EQ(ReadWholeFile(Out("f2.txt")), Content(2));
        EXPECT_FALSE(FileExists(Out("f3.txt")));
        ASSERT_TRUE(RemoveTree(dir_.File("out")));
    }

    // A file cut without its trailer is no package: nothing, promptly.
    const std::string path = pkg_ + "\\truncated.exe";
    // The same cut with no trailer, so nothing marks the file as a package.
    ASSERT_TRUE(WriteWholeFile(path, good.substr(0, last + 8)));
    const Outcome o = RunUnpack(path, out_);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.engine, "");
    EXPECT_FALSE(FileExists(Out("Engine.exe")));
}

TEST_F(Unpack, DamageInOneSegmentReadsNoFurtherSegment) {
    PackageSpec spec = Spec(3, 1500);
    spec.storeMode = kv::pack::StoreMode::StoreAll;
    spec.segmentSize = 2048 + 1200;
    const std::vector<std::string> written = Build(spec);
    ASSERT_EQ(written.size(), 3u);
    std::string second = ReadWholeFile(written[1]);
    const std::vector<size_t> blocks = BlockOffsets(second);
    ASSERT_FALSE(blocks.empty());
    // The largest positive length in the second segment's last block, far past that segment's end.
    Put32(second, blocks.back(), 0x7FFFFFFFu);
    SkipChecksum(second);
    ASSERT_TRUE(WriteWholeFile(written[1], second));
    const Outcome o = RunUnpack(written[0], out_);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.boxTexts.size(), 0u);
    EXPECT_FALSE(o.crcOk);
    // What the damaged block and the third segment hold is missing.
    size_t extracted = 0, packed = 0;
    for (int i = 0; i < 3; ++i) {
        extracted += ReadWholeFile(Out("f" + std::to_string(i) + ".txt")).size();
        packed += Content(i, 1500).size();
    }
    EXPECT_GT(extracted, 0u);
    // Some files were extracted from the first segment, but not all of the packed content.
    EXPECT_LT(extracted, packed);
}

// An engine entry whose name leaves the folder, or a star in a later header
// field that makes the whole header the command: the package is damaged,
// the entry is not written and nothing after it is.
TEST_F(Unpack, AnEngineNameThatIsNoPlainFileNameIsDamage) {
    const struct {
        const char* what;
        const char* find;     // a stored header's text
        size_t offset;        // where in it to write
        const char* replace;  // the same length
        size_t written;       // of f0, f1: how many were extracted
    } cases[] = {
        {"engine named ..\\e.exe", "|ab_e.exe*|", 1, "..\\e.exe", 0},
        {"engine named C:e.exe", "|ab_e.exe*|", 1, "C:ab.exe", 0},
        {"star in the date of f1", "|f1.txt|", 8, "*", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackageSpec spec = Spec(2);
        spec.engineName = "ab_e.exe";
        spec.storeMode = kv::pack::StoreMode::StoreAll;
        std::string bytes = ReadWholeFile(Build(spec)[0]);
        const size_t at = bytes.find(c.find);
        ASSERT_NE(at, std::string::npos);
        // An overwrite of equal length keeps every later offset valid.
        bytes.replace(at + c.offset, std::strlen(c.replace), c.replace);
        SkipChecksum(bytes);
        const std::string path = pkg_ + "\\named.exe";
        ASSERT_TRUE(WriteWholeFile(path, bytes));
        const Outcome o = RunUnpack(path, out_);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.result, kv::UnpackResult::Damaged);
        EXPECT_FALSE(o.crcOk);
        EXPECT_EQ(o.engine, "");
        EXPECT_EQ(o.boxTexts.size(), 0u);
        // If ".." were honoured, e.exe would land one level up, in out\deeper.
        EXPECT_FALSE(FileExists(dir_.File("out\\deeper\\e.exe")));
        // The engine cases write nothing; the date case writes f0, the entry before the damaged
        // one.
        EXPECT_EQ(FileExists(Out("f0.txt")), c.written >= 1);
        EXPECT_FALSE(FileExists(Out("f1.txt")));
        ASSERT_TRUE(RemoveTree(dir_.File("out")));
    }
}

TEST_F(Unpack, ADamagedZlibStreamEndsTheRunUndecodableAfterEarlierFiles) {
    std::string bytes = ReadWholeFile(Build(Spec(4))[0]);
    const std::vector<size_t> blocks = BlockOffsets(bytes);
    ASSERT_EQ(blocks.size(), 7u);
    // blocks[5] is f2 (two headers, the engine, f0, f1 come first); +4 skips the length word, so
    // the flip lands in the first byte of f2's zlib stream, which zlib reports as "incorrect
    // header check".
    bytes[blocks[5] + 4] ^= 0x40;  // zlib header of f2.txt
    SkipChecksum(bytes);
    const std::string path = pkg_ + "\\badzlib.exe";
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    const Outcome o = RunUnpack(path, out_);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.result, kv::UnpackResult::Undecodable);
    EXPECT_EQ(o.error, "incorrect header check");
    EXPECT_EQ(o.engine, "");
    EXPECT_EQ(ReadWholeFile(Out("f1.txt")), Content(1));
    EXPECT_FALSE(FileExists(Out("f2.txt")));
}

// ---- Sizes beyond this process's memory -------------------------------------------

// A package as long as the length word at its start says its one block
// is, but with nothing behind the word: no byte of the block is read
// before its room is there.
class OneHugeBlockSource final : public kv::ByteSource {
public:
    explicit OneHugeBlockSource(int32_t length) : length_(length) {}
    // 2^32 bytes claimed, so the block's length is not cut short by the source's size.
    uint64_t Size() const override { return uint64_t(1) << 32; }
    size_t ReadAt(uint64_t offset, void* dst, size_t n) const override {
        // The only read allowed is the 4-byte length word at offset 0; any other read fails the
        // test.
        if (offset != 0 || n != 4) {
            ADD_FAILURE() << "read of " << n << " bytes at " << offset;
            return 0;
        }
        std::memcpy(dst, &length_, 4);
        return 4;
    }

private:
    int32_t length_;
};

class IgnoringVisitor final : public kv::BlockVisitor {
public:
    // Counts entries so the test can check that none reached the visitor.
    void OnFileEntry(kv::FileEntry&) override { ++entries; }
    int entries = 0;
};

TEST(UnpackMemory, ABlockTooLargeForTheProcessIsAResultNotItsEnd) {
    // Compressed and stored, each about 2 GiB: more than a 32-bit process
    // can hold in one piece.
    for (const int32_t length : {INT32_MAX, -INT32_MAX, int32_t(0x7FFFFFF0)}) {
        SCOPED_TRACE(length);
        const OneHugeBlockSource src(length);
        IgnoringVisitor visitor;
        kv::RawBlock block;
        // The block read reports NoMemory with nothing kept, and the segment walk turns that into
        // Undecodable with "insufficient memory".
        EXPECT_EQ(kv::ReadBlock(src, 0, src.Size(), block, visitor), kv::BlockStatus::NoMemory);
        EXPECT_TRUE(block.bytes.empty());
        kv::SegmentWalk walk;
        EXPECT_EQ(kv::WalkSegmentBlocks(src, src.Size(), 0, walk, visitor), kv::WalkResult::Undecodable);
        EXPECT_EQ(walk.error, "insufficient memory");
        EXPECT_EQ(visitor.entries, 0);
    }
    // Room no string of this process can have is refused; room there is, given.
    std::string text = "abc";
    // 0x7FFF0000 bytes is refused with the string untouched; 64 << 20 = 67,108,864 bytes is
    // granted.
    EXPECT_FALSE(kv::ReserveChecked(text, 0x7FFF0000u));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(kv::ReserveChecked(text, 64u << 20));
}

// ---- Boxes: in a fresh process ----------------------------------------------------------
// The disk question ejects through the drive-type query, which the emulated
// 32-bit Wine does not survive after the process and window tests; the
// write-failure message is shown once per process.

HWND WaitForBox(size_t buttons) {
    const HWND box = WaitForTopLevelWindow("KMsgBox", kBoxMs, GetCurrentProcessId());
    if (box == nullptr) return nullptr;
    // A box counts only once it has exactly this many buttons: two for the disk question, one for
    // the write-failure message.
    const bool ready = WaitUntil(kBoxMs, [&] { return ListButtons(box).size() == buttons; });
    return ready ? box : nullptr;
}

bool Press(HWND box, const std::string& caption) {
    // Captions match exactly, '&' included; true only if the click goes through and the box then
    // disappears, false if no button has the caption.
    for (const ButtonInfo& b : ListButtons(box))
        if (b.caption == caption) return ClickButton(b.window) && WaitForWindowGone(box, kBoxMs);
    return false;
}

class UnpackBoxesFresh : public Unpack {
protected:
    void SetUp() override {
        // Runs only inside the fresh process that UnpackBoxes starts; elsewhere the suite is
        // skipped.
        if (!InFreshRun("UnpackBoxesFresh")) GTEST_SKIP() << "runs in a fresh process of UnpackBoxes";
        Unpack::SetUp();
    }

    // A 3-segment spanned set with its second segment moved aside.
    std::string SetWithoutSecond() {
        PackageSpec spec = Spec(3, 1500);
        spec.storeMode = kv::pack::StoreMode::StoreAll;
        spec.spanned = true;
        spec.segmentSize = 2048 + 1200;
        const std::vector<std::string> written = Build(spec);
        EXPECT_EQ(written.size(), 4u);
        second_ = spec.outputPath + ".002";
        aside_ = pkg_ + "\\aside";
        // With .002 gone, the unpacker must ask for disk 2 once .001 is done.
        EXPECT_TRUE(MoveFileA(second_.c_str(), aside_.c_str()));
        return spec.outputPath + ".001";
    }

    // Starts the unpacker on a worker thread.
    void Start(const std::string& first, bool forcePrompt) {
        // first and forcePrompt are captured by value because the lambda runs on the worker thread
        // after Start has returned.
        worker_ = std::make_unique<WorkerThread>([this, first, forcePrompt] {
            const kv::UnpackOutcome got = UnpackAsSetup(first, out_, forcePrompt, "", nullptr);
            result_ = got.result;
            crcOk_ = got.crcOk;
            engine_ = got.engineCommand;
        });
        ASSERT_TRUE(worker_->Started());
    }

    // False when no worker was started.
    bool Finished() { return worker_ && worker_->Wait(kRunMs); }

    void TearDown() override {
        // Any box left up is closed before the worker is dropped.
        EXPECT_TRUE(CloseTopLevelWindows("KMsgBox", GetCurrentProcessId(), kBoxMs));
        worker_.reset();
    }

    std::unique_ptr<WorkerThread> worker_;
    kv::UnpackResult result_ = kv::UnpackResult::Complete;
    bool crcOk_ = false;
    std::string engine_ = "unset";
    std::string second_, aside_;
};

TEST_F(UnpackBoxesFresh, AMissingSegmentIsAskedForByNumberAndOkGoesOn) {
    Start(SetWithoutSecond(), false);
    const HWND box = WaitForBox(2);
    ASSERT_NE(box, nullptr);
    const std::string text = BoxText(box);
    // The number replaces <DISK_NUM> and the <B> tags are absent from the text.
    EXPECT_NE(text.find("Please insert DISK #2 and press OK to continue"), std::string::npos) << text;
    EXPECT_EQ(text.find("<DISK_NUM>"), std::string::npos);
    // The segment is put back before OK so the retry finds it.
    ASSERT_TRUE(MoveFileA(aside_.c_str(), second_.c_str()));
    ASSERT_TRUE(Press(box, "&OK"));
    ASSERT_TRUE(Finished());
    // No box after the OK: .003 was found without a question.
    EXPECT_TRUE(TopLevelWindows("KMsgBox", GetCurrentProcessId()).empty());  // .003 was there
    EXPECT_TRUE(crcOk_);
    EXPECT_EQ(engine_, "Engine.exe*");
    ExpectFiles(3, 1500);
}

TEST_F(UnpackBoxesFresh, OkWithoutTheDiskAsksAgainAndCancelClearsTheEngine) {
    Start(SetWithoutSecond(), false);
    HWND box = WaitForBox(2);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Press(box, "&OK"));
    box = WaitForBox(2);  // the file is still missing: asked again
    ASSERT_NE(box, nullptr);
    EXPECT_NE(BoxText(box).find("DISK #2"), std::string::npos);
    ASSERT_TRUE(Press(box, "&Cancel"));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(result_, kv::UnpackResult::Cancelled);
    EXPECT_TRUE(crcOk_);  // as the first segment left it
    EXPECT_EQ(engine_, "");
    // Cancel keeps what segment 1 wrote and clears only the engine command.
    EXPECT_EQ(ReadWholeFile(Out("Engine.exe")), "MZ engine body");  // what segment 1 held stays
}

TEST_F(UnpackBoxesFresh, ForcePromptAsksEvenForASegmentThatIsThere) {
    const std::string first = SetWithoutSecond();
    // Every segment is present, yet forcePrompt must ask for disks 2 and 3.
    ASSERT_TRUE(MoveFileA(aside_.c_str(), second_.c_str()));
    Start(first, true);
    for (const char* disk : {"DISK #2", "DISK #3"}) {
        const HWND box = WaitForBox(2);
        ASSERT_NE(box, nullptr) << disk;
        EXPECT_NE(BoxText(box).find(disk), std::string::npos) << BoxText(box);
        ASSERT_TRUE(Press(box, "&OK"));
    }
    ASSERT_TRUE(Finished());
    EXPECT_EQ(engine_, "Engine.exe*");
    ExpectFiles(3, 1500);
}

// Entry names that try to leave the folder: patched into stored entries
// over placeholders of the same length (the builder refuses such names).
// Each is a failed write that ends its run; the message comes once per
// process.
TEST_F(UnpackBoxesFresh, NamesOutsideTheFolderAreFailedWritesThatEndTheRun) {
    // Each placeholder is as long as its name, e.g. "xxxe1.txt" and "..\e1.txt" are both 9
    // characters.
    const struct { const char* placeholder; const char* name; } names[] = {
        {"xxxe1.txt", "..\\e1.txt"}, {"xxxxe2.txt", "sub\\e2.txt"}, {"xxe3.txt", "C:e3.txt"},
        {"xxxxxxe4.txt", "..\\..\\e4.txt"}, {"xx", ".."}, {"xxe5.txt", "/e5.txt"}};
    // The sub folder exists, so "sub\e2.txt" is refused for its name and not for a missing folder.
    ASSERT_EQ(SHCreateDirectoryExA(nullptr, (out_ + "\\sub").c_str(), nullptr), ERROR_SUCCESS);
    // Only the first run's failure shows the message; the later runs must show none.
    bool first = true;
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        PackageSpec spec = Spec(0);
        spec.storeMode = kv::pack::StoreMode::StoreAll;
        spec.inputs.push_back({Input(n.placeholder, "evil"), ""});
        spec.inputs.push_back({Input("ok.txt", "fine"), ""});
        std::string bytes = ReadWholeFile(Build(spec)[0]);
        const size_t at = bytes.find(std::string("|") + n.placeholder + "|");
        ASSERT_NE(at, std::string::npos) << n.placeholder;
        // The name overwrites the placeholder just after its leading '|', keeping the header's
        // length.
        bytes.replace(at + 1, std::strlen(n.name), n.name);
        SkipChecksum(bytes);
        const std::string path = pkg_ + "\\names.exe";
        ASSERT_TRUE(WriteWholeFile(path, bytes));

        Start(path, false);
        if (first) {
            const HWND box = WaitForBox(1);
            ASSERT_NE(box, nullptr);
            const std::string text = BoxText(box);
            // The message shows the destination and the entry name joined as given, and the
            // entry's 4 bytes ("evil").
            EXPECT_NE(text.find(out_ + "\\..\\e1.txt"), std::string::npos) << text;
            EXPECT_NE(text.find("Unable to save Extracted File!"), std::string::npos) << text;
            EXPECT_NE(text.find("Data Size: \t4 Bytes"), std::string::npos) << text;
            ASSERT_TRUE(Press(box, "&OK"));
            first = false;
        }
        ASSERT_TRUE(Finished());
        // Later failures in this process show nothing.
        EXPECT_TRUE(TopLevelWindows("KMsgBox", GetCurrentProcessId()).empty());
        EXPECT_EQ(result_, kv::UnpackResult::WriteFailed);
        EXPECT_EQ(engine_, "");
        // Nothing after the refused entry was written.
        EXPECT_FALSE(FileExists(Out("ok.txt")));
        // Each run's worker is dropped before the next run starts a new one.
        worker_.reset();
    }
    EXPECT_FALSE(FileExists(dir_.File("out\\deeper\\e1.txt")));
    EXPECT_FALSE(FileExists(Out("sub\\e2.txt")));
    EXPECT_FALSE(FileExists(dir_.File("out\\e4.txt")));
    // Neither the drive-relative nor the root-relative name reached the current drive.
    EXPECT_FALSE(FileExists("C:e3.txt"));
    EXPECT_FALSE(FileExists("\\e5.txt"));
    EXPECT_EQ(ReadWholeFile(Out("e5.txt")), "");
}

TEST(UnpackBoxes, DiskQuestionsAndTheWriteFailureMessage) {
    // Runs the UnpackBoxesFresh suite in a new process with 300000 ms for the whole suite.
    EXPECT_TRUE(RunSuiteInFreshProcess("UnpackBoxesFresh", 300000));
}

}  // namespace
