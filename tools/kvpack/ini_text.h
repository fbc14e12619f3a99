#pragma once
// Reading an INI text the way the system's private-profile calls read the
// agent's settings files, so that the builder sees a ".info" as an agent
// will: section and key names ignore case, the first of repeated keys
// wins, names and values are trimmed and a value's enclosing double quotes
// are dropped. Lines that are neither a section nor a key are skipped.
#include <string>
#include <vector>

namespace kv::pack {

class IniText {
public:
    explicit IniText(const std::string& text);

    // The value, or `def` when the section or key is missing or the value
    // is empty (as the system reads it).
    std::string Get(const std::string& section, const std::string& key, const std::string& def = std::string()) const;
    // The value as the agent reads a number: decimal (or "$"/"0x" hex) to
    // 64 bits, `def` when missing, empty or not a number.
    int64_t Number(const std::string& section, const std::string& key, int64_t def) const;
    // As the agent reads a switch: true exactly when the value is "1".
    bool Switch(const std::string& section, const std::string& key) const;

private:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries_;
};

}  // namespace kv::pack
