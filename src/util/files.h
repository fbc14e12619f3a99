#pragma once
// File and disk helpers (unit Files). Paths are 8-bit texts in the system
// code page; handles are the system's file handles (HANDLE, passed as
// void* so that this header needs no system headers). Nothing here raises:
// failures show in the result.
#include <cstdint>
#include <string>

namespace kv {

// True when a file (not a folder) exists at the path.
bool FileExists(const std::string& path);
// True when a folder (not a file) exists at the path.
bool FolderExists(const std::string& path);
// Creates the folder and every missing parent; true when it exists then.
// A drive ("C:") or a name without a parent ends the climb.
bool MakeFolderWithParents(const std::string& folder);

// Origins for FileSeek64.
constexpr int SeekFromStart = 0;
constexpr int SeekFromCurrent = 1;
constexpr int SeekFromEnd = 2;

// The file's last write time as a packed local DOS date (high 16 bits)
// and time (low 16 bits), the form of WriteFileText's `fileDate`; 0 when
// it cannot be read.
int32_t FileDosDateTime(const std::string& path);

// Moves the file pointer; the new position, or -1 when the move failed.
int64_t FileSeek64(void* handle, int origin, int64_t offset);
// The size of the first directory entry matching `path` (wildcards
// allowed, every kind of entry included); 0 when nothing matches.
int64_t FileSizeByName(const std::string& path);
// The size of an open file; -1 when it cannot be read.
int64_t FileSizeByHandle(void* handle);
// `count` bytes (0 = up to the end) from `offset`, as far as the file
// reaches; empty when the file is missing, the offset is outside the file
// or the read comes back short.
std::string ReadFilePart(const std::string& path, int64_t count, int64_t offset);

// Writes `data` to the file, created or emptied first, or appended to the
// existing file with `append`; texts above 1 MiB go in chunks of at most
// 1 MiB. A non-zero `fileDate` (packed date in the high and time in the
// low 16 bits, local time) becomes the file's date once everything is
// written. True when every byte was written (an empty text counts as
// written in full; a file that cannot be opened does not).
bool WriteFileText(const std::string& path, const std::string& data, int32_t fileDate, bool append);
// Writes `data` to a file that did not exist before: nothing at the name
// (a file, a folder or a link) is ever written through. True when the
// file was created and every byte written.
bool WriteNewFile(const std::string& path, const std::string& data);
// Appends `text` to the file (created when missing), in one write; the
// date as for WriteFileText. True when every byte was written.
bool AppendTextFile(const std::string& path, const std::string& text, int32_t fileDate);

// Bytes free for the caller on the disk that holds `path` (an empty path:
// the disk of the current directory); -1 when it cannot be determined.
double DiskFree(const std::string& path);
// The same query with the presence of the extended query given instead of
// probed (DiskFree probes once and keeps the answer).
double DiskFreeQuery(const std::string& path, bool extendedQuery);

// Deletes the files matching `pattern` (read-only, hidden and system files
// too; folders are left alone), first setting their attributes to normal
// with `clearAttributes`. A link among them is removed as RemoveLink does.
// True when at least one file matched, whether or not it could be deleted.
bool DeleteFiles(const std::string& pattern, bool clearAttributes);
// Deletes the folder with everything in it. A link found inside, at any
// depth, is removed itself (RemoveLink) and never entered; a link given
// as the folder likewise: what a link points at is never touched. True
// when the folder existed and is gone now.
bool DeleteTree(const std::string& folder, bool clearAttributes);

// True when the entry at the path is itself a link: a junction, a
// symbolic link or another reparse point, to a folder or to a file.
bool IsLink(const std::string& path);
// True when a plain folder is at the path: a folder that is not a link.
bool IsPlainFolder(const std::string& path);
// Removes the link at the path itself, never what it points at. Nothing
// is deleted unless the entry, opened as itself, is a reparse point: a
// system that can only open a link's target (Wine, whose links are the
// host's symbolic links) keeps the link. True when the link was removed.
bool RemoveLink(const std::string& path);

// Removes the running program's file after the process has ended, through
// a batch file that retries until the file is free; with removeFolder the
// program's folder goes too. With shortNames the script uses 8.3 paths
// without quotes. The batch is written afresh (whatever held its name is
// removed first, a link as a link) and started only when it was written
// in full. Reports nothing.
void DeleteSelf(bool removeFolder, bool shortNames);

// Asks the CD-ROM drive holding `path` to eject its medium; false for
// paths on other drive types (no device is opened then).
bool EjectCD(const std::string& path);

}  // namespace kv
