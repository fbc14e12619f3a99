#pragma once
// The agent's downloads: the update information file, the update setup and
// the inform file, from the update server, a local or network folder, or
// the test folder, stored in the agent folder and token-checked.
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
bool DownloadFileAU(const std::string& base, const std::string& fileName, AgentFile kind, std::string& error);

}  // namespace kv
