#include "util/system/developer_mode.h"

#include <windows.h>

#include <vector>

namespace kv {
namespace {

// Unknown until the first call; after that the answer is kept, so later changes to the variable
// are not seen.
enum class Switch { Unknown, Off, On };
Switch g_developerMode = Switch::Unknown;

// The first call reports the size needed, including the terminator; 0 means the variable is unset
// (or the call failed) and gives an empty text. The second read must fit in the buffer, or the
// result is empty too.
std::string EnvironmentValue(const char* name) {
    const DWORD need = GetEnvironmentVariableA(name, nullptr, 0);
    if (need == 0) return std::string();
    std::vector<char> buf(need + 1);
    const DWORD n = GetEnvironmentVariableA(name, buf.data(), DWORD(buf.size()));
    return (n > 0 && n < buf.size()) ? std::string(buf.data(), n) : std::string();
}

}  // namespace

bool DeveloperMode() {
    if (g_developerMode == Switch::Unknown) {
        g_developerMode = IsDeveloperModeValue(EnvironmentValue(DeveloperModeVariable)) ? Switch::On : Switch::Off;
    }
    return g_developerMode == Switch::On;
}

}  // namespace kv
