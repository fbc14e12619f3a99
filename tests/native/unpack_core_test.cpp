// The unpacker's portable half: names, entry decoding, inflating, block
// framing and the agent copy's bytes.
#include "package/unpack.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <string>
#include <vector>

#include "pack_test_util.h"

namespace kv {
namespace {

using testing::FakePe;
using testing::Get32;
using testing::Put32;

// Counts Pump calls, which the tests use to measure buffer growth and read pieces, and keeps a
// copy of each entry handed out.
class CountingVisitor : public BlockVisitor {
public:
    void Pump() override { ++pumps; }
    void OnFileEntry(FileEntry& e) override { entries.push_back(e); }
    int pumps = 0;
    std::vector<FileEntry> entries;
};

std::string Deflate(const std::string& in, int level = 9) {
    // compressBound gives the most room compress2 may need. n comes back as the real size and the
    // string is cut to it. Level 0 wraps stored deflate blocks in a zlib frame.
    uLongf n = compressBound(uLong(in.size()));
    std::string out(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(in.data()),
                        uLong(in.size()), level),
              Z_OK);
    out.resize(n);
    return out;
}

// The whole stream inflated into a fresh buffer; a failure is reported.
std::string InflatedText(const std::string& packed, size_t limit, BlockVisitor& v) {
    std::string buffer;
    const kv::Inflated r = InflateBlockInto(packed, limit, v, buffer);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.error, "");
    // Only the first r.length bytes are the result, because a buffer may be longer than the stream
    // it last received.
    return r.ok ? buffer.substr(0, r.length) : std::string();
}

// Why the stream did not inflate into `buffer`; a success is reported.
std::string InflateError(const std::string& packed, size_t limit, BlockVisitor& v, std::string& buffer) {
    // The buffer is the caller's, so a failure can be tested on a buffer already grown by earlier
    // entries.
    const kv::Inflated r = InflateBlockInto(packed, limit, v, buffer);
    EXPECT_FALSE(r.ok);
    return r.error;
}

std::string InflateError(const std::string& packed, size_t limit, BlockVisitor& v) {
    std::string buffer;
    return InflateError(packed, limit, v, buffer);
}

std::string Block(int32_t length, const std::string& bytes) {
    std::string b(4, '\0');
    // A block is a four-byte signed length followed by its bytes. The tests use a positive length
    // for a compressed block and a negative one for a stored block.
    Put32(b, 0, uint32_t(length));
    return b + bytes;
}

std::string Repeated(size_t n) {
    std::string s;
    while (s.size() < n) s += "abcdefghij0123456789";
    s.resize(n);
    return s;
}

// ---- Segment names ----------------------------------------------------------

TEST(UnpackNames, BaseNameDropsOnlyAFinalFirstSegmentSuffix) {
    // Only a final ".001" is dropped. ".002", and a ".001" that is not last, both stay, and ".001"
    // alone leaves an empty base.
    const struct { const char* path; const char* base; } cases[] = {
        {"D:\\setup.exe.001", "D:\\setup.exe"},
        {"D:\\setup.exe", "D:\\setup.exe"},
        {"D:\\setup.001.001", "D:\\setup.001"},
        {"D:\\setup.exe.002", "D:\\setup.exe.002"},
        {".001", ""},
        {"001", "001"},
    };
    for (const auto& c : cases) EXPECT_EQ(SegmentBaseName(c.path), c.base) << c.path;
}

TEST(UnpackNames, FurtherSegmentsCarryAtLeastThreeDigits) {
    // Numbers are padded to three digits; 1000 needs four and is written as is.
    const struct { int n; const char* name; } cases[] = {
        {2, "D:\\setup.exe.002"}, {12, "D:\\setup.exe.012"}, {999, "D:\\setup.exe.999"}, {1000, "D:\\setup.exe.1000"}};
    for (const auto& c : cases) EXPECT_EQ(SegmentFileName("D:\\setup.exe", c.n), c.name);
}

TEST(UnpackNames, DiskPromptReplacesEveryMarkerInAnyCase) {
    // The marker matches in any case, and every occurrence is replaced, not only the first.
    EXPECT_EQ(DiskPromptText("Please insert <B>DISK #<DISK_NUM></B> and press OK", 3),
              "Please insert <B>DISK #3</B> and press OK");
    EXPECT_EQ(DiskPromptText("<disk_num>/<Disk_Num>", 12), "12/12");
    EXPECT_EQ(DiskPromptText("no marker", 2), "no marker");
}

TEST(UnpackNames, AgentCopyOnlyFromProgramFiles) {
    // A carrier ends in ".exe" or ".exe.001" in any case; a later segment such as ".002" or
    // another suffix is refused.
    const struct { const char* path; bool carrier; } cases[] = {
        {"C:\\a\\Setup.exe", true}, {"C:\\a\\SETUP.EXE", true}, {"C:\\a\\setup.Exe.001", true},
        {"C:\\a\\setup.exe.002", false}, {"C:\\a\\setup.bin", false}, {"C:\\a\\setup.001", false},
        {"C:\\a\\exe", false}};
    for (const auto& c : cases) EXPECT_EQ(IsAgentCarrier(c.path), c.carrier) << c.path;
}

TEST(UnpackNames, OnlyPlainFileNamesMayBeWritten) {
    // Refused are names that are empty or only dots and blanks, any separator, a drive or stream
    // colon, the characters <>"|?*, and control bytes. Device names such as CON, NUL, AUX, PRN,
    // COM1 and LPT9 are refused with or without an extension, even with a blank before the dot.
    // CONSOLE, COM and COM10 pass, as do non-ASCII bytes.
    const struct { const char* name; bool plain; } cases[] = {
        {"Engine.exe", true}, {"readme", true}, {"a b.txt", true}, {".hidden", true}, {"x..y", true},
        {"\xE4\xF6.txt", true},
        {"", false}, {".", false}, {"..", false}, {"...", false}, {". .", false},
        {"..\\evil.exe", false}, {"../evil.exe", false}, {"sub\\file.txt", false}, {"sub/file.txt", false},
        {"C:evil.exe", false}, {"C:\\Windows\\evil.exe", false}, {"\\\\server\\share\\x", false},
        {"file.txt:stream", false}, {"a<b", false}, {"a>b", false}, {"a\"b", false}, {"a|b", false},
        {"a?b", false}, {"a*b", false}, {"tab\there", false}, {"del\x7f", false},
        {"CON", false}, {"con.txt", false}, {"NUL", false}, {"Aux.dat", false}, {"prn", false},
        {"COM1", false}, {"lpt9.log", false}, {"CON .txt", false}, {"CONSOLE", true}, {"COM", true},
        {"COM10", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << "'" << c.name << "'";
}

// ---- File entries -----------------------------------------------------------

TEST(UnpackEntry, DecodesHeaderNameDateAndEngineMark) {
    // The payload is "|name|date|", a zero byte, then content, and only the first zero byte
    // splits, so content may hold more. The date is read as an unsigned 32-bit value kept as
    // int32: 4294967295 becomes -1, while 4294967296, non-digits and an empty field give 0. A '*'
    // in the name field marks the engine: the name is the part before the star and the command is
    // the whole field. A star in the date field marks it with the whole header as command. An
    // entry is not kept without a header or a zero byte.
    const struct {
        std::string payload;
        bool kept;
        const char* name;
        int32_t date;
        std::string content;
        const char* engine;  // nullptr: no mark
    } cases[] = {
        {std::string("|Engine.exe*|1234|\0MZ", 21), true, "Engine.exe", 1234, "MZ", "Engine.exe*"},
        {std::string("|Setup.exe*/Q|5|\0x", 18), true, "Setup.exe", 5, "x", "Setup.exe*/Q"},
        {std::string("|a.txt|0|\0hello", 15), true, "a.txt", 0, "hello", nullptr},
        {std::string("|a.txt||\0", 9), true, "a.txt", 0, "", nullptr},
        {std::string("|a.txt|x12|\0", 12), true, "a.txt", 0, "", nullptr},
        {std::string("|a.txt|4294967295|\0", 19), true, "a.txt", -1, "", nullptr},
        {std::string("|a.txt|4294967296|\0", 19), true, "a.txt", 0, "", nullptr},
        {std::string("|a.txt|1*|\0z", 12), true, "a.txt", 0, "z", "|a.txt|1*|"},
        {std::string("|b|7|\0a\0b\0", 10), true, "b", 7, std::string("a\0b\0", 4), nullptr},
        {std::string("\0content", 8), false, "", 0, "", nullptr},
        {std::string("no zero byte"), false, "", 0, "", nullptr},
        {std::string(), false, "", 0, "", nullptr},
    };
    for (const auto& c : cases) {
        FileEntry e;
        ASSERT_EQ(DecodeFileEntry(c.payload, e), c.kept) << c.payload;
        if (!c.kept) continue;
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.date, c.date) << c.payload;
        EXPECT_EQ(e.content, c.content) << c.payload;
        EXPECT_EQ(e.marksEngine, c.engine != nullptr) << c.payload;
        if (c.engine != nullptr) EXPECT_EQ(e.engineCommand, c.engine);
    }
}

// The engine starts as folder + "\\" + its program name: only a plain file
// name keeps it inside the folder.
TEST(UnpackEntry, EngineProgramNamesAndWhichKeepInsideTheFolder) {
    // The program name is the command up to its first star, trimmed of blanks, or the whole
    // command when there is no star. A header-shaped command keeps its bars and fails
    // IsPlainFileName, as do names with separators, a drive, a device name, only dots, or nothing
    // at all.
    const struct {
        const char* command;
        const char* program;
        bool plain;
    } cases[] = {
        {"Engine.exe*", "Engine.exe", true},
        {"Setup.exe* /Q", "Setup.exe", true},
        {" Setup.exe *", "Setup.exe", true},
        {"Engine.exe", "Engine.exe", true},  // no star: the whole command
        {"..\\x.exe*", "..\\x.exe", false},
        {"sub\\x.exe*", "sub\\x.exe", false},
        {"C:\\Windows\\x.exe*", "C:\\Windows\\x.exe", false},
        {"\\\\server\\share\\x.exe*", "\\\\server\\share\\x.exe", false},
        {"|readme.txt|*2345|", "|readme.txt|", false},  // a star in a later field: the header
        {"|a.txt|1*|", "|a.txt|1", false},
        {"*", "", false},
        {"NUL*", "NUL", false},
        {"..*", "..", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EngineProgramName(c.command), c.program) << c.command;
        EXPECT_EQ(IsPlainFileName(EngineProgramName(c.command)), c.plain) << c.command;
    }
}

// ---- Inflating --------------------------------------------------------------

TEST(UnpackInflate, RoundTripsAcrossBufferGrowth) {
    // Sizes around the 256-byte grain and far beyond the packed size, so
    // the buffer grows many times.
    for (size_t n : {size_t(0), size_t(1), size_t(255), size_t(256), size_t(257), size_t(70000), size_t(3000000)}) {
        const std::string plain = Repeated(n);
        CountingVisitor v;
        EXPECT_EQ(InflatedText(Deflate(plain), 0, v), plain) << n;
        // Only the large sizes must have grown the buffer, and each growth calls Pump.
        if (n >= 70000) EXPECT_GT(v.pumps, 0) << n;
    }
    const std::string noise = testing::FakePe(100000);
    CountingVisitor v;
    // Level 0 gives a stream of stored deflate blocks, a second path through the inflater.
    EXPECT_EQ(InflatedText(Deflate(noise, 0), 0, v), noise);
}

TEST(UnpackInflate, GrowthIsGeometric) {
    // 3 MB from a packed stream of a few KB: growing by the packed length
    // would take hundreds of rounds; doubling takes about a dozen.
    const std::string plain = Repeated(3000000);
    const std::string packed = Deflate(plain);
    CountingVisitor v;
    ASSERT_EQ(InflatedText(packed, 0, v).size(), plain.size());
    // For scale: doubling from 256 bytes passes 3000000 after 14 steps (256 × 2^14 = 4194304),
    // well under the bound of 24.
    EXPECT_LT(v.pumps, 24);
}

TEST(UnpackInflate, AKeptBufferServesLaterEntriesWhole) {
    // Large, small, empty, large again through one buffer: each result is
    // exactly its own stream's, and once the largest has been seen the
    // buffer no longer grows (no pump marks a growth).
    std::string buffer;
    CountingVisitor first;
    const std::string large = Repeated(3000000);
    const kv::Inflated whole = InflateBlockInto(Deflate(large), 0, first, buffer);
    ASSERT_TRUE(whole.ok) << whole.error;
    ASSERT_EQ(whole.length, large.size());
    EXPECT_GT(first.pumps, 0);
    // compare checks just the first large.size() bytes, since the buffer may be longer than the
    // result.
    EXPECT_EQ(buffer.compare(0, large.size(), large), 0);
    for (size_t n : {size_t(70000), size_t(1), size_t(0), size_t(3000000)}) {
        // Each size gets its own letter, so bytes left over from an earlier entry would show as a
        // mismatch.
        const std::string plain(n, char('a' + n % 26));  // unlike the bytes left before it
        CountingVisitor v;
        const kv::Inflated got = InflateBlockInto(Deflate(plain), 0, v, buffer);
        EXPECT_TRUE(got.ok) << n;
        EXPECT_EQ(std::string(buffer, 0, got.length), plain) << n;
        // Zero pumps, because the buffer kept from the first 3000000-byte entry is large enough
        // for each later one, the second 3000000 included.
        EXPECT_EQ(v.pumps, 0) << n;
    }
    // The room left by the large entries does not lift a limit.
    CountingVisitor v;
    EXPECT_EQ(InflateError(Deflate(Repeated(100000)), 50000, v, buffer), "inflated entry exceeds the size limit");
    const kv::Inflated within = InflateBlockInto(Deflate(Repeated(100000)), 200000, v, buffer);
    EXPECT_TRUE(within.ok);
    EXPECT_EQ(within.length, 100000u);
}

TEST(UnpackInflate, DamagedStreamsFailWithZlibsText) {
    const std::string good = Deflate(Repeated(5000));
    std::string badHeader = good;
    // Flipping 0x40 in the first byte makes the zlib header's check fail. The last byte belongs to
    // the Adler-32 sum, so flipping it leaves the data intact but fails the data check.
    badHeader[0] = char(badHeader[0] ^ 0x40);
    std::string badData = good;
    badData[good.size() / 2] = char(badData[good.size() / 2] ^ 0xFF);
    std::string badCheck = good;
    badCheck[good.size() - 1] = char(badCheck[good.size() - 1] ^ 0x01);
    const struct { std::string packed; const char* text; } cases[] = {
        {badHeader, "incorrect header check"},
        {badCheck, "incorrect data check"},
        {good.substr(0, good.size() / 2), "buffer error"},
        {std::string(), "buffer error"},
        {badData, nullptr},  // some zlib complaint, whichever it finds first
    };
    for (const auto& c : cases) {
        CountingVisitor v;
        const std::string error = InflateError(c.packed, 0, v);
        EXPECT_NE(error, "") << (c.text ? c.text : "data");
        if (c.text != nullptr) EXPECT_EQ(error, c.text);
    }
}

TEST(UnpackInflate, LimitRefusesLargerResults) {
    const std::string packed = Deflate(Repeated(100000));
    CountingVisitor v;
    // The limit caps the whole inflated result: 100000 bytes are refused under 50000 and accepted
    // under 200000.
    EXPECT_EQ(InflateError(packed, 50000, v), "inflated entry exceeds the size limit");
    EXPECT_EQ(InflatedText(packed, 200000, v).size(), 100000u);
}

// ---- Blocks -----------------------------------------------------------------

// A source that claims more bytes than it can give (a file that shrank).
class ShrunkSource final : public ByteSource {
public:
    ShrunkSource(std::string bytes, uint64_t claimed) : inner_(std::move(bytes)), claimed_(claimed) {}
    // Size reports the claimed length, while ReadAt serves only the real bytes, so reads near the
    // end come back short.
    uint64_t Size() const override { return claimed_; }
    size_t ReadAt(uint64_t offset, void* dst, size_t n) const override { return inner_.ReadAt(offset, dst, n); }

private:
    MemorySource inner_;
    uint64_t claimed_;
};

TEST(UnpackBlocks, ReadsInPiecesAndKeepsTheSign) {
    const std::string body = FakePe(200000);
    for (int32_t sign : {1, -1}) {
        // The same body is framed with a positive and then a negative length. The sign decides
        // Compressed() and the bytes read are the same either way; "tail" after the block is left
        // unread.
        const MemorySource src(Block(sign * int32_t(body.size()), body) + "tail");
        CountingVisitor v;
        RawBlock b;
        ASSERT_EQ(ReadBlock(src, 0, src.Size(), b, v), BlockStatus::Ok);
        EXPECT_EQ(b.Compressed(), sign > 0);
        EXPECT_EQ(b.bytes, body);
        EXPECT_EQ(v.pumps, 4);  // 200000 bytes in pieces of 65536
    }
}

TEST(UnpackBlocks, LengthsPastTheEndAreRefusedBeforeAnyAllocation) {
    // Each length is checked against the bytes left after the four-byte prefix: 10 fits 10 bytes
    // with either sign, 11 does not. INT32_MIN has magnitude 2^31, which no int32 can hold once
    // negated, and it is refused before allocation like the other huge lengths.
    const struct { int32_t length; size_t have; BlockStatus status; } cases[] = {
        {10, 10, BlockStatus::Ok},
        {-10, 10, BlockStatus::Ok},
        {0, 0, BlockStatus::Ok},
        {11, 10, BlockStatus::PastEnd},
        {-11, 10, BlockStatus::PastEnd},
        {INT32_MAX, 10, BlockStatus::PastEnd},
        {INT32_MIN, 10, BlockStatus::PastEnd},
        {INT32_MIN + 1, 10, BlockStatus::PastEnd},
    };
    for (const auto& c : cases) {
        const MemorySource src(Block(c.length, std::string(c.have, 'x')));
        CountingVisitor v;
        RawBlock b;
        EXPECT_EQ(ReadBlock(src, 0, src.Size(), b, v), c.status) << c.length;
    }
    const MemorySource three(std::string(3, '\0'));
    CountingVisitor v;
    RawBlock b;
    // Three bytes cannot hold the length prefix, and offset 5 lies past a three-byte source.
    EXPECT_EQ(ReadBlock(three, 0, three.Size(), b, v), BlockStatus::PastEnd);
    EXPECT_EQ(ReadBlock(three, 5, three.Size(), b, v), BlockStatus::PastEnd);
}

TEST(UnpackBlocks, AFileThatGivesLessIsAShortReadNotAWait) {
    // The source claims 100004 bytes, exactly the prefix plus 100000, but holds only 70004. The
    // framing check passes, and the missing bytes show up as a short read.
    const ShrunkSource src(Block(100000, std::string(70000, 'x')), 100004);
    CountingVisitor v;
    RawBlock b;
    EXPECT_EQ(ReadBlock(src, 0, src.Size(), b, v), BlockStatus::ShortRead);
}

// ---- Agent copy -------------------------------------------------------------

TEST(UnpackAgentCopy, UnsignedImageWithAgentTrailer) {
    std::string image = FakePe(1024);
    // Offsets 248 and 252 hold the high and low halves of the recorded package end. A nonzero low
    // half here shows that the copy clears it.
    Put32(image, 248, 0);
    Put32(image, 252, 0x12345678);
    TPackTrailer t;
    t.Byte0 = 1;
    t.HeaderCount = 2;
    t.PackageStart = 1000;
    t.FilesCount = 25;
    t.Magic = kPackMagic;
    t.Checksum = 1234;
    t.Opaque = {1, 2, 3, 4, 5, 6, 7, 8};
    t.InstallAgent = 1;
    // The input says 70, while the copy gets a 74-byte trailer whose last four bytes record that
    // size.
    t.TrailerSize = 70;
    const std::string copy = AgentCopyBytes(image, t);
    ASSERT_EQ(copy.size(), image.size() + 74);
    EXPECT_EQ(Get32(copy, 252), 0u);
    EXPECT_EQ(copy.substr(0, 252), image.substr(0, 252));
    EXPECT_EQ(copy.substr(256, image.size() - 256), image.substr(256));
    EXPECT_EQ(copy[image.size() + 69], 1);
    EXPECT_EQ(Get32(copy, copy.size() - 4), 74u);

    TPackTrailer read;
    ASSERT_TRUE(ReadTrailer(MemorySource(copy), read));
    // The copy's trailer reads back as the input's with IsAutoUpdateProgram set and the larger
    // size. Comparing encodings checks every field at once.
    TPackTrailer want = t;
    want.IsAutoUpdateProgram = 1;
    want.TrailerSize = 74;
    EXPECT_EQ(read.Encode(), want.Encode());
}

}  // namespace
}  // namespace kv
