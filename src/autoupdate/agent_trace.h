#pragma once
// The agent's lines on the trace channel, most of which begin with the
// process id, and those it also writes to the run log.
#include <initializer_list>
#include <string>
#include <string_view>

namespace kv {

// "<pid> " and the parts, one after another, as one trace line (built
// whole, so that no other line can come between its parts).
void TraceAgentLine(std::initializer_list<std::string_view> parts);

// The same words as a trace line after the process id and as a run log
// line.
void NoteAgentLine(const std::string& text);

}  // namespace kv
