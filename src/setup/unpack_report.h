#pragma once
// The setup's side of the unpacker: the progress callback of the main
// window's bars, the disk question in the package's language, the box for
// a write that failed, and the window's end as the request to stop.
#include <string>
#include <utility>

#include "package/unpack.h"
#include "util/ui/progress.h"

namespace kv {

// How the disk question looks: the package's caption, button texts and
// character set.
struct DiskQuestionLook {
    std::string caption;
    std::string buttons;
    int charset = 0;
};

class SetupUnpackReporter final : public UnpackReporter {
public:
    // `progress` (may be null) gets (kind, 0, high, 0, 1, ""); `stop` (may
    // be null: never) is asked for the stop request.
    SetupUnpackReporter(TProgBarShowProc progress, DiskQuestionLook look, bool (*stop)())
        : progress_(progress), look_(std::move(look)), stop_(stop) {}

    void Progress(int32_t kind, int32_t high) override;
    // The confirmation box with its heading, OK and Cancel.
    bool AskForDisk(const std::string& question) override;
    // The error box with its heading, in the default caption and
    // character set.
    void ShowWriteFailure(const std::string& message) override;
    bool StopRequested() override;

private:
    TProgBarShowProc progress_;
    DiskQuestionLook look_;
    bool (*stop_)();
};

}  // namespace kv
