// What the agent does not do in this build yet. The check of a tick (the
// probe, the decision, the update cycle and the inform page) comes with
// later work; until then a tick that reaches it says so once per run on
// the trace channel, and the agent stays resident.
#include <windows.h>

#include <string>

#include "autoupdate/agent_shot.h"
#include "util/kdebug.h"

namespace kv {

void RunAgentShot() {
    static bool told = false;
    if (told) return;
    told = true;
    TraceLine(std::to_string(GetCurrentProcessId()) + " ==== not in this build: shot ====");
}

}  // namespace kv
