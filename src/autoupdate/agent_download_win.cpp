// The agent's downloads: the information file at every probe, the update
// setup and the inform file, from a folder, the test folder or a server,
// each with its signature when the package carries an update key.
#include "autoupdate/agent_download.h"

#include <windows.h>

#include <string>

#include "autoupdate/agent_trace.h"
#include "autoupdate/test_mode.h"
#include "autoupdate/update_boxes_win.h"
#include "dialogs/standard_boxes_win.h"
#include "inet/download_abort.h"
#include "inet/html_error_page.h"
#include "inet/http_connect_win.h"
#include "inet/http_download_win.h"
#include "inet/prog_bar.h"
#include "package/agent_settings.h"
#include "package/file_source.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "package/signed_file.h"
#include "util/files/file_exists.h"
#include "util/files/file_ops.h"
#include "util/files/file_read.h"
#include "util/files/file_write.h"
#include "util/text/encoding.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"
#include "util/ui/message_pump.h"
#include "window/agent_state.h"
#include "window/main_progress.h"
#include "window/main_status.h"
#include "window/main_window.h"
#include "window/main_window_win.h"

namespace kv {
namespace {

constexpr const char* kBadTokenText = "Bad Secret Token!";
constexpr const char* kBadSignatureText = "Bad Signature!";
// The error of a stored file that another program holds open.
constexpr const char* kNotHeldText = "<B>The downloaded file is in use by another program</B><P><P>";
// Bytes read of a signature in a folder: one more than a signature has,
// so that a longer file stays too long to pass.
constexpr int64_t kSignatureReadBytes = 65;
// The short progress run after a copy from a folder: ten steps.
constexpr int32_t kCopyRunSteps = 10;
constexpr int64_t kCopyRunStepMs = 300;
// Around a transfer: room for the window and the server.
constexpr int64_t kTransferPauseMs = 500;

void LogError(const std::string& text) { LogLine("ERROR: " + text); }


class AgentDownload {
public:
    AgentDownload(const std::string& base, const std::string& fileName, AgentFile kind)
        : kind_(kind), name_(AgentStoredName(fileName)), testMode_(CheckTestMode(false)),
          base_(testMode_ ? TestModeFolder() : base), source_(FolderSource(base_, ExtractFileName(fileName))),
          // No base names no folder (the root of the current drive is not
          // one), and a name that is no plain file name is not fetched.
          fetchable_(!base_.empty() && !name_.empty()), key_(RunPackage().UpdateKey()),
          stored_(AgentFolderFile(name_)), storedSignature_(SignaturePathFor(stored_)) {}

    bool Run(std::string& error) {
        TraceProcessLine({"DownloadFileAU: ", source_});
        LogLine("TestMode=" + BoolText(testMode_));
        LogLine("Download START: " + source_);
        const bool windowShown =
            AgentDownloadShowsWindow(kind_, RequestConfirmationBeforeDownload(), AgentTestCycleState());
        if (windowShown) ShowMainWindow();
        SetMainStatus(AutoUpdateMessage(AgentFileStatusText(kind_)), MsgBoxFontName(), int(MsgBoxCharSet()),
                      int(MsgBoxFontSize()));

        if (fetchable_) Fetch(windowShown);
        if (!key_.empty() && Fetched()) FetchSignature();

        if (windowShown) HideMainWindow();
        LogLine("Download END:   " + source_);
        const bool result = kind_ == AgentFile::Info ? StoreInfoFile() : CheckFetchedFile();
        error = error_;
        return result;
    }

private:
    // Something came that a signature could be over.
    bool Fetched() const { return error_.empty() && (kind_ == AgentFile::Info ? !content_.empty() : !local_.empty()); }

    void Fetch(bool windowShown) {
        if (FileExists(source_)) {
            content_ = ReadFilePart(source_, 0, 0);
            fromServer_ = false;
            if (kind_ != AgentFile::Info && !content_.empty()) {
                local_ = stored_;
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
        fromServer_ = true;
        if (kind_ != AgentFile::Info) local_ = stored_;
        // A file cut short at an earlier probe goes on where it ended; what
        // is checked below is the whole file all the same.
        HttpPartialPlace partial;
        partial.resume = !local_.empty();
        const bool complete = Transfer(source_, local_, content_, error_, partial);
        // A transfer the server ended early leaves no error of its own: it
        // must not pass for a file (a stored one would be an older copy, an
        // information file in memory would be cut short).
        if (!complete && error_.empty()) {
            if (kind_ == AgentFile::Info) content_.clear();
            else error_ = IncompleteDownloadText(source_);
        }
        WaitMs(0, kTransferPauseMs);
    }

    // The file's ".sig" from where the file came, stored beside it. An
    // older signature in the agent folder never stands in for a missing
    // one; a failed fetch leaves none, and the check then fails.
    void FetchSignature() {
        const std::string sigSource = SignaturePathFor(source_);
        const std::string& sigLocal = storedSignature_;
        // Taken from the agent folder itself: it is in place.
        if (SameText(sigSource, sigLocal)) return;
        if (!DeleteFileAt(sigLocal) && (FileExists(sigLocal) || FolderExists(sigLocal))) {
            // An older signature that stays could stand in for this one.
            error_ = DeleteFailedText(sigLocal);
            LogError(error_);
            return;
        }
        if (!fromServer_) {
            const std::string signature =
                FileExists(sigSource) ? ReadFilePart(sigSource, kSignatureReadBytes, 0) : std::string();
            if (!signature.empty() && !WriteFileText(sigLocal, signature, 0, false))
                TraceProcessLine({"DownloadFileAU: ", CopyFailedText(sigLocal)});
            return;
        }
        std::string data, sigError;
        // Only a complete file replaces the target, which was deleted above.
        Transfer(sigSource, sigLocal, data, sigError, HttpPartialPlace());
        if (!sigError.empty()) TraceProcessLine({"DownloadFileAU: ", sigError});
    }

    // A transfer from the server, its progress on the main bar; the main
    // window takes part in a requested check only.
    static bool Transfer(const std::string& url, const std::string& local, std::string& data, std::string& error,
                         const HttpPartialPlace& partial) {
        ClearDownloadAbortFlag();
        const HWND window = AgentTestCycleState() == TestCycleServing ? MainWindowHandle() : nullptr;
        return HTTP_DownloadFile_Incremental(window, url, local, data, &SharedProgBar(MainProgress), error, nullptr,
                                             partial);
    }

    // Whether the stored file's signature holds over its stored bytes.
    bool SignatureHolds() const {
        const bool holds = VerifyFileSignature(stored_, storedSignature_, key_);
        TraceProcessLine({"DownloadFileAU: signature ", holds ? "good: " : "BAD: ", PathForText(stored_)});
        return holds;
    }

    void DropStored() const {
        DeleteFileAt(stored_);
        DeleteFileAt(storedSignature_);
    }

    // What a download shows on the main progress bar, for a copy.
    static void ShortProgressRun() {
        ResetMainProgress(kCopyRunSteps);
        for (int32_t i = 0; i < kCopyRunSteps; ++i) {
            StepMainProgress();
            WaitMs(0, kCopyRunStepMs);
        }
        ResetMainProgress(0);
    }

    // The information file is stored whatever came, even nothing; an HTML
    // error page is not one. With a key, only a file whose signature holds
    // stays: what the agent reads from it later was signed.
    bool StoreInfoFile() {
        if (error_.empty() && !content_.empty())
            error_ = NotFoundPageText(std::string(), content_, source_, std::string(), false);
        bool result = InfoFileFetched(error_, content_);
        if (!name_.empty()) {
            if (!WriteFileText(stored_, content_, 0, false)) {
                // What lies there is an older file: it must not pass for
                // this probe's, and nothing is read from it.
                const std::string failure = CopyFailedText(stored_);
                LogError(failure);
                if (result) error_ = failure;
                result = false;
                DeleteFileAt(stored_);
            } else if (!key_.empty() && result && !SignatureHolds()) {
                result = false;
                error_ = BadInfoSignatureText(source_);
                LogError(error_);
            }
            if (!key_.empty() && !result) DropStored();
        }
        error_ = InfoFileErrorAfterStore(error_);
        return result;
    }

    // An update setup or inform file must carry the product's token; the
    // user hears of a failed fetch when the download was to be confirmed.
    // With a key, its signature must hold first: nothing unsigned is
    // parsed for a token.
    bool CheckFetchedFile() {
        if (error_.empty()) {
            // Held before the checks, so that what runs later is what was
            // checked; a file something else holds open is not run.
            if (!local_.empty()) held_ = OpenHeldFileSource(local_);
            if (!local_.empty() && !held_) return Refuse(kNotHeldText + local_);
            if (!key_.empty() && !local_.empty() && !SignatureHolds()) return Refuse(kBadSignatureText);
            if (RunPackage().CheckToken(local_, int(kind_))) return true;
            return Refuse(kBadTokenText);
        }
        if (source_.size() > 2 && RequestConfirmationBeforeDownload()) {
            const std::string notice = DownloadFailureNotice(source_, DownloadAbortFlag(), AutoUpdateMessage(3),
                                                             AutoUpdateMessage(4), AutoUpdateMessage(5));
            LogLine("ATTENTION: " + notice);
            ShowUpdateNotice(kBoxWithHeading, notice);
        }
        return false;
    }

    // The stored file goes (with its signature) and the user is told.
    bool Refuse(const std::string& why) {
        held_.reset();
        const std::string message = NotFoundPageText(local_, std::string(), source_, why, false);
        if (!local_.empty()) {
            DeleteFileAt(local_);
            if (!key_.empty()) DeleteFileAt(storedSignature_);
        }
        LogError(message);
        ShowUpdateError(kBoxWithHeading, message);
        return false;
    }

    const AgentFile kind_;
    const std::string name_;
    const bool testMode_;
    const std::string base_;
    std::string source_;
    const bool fetchable_;
    // The running package's update key; empty: no signatures.
    const std::string key_;
    // Where the file and its signature are stored in the agent folder.
    const std::string stored_;
    const std::string storedSignature_;
    bool fromServer_ = false;
    std::string content_;
    std::string local_;
    std::string error_;
    std::unique_ptr<ByteSource> held_;

public:
    // The accepted file's hold (see DownloadFileAU).
    std::unique_ptr<ByteSource> TakeHeld() { return std::move(held_); }
};

}  // namespace

bool DownloadFileAU(const std::string& base, const std::string& fileName, AgentFile kind, std::string& error) {
    std::unique_ptr<ByteSource> held;
    return DownloadFileAU(base, fileName, kind, error, held);
}

bool DownloadFileAU(const std::string& base, const std::string& fileName, AgentFile kind, std::string& error,
                    std::unique_ptr<ByteSource>& held) {
    AgentDownload download(base, fileName, kind);
    const bool accepted = download.Run(error);
    held = accepted ? download.TakeHeld() : nullptr;
    return accepted;
}

void DeleteAgentDownload(const std::string& storedPath) {
    DeleteFileAt(storedPath);
    if (!RunPackage().UpdateKey().empty()) DeleteFileAt(SignaturePathFor(storedPath));
}

}  // namespace kv
