#pragma once
// The agent's lines that go both to the trace channel and to the run log.
#include <string>

namespace kv {

// The same words as a trace line after the process id and as a run log
// line.
void NoteAgentLine(const std::string& text);

}  // namespace kv
