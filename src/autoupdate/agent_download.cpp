/*
 * Holds the system-free rules of the agent's downloads: which status message each kind shows,
 * which names can be stored and where, how a folder or server source is built and recognised, when
 * the window is shown, when the information file counts as fetched, and the words for each kind of
 * failure. AgentDownload in the Windows code builds its paths and decisions from these functions.
 */
#include "autoupdate/agent_download.h"

#include "package/run_package.h"
#include "package/unpack.h"
#include "util/text/encoding.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"
#include "window/agent_state.h"

namespace kv {

int AgentFileStatusText(AgentFile kind) {
    switch (kind) {
        case AgentFile::Setup: return 32;
        case AgentFile::Inform: return 33;
        case AgentFile::Info:
        default: return 31;
    }
}

// An empty result is what makes AgentDownload treat the file as not fetchable.
std::string AgentStoredName(const std::string& fileName) {
    const std::string name = ExtractFileName(fileName);
    return IsPlainFileName(name) ? name : std::string();
}

std::string AgentFolderFile(const std::string& fileName) {
    return RunPackageFolder() + Utf8FromAnsi(ExtractFileName(fileName));
}

std::string FolderSource(const std::string& base, const std::string& name) { return base + "\\" + name; }

std::string ServerSource(const std::string& base, const std::string& name) { return base + "/" + name; }

bool IsLocalSource(const std::string& source) {
    return (source.size() >= 2 && source[1] == ':') || source.compare(0, 2, "\\\\") == 0;
}

bool AgentDownloadShowsWindow(AgentFile kind, bool confirmBeforeDownload, int32_t testCycleState) {
    return kind == AgentFile::Setup && confirmBeforeDownload && testCycleState != TestCycleServing;
}

bool InfoFileFetched(const std::string& error, const std::string& content) { return error.empty() && !content.empty(); }

// Any error whose first character is '3' is dropped and every other error is kept; an empty error
// stays empty.
std::string InfoFileErrorAfterStore(const std::string& error) {
    return !error.empty() && error[0] == '3' ? std::string() : error;
}

// The abort is checked first, so an aborted download gets s3 whatever its source. Otherwise s4 or
// s5 follows the source after two paragraph marks.
std::string DownloadFailureNotice(const std::string& source, bool aborted, const std::string& s3,
                                  const std::string& s4, const std::string& s5) {
    if (aborted) return s3;
    return Concat({source, "<P><P>", IsLocalSource(source) ? s4 : s5});
}

std::string MissingFileText(const std::string& source) { return source + " --- File Not Found !"; }

std::string CopyFailedText(const std::string& local) { return PathForText(local) + " --- Error writing file"; }

std::string DeleteFailedText(const std::string& local) { return local + " --- Error deleting file"; }

std::string BadInfoSignatureText(const std::string& source) { return source + " --- Bad Signature!"; }

std::string IncompleteDownloadText(const std::string& source) {
    return source + " --- The transfer ended before the whole file had arrived";
}

}  // namespace kv
