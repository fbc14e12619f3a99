/*
 * Natively the start-up locale is a plain variable, 0 until tests set it.
 */
#include "package/languages.h"

namespace kv {
namespace {

uint32_t gStartupLocale = 0;

}  // namespace

uint32_t StartupLocaleId() { return gStartupLocale; }
void SetStartupLocaleIdForTests(uint32_t lcid) { gStartupLocale = lcid; }

}  // namespace kv
