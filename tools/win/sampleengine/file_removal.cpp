/*
 * Opens each named file with no sharing in Hold, sets the delete disposition on every handle in
 * MarkAll, and closes the handles in Finish, which makes the marked files go. held_ is the state
 * they share, and each entry's marked flag lets Unmark and Release undo only the marks that were
 * actually set. The calls run in this order: Hold, then MarkAll, then Finish, or Release to let go
 * without removing anything.
 */
#include "file_removal.h"

#include <windows.h>

#include "util/win/last_error_win.h"

namespace sampleengine {
namespace {

// Sets or clears the delete-on-close disposition of an open handle and returns whether the system
// accepted it. Unmark clears it this way, so a file is not deleted when its handle later closes.
bool SetDisposition(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

// A read-only file cannot be marked; its attributes are made normal first.
void ClearReadOnly(HANDLE file) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) return;
    if ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) return;
    basic.FileAttributes = (basic.FileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY)) | FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

}  // namespace

bool FileRemoval::Hold(const std::string& folder, const std::vector<std::string>& names,
                       std::vector<std::string>& inUse) {
    // Any earlier hold is dropped first, unmarked, so each Hold starts from an empty held_.
    Release();
    inUse.clear();
    for (const std::string& name : names) {
        const std::string path = folder + "\\" + name;
        const DWORD attributes = GetFileAttributesA(path.c_str());
        // A name that does not exist is skipped and not reported, so a file already gone does not
        // block the removal.
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        // A real folder counts as in use, but a directory reparse point passes on, to be opened
        // and removed as the link itself.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            inUse.push_back(name + " (a folder holds the name)");
            continue;
        }
        // Share mode 0 makes the open fail while another program has the file open, and it keeps
        // others out while held. OPEN_REPARSE_POINT opens a link itself, and BACKUP_SEMANTICS
        // allows a directory link to be opened.
        kv::FileHandle h(CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                     nullptr));
        if (!h) {
            // A file that vanished between the attribute check and the open is treated like a
            // missing one.
            if (GetLastError() == ERROR_FILE_NOT_FOUND) continue;
            inUse.push_back(name + " (" + kv::LastErrorText() + ")");
            continue;
        }
        held_.push_back({name, std::move(h), false});
    }
    // If even one name is in use, every handle already taken is let go, so the caller holds
    // nothing.
    if (inUse.empty()) return true;
    Release();
    return false;
}

bool FileRemoval::MarkAll(std::string& refused) {
    for (Held& h : held_) {
        ClearReadOnly(h.handle.get());
        // On the first refusal every mark set so far is undone, so none of the files will be
        // deleted.
        if (!SetDisposition(h.handle.get(), true)) {
            refused = h.name + " (" + kv::LastErrorText() + ")";
            Unmark();
            return false;
        }
        h.marked = true;
    }
    return true;
}

void FileRemoval::Unmark() {
    for (Held& h : held_) {
        // A mark that cannot be cleared keeps marked true, and Finish would still report that file
        // as removed.
        if (h.marked && SetDisposition(h.handle.get(), false)) h.marked = false;
    }
}

std::vector<std::string> FileRemoval::Finish() {
    std::vector<std::string> removed;
    for (Held& h : held_) {
        if (h.marked) removed.push_back(h.name);
        // Closing the handle is what deletes a marked file; its name was taken from the marked
        // flag just before.
        h.handle.close();
    }
    held_.clear();
    return removed;
}

void FileRemoval::Release() {
    Unmark();
    held_.clear();
}

}  // namespace sampleengine
