// The Internet branch of the setup flow: the agent program, the package
// from beside the stub or from the server, the signature and token checks
// and the run.
#include "setup/internet_setup.h"

#include <windows.h>

#include <memory>

#include "inet/download_abort.h"
#include "inet/html_error_page.h"
#include "inet/http_connect_win.h"
#include "inet/http_download_win.h"
#include "inet/prog_bar.h"
#include "package/byte_source.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "package/signed_file.h"
#include "package/unpack.h"
#include "setup/stub_setup.h"
#include "setup/temp_folder.h"
#include "util/files/file_date.h"
#include "util/files/file_exists.h"
#include "util/files/file_ops.h"
#include "util/files/file_read.h"
#include "util/files/file_write.h"
#include "util/files/folder_security_win.h"
#include "util/process/cmdline.h"
#include "util/system/system_folders.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/ui/message_pump.h"
#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"
#include "window/main_progress.h"
#include "window/main_status.h"
#include "window/main_window_win.h"

namespace kv {
namespace {

// After a transfer: the full bar stays a moment, then stands empty (ten
// steps) until a second has passed.
constexpr int64_t kBarSettleMs = 300;
constexpr int64_t kSettleMs = 1000;
constexpr int32_t kEmptyBarSteps = 10;
// The error text of the user's No: stops the run, never shown.
constexpr const char* kCancelled = "!";
// Beside the setup's temporary folder: the partial downloads of packages.
constexpr const char* kPartialFolderName = "SETUP_PARTIAL";


// The running stub's own file, as the agent program, into the setup's
// temporary folder with the stub's date. Without a folder there is no
// place for it: a path built from an empty one names the drive's root.
void WriteAgentProgram(const std::string& tempFolder, const std::string& agentName) {
    const std::string name = ExtractFileName(agentName);
    if (!IsPlainFileName(name)) {
        TraceProcessLine({"New AU-Agent: no usable name in ", agentName});
        return;
    }
    if (tempFolder.empty()) return;
    const std::string& stub = CommandLineProgramPath();
    std::string target = tempFolder;
    target.append("\\").append(name);
    // A stub file that cannot be read whole gives no agent program at all:
    // an empty one would be installed and fail at its first start.
    const std::string program = InternetAgentProgram(ReadFilePart(stub, 0, 0));
    if (program.empty()) {
        TraceProcessLine({"New AU-Agent: ", target, " (the setup's own file could not be read)"});
        return;
    }
    const bool written = WriteFileText(target, program, FileDosDateTime(stub), false);
    TraceProcessLine({"New AU-Agent: ", target, written ? "" : " (could not be written)"});
}

// One run of the download, check and run; the state the steps share. It
// lives within its caller's call, which holds the texts it is given.
class DownloadRun {
public:
    DownloadRun(const TGFileInfo& running, const std::string& tempFolder, const std::string& source,
                const std::string& fileName)
        : running_(running), tempFolder_(tempFolder), source_(source), fileName_(fileName),
          address_(PackageAddress(source, fileName)), hidden_(HasSwitch("/hide") || running.IsHidden()),
          key_(running.DownloadKey()) {}

    void Run() {
        const std::string local = LocalPackagePath(source_, fileName_);
        if (!local.empty() && FileExists(local)) {
            // Beside the stub: no question, no download, and it stays.
            package_ = local;
        } else {
            Fetch();
        }
        // Held to the end of the run: no other process changes the package
        // between its checks and its extraction. A download is held from
        // its last byte on; a package beside the stub from its signature
        // check.
        std::unique_ptr<ByteSource> held;
        if (error_.empty() && !key_.empty()) CheckSignature(held);
        if (error_.empty()) CheckToken();
        if (error_.empty()) ExtractAndRunEngine(tempFolder_, package_, std::string(), !hidden_, ArgumentText());
        held.reset();
        download_.close();
        if (downloaded_) DeleteFileAt(package_);
        if (downloaded_ && !key_.empty()) DeleteFileAt(SignaturePathFor(package_));
        // Nothing is left to go on from: the folder goes when it is empty.
        if (downloaded_ && !partialFolder_.empty()) RemoveDirectoryW(WidePath(partialFolder_).c_str());
        Report();
    }

private:
    std::string Text(const char* key, const char* def) const { return PackageText(running_, key, def); }

    // The question, the connection test and the download.
    void Fetch() {
        ShowPackageStatus(running_, "s10", kDownloadingText);
        if (running_.AskBeforeDownload() && !hidden_ &&
            !AskPackageQuestion(running_, DownloadQuestion(Text("s11", kDownloadQuestionText), running_.DownloadSize())))
            error_ = kCancelled;
        // After the user's No there is nothing to test: the run ends
        // quietly whatever the connection.
        std::string systemText;
        if (error_.empty() && !InternetConnected(systemText)) {
            error_ = Text("s12", kNoConnectionText);
            if (!systemText.empty()) error_.append("<P><P>").append(systemText);
        }

        ClearDownloadAbortFlag();
        // The address may name a path on the server; what is written stays
        // in the setup's own folder, which only this setup can write.
        const std::string name = ExtractFileName(ReplaceChar(fileName_, '/', '\\'));
        if (error_.empty() && !IsPlainFileName(name)) error_.assign(kBadFileNameText).append(fileName_);
        package_.assign(tempFolder_).append("\\").append(name);
        const HWND owner = hidden_ ? nullptr : MainWindowHandle();
        TProgBar& bar = SharedProgBar(MainProgress);
        if (error_.empty()) {
            std::string data;
            // A complete file replaced whatever lay there before; an
            // incomplete one left it alone, so it must not be run.
            downloaded_ = HTTP_DownloadFile_Incremental(owner, address_, package_, data, &bar, error_, &download_,
                                                        PartialPlace());
            if (error_.empty() && !downloaded_) error_.assign(kIncompleteDownloadText).append(address_).append(".");
        }
        WaitMs(0, kBarSettleMs);
        ResetMainProgress(kEmptyBarSteps);
        WaitMs(0, kSettleMs - kBarSettleMs);
    }

    // Where a transfer cut short stays for the next run of the setup to go
    // on from: a folder beside the setup's own that outlives the run and
    // that an elevated setup closes to all but administrators. What lies
    // there before an elevated setup made it may come from any program of
    // the user: it goes on from there only when the package's signature is
    // checked over the whole file; otherwise it starts afresh. Without
    // such a folder the partial file lies beside the package and goes with
    // the setup's folder.
    HttpPartialPlace PartialPlace() {
        HttpPartialPlace place;
        const std::string folder = ExtractFilePath(tempFolder_) + kPartialFolderName;
        if (ExtractFilePath(tempFolder_).empty() || MakeKeptTempFolder(folder) != FreshFolder::Made) return place;
        place.folder = partialFolder_ = folder;
        place.resume = !key_.empty() || !ProcessIsElevated();
        return place;
    }

    // The package's ".sig" from where the package came: beside a package
    // found beside the stub, else from the server into the setup's folder
    // beside the download. Only a complete file replaces an older
    // one there, so that one is deleted first.
    void CheckSignature(std::unique_ptr<ByteSource>& held) {
        const std::string signature = SignaturePathFor(package_);
        if (downloaded_) {
            DeleteFileAt(signature);
            std::string data, sigError;
            HTTP_DownloadFile_Incremental(hidden_ ? nullptr : MainWindowHandle(), SignaturePathFor(address_),
                                          signature, data, &SharedProgBar(MainProgress), sigError);
            if (!sigError.empty()) TraceProcessLine({"Internet setup: ", sigError});
        }
        // A download is held already: its handle keeps writers out.
        if (downloaded_ ? VerifyFileSignature(package_, signature, key_)
                        : VerifyHeldFileSignature(package_, signature, key_, held))
            return;
        TraceProcessLine({"Internet setup: signature BAD: ", package_});
        error_ = PageOr(kBadSignatureText);
    }

    // The package must carry this setup's download token; an
    // error page saved under its name is worded as such.
    void CheckToken() {
        const TGFileInfo package(package_);
        if (!package.SameDownloadToken(running_))
            error_ = PageOr(kBadTokenText);
    }

    // `def`, or the words for an error page saved under the package's
    // name. Its head is read through a reader that shares with the
    // download's handle.
    std::string PageOr(const char* def) const {
        return NotFoundPageText(std::string(), ReadFilePart(package_, kHtmlErrorHeadSize, 0), address_, def, false);
    }

    void Report() {
        if (error_.empty() || error_ == kCancelled) return;
        TraceProcessLine({"==== Internet setup failed: ", error_});
        ReportSetupError(running_, error_);
    }

    const TGFileInfo& running_;
    const std::string& tempFolder_;
    const std::string& source_;
    const std::string& fileName_;
    const std::string address_;
    const bool hidden_;
    // The download key; empty: no signature.
    const std::string key_;
    std::string package_;
    std::string error_;
    bool downloaded_ = false;
    std::string partialFolder_;  // where the download's partial file lay
    // The downloaded package, open from its last byte to the end of the
    // run: nobody else can write, rename or delete it meanwhile.
    FileHandle download_;
};

}  // namespace

void RunInternetSetup(const std::string& tempFolder, const std::string& agentName) {
    const TGFileInfo& running = RunPackage();
    // Something else holds the temporary folder's name: nothing is
    // written, asked or downloaded, as for a damaged package.
    if (tempFolder.empty()) {
        ReportSetupFailed(running, std::string());
        return;
    }
    std::string source = running.DownloadUrl();
    if (!agentName.empty()) WriteAgentProgram(tempFolder, agentName);
    const std::string fileName = running.DownloadFileName();
    if (!running.AlwaysDownload() && FileExists(LocalPackagePath(ProgramFolder(false), fileName)))
        source = ProgramFolder(false);
    TraceProcessLine({"==== Internet setup: ", PackageAddress(source, fileName)});
    DownloadRun(running, tempFolder, source, fileName).Run();
}

}  // namespace kv
