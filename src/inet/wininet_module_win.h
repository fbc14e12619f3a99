#pragma once
// The system's Internet library, loaded by full path from the system
// folder at the first call that needs it and bound by name. Every entry
// point the downloader uses comes through here, so the library is never
// in the stub's import table: the loader would look for it beside a
// setup started from a downloads folder first. Main thread only.
//
// Each call below resolves its entry point once and keeps it until
// UnloadWinINet (wininet_module.h). When the library or the entry point
// is missing, the call returns the failure value of the system's own
// call (FALSE or null) with the last error saying so, and calls nothing.
#include <windows.h>
#include <wininet.h>

#include <string>

#include "util/win/owners_win.h"

namespace kv {

// The entry point `name` of the library, loading the library first when
// none is held; null when either is missing.
FARPROC GetWinINetProc(const char* name);

BOOL InetGetConnectedState(DWORD* flags);
// An Internet handle with the system's preconfigured proxy settings.
HINTERNET InetOpen(const char* agent);
// `headers`: request lines to send ("Name: value\r\n" each); empty: none.
HINTERNET InetOpenUrl(HINTERNET session, const std::string& url, DWORD flags,
                      const std::string& headers = std::string());
BOOL InetQueryInfo(HINTERNET request, DWORD info, void* buffer, DWORD* size);
BOOL InetReadFile(HINTERNET request, void* buffer, DWORD size, DWORD* read);
BOOL InetCloseHandle(HINTERNET handle);
BOOL InetSetOption(HINTERNET handle, DWORD option, void* buffer, DWORD size);
HINTERNET InetConnect(HINTERNET session, const std::string& host, INTERNET_PORT port, const std::string& user,
                      const std::string& password);
HINTERNET InetOpenRequest(HINTERNET connection, const char* verb, const std::string& object, DWORD flags);
BOOL InetSendRequest(HINTERNET request, const std::string& headers = std::string());
// The server's last response text (at most 1024 bytes); empty when none.
std::string InetLastResponseText();
// The system's message for an error code, the library's own codes
// included (12001..12175), or our own words for the common ones the
// system has none for; empty otherwise. Leaves the last error unchanged.
std::string InetErrorText(DWORD code);

}  // namespace kv
