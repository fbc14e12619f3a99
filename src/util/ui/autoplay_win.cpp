/*
 * Holds the QueryCancelAutoPlay message identifier in one global, zero while cancelling is off.
 */
#include "util/ui/autoplay.h"

#include <windows.h>

namespace kv {
namespace {

UINT g_autoPlayMessage = 0;

}  // namespace

void SetAutoPlayCancel(bool on) { g_autoPlayMessage = on ? RegisterWindowMessageA("QueryCancelAutoPlay") : 0; }

unsigned AutoPlayCancelMessage() { return g_autoPlayMessage; }

}  // namespace kv
