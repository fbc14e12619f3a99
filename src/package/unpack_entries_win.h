#pragma once
// Writing the file entries of a package into the destination folder, and
// reporting a write that failed. Internal to the unpacker.
#include <cstdint>
#include <string>

#include "package/byte_source.h"
#include "package/unpack.h"

namespace kv::unpack {

// The message for a file that could not be written whole, shown for the
// first failure of the process only (the count is never reset).
// `sizeKnown`: the target names a file whose size may be asked.
void ReportFailedWrite(UnpackReporter& reporter, const std::string& target, size_t dataSize, bool sizeKnown);

// Writes each file entry into the destination folder (appending to a
// file of the same name), steps the progress for each new file and keeps
// the engine mark. Asks the walk to stop at the first failed write or
// engine name that is not a plain file name (nothing more is written),
// and when the caller asks to stop. Pumps the window's messages before
// every answer to the stop question (once per block) and otherwise at
// most once per 50 ms of work, however often the walk asks.
class EntryWriter final : public BlockVisitor {
public:
    EntryWriter(const std::string& destDir, UnpackReporter& reporter, std::string& engineCommand)
        : destDir_(destDir), reporter_(reporter), engineCommand_(engineCommand) {}
    void Pump() override;
    void OnFileEntry(FileEntry& entry) override;
    bool StopRequested() override;
    // Why the walk was asked to stop: WriteFailed, Damaged (the engine's
    // name), or Stopped (the caller); Complete while nothing asked.
    UnpackResult StopReason() const { return reason_; }

private:
    void PumpNow();

    const std::string& destDir_;
    UnpackReporter& reporter_;
    std::string& engineCommand_;
    UnpackResult reason_ = UnpackResult::Complete;
    bool pumped_ = false;
    int64_t lastPumpMs_ = 0;
};

}  // namespace kv::unpack
