/*
 * Turns a language INI text into the stub's language table: each [section] becomes a record whose
 * first field is the language name and whose other fields are "key=value" texts, and the records
 * are then joined into one field list of field lists. Lines are read one by one, with blanks and
 * ';' or '#' comments skipped. Zero bytes, bad headers, languages repeated (ignoring case), keys
 * repeated within a section and keys before any section are all refused with the line number in
 * `error`. An INI with no section at all gives the empty table "|".
 */
#include "kvpack/lang_ini.h"

#include <vector>

#include "util/text/field_list.h"
#include "util/text/text_utils.h"

namespace kv::pack {
namespace {

// A value written in double quotes keeps its surrounding blanks.
std::string IniValue(const std::string& raw) {
    // Trimming comes first, so quotes count only at the ends of the trimmed text; they are
    // stripped and the blanks inside them kept, e.g. `  " Hi "  ` gives " Hi ".
    std::string v = Trim(raw);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

// The callers treat an empty list, or one that starts with a zero byte, as FieldList::FromArray
// having found no separator it could use.
bool GoodList(const std::string& list) { return !list.empty() && list[0] != '\0'; }

}  // namespace

bool LanguageTableFromIni(const std::string& iniText, std::string& table, std::string& error) {
    // Zero bytes are refused before any line is read, so none can reach a record that GoodList
    // later checks by its first byte.
    if (iniText.find('\0') != std::string::npos) {
        error = "language INI: contains a zero byte";
        return false;
    }
    std::vector<std::vector<std::string>> records;
    size_t lineNo = 0;
    size_t start = 0;
    // The `<=` makes a last line without a newline count too; a text ending in '\n' gives one more
    // empty line, which is skipped.
    while (start <= iniText.size()) {
        size_t end = iniText.find('\n', start);
        if (end == std::string::npos) end = iniText.size();
        std::string line = Trim(iniText.substr(start, end - start));
        start = end + 1;
        ++lineNo;
        // A UTF-8 byte order mark is dropped only at the start of the first line.
        if (lineNo == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = Trim(line.substr(3));
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        const std::string where = "language INI line " + std::to_string(lineNo) + ": ";
        if (line[0] == '[') {
            // The size check refuses "[]", which would otherwise pass the bracket test with an
            // empty name.
            if (line.back() != ']' || line.size() < 3) {
                error = where + "bad section header \"" + line + "\"";
                return false;
            }
            const std::string name = Trim(line.substr(1, line.size() - 2));
            if (name.empty()) {
                error = where + "empty language name";
                return false;
            }
            for (const auto& r : records) {
                // A linear scan over all earlier records, with case ignored, so "[English]" and
                // "[english]" clash.
                if (SameText(r[0], name)) {
                    error = where + "language \"" + name + "\" appears twice";
                    return false;
                }
            }
            records.push_back({name});
            continue;
        }
        const size_t eq = line.find('=');
        // eq == 0 refuses a line such as "=value"; after Trim a line cannot start with a blank, so
        // this is the only way a key comes out empty.
        if (eq == std::string::npos || eq == 0) {
            error = where + "expected key=value, got \"" + line + "\"";
            return false;
        }
        if (records.empty()) {
            error = where + "key outside a [language] section";
            return false;
        }
        // The stub reads the first of two equal keys; a second one would
        // be silently lost.
        const std::string key = Trim(line.substr(0, eq));
        const auto& record = records.back();
        for (size_t i = 1; i < record.size(); ++i) {
            // Each stored field is "key=value"; its key is the text before its first '=', and
            // since the new key is cut at its own first '=' the two compare directly.
            if (SameText(record[i].substr(0, record[i].find('=')), key)) {
                error = where + "key \"" + key + "\" appears twice in [" + record[0] + "]";
                return false;
            }
        }
        // Example: `Title = " Setup "` is stored as `Title= Setup `.
        records.back().push_back(key + "=" + IniValue(line.substr(eq + 1)));
    }

    // Reached when the INI held only blanks and comments.
    if (records.empty()) {
        table = "|";
        return true;
    }
    std::vector<std::string> texts;
    for (const auto& r : records) {
        // Each language becomes its own field list first, so its separator is chosen for its own
        // texts alone.
        std::string record = FieldList::FromArray(r, false);
        if (!GoodList(record)) {
            error = "language \"" + r[0] + "\": its texts use every separator character";
            return false;
        }
        texts.push_back(std::move(record));
    }
    // The outer list then picks a separator that none of the record texts use.
    table = FieldList::FromArray(texts, false);
    if (!GoodList(table)) {
        error = "language table: the records use every separator character";
        return false;
    }
    return true;
}

}  // namespace kv::pack
