#pragma once
// The agent's downloads: the update information file, the update setup and
// the inform file, from the update server, a local or network folder, or
// the test folder, stored in the agent folder and token-checked; when the
// agent's package carries an update key, each also with its signature.
// The rules that need no system (where a file is looked for, which status
// text and window a kind gets, when the information file counts as
// fetched, what the user is told when a file could not be fetched) are
// portable.
#include <cstdint>
#include <memory>
#include <string>

#include "package/byte_source.h"

namespace kv {

// What is fetched (the status text, whether it is stored, which token
// check applies).
enum class AgentFile {
    Info = 1,    // the update information file
    Setup = 2,   // the update setup: a package with the product's token
    Inform = 3,  // the inform file: a token text
};

// Fetches base + name (only the name's file-name part counts) into the
// agent folder. True when fetched and accepted; `error` carries the
// downloader's worded error or the 404 text of an error page.
//
// When the running package carries an update key, base + name + ".sig"
// is fetched from the same place into the agent folder beside the file,
// and the file is accepted only when that signature holds over its
// stored bytes; before any token check. A file that fails is deleted
// with its ".sig": the information file counts as not fetched (`error`
// names the signature), an update setup or inform file gets the error box
// "Bad Signature!" as for a wrong token.
bool DownloadFileAU(const std::string& base, const std::string& fileName, AgentFile kind, std::string& error);
// The same; an update setup or inform file is held (OpenHeldFileSource:
// nobody else can write, rename or delete it) from before its signature
// and token checks, and when accepted stays held in `held` until the caller
// lets go of it, after its use. A stored file that cannot be held is
// refused with the error box and deleted when it can be.
bool DownloadFileAU(const std::string& base, const std::string& fileName, AgentFile kind, std::string& error,
                    std::unique_ptr<ByteSource>& held);

// Deletes a stored download of the agent folder, with its ".sig" when the
// running package carries an update key.
void DeleteAgentDownload(const std::string& storedPath);

// The message text (s31, s32, s33) shown in the status line while a file
// of this kind is fetched.
int AgentFileStatusText(AgentFile kind);

// The file name a download stores under: the file-name part of the name
// given, or empty when that part cannot be a file of the agent folder
// (empty, dots, a device name, wildcards).
std::string AgentStoredName(const std::string& fileName);

// Where a download of this file name lies in the agent folder (the name's
// file-name part).
std::string AgentFolderFile(const std::string& fileName);

// The source of a download in a folder (base + "\" + name) and on a server
// (base + "/" + name).
std::string FolderSource(const std::string& base, const std::string& name);
std::string ServerSource(const std::string& base, const std::string& name);

// A local or network path: its second character is ':' or it begins
// with "\\".
bool IsLocalSource(const std::string& source);

// The stub main window is shown during a download of the update setup
// that the user confirmed beforehand (RequestConfirmationBeforeDownload),
// unless another program requested the check (test-cycle state 1).
bool AgentDownloadShowsWindow(AgentFile kind, bool confirmBeforeDownload, int32_t testCycleState);

// The information file counts as fetched when there was no error and it
// is not empty.
bool InfoFileFetched(const std::string& error, const std::string& content);
// The error left for the caller once the information file is stored: an
// error that begins with '3' is none.
std::string InfoFileErrorAfterStore(const std::string& error);

// What the user is told about a failed download of an update setup or
// inform file: s3 after the user's abort; else the source and s4 for a
// local or network path, s5 for a server.
std::string DownloadFailureNotice(const std::string& source, bool aborted, const std::string& s3,
                                  const std::string& s4, const std::string& s5);

// The words for a file missing from a local or network folder.
std::string MissingFileText(const std::string& source);

// The words for a copy that could not be written into the agent folder.
std::string CopyFailedText(const std::string& local);
// The words for an older file of the agent folder that could not be
// deleted before its replacement came.
std::string DeleteFailedText(const std::string& local);

// The error of an information file whose signature does not hold (or
// that came without one) when the agent's package carries an update key.
std::string BadInfoSignatureText(const std::string& source);

// The downloader's words for a transfer that ended before the announced
// length with no error of its own.
std::string IncompleteDownloadText(const std::string& source);

}  // namespace kv
