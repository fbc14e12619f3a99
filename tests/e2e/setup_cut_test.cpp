// A setup file cut short (an interrupted download) has lost its trailer:
// wherever the cut, the setup says the file is damaged, with the default
// texts since the language table is lost with the trailer, starts nothing
// and ends with 1603. The stub with nothing appended still runs as a stub
// with nothing to do.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "package/package_reader.h"
#include "setup_e2e.h"

namespace kv::test::setup {
namespace {

// Where the security directory of the stub's PE32 header lies: headers at
// 256, the optional header 24 bytes on, its data directories 96 bytes
// into it, the certificate table's entry the fifth.
constexpr size_t kCertificateEntry = 256 + 24 + 96 + 4 * 8;

// `file` as a signing tool leaves it: padded to 8 bytes, a certificate
// table appended and named by the security directory. Its contents do
// not matter here: nothing checks the signature when the stub starts.
std::string Signed(std::string file) {
    file.resize((file.size() + 7) / 8 * 8, '\0');
    const std::string table(1536, '\x30');
    StoreU32(reinterpret_cast<unsigned char*>(&file[kCertificateEntry]), uint32_t(file.size()));
    StoreU32(reinterpret_cast<unsigned char*>(&file[kCertificateEntry + 4]), uint32_t(table.size()));
    return file + table;
}

TEST(SetupCut, AFileCutShortAnywhereAfterTheStubIsDamaged) {
    SetupPackage pkg;
    // The package's own texts, which a cut file can no longer show.
    ASSERT_TRUE(WriteWholeFile(pkg.Dir().File("lang.ini"), "[English]\ns7=Package text for damage\nError=Oops\n"));
    pkg.spec.languageIni = pkg.Dir().File("lang.ini");
    ASSERT_TRUE(pkg.Build());
    std::string whole, stub;
    ASSERT_TRUE(ReadWholeFile(pkg.spec.outputPath, whole));
    ASSERT_TRUE(ReadWholeFile(StubPath(), stub));
    TPackTrailer t;
    ASSERT_TRUE(ReadTrailer(pkg.spec.outputPath, t));
    ASSERT_EQ(t.PackageStart, stub.size());
    const size_t trailerAt = whole.size() - kTrailerRecordSize;

    const struct {
        const char* what;
        size_t length;
    } cuts[] = {
        {"inside the header blocks", stub.size() + 10},
        {"inside the entries", (stub.size() + trailerAt) / 2},
        {"just before the trailer", trailerAt},
        {"one byte short", whole.size() - 1},
        // Signed without the builder's preparation: the reader looks for
        // the trailer at the end of the file and finds the signature.
        {"signed unprepared", 0},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.what);
        const std::string exe = pkg.Dir().File("cut.exe");
        ASSERT_TRUE(WriteWholeFile(exe, c.length == 0 ? Signed(whole) : whole.substr(0, c.length)));
        const std::string folder = SetupFolderOf(exe);
        StubRun run;
        ASSERT_TRUE(run.Start(exe, pkg.RecordSwitch(), pkg.Dir().Path()));
        const HWND box = WaitForBox(run.Pid(), kBoxMs);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ControlText(box), "Error");
        const std::string text = BoxText(box);
        EXPECT_NE(text.find("Bad CRC!"), std::string::npos) << text;
        EXPECT_EQ(text.find("Package text"), std::string::npos) << text;
        ASSERT_TRUE(Answer(box, "&OK"));
        EXPECT_EQ(run.ExitCode(), 1603u);
        EXPECT_FALSE(FileExists(pkg.Record()));
        EXPECT_FALSE(FolderExists(folder));
    }
}

TEST(SetupCut, TheStubWithNothingAppendedEndsWith0AndNoBox) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    std::string stub;
    ASSERT_TRUE(ReadWholeFile(StubPath(), stub));
    for (const bool sign : {false, true}) {
        SCOPED_TRACE(sign ? "signed" : "as built");
        const std::string exe = dir.File(sign ? "signed.exe" : "bare.exe");
        ASSERT_TRUE(WriteWholeFile(exe, sign ? Signed(stub) : stub));
        StubRun run;
        ASSERT_TRUE(run.Start(exe, "", dir.Path()));
        bool sawBox = false;
        ASSERT_TRUE(WaitUntil(kRunMs, [&] {
            sawBox = sawBox || !TopLevelWindows(kBoxClass, run.Pid()).empty();
            return sawBox || !run.Process().Running();
        }));
        EXPECT_FALSE(sawBox);
        EXPECT_EQ(run.ExitCode(), 0u);
        EXPECT_FALSE(FolderExists(SetupFolderOf(exe)));
    }
}

}  // namespace
}  // namespace kv::test::setup
