// Deleting files by pattern and whole folder trees. Each step drops its
// own failure and goes on, so that one stubborn file does not keep the
// rest of a temporary folder on disk. A link (junction, symbolic link) is
// never entered: anyone may plant one in a folder that an elevated setup
// is about to delete, pointing at what they want deleted.
#include <windows.h>

#include <vector>

#include "util/files/delete_files.h"
#include "util/files/file_exists.h"
#include "util/files/links.h"
#include "util/text/path_text.h"
#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

bool IsDotEntry(const wchar_t* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

struct Entry {
    std::string name;
    DWORD attributes = 0;

    bool Folder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool Link() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

// The entries matching the pattern, folders or everything else, with the
// attributes the listing gives (those of a link itself, not of its
// target). The search is finished before anything is deleted, so that
// deleting does not disturb it. A name no UTF-8 path can carry (an
// unpaired surrogate) is left out: nothing could name it to delete it.
std::vector<Entry> ListEntries(const std::string& pattern, bool folders) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAW data{};
    const FindHandle find = FindFirst(pattern, data);
    if (!find) return entries;
    do {
        Entry entry{Utf8FromWide(data.cFileName), data.dwFileAttributes};
        if (entry.Folder() == folders && !IsDotEntry(data.cFileName) && !entry.name.empty())
            entries.push_back(std::move(entry));
    } while (FindNextFileW(find.get(), &data));
    return entries;
}

}  // namespace

bool DeleteFiles(const std::string& pattern, bool clearAttributes) {
    const std::vector<Entry> entries = ListEntries(pattern, false);
    const std::string folder = ExtractFilePath(pattern);
    for (const Entry& entry : entries) {
        const std::string path = folder + entry.name;
        // Setting a link's attributes would set its target's.
        if (entry.Link()) {
            RemoveLink(path);
            continue;
        }
        const WidePath wide(path);
        if (clearAttributes) SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(wide.c_str());
    }
    return !entries.empty();
}

bool DeleteTree(const std::string& folder, bool clearAttributes) {
    if (folder.empty() || !FolderExists(folder)) return false;
    // A link given as the folder goes itself; what it points at stays.
    if (IsLink(folder)) {
        RemoveLink(folder);
        return !FolderExists(folder);
    }
    DeleteFiles(folder + "\\*.*", clearAttributes);
    for (const Entry& entry : ListEntries(folder + "\\*.*", true)) {
        const std::string sub = folder + "\\" + entry.name;
        // The sub-folder is looked at again when the call starts, so that
        // one swapped for a link since the listing is not entered either.
        if (entry.Link())
            RemoveLink(sub);
        else
            DeleteTree(sub, clearAttributes);
    }
    RemoveDirectoryW(WidePath(folder).c_str());
    return !FolderExists(folder);
}

}  // namespace kv
