// The two actions an eligible shot ends in are not part of this build yet:
// each says so on the trace channel and does nothing.
#include <windows.h>

#include <string>

#include "autoupdate/auto_update.h"
#include "util/kdebug.h"

namespace kv {
namespace {

void NotBuilt(const char* what) {
    TraceLine(std::to_string(GetCurrentProcessId()) + " ==== not in this build: " + what + " ====");
}

}  // namespace

bool PerformAutoUpdate() {
    NotBuilt("PerformAutoUpdate");
    return false;
}

void ReStartAutoUpdateExe() { NotBuilt("ReStartAutoUpdateExe"); }

bool PerformAutoInform() {
    NotBuilt("PerformAutoInform");
    return false;
}

}  // namespace kv
