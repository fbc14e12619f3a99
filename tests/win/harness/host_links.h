#pragma once
// Links made on the host side (see harness.h). Under Wine a symbolic link
// of the host file system is what a junction or a directory symbolic link
// is on Windows: the listing and GetFileAttributes report a link to a
// folder with FILE_ATTRIBUTE_REPARSE_POINT (a link to a file shows as a
// plain file). Wine 8 makes neither kind through the system calls
// (CreateSymbolicLink reports success and makes nothing,
// FSCTL_SET_REPARSE_POINT is not supported), and its delete and rename
// calls act on a link's target, not on the link; so the tests make and
// remove links with the host's own programs, which Wine starts from Z:.
#include <string>

namespace kv::test {

// Makes `link` a host symbolic link to `target` (both Windows paths).
// True once the link is there, false when it could not be made by the
// deadline (or the tests do not run under Wine).
bool MakeHostLink(const std::string& link, const std::string& target, unsigned deadline_ms = 30000);

// Removes the host link `link` itself (nothing when no link is there);
// true once done by the deadline.
bool RemoveHostLink(const std::string& link, unsigned deadline_ms = 30000);

}  // namespace kv::test
