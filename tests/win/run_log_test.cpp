// The run log file under Windows: the plain agent and its X_ copy write
// the same file at the same time, and no line may be lost or overwritten.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

#include "harness/harness.h"
#include "util/trace/run_log.h"

namespace kv::test {
namespace {

struct Writer {
    std::string path;
    char tag = 'a';
    int lines = 0;
};

DWORD WINAPI WriteLines(void* param) {
    const auto* w = static_cast<const Writer*>(param);
    for (int i = 0; i < w->lines; ++i) AppendLogFile(w->path, std::string(1, w->tag) + std::to_string(i) + "\r\n");
    return 0;
}

TEST(RunLogFile, WritersAtTheSameTimeLoseNoLine) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string path = dir.File("X_Agent.log");
    constexpr int kLines = 400;
    Writer writers[] = {{path, 'a', kLines}, {path, 'b', kLines}, {path, 'c', kLines}};
    HANDLE threads[3] = {};
    for (int i = 0; i < 3; ++i) {
        threads[i] = CreateThread(nullptr, 0, WriteLines, &writers[i], 0, nullptr);
        ASSERT_NE(threads[i], nullptr);
    }
    ASSERT_EQ(WaitForMultipleObjects(3, threads, TRUE, 120000), WAIT_OBJECT_0);
    for (HANDLE t : threads) CloseHandle(t);

    const std::string text = ReadWholeFile(path);
    std::set<std::string> seen;
    size_t count = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "a line without its end";
        seen.insert(text.substr(start, end - start));
        ++count;
        start = end + 2;
    }
    EXPECT_EQ(count, size_t(3 * kLines));
    EXPECT_EQ(seen.size(), size_t(3 * kLines));
}

}  // namespace
}  // namespace kv::test
