// Writing file entries into the destination folder.
#include <windows.h>

#include <atomic>

#include "package/file_source.h"
#include "package/unpack_entries_win.h"
#include "util/files/disk_free.h"
#include "util/files/file_exists.h"
#include "util/files/file_read.h"
#include "util/files/file_write.h"
#include "util/system/clock.h"
#include "util/text/encoding.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/ui/message_pump.h"
#include "util/win/last_error_win.h"

namespace kv::unpack {
namespace {

// Once shown, the failure message stays silent for the rest of the
// process: a later run in the same process fails without asking again.
std::atomic<int> g_failedWrites{0};

// The walk asks for a pump after every 64 KiB it reads and every growth
// of its buffer. Each pump is a round trip to the window system, which
// here costs as much as inflating a piece; a window served every 50 ms
// still paints its bars 20 times a second and sees a close at once.
constexpr int64_t kPumpSliceMs = 50;

}  // namespace

void ReportFailedWrite(UnpackReporter& reporter, const std::string& target, size_t dataSize, bool sizeKnown) {
    if (g_failedWrites.fetch_add(1) != 0) return;
    // Before the size queries, which set the system's error code anew.
    const std::string cause = LastErrorText();
    const int64_t fileSize = sizeKnown ? FileSizeByName(target) : 0;
    reporter.ShowWriteFailure(Concat({PathForText(target), "<P><P>Unable to save Extracted File!<P><P>", cause,
                                      "<P>  Data Size: <T>", IntToStr(int64_t(dataSize)),
                                      " Bytes<P>  File Size:  <T>", IntToStr(fileSize),
                                      " Bytes<P>  Bytes Free: <T>", IntToStr(int64_t(DiskFree(target))), " Bytes"}));
}

void EntryWriter::Pump() {
    // The performance counter, not the tick count: Wine moves the tick
    // count only when its server wakes, which a busy unpacker need not do
    // for seconds.
    if (pumped_ && MillisecondsNow() - lastPumpMs_ < kPumpSliceMs) return;
    PumpNow();
}

void EntryWriter::PumpNow() {
    // No yield of the processor after the dispatch: on a busy machine that
    // alone can cost milliseconds.
    DispatchMessages();
    pumped_ = true;
    lastPumpMs_ = MillisecondsNow();
}

bool EntryWriter::StopRequested() {
    // What waits in the queue is served before every answer, however
    // little time the entries before took: a close posted meanwhile stops
    // the walk after the entry being written, as a close always has.
    PumpNow();
    if (reason_ == UnpackResult::Complete && reporter_.StopRequested()) reason_ = UnpackResult::Stopped;
    return reason_ != UnpackResult::Complete;
}

void EntryWriter::OnFileEntry(FileEntry& entry) {
    if (reason_ != UnpackResult::Complete) return;
    if (entry.marksEngine) {
        // The engine starts from the folder under this name: one that
        // leaves the folder makes the package untrustworthy as a whole.
        if (!IsPlainFileName(EngineProgramName(entry.engineCommand))) {
            TraceLine("Refused engine command: " + entry.engineCommand);
            reason_ = UnpackResult::Damaged;
            return;
        }
        // Package texts are 8-bit; the command names a file and goes on to
        // a command line, both UTF-8 from here on.
        engineCommand_ = Utf8FromAnsi(entry.engineCommand);
    }
    const std::string target = destDir_ + "\\" + Utf8FromAnsi(entry.name);
    if (!FileExists(target)) reporter_.Progress(ProgressStep, 0);
    // A name with a folder part, a drive or a device would land outside
    // the folder: it fails like a write that could not be done.
    const bool plainName = IsPlainFileName(entry.name) && !destDir_.empty();
    if (!plainName) SetLastError(ERROR_INVALID_NAME);
    if (plainName && WriteFileText(target, entry.content, entry.date, true)) return;
    ReportFailedWrite(reporter_, target, entry.content.size(), plainName);
    // An installer run on a partial set of files is a broken install.
    reason_ = UnpackResult::WriteFailed;
}

}  // namespace kv::unpack
