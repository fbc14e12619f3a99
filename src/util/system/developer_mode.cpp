/*
 * An exact, case-sensitive comparison with the developer code; any other text, including an empty
 * one, is off.
 */
#include "util/system/developer_mode.h"

namespace kv {

bool IsDeveloperModeValue(const std::string& value) { return value == DeveloperModeCode; }

}  // namespace kv
