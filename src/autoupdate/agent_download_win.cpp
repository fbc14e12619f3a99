// The agent's downloads: the information file at every probe, the update
// setup and the inform file, from a folder, the test folder or a server.
#include "autoupdate/agent_download.h"

#include <windows.h>

#include <string>

#include "autoupdate/agent_download_rules.h"
#include "autoupdate/test_mode.h"
#include "dialogs/msgbox_win.h"
#include "inet/html_error_page.h"
#include "inet/http_connect_win.h"
#include "inet/http_download_win.h"
#include "inet/prog_bar.h"
#include "package/packx.h"
#include "package/run_package.h"
#include "package/stubglob.h"
#include "util/files.h"
#include "util/kdebug.h"
#include "util/message_pump.h"
#include "util/path_text.h"
#include "util/runlog.h"
#include "util/text_utils.h"
#include "window/agent_state.h"
#include "window/download_abort.h"
#include "window/main_window.h"

namespace kv {
namespace {

constexpr const char* kBadTokenText = "Bad Secret Token!";
// The short progress run after a copy from a folder: ten steps.
constexpr int32_t kCopyRunSteps = 10;
constexpr int64_t kCopyRunStepMs = 300;
// Around a transfer: room for the window and the server.
constexpr int64_t kTransferPauseMs = 500;

std::string Pid() { return std::to_string(GetCurrentProcessId()); }

class AgentDownload {
public:
    AgentDownload(const std::string& base, const std::string& fileName, AgentFile kind)
        : kind_(kind), name_(AgentStoredName(fileName)), testMode_(CheckTestMode(false)),
          base_(testMode_ ? TestModeFolder() : base), source_(FolderSource(base_, ExtractFileName(fileName))),
          // No base names no folder (the root of the current drive is not
          // one), and a name that is no plain file name is not fetched.
          fetchable_(!base_.empty() && !name_.empty()) {}

    bool Run(std::string& error) {
        TraceLine(Pid() + " DownloadFileAU: " + source_);
        LogLine("TestMode=" + BoolText(testMode_));
        LogLine("Download START: " + source_);
        const bool windowShown =
            AgentDownloadShowsWindow(kind_, RequestConfirmationBeforeDownload(), AgentTestCycleState());
        if (windowShown) ShowMainWindow();
        SetMainStatus(AutoUpdateMessage(AgentFileStatusText(kind_)), MsgBoxFontName(), int(MsgBoxCharSet()),
                      int(MsgBoxFontSize()));

        if (fetchable_) Fetch(windowShown);

        if (windowShown) HideMainWindow();
        LogLine("Download END:   " + source_);
        const bool result = kind_ == AgentFile::Info ? StoreInfoFile() : CheckFetchedFile();
        error = error_;
        return result;
    }

private:
    std::string StoredPath() const { return RunPackageFolder() + name_; }

    void Fetch(bool windowShown) {
        if (FileExists(source_)) {
            content_ = ReadFilePart(source_, 0, 0);
            if (kind_ != AgentFile::Info && !content_.empty()) {
                local_ = StoredPath();
                // Taken from the agent folder itself: it is in place. A copy
                // that could not be written must not leave an older file to
                // be checked in its place.
                if (!SameText(local_, source_) && !WriteFileText(local_, content_, 0, false))
                    error_ = CopyFailedText(local_);
                if (windowShown) ShortProgressRun();
            }
            return;
        }
        if (testMode_) return;
        // A folder is no server: a file missing there is not looked for on
        // the network.
        if (IsLocalSource(base_)) {
            error_ = MissingFileText(source_);
            return;
        }
        if (!InternetConnected()) return;

        WaitMs(0, kTransferPauseMs);
        source_ = ServerSource(base_, name_);
        ClearDownloadAbortFlag();
        if (kind_ != AgentFile::Info) local_ = StoredPath();
        TProgBar& bar = SharedProgBar(MainProgress);
        const HWND window = AgentTestCycleState() == TestCycleServing ? MainWindowHandle() : nullptr;
        const bool complete = HTTP_DownloadFile_Incremental(window, source_, local_, content_, &bar, error_);
        // A transfer the server ended early leaves no error of its own: it
        // must not pass for a file (a stored one would be an older copy, an
        // information file in memory would be cut short).
        if (!complete && error_.empty()) {
            if (kind_ == AgentFile::Info) content_.clear();
            else error_ = IncompleteDownloadText(source_);
        }
        WaitMs(0, kTransferPauseMs);
    }

    // What a download shows on the main progress bar, for a copy.
    static void ShortProgressRun() {
        MainProgress(0, 0, kCopyRunSteps, 0, 1, std::string());
        for (int32_t i = 0; i < kCopyRunSteps; ++i) {
            MainProgress(1, 0, 0, 0, 0, std::string());
            WaitMs(0, kCopyRunStepMs);
        }
        MainProgress(0, 0, 0, 0, 1, std::string());
    }

    // The information file is stored whatever came, even nothing; an HTML
    // error page is not one.
    bool StoreInfoFile() {
        if (error_.empty() && !content_.empty())
            error_ = NotFoundPageText(std::string(), content_, source_, std::string(), false);
        const bool result = InfoFileFetched(error_, content_);
        if (!name_.empty()) WriteFileText(StoredPath(), content_, 0, false);
        error_ = InfoFileErrorAfterStore(error_);
        return result;
    }

    // An update setup or inform file must carry the product's token; the
    // user hears of a failed fetch when the download was to be confirmed.
    bool CheckFetchedFile() {
        if (error_.empty()) {
            if (RunPackage().CheckToken(local_, int(kind_))) return true;
            const std::string message = NotFoundPageText(local_, std::string(), source_, kBadTokenText, false);
            if (!local_.empty()) DeleteFileA(local_.c_str());
            LogLine("ERROR: " + message);
            ShowError(kBoxWithHeading, message, MsgBoxError(), int(MsgBoxCharSet()), MsgBoxBtnText());
            return false;
        }
        if (source_.size() > 2 && RequestConfirmationBeforeDownload()) {
            const std::string notice = DownloadFailureNotice(source_, DownloadAbortFlag(), AutoUpdateMessage(3),
                                                             AutoUpdateMessage(4), AutoUpdateMessage(5));
            LogLine("ATTENTION: " + notice);
            ShowWarning(kBoxWithHeading, notice, MsgBoxAttention(), 0, int(MsgBoxCharSet()), MsgBoxBtnText());
        }
        return false;
    }

    const AgentFile kind_;
    const std::string name_;
    const bool testMode_;
    const std::string base_;
    std::string source_;
    const bool fetchable_;
    std::string content_;
    std::string local_;
    std::string error_;
};

}  // namespace

bool DownloadFileAU(const std::string& base, const std::string& fileName, AgentFile kind, std::string& error) {
    return AgentDownload(base, fileName, kind).Run(error);
}

}  // namespace kv
