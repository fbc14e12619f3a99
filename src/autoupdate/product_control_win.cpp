#include "autoupdate/product_control_win.h"

#include <windows.h>

#include "autoupdate/agent_trace.h"
#include "autoupdate/update_boxes_win.h"
#include "util/process/process.h"
#include "util/process/process_start_win.h"
#include "util/system/clock.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"
#include "util/ui/message_pump.h"
#include "util/win/last_error_win.h"
#include "window/main_window.h"

namespace kv {
namespace {

// The file name identifies the product: the process sources of older
// systems know no more than that.
constexpr bool kFullPathOnly = false;
// Between two looks at the process list while the product ends.
constexpr int64_t kProductPollMs = 250;

// True once the product has gone; false at the deadline or when the
// agent's window has ended (nobody waits for the update any more).
bool WaitProductGone(const std::string& processPath, uint32_t deadlineMs) {
    const int64_t end = MillisecondsNow() + int64_t(deadlineMs);
    for (;;) {
        if (!IsProcessRunning(processPath)) return true;
        if (MillisecondsNow() >= end || MainWindowEnded()) return false;
        WaitMs(0, kProductPollMs);
    }
}

}  // namespace

void AskProductClosed(const std::string& processPath, const std::string& closeText) {
    TraceLine(Concat({"s1=", closeText, "<"}));
    // A window that has gone ends the agent's run: nobody waits for the
    // answer any more.
    while (IsProcessRunning(processPath) && !MainWindowEnded()) ShowUpdateNotice(kBoxWithHeading, closeText);
}

bool ApplyShutDownMethod(const std::string& processPath, ShutDownKind method, uint32_t waitMs) {
    switch (method) {
        case ShutDownKind::Close:
            PostCloseToProcess(processPath, kFullPathOnly, 0);
            break;
        case ShutDownKind::Quit:
            PostQuitToProcess(processPath, kFullPathOnly);
            break;
        case ShutDownKind::Terminate:
            TerminateProcessByPath(processPath, kFullPathOnly);
            break;
        case ShutDownKind::AskToClose:  // asked before
        case ShutDownKind::DontShutDown:
        case ShutDownKind::Unknown:
            break;
    }
    if (waitMs == 0) return !IsProcessRunning(processPath);
    return WaitProductGone(processPath, waitMs);
}

bool RestartProduct(const std::string& processPath) {
    const std::string program = ProductProgram(processPath);
    const KernelHandle process = StartProcess(program, Concat({"\"", program, "\""}), SW_SHOWNORMAL);
    if (!process) {
        const std::string why = LastErrorText();
        TraceProcessLine({"restart of the product failed: ", program, " - ", why});
        LogLine(Concat({"Restart Process failed: ", program, " - ", why}));
        return false;
    }
    LogLine("Restart Process: " + program);
    return true;
}

}  // namespace kv
