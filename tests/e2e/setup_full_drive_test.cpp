// A temp drive that fills up during extraction: the setup says what could
// not be written, extracts nothing more, starts no engine on the partial
// set of files, removes its folder and ends with 1603.
//
// The drive is T:, a tmpfs of a few MiB that ./run mounts for the Windows
// tests and links into the test prefix (see ./run, small_drive_up).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "package/package_reader.h"
#include "setup_e2e.h"

namespace kv::test::setup {
namespace {

constexpr const char* kSmallDrive = "T:\\";
// The drive ./run makes holds 4 MiB; anything much larger is not it.
constexpr uint64_t kSmallDriveMost = 16ull * 1024 * 1024;
constexpr int kFiles = 4;
constexpr size_t kFileSize = 2 * 1024 * 1024;

// The trailer's required-space figures set to `bytes`: the package says it
// fits where it does not (or the drive fills from elsewhere meanwhile), so
// the setup neither asks nor moves to a roomier drive.
bool ClaimRequiredSpace(const std::string& path, uint32_t bytes) {
    std::string image;
    if (!ReadWholeFile(path, image) || image.size() < kTrailerRecordSize) return false;
    const size_t at = image.size() - kTrailerRecordSize + trailer_offset::RequiredSpace;
    for (size_t i = 0; i < 9; ++i) StoreU32(reinterpret_cast<unsigned char*>(&image[at + 4 * i]), bytes);
    return WriteWholeFile(path, image);
}

TEST(SetupFullDrive, TheFirstWriteThatFailsEndsTheSetupWith1603) {
    ULARGE_INTEGER freeBytes{}, total{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(kSmallDrive, &freeBytes, &total, nullptr))
        << "no drive T: in the test prefix: it is the small tmpfs that ./run mounts and links as "
           "dosdevices/t: for this test (run it through ./run test or ./run wintest)";
    ASSERT_LE(total.QuadPart, kSmallDriveMost) << "T: is not the small drive";

    SetupPackage pkg;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "big" + std::to_string(i) + ".bin";
        ASSERT_TRUE(WriteWholeFile(pkg.Dir().File(name), SetupPackage::Noise(kFileSize, uint32_t(i + 11))));
        pkg.spec.inputs.push_back({pkg.Dir().File(name), ""});
    }
    pkg.spec.storeMode = pack::StoreMode::StoreAll;
    ASSERT_TRUE(pkg.Build());
    const std::string exe = pkg.spec.outputPath;
    ASSERT_GT(uint64_t(kFiles) * kFileSize, freeBytes.QuadPart) << "the package must hold more than fits";
    ASSERT_TRUE(ClaimRequiredSpace(exe, 4096));
    const std::string folder = std::string(kSmallDrive) + "SETUP_" + std::to_string(DosStampOf(exe) & 0xFFFFu);

    const EnvOverride tmp("TMP", kSmallDrive);
    const EnvOverride temp("TEMP", kSmallDrive);
    StubRun stub;
    ASSERT_TRUE(stub.Start(exe, pkg.RecordSwitch(), pkg.Dir().Path()));
    const HWND box = WaitForBox(stub.Pid(), kRunMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ControlText(box), "Error");
    const std::string text = BoxText(box);
    EXPECT_NE(text.find("Unable to save Extracted File!"), std::string::npos) << text;
    EXPECT_NE(text.find(folder + "\\big"), std::string::npos) << text;
    ASSERT_TRUE(Answer(box, "&OK"));
    // No second box (it would keep the stub from ending), no engine.
    EXPECT_EQ(stub.ExitCode(), 1603u);
    EXPECT_FALSE(FileExists(pkg.Record())) << ReadWholeFile(pkg.Record());
    EXPECT_FALSE(FolderExists(folder));
}

}  // namespace
}  // namespace kv::test::setup
