#pragma once
// The fuzz targets' stand-in for the system's private-profile read, which
// the agent uses for its settings files and which natively does not
// exist: the values of an INI text by section and key, so that a target
// can take a whole ".info" or ".original" as its input and hand the
// agent's portable rules the values the agent would read from it.
// Names are compared without case; blanks around names and values go, as
// do one pair of enclosing quotes; the first key of the first section of
// that name counts; an empty or missing value gives the default; at most
// the buffer's characters are read.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "util/files/ini.h"
#include "util/text/text_utils.h"

namespace kv::fuzz {

inline std::string TrimBlanks(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// An INI text read once; Value answers as the system's read would.
class IniText {
public:
    explicit IniText(const std::string& text) {
        std::string section;
        bool firstOfName = false;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line = TrimBlanks(line);
            if (!line.empty() && line[0] == '[') {
                const size_t close = line.find(']');
                section = close == std::string::npos ? std::string("\n") : UpperCase(TrimBlanks(line.substr(1, close - 1)));
                // Only the first section of a name counts.
                firstOfName = seenSections_.insert(section).second;
                continue;
            }
            const size_t eq = line.find('=');
            if (!firstOfName || eq == std::string::npos) continue;
            std::string value = TrimBlanks(line.substr(eq + 1));
            if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
                value = value.substr(1, value.size() - 2);
            values_.emplace(section + '\n' + UpperCase(TrimBlanks(line.substr(0, eq))),
                            value.substr(0, IniValueBufferSize - 1));
        }
    }

    std::string Value(const std::string& section, const std::string& key, const std::string& def) const {
        const auto it = values_.find(UpperCase(section) + '\n' + UpperCase(key));
        return it == values_.end() || it->second.empty() ? def : it->second;
    }

private:
    std::set<std::string> seenSections_;
    std::map<std::string, std::string> values_;  // the first of each key
};

// A number setting worked out apart from the agent's reader: an optional
// sign and decimal digits whose value fits 64 bits, in 128-bit arithmetic.
inline bool ReferenceNumber(const std::string& text, int64_t& value) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    if (i == text.size()) return false;
    __int128 v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > (__int128(1) << 64)) return false;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int64_t>::min() || v > std::numeric_limits<int64_t>::max()) return false;
    value = int64_t(v);
    return true;
}

}  // namespace kv::fuzz
