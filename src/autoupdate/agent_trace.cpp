#include "autoupdate/agent_trace.h"

#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"

namespace kv {

void TraceAgentLine(std::initializer_list<std::string_view> parts) {
    std::string line = ProcessIdText();
    line += ' ';
    for (const std::string_view part : parts) line += part;
    TraceLine(line);
}

void NoteAgentLine(const std::string& text) {
    TraceAgentLine({text});
    LogLine(text);
}

}  // namespace kv
