/*
 * Writes one text to both the trace channel and the run log.
 */
#include "autoupdate/agent_trace.h"

#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"

namespace kv {

void NoteAgentLine(const std::string& text) {
    TraceProcessLine({text});
    LogLine(text);
}

}  // namespace kv
