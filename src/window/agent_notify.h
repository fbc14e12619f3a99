#pragma once
// Notifications to the listener window that registered itself with the
// running agent (see agent_state.h; the notifications are listed in
// private_messages.h).
#include <cstdint>

#include "window/private_messages.h"

namespace kv {

// Posts the listener message with the two values to the listener window;
// posts nothing while no listener is registered (window or message 0).
void PostNotify(int32_t wparam, int32_t lparam);

}  // namespace kv
