/*
 * Parses the whole text once into an ordered list of section, key and value entries. The lookups
 * then scan that list in order, matching names without regard to case, so the first stored entry
 * for a name decides the result.
 */
#include "kvpack/ini_text.h"

#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv::pack {
namespace {

// Blanks are space, tab and carriage return, so CRLF lines lose their CR. An all-blank string
// becomes empty.
std::string TrimBlanks(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

IniText::IniText(const std::string& text) {
    std::string section;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = TrimBlanks(text.substr(at, end - at));
        // For a last line without a newline, at becomes size + 1, which ends the loop.
        at = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // A bracket line with no ']' is skipped and the current section stays as it was; "[
            // Setup ]" gives "Setup".
            if (close != std::string::npos) section = TrimBlanks(line.substr(1, close - 1));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = TrimBlanks(line.substr(eq + 1));
        // Only quotes enclosing the whole trimmed value are removed: "\"a b\"" gives "a b", while
        // a lone "\"" stays.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        entries_.push_back({section, TrimBlanks(line.substr(0, eq)), value});
    }
}

std::string IniText::Get(const std::string& section, const std::string& key, const std::string& def) const {
    for (const Entry& e : entries_) {
        // Returns on the first match, so a later duplicate is never seen, even when the first
        // value is empty and falls back to def.
        if (SameText(e.section, section) && SameText(e.key, key)) return e.value.empty() ? def : e.value;
    }
    return def;
}

int64_t IniText::Number(const std::string& section, const std::string& key, int64_t def) const {
    // Get is called with an empty default, so a missing key and an empty value both reach
    // StrToInt64Def as "".
    return StrToInt64Def(Get(section, key), def);
}

bool IniText::Switch(const std::string& section, const std::string& key) const { return Get(section, key) == "1"; }

}  // namespace kv::pack
