#pragma once
// One file over HTTP, read in chunks on the main thread while the window
// messages keep being served, with progress, the user's abort, and a
// target that is only ever replaced by a complete file.
#include <windows.h>

#include <string>

#include "util/win/owners_win.h"

namespace kv {

class TProgBar;

// What a download reports when the Internet handle cannot be opened.
constexpr const char* kHttpInitError = "Unable to initialize \"WinINet.dll\"";
constexpr const char* kHttpAbortedError = "Download Aborted";

// Downloads `url` into `localFile`, or into `data` when `localFile` is
// empty: one request, whose own status and headers answer what a probe
// or a size query would. `window` (above 10) is shown while the transfer
// runs; `bar` (may be null) gets Start, SetCaption and one step for every
// chunk of data that arrived (the last one also when short). The steps
// are reported at most every kHttpLineIntervalMs (and at the first and
// the last one), several in one StepIt when they came faster, each report
// with the progress line of its last step.
//
// Only a status of 200 is the file: any other is an error that writes
// nothing ("<shown name> --- HTTP status <code> (<reason>)").
//
// The bytes go to localFile + "." + (total + Last-Modified stamp) first,
// after the leftovers of earlier attempts (localFile + ".*") are deleted;
// that file is made anew (nothing else may stand at its name), stays
// open from the first byte to the last, shared with readers only, and is
// renamed through its handle to `localFile` when it holds exactly the
// announced total, or, without a length, a body in chunked transfer
// coding that the library read to its end without error. Otherwise it
// stays in place (a response with neither a length nor chunked coding
// never replaces the target). A chunk is a tenth of the total, 1 to 8192
// bytes; reads ask for whole chunks, from one up to kHttpReadBlock bytes
// as the server keeps pace (HttpNextReadSize);
// DownloadAbortFlag is read before every read and after every step; on
// an abort the steps that came are reported and what came after the last
// whole chunk is dropped.
//
// `errorText` is emptied, or says what failed: the library (kHttpInitError),
// the request ("Unable to open Internet Connection: " + url, with the
// reason), the status, a length of 0 (url + " --- File Not Found !"), a
// read or a write (shown name + " --- Error downloading file" / " --- Error
// writing file", with the reason), the replacement, or the user's abort
// (kHttpAbortedError, which wins). A failure writes the trace line
// "<pid> HTTP_DownloadFile_Incremental: <error>"; a transfer that ran
// writes "<pid> DownloadTime: <ms> MS, <bytes> bytes, <name>".
//
// True when the download is complete: `localFile` now is the whole file
// (also after an abort that came after the last chunk), or `data` holds
// the whole body. A transfer the server ended early, or one without a
// length that is not chunked, gives false with no error text.
//
// With `held`, a complete download to a file leaves the file open there:
// nobody else can write, rename or delete it until the handle is closed
// (readers opening it must share writing and deletion).
//
// With `partial.resume`, a download to a file goes on from the partial
// file an earlier one left (FindHttpPartial, in `partial.folder`): the
// request asks for the rest ("Range: bytes=N-") if the file is still the
// one of that Last-Modified date ("If-Range"). A 206 answer whose
// Content-Range is exactly the rest of a file of the same total, with
// the same stamp, is appended; the bar and the progress line start at
// the resumed position, the rate counts the bytes of this transfer only.
// A 200 answer starts over. A 206 that does not fit is an error that
// writes nothing and deletes the partial file ("<shown name> ---
// Unexpected Content-Range (<value>)"), and so is a 416: the next attempt
// starts over. Any other status is an error as always, and the partial
// file stays. A transfer that ends short keeps its file with the server's
// Last-Modified as its time (KeepPartialDate), for the next attempt.
// `partial.folder` (empty: the target's) is where the partial file lives;
// the complete file is renamed from there to `localFile`. Without
// `resume`, the leftovers are deleted and the download starts afresh.
struct HttpPartialPlace {
    bool resume = false;
    std::string folder;
};
bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& localFile,
                                   std::string& data, TProgBar* bar, std::string& errorText,
                                   FileHandle* held = nullptr, const HttpPartialPlace& partial = HttpPartialPlace());
// The same with credentials (see HTTP_OpenURL); an empty user name sends
// none.
bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& user,
                                   const std::string& password, const std::string& localFile, std::string& data,
                                   TProgBar* bar, std::string& errorText, FileHandle* held = nullptr,
                                   const HttpPartialPlace& partial = HttpPartialPlace());

}  // namespace kv
