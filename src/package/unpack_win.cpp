// The unpacker's main sequence: segment by segment, checksum, blocks,
// the disk question for the next segment, the agent copy.
#include "package/unpack.h"

#include <windows.h>

#include <memory>

#include "dialogs/standard_boxes_win.h"
#include "package/checksum.h"
#include "package/file_source.h"
#include "package/package_reader.h"
#include "package/unpack_agent_win.h"
#include "package/unpack_entries_win.h"
#include "package/unpack_folder_win.h"
#include "util/files/eject_cd.h"
#include "util/files/file_exists.h"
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
bool AskForSegment(const std::string& path, int number, const std::string& diskPrompt,
                   const std::string& promptCaption, const std::string& promptButtons, int charset) {
    EjectCD(path);
    bool ok = true;
    do {
        ok = AskOkCancel(kBoxWithHeading, DiskPromptText(diskPrompt, number), promptCaption, charset, promptButtons);
        WaitMs(0, kSettleMs);
    } while (!FileExists(path) && ok);
    return ok;
}

}  // namespace

UnpackResult UnpackPackage(const std::string& packagePath, const std::string& destDir, const std::string& agentName,
                           bool& crcOk, TProgBarShowProc progress, const std::string& diskPrompt,
                           const std::string& promptCaption, const std::string& promptButtons, int charset,
                           bool forcePrompt, std::string& engineCommand, UnpackStopCheck stop) {
    const DWORD started = GetTickCount();
    const std::string base = SegmentBaseName(packagePath);
    std::string path = packagePath;
    int number = 1;
    SegmentWalk walk;
    UnpackResult result = UnpackResult::Complete;
    crcOk = false;
    engineCommand.clear();
    TPackTrailer trailer;
    unpack::EntryWriter writer(destDir, progress, engineCommand, stop);
    unpack::Progress(progress, ProgressSetUp, 0);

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
                if (number == 1) unpack::Progress(progress, ProgressSetUp, int32_t(trailer.FilesCount));
                if (!unpack::CreateDestination(destDir)) {
                    result = UnpackResult::WriteFailed;
                    break;
                }
                // A block past the segment's end means the package is
                // damaged: nothing more is read from this or any segment.
                // A DecompressionError passes on to the setup flow; the
                // writer and the source close their files on the way.
                if (WalkSegmentBlocks(*src, end, trailer.HeaderCount, walk, writer) == WalkResult::Damaged) {
                    crcOk = false;
                    result = UnpackResult::Damaged;
                    break;
                }
                // The writer's reason covers a stop asked during the last
                // entry as well as one that ended the walk early.
                if (writer.StopRequested()) {
                    result = writer.StopReason();
                    break;
                }
                if (number == 1 && !ExtractFileName(agentName).empty() && IsAgentCarrier(path) &&
                    !unpack::WriteAgentCopy(*src, path, walk.firstEntryOffset, destDir, agentName)) {
                    result = UnpackResult::WriteFailed;
                    break;
                }
            }
        }
        if (!HasNextSegment(trailer)) break;
        if (writer.StopRequested()) {
            result = writer.StopReason();
            break;
        }
        SetAutoPlayCancel(true);
        ++number;
        path = SegmentFileName(base, number);
        bool answerOk = true;
        if (forcePrompt || !FileExists(path))
            answerOk = AskForSegment(path, number, diskPrompt, promptCaption, promptButtons, charset);
        unpack::Progress(progress, ProgressStep, 0);
        if (!answerOk) {
            result = UnpackResult::Cancelled;
            break;
        }
    }

    // A missing first file reads no segment at all.
    if (!crcOk && result == UnpackResult::Complete) result = UnpackResult::Damaged;
    if (result == UnpackResult::Damaged) crcOk = false;
    if (result != UnpackResult::Complete) engineCommand.clear();
    TraceLine("UnCompressTime: " + IntToStr(int64_t(GetTickCount() - started)) + " MS");
    TraceLine("");
    WaitMs(0, kSettleMs);
    return result;
}

}  // namespace kv
