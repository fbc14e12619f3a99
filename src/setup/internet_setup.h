#pragma once
// The Internet branch of the setup flow: a setup whose package lies on a
// server. It writes the agent program from the stub's own file when the
// setup installs the agent, takes the package from beside the stub or
// downloads it, checks its signature when the setup carries a download
// key and its download token, runs it and removes the download.
#include <string>

namespace kv {

// The language texts of the branch, with their defaults.
constexpr const char* kDownloadingText = "Downloading File...";
constexpr const char* kDownloadQuestionText =
    "<b>INTERNET DOWNLOAD</b><p><p>Kavrix will download the Setup File from the Internet...<p>Please make sure "
    "your Internet connection is properly set.<p><p>Continue with Setup?<p><P>Size: <SIZE> MB<P>";
constexpr const char* kNoConnectionText = "No valid Internet Connection.<p>Can not Download File!";
constexpr const char* kBadTokenText = "Bad Secret Token!";
// The error of a package whose signature does not hold (or that came
// without one) when the setup carries a download key.
constexpr const char* kBadSignatureText = "Bad Signature!";
// The error of a transfer that ended early or had no length, with the
// address after it.
constexpr const char* kIncompleteDownloadText = "<B>Incomplete download</B><P><P>URL:  ";
// The error of a download file name that names no file, with the name.
constexpr const char* kBadFileNameText = "<B>Bad download file name</B><P><P>";

// Runs the branch for the running package (from the setup flow, after
// timer 1 stopped, with the flow's temporary folder; `agentName` is the
// agent program's name when the setup installs the agent, else empty). Ends with the engine's exit code when
// an engine ran, 1603 when the setup could not run (no connection, a
// failed, incomplete or aborted transfer, a package of another setup or
// an error page, a package whose signature does not hold when the setup
// carries a download key, an engine that could not start), 0 when the
// user said No
// to the download question. Shows the error box for every failure but the
// user's No, also with /hide.
void RunInternetSetup(const std::string& tempFolder, const std::string& agentName);

// ---- The rules of the branch, without the system ---------------------------

// The agent program made from the stub's own file: cut at the package
// end recorded in its DOS header when a package trailer stands there (the
// signature appended after it goes), and with the byte 5 places before
// the end (the trailer's IsAutoUpdateProgram byte) set to 1 when the
// content is longer than 5 bytes.
std::string InternetAgentProgram(std::string stubFile);

// The download question: every "<SIZE>" replaced by the size field read
// as a decimal number of bytes, in MB (FormatMB; 0 when not a number).
std::string DownloadQuestion(const std::string& question, const std::string& sizeField);

// The address of the package: source, "/", file name (never normalised).
std::string PackageAddress(const std::string& source, const std::string& fileName);
// The package's path when the source is a folder: source with a trailing
// backslash, then the file name; empty for an empty source.
std::string LocalPackagePath(const std::string& source, const std::string& fileName);

}  // namespace kv
