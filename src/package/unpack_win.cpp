// The unpacker's main sequence: segment by segment, checksum, blocks,
// the disk question for the next segment, the agent copy.
#include "package/unpack.h"

#include <windows.h>

#include <memory>

#include "package/checksum.h"
#include "package/file_source.h"
#include "package/package_reader.h"
#include "package/unpack_agent_win.h"
#include "package/unpack_entries_win.h"
#include "package/unpack_folder_win.h"
#include "util/files/eject_cd.h"
#include "util/files/file_exists.h"
#include "util/system/clock.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/trace/trace_channel.h"
#include "util/ui/autoplay.h"
#include "util/ui/message_pump.h"

namespace kv {
namespace {

constexpr int64_t kSettleMs = 500;

bool ChecksumMatches(const std::string& path, const TPackTrailer& t) {
    const uint32_t sum = PackageChecksum(path, t.TrailerSize);
    return sum == t.Checksum || sum == kChecksumNotComputed || t.Checksum == kChecksumNotComputed;
}

uint64_t PackageEnd(const ByteSource& src) {
    const uint64_t signedEnd = IsPeFile(src) ? SignedPackageEnd(src) : 0;
    return signedEnd > 0 ? signedEnd : src.Size();
}

// Asks for segment `number` until its file is there or the user cancels;
// true for OK.
bool AskForSegment(const std::string& path, int number, const std::string& diskPrompt, UnpackReporter& reporter) {
    EjectCD(path);
    bool ok = true;
    do {
        ok = reporter.AskForDisk(DiskPromptText(diskPrompt, number));
        WaitMs(0, kSettleMs);
    } while (!FileExists(path) && ok);
    return ok;
}

}  // namespace

UnpackOutcome UnpackPackage(const UnpackOptions& options, UnpackReporter& reporter) {
    // The performance counter: under Wine the tick count moves only when
    // its server wakes, and an unpacker at work may not wake it for long.
    const int64_t started = MillisecondsNow();
    const std::string& destDir = options.destDir;
    const std::string base = SegmentBaseName(options.packagePath);
    std::string path = options.packagePath;
    int number = 1;
    SegmentWalk walk;
    UnpackOutcome outcome;
    UnpackResult& result = outcome.result;
    bool& crcOk = outcome.crcOk;
    TPackTrailer trailer;
    unpack::EntryWriter writer(destDir, reporter, outcome.engineCommand);
    reporter.Progress(ProgressSetUp, 0);

    for (;;) {
        if (FileExists(path)) {
            trailer = TPackTrailer();
            ReadTrailer(path, trailer);
            if (number == 1) TraceLine("FileInfo.FilesCount=" + IntToStr(trailer.FilesCount));
            crcOk = ChecksumMatches(path, trailer);
            const std::unique_ptr<ByteSource> src = crcOk ? OpenFileSource(path) : nullptr;
            // Present but unreadable (locked since the checksum): as damaged.
            if (!src) {
                crcOk = false;
                result = UnpackResult::Damaged;
                break;
            }
            const uint64_t end = PackageEnd(*src);
            TraceLine("FileLen=" + IntToStr(int64_t(end)));
            if (trailer.Magic == kPackMagic) {
                walk.position = trailer.PackageStart;
                if (number == 1) reporter.Progress(ProgressSetUp, int32_t(trailer.FilesCount));
                if (!unpack::CreateDestination(destDir, reporter)) {
                    result = UnpackResult::WriteFailed;
                    break;
                }
                // A block past the segment's end means the package is
                // damaged: nothing more is read from this or any segment.
                const WalkResult walked = WalkSegmentBlocks(*src, end, trailer.HeaderCount, walk, writer);
                if (walked == WalkResult::Damaged) {
                    crcOk = false;
                    result = UnpackResult::Damaged;
                    break;
                }
                // An entry that does not inflate ends the run at once, with
                // no closing lines: the setup flow reports it and removes
                // what was written. The writer and the source close their
                // files on the way out.
                if (walked == WalkResult::Undecodable) {
                    result = UnpackResult::Undecodable;
                    outcome.error = walk.error;
                    outcome.engineCommand.clear();
                    return outcome;
                }
                // The writer's reason covers a stop asked during the last
                // entry as well as one that ended the walk early.
                if (writer.StopRequested()) {
                    result = writer.StopReason();
                    break;
                }
                if (number == 1 && !ExtractFileName(options.agentName).empty() && IsAgentCarrier(path) &&
                    !unpack::WriteAgentCopy(*src, path, walk.firstEntryOffset, destDir, options.agentName, reporter)) {
                    result = UnpackResult::WriteFailed;
                    break;
                }
            }
        }
        // Only a trailer the builder wrote can point at a next segment:
        // the flags of anything else are whatever bytes lie there.
        if (trailer.Magic != kPackMagic || !HasNextSegment(trailer)) break;
        if (writer.StopRequested()) {
            result = writer.StopReason();
            break;
        }
        SetAutoPlayCancel(true);
        ++number;
        path = SegmentFileName(base, number);
        bool answerOk = true;
        if (options.forcePrompt || !FileExists(path))
            answerOk = AskForSegment(path, number, options.diskPrompt, reporter);
        reporter.Progress(ProgressStep, 0);
        if (!answerOk) {
            result = UnpackResult::Cancelled;
            break;
        }
    }

    // A missing first file reads no segment at all.
    if (!crcOk && result == UnpackResult::Complete) result = UnpackResult::Damaged;
    if (result == UnpackResult::Damaged) crcOk = false;
    if (result != UnpackResult::Complete) outcome.engineCommand.clear();
    TraceLine("UnCompressTime: " + IntToStr(MillisecondsNow() - started) + " MS");
    TraceLine("");
    WaitMs(0, kSettleMs);
    return outcome;
}

}  // namespace kv
