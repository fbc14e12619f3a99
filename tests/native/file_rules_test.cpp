// The pure rules behind the file helpers: how a text is cut into write
// calls, which path the free-space query is asked about, and the
// self-delete script.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "util/files/delete_self.h"
#include "util/files/disk_free.h"
#include "util/files/file_write.h"

using namespace kv;

namespace {

// 1024 × 1024 bytes; the chunk sizes below are tenths of multiples of it, floored, e.g. 2 MiB / 10
// = 209715.
constexpr size_t MiB = 1048576;

// Records every write call; writes at most `limit` bytes per call, and
// nothing from call number `failAt` (1-based) on.
struct RecordingWriter {
    // SIZE_MAX lets each call write all it is given; a smaller limit forces short writes.
    size_t limit = SIZE_MAX;
    // Zero turns failure off; with 4, calls 1 to 3 write, and call 4 and every later one return 0
    // while still being recorded.
    size_t failAt = 0;
    std::vector<size_t> calls;
    std::string out;
    // The requested size is recorded before the failure check, so calls lists what WriteWholeText
    // asked for, not what was written; only the written bytes reach out.
    size_t operator()(const char* p, size_t n) {
        calls.push_back(n);
        if (failAt != 0 && calls.size() >= failAt) return 0;
        const size_t w = n < limit ? n : limit;
        out.append(p, w);
        return w;
    }
};

// Runs of equal sizes: {209715, 10}, {2, 1}.
std::vector<std::pair<size_t, int>> Runs(const std::vector<size_t>& sizes) {
    std::vector<std::pair<size_t, int>> runs;
    for (size_t s : sizes) {
        // Only adjacent equal sizes merge, so {5, 5, 3, 5} gives three runs and the order of the
        // calls stays visible.
        if (!runs.empty() && runs.back().first == s) {
            ++runs.back().second;
        } else {
            runs.push_back({s, 1});
        }
    }
    return runs;
}

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // Letters cycle with step 7 mod 26, and the i / 4093 term shifts the cycle once every 4093
    // bytes, so chunks from different offsets differ and a misplaced or repeated chunk makes out
    // differ from the text.
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 + i / 4093) % 26);
    return s;
}

TEST(WriteChunks, ChunkSizeRule) {
    // The table pins the rule: a tenth of the size, floored, but at least 1024 bytes (or the whole
    // size when smaller) and at most 1 MiB; 10249 / 10 = 1024 while 10250 / 10 = 1025, and 40 MiB
    // stays at 1 MiB.
    const std::pair<size_t, size_t> cases[] = {
        {0, 0},        {500, 500},           {1024, 1024},       {10240, 1024},
        {10249, 1024}, {10250, 1025},        {2 * MiB, 209715},  {10 * MiB, MiB},
        {10 * MiB + 9, MiB}, {40 * MiB, MiB},
    };
    for (const auto& c : cases) EXPECT_EQ(WriteChunkSize(c.first), c.second) << c.first;
}

TEST(WriteChunks, CallsPerTextSize) {
    struct Case {
        size_t size;
        std::vector<std::pair<size_t, int>> runs;
    };
    // Each run is {call size, count}: 2 MiB splits into ten calls of 209715 = 2097150 bytes and
    // one for the 2 left; exactly 1 MiB goes out in one call, while one byte more gives ten calls
    // of 104857 and one of 7; an empty text makes no call.
    const Case cases[] = {
        {10 * MiB, {{MiB, 10}}},
        {2 * MiB, {{209715, 10}, {2, 1}}},
        {MiB, {{MiB, 1}}},
        {MiB + 1, {{104857, 10}, {7, 1}}},
        {25 * MiB + 3, {{MiB, 25}, {3, 1}}},
        {5, {{5, 1}}},
        {0, {}},
    };
    for (const Case& c : cases) {
        const std::string data = Pattern(c.size);
        RecordingWriter w;
        EXPECT_EQ(WriteWholeText(data, w), c.size) << c.size;
        EXPECT_EQ(Runs(w.calls), c.runs) << c.size;
        EXPECT_TRUE(w.out == data) << c.size;  // in order, nothing lost
    }
}

TEST(WriteChunks, StopsAtTheFirstCallThatWritesNothing) {
    const std::string data = Pattern(2 * MiB);
    RecordingWriter w;
    // Calls 1 to 3 write 3 × 209715 = 629145 bytes; call 4 writes nothing, the total stops there
    // and no fifth call is made.
    w.failAt = 4;
    EXPECT_EQ(WriteWholeText(data, w), 3 * 209715u);
    EXPECT_EQ(w.calls.size(), 4u);
    EXPECT_TRUE(w.out == data.substr(0, 3 * 209715));
}

TEST(WriteChunks, ShortWritesContinueWhereTheyStopped) {
    const std::string data = Pattern(3 * MiB);
    RecordingWriter w;
    // 100000 is below the chunk size of 3 MiB / 10 = 314572, so every chunk needs several calls,
    // each asking only for what is left of it.
    w.limit = 100000;
    EXPECT_EQ(WriteWholeText(data, w), data.size());
    EXPECT_TRUE(w.out == data);
    for (size_t n : w.calls) EXPECT_LE(n, WriteChunkSize(data.size()));
}

TEST(DiskFreePath, QueryPathTable) {
    struct Case {
        const char* path;
        bool extended;
        const char* query;
    };
    // With extended set, the query path is the drive plus its first folder, trailing backslash
    // dropped and slashes turned into backslashes; without it, the upper-cased drive root; a bare
    // letter or "c:" becomes the root, and a drive-relative text keeps its form up to its first
    // backslash.
    const Case cases[] = {
        {"D:/Data/X", true, "D:\\Data"},
        {"D:/Data/X", false, "D:\\"},
        {"", true, ""},
        {"", false, ""},
        {"c:", true, "C:\\"},
        {"d", true, "D:\\"},
        {"C:\\", true, "C:\\"},
        {"C:\\Temp", true, "C:\\Temp"},
        {"C:\\Temp\\", true, "C:\\Temp"},
        {"C:\\Temp\\Sub\\Deeper", true, "C:\\Temp"},
        {"c:\\temp\\sub", false, "C:\\"},
        {"e:relative\\x", true, "e:relative"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiskFreeQueryPath(c.path, c.extended), c.query) << c.path << " " << c.extended;
    }
}

TEST(DiskFreePath, DriveRoot) {
    // The letter is upper-cased and ":\" appended; a lone letter is enough, and an empty path
    // gives an empty root.
    EXPECT_EQ(DriveRootOf("x:\\a\\b"), "X:\\");
    EXPECT_EQ(DriveRootOf("q"), "Q:\\");
    EXPECT_EQ(DriveRootOf(""), "");
}

TEST(SelfDeleteScript, LinesWithAndWithoutTheFolder) {
    const std::string prog = "C:\\My App\\setup.exe";
    const std::string folder = "C:\\My App";
    const std::string batch = "C:\\Temp\\_DEL_ME_.BAT";
    // The fourth argument is the quote put around each path; the script loops until the program is
    // gone, removes the folder only when the last argument is true, deletes itself last and ends
    // every line with CRLF.
    EXPECT_EQ(SelfDeleteScript(prog, folder, batch, "\"", true),
              ":START\r\n"
              "DEL \"C:\\My App\\setup.exe\"\r\n"
              "IF exist \"C:\\My App\\setup.exe\" GOTO START\r\n"
              "RD \"C:\\My App\"\r\n"
              "DEL \"C:\\Temp\\_DEL_ME_.BAT\"\r\n");
    EXPECT_EQ(SelfDeleteScript(prog, folder, batch, "\"", false),
              ":START\r\n"
              "DEL \"C:\\My App\\setup.exe\"\r\n"
              "IF exist \"C:\\My App\\setup.exe\" GOTO START\r\n"
              "DEL \"C:\\Temp\\_DEL_ME_.BAT\"\r\n");
}

TEST(SelfDeleteScript, ShortNamesGoUnquoted) {
    // An empty quote string leaves each path bare, as suits short names without blanks.
    EXPECT_EQ(SelfDeleteScript("C:\\MYAPP~1\\SETUP.EXE", "C:\\MYAPP~1", "C:\\TEMP\\_DEL_ME_.BAT", "", true),
              ":START\r\n"
              "DEL C:\\MYAPP~1\\SETUP.EXE\r\n"
              "IF exist C:\\MYAPP~1\\SETUP.EXE GOTO START\r\n"
              "RD C:\\MYAPP~1\r\n"
              "DEL C:\\TEMP\\_DEL_ME_.BAT\r\n");
}

}  // namespace
