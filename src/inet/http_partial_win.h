#pragma once
// The partial file a download cut short left behind, found again and held
// so that the next download of the same file can ask for the rest.
#include <windows.h>

#include <cstdint>
#include <string>

#include "util/win/owners_win.h"

namespace kv {

// A partial file of an earlier download, held open for reading, writing
// and deletion, shared with readers only.
struct HttpPartial {
    FileHandle file;
    std::string path;
    uint64_t size = 0;   // the bytes it holds
    uint32_t total = 0;  // the whole file's size, from its name and time
    uint32_t stamp = 0;  // the server's Last-Modified, packed (HttpTempName)
    std::string date;    // the server's Last-Modified of it, as an HTTP date
    explicit operator bool() const { return static_cast<bool>(file); }
};

// The partial file of `target` in `folder` (named by HttpTempName) that a
// download may go on from: the one holding most bytes among those that
// are plain files (no link, no folder, no second name), opened without
// following a link and held against writers, whose time (the server's
// Last-Modified, KeepPartialDate) and name give a total larger than what
// they hold. None when there is no such file or it cannot be held.
HttpPartial FindHttpPartial(const std::string& folder, const std::string& target);

// Gives an incomplete download's file the server's Last-Modified time, so
// that FindHttpPartial can read the date back for the next attempt.
void KeepPartialDate(HANDLE file, const SYSTEMTIME& modified);

}  // namespace kv
