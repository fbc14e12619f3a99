#pragma once
// The pieces of UnpackPackage, one concern per file: the destination
// folder, the writer of file entries, the agent copy. Internal to the
// unpacker.
#include <cstdint>
#include <string>

#include "package/byte_source.h"
#include "package/unpack.h"
#include "package/unpack_core.h"
#include "util/ui/progress.h"

namespace kv::unpack {

// Calls the progress callback when there is one; the text stays empty.
void Progress(TProgBarShowProc progress, int32_t kind, int32_t high);

// Creates the folder and its missing parents. False, after the folder
// message, only when there is no folder to create (no name); a creation
// that merely fails is left for the first file write to report.
bool CreateDestination(const std::string& destDir);

// The message for a file that could not be written whole, shown for the
// first failure of the process only (the count is never reset).
// `sizeKnown`: the target names a file whose size may be asked.
void ReportFailedWrite(const std::string& target, size_t dataSize, bool sizeKnown);

// Writes each file entry into the destination folder (appending to a
// file of the same name), steps the progress for each new file and keeps
// the engine mark. Asks the walk to stop at the first failed write or
// engine name that is not a plain file name (nothing more is written),
// and when the caller's stop check says so.
class EntryWriter final : public BlockVisitor {
public:
    EntryWriter(const std::string& destDir, TProgBarShowProc progress, std::string& engineCommand,
                UnpackStopCheck stop)
        : destDir_(destDir), progress_(progress), engineCommand_(engineCommand), stop_(stop) {}
    void Pump() override;
    void OnFileEntry(FileEntry& entry) override;
    bool StopRequested() override;
    // Why the walk was asked to stop: WriteFailed, Damaged (the engine's
    // name), or Stopped (the caller); Complete while nothing asked.
    UnpackResult StopReason() const { return reason_; }

private:
    const std::string& destDir_;
    TProgBarShowProc progress_;
    std::string& engineCommand_;
    UnpackStopCheck stop_;
    UnpackResult reason_ = UnpackResult::Complete;
};

// Failed entry writes in this process (never reset).
int FailedWrites();

// Writes the agent copy of the open first segment `src` (read up to
// `firstEntryOffset`) as destDir\`agentName`'s file-name part, dated like
// `firstPath`, and traces it. Does nothing for a name that is not a plain
// file name or without a first entry offset. False when the copy could
// not be written (reported as a failed write).
bool WriteAgentCopy(const ByteSource& src, const std::string& firstPath, uint64_t firstEntryOffset,
                    const std::string& destDir, const std::string& agentName);

}  // namespace kv::unpack
