// Damaged packages under Wine: each one tells the user, starts no engine
// from a package that cannot be trusted, writes nothing outside the temp
// folder and ends with the documented exit code.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/package_reader.h"
#include "util/text/path_text.h"
#include "setup_e2e.h"

namespace kv::test::setup {
namespace {

enum class Damage {
    FlipInSmallSegment,
    TruncateSmallSegment,
    LengthPastEnd,
    BadZlibHeader,
    BlockTooLargeForMemory,
    DotDotName,
    EngineOutsideFolder,
    StarInALaterField,
};

// Where an engine named "..\\" + this would start from: one folder above
// the setup's temp folder, the system temp folder itself.
constexpr const char* kDecoyName = "kvdecoy.exe";

// Where each block of a package file starts (its length word) and its
// signed length, header blocks included.
struct Block {
    size_t at = 0;
    int32_t length = 0;
};

std::vector<Block> BlocksOf(const std::string& path) {
    std::vector<Block> blocks;
    std::string bytes;
    TPackTrailer t;
    if (!ReadWholeFile(path, bytes) || !ReadTrailer(path, t)) return blocks;
    size_t at = t.PackageStart;
    while (at + 4 <= bytes.size() && bytes.size() - at > kTrailerRecordSize) {
        int32_t n = 0;
        std::memcpy(&n, bytes.data() + at, 4);
        blocks.push_back({at, n});
        at += 4 + size_t(n < 0 ? -int64_t(n) : n);
    }
    return blocks;
}

// The file made of `head`, then `tail` at `tailAt`, with nothing written
// between them: the system keeps the gap as a hole, not as bytes on disk.
bool WriteWithGap(const std::string& path, const std::string& head, uint64_t tailAt, const std::string& tail) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(tailAt);
    const bool ok = WriteFile(file, head.data(), DWORD(head.size()), &written, nullptr) &&
                    written == head.size() && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
                    WriteFile(file, tail.data(), DWORD(tail.size()), &written, nullptr) && written == tail.size();
    return CloseHandle(file) && ok;
}

bool Patch(const std::string& path, size_t at, const std::string& with) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes) || at + with.size() > bytes.size()) return false;
    bytes.replace(at, with.size(), with);
    return WriteWholeFile(path, bytes);
}

// The package of the case, built and damaged.
bool MakeDamaged(SetupPackage& pkg, Damage damage) {
    const bool smallSegment = damage == Damage::FlipInSmallSegment || damage == Damage::TruncateSmallSegment;
    std::string stub, engine;
    if (!ReadWholeFile(StubPath(), stub) || !ReadWholeFile(pkg.spec.enginePath, engine)) return false;
    if (smallSegment) {
        // Disk 1 holds the stub and the engine (as they are now, whatever
        // their size); the second file is small enough to carry a checksum.
        pkg.spec.storeMode = pack::StoreMode::StoreAll;
        pkg.spec.segmentSize = stub.size() + engine.size() + 4096;
    }
    if (damage == Damage::DotDotName) {
        // The builder refuses folder parts; the name is changed afterwards
        // in the stored entry header (same length).
        if (!WriteWholeFile(pkg.Dir().File("evil.src"), "outside\r\n")) return false;
        pkg.spec.inputs.push_back({pkg.Dir().File("evil.src"), "ab_evil.txt"});
        pkg.spec.storeMode = pack::StoreMode::StoreNamed;
        pkg.spec.storeNames = {"ab_evil.txt"};
    }
    if (damage == Damage::EngineOutsideFolder) {
        // The same length as "..\\kvdecoy.exe", patched in afterwards.
        pkg.spec.engineName = std::string("ab_") + kDecoyName;
        pkg.spec.storeMode = pack::StoreMode::StoreAll;
    }
    if (damage == Damage::StarInALaterField) pkg.spec.storeMode = pack::StoreMode::StoreAll;
    if (!pkg.Build()) return false;
    const std::string exe = pkg.spec.outputPath;
    const std::string second = exe + ".002";
    std::string bytes;
    switch (damage) {
        case Damage::FlipInSmallSegment: {
            if (!ReadWholeFile(second, bytes) || bytes.size() > 51200 || bytes.size() < 200) return false;
            return Patch(second, 100, std::string(1, char(bytes[100] ^ 0x20)));
        }
        case Damage::TruncateSmallSegment:
            if (!ReadWholeFile(second, bytes) || bytes.size() > 51200) return false;
            return WriteWholeFile(second, bytes.substr(0, bytes.size() / 2));
        case Damage::LengthPastEnd: {
            const std::vector<Block> blocks = BlocksOf(exe);
            if (blocks.size() < 5) return false;
            const int32_t huge = 0x7FFFFFF0;
            return Patch(exe, blocks.back().at, std::string(reinterpret_cast<const char*>(&huge), 4));
        }
        case Damage::BadZlibHeader: {
            // Two header blocks, the engine, readme.txt, data.bin: the
            // last entry's stream gets a zlib header whose check fails.
            const std::vector<Block> blocks = BlocksOf(exe);
            if (blocks.size() != 5 || blocks.back().length <= 0) return false;
            return Patch(exe, blocks.back().at + 4, std::string("\x78\x00", 2));
        }
        case Damage::BlockTooLargeForMemory: {
            // The last block says it holds about 2 GiB, and the file is
            // that long (the trailer after it), so nothing is past the end:
            // only the memory of a 32-bit process is too small for it.
            const std::vector<Block> blocks = BlocksOf(exe);
            if (blocks.size() < 5 || !ReadWholeFile(exe, bytes) || bytes.size() < kTrailerRecordSize) return false;
            const int32_t huge = 0x7FFFFFF0;
            const size_t at = blocks.back().at;
            const std::string head = bytes.substr(0, at) + std::string(reinterpret_cast<const char*>(&huge), 4);
            const std::string trailer = bytes.substr(bytes.size() - kTrailerRecordSize);
            return WriteWithGap(exe, head, uint64_t(at) + 4 + uint64_t(huge), trailer);
        }
        case Damage::DotDotName: {
            if (!ReadWholeFile(exe, bytes)) return false;
            const size_t at = bytes.find("ab_evil.txt|");
            return at != std::string::npos && bytes.find("ab_evil.txt|", at + 1) == std::string::npos &&
                   Patch(exe, at, "..\\evil.txt");
        }
        case Damage::EngineOutsideFolder: {
            if (!ReadWholeFile(exe, bytes)) return false;
            const std::string placeholder = std::string("|ab_") + kDecoyName + "*|";
            const size_t at = bytes.find(placeholder);
            return at != std::string::npos && Patch(exe, at + 1, std::string("..\\") + kDecoyName);
        }
        case Damage::StarInALaterField: {
            // "|readme.txt|<date>|" becomes "|readme.txt|*<date>|": the
            // whole header would be the engine command.
            if (!ReadWholeFile(exe, bytes)) return false;
            const size_t at = bytes.find("|readme.txt|");
            return at != std::string::npos && bytes.find("|readme.txt|", at + 1) == std::string::npos &&
                   Patch(exe, at + 12, "*");
        }
    }
    return false;
}

TEST(SetupDamaged, EachDamageIsToldAndEndsAsDocumented) {
    const struct {
        const char* what;
        Damage damage;
        const char* boxText;  // part of what the box says
        uint32_t exitCode;
        bool engineRuns;
        // An entry that does not inflate: the line that says why, and no
        // unpack result after it (the run ended there).
        bool undecodable = false;
    } cases[] = {
        {"flipped byte in a small segment", Damage::FlipInSmallSegment, "Bad CRC!", 1603, false},
        {"truncated segment", Damage::TruncateSmallSegment, "Bad CRC!", 1603, false},
        {"block length past the end", Damage::LengthPastEnd, "Bad CRC!", 1603, false},
        {"bad zlib stream", Damage::BadZlibHeader, "incorrect header check", 1603, false, true},
        {"block too large for memory", Damage::BlockTooLargeForMemory, "insufficient memory", 1603, false, true},
        // The entry is refused like a file that cannot be written, and an
        // installer must not run on what was extracted before it.
        {"entry named with ..", Damage::DotDotName, "Unable to save Extracted File!", 1603, false},
        // An engine that would start from outside the folder: the package
        // is damaged, and the decoy planted there never runs.
        {"engine named with ..", Damage::EngineOutsideFolder, "Bad CRC!", 1603, false},
        {"a star in the date field", Damage::StarInALaterField, "Bad CRC!", 1603, false},
    };
    // A decoy where "..\\kvdecoy.exe" leads: the test engine, which records
    // its run in the package's record file when started.
    const std::string decoy = kv::TempFolder(true) + kDecoyName;
    ASSERT_TRUE(CopyFileA(ToolPath("testengine").c_str(), decoy.c_str(), FALSE)) << decoy;
    struct DecoyRemover {
        std::string path;
        ~DecoyRemover() { DeleteFileA(path.c_str()); }
    } removeDecoy{decoy};
    TraceReceiver viewer;
    ASSERT_TRUE(viewer.Ready());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        viewer.Clear();
        SetupPackage pkg;
        ASSERT_TRUE(MakeDamaged(pkg, c.damage));
        const std::string folder = SetupFolderOf(pkg.spec.outputPath);
        StubRun stub;
        ASSERT_TRUE(stub.Start(pkg.spec.outputPath, pkg.RecordSwitch(), pkg.Dir().Path()));
        const HWND box = WaitForBox(stub.Pid(), kBoxMs);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ControlText(box), "Error");
        const std::string text = BoxText(box);
        EXPECT_NE(text.find(c.boxText), std::string::npos) << text;
        ASSERT_TRUE(Answer(box, "&OK"));
        // A second box would keep the stub from ending.
        EXPECT_EQ(stub.ExitCode(), c.exitCode);
        EXPECT_EQ(FileExists(pkg.Record()), c.engineRuns);
        if (c.undecodable) {
            const std::string ending = std::string(" --- ") + c.boxText;
            bool traced = false;
            for (const std::string& line : viewer.Lines())
                traced = traced || (line.rfind(" --- UnpackPackage --- ", 0) == 0 &&
                                    line.find(kv::ExtractFileName(pkg.spec.outputPath)) != std::string::npos &&
                                    line.size() > ending.size() &&
                                    line.compare(line.size() - ending.size(), ending.size(), ending) == 0);
            EXPECT_TRUE(traced) << viewer.Text();
            EXPECT_EQ(viewer.Text().find("==== unpack result:"), std::string::npos) << viewer.Text();
        }
        EXPECT_FALSE(FolderExists(folder));
        EXPECT_FALSE(FileExists(kv::TempFolder(true) + "evil.txt"));
        EXPECT_FALSE(FileExists(pkg.Dir().File("evil.txt")));
    }
}

}  // namespace
}  // namespace kv::test::setup
