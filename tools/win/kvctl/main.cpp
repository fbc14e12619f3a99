// kvctl: steers a running X_ agent through its private window messages
// (window/private_messages.h) and prints what it answers and notifies.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "agent_find.h"
#include "options.h"
#include "stats.h"
#include "watch.h"
#include "autoupdate/probe_schedule.h"
#include "package/agent_settings.h"
#include "window/private_messages.h"

namespace {

using namespace kvctl;

// Exit statuses: 1 when no agent runs, 2 for a usage error or an ambiguous agent, and 3 when the
// agent did not answer in time.
constexpr int kExitNoAgent = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoAnswer = 3;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "kvctl: %s\n", message.c_str());
    return code;
}

// The answer of the agent; false when it did not answer in time.
bool SendToAgent(HWND agent, UINT message, uint32_t wParam, int32_t lParam, unsigned timeoutMs, int32_t& result) {
    DWORD_PTR answer = 0;
    // SMTO_ABORTIFHUNG returns at once for a hung agent instead of waiting out the timeout, and
    // both cases count as no answer.
    if (SendMessageTimeoutA(agent, message, WPARAM(wParam), LPARAM(lParam), SMTO_ABORTIFHUNG, timeoutMs, &answer) == 0)
        return false;
    // Only the low 32 bits of the answer are kept.
    result = int32_t(answer);
    return true;
}

// Times count seconds from 1899 and read as unsigned: the message result
// carries their low 32 bits.
bool IsTimeCode(uint32_t code) {
    return code == kv::AgentCmdProbeLast || code == kv::AgentCmdReAskLast || code == kv::AgentCmdNextProbe ||
           code == kv::AgentCmdProbeNotBefore;
}

// A time read from the agent (its low 32 bits, unsigned) in words; `none`
// for 0.
std::string TimeWords(int32_t value, const char* none) {
    // The value is read as unsigned before widening, so a time above INT32_MAX does not turn
    // negative.
    return value == 0 ? std::string(none) : kv::ReadableTimeText(int64_t(uint32_t(value)));
}

// The schedule's values in one line.
int Schedule(const AgentWindow& agent, const Options& o) {
    const uint32_t codes[] = {kv::AgentCmdNextProbe,     kv::AgentCmdNextProbeReason, kv::AgentCmdProbeInterval,
                              kv::AgentCmdProbeLast,     kv::AgentCmdProbeFailures,   kv::AgentCmdProbeOffset,
                              kv::AgentCmdProbeNotBefore};
    // v[i] pairs with codes[i], and the first unanswered code ends the run with status 3.
    int32_t v[7] = {};
    for (size_t i = 0; i < 7; ++i)
        if (!SendToAgent(agent.window, kv::wm_AgentMsg, codes[i], 0, o.timeoutMs, v[i]))
            return Fail(kExitNoAnswer, "the agent did not answer code " + std::to_string(codes[i]));
    const auto reason = static_cast<kv::ProbeReason>(v[1]);
    // When the reason is None, the next-probe time prints as "none" whatever its value.
    std::printf("next=%s reason=%s interval=%ld last=%s failures=%ld offset=%ld notbefore=%s\n",
                reason == kv::ProbeReason::None ? "none" : TimeWords(v[0], "none").c_str(),
                kv::ProbeReasonText(reason), static_cast<long>(v[2]), TimeWords(v[3], "never").c_str(),
                static_cast<long>(v[4]), static_cast<long>(v[5]), TimeWords(v[6], "none").c_str());
    return 0;
}

int List() {
    const std::vector<AgentWindow> agents = RunningAgents();
    for (const AgentWindow& a : agents)
        std::printf("%lu %lu %s\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(a.window)), a.pid,
                    a.className.c_str());
    // When no agent runs, nothing is printed and the status is 1.
    return agents.empty() ? Fail(kExitNoAgent, "no agent runs") : 0;
}

int Run(const Options& o) {
    if (o.command == Command::List) return List();

    AgentWindow agent;
    std::string error;
    bool several = false;
    // Several agents without --agent count as a usage error (2), while none at all gives 1.
    if (!FindAgent(o.agent, agent, error, several)) return Fail(several ? kExitUsage : kExitNoAgent, error);

    int32_t result = 0;
    switch (o.command) {
        case Command::Find:
            std::printf("%lu %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(agent.window)), agent.pid);
            return 0;
        case Command::Get:
        case Command::Set:
            for (const auto& [code, value] : o.commands) {
                if (!SendToAgent(agent.window, kv::wm_AgentMsg, code, value, o.timeoutMs, result))
                    return Fail(kExitNoAnswer, "the agent did not answer code " + std::to_string(code));
                // Only Get prints the time codes unsigned, and Set prints every result signed.
                // Flushing after each answer lets a reader see results as they arrive.
                if (o.command == Command::Get && IsTimeCode(code))
                    std::printf("%lu\n", static_cast<unsigned long>(uint32_t(result)));
                else
                    std::printf("%ld\n", static_cast<long>(result));
                std::fflush(stdout);
            }
            return 0;
        case Command::Stop:
            // wParam carries the tick count given with the command, and the agent's reply is not
            // printed.
            if (!SendToAgent(agent.window, kv::wm_ShutDown, uint32_t(o.ticks), 0, o.timeoutMs, result))
                return Fail(kExitNoAnswer, "the agent did not answer");
            std::fprintf(stderr, "kvctl: %s (process %lu) ends after %ld ticks\n", agent.className.c_str(), agent.pid,
                         static_cast<long>(o.ticks));
            return 0;
        case Command::Watch:
            return Watch(agent, o);
        case Command::Schedule:
            return Schedule(agent, o);
        case Command::Stats: {
            std::string line;
            if (!AgentStats(agent, line, error)) return Fail(kExitNoAnswer, error);
            std::printf("%s\n", line.c_str());
            return 0;
        }
        default:
            return Fail(kExitUsage, "no command given");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        std::fprintf(stderr, "kvctl: %s\nTry kvctl --help.\n", error.c_str());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(HelpText(), stdout);
        return 0;
    }
    // Flushes stdout before exiting so that everything printed reaches the caller.
    const int code = Run(options);
    std::fflush(stdout);
    return code;
}
