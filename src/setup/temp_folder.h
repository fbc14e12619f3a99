#pragma once
// The setup's temporary folders: the main one ("SETUP_" + a number under
// the system temporary folder) and an alternative one on another fixed
// drive when the temporary drive lacks room. Each is made afresh for the
// run that needs it and owned by that run: it goes with its owner, on
// every path, unless kept.
#include <string>
#include <utility>

namespace kv {

// Owner of a temporary folder: deletes it with everything in it (never
// through a link) when the owner goes, unless Keep() was called. An empty
// path owns nothing. Move-only.
class ScopedTempFolder {
public:
    ScopedTempFolder() = default;
    explicit ScopedTempFolder(std::string path) : path_(std::move(path)) {}
    ScopedTempFolder(ScopedTempFolder&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
    ScopedTempFolder& operator=(ScopedTempFolder&& o) noexcept;
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
    ~ScopedTempFolder() { Remove(); }

    // The folder's path; empty when none is owned.
    const std::string& Path() const { return path_; }
    // Leaves the folder on disk for someone else (a copy of the stub that
    // runs from it); the owner holds nothing afterwards.
    void Keep() { path_.clear(); }
    // Deletes the folder now; the owner holds nothing afterwards.
    void Remove();

private:
    std::string path_;
};

// What MakeFreshTempFolder left at the name.
enum class FreshFolder {
    Made,     // a plain folder of this process
    Missing,  // nothing: it could not be made (no such drive, no access)
    Refused,  // something else: a link that could not be removed, a file
};

// Makes `folder` afresh as a plain folder of this process: a link at the
// name is removed as a link (never followed), a stale folder is deleted,
// the missing parents are made, then the folder itself, which an elevated
// process closes to everyone but Administrators and SYSTEM. A stale folder
// that cannot be emptied is used as it is (given that descriptor too). A
// file at the name is left alone. The verdict is taken from what is at the
// name at the end, so something planted after the folder was made is
// caught too.
FreshFolder MakeFreshTempFolder(const std::string& folder);

// The same, but a plain folder found at the name keeps what it holds (it
// gets the elevated process's descriptor all the same): a folder whose
// files outlive the run that made them.
FreshFolder MakeKeptTempFolder(const std::string& folder);

// Makes the system temporary folder + "SETUP_" + the time half of the
// running file's DOS date (a copy keeps its date, so the Y_ copy gets the
// same name) with MakeFreshTempFolder, and hands it to its owner. Empty
// when something else holds the name: nothing may be extracted or copied
// then. A folder that could not be made at all is owned as its path all
// the same: the space check then looks for room elsewhere.
ScopedTempFolder MakeSetupTempFolder();

// Makes the alternative base + "_" + a random number like
// MakeSetupTempFolder; empty while FindBetterTempDrive has set no base, or
// when something else holds the name.
ScopedTempFolder MakeAltTempFolder();

// Probes the fixed drives C, D and E by writing a small file and sets the
// alternative base ("X:\TEMP", or "X:\TEMP\TEMP" when that folder exists)
// on the one with most free space when that is not the temporary drive.
// True when a base is set (at once when it already was).
bool FindBetterTempDrive();

// True when the folder exists and its drive has more free space than the
// package at `packagePath` needs for that drive's cluster size.
bool TempSpaceOK(const std::string& tempFolder, const std::string& packagePath);

// The probe's choice among C, D, E (free bytes by drive, 0 when a probe
// failed): the letter with strictly most free space, the earlier one on a
// tie, `tempLetter` when none has more than 0.
char BestTempDrive(char tempLetter, const double (&freeBytes)[3]);

}  // namespace kv
