// The built stub carries its PE header at offset 256 with bytes 248..255
// free for the builder (the post-link step of the build does this).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <windows.h>

#include "harness/harness.h"
#include "package/package_reader.h"
#include "util/files/exe_version.h"

namespace {

// Reads a little-endian 32-bit value at `at`; for example, bytes 00 01 00 00 give 256.
uint32_t Get32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

TEST(StubImage, PeHeaderAt256AndBuilderWordsClear) {
    std::string image;
    ASSERT_TRUE(kv::test::ReadWholeFile(kv::test::StubPath(), image)) << kv::test::StubPath();
    // Keeps every later fixed-offset read, up to the optional header near offset 350, inside the
    // image.
    ASSERT_GT(image.size(), 512u);
    EXPECT_EQ(image.substr(0, 2), "MZ");
    // Offset 60 holds the DOS header's pointer to the PE signature.
    EXPECT_EQ(Get32(image, 60), 256u);
    EXPECT_EQ(image.substr(256, 4), std::string("PE\0\0", 4));
    // Bytes 248..255 form two words that the builder fills in later, so the built stub must leave
    // them zero.
    EXPECT_EQ(Get32(image, 248), 0u);
    EXPECT_EQ(Get32(image, 252), 0u);
}

TEST(StubImage, IsA32BitGuiProgramThePackageReaderAccepts) {
    std::string image;
    ASSERT_TRUE(kv::test::ReadWholeFile(kv::test::StubPath(), image));
    EXPECT_TRUE(kv::IsPeFile(kv::test::StubPath()));
    // The COFF file header starts after the 4-byte "PE\0\0" signature, and its Machine field comes
    // first.
    const size_t fileHeader = 256 + 4;
    EXPECT_EQ(uint8_t(image[fileHeader]) | uint8_t(image[fileHeader + 1]) << 8, IMAGE_FILE_MACHINE_I386);
    // The optional header follows the 20-byte file header; the 32-bit layout puts Subsystem at
    // offset 68.
    const size_t optional = fileHeader + 20;
    EXPECT_EQ(uint8_t(image[optional]) | uint8_t(image[optional + 1]) << 8, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_EQ(uint8_t(image[optional + 68]), IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST(StubImage, CarriesManifestIconAndVersion) {
    // Loading as a data file maps the resources without running any of the stub's code.
    HMODULE m = LoadLibraryExA(kv::test::StubPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    HRSRC manifest = FindResourceA(m, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(manifest, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(m, manifest)));
    // Resource data carries no terminator, so its length comes from SizeofResource.
    const std::string xml(text, SizeofResource(m, manifest));
    EXPECT_NE(xml.find("requireAdministrator"), std::string::npos);
    EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(xml.find("{e2011457-1546-43c5-a5fe-008deee3d3f0}"), std::string::npos);  // Vista
    EXPECT_NE(xml.find("{1f676c76-80e1-4239-95bb-83d0f6d0da78}"), std::string::npos);  // 8.1
    EXPECT_NE(FindResourceA(m, "MAINICON", MAKEINTRESOURCEA(14)), nullptr);             // RT_GROUP_ICON
    FreeLibrary(m);
    // Reads the version resource through the path, after the module is released.
    EXPECT_EQ(kv::GetExeVersion(kv::test::StubPath()), "1.0.0.1");
}

}  // namespace
