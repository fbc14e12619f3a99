// The agent's control commands are not part of this build yet: the
// messages arrive and change nothing.
#include "autoupdate/agent_messages.h"

namespace kv {

intptr_t OnAgentControlMessage(uint32_t, uintptr_t, intptr_t) { return 0; }

}  // namespace kv
