/*
 * Finds where a PE file's own bytes end by walking its headers. The DOS header gives the offset of
 * the PE signature. The file header gives the section count, the symbol table and the
 * optional-header size. The optional header gives SizeOfHeaders and, through
 * ReadCertificateDirectory, the certificate table. ReadPeImageExtent takes the latest end among
 * the header area, the section table, each section's raw data and the symbol table with its
 * strings. AppendedByteCount then measures what lies between that end and the end of the file,
 * setting aside a certificate table that closes the file.
 */
#include "package/pe_image.h"

namespace kv {
namespace {

// Record sizes and field offsets of the PE format.
constexpr uint64_t kDosHeaderSize = 64;
constexpr uint64_t kLfanewOffset = 60;
constexpr uint64_t kSignatureSize = 4;
constexpr uint64_t kFileHeaderSize = 20;
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint64_t kSymbolSize = 18;
// Inside the file header.
constexpr uint64_t kNumberOfSections = 2;
constexpr uint64_t kPointerToSymbolTable = 8;
constexpr uint64_t kNumberOfSymbols = 12;
constexpr uint64_t kSizeOfOptionalHeader = 16;
// Inside the optional header.
constexpr uint64_t kSizeOfHeaders = 60;
constexpr uint16_t kMagicPe32 = 0x10b;
constexpr uint16_t kMagicPe32Plus = 0x20b;
constexpr uint64_t kRvaCountPe32 = 92, kDirectoriesPe32 = 96;
constexpr uint64_t kRvaCountPe32Plus = 108, kDirectoriesPe32Plus = 112;
constexpr uint64_t kDirectorySize = 8;
constexpr uint32_t kCertificateDirectory = 4;
// Inside a section header.
constexpr uint64_t kSizeOfRawData = 16;
constexpr uint64_t kPointerToRawData = 20;
// A signing tool pads the file to this before the certificate table.
constexpr uint64_t kCertificateAlignment = 8;

// Little-endian: b[0] is the low byte, so bytes 0x34 0x12 give 0x1234; value is left untouched
// when fewer than 2 bytes come back.
bool ReadU16At(const ByteSource& src, uint64_t offset, uint16_t& value) {
    unsigned char b[2];
    if (src.ReadAt(offset, b, 2) != 2) return false;
    value = uint16_t(b[0] | b[1] << 8);
    return true;
}

uint64_t Max(uint64_t a, uint64_t b) { return a > b ? a : b; }

// The certificate table's place, when the optional header has a security
// directory; a missing directory leaves both at 0.
bool ReadCertificateDirectory(const ByteSource& src, uint64_t opt, uint64_t optSize, PeImageExtent& extent) {
    uint16_t magic = 0;
    // A header too short to hold the magic word, or a failed read of it, fails the whole extent.
    if (optSize < 2 || !ReadU16At(src, opt, magic)) return false;
    // An unknown magic is not an error; the extent then has no certificate table.
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) return true;
    const uint64_t countAt = magic == kMagicPe32 ? kRvaCountPe32 : kRvaCountPe32Plus;
    const uint64_t tableAt = magic == kMagicPe32 ? kDirectoriesPe32 : kDirectoriesPe32Plus;
    // The certificate entry is the fifth 8-byte directory entry (index 4): 96 + 32 = 128 bytes
    // into a PE32 optional header, 144 into a PE32+ one.
    const uint64_t entryAt = tableAt + kCertificateDirectory * kDirectorySize;
    uint32_t count = 0;
    // The directory counts as absent, not as damage, when the optional header ends before the
    // entry, the count cannot be read, or NumberOfRvaAndSizes is below 5.
    if (optSize < entryAt + kDirectorySize || !ReadU32At(src, opt + countAt, count) || count <= kCertificateDirectory)
        return true;
    uint32_t at = 0, size = 0;
    // The entry's first word is the table's file offset and the second its size; both are kept as
    // read, and AppendedByteCount checks them against the file.
    if (!ReadU32At(src, opt + entryAt, at) || !ReadU32At(src, opt + entryAt + 4, size)) return false;
    extent.certificateAt = at;
    extent.certificateSize = size;
    return true;
}

}  // namespace

bool ReadPeImageExtent(const ByteSource& src, PeImageExtent& extent) {
    // Every call starts from zeroed fields.
    extent = PeImageExtent();
    const uint64_t fileSize = src.Size();
    char mz[2];
    uint32_t nt = 0;
    // The file must hold the whole 64-byte DOS header, start with "MZ" and give e_lfanew, the
    // offset of the PE signature, at byte 60.
    if (fileSize < kDosHeaderSize || src.ReadAt(0, mz, 2) != 2 || mz[0] != 'M' || mz[1] != 'Z' ||
        !ReadU32At(src, kLfanewOffset, nt))
        return false;
    char pe[4];
    if (src.ReadAt(nt, pe, 4) != 4 || pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) return false;

    // The 20-byte file header follows the 4-byte signature: with e_lfanew 0x80 it starts at 0x84
    // and the optional header at 0x98.
    const uint64_t fileHeader = uint64_t(nt) + kSignatureSize;
    uint16_t sections = 0, optSize = 0;
    uint32_t symbols = 0, symbolCount = 0, sizeOfHeaders = 0;
    if (!ReadU16At(src, fileHeader + kNumberOfSections, sections) ||
        !ReadU32At(src, fileHeader + kPointerToSymbolTable, symbols) ||
        !ReadU32At(src, fileHeader + kNumberOfSymbols, symbolCount) ||
        !ReadU16At(src, fileHeader + kSizeOfOptionalHeader, optSize))
        return false;
    const uint64_t opt = fileHeader + kFileHeaderSize;
    // SizeOfHeaders sits 60 bytes into the optional header in both PE32 and PE32+, so that header
    // must hold at least 64 bytes.
    if (optSize < kSizeOfHeaders + 4 || !ReadU32At(src, opt + kSizeOfHeaders, sizeOfHeaders)) return false;
    const uint64_t table = opt + optSize;
    const uint64_t tableEnd = table + uint64_t(sections) * kSectionHeaderSize;
    // Only the section table and SizeOfHeaders are checked against the file size here; section
    // data is checked one section at a time below.
    if (tableEnd > fileSize || sizeOfHeaders > fileSize) return false;
    if (!ReadCertificateDirectory(src, opt, optSize, extent)) return false;

    // The end starts at the later of the section table's end and SizeOfHeaders, which can reach
    // past the table.
    uint64_t end = Max(tableEnd, sizeOfHeaders);
    for (uint64_t i = 0; i < sections; ++i) {
        uint32_t rawSize = 0, rawAt = 0;
        const uint64_t header = table + i * kSectionHeaderSize;
        if (!ReadU32At(src, header + kSizeOfRawData, rawSize) || !ReadU32At(src, header + kPointerToRawData, rawAt))
            return false;
        // A section with no raw data occupies no file bytes, so its PointerToRawData is not
        // checked.
        if (rawSize == 0) continue;
        // Summed in 64 bits so two 32-bit fields cannot wrap: rawAt 0x400 with rawSize 0x200 ends
        // at 0x600.
        const uint64_t rawEnd = uint64_t(rawAt) + rawSize;
        if (rawEnd > fileSize) return false;
        end = Max(end, rawEnd);
    }
    // An image that was not stripped carries its symbols and their strings
    // (a length word first) after the sections.
    if (symbols != 0 && symbolCount != 0) {
        const uint64_t symbolsEnd = uint64_t(symbols) + uint64_t(symbolCount) * kSymbolSize;
        uint32_t strings = 0;
        // The string table's length word comes right after the last 18-byte symbol record.
        if (symbolsEnd > fileSize || !ReadU32At(src, symbolsEnd, strings)) return false;
        // The length word counts itself, so a value below 4 still covers the 4 bytes of the word.
        const uint64_t stringsEnd = symbolsEnd + Max(strings, 4);
        if (stringsEnd > fileSize) return false;
        end = Max(end, stringsEnd);
    }
    extent.imageEnd = end;
    return true;
}

bool AppendedByteCount(const ByteSource& src, uint64_t& count) {
    count = 0;
    PeImageExtent extent;
    if (!ReadPeImageExtent(src, extent)) return false;
    const uint64_t fileSize = src.Size();
    // Without a certificate table that closes the file, everything after the image counts as
    // appended.
    uint64_t contentEnd = fileSize;
    // The table must be non-empty, start at or after the image end and end exactly at the file's
    // end; certificateAt is checked against fileSize before the subtraction so it cannot wrap.
    const bool signatureEndsFile = extent.certificateSize > 0 && extent.certificateAt >= extent.imageEnd &&
                                   extent.certificateAt <= fileSize &&
                                   fileSize - extent.certificateAt == extent.certificateSize;
    if (signatureEndsFile) {
        contentEnd = extent.certificateAt;
        // A gap under 8 bytes before the table is taken as alignment and not counted: with image
        // end 0x1003, a table at 0x1008 gives 0 and one at 0x1010 gives 13.
        if (contentEnd - extent.imageEnd < kCertificateAlignment) contentEnd = extent.imageEnd;
    }
    // Cannot go below 0: imageEnd is at most the file size, and contentEnd is either the file
    // size, imageEnd, or a table start at least 8 bytes past imageEnd.
    count = contentEnd - extent.imageEnd;
    return true;
}

}  // namespace kv
