// Where a program image ends inside its file, and what a setup file
// carries: a package, nothing (the stub as built or signed), or the
// remains of a package cut short.
#include "package/pe_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kvpack/kvpack.h"
#include "pack_test_util.h"
#include "package/package_file.h"
#include "package/package_reader.h"

namespace kv {
namespace {

using testing::Get32;
using testing::Put16;
using testing::Put32;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::SignablePe;
using testing::WriteBytes;

// Offsets in the image SignablePe lays out (headers at 256, PE32).
constexpr size_t kFileHeader = 260;
// The COFF file header is 20 bytes, so the optional header starts at 260 + 20 = 280.
constexpr size_t kOptional = 280;
// In a PE32 optional header the data directories begin at offset 96, and each entry is 8 bytes.
// The security directory is entry 4, so its offset field is at 280 + 96 + 32 = 408 and its size
// field is 4 bytes later.
constexpr size_t kCertificateEntry = kOptional + 96 + 4 * 8;
// 504 = 280 + 224, the length of a PE32 optional header with 16 directories. Section headers are
// 40 bytes each, so the tests reach the second one at kFirstSection + 40.
constexpr size_t kFirstSection = 504;

// The count starts at 12345, so a call that reports success without writing the count cannot pass
// as zero appended bytes. Any failed read is a test failure here.
uint64_t Appended(const std::string& bytes) {
    uint64_t count = 12345;
    EXPECT_TRUE(AppendedByteCount(MemorySource(bytes), count));
    return count;
}

// True only when ReadPeImageExtent accepts the bytes; the extent it fills is discarded.
bool Whole(const std::string& bytes) {
    PeImageExtent extent;
    return ReadPeImageExtent(MemorySource(bytes), extent);
}

// A certificate table of `size` bytes at the end of `image`, named by the
// security directory.
std::string WithCertificate(std::string image, size_t size) {
    // The table starts at the current end, so the image's length is the file offset the directory
    // records. The table's bytes are 0x5A filler.
    const size_t at = image.size();
    Put32(image, kCertificateEntry, uint32_t(at));
    Put32(image, kCertificateEntry + 4, uint32_t(size));
    return image + std::string(size, '\x5A');
}

// For both sizes, SignablePe puts the end of the last section's raw data exactly at the file's
// end. So imageEnd equals the size, and the 13 characters of "package bytes" are the appended
// count.
TEST(PeImage, ImageEndsAfterTheLastSectionsRawData) {
    for (const size_t size : {size_t(1536), size_t(64 * 1024)}) {
        const std::string image = SignablePe(size);
        PeImageExtent extent;
        ASSERT_TRUE(ReadPeImageExtent(MemorySource(image), extent)) << size;
        EXPECT_EQ(extent.imageEnd, size);
        EXPECT_EQ(extent.certificateSize, 0u);
        EXPECT_EQ(Appended(image), 0u);
        EXPECT_EQ(Appended(image + "package bytes"), 13u);
    }
}

TEST(PeImage, TheLastSectionOnDiskCountsNotTheLastInTheTable) {
    // A second section header whose data lies before the first one's.
    std::string image = SignablePe(2048);
    // NumberOfSections is at offset 2 of the file header; setting it to 2 makes the header after
    // the first one count.
    Put16(image, kFileHeader + 2, 2);
    // The second section's raw data spans 1024 to 1280 (0x400 to 0x500). That ends before the
    // first section's data, which ends at 2048, so the image still ends at 2048.
    Put32(image, kFirstSection + 40 + 16, 0x100);  // raw size
    Put32(image, kFirstSection + 40 + 20, 0x400);  // raw offset
    EXPECT_EQ(Appended(image), 0u);
    EXPECT_EQ(Appended(image + "x"), 1u);
    // A section without raw data (uninitialised data) has no place on disk.
    Put32(image, kFirstSection + 40 + 16, 0);
    // Because the raw size is 0, this offset is not used. Counted, it would put section data past
    // the file's end, which WhatIsNoWholeImage treats as no whole image.
    Put32(image, kFirstSection + 40 + 20, 0x7FFFFFF0);
    EXPECT_EQ(Appended(image), 0u);
}

TEST(PeImage, ASignatureAtTheEndIsNotAppendedBytes) {
    const std::string image = SignablePe(4096);
    // A table that ends the file exactly is a signature, so nothing counts as appended.
    EXPECT_EQ(Appended(WithCertificate(image, 1500)), 0u);
    // A package between the image and the signature is.
    EXPECT_EQ(Appended(WithCertificate(image + std::string(100, 'p'), 1504)), 100u);
    // The signing tool's alignment before the table is not.
    EXPECT_EQ(Appended(WithCertificate(image + std::string(7, '\0'), 1000)), 0u);
    // Seven zero bytes before the table are passed over, but eight are counted. So 4096 + 8 leaves
    // 8 appended bytes.
    EXPECT_EQ(Appended(WithCertificate(image + std::string(8, '\0'), 1000)), 8u);
    // A signature cut short no longer ends the file: all of it counts.
    const std::string cut = WithCertificate(image, 1500).substr(0, 4096 + 1000);
    // The directory still claims 1500 bytes at 4096, but only 1000 remain. The table no longer
    // reaches the file's end, so every byte after the image is counted.
    EXPECT_EQ(Appended(cut), 1000u);
    // A directory that names bytes inside the image is no signature.
    std::string inside = image + "tail";
    // Offset 2048 lies inside the 4096-byte image, and the size runs the named range to the file's
    // end. Still, only the 4 bytes of "tail" beyond the image count.
    Put32(inside, kCertificateEntry, 2048);
    Put32(inside, kCertificateEntry + 4, uint32_t(inside.size() - 2048));
    EXPECT_EQ(Appended(inside), 4u);
}

TEST(PeImage, SymbolsAndTheirStringsBelongToTheImage) {
    std::string image = SignablePe(1536);
    // PointerToSymbolTable is at offset 8 of the file header and NumberOfSymbols at 12. COFF
    // symbols are 18 bytes each, so three take 54 bytes.
    Put32(image, kFileHeader + 8, 1536);  // symbol table right after the section
    Put32(image, kFileHeader + 12, 3);
    std::string symbols(3 * 18, 's');
    std::string strings(4, '\0');
    // The string table's first 4 bytes give its total length, including those 4: 4 + "abcdef" =
    // 10. Cutting it to 6 bytes leaves it short.
    Put32(strings, 0, 10);
    strings += "abcdef";
    EXPECT_EQ(Appended(image + symbols + strings), 0u);
    EXPECT_EQ(Appended(image + symbols + strings + "pkg"), 3u);
    EXPECT_FALSE(Whole(image + symbols + strings.substr(0, 6)));  // strings cut
}

// Each variant changes one field of a good 2048-byte image or cuts it short. Every variant must
// fail both the extent read and the appended count.
TEST(PeImage, WhatIsNoWholeImage) {
    const std::string image = SignablePe(2048);
    std::string noMz = image;
    noMz[0] = 'X';
    std::string noPe = image;
    // Byte 258 lies inside the 4-byte PE signature that starts at 256.
    noPe[258] = 'X';
    std::string lfanewPast = image;
    // e_lfanew, the file offset of the PE signature, is at 0x3C in the DOS header.
    Put32(lfanewPast, 0x3C, 0xFFFFFFF0u);
    std::string tablePast = image;
    // 0xFFFF section headers of 40 bytes each reach far past a 2048-byte file.
    Put16(tablePast, kFileHeader + 2, 0xFFFF);
    std::string smallOptional = image;
    // SizeOfOptionalHeader is at offset 16 of the file header. An 8-byte optional header cannot
    // reach SizeOfHeaders at its offset 60.
    Put16(smallOptional, kFileHeader + 16, 8);
    std::string rawPast = image;
    Put32(rawPast, kFirstSection + 16, 0xFFFFFFF0u);
    std::string headersPast = image;
    // Offset 60 of the optional header is SizeOfHeaders; 4096 claims more header bytes than the
    // file holds.
    Put32(headersPast, kOptional + 60, 4096);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"DOS header only", image.substr(0, 64)},
        {"no MZ", noMz},
        {"no PE signature", noPe},
        {"e_lfanew past the end", lfanewPast},
        {"section table past the end", tablePast},
        {"optional header without SizeOfHeaders", smallOptional},
        {"section data past the end", rawPast},
        {"headers past the end", headersPast},
        {"cut inside the section data", image.substr(0, 1500)},
        {"cut inside the section table", image.substr(0, kFirstSection + 20)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Whole(c.bytes)) << c.what;
        // Only the false result is checked, not what the call leaves in count.
        uint64_t count = 99;
        EXPECT_FALSE(AppendedByteCount(MemorySource(c.bytes), count)) << c.what;
    }
}

// ---- The real stub and real signatures -------------------------------------

#ifndef KV_REAL_STUB
#error "KV_REAL_STUB names the stub the Windows build makes"
#endif

TEST(PeImage, TheBuiltStubEndsWithItsImage) {
    const std::string stub = ReadBytes(KV_REAL_STUB);
    // A file of 4096 bytes or less is taken as not built yet, and the test stops there.
    ASSERT_GT(stub.size(), 4096u) << KV_REAL_STUB << " is missing: build the Windows tree first (./run build)";
    PeImageExtent extent;
    ASSERT_TRUE(ReadPeImageExtent(MemorySource(stub), extent));
    // The stub as built ends exactly with its image. So adding one byte and removing one byte both
    // turn BareStub into Damaged.
    EXPECT_EQ(extent.imageEnd, stub.size());
    EXPECT_EQ(ClassifyPackageFile(MemorySource(stub)), PackageFileKind::BareStub);
    EXPECT_EQ(ClassifyPackageFile(MemorySource(stub + "x")), PackageFileKind::Damaged);
    EXPECT_EQ(ClassifyPackageFile(MemorySource(stub.substr(0, stub.size() - 1))), PackageFileKind::Damaged);
}

// Sends both output streams to log so a failure's message can be read back. The result is true
// only when the shell exits with status 0.
bool Shell(const std::string& command, const std::string& log) {
    return std::system((command + " >" + log + " 2>&1").c_str()) == 0;
}

TEST(PeImage, AStubSignedByASigningToolIsStillBare) {
    ScratchDir dir;
    ASSERT_TRUE(Shell("command -v osslsigncode", dir / "which.log"))
        << "osslsigncode is not installed (apt-get install -y osslsigncode)";
    // openssl makes a self-signed RSA key and certificate for two days, which is all osslsigncode
    // needs to sign.
    ASSERT_TRUE(Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=pe-image-test -keyout " +
                          (dir / "key.pem") + " -out " + (dir / "cert.pem"),
                      dir / "openssl.log"))
        << ReadBytes(dir / "openssl.log");
    WriteBytes(dir / "stub.exe", SignablePe(8192));
    ASSERT_TRUE(Shell("osslsigncode sign -certs " + (dir / "cert.pem") + " -key " + (dir / "key.pem") + " -in " +
                          (dir / "stub.exe") + " -out " + (dir / "signed.exe"),
                      dir / "sign.log"))
        << ReadBytes(dir / "sign.log");
    const std::string signedStub = ReadBytes(dir / "signed.exe");
    ASSERT_GT(signedStub.size(), 8192u);
    // Signing appends a certificate table that the security directory names. So the signed stub
    // has no appended bytes and stays bare, while cutting 100 bytes of the signature makes it
    // Damaged.
    EXPECT_EQ(Appended(signedStub), 0u);
    EXPECT_EQ(ClassifyPackageFile(MemorySource(signedStub)), PackageFileKind::BareStub);
    EXPECT_EQ(ClassifyPackageFile(MemorySource(signedStub.substr(0, signedStub.size() - 100))),
              PackageFileKind::Damaged);
}

// ---- Packages cut short -----------------------------------------------------

TEST(PackageFile, APackageCutAnywhereAfterItsStubIsDamaged) {
    ScratchDir dir;
    const std::string stub = SignablePe(4096);
    WriteBytes(dir / "stub.exe", stub);
    WriteBytes(dir / "Engine.exe", "MZ engine");
    std::string data;
    // Because 7 and 26 share no factor, the 5000 bytes cycle through all 26 letters.
    for (int i = 0; i < 5000; ++i) data += char('a' + (i * 7) % 26);
    WriteBytes(dir / "a.txt", data);
    pack::PackageSpec spec;
    spec.stubPath = dir / "stub.exe";
    spec.outputPath = dir / "setup.exe";
    spec.haveTokenSeed = true;
    spec.enginePath = dir / "Engine.exe";
    spec.inputs = {{dir / "a.txt", ""}};
    std::string error;
    // BuildPackage writes the stub, then the package data, then a trailer. The output must begin
    // with the stub unchanged.
    ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
    const std::string whole = ReadBytes(spec.outputPath);
    ASSERT_EQ(whole.substr(0, stub.size()), stub);
    EXPECT_EQ(ClassifyPackageFile(MemorySource(whole)), PackageFileKind::Package);
    // ClassifyPackageFile accepts either a byte source or a path; both say Package for the whole
    // file.
    EXPECT_EQ(ClassifyPackageFile(spec.outputPath), PackageFileKind::Package);

    TPackTrailer t;
    ASSERT_TRUE(ReadTrailer(MemorySource(whole), t));
    ASSERT_EQ(t.PackageStart, stub.size());
    // The trailer record takes the last kTrailerRecordSize bytes of the file.
    const size_t trailerAt = whole.size() - kTrailerRecordSize;
    // Cuts just past the stub, midway, at the trailer's start, inside the trailer, and one byte
    // before the end. Each leaves a file that is neither a whole package nor a bare stub.
    for (const size_t cut : {stub.size() + 1, stub.size() + 6, stub.size() + 40, (stub.size() + trailerAt) / 2,
                             trailerAt, trailerAt + 20, whole.size() - 1}) {
        EXPECT_EQ(ClassifyPackageFile(MemorySource(whole.substr(0, cut))), PackageFileKind::Damaged) << cut;
    }
    // Cut exactly at the stub's end there is nothing to tell it from one.
    EXPECT_EQ(ClassifyPackageFile(MemorySource(whole.substr(0, stub.size()))), PackageFileKind::BareStub);
    // A header block that runs into the trailer leaves no valid package.
    std::string longHeader = whole;
    // The 4 bytes at the package's start are overwritten with the whole file's size.
    Put32(longHeader, stub.size(), uint32_t(whole.size()));
    EXPECT_EQ(ClassifyPackageFile(MemorySource(longHeader)), PackageFileKind::Damaged);
    // A missing path and bytes that are no program both come back as Damaged; there is no separate
    // kind for them.
    EXPECT_EQ(ClassifyPackageFile(dir / "missing.exe"), PackageFileKind::Damaged);
    EXPECT_EQ(ClassifyPackageFile(MemorySource("not a program")), PackageFileKind::Damaged);
}

}  // namespace
}  // namespace kv
