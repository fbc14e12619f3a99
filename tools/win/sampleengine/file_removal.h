#pragma once
// Removes a set of files as one step, so that an uninstall never leaves a
// product half removed: every file is first opened for deletion with no
// sharing at all (a file another program has open cannot be, and nobody
// can open one while it is held); only when all are held are they marked
// for deletion, a refusal undoing the marks; the files go when the handles
// close. A link is opened as itself and removed as a link.
#include <string>
#include <vector>

#include "util/win/owners_win.h"

namespace sampleengine {

class FileRemoval {
public:
    FileRemoval() = default;
    FileRemoval(const FileRemoval&) = delete;
    FileRemoval& operator=(const FileRemoval&) = delete;
    // Lets go of every file not yet removed, unmarked.
    ~FileRemoval() { Release(); }

    // Holds every existing file of `names` in `folder` (missing ones are
    // skipped); false, holding nothing, when some are in use: their names
    // (with the system's reason) in `inUse`.
    bool Hold(const std::string& folder, const std::vector<std::string>& names, std::vector<std::string>& inUse);
    // Marks every held file for deletion; false, with every mark undone,
    // when the system refuses one (its name and reason in `refused`).
    bool MarkAll(std::string& refused);
    // Takes the marks back.
    void Unmark();
    // Closes the handles (the marked files go) and returns their names.
    std::vector<std::string> Finish();
    // Lets go of the files without removing them.
    void Release();

private:
    struct Held {
        std::string name;
        kv::FileHandle handle;
        bool marked = false;
    };
    std::vector<Held> held_;
};

}  // namespace sampleengine
