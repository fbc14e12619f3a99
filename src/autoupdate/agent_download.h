#pragma once
// The agent's downloads: the update information file, the update setup and
// the inform file, from the update server, a local or network folder, or
// the test folder, stored in the agent folder and token-checked; when the
// agent's package carries an update key, each also with its signature.
#include <string>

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

// Deletes a stored download of the agent folder, with its ".sig" when the
// running package carries an update key.
void DeleteAgentDownload(const std::string& storedPath);

}  // namespace kv
