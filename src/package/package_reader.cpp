/*
 * Decodes the package appended to the stub and serves it through TGFileInfo. LocateTrailer finds
 * the package end (the file end, or the signed end recorded in the DOS header) and the trailer
 * size in its last word; ReadTrailer decodes the record in front of that word, and
 * TGFileInfo::Read then walks the length-prefixed header blocks from PackageStart up to the
 * trailer. Afterwards the accessors only pick fields out of the stored texts, and language texts
 * go through the process-wide record from ChosenLanguageRecord.
 */
#include "package/package_reader.h"

#include <memory>

#include "package/file_source.h"
#include "package/languages.h"
#include "package/tokens.h"
#include "util/files/cluster_size.h"
#include "util/files/file_exists.h"
#include "util/text/field_list.h"
#include "util/text/text_numbers.h"

namespace kv {
namespace {

// Both helpers are little-endian whatever the host, matching the disk layout.
uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void StoreU16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }

// A short read, including one past the end of the source, counts as no match.
bool BytesAt(const ByteSource& src, uint64_t offset, const char (&two)[3]) {
    char b[2];
    return src.ReadAt(offset, b, 2) == 2 && b[0] == two[0] && b[1] == two[1];
}

// Name part after the last '\' or ':'.
std::string FileNamePart(const std::string& path) {
    // Both separators count, so "C:setup.inf" gives "setup.inf"; a path without either is returned
    // whole.
    const size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Field `index` of a settings list, empty when missing: the default is
// made here rather than at each accessor.
std::string SettingField(const std::string& list, int index) { return FieldList::Get(list, index); }

// A language setting read as a 32-bit number, `def` when it is not one.
int LangNumber(const std::string& text, int def) {
    int64_t value = 0;
    // Values outside the int range count as not a number rather than being truncated.
    if (!TryStrToInt64(text, value) || value < INT32_MIN || value > INT32_MAX) return def;
    return int(value);
}

}  // namespace

// The field offsets tile the record with no gaps, so each of the 74 bytes is written by exactly
// one field.
std::array<uint8_t, kTrailerRecordSize> TPackTrailer::Encode() const {
    namespace o = trailer_offset;
    std::array<uint8_t, kTrailerRecordSize> b{};
    b[o::Byte0] = Byte0;
    b[o::HeaderCount] = HeaderCount;
    StoreU16(&b[o::Reserved], Reserved);
    StoreU32(&b[o::PackageStart], PackageStart);
    StoreU32(&b[o::FilesCount], FilesCount);
    StoreU32(&b[o::Magic], Magic);
    StoreU32(&b[o::Checksum], Checksum);
    for (size_t i = 0; i < Opaque.size(); ++i) b[o::Opaque + i] = Opaque[i];
    for (size_t i = 0; i < RequiredSpace.size(); ++i) StoreU32(&b[o::RequiredSpace + 4 * i], RequiredSpace[i]);
    b[o::Byte64] = Byte64;
    b[o::Flags] = Flags;
    b[o::InternetSetup] = InternetSetup;
    b[o::AskBeforeDownload] = AskBeforeDownload;
    b[o::InstallAgent] = InstallAgent;
    b[o::IsAutoUpdateProgram] = IsAutoUpdateProgram;
    StoreU32(&b[o::TrailerSize], TrailerSize);
    return b;
}

// The caller must supply 74 readable bytes; ReadTrailer passes a zero-filled buffer even when
// fewer were taken from disk.
TPackTrailer TPackTrailer::Decode(const uint8_t* b) {
    namespace o = trailer_offset;
    TPackTrailer t;
    t.Byte0 = b[o::Byte0];
    t.HeaderCount = b[o::HeaderCount];
    t.Reserved = LoadU16(b + o::Reserved);
    t.PackageStart = LoadU32(b + o::PackageStart);
    t.FilesCount = LoadU32(b + o::FilesCount);
    t.Magic = LoadU32(b + o::Magic);
    t.Checksum = LoadU32(b + o::Checksum);
    for (size_t i = 0; i < t.Opaque.size(); ++i) t.Opaque[i] = b[o::Opaque + i];
    for (size_t i = 0; i < t.RequiredSpace.size(); ++i) t.RequiredSpace[i] = LoadU32(b + o::RequiredSpace + 4 * i);
    t.Byte64 = b[o::Byte64];
    t.Flags = b[o::Flags];
    t.InternetSetup = b[o::InternetSetup];
    t.AskBeforeDownload = b[o::AskBeforeDownload];
    t.InstallAgent = b[o::InstallAgent];
    t.IsAutoUpdateProgram = b[o::IsAutoUpdateProgram];
    t.TrailerSize = LoadU32(b + o::TrailerSize);
    return t;
}

bool AskBeforeExtract(const TPackTrailer& t) { return (t.Flags & kFlagAskBeforeExtract) != 0; }
bool HasNextSegment(const TPackTrailer& t) { return (t.Flags & kFlagHasNextSegment) != 0; }
bool IsSpanned(const TPackTrailer& t) { return (t.Flags & kFlagIsSpanned) != 0; }
bool ShowActivityBar(const TPackTrailer& t) { return (t.Flags & kFlagShowActivityBar) != 0; }
bool AgentLogEnabled(const TPackTrailer& t) { return (t.Flags & kFlagAgentLogEnabled) != 0; }

bool IsPeFile(const ByteSource& src) { return BytesAt(src, 0, "MZ") && BytesAt(src, kPeSignatureOffset, "PE"); }

bool IsPeFile(const std::string& path) {
    const std::unique_ptr<ByteSource> src = OpenFileSource(path);
    return src && IsPeFile(*src);
}

uint64_t SignedPackageEnd(const ByteSource& src) {
    uint32_t high = 0, low = 0;
    if (!ReadU32At(src, kSignedEndHighOffset, high)) high = 0;
    if (!ReadU32At(src, kSignedEndLowOffset, low)) low = 0;
    return uint64_t(high) << 32 | low;
}

uint64_t SignedPackageEnd(const std::string& image) {
    // The first 256 bytes reach both words; from a shorter image a word that cannot be read counts
    // as 0 in the source overload.
    const MemorySource src(image.substr(0, size_t(kSignedEndLowOffset + 4)));
    return SignedPackageEnd(src);
}

namespace {

// Where the package ends and the trailer size stored in its last word;
// false when the file cannot carry a trailer. A recorded signed end
// beyond the file, or one too short to hold the size word, is no
// signature of ours: refuse rather than guess.
bool LocateTrailer(const ByteSource& src, uint64_t& end, uint32_t& stored) {
    const uint64_t size = src.Size();
    // The size is first taken from the file's last word; a signed file keeps it instead in the
    // last word before its recorded end.
    if (size < 4 || !ReadU32At(src, size - 4, stored)) return false;
    end = size;
    const uint64_t signedEnd = IsPeFile(src) ? SignedPackageEnd(src) : 0;
    if (signedEnd > 0) {
        if (signedEnd > size || signedEnd < 4 || !ReadU32At(src, signedEnd - 4, stored)) return false;
        end = signedEnd;
    }
    // The stored size must cover at least its own word and fit within the package, so end - stored
    // cannot underflow.
    return stored >= 4 && stored <= end;
}

}  // namespace

bool ReadTrailer(const ByteSource& src, TPackTrailer& t) {
    t = TPackTrailer();
    uint64_t end = 0;
    uint32_t stored = 0;
    if (!LocateTrailer(src, end, stored)) return false;
    // A stored size below 74 is accepted and the rest of the record stays zero; one above 74 takes
    // only the last 74 bytes' worth from its start. Example: stored 100 reads 70 bytes at end -
    // 100, and the 26 bytes before the size word are not read.
    const uint32_t taken = stored < kTrailerRecordSize ? stored : uint32_t(kTrailerRecordSize);
    uint8_t record[kTrailerRecordSize] = {};
    // The last 4 taken bytes are the size word already read, so they are not read again;
    // TrailerSize is set from taken, not decoded.
    if (src.ReadAt(end - stored, record, taken - 4) != taken - 4) return false;
    t = TPackTrailer::Decode(record);
    t.TrailerSize = taken;
    // Read walks at least two header blocks, so 0 is read as that minimum.
    if (t.HeaderCount == 0) t.HeaderCount = 2;
    return true;
}

bool ReadTrailer(const std::string& path, TPackTrailer& t) {
    t = TPackTrailer();
    const std::unique_ptr<ByteSource> src = OpenFileSource(path);
    return src && ReadTrailer(*src, t);
}

TGFileInfo::TGFileInfo(const std::string& path) {
    // A missing file is not opened, leaving every member at its default.
    if (!FileExists(path)) return;
    const std::unique_ptr<ByteSource> src = OpenFileSource(path);
    if (src) Read(*src);
}

TGFileInfo::TGFileInfo(const ByteSource& src) { Read(src); }

void TGFileInfo::Clear() {
    Trailer = TPackTrailer();
    LanguageTable.clear();
    UpdateSettings.clear();
    DownloadSettings.clear();
}

// Header blocks must lie between PackageStart and the trailer's first
// byte; a block that would run into or past the trailer makes the whole
// file "no package" (see the class comment), so a damaged or hostile
// length is never used to allocate or read.
void TGFileInfo::Read(const ByteSource& src) {
    Clear();
    if (!ReadTrailer(src, Trailer)) return;
    if (Trailer.Magic != kPackMagic) return;

    uint64_t end = 0;
    uint32_t stored = 0;
    // The end and size are located again because ReadTrailer does not return them; a failure here
    // clears even the trailer fields just read.
    if (!LocateTrailer(src, end, stored)) { Clear(); return; }
    const uint64_t limit = end - stored;  // the trailer's first byte

    std::string* const texts[3] = {&LanguageTable, &UpdateSettings, &DownloadSettings};
    // Any HeaderCount above 2 reads exactly three blocks, the third into DownloadSettings.
    const int count = Trailer.HeaderCount > 2 ? 3 : 2;
    uint64_t pos = Trailer.PackageStart;
    for (int i = 0; i < count; ++i) {
        uint32_t length = 0;
        // Each block is a 4-byte length followed by that many bytes and must end at or before
        // limit; comparing with limit - pos avoids overflowing pos. Example: PackageStart 1000,
        // limit 1010 and length 6 fit exactly (1000 + 4 + 6 = 1010), while length 7 clears
        // everything.
        if (pos > limit || limit - pos < 4 || !ReadU32At(src, pos, length) || length > limit - pos - 4) {
            Clear();
            return;
        }
        std::string text(length, '\0');
        // A zero length gives an empty text and reads nothing.
        if (length > 0 && src.ReadAt(pos + 4, &text[0], length) != length) {
            Clear();
            return;
        }
        *texts[i] = std::move(text);
        pos += 4 + uint64_t(length);
    }
    // PackageStart is rewritten to the first byte after the header blocks; a position that no
    // longer fits 32 bits counts as damage.
    if (pos > 0xFFFFFFFFull) { Clear(); return; }
    Trailer.PackageStart = uint32_t(pos);
}

double TGFileInfo::SpaceRequired(const std::string& path) const {
    return SpaceRequiredForCluster(ClusterSize(path));
}

double TGFileInfo::SpaceRequiredForCluster(int clusterSize) const {
    size_t entry = 0;
    // Entry i stands for threshold 512 * 2^(i-1), and the last threshold not above the cluster
    // size wins. Example: 4096 passes 512, 1024, 2048 and 4096 and picks entry 4; a size of 0 or
    // below 512 keeps entry 0.
    int threshold = 512;
    for (size_t i = 1; i <= 8; ++i, threshold *= 2)
        if (threshold <= clusterSize) entry = i;
    return double(Trailer.RequiredSpace[entry]);
}

bool TGFileInfo::AskBeforeExtract() const { return kv::AskBeforeExtract(Trailer); }
bool TGFileInfo::IsSpanned() const { return kv::IsSpanned(Trailer); }
bool TGFileInfo::ShowActivityBar() const { return kv::ShowActivityBar(Trailer); }
bool TGFileInfo::AgentLogEnabled() const { return kv::AgentLogEnabled(Trailer); }
bool TGFileInfo::IsInternetSetup() const { return Trailer.InternetSetup != 0; }
bool TGFileInfo::AskBeforeDownload() const { return Trailer.AskBeforeDownload != 0; }
bool TGFileInfo::InstallsAgent() const { return Trailer.InstallAgent != 0; }
bool TGFileInfo::IsAutoUpdateProgram() const { return Trailer.IsAutoUpdateProgram != 0; }

std::string TGFileInfo::UpdateUrl() const { return SettingField(UpdateSettings, 0); }

std::string TGFileInfo::InfoFileName() const { return FileNamePart(SettingField(UpdateSettings, 1)); }

std::string TGFileInfo::OriginalFileName() const {
    std::string name = InfoFileName();
    // Cutting at the last dot until none is left is cutting at the first.
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    // An empty information file name gives just ".original".
    return name + ".original";
}

std::string TGFileInfo::AgentExeName() const { return SettingField(UpdateSettings, 2); }
// Any text other than "1", an empty field included, reads false.
bool TGFileInfo::IsHidden() const { return SettingField(UpdateSettings, 4) == "1"; }

std::string TGFileInfo::UpdateToken(bool descramble) const {
    const std::string token = SettingField(UpdateSettings, 3);
    return descramble ? DescrambleToken(token) : token;
}

std::string TGFileInfo::DownloadUrl() const { return SettingField(DownloadSettings, 0); }
std::string TGFileInfo::DownloadFileName() const { return SettingField(DownloadSettings, 1); }
bool TGFileInfo::AlwaysDownload() const { return SettingField(DownloadSettings, 2) == "1"; }

std::string TGFileInfo::DownloadToken(bool descramble) const {
    const std::string token = SettingField(DownloadSettings, 3);
    return descramble ? DescrambleToken(token) : token;
}

std::string TGFileInfo::DownloadSize() const { return SettingField(DownloadSettings, 4); }
std::string TGFileInfo::UpdateKey() const { return SettingField(UpdateSettings, 5); }
std::string TGFileInfo::DownloadKey() const { return SettingField(DownloadSettings, 5); }

std::string TGFileInfo::FindLanguageRecord(const std::string& name) const {
    return kv::FindLanguageRecord(LanguageTable, name);
}

std::string TGFileInfo::LangText(const std::string& key, const std::string& def) const {
    const std::string record = ChosenLanguageRecord(LanguageTable);
    // A record of at most one character, "*" or empty, means no record, so def is returned.
    if (record.size() <= 1) return def;
    return FieldList::GetValue(record, key, def, std::string());
}

// The default applies at both steps: an absent key gives the text "0", and a text that is not a
// number gives 0.
int TGFileInfo::LangCharset() const { return LangNumber(LangText("Charset", "0"), 0); }
int TGFileInfo::LangFontSize() const { return LangNumber(LangText("FontSize", "8"), 8); }
std::string TGFileInfo::LangFontName() const { return LangText("FontName", "Tahoma"); }

}  // namespace kv
