/*
 * Test double for VariableSource. A test builds a FakeMachine, fills in the public answer fields
 * or calls Exists and SetRegistry, hands it to the code under test, and then checks the counters
 * and id lists to see which lookups were made. Only shell, registry and existence lookups are
 * counted; the plain name and folder getters return their fields without counting.
 */
#pragma once
// A machine made of given answers for the variable and special-folder
// rules: shell answers by folder id, a set of existing folders (case
// ignored, as on Windows), registry values, a fixed moment and locale,
// and a current folder for full paths. Counts what it is asked.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "util/text/text_utils.h"
#include "vars/variable_source.h"

namespace kv::test {

class FakeMachine : public VariableSource {
public:
    // A fixed moment and English long month names keep date-based expectations the same on every
    // run.
    FakeMachine() {
        static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};
        for (int i = 0; i < 12; ++i) locale.longMonthNames[i] = kMonths[i];
        now.year = 2026;
        now.month = 12;
        now.day = 9;
        now.hour = 14;
        now.minute = 5;
        now.second = 7;
    }

    // Answers.
    std::map<int, std::string> shellFolders;      // by id, as asked
    // Kept apart from shellFolders, with its own log of ids, so a test can tell which of the two
    // shell calls was made.
    std::map<int, std::string> shellFolderPaths;  // by id, as asked
    // Filled through Exists, which upper-cases, and looked up by FolderExists after the same
    // upper-casing, so only case-insensitive matches are found.
    std::set<std::string> existing;               // upper-cased
    // Key and name are joined with '|' and upper-cased both in SetRegistry and in RegistryValue;
    // an unknown pair gives an empty string.
    std::map<std::string, std::string> registry;  // upper-cased "key|name"
    std::string windows = "C:\\WINDOWS";
    std::string system = "C:\\WINDOWS\\system32";
    std::string owner = "Owner";
    std::string user = "jdoe";
    std::string organization = "Acme Ltd";
    std::string computer = "PC-7";
    std::string domain = "OFFICE";
    std::string program = "D:\\Tools\\Agent";
    std::string temp = "C:\\Temp";
    std::string origin = "E:\\Media\\setup.exe";
    std::string currentFolder = "C:\\Work";
    // When set, FullPath returns an empty string without looking at the path.
    bool fullPathFails = false;
    DateTimeParts now;
    DateLocale locale;

    // What was asked.
    int shellQueries = 0;
    int registryQueries = 0;
    int existenceQueries = 0;
    std::vector<int> shellFolderIds, shellFolderPathIds;

    void Exists(const std::string& path) { existing.insert(UpperCase(path)); }
    void SetRegistry(const std::string& key, const std::string& name, const std::string& value) {
        registry[UpperCase(key + "|" + name)] = value;
    }

    std::string ShellFolder(int id) override {
        ++shellQueries;
        shellFolderIds.push_back(id);
        // An id with no answer gives an empty string, as does any other lookup here that finds
        // nothing.
        const auto it = shellFolders.find(id);
        return it == shellFolders.end() ? std::string() : it->second;
    }
    std::string ShellFolderPath(int id) override {
        ++shellQueries;
        shellFolderPathIds.push_back(id);
        const auto it = shellFolderPaths.find(id);
        return it == shellFolderPaths.end() ? std::string() : it->second;
    }
    bool FolderExists(const std::string& path) override {
        ++existenceQueries;
        return existing.count(UpperCase(path)) != 0;
    }
    std::string WindowsFolder() override { return windows; }
    std::string RegisteredOwner() override { return owner; }
    std::string UserName() override { return user; }
    std::string RegisteredOrganization() override { return organization; }
    std::string ComputerName() override { return computer; }
    std::string UserDomain() override { return domain; }
    std::string SystemFolder() override { return system; }
    std::string ProgramFolder() override { return program; }
    std::string TempFolder() override { return temp; }
    std::string OriginExe() override { return origin; }
    std::string RegistryValue(const std::string& key, const std::string& name) override {
        ++registryQueries;
        const auto it = registry.find(UpperCase(key + "|" + name));
        return it == registry.end() ? std::string() : it->second;
    }
    DateTimeParts LocalNow() override { return now; }
    DateLocale DateFormats() override { return locale; }

    // "X:\..." stays absolute, anything else is taken from the current
    // folder; "." and ".." parts are folded.
    std::string FullPath(const std::string& path) override {
        if (fullPathFails) return std::string();
        // Only a drive letter followed by a backslash counts as absolute; "C:x" or "\x" are joined
        // to the current folder.
        const bool absolute = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
        const std::string whole = absolute ? path : currentFolder + "\\" + path;
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            const size_t end = whole.find('\\', start);
            const std::string part = whole.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (part == "..") {
                // ".." never removes the first part, so a path cannot climb above its drive.
                if (parts.size() > 1) parts.pop_back();
            } else if (part != "." && !(part.empty() && !parts.empty())) {
                parts.push_back(part);
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
        std::string out;
        for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
        // A lone drive gets its backslash back, so "C:\.." yields "C:\" rather than "C:".
        if (parts.size() == 1) out += "\\";
        return out;
    }
};

}  // namespace kv::test
