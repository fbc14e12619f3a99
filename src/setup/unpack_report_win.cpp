/*
 * Passes the unpacker's callbacks on to the main window's progress procedure, the standard boxes
 * and the stop check; when the procedure or check is null, the callback does nothing or answers
 * no.
 */
#include "setup/unpack_report.h"

#include "dialogs/standard_boxes_win.h"

namespace kv {

void SetupUnpackReporter::Progress(int32_t kind, int32_t high) {
    if (progress_ != nullptr) progress_(kind, 0, high, 0, 1, std::string());
}

bool SetupUnpackReporter::AskForDisk(const std::string& question) {
    // The caption, character set and button texts come from the look fixed at construction.
    return AskOkCancel(kBoxWithHeading, question, look_.caption, look_.charset, look_.buttons);
}

void SetupUnpackReporter::ShowWriteFailure(const std::string& message) { ShowError(kBoxWithHeading, message); }

bool SetupUnpackReporter::StopRequested() { return stop_ != nullptr && stop_(); }

}  // namespace kv
