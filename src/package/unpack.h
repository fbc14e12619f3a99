#pragma once
// The unpacker: extracts every file entry of a setup package (one file or
// a set of segment files) into a folder, finds the entry that marks the
// setup engine, and writes the agent copy of the stub when asked. Main
// thread only; pumps window messages while it works.
//
// Its portable half: block framing over a byte source, inflating,
// file-entry decoding, segment names, the agent copy's bytes and the rule
// for entry names that may be written. No system calls there, so the
// stub's decoder is tested and fuzzed on the host.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "package/byte_source.h"
#include "package/package_reader.h"
#include "util/ui/progress.h"

namespace kv {

// Block bytes are read in pieces of at most this size, with a pump after
// each, so that the window keeps painting during large blocks.
constexpr size_t kBlockReadPiece = 65536;
// Blocks of a segment go on while more than this many bytes remain before
// its package end; what is left is the trailer.
constexpr uint64_t kBlocksEndRoom = kTrailerRecordSize;

// ---- Segments -------------------------------------------------------------

// The name that segment numbers are appended to: the first segment's path
// without a final ".001".
std::string SegmentBaseName(const std::string& firstPath);
// Segment `number` (2, 3, ...): base + "." + the number with at least three
// digits ("base.002", "base.1000").
std::string SegmentFileName(const std::string& base, int number);
// The disk question with every "<DISK_NUM>" (any case) replaced by the
// segment number.
std::string DiskPromptText(const std::string& prompt, int number);
// Whether the first segment can carry an agent copy: its path ends, case
// ignored, in ".exe" or ".exe.001".
bool IsAgentCarrier(const std::string& path);

// ---- Blocks ---------------------------------------------------------------

enum class BlockStatus {
    Ok,
    PastEnd,    // the length word or the bytes run past the package end
    ShortRead,  // the file gave fewer bytes than it holds (shrunk, read error)
    NoMemory,   // no memory for the block's bytes
};

struct RawBlock {
    int32_t length = 0;  // as stored: > 0 compressed, <= 0 stored
    std::string bytes;   // |length| bytes
    bool Compressed() const { return length > 0; }
};

struct FileEntry {
    std::string header;        // before the first 0 byte, e.g. "|Engine.exe*|1234|"
    std::string name;          // field 0 up to its first '*'
    int32_t date = 0;          // field 1, packed DOS date and time; 0 = none
    std::string_view content;  // after the 0 byte: a view into the decoded payload
    bool marksEngine = false;
    std::string engineCommand;  // when marksEngine: the name with its star, or the header
};

// What the block walk reports to its user.
class BlockVisitor {
public:
    virtual ~BlockVisitor() = default;
    // Called before every block, after every piece read and inside the
    // inflate loop: the Win32 side pumps window messages here.
    virtual void Pump() {}
    // A file entry whose header is not empty. Its content points into the
    // walk's buffers: valid during this call only.
    virtual void OnFileEntry(FileEntry& entry) = 0;
    // Asked before every block: true ends the walk there (a failed write,
    // a refused engine name, or the caller's stop).
    virtual bool StopRequested() { return false; }
};

// The block at `position`: its length word and |length| bytes, read in
// pieces with visitor.Pump() after each. Nothing past `packageEnd` is
// read, and nothing is allocated before the length is known to fit. The
// block's buffer is reused: a walk reads every block into one.
BlockStatus ReadBlock(const ByteSource& src, uint64_t position, uint64_t packageEnd, RawBlock& block,
                      BlockVisitor& visitor);

// What inflating one stream gave.
struct Inflated {
    bool ok = false;
    size_t length = 0;  // when ok: the inflated bytes at the front of the buffer
    // When not: zlib's message for a damaged stream, or the text for a
    // result above the limit or for memory that ran out.
    std::string error;
};

// Inflates one zlib stream (with header) completely into `out`, which a
// walk keeps from entry to entry: the room it already has (its size)
// counts as buffer from the start, so after the first large entry nothing
// is allocated, copied or cleared again. Otherwise the buffer starts at
// the packed length rounded up to 256 and doubles whenever it fills;
// visitor.Pump() runs on every growth. `limit` (0 = none) caps the result.
Inflated InflateBlockInto(const std::string& packed, size_t limit, BlockVisitor& visitor, std::string& out);

// ---- File entries -----------------------------------------------------------


// Decodes a block's payload (inflated or stored); the entry's content is a
// view into `payload`, nothing of it is copied. False when the entry is
// skipped (its header is empty, or there is no 0 byte at all).
bool DecodeFileEntry(std::string_view payload, FileEntry& entry);

// The program an engine command names: the text before its first '*',
// trimmed; the whole command when it has no star. The engine starts as
// destination folder + "\" + this name, so the name must pass
// IsPlainFileName like every entry's, or a package could start a program
// outside the folder ("..\x.exe*", or a star in a later header field that
// makes the whole header the command).
std::string EngineProgramName(const std::string& engineCommand);

// True for a name that may be joined to the destination folder: not
// empty, no folder part ('\' or '/'), no drive or stream (':'), not made
// of dots and blanks only (".", ".."), no control character or one of
// <>"|?*, and not a device name (CON, NUL, COM1, ... with any extension).
bool IsPlainFileName(const std::string& name);

// ---- Walking a segment ------------------------------------------------------

struct SegmentWalk {
    uint64_t position = 0;         // in: where the blocks start; out: after the last one read
    uint64_t blockNumber = 0;      // counted across all segments of one run
    uint64_t firstEntryOffset = 0;  // set when the block number reaches the header count
    std::string error;             // out: why a walk ended Undecodable
};

enum class WalkResult {
    Complete,
    Damaged,      // a block ran past the package end or could not be read
    Stopped,      // the visitor asked to stop
    Undecodable,  // a compressed entry did not inflate (damaged data, or no
                  // memory for the result), or there was no memory for a
                  // block's bytes: walk.error says which
};

// The block loop of one segment: blocks while more than 74 bytes remain
// before `packageEnd`; blocks numbered up to `headerCount` are skipped as
// header blocks, later ones decoded and handed to the visitor. A damaged
// or undecodable block stops the walk; nothing from it reaches the
// visitor. The visitor's stop request is asked before every block. A start
// at or past the trailer reads no block (past it is damage).
// `inflateLimit` as for InflateBlockInto.
WalkResult WalkSegmentBlocks(const ByteSource& src, uint64_t packageEnd, uint32_t headerCount, SegmentWalk& walk,
                             BlockVisitor& visitor, size_t inflateLimit = 0);

// ---- Agent copy -------------------------------------------------------------

// The agent copy: `image` (the first segment from offset 0 to its first
// file entry) with the word at 252 zeroed so it counts as unsigned, then
// `trailer` with IsAutoUpdateProgram 1 and TrailerSize 74.
std::string AgentCopyBytes(std::string image, TPackTrailer trailer);

// How one run of the unpacker ended. Only a complete run leaves an engine
// command to start: a run that ended any other way may have left a
// partial set of files, and an installer started on those would report a
// broken install as a success.
enum class UnpackResult {
    Complete,     // every segment reached was read and written whole
    Damaged,      // crcOk false: a checksum, a block past its segment's end,
                  // a missing first file, or an engine name that is not a
                  // plain file name
    WriteFailed,  // a file (or the agent copy) could not be written whole, or
                  // the folder could not be named: the message was shown (the
                  // first time in the process) and nothing more was extracted
    Stopped,      // the caller asked to stop; checked after every entry
    Cancelled,    // the user cancelled a disk prompt
    Undecodable,  // a compressed entry did not inflate, or a block or entry
                  // was too large for memory: `error` says which, and the
                  // run ended there (the setup flow reports it to the user)
};

// The result's name for trace lines.
const char* UnpackResultName(UnpackResult result);

// What the unpacker tells its caller and asks of it while it runs. The
// caller (the setup flow) shows the progress and the boxes; the unpacker
// knows nothing of windows.
class UnpackReporter {
public:
    virtual ~UnpackReporter() = default;
    // ProgressSetUp with the number of files of the first segment (0
    // before the count is known), ProgressStep for each new file and each
    // further segment.
    virtual void Progress(int32_t kind, int32_t high) = 0;
    // Asks for a further segment with the question as shown ("<DISK_NUM>"
    // already replaced); true for OK, false for Cancel.
    virtual bool AskForDisk(const std::string& question) = 0;
    // A file or the folder could not be written: `message` says what, with
    // the system's reason and the sizes (a box with its heading).
    virtual void ShowWriteFailure(const std::string& message) = 0;
    // Asked after every entry and before every further segment; true
    // stops the run there. The caller's way to pass on a closed window.
    virtual bool StopRequested() = 0;
};

// What one run of the unpacker is asked to do.
struct UnpackOptions {
    std::string packagePath;  // the package, or the first segment of a set
    std::string destDir;      // made with its missing parents
    // File name of the agent copy to write beside the files; empty: none.
    std::string agentName;
    // The question for a further segment; every "<DISK_NUM>" (any case)
    // becomes the segment number.
    std::string diskPrompt;
    // Ask for every further segment, even one that is there already.
    bool forcePrompt = false;
};

// How a run ended. `crcOk` is true when every segment reached passed its
// checksum and no block ran past its segment's end; false also when the
// first file is missing or the engine's name has a folder part.
// `engineCommand` is the header text that marked the engine (for example
// "Engine.exe*"), empty when none did and whenever the result is not
// Complete. `error` is the text of an Undecodable result.
struct UnpackOutcome {
    UnpackResult result = UnpackResult::Complete;
    bool crcOk = false;
    std::string engineCommand;
    std::string error;
};

// Extracts the package (and its further segments) as the options say,
// reporting through `reporter`.
UnpackOutcome UnpackPackage(const UnpackOptions& options, UnpackReporter& reporter);

}  // namespace kv
