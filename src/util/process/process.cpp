/*
 * Portable text rules for finding a process: matching a path to a process's executable, reading
 * the task list's CSV output, naming one process-status field and looking a file name up in a
 * name=id list. Short forms arrive as text or from the caller's shortForm function, so nothing
 * here touches the file system itself.
 */
#include "util/process/process.h"

#include "util/text/field_list.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

bool SameShortForm(const std::string& a, const std::string& b) {
    // kNoShortForm on either side fails before any text is compared, so two paths without short
    // forms never match.
    return a != kNoShortForm && b != kNoShortForm && SameTextTrimmed(a, b);
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    std::string r;
    size_t start = 0;
    // Searching resumes after each replaced occurrence, so "aaa" with "aa" gives one replacement
    // and the last "a" is copied unchanged.
    for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size())
        r.append(text, start, at - start).append(to);
    return r.append(text, start, std::string::npos);
}

uint32_t PidOfLine(const std::string& line, const std::string& fileName) {
    const std::string fields = Enclose(line, ',', false);
    // The line counts only when the file name is its first field; the second field must then be an
    // id from 1 to UINT32_MAX, else 0.
    if (FieldList::IndexOf(fields, fileName, false, -1) != 0) return 0;
    const int64_t pid = FieldList::GetInt64(fields, 1, 0);
    return pid > 0 && pid <= int64_t(UINT32_MAX) ? uint32_t(pid) : 0;
}

}  // namespace

bool ExeMatchesPath(const std::string& path, const std::string& pathShort, const std::string& exe,
                    const std::string& exeName, const std::string& exeShort, bool fullPathOnly) {
    const std::string& name = fullPathOnly ? std::string(kNoFileName) : exeName;
    return SameTextTrimmed(exe, path) || SameTextTrimmed(name, path) || SameShortForm(exeShort, pathShort);
}

uint32_t TasklistPidFromOutput(const std::string& output, const std::string& fileName, bool firstMatch) {
    std::string text = Trim(output);
    text = KeepChars(text, std::string(), "\"");
    // Each CRLF becomes '|', making every output line one field of a '|' list.
    const std::string lines = Enclose(ReplaceAll(text, "\r\n", "|"), '|', true);
    const int count = FieldList::Count(lines);
    // With firstMatch the heading line is visited too; otherwise the walk runs from the last line
    // down to the second, so of a.exe,10 and a.exe,20 it returns 20.
    if (firstMatch) {
        for (int i = 0; i < count; ++i)
            if (const uint32_t pid = PidOfLine(FieldList::Get(lines, i), fileName)) return pid;
    } else {
        // The first line is the heading.
        for (int i = count - 1; i >= 1; --i)
            if (const uint32_t pid = PidOfLine(FieldList::Get(lines, i), fileName)) return pid;
    }
    return 0;
}

std::string ProcessStatusField(uint32_t pid, const std::string& exePath, bool fullPaths, bool withIds,
                               uint32_t osKind) {
    std::string name = fullPaths ? exePath : ExtractFileName(exePath);
    // Ids 0, 2 and 8 are named by rule whatever path came in; otherwise pid 4 at "C:\a\b.exe" with
    // withIds gives "b.exe=4" unless fullPaths.
    if (pid == 0) name = "System Idle Process";
    else if ((pid == 2 && osKind == 8) || (pid == 8 && osKind == 16)) name = "System Process";
    if (name.empty()) return name;
    return withIds ? name + "=" + IntToStr(pid) : name;
}

uint32_t ListPidFromList(const std::string& list, const std::string& fileName, bool keepDuplicates,
                         const std::function<std::string(const std::string&)>& shortForm) {
    const std::string fields = keepDuplicates ? list : FieldList::Distinct(list);
    std::string names, ids;
    FieldList::SplitPairs(fields, names, ids);
    const std::string fileShort = shortForm(fileName);
    const int count = FieldList::Count(names);
    for (int i = 0; i < count; ++i) {
        const std::string name = FieldList::Get(names, i);
        // Without a short form of the file name no other short form can
        // match, and each look-up asks the file system.
        if (SameTextTrimmed(name, fileName) ||
            (fileShort != kNoShortForm && SameShortForm(shortForm(name), fileShort))) {
            // The first matching name decides; an id outside 1 to UINT32_MAX then gives 0 without
            // trying later entries.
            const int64_t id = FieldList::GetInt64(ids, i, 0);
            return id > 0 && id <= int64_t(UINT32_MAX) ? uint32_t(id) : 0;
        }
    }
    return 0;
}

}  // namespace kv
