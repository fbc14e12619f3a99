// The agent copy: the first segment's program image and header blocks
// with a trailer that marks it as the auto-update agent.
#include <windows.h>

#include "package/unpack_agent_win.h"
#include "package/unpack_entries_win.h"
#include "util/files/file_date.h"
#include "util/files/file_write.h"
#include "util/memory/checked_reserve.h"
#include "util/text/encoding.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/trace/trace_channel.h"

namespace kv::unpack {

// Copies the first segment's bytes up to its first file entry, has AgentCopyBytes add the agent
// trailer, and writes the result into the destination folder. Each failure sets a system error
// code, goes through ReportFailedWrite and returns false, so the run ends as a failed write.
bool WriteAgentCopy(const ByteSource& src, const std::string& firstPath, uint64_t firstEntryOffset,
                    const std::string& destDir, const std::string& agentName, UnpackReporter& reporter) {
    const std::string name = ExtractFileName(agentName);
    // A refused name, or an offset of zero or past the file's end, skips the copy but returns
    // true, so the run goes on.
    if (!IsPlainFileName(name) || firstEntryOffset == 0 || firstEntryOffset > src.Size()) return true;
    TPackTrailer trailer;
    ReadTrailer(src, trailer);
    const std::string target = destDir + "\\" + Utf8FromAnsi(name);
    // Room for the trailer too, which the copy appends.
    std::string image;
    // The sum is checked before the cast to size_t. For example, an offset of 1000 reserves 1074
    // bytes, so the 74-byte trailer that AgentCopyBytes appends fits in the room already reserved.
    if (firstEntryOffset > SIZE_MAX - kTrailerRecordSize ||
        !ReserveChecked(image, size_t(firstEntryOffset + kTrailerRecordSize))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        ReportFailedWrite(reporter, target, size_t(firstEntryOffset), false);
        return false;
    }
    image.resize(size_t(firstEntryOffset));
    if (src.ReadAt(0, &image[0], image.size()) != image.size()) {
        SetLastError(ERROR_READ_FAULT);
        ReportFailedWrite(reporter, target, image.size(), false);
        return false;
    }
    const std::string bytes = AgentCopyBytes(std::move(image), trailer);
    if (!WriteFileText(target, bytes, FileDosDateTime(firstPath), false)) {
        ReportFailedWrite(reporter, target, bytes.size(), true);
        return false;
    }
    TraceProcessLine({"New AU-Agent: ", PathForText(target)});
    return true;
}

}  // namespace kv::unpack
