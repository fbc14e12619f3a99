/*
 * Builds a setup package: the stub executable, then header blocks, then one block per file piece,
 * then a trailer, split over several files when a segment size or a spanned set is asked for.
 * BuildPackage runs the steps in a fixed order: CheckSpec, LoadStub, HeaderTexts, CollectFiles,
 * then a base trailer, then PackageWriter's Begin, AddFile for each file, End and Commit.
 * PackageWriter keeps one open output and a list of finished ones. Each file gets its trailer,
 * checksum and signed-end words before the next file starts, and Commit runs only once every file
 * is finished. Every step reports failure by returning false with a message in error.
 */
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "kvpack/dos_time.h"
#include "kvpack/input_file.h"
#include "kvpack/kvpack.h"
#include "kvpack/lang_ini.h"
#include "kvpack/output_file.h"
#include "kvpack/signing.h"
#include "kvpack/token_scramble.h"
#include "package/checksum.h"
#include "package/file_source.h"
#include "package/package_reader.h"
#include "util/crypto/signature.h"
#include "util/files/file_exists.h"
#include "util/text/text_utils.h"

namespace kv::pack {
namespace {

namespace fs = std::filesystem;

// One input as collected before any writing starts. Its size and date are read at collection time,
// and AddFile refuses the file if the size has changed by the time it is written.
struct SourceFile {
    std::string path;
    std::string name;    // entry name
    // Only the first entry of a split file carries the marker; later pieces repeat the plain name.
    std::string marker;  // "*" + fixed arguments for the engine, else empty
    // Summed by RequiredSpace, and compared again with the file's size in AddFile.
    uint64_t size = 0;
    // Taken from the file's modification time and written in decimal into every entry header of
    // the file.
    uint32_t dosTime = 0;
    bool compress = true;
};

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Accepts a name only if it can be both a file name in one folder and a field of the '|' header
// list. '|' would split the field, and '*' could not be told apart from the engine marker. For
// example, "a/b.txt" fails on its folder part, while "Setup.exe" passes.
bool CheckEntryName(const std::string& name, std::string& error) {
    if (name.empty()) {
        error = "empty entry name";
        return false;
    }
    // Counts bytes, not characters. The message shows only the first 40 bytes of the name.
    if (name.size() > 255) {
        error = "entry name " + Quote(name.substr(0, 40)) + "... is too long for a file name";
        return false;
    }
    if (name == "." || name == "..") {
        error = "entry name " + Quote(name) + " names a folder";
        return false;
    }
    if (name.find_first_of("\\/:") != std::string::npos) {
        error = "entry name " + Quote(name) + " has a folder part; entries are extracted into one folder";
        return false;
    }
    for (const char c : name) {
        // The cast to uint8_t makes control characters below 32 fail, while bytes of 128 and up,
        // as in UTF-8 names, pass.
        if (uint8_t(c) < 32 || std::string("|*<>\"?").find(c) != std::string::npos) {
            error = "entry name " + Quote(name) + " contains a character a file name or an entry header cannot carry";
            return false;
        }
    }
    return true;
}

// A field of a '|' list may not contain the separator (or a zero byte,
// where the list readers stop).
bool CheckField(const std::string& what, const std::string& value, std::string& error) {
    if (value.find('|') != std::string::npos) {
        error = what + " " + Quote(value) + " contains the field separator '|'";
        return false;
    }
    // A zero byte would end the field early for the list readers.
    if (value.find('\0') != std::string::npos) {
        error = what + " contains a zero byte";
        return false;
    }
    return true;
}

// Writes the 32-bit length word through StoreU32 and then the n data bytes. A negative length is
// stored as its two's complement, so -10 becomes 0xFFFFFFF6.
std::string Block(int32_t length, const char* data, size_t n) {
    std::string b(4 + n, '\0');
    StoreU32(reinterpret_cast<unsigned char*>(&b[0]), uint32_t(length));
    // Skips the copy when there is no content, so data is never touched for an empty piece.
    if (n > 0) std::copy(data, data + n, b.begin() + 4);
    return b;
}

// One header block: positive length, raw bytes.
std::string HeaderBlock(const std::string& text) { return Block(int32_t(text.size()), text.data(), text.size()); }

// One file entry: header, a zero byte, content; a zlib stream with a
// positive length, or stored with the negated length.
bool EntryBlock(const std::string& header, const char* content, size_t n, bool compress, int level,
                std::string& block, std::string& error) {
    // The payload is the header, then a zero byte as its terminator, then the content. This is
    // what gets stored or compressed as a single unit.
    std::string payload;
    payload.reserve(header.size() + 1 + n);
    payload.append(header);
    payload.push_back('\0');
    payload.append(content, n);
    if (!compress) {
        // A stored entry has a negated length: a 100-byte payload is written with the length -100.
        block = Block(-int32_t(payload.size()), payload.data(), payload.size());
        return true;
    }
    // compressBound gives the worst-case output size, so compress2 never runs out of room. On
    // success, packed is reduced to the real compressed size.
    uLongf packed = compressBound(uLong(payload.size()));
    std::string out(size_t(packed), '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &packed, reinterpret_cast<const Bytef*>(payload.data()),
                  uLong(payload.size()), level) != Z_OK) {
        error = "compression failed for " + header;
        return false;
    }
    // Only the compressed bytes are kept. The positive length tells the reader that this is a zlib
    // stream.
    block = Block(int32_t(packed), out.data(), size_t(packed));
    return true;
}

// Clamps to 32 bits, so a total of 5 GiB is recorded as 0xFFFFFFFF.
uint32_t Saturate(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v); }

// [0] exact total, [1..8] rounded up per file to 512..65536-byte clusters.
std::array<uint32_t, 9> RequiredSpace(const std::vector<SourceFile>& files) {
    // For i from 1 to 8, the cluster is 256 << i, giving 512 up to 65536 bytes. A 1000-byte file
    // adds 1000 to slot 0, 1024 to slots 1 and 2, 2048 to slot 3, and 65536 to slot 8. An empty
    // file adds 0 to every slot.
    std::array<uint64_t, 9> total{};
    for (const SourceFile& f : files) {
        total[0] += f.size;
        for (size_t i = 1; i <= 8; ++i) {
            const uint64_t cluster = uint64_t(256) << i;
            total[i] += (f.size + cluster - 1) / cluster * cluster;
        }
    }
    std::array<uint32_t, 9> out{};
    for (size_t i = 0; i < 9; ++i) out[i] = Saturate(total[i]);
    return out;
}

// Converts the file's stat modification time with DosDateTime. A failed stat is an error rather
// than a zero date.
bool FileMoment(const std::string& path, uint32_t& dosTime, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read the date of " + path;
        return false;
    }
    dosTime = DosDateTime(std::time_t(st.st_mtime));
    return true;
}

// Checks the name and opens the file to learn its size, and the source is released when the
// function returns. The entry is appended only when the name, the open and the date all succeed.
bool AddSource(const std::string& path, const std::string& name, const std::string& marker,
               std::vector<SourceFile>& files, std::string& error) {
    if (!CheckEntryName(name, error)) return false;
    const std::unique_ptr<ByteSource> src = OpenFileSource(path);
    if (!src) {
        error = "cannot open " + path;
        return false;
    }
    SourceFile f;
    f.path = path;
    f.name = name;
    f.marker = marker;
    f.size = src->Size();
    if (!FileMoment(path, f.dosTime, error)) return false;
    files.push_back(std::move(f));
    return true;
}

// A folder gives its top-level files in name order. Entry names carry no
// folder part, so a subfolder could only be flattened (and its names
// could clash): it is refused instead.
bool AddFolder(const std::string& folder, std::vector<SourceFile>& files, std::string& error) {
    // Uses the error_code overloads, so an unreadable folder gives a message instead of an
    // exception. Every entry is checked before any is added, so a refused folder adds nothing.
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) {
        error = "cannot read folder " + folder + ": " + ec.message();
        return false;
    }
    std::vector<fs::path> found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& e = *it;
        std::error_code sec;
        if (e.is_directory(sec)) {
            error = "folder " + folder + " contains the subfolder " + e.path().filename().string() +
                    "; entries carry no folder part, add its files by themselves";
            return false;
        }
        if (!e.is_regular_file(sec)) {
            error = e.path().string() + " is not a regular file";
            return false;
        }
        found.push_back(e.path());
    }
    if (ec) {  // a failed step ends the iteration
        error = "cannot read folder " + folder + ": " + ec.message();
        return false;
    }
    // All paths share the same folder, so sorting them orders the entries by file name.
    std::sort(found.begin(), found.end());
    for (const fs::path& p : found)
        if (!AddSource(p.string(), p.filename().string(), "", files, error)) return false;
    return true;
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// The engine, when given, is added first and so becomes the package's first entry. The inputs
// follow in command-line order. After that come the duplicate-name check, the check that every
// stored name matches an entry, and finally the compress flags.
bool CollectFiles(const PackageSpec& spec, std::vector<SourceFile>& files, std::string& error) {
    if (!spec.enginePath.empty()) {
        if (!FileExists(spec.enginePath)) {
            error = "engine file not found: " + spec.enginePath;
            return false;
        }
        if (!CheckField("engine arguments", spec.engineArgs, error)) return false;
        // Setting an engine name lets the entry differ from the engine's file name on disk.
        const std::string name = spec.engineName.empty() ? FileNameOf(spec.enginePath) : spec.engineName;
        if (!AddSource(spec.enginePath, name, "*" + spec.engineArgs, files, error)) return false;
    } else if (!spec.engineArgs.empty()) {
        error = "engine arguments given without an engine file";
        return false;
    }
    for (const InputItem& in : spec.inputs) {
        std::error_code ec;
        const fs::file_status st = fs::status(fs::path(in.path), ec);
        // A failed status and a missing path give the same "not found" message.
        if (ec || !fs::exists(st)) {
            error = "file not found: " + in.path;
            return false;
        }
        if (fs::is_directory(st)) {
            if (!in.name.empty()) {
                error = "folder " + in.path + " cannot take an entry name";
                return false;
            }
            if (!AddFolder(in.path, files, error)) return false;
        } else if (fs::is_regular_file(st)) {
            if (!AddSource(in.path, in.name.empty() ? FileNameOf(in.path) : in.name, "", files, error)) return false;
        } else {
            error = in.path + " is not a file or folder";
            return false;
        }
    }
    // Entries of one name are appended into one file by the unpacker, so
    // two inputs of the same name would silently merge.
    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (SameText(files[i].name, files[j].name)) {
                // Names the later entry of the pair and both of the paths that collide.
                error = "two entries named " + Quote(files[j].name) + ": " + files[i].path + " and " + files[j].path;
                return false;
            }
        }
    }
    // This runs in every store mode, so a mistyped --store name is an error even when --store-all
    // is also given.
    for (const std::string& n : spec.storeNames) {
        const bool used = std::any_of(files.begin(), files.end(), [&n](const SourceFile& f) { return SameText(f.name, n); });
        if (!used) {
            error = "stored entry " + Quote(n) + " names no file of the package";
            return false;
        }
    }
    // In CompressAll mode every file keeps the default compress = true.
    for (SourceFile& f : files) {
        if (spec.storeMode == StoreMode::StoreAll)
            f.compress = false;
        else if (spec.storeMode == StoreMode::StoreNamed)
            f.compress = !std::any_of(spec.storeNames.begin(), spec.storeNames.end(),
                                      [&f](const std::string& n) { return SameText(f.name, n); });
    }
    return true;
}

// Precedence is a literal table first, then an INI file, then the empty table "|". A literal table
// must contain no zero byte and, when longer than one character, must end with its first one. So
// "|a|b|" passes and "|a|b" fails.
bool LanguageTableOf(const PackageSpec& spec, std::string& table, std::string& error) {
    if (!spec.languageTable.empty()) {
        const std::string& t = spec.languageTable;
        if (t.find('\0') != std::string::npos || (t.size() > 1 && t.back() != t.front())) {
            error = "language table " + Quote(t) + " is not a field list (it must end with its first character)";
            return false;
        }
        table = t;
        return true;
    }
    if (!spec.languageIni.empty()) {
        std::string ini;
        if (!FileExists(spec.languageIni)) {
            error = "language INI not found: " + spec.languageIni;
            return false;
        }
        // Both calls must succeed. The INI reader fills the error message on failure.
        return ReadWholeFile(spec.languageIni, ini, error) && LanguageTableFromIni(ini, table, error);
    }
    table = "|";
    return true;
}

// The key field of a settings block: from its PEM files when given, else
// as set; either way one or more distinct valid keys (at most
// kMaxPublicKeys), or nothing.
bool KeyField(const std::string& what, const std::vector<std::string>& files, const std::string& given,
              std::string& field, std::string& error) {
    // File keys and text keys are mutually exclusive, because the two sources would otherwise be
    // merged silently.
    if (!files.empty() && !given.empty()) {
        error = "give the " + what + " either as files or as text, not both";
        return false;
    }
    std::vector<std::string> keys;
    for (const std::string& file : files) {
        std::string xy;
        if (!ReadPublicKeyFile(file, xy, error)) return false;
        keys.push_back(xy);
    }
    if (!given.empty()) {
        // Text replaces the (empty) file list, and text that yields no key at all is refused.
        keys = PublicKeysFromField(given);
        if (keys.empty()) {
            error = what + " " + Quote(given) + " is not a public key text (128 hexadecimal digits; up to " +
                    std::to_string(kMaxPublicKeys) + " of them separated by commas)";
            return false;
        }
    }
    if (keys.size() > kMaxPublicKeys) {
        error = "at most " + std::to_string(kMaxPublicKeys) + " " + what + "s";
        return false;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        // Each key is compared with the keys before it, as exact strings.
        if (std::find(keys.begin(), keys.begin() + long(i), keys[i]) != keys.begin() + long(i)) {
            error = "the same " + what + " is given twice";
            return false;
        }
    }
    // Text given stays as it was written (either case); files give lower case.
    field = given.empty() ? PublicKeyField(keys) : given;
    return true;
}

// The field list of a settings block: its five fields, and the key as a
// sixth only when there is one (a package without a key is unchanged).
std::string SettingsList(const std::vector<std::string>& fields, const std::string& key) {
    // Joins the fields between '|' separators. The fields {"a","b"} give "|a|b|" without a key and
    // "|a|b|K|" with key "K".
    std::string list = "|";
    for (const std::string& f : fields) list += f + "|";
    return key.empty() ? list : list + key + "|";
}

// Produces the header blocks in reader order: the language table, the update settings, and the
// download settings only when withDownload is set. That makes 2 or 3 blocks, matching HeaderCount
// in BuildPackage. Both tokens draw from the same rng, update first, so a fixed seed reproduces
// the same bytes only if this order stays the same.
bool HeaderTexts(const PackageSpec& spec, std::mt19937& rng, std::string& headers, std::string& error) {
    std::string table;
    if (!LanguageTableOf(spec, table, error)) return false;
    const UpdateFields& u = spec.update;
    if (!CheckField("update address", u.url, error) || !CheckField("information file", u.infoFile, error) ||
        !CheckField("agent name", u.agentExeName, error) || !CheckField("hidden flag", u.hidden, error))
        return false;
    std::string updateKey, downloadKey;
    if (!KeyField("update key", spec.updateKeyFiles, spec.updateKey, updateKey, error) ||
        !KeyField("download key", spec.downloadKeyFiles, spec.downloadKey, downloadKey, error))
        return false;
    // A download key is only written as the sixth field of the download block, so without that
    // block it would be lost.
    if (!spec.withDownload && !downloadKey.empty()) {
        error = "a download key needs the download settings block";
        return false;
    }
    const std::string update =
        SettingsList({u.url, u.infoFile, u.agentExeName, ScrambleToken(u.token, rng), u.hidden}, updateKey);
    headers = HeaderBlock(table) + HeaderBlock(update);
    if (spec.withDownload) {
        const DownloadFields& d = spec.download;
        if (!CheckField("download address", d.url, error) || !CheckField("download file name", d.fileName, error) ||
            !CheckField("always-download flag", d.always, error) || !CheckField("download size", d.size, error))
            return false;
        headers += HeaderBlock(
            SettingsList({d.url, d.fileName, d.always, ScrambleToken(d.token, rng), d.size}, downloadKey));
    }
    return true;
}

// Writes the package files one after another; each file is complete
// (trailer, checksum, signed-end words) before the next one starts.
class PackageWriter {
public:
    // Keeps references to spec, stub and headers, so these must outlive the writer, as they do in
    // BuildPackage. The base trailer is copied.
    PackageWriter(const PackageSpec& spec, const std::string& stub, const std::string& headers, const TPackTrailer& base)
        : spec_(spec), stub_(stub), headers_(headers), base_(base) {}

    // In a spanned set, the file at outputPath is written first as the launcher: it has stub and
    // headers and no entries, and number_ is still 0. Segment 1 then gets the path with ".001".
    // Otherwise segment 1 is outputPath itself.
    bool Begin(std::string& error) {
        if (spec_.spanned) {
            // The launcher the user starts: stub and headers only.
            TempOutput* launcher = Start(spec_.outputPath, true, error);
            if (launcher == nullptr || !Finish(false, error)) return false;
        }
        number_ = 1;
        return Start(SegmentPath(spec_.outputPath, spec_.spanned, 1), true, error) != nullptr;
    }

    // Splits the file into pieces of at most maxEntrySize bytes, one entry block each. The
    // do-while means an empty file still gives one entry with no content. Each piece is reread
    // from the source at its offset, so a piece that did not fit is retried from the same place.
    bool AddFile(const SourceFile& f, std::string& error) {
        const std::unique_ptr<ByteSource> src = OpenFileSource(f.path);
        if (!src) {
            error = "cannot open " + f.path;
            return false;
        }
        if (src->Size() != f.size) {
            error = f.path + " changed while the package was built";
            return false;
        }
        const std::string date = std::to_string(f.dosTime);
        // The entry header is a field list: |name|date| (the engine's name
        // field carries the star and its fixed arguments).
        const std::string firstHeader = "|" + f.name + f.marker + "|" + date + "|";
        const std::string laterHeader = "|" + f.name + "|" + date + "|";
        uint64_t offset = 0;
        bool first = true;
        std::string content, block;
        do {
            // With maxEntrySize 4M, a 10M file is read as 4M, 4M and 2M. Each of these may be cut
            // shorter again to fit a segment.
            const size_t want = size_t(std::min<uint64_t>(spec_.maxEntrySize, f.size - offset));
            content.assign(want, '\0');
            if (want > 0 && src->ReadAt(offset, &content[0], want) != want) {
                error = "cannot read " + f.path;
                return false;
            }
            const std::string& header = first ? firstHeader : laterHeader;
            size_t len = want;
            // Loops until the block fits: first it shrinks the piece to fill the room left in this
            // segment, then it moves on to a new segment with the full piece.
            for (;;) {
                if (!EntryBlock(header, content.data(), len, f.compress, spec_.compressionLevel, block, error))
                    return false;
                const uint64_t room = Room();
                if (block.size() <= room) {
                    if (!Place(block, error)) return false;
                    break;
                }
                // Fill the rest of this segment with a shorter piece when
                // there is room worth using; the file goes on in the next.
                if (len > 1 && room > header.size() + 32) {
                    // Scales the piece by the share of its block that fits, with a 2% margin. For
                    // len 1000, room 500 and block 1020, that gives 1000*500/1020*0.98 = 480.
                    // Compression ratios change with the bytes, so the loop may shrink more than
                    // once.
                    uint64_t shorter = uint64_t(double(len) * double(room) / double(block.size()) * 0.98);
                    if (shorter >= len) shorter = len - 1;
                    if (shorter >= 1) {
                        len = size_t(shorter);
                        continue;
                    }
                }
                // A fresh segment helps only if this one already holds entries, or if it is
                // segment 1, whose stub and headers take room. An empty later segment that cannot
                // hold the piece means the segment size is too small.
                if (entries_ > 0 || number_ == 1) {
                    if (!Finish(true, error)) return false;
                    ++number_;
                    if (Start(SegmentPath(spec_.outputPath, spec_.spanned, number_), false, error) == nullptr)
                        return false;
                    // The new segment tries the whole remaining piece again.
                    len = want;
                    continue;
                }
                error = "segment size " + std::to_string(spec_.segmentSize) + " is too small for a piece of " + f.path;
                return false;
            }
            // Advances only by the bytes actually placed. The rest of the piece is read again on
            // the next pass.
            offset += len;
            first = false;
        } while (offset < f.size);
        return true;
    }

    // Finishes the last file without the next-segment flag.
    bool End(std::string& error) { return Finish(false, error); }

    // Later files first, the one the user starts last: a set never looks
    // complete before all of it is in place.
    bool Commit(std::string& error, std::vector<std::string>* written) {
        for (auto it = done_.rbegin(); it != done_.rend(); ++it)
            if (!(*it)->Commit(error)) return false;
        // Final paths are listed in writing order: the launcher first, then the segments.
        if (written != nullptr)
            for (const auto& out : done_) written->push_back(out->FinalPath());
        return true;
    }

private:
    // Opens a temporary output and writes the stub and headers only when withStub is set. It
    // resets the entry count for the new file, and the returned pointer is owned by current_.
    TempOutput* Start(const std::string& path, bool withStub, std::string& error) {
        auto out = std::make_unique<TempOutput>(path);
        if (!out->Open(error)) return nullptr;
        if (withStub && (!out->Write(stub_, error) || !out->Write(headers_, error))) return nullptr;
        carriesStub_ = withStub;
        entries_ = 0;
        current_ = std::move(out);
        // A stub-carrying file must fit its stub, headers and trailer within the segment size. The
        // spanned launcher is exempt because it holds no entries.
        if (withStub && spec_.segmentSize > 0 && current_->Size() + kTrailerRecordSize > spec_.segmentSize &&
            !(spec_.spanned && number_ == 0)) {
            error = "segment size " + std::to_string(spec_.segmentSize) + " is smaller than the stub, headers and trailer (" +
                    std::to_string(current_->Size() + kTrailerRecordSize) + " bytes)";
            return nullptr;
        }
        return current_.get();
    }

    // A later segment starts with the length of its first entry; should
    // those bytes read "MZ" the file would pass for a PE image, so such a
    // segment gets an empty block (skipped by the unpacker) in front.
    bool GuardPending() const { return !carriesStub_ && entries_ == 0; }

    // Gives the bytes still free for entry blocks. It holds back the trailer and, while a segment
    // without a stub awaits its first entry, 4 bytes for the guard block. A segment size of 0
    // means no limit.
    uint64_t Room() const {
        if (spec_.segmentSize == 0) return UINT64_MAX;
        const uint64_t used = current_->Size() + kTrailerRecordSize + (GuardPending() ? 4 : 0);
        return used >= spec_.segmentSize ? 0 : spec_.segmentSize - used;
    }

    bool Place(const std::string& block, std::string& error) {
        // Writes the empty guard block only when the first entry's length word actually begins
        // with 'M','Z'.
        if (GuardPending() && block.size() >= 2 && block[0] == 'M' && block[1] == 'Z') {
            const char zero[4] = {0, 0, 0, 0};
            if (!current_->Write(zero, 4, error)) return false;
        }
        if (!current_->Write(block, error)) return false;
        ++entries_;
        return true;
    }

    // Fills the trailer from the base. PackageStart is the stub length for a stub-carrying file
    // and 0 otherwise, and FilesCount is the number of entry blocks placed. The trailer is written
    // with a zero checksum, which is patched afterwards.
    bool Finish(bool hasNext, std::string& error) {
        TPackTrailer t = base_;
        t.PackageStart = carriesStub_ ? uint32_t(stub_.size()) : 0;
        t.FilesCount = entries_;
        if (hasNext) t.Flags |= kFlagHasNextSegment;
        t.Checksum = 0;
        const uint64_t trailerAt = current_->Size();
        const auto bytes = t.Encode();
        if (!current_->Write(bytes.data(), bytes.size(), error)) return false;
        // On a stub-carrying file, the file's 64-bit length is stored as a high and a low 32-bit
        // word at kSignedEndHighOffset.
        if (carriesStub_ && spec_.signPrep) {
            const uint64_t end = current_->Size();
            unsigned char words[8];
            StoreU32(words, uint32_t(end >> 32));
            StoreU32(words + 4, uint32_t(end));
            if (!current_->PatchAt(kSignedEndHighOffset, words, 8, error)) return false;
        }
        // Flushes before the checksum is computed, because PackageChecksum reads the temp file
        // from disk.
        if (!current_->Flush(error)) return false;
        // The sum never covers the trailer, so patching it in afterwards
        // leaves the value the reader computes unchanged.
        unsigned char sum[4];
        StoreU32(sum, PackageChecksum(current_->TempPath(), uint32_t(kTrailerRecordSize)));
        if (!current_->PatchAt(trailerAt + trailer_offset::Checksum, sum, 4, error) || !current_->Close(error))
            return false;
        // A finished output waits in done_ until Commit.
        done_.push_back(std::move(current_));
        return true;
    }

    const PackageSpec& spec_;
    const std::string& stub_;
    const std::string& headers_;
    const TPackTrailer base_;
    // Finished outputs in the order they were written.
    std::vector<std::unique_ptr<TempOutput>> done_;
    std::unique_ptr<TempOutput> current_;
    // Holds 1, 2, and so on for the segment being written.
    int number_ = 0;  // 0 while the spanned launcher is written
    bool carriesStub_ = false;
    // Counts the entry blocks in the current file only. The guard block is not counted.
    uint32_t entries_ = 0;
};

// Checks only the values needed before anything is read. The compression level range 0..9 is the
// one zlib accepts.
bool CheckSpec(const PackageSpec& spec, std::string& error) {
    if (spec.outputPath.empty()) {
        error = "no output path";
        return false;
    }
    if (spec.maxEntrySize == 0 || spec.maxEntrySize > kLargestEntrySize) {
        error = "max entry size must be between 1 and " + std::to_string(kLargestEntrySize);
        return false;
    }
    if (spec.compressionLevel < 0 || spec.compressionLevel > 9) {
        error = "compression level must be 0..9";
        return false;
    }
    if (spec.stubPath.empty() || !FileExists(spec.stubPath)) {
        error = "stub not found: " + (spec.stubPath.empty() ? std::string("(none given)") : spec.stubPath);
        return false;
    }
    return true;
}

// Refuses a stub whose own trailer already has the package magic, since appending a second package
// to it would make no sense.
bool LoadStub(const PackageSpec& spec, std::string& stub, std::string& error) {
    if (!ReadWholeFile(spec.stubPath, stub, error)) return false;
    if (stub.empty()) {
        error = "stub " + spec.stubPath + " is empty";
        return false;
    }
    const MemorySource src(stub);
    TPackTrailer existing;
    if (ReadTrailer(src, existing) && existing.Magic == kPackMagic) {
        error = "stub " + spec.stubPath + " already carries a package";
        return false;
    }
    if (IsPeFile(src)) {
        // Stale words here would move the reader's idea of the package end.
        std::fill(stub.begin() + kSignedEndHighOffset, stub.begin() + kSignedEndLowOffset + 4, '\0');
    } else if (spec.signPrep) {
        // A non-PE stub is accepted only when signPrep is not requested.
        error = "sign preparation needs a stub with its PE signature at offset 256: " + spec.stubPath;
        return false;
    }
    return true;
}

}  // namespace

// ("setup.exe", false, 1) gives "setup.exe", ("setup.exe", false, 2) gives "setup.exe.002", and
// ("setup.exe", true, 1) gives "setup.exe.001". Numbers below 1 are treated as 1.
std::string SegmentPath(const std::string& outputPath, bool spanned, int segmentNumber) {
    if (segmentNumber <= 1 && !spanned) return outputPath;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%03d", segmentNumber < 1 ? 1 : segmentNumber);
    return outputPath + suffix;
}

// Every check runs before any output is opened. Commit is reached only after every file has been
// finished.
bool BuildPackage(const PackageSpec& spec, std::string& error, std::vector<std::string>* written) {
    error.clear();
    if (!CheckSpec(spec, error)) return false;
    std::string stub;
    if (!LoadStub(spec, stub, error)) return false;

    // The rng is created once and used by HeaderTexts, so a given seed yields the same scrambled
    // tokens.
    std::mt19937 rng = TokenRng(spec.haveTokenSeed, spec.tokenSeed);
    std::string headers;
    if (!HeaderTexts(spec, rng, headers, error)) return false;
    std::vector<SourceFile> files;
    if (!CollectFiles(spec, files, error)) return false;

    TPackTrailer base;
    base.Byte0 = 1;
    // Matches the number of blocks that HeaderTexts produced.
    base.HeaderCount = spec.withDownload ? 3 : 2;
    base.Magic = kPackMagic;
    // Computed from the collected sizes before writing. AddFile refuses any file whose size has
    // changed since.
    base.RequiredSpace = RequiredSpace(files);
    base.Flags = uint8_t((spec.askBeforeExtract ? kFlagAskBeforeExtract : 0) | (spec.spanned ? kFlagIsSpanned : 0) |
                         (spec.showActivityBar ? kFlagShowActivityBar : 0) | (spec.agentLog ? kFlagAgentLogEnabled : 0));
    base.InternetSetup = spec.internetSetup;
    base.AskBeforeDownload = spec.askBeforeDownload;
    base.InstallAgent = spec.installAgent;
    base.IsAutoUpdateProgram = spec.isAutoUpdateProgram;
    base.TrailerSize = uint32_t(kTrailerRecordSize);

    PackageWriter writer(spec, stub, headers, base);
    if (!writer.Begin(error)) return false;
    for (const SourceFile& f : files)
        if (!writer.AddFile(f, error)) return false;
    return writer.End(error) && writer.Commit(error, written);
}

}  // namespace kv::pack
