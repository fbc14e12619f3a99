/*
 * Finds the partial file an earlier download left and stamps a short transfer's file for the next
 * search. FindHttpPartial lists the target's dotted names and lets Candidate check each one. The
 * name must give an HttpTempName sum, and the file must open as a plain file with one name. Its
 * last-write time, packed as a DOS date and time, is the stamp that turns the sum back into the
 * total. KeepPartialDate writes that last-write time, so a later search reads back the stamp it
 * set.
 */
#include "inet/http_partial_win.h"

#include "inet/http_download.h"
#include "inet/http_range.h"
#include "util/text/path_text.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// The file at `path` opened as itself (a link is not followed), held
// against writers; none unless it is a plain file with one name.
FileHandle OpenPlainFile(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const WidePath wide(path);
    if (!wide) return FileHandle();
    // Sharing only reading keeps other writers and deleters out while the handle is held; the
    // reparse flag opens a link itself, so the attribute check below can reject it.
    FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file || !GetFileInformationByHandle(file.get(), &info)) return FileHandle();
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        info.nNumberOfLinks != 1)
        return FileHandle();
    return file;
}

// The partial file `name` in `folder` when its name and its time agree.
HttpPartial Candidate(const std::string& folder, const std::string& target, const std::string& name) {
    HttpPartial partial;
    uint32_t sum = 0;
    if (!ParseHttpTempName(target, name, sum)) return partial;
    std::string path = folder + name;
    BY_HANDLE_FILE_INFORMATION info{};
    FileHandle file = OpenPlainFile(path, info);
    if (!file) return partial;
    WORD date = 0, clock = 0;
    SYSTEMTIME time{};
    if (!FileTimeToDosDateTime(&info.ftLastWriteTime, &date, &clock) ||
        !FileTimeToSystemTime(&info.ftLastWriteTime, &time))
        return partial;
    const uint32_t stamp = uint32_t(date) << 16 | clock;
    // Unsigned subtraction undoes the wrapping sum of HttpTempName: a sum of 10 with a stamp of
    // 4294967290 gives a total of 16.
    const uint32_t total = sum - stamp;
    const uint64_t size = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    const std::string dateText =
        HttpDateText({time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond});
    // What it holds must be less than the whole.
    if (total == kHttpNoLength || size == 0 || size >= total || dateText.empty()) return partial;
    partial.file = std::move(file);
    partial.path = std::move(path);
    partial.size = size;
    partial.total = total;
    partial.stamp = stamp;
    partial.date = dateText;
    return partial;
}

}  // namespace

HttpPartial FindHttpPartial(const std::string& folder, const std::string& target) {
    HttpPartial best;
    const std::string in = TrailingBackslashRule(folder, true);
    WIN32_FIND_DATAW found{};
    FindHandle search = FindFirst(in + target + ".*", found);
    if (!search) return best;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
        HttpPartial candidate = Candidate(in, target, Utf8FromWide(found.cFileName));
        // Only a strictly larger size wins, so of two equal sizes the first one listed is kept.
        if (candidate && candidate.size > best.size) best = std::move(candidate);
    } while (FindNextFileW(search.get(), &found));
    return best;
}

void KeepPartialDate(HANDLE file, const SYSTEMTIME& modified) {
    FILETIME time{};
    // Only the last-write time changes; a time that cannot be converted leaves the file as it was.
    if (SystemTimeToFileTime(&modified, &time)) SetFileTime(file, nullptr, nullptr, &time);
}

}  // namespace kv
