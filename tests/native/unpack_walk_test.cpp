// The block walk over packages made by the builder: what it hands out
// matches what went in, across stored, compressed, split and segmented
// packages, and a damaged block stops the walk.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kvpack/kvpack.h"
#include "pack_test_util.h"
#include "package/file_source.h"
#include "package/package_reader.h"
#include "package/unpack.h"

namespace kv {
namespace {

using pack::BuildPackage;
using pack::PackageSpec;
using testing::FakePe;
using testing::Get32;
using testing::Put32;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WalkPackage;
using testing::WriteBytes;

// Contents are appended under each name, so an entry split over several blocks or segments comes
// back whole. order keeps every hand-out, repeats included.
struct Extracted {
    std::map<std::string, std::string> files;
    std::vector<std::string> order;  // entry names as handed out
    std::string engineCommand;
    std::vector<WalkResult> results;  // one per segment reached
    uint64_t firstEntryOffset = 0;
};

class Collector : public BlockVisitor {
public:
    explicit Collector(Extracted& out) : out_(out) {}
    void OnFileEntry(FileEntry& e) override {
        if (e.marksEngine) out_.engineCommand = e.engineCommand;
        out_.files[e.name] += e.content;
        out_.order.push_back(e.name);
    }

private:
    Extracted& out_;
};

uint64_t PackageEnd(const ByteSource& src) {
    // A PE file with a recorded signed end is read only up to that end, so bytes appended after it
    // are not taken for blocks or trailer. Otherwise the whole file counts.
    const uint64_t signedEnd = IsPeFile(src) ? SignedPackageEnd(src) : 0;
    return signedEnd > 0 ? signedEnd : src.Size();
}

// The segment loop as the unpacker runs it, without disks and files.
Extracted Unpack(const std::string& firstPath) {
    Extracted out;
    Collector sink(out);
    const std::string base = SegmentBaseName(firstPath);
    // A single SegmentWalk is passed to every segment; only its position is set afresh from each
    // trailer.
    SegmentWalk walk;
    std::string path = firstPath;
    // Segment j comes from its own file. The loop ends when a file does not open, has no package
    // magic, does not walk to completion, or its trailer announces no further segment.
    for (int j = 1;; ++j) {
        const std::unique_ptr<ByteSource> src = OpenFileSource(path);
        if (!src) break;
        TPackTrailer t;
        ReadTrailer(*src, t);
        if (t.Magic != kPackMagic) break;
        walk.position = t.PackageStart;
        out.results.push_back(WalkSegmentBlocks(*src, PackageEnd(*src), t.HeaderCount, walk, sink));
        // Recorded right after the first segment, before later segments run on the same walk
        // object.
        if (j == 1) out.firstEntryOffset = walk.firstEntryOffset;
        if (out.results.back() != WalkResult::Complete || !HasNextSegment(t)) break;
        // Later names are built from the base, so a first path ending in ".001" leads to ".002",
        // ".003" and so on.
        path = SegmentFileName(base, j + 1);
    }
    return out;
}

std::string Content(int i) {
    std::string s = "file " + std::to_string(i) + ":";
    while (s.size() < size_t(100 + 37 * i)) s += char('a' + (s.size() * 7 + i) % 26);
    return s;
}

class UnpackWalk : public ::testing::Test {
protected:
    ScratchDir dir;

    std::string File(const std::string& name, const std::string& content, const std::string& folder = "") {
        const std::string path = (folder.empty() ? dir.path() : folder) + "/" + name;
        WriteBytes(path, content);
        return path;
    }

    // A package of `count` files plus the engine, in `folder` (default:
    // the scratch folder itself).
    PackageSpec Spec(int count, const std::string& folder = "") {
        // Stub, engine and inputs are written into the same folder as the output.
        PackageSpec spec;
        spec.stubPath = File("stub.exe", FakePe(2048), folder);
        spec.outputPath = (folder.empty() ? dir.path() : folder) + "/setup.exe";
        spec.haveTokenSeed = true;
        spec.enginePath = File("Engine.exe", "MZ engine body", folder);
        for (int i = 0; i < count; ++i)
            spec.inputs.push_back({File("f" + std::to_string(i) + ".txt", Content(i), folder), ""});
        return spec;
    }

    std::string Build(const PackageSpec& spec) {
        std::string error;
        EXPECT_TRUE(BuildPackage(spec, error)) << error;
        // A spanned build writes numbered files, and reading starts at ".001".
        return spec.spanned ? spec.outputPath + ".001" : spec.outputPath;
    }

    void ExpectAllFiles(const Extracted& got, int count) {
        // count + 1 because the engine is an entry too.
        ASSERT_EQ(got.files.size(), size_t(count + 1));
        EXPECT_EQ(got.files.at("Engine.exe"), "MZ engine body");
        for (int i = 0; i < count; ++i) EXPECT_EQ(got.files.at("f" + std::to_string(i) + ".txt"), Content(i)) << i;
        EXPECT_EQ(got.engineCommand, "Engine.exe*");
        for (WalkResult r : got.results) EXPECT_EQ(r, WalkResult::Complete);
    }
};

TEST_F(UnpackWalk, EveryShapeTheBuilderWritesComesBackWhole) {
    struct Shape {
        const char* what;
        pack::StoreMode mode;
        uint64_t maxEntry;
        uint64_t segmentSize;
        bool spanned;
        size_t segments;
    };
    // A segments value of 0 means the count follows the builder's layout, and only at least three
    // are required. The small maxEntry values split entries over several blocks, and segmentSize
    // spreads the package over files.
    const Shape shapes[] = {
        {"compressed", pack::StoreMode::CompressAll, pack::kDefaultMaxEntrySize, 0, false, 1},
        {"stored", pack::StoreMode::StoreAll, pack::kDefaultMaxEntrySize, 0, false, 1},
        {"split entries", pack::StoreMode::StoreAll, 50, 0, false, 1},
        {"segments", pack::StoreMode::StoreAll, pack::kDefaultMaxEntrySize, 3000, false, 0},
        {"spanned", pack::StoreMode::CompressAll, 64, 2600, true, 0},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        // Each shape gets its own folder, so one build's files do not replace another's.
        const std::string folder = dir / s.what;
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        PackageSpec spec = Spec(24, folder);
        spec.storeMode = s.mode;
        spec.maxEntrySize = s.maxEntry;
        spec.segmentSize = s.segmentSize;
        spec.spanned = s.spanned;
        const std::string first = Build(spec);
        const Extracted got = Unpack(first);
        ExpectAllFiles(got, 24);
        if (s.segments > 0) EXPECT_EQ(got.results.size(), s.segments);
        else EXPECT_GE(got.results.size(), 3u);
        // The test walker of the builder's tests agrees entry by entry.
        const testing::WalkedSet reference = WalkPackage(first);
        ASSERT_EQ(got.order.size(), reference.entries.size());
        for (size_t i = 0; i < got.order.size(); ++i) EXPECT_EQ(got.order[i], reference.entries[i].name) << i;
        EXPECT_EQ(got.firstEntryOffset, reference.firstEntryOffset);
    }
}

// Offsets of the blocks of a one-file package, from its PackageStart.
std::vector<uint64_t> BlockOffsets(const std::string& bytes) {
    const MemorySource src(bytes);
    TPackTrailer t;
    EXPECT_TRUE(ReadTrailer(src, t));
    std::vector<uint64_t> at;
    uint64_t pos = t.PackageStart;
    // 74 is the trailer's length, so blocks are listed until only the trailer remains. The sign is
    // dropped to step over stored and compressed blocks alike.
    while (src.Size() - pos > 74) {
        at.push_back(pos);
        const int32_t n = int32_t(Get32(bytes, size_t(pos)));
        pos += 4 + uint64_t(n < 0 ? -int64_t(n) : int64_t(n));
    }
    return at;
}

TEST_F(UnpackWalk, ABlockPastTheEndStopsTheSegmentAndHandsOutNothingOfIt) {
    PackageSpec spec = Spec(4);
    spec.storeMode = pack::StoreMode::StoreAll;
    const std::string good = ReadBytes(Build(spec));
    const std::vector<uint64_t> blocks = BlockOffsets(good);
    ASSERT_EQ(blocks.size(), 2u + 5u);  // two header blocks, engine, four files
    const uint64_t end = good.size();
    const uint64_t last = blocks.back();
    // Stored blocks carry negative lengths, and kept counts the entries handed out before the walk
    // stops. A broken header block stops it before any entry, and a broken first entry stops it
    // before the engine.
    const struct { const char* what; uint64_t at; int64_t length; size_t kept; } cases[] = {
        {"last runs one byte past", last, -int64_t(end - last - 4 + 1), 4},
        {"last reaches exactly the end", last, -int64_t(end - last - 4), 5},
        {"last compressed, far past", last, INT32_MAX, 4},
        {"last -2^31", last, INT32_MIN, 4},
        {"first entry -2^31", blocks[2], INT32_MIN, 0},
        {"header block past the end", blocks[0], int64_t(end), 0},
    };
    for (const auto& c : cases) {
        std::string bad = good;
        // The new length is written over the four-byte prefix; casting through int32 keeps
        // INT32_MIN's bit pattern.
        Put32(bad, size_t(c.at), uint32_t(int32_t(c.length)));
        const std::string path = File("bad.exe", bad);
        const Extracted got = Unpack(path);
        ASSERT_EQ(got.results.size(), 1u) << c.what;
        const bool reachesEnd = std::string(c.what) == "last reaches exactly the end";
        // A block up to the very end swallows the trailer: well framed,
        // though no builder writes it, so it is handed out.
        EXPECT_EQ(got.results[0], reachesEnd ? WalkResult::Complete : WalkResult::Damaged) << c.what;
        EXPECT_EQ(got.order.size(), c.kept) << c.what;
    }
}

TEST_F(UnpackWalk, AFileCutInsideABlockIsDamageNotAWait) {
    PackageSpec spec = Spec(4);
    spec.storeMode = pack::StoreMode::StoreAll;  // the last block is longer than a trailer
    const std::string good = ReadBytes(Build(spec));
    const std::vector<uint64_t> blocks = BlockOffsets(good);
    // Cut inside the last entry, then put the trailer back: the last block
    // now runs past the package end.
    const std::string cut = good.substr(0, size_t(blocks.back() + 10)) + good.substr(good.size() - 74);
    const Extracted got = Unpack(File("cut.exe", cut));
    ASSERT_EQ(got.results.size(), 1u);
    EXPECT_EQ(got.results[0], WalkResult::Damaged);
    EXPECT_EQ(got.order.size(), 4u);
}

TEST_F(UnpackWalk, ADamagedCompressedEntryEndsTheWalkAfterTheEarlierOnes) {
    PackageSpec spec = Spec(4);
    const std::string good = ReadBytes(Build(spec));
    const std::vector<uint64_t> blocks = BlockOffsets(good);
    std::string bad = good;
    bad[size_t(blocks[4] + 4)] ^= 0x40;  // zlib header of the third entry
    const MemorySource src(bad);
    TPackTrailer t;
    ASSERT_TRUE(ReadTrailer(src, t));
    Extracted got;
    Collector sink(got);
    SegmentWalk walk;
    walk.position = t.PackageStart;
    // The result is Undecodable, not Damaged: the framing holds, and zlib's text reaches
    // walk.error. By the count below, the engine and the first file were handed out before the
    // broken entry.
    EXPECT_EQ(WalkSegmentBlocks(src, src.Size(), t.HeaderCount, walk, sink), WalkResult::Undecodable);
    EXPECT_EQ(walk.error, "incorrect header check");
    EXPECT_EQ(got.order.size(), 2u);
}

// Stops when told, after the entries it was given so far: a closed window
// or a failed write ends the walk before the next block is even read.
TEST_F(UnpackWalk, AStopRequestEndsTheWalkBeforeTheNextBlock) {
    class StopAfter : public BlockVisitor {
    public:
        explicit StopAfter(size_t n) : n_(n) {}
        void OnFileEntry(FileEntry& e) override { names.push_back(e.name); }
        // Asked before each block; it answers true once n entries have come.
        bool StopRequested() override {
            ++asked;
            return names.size() >= n_;
        }
        std::vector<std::string> names;
        size_t asked = 0;

    private:
        size_t n_;
    };
    const std::string good = ReadBytes(Build(Spec(4)));
    const MemorySource src(good);
    TPackTrailer t;
    ASSERT_TRUE(ReadTrailer(src, t));
    for (const size_t n : {size_t(0), size_t(1), size_t(3), size_t(5)}) {
        StopAfter visitor(n);
        SegmentWalk walk;
        walk.position = t.PackageStart;
        const WalkResult result = WalkSegmentBlocks(src, src.Size(), t.HeaderCount, walk, visitor);
        EXPECT_EQ(visitor.names.size(), n) << n;
        // Asked before every block, the two header blocks too.
        if (n == 0) {
            EXPECT_EQ(result, WalkResult::Stopped);
            EXPECT_EQ(visitor.asked, 1u);
            EXPECT_EQ(walk.blockNumber, 0u);
        } else if (n < 5) {
            EXPECT_EQ(result, WalkResult::Stopped) << n;
            // For n = 3: two header blocks and three entries are read, then the question before
            // the sixth block stops the walk, so asked is 6 and blockNumber 5.
            EXPECT_EQ(visitor.asked, 2 + n + 1) << n;
            EXPECT_EQ(walk.blockNumber, 2 + n) << n;
        } else {
            EXPECT_EQ(result, WalkResult::Complete);  // the request came with the last entry
            EXPECT_EQ(visitor.asked, 2u + 5u);
        }
    }
}

TEST_F(UnpackWalk, StartsAtOrPastTheTrailer) {
    // The source is 200 zero bytes. A start of 126 leaves exactly the 74 trailer bytes, so
    // starting there or later reads no block and completes; 201 lies past the end and is damage.
    const MemorySource src(std::string(200, '\0'));
    Extracted got;
    Collector sink(got);
    for (uint64_t start : {126u, 150u, 200u}) {
        SegmentWalk walk;
        walk.position = start;
        EXPECT_EQ(WalkSegmentBlocks(src, src.Size(), 2, walk, sink), WalkResult::Complete) << start;
        EXPECT_EQ(walk.blockNumber, 0u);
    }
    SegmentWalk walk;
    walk.position = 201;
    EXPECT_EQ(WalkSegmentBlocks(src, src.Size(), 2, walk, sink), WalkResult::Damaged);
}

TEST_F(UnpackWalk, AgentCopyOfASignPreparedPackageReadsAsThePackage) {
    PackageSpec spec = Spec(3);
    spec.signPrep = true;
    spec.installAgent = 1;
    spec.update.agentExeName = "Agent.exe";
    const std::string path = Build(spec);
    // What a signing tool adds after the recorded end.
    std::string signedBytes = ReadBytes(path);
    // High half at 248, low half at 252. Before bytes are appended, the recorded end must equal
    // the file size.
    const uint64_t recordedEnd = uint64_t(Get32(signedBytes, 248)) << 32 | Get32(signedBytes, 252);
    ASSERT_EQ(recordedEnd, signedBytes.size());
    // These bytes sit after the recorded end, where PackageEnd keeps the walk from reading them.
    signedBytes += std::string(512, '\x5A');
    WriteBytes(path, signedBytes);

    const Extracted got = Unpack(path);
    ExpectAllFiles(got, 3);
    // Entries begin after the 2048-byte stub and the header blocks.
    ASSERT_GT(got.firstEntryOffset, 2048u);

    const MemorySource src(signedBytes);
    TPackTrailer t;
    ASSERT_TRUE(ReadTrailer(src, t));
    // The copy is the file up to its first entry, meaning the stub and header blocks, plus a
    // 74-byte trailer, with the low half of the end cleared.
    const std::string copy = AgentCopyBytes(signedBytes.substr(0, size_t(got.firstEntryOffset)), t);
    const std::string copyPath = File("Agent.exe", copy);
    EXPECT_EQ(Get32(copy, 252), 0u);
    EXPECT_EQ(copy.size(), got.firstEntryOffset + 74);
    const TGFileInfo original(path);
    const TGFileInfo agent(copyPath);
    EXPECT_TRUE(agent.IsAutoUpdateProgram());
    EXPECT_FALSE(original.IsAutoUpdateProgram());
    EXPECT_TRUE(agent.InstallsAgent());
    EXPECT_EQ(agent.AgentExeName(), "Agent.exe");
    EXPECT_EQ(agent.UpdateSettings, original.UpdateSettings);
    EXPECT_EQ(agent.LanguageTable, original.LanguageTable);
    EXPECT_EQ(agent.Trailer.FilesCount, original.Trailer.FilesCount);
    // The copy carries no entries: its blocks end after the headers.
    EXPECT_TRUE(Unpack(copyPath).files.empty());
}

}  // namespace
}  // namespace kv
