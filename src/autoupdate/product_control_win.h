#pragma once
// The installed product around an update: shut down by the configured
// method before the setup runs, started again afterwards.
#include <string>

#include "autoupdate/update_cycle.h"

namespace kv {

// The message-box method: shows `closeText` in the attention box again
// after every answer for as long as the product runs (or until the
// agent's window has gone).
void AskProductClosed(const std::string& processPath, const std::string& closeText);

// Applies the close, quit or terminate method to the product's process
// (found by the file name of `processPath`), then waits up to `waitMs`
// for it to end (the update cycle gives ProductEndWaitMsFor), pumping
// messages, until it has gone, the deadline has passed or the agent's
// window has ended. True when the product runs no more (also when it
// never ran).
bool ApplyShutDownMethod(const std::string& processPath, ShutDownKind method, uint32_t waitMs);

// Starts the product's program by its full path with a normal window;
// true when it started.
bool RestartProduct(const std::string& processPath);

}  // namespace kv
