#include "autoupdate/test_mode.h"

#include <windows.h>

#include <cstdint>
#include <utility>

#include "autoupdate/agent_trace.h"
#include "util/files/folder_security_win.h"
#include "util/system/clock.h"
#include "util/system/registry.h"
#include "util/text/text_dates.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

struct TestModeState {
    bool on = false;
    std::string folder;
    uint32_t lastCallMs = 0;
    bool everRead = false;
};

TestModeState g_testMode;

// The process's token does not change while it runs: asked once.
const char* TestModeKey() {
    static const char* const key = TestModeKeyPathFor(ProcessIsElevated());
    return key;
}

// Settings are read from the registry's own view of this process.
std::string ReadTestModeValue(const char* name, const char* def) {
    return ReadRegistryValue(TestModeKey(), name, def, false);
}

}  // namespace

bool CheckTestMode(bool force) {
    const uint32_t now = TickCountMs();
    if (TestModeReadDue(force, now, g_testMode.lastCallMs)) {
        const std::string mode = ReadTestModeValue(TestModeValueName, "0");
        const std::string date = ReadTestModeValue(TestModeDateValueName, "");
        const bool on = TestModeApplies(mode, date, TestModeDayText(NowValue()));
        std::string folder = ReadTestModeValue(TestModeUrlValueName, "");
        // The values rarely change: only a change is worth a line.
        if (!g_testMode.everRead || on != g_testMode.on || folder != g_testMode.folder)
            NoteAgentLine(Concat({"TestMode=", BoolText(on), " TestModeURL=", folder}));
        g_testMode.on = on;
        g_testMode.folder = std::move(folder);
        g_testMode.everRead = true;
    }
    g_testMode.lastCallMs = now;
    return g_testMode.on;
}

std::string TestModeFolder() { return g_testMode.folder; }

}  // namespace kv
