/*
 * Checks the trace channel. TraceWrite and TraceLine fill a buffer of TraceBufferSize (128) bytes,
 * which goes to the sink whenever it fills, at the end of each TraceLine, or on TraceFlush. The
 * buffer is emptied before each hand-over, so a sink that throws or traces again never sees its
 * chunk twice. SetTraceSinkForTests installs a sink that catches the chunks. The file also checks
 * line-end normalizing, escaping a chunk into atom text and back, and appending to a debug file.
 */
#include "util/trace/trace_channel.h"
#include "util/trace/trace_channel_posix.h"
#include "util/trace/trace_protocol.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Collects every chunk the sender dispatches while it lives.
class ChunkRecorder {
public:
    ChunkRecorder() {
        // Flushing before the sink is swapped sends any pending text to the previous sink, not
        // into chunks.
        kv::TraceFlush();  // nothing left over from an earlier test
        kv::SetTraceSinkForTests([this](std::string_view c) { chunks.emplace_back(c); });
    }
    // The sink captures this, so it is removed before the recorder and its chunks go away.
    ~ChunkRecorder() { kv::SetTraceSinkForTests(nullptr); }
    ChunkRecorder(const ChunkRecorder&) = delete;
    ChunkRecorder& operator=(const ChunkRecorder&) = delete;
    std::vector<std::string> chunks;
};

TEST(TraceChannel, LinesReachTheSenderInChunksOfTheBufferSize) {
    // With 128-byte chunks, s128 fills one chunk exactly and s127 leaves room for the "\r" only.
    // s300 gives two full chunks and 44 bytes with the line end.
    const std::string s127(127, 'a'), s128(128, 'b'), s300 = std::string(128, 'x') + std::string(128, 'y') + std::string(44, 'z');
    struct Case { std::string line; std::vector<std::string> chunks; } cases[] = {
        {"", {"\r\n"}},
        {"abc", {"abc\r\n"}},
        // The line end itself may be split between two chunks.
        {s127, {s127 + "\r", "\n"}},
        {s128, {s128, "\r\n"}},
        {s300, {std::string(128, 'x'), std::string(128, 'y'), std::string(44, 'z') + "\r\n"}},
    };
    for (const auto& c : cases) {
        ChunkRecorder rec;
        kv::TraceLine(c.line);
        EXPECT_EQ(rec.chunks, c.chunks) << "line of " << c.line.size();
    }
}

TEST(TraceChannel, WriteWithoutLineEndWaitsForFlush) {
    ChunkRecorder rec;
    kv::TraceWrite("ab");
    kv::TraceWrite("cd");
    EXPECT_TRUE(rec.chunks.empty());
    kv::TraceFlush();
    kv::TraceFlush();  // an empty buffer sends nothing
    EXPECT_EQ(rec.chunks, std::vector<std::string>{"abcd"});
}

TEST(TraceChannel, FullBufferIsSentWithoutFlush) {
    ChunkRecorder rec;
    kv::TraceWrite(std::string(100, 'a'));
    kv::TraceWrite(std::string(60, 'b'));
    ASSERT_EQ(rec.chunks.size(), 1u);
    // Of 100 + 60 bytes, the first 128 go out as soon as the buffer fills; the other 32 wait for
    // the flush.
    EXPECT_EQ(rec.chunks[0], std::string(100, 'a') + std::string(28, 'b'));
    kv::TraceFlush();
    ASSERT_EQ(rec.chunks.size(), 2u);
    EXPECT_EQ(rec.chunks[1], std::string(32, 'b'));
}

TEST(TraceChannel, TheBufferIsClearedBeforeTheDispatch) {
    // A dispatch that does not come back (here: it throws) has taken its
    // chunk along; the next line is not sent behind it a second time.
    int calls = 0;
    kv::TraceFlush();
    kv::SetTraceSinkForTests([&](std::string_view) {
        ++calls;
        throw std::runtime_error("viewer gone");
    });
    // The throw passes out of TraceLine after one call, and the next recorder sees only "next", so
    // "lost" was not kept for a resend.
    EXPECT_THROW(kv::TraceLine("lost"), std::runtime_error);
    EXPECT_EQ(calls, 1);
    kv::SetTraceSinkForTests(nullptr);

    ChunkRecorder rec;
    kv::TraceLine("next");
    EXPECT_EQ(rec.chunks, std::vector<std::string>{"next\r\n"});
}

TEST(TraceChannel, TextWrittenDuringDispatchStartsANewChunk) {
    // The Win32 dispatcher sends a message; a handler that runs meanwhile
    // may write a trace line of its own.
    std::vector<std::string> chunks;
    bool nested = false;
    kv::TraceFlush();
    kv::SetTraceSinkForTests([&](std::string_view c) {
        chunks.emplace_back(c);
        if (!nested) {
            nested = true;
            kv::TraceLine("inner");
        }
    });
    kv::TraceLine("outer");
    kv::SetTraceSinkForTests(nullptr);
    // The inner line becomes a chunk of its own after the outer one, not text added to it.
    EXPECT_EQ(chunks, (std::vector<std::string>{"outer\r\n", "inner\r\n"}));
}

TEST(NormalizeLineEnds, Table) {
    // A lone \r or \n becomes \r\n and an existing \r\n stays. "\n\r" counts as two line ends, and
    // a zero byte also becomes a line end.
    struct Case { std::string in, out; } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\r\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\nb", "a\r\nb"},
        {"\n\r", "\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"\r\n\r\n", "\r\n\r\n"},
        {"a\n\nb\r", "a\r\n\r\nb\r\n"},
        {"a\0b"s, "a\r\nb"},
    };
    for (const auto& c : cases) EXPECT_EQ(kv::NormalizeLineEnds(c.in), c.out) << c.in;
}

TEST(TraceAtomText, EscapesOnlyWhatTheAtomTableWouldMisread) {
    // Only a leading '#' that stands alone or is followed by a digit, or a leading \x01, gets a
    // \x01 prefix. "#abc" and a '#' after the start pass unchanged.
    struct Case { std::string chunk, atomText; } cases[] = {
        {"abc\r\n", "abc\r\n"},
        {"#", "\x01#"},
        {"#123", "\x01#123"},
        {"#0042", "\x01#0042"},
        {"#7 items\r\n", "\x01#7 items\r\n"},
        {"#abc", "#abc"},
        {"a#123", "a#123"},
        {"\x01x", "\x01\x01x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string sent = kv::TraceChunkToAtomText(c.chunk);
        EXPECT_EQ(sent, c.atomText) << c.chunk;
        EXPECT_EQ(std::string(kv::TraceAtomTextToChunk(sent)), c.chunk) << c.chunk;
        // At most one escape byte is added, so the atom text is never more than one byte longer
        // than a full chunk.
        EXPECT_LE(sent.size(), kv::TraceBufferSize + 1);
    }
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AppendDebugFile, CreatesThenAppends) {
    char dir[] = "/tmp/kdebug_test_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/_kdebug.txt";
    EXPECT_TRUE(kv::AppendDebugFile(path, "one\r\n"));
    // An empty append still succeeds.
    EXPECT_TRUE(kv::AppendDebugFile(path, ""));
    EXPECT_TRUE(kv::AppendDebugFile(path, "two\r\n"));
    EXPECT_EQ(ReadAll(path), "one\r\ntwo\r\n");
    // A missing folder is not created, so the append fails.
    EXPECT_FALSE(kv::AppendDebugFile(std::string(dir) + "/missing/_kdebug.txt", "x"));
    std::remove(path.c_str());
    rmdir(dir);
}

}  // namespace
