#pragma once
// One file over HTTP, read in chunks on the main thread while the window
// messages keep being served, with progress, the user's abort, and a
// target that is only ever replaced by a complete file.
#include <windows.h>

#include <string>

namespace kv {

class TProgBar;

// What a download reports when the Internet handle cannot be opened.
constexpr const char* kHttpInitError = "Unable to initialize \"WinINet.dll\"";
constexpr const char* kHttpAbortedError = "Download Aborted";

// Downloads `url` (after HTTP_ProbeURL) into `localFile`, or into `data`
// when `localFile` is empty. `window` (above 10) is shown while the
// transfer runs; `bar` (may be null) gets Start, SetCaption and a StepIt
// with the progress line for every chunk that brought bytes.
//
// The bytes go to localFile + "." + (total + Last-Modified stamp) first,
// after the leftovers of earlier attempts (localFile + ".*") are deleted;
// that file replaces `localFile` only when it holds exactly the announced
// total, and stays in place otherwise (a response without Content-Length
// never replaces the target). Each chunk is a tenth of the total, 1 to
// 8192 bytes; DownloadAbortFlag is read after every chunk.
//
// `errorText` is emptied, or says what failed: the library (kHttpInitError),
// the request ("Unable to open Internet Connection: " + url, with the
// reason), a length of 0 (url + " --- File Not Found !"), a read or a
// write (shown name + " --- Error downloading file" / " --- Error writing
// file", with the reason), the replacement, or the user's abort
// (kHttpAbortedError, which wins). A failure writes the trace line
// "<pid> HTTP_DownloadFile_Incremental: <error>"; a transfer that ran
// writes "<pid> DownloadTime: <ms> MS, <bytes> bytes, <name>".
//
// True when the download is complete: `localFile` now is the whole file
// (also after an abort that came after the last chunk), or `data` holds
// exactly the total. A transfer the server ended early, or one without a
// length, gives false with no error text.
bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& localFile,
                                   std::string& data, TProgBar* bar, std::string& errorText);
// The same with credentials (see HTTP_OpenURL); an empty user name sends
// none.
bool HTTP_DownloadFile_Incremental(HWND window, const std::string& url, const std::string& user,
                                   const std::string& password, const std::string& localFile, std::string& data,
                                   TProgBar* bar, std::string& errorText);

}  // namespace kv
