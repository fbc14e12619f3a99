/*
 * Keeps the eight override entries in one array for the whole process, all 255 at start. They can
 * be set one at a time, reset together, or loaded from a field list, and are written back out as
 * one such list.
 */
#include "package/agent_settings_override.h"

#include "package/agent_settings.h"
#include "util/text/field_list.h"
#include "util/text/text_numbers.h"

namespace kv {
namespace {

uint8_t g_entries[OverrideEntryCount] = {OverrideNotSet, OverrideNotSet, OverrideNotSet, OverrideNotSet,
                                         OverrideNotSet, OverrideNotSet, OverrideNotSet, OverrideNotSet};

bool ValidIndex(int index) { return index >= 0 && index < OverrideEntryCount; }

}  // namespace

uint8_t OverrideEntry(int index) { return ValidIndex(index) ? g_entries[index] : OverrideNotSet; }

void SetOverrideEntry(int index, uint8_t value) {
    if (ValidIndex(index)) g_entries[index] = value;
}

void ResetOverrideEntries() {
    for (uint8_t& e : g_entries) e = OverrideNotSet;
}

std::string OverrideListText() {
    std::string list = "|";
    // Example: entry 0 at 1, entry 3 at 0 and the rest unset give "|1|255|255|0|255|255|255|255|".
    for (const uint8_t e : g_entries) list += IntToStr(e) + "|";
    return list;
}

void ApplyOverrideList(const std::string& list) {
    for (int i = 0; i < OverrideEntryCount; ++i) {
        const std::string field = FieldList::Get(list, i, std::string());
        int64_t value = 0;
        if (!TrySettingNumber(field, value)) continue;
        // Only the low byte is kept: 257 becomes 1, and -1 becomes 255, which clears the override.
        g_entries[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) & 0xFF);
    }
}

bool OverrideDecides(uint8_t entry) { return entry != OverrideNotSet; }
bool OverrideSwitchValue(uint8_t entry) { return entry == 1; }

// Reads the entry directly, so 255 and every value other than 1 mean no asking.
bool AskBeforeCheck() { return g_entries[OvAskBeforeCheck] == 1; }

}  // namespace kv
