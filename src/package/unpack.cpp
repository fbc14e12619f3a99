/*
 * Decodes a package's block stream, where each block is a 4-byte length word followed by as many
 * bytes as its magnitude. WalkSegmentBlocks reads blocks in turn through ReadBlock and skips the
 * first headerCount of them. It inflates compressed blocks with zlib through InflateBlockInto and
 * hands each payload that decodes to the visitor as a FileEntry. The position, block number, first
 * entry offset and error live in the caller's SegmentWalk, so the caller sees how far a walk got.
 * Helpers for segment file names, disk prompts, entry names and the agent copy's trailer surround
 * this.
 */
#include "package/unpack.h"

#include <zlib.h>

#include <climits>
#include <cstring>

#include "util/memory/checked_reserve.h"
#include "util/text/exact_decimal.h"
#include "util/text/field_list.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

constexpr size_t kInflateGrain = 256;
constexpr const char* kNoMemory = "insufficient memory";
// Folder and drive separators, and what the file system refuses in names.
constexpr const char* kNotInNames = "\\/:<>\"|?*";

bool HasText(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Packed DOS date/time as stored (decimal, up to 32 bits); 0 otherwise.
int32_t EntryDate(const std::string& header) {
    // Field 1 of the header; a value outside both the signed and the unsigned 32-bit range gives
    // 0, and 4294967295 keeps its bits as -1.
    const int64_t value = FieldList::GetInt64(header, 1, 0);
    if (value < INT32_MIN || value > int64_t(UINT32_MAX)) return 0;
    return int32_t(uint32_t(value));
}

bool IsDeviceName(const std::string& name) {
    // The device names apply with any extension ("NUL.txt" is NUL too)
    // and with trailing blanks before it.
    const std::string stem = UpperCase(TrimRight(name.substr(0, name.find('.'))));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
    for (const char* d : kDevices)
        if (stem == d) return true;
    // COM or LPT followed by a single digit, 0 included; "COM10" does not match.
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

const char* UnpackResultName(UnpackResult result) {
    switch (result) {
        case UnpackResult::Complete: return "complete";
        case UnpackResult::Damaged: return "damaged";
        case UnpackResult::WriteFailed: return "write failed";
        case UnpackResult::Stopped: return "stopped";
        case UnpackResult::Cancelled: return "cancelled";
        case UnpackResult::Undecodable: return "undecodable";
    }
    // Reached only for a value outside the named enumerators.
    return "";
}

std::string SegmentBaseName(const std::string& firstPath) {
    // Only a trailing ".001" is stripped, matched case-sensitively: "pack.001" gives "pack", and
    // any other name is its own base.
    if (firstPath.size() >= 4 && firstPath.compare(firstPath.size() - 4, 4, ".001") == 0)
        return firstPath.substr(0, firstPath.size() - 4);
    return firstPath;
}

std::string SegmentFileName(const std::string& base, int number) {
    // Zero-padded to three digits: number 7 gives "base.007".
    return base + "." + PaddedIntText(number, 3, '0');
}

std::string DiskPromptText(const std::string& prompt, int number) {
    return ReplaceTextIgnoreCase(prompt, "<DISK_NUM>", IntToStr(number), 0, 0, false);
}

bool IsAgentCarrier(const std::string& path) {
    // Either a whole .exe or the first segment of a split one.
    return EndsWith(".exe", path, true) || EndsWith(".exe.001", path, true);
}

BlockStatus ReadBlock(const ByteSource& src, uint64_t position, uint64_t packageEnd, RawBlock& block,
                      BlockVisitor& visitor) {
    // block.length stays 0 until the length word is read; after that it keeps the stored value
    // even when the call fails.
    block.length = 0;
    // The buffer keeps its room for the next block: resizing it to the
    // next length clears at most the part beyond what it held.
    if (position > packageEnd || packageEnd - position < 4) {
        block.bytes.clear();
        return BlockStatus::PastEnd;
    }
    unsigned char word[4];
    if (src.ReadAt(position, word, 4) != 4) {
        block.bytes.clear();
        return BlockStatus::ShortRead;
    }
    block.length = int32_t(LoadU32(word));
    // Negating in 64 bits: the stored length -2^31 has no 32-bit magnitude.
    const uint64_t m = block.length < 0 ? uint64_t(-int64_t(block.length)) : uint64_t(block.length);
    // The body must fit before packageEnd; comparing with the remaining room avoids adding
    // position and length.
    if (m > packageEnd - position - 4) {
        block.bytes.clear();
        return BlockStatus::PastEnd;
    }
    // A stored length that cannot be allocated reports NoMemory, with the buffer cleared.
    if (m > SIZE_MAX || !ReserveChecked(block.bytes, size_t(m))) {
        block.bytes.clear();
        return BlockStatus::NoMemory;
    }
    block.bytes.resize(size_t(m));
    uint64_t done = 0;
    while (done < m) {
        // Read in kBlockReadPiece pieces with a Pump after each, so the visitor is pumped
        // throughout a large block.
        const size_t want = size_t(m - done < kBlockReadPiece ? m - done : kBlockReadPiece);
        const size_t got = src.ReadAt(position + 4 + done, &block.bytes[size_t(done)], want);
        done += got;
        visitor.Pump();
        // A short read leaves the part already read in block.bytes.
        if (got != want) return BlockStatus::ShortRead;
    }
    return BlockStatus::Ok;
}

Inflated InflateBlockInto(const std::string& packed, size_t limit, BlockVisitor& visitor, std::string& out) {
    Inflated result;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        // Without a zlib message, the failure is reported as lack of memory.
        result.error = z.msg != nullptr ? z.msg : kNoMemory;
        return result;
    }
    // Ends the stream on every way out.
    struct StreamEnd {
        z_stream& z;
        ~StreamEnd() { inflateEnd(&z); }
    } end{z};

    // The starting room is the packed size rounded up to a multiple of 256 (1000 packed bytes give
    // 1024, 0 gives 256). It never drops below what out already holds and never exceeds a nonzero
    // limit.
    const size_t room = packed.size() > SIZE_MAX - kInflateGrain ? SIZE_MAX : packed.size() + kInflateGrain - 1;
    size_t capacity = room / kInflateGrain * kInflateGrain;
    if (capacity == 0) capacity = kInflateGrain;
    if (capacity < out.size()) capacity = out.size();
    if (limit > 0 && capacity > limit) capacity = limit;
    // out only grows; bytes past the result length are left as they are, and callers use
    // result.length.
    if (out.size() < capacity) {
        if (!ReserveChecked(out, capacity)) {
            result.error = kNoMemory;
            return result;
        }
        out.resize(capacity);
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = uInt(packed.size());
    size_t produced = 0;
    for (;;) {
        const size_t free = capacity - produced;
        z.next_out = reinterpret_cast<Bytef*>(&out[produced]);
        // Each round offers all free room, capped at what avail_out can hold.
        z.avail_out = uInt(free > UINT_MAX ? UINT_MAX : free);
        const uInt offered = z.avail_out;
        const int rc = inflate(&z, Z_NO_FLUSH);
        // Counted from the change in avail_out, so produced matches what inflate actually wrote.
        produced += offered - z.avail_out;
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR with a full buffer only means more room is needed; any other error ends the
        // call with zlib's message.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0)) {
            result.error = z.msg != nullptr ? z.msg : zError(rc);
            return result;
        }
        if (z.avail_out > 0) continue;  // more output room this round
        // A full buffer already at the limit means the entry would exceed it; a limit of 0 means
        // no limit.
        if (limit > 0 && capacity >= limit) {
            result.error = "inflated entry exceeds the size limit";
            return result;
        }
        // Doubling past max_size is refused as lack of memory.
        if (capacity > out.max_size() / 2) {
            result.error = kNoMemory;
            return result;
        }
        // Capacity doubles, capped at the limit: 1024, 2048, 4096 and so on.
        size_t grown = capacity * 2;
        if (limit > 0 && grown > limit) grown = limit;
        if (out.size() < grown) {
            if (!ReserveChecked(out, grown)) {
                result.error = kNoMemory;
                return result;
            }
            out.resize(grown);
        }
        capacity = grown;
        visitor.Pump();
    }
    // The stream end was reached; result.length is the inflated size within out.
    result.ok = true;
    result.length = produced;
    return result;
}

bool DecodeFileEntry(std::string_view payload, FileEntry& entry) {
    entry = FileEntry();
    const size_t zero = payload.find('\0');
    // The payload is header text, a zero byte, then the content; with no zero byte, or an empty
    // header, it is no entry.
    if (zero == std::string_view::npos || zero == 0) return false;
    entry.header = std::string(payload.substr(0, zero));
    // content views the caller's payload, so it is valid only while that buffer stays unchanged.
    entry.content = payload.substr(zero + 1);
    // A '*' anywhere in the header marks an engine entry with the whole header as its command. A
    // '*' in field 0 then replaces that command with the name field and cuts the name at the star.
    if (HasText(entry.header, "*")) {
        entry.marksEngine = true;
        entry.engineCommand = entry.header;
    }
    entry.name = FieldList::Get(entry.header, 0);
    entry.date = EntryDate(entry.header);
    const size_t star = entry.name.find('*');
    if (star != std::string::npos) {
        entry.marksEngine = true;
        entry.engineCommand = entry.name;
        entry.name.erase(star);
    }
    return true;
}

std::string EngineProgramName(const std::string& engineCommand) {
    const size_t star = engineCommand.find('*');
    // The text before the first '*', trimmed; without a star the command comes back whole and
    // untrimmed.
    return star == std::string::npos ? engineCommand : Trim(engineCommand.substr(0, star));
}

bool IsPlainFileName(const std::string& name) {
    // Names made only of dots and blanks, such as "." or "..", are refused.
    if (name.empty() || name.find_first_not_of(". ") == std::string::npos) return false;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) return false;
        // Control characters, DEL and the characters in kNotInNames are refused; bytes above 127
        // pass.
        if (std::strchr(kNotInNames, c) != nullptr) return false;
    }
    return !IsDeviceName(name);
}

WalkResult WalkSegmentBlocks(const ByteSource& src, uint64_t packageEnd, uint32_t headerCount, SegmentWalk& walk,
                             BlockVisitor& visitor, size_t inflateLimit) {
    // A position already past packageEnd is damage before any read.
    if (walk.position > packageEnd) return WalkResult::Damaged;
    // One buffer for the blocks as read and one for what they inflate to,
    // both kept from block to block, so that an entry allocates nothing
    // once a larger one has been seen; its content is never copied out.
    RawBlock block;
    std::string inflated;
    FileEntry entry;
    // The walk ends as Complete once no more than kBlocksEndRoom bytes are left before packageEnd.
    while (packageEnd - walk.position > kBlocksEndRoom) {
        visitor.Pump();
        if (visitor.StopRequested()) return WalkResult::Stopped;
        const BlockStatus status = ReadBlock(src, walk.position, packageEnd, block, visitor);
        if (status == BlockStatus::NoMemory) {
            walk.error = kNoMemory;
            return WalkResult::Undecodable;
        }
        if (status != BlockStatus::Ok) return WalkResult::Damaged;
        // Advances past the length word and the block's bytes.
        walk.position += 4 + block.bytes.size();
        ++walk.blockNumber;
        // Set as the last header block is passed, so it points at the first block that can be an
        // entry.
        if (walk.blockNumber == headerCount) walk.firstEntryOffset = walk.position;
        // Header blocks are read only to be skipped.
        if (walk.blockNumber <= headerCount) continue;
        std::string_view payload = block.bytes;
        if (block.Compressed()) {
            const Inflated result = InflateBlockInto(block.bytes, inflateLimit, visitor, inflated);
            if (!result.ok) {
                walk.error = result.error;
                return WalkResult::Undecodable;
            }
            // Only the first result.length bytes of inflated belong to the entry.
            payload = std::string_view(inflated.data(), result.length);
        }
        // Blocks that do not decode as entries are passed over without an error.
        if (DecodeFileEntry(payload, entry)) visitor.OnFileEntry(entry);
    }
    return WalkResult::Complete;
}

std::string AgentCopyBytes(std::string image, TPackTrailer trailer) {
    // The 32-bit word at kSignedEndLowOffset is zeroed when the image reaches that far.
    if (image.size() >= kSignedEndLowOffset + 4)
        StoreU32(reinterpret_cast<unsigned char*>(&image[size_t(kSignedEndLowOffset)]), 0);
    // image and trailer are taken by value, so the caller's copies are unchanged; the copy is
    // marked as the auto-update program before its encoded trailer is appended.
    trailer.IsAutoUpdateProgram = 1;
    trailer.TrailerSize = uint32_t(kTrailerRecordSize);
    const auto bytes = trailer.Encode();
    image.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return image;
}

}  // namespace kv
