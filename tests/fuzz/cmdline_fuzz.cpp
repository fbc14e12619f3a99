// The command-line switch reader and what the stub makes of the switches:
// the agent's requests and override list, the role of a start, the
// command lines of the X_ and Y_ copies and of the engine. The input's
// first line is the program's path, the rest the raw command line. What
// the stub writes for its own copies must read back as it was meant.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "package/agent_settings.h"
#include "package/agent_settings_override.h"
#include "setup/engine_cmdline.h"
#include "stub/agent_requests.h"
#include "stub/run_mode.h"
#include "stub/span_relaunch.h"
#include "stub/x_copy.h"
#include "util/process/cmdline.h"
#include "util/text/field_list.h"
#include "util/text/text_utils.h"

namespace {

constexpr char kAgentPath[] = "C:\\Program Files\\Acme Writer\\Agent.exe";
constexpr char kStubPath[] = "D:\\Downloads\\Acme Setup.exe";
// A default no switch value can equal: the switch list's separator cannot
// occur in a value, and the blanks around it survive the trimming.
const std::string kAbsent = "\x7f\x01\x7f";

// Every switch the stub reads, read; the values come back trimmed.
void ReadSwitches() {
    const std::string arguments = kv::ArgumentText();
    FUZZ_CHECK(kv::Trim(arguments) == arguments);
    const std::string list = kv::SwitchList('/', kv::SwitchSeparator);
    FUZZ_CHECK(list.size() >= 2 && list.front() == kv::SwitchSeparator && list.back() == kv::SwitchSeparator);
    for (const char* name : {"/SpanDiskFName1=", "/OriginExe=", "/TRANSIENT=", "/_ZZ=", "-x="}) {
        const std::string value = kv::GetSwitch(name, kAbsent);
        FUZZ_CHECK(value == kAbsent || kv::Trim(value) == value);
    }
    for (const char* name : {"/SleepX=", "/WAIT="}) (void)kv::GetSwitchInt64(name, -1);
    (void)kv::HasSwitch("/hide");

    kv::AgentSwitches switches;
    switches.stop = kv::GetSwitchInt64("/STOP=", -1);
    switches.wmMsg = kv::GetSwitch("/WM_MSG=");
    switches.test = kv::GetSwitchInt64("/TEST=", -1);
    for (const bool running : {false, true})
        FUZZ_CHECK(kv::AgentRequestsFor(switches, "C:\\X_Agent.exe", true, running).size() <= 4);

    kv::RoleInputs role;
    role.isSpanned = true;
    role.fileName = "Setup.exe";
    role.agentExeName = "Agent.exe";
    role.spanLevel = kv::GetSwitchInt64("/SpanCdLvl=", 1);
    (void)kv::RoleName(kv::DecideRole(role));
}

// The override list of "/TRANSIENTx=": each number field sets its entry's
// low byte, anything else leaves it; the list written reads back alike.
void OverrideList() {
    const std::string list = kv::GetSwitch("/TRANSIENTx=");
    kv::ResetOverrideEntries();
    kv::ApplyOverrideList(list);
    for (int i = 0; i < kv::OverrideEntryCount; ++i) {
        int64_t value = 0;
        const bool number = kv::TrySettingNumber(kv::FieldList::Get(list, i), value);
        FUZZ_CHECK(kv::OverrideEntry(i) == (number ? uint8_t(uint64_t(value)) : kv::OverrideNotSet));
    }
    const std::string written = kv::OverrideListText();
    kv::ResetOverrideEntries();
    kv::ApplyOverrideList(written);
    FUZZ_CHECK(kv::OverrideListText() == written);
}

// The X_ copy is told the override list and the delay; it must read both
// as the plain agent read them.
void XCopy() {
    const std::string transient = kv::GetSwitch("/TRANSIENT=");
    const std::string delay = kv::GetSwitch("/DELAY=");
    const std::string xPath = kv::XCopyPath(kAgentPath);
    kv::SetCommandLineSource(kv::XCopyCommandLine(xPath, kv::XCopyArguments(transient, delay)), xPath);
    FUZZ_CHECK(kv::GetSwitch("/TRANSIENTx=", kAbsent) == (transient.empty() ? kAbsent : transient));
    FUZZ_CHECK(kv::GetSwitch("/SleepX=", kAbsent) == (delay.empty() ? kAbsent : delay));
}

// The Y_ copy of a multi-disk setup gets level 2 and the first disk
// file, whatever span switches the user gave.
void YCopy(const std::string& arguments) {
    const std::string yPath = kv::YCopyPath("C:\\Temp\\SETUP_1", kStubPath);
    kv::SetCommandLineSource(kv::YCopyCommandLine(yPath, arguments, kStubPath), yPath);
    FUZZ_CHECK(kv::GetSwitchInt64("/SpanCdLvl=", 1) == 2);
    FUZZ_CHECK(kv::GetSwitch("/SpanDiskFName1=") == std::string(kStubPath) + ".001");
}

void Engine(const std::string& arguments) {
    kv::EngineLaunchInput in;
    in.tempFolder = "C:\\Temp\\SETUP_1";
    in.engineCommand = "Setup.exe* /Q";
    in.extraArguments = arguments;
    in.token = "_1234";
    in.stubPath = kStubPath;
    const std::string line = kv::EngineCommandLine(in);
    FUZZ_CHECK(line.compare(0, in.tempFolder.size(), in.tempFolder) == 0);
    FUZZ_CHECK(line.find("/TH_ID=_1234") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string program = newline == std::string::npos ? std::string(kAgentPath) : input.substr(0, newline);
    const std::string raw = newline == std::string::npos ? input : input.substr(newline + 1);
    kv::SetCommandLineSource(raw, program);
    FUZZ_CHECK(kv::ArgumentText() == kv::ArgumentTextOf(raw, program));

    ReadSwitches();
    OverrideList();
    const std::string arguments = kv::ArgumentText();
    kv::SetCommandLineSource(raw, program);
    XCopy();
    YCopy(arguments);
    Engine(arguments);
    return 0;
}
