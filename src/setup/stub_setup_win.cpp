// The setup flow and the extraction half of ExtractAndRunEngine.
#include "setup/stub_setup.h"

#include <windows.h>

#include <string>
#include <utility>

#include "dialogs/standard_boxes_win.h"
#include "package/package_file.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "package/unpack.h"
#include "setup/engine_launch_win.h"
#include "setup/exit_code.h"
#include "setup/internet_setup.h"
#include "setup/setup_space.h"
#include "setup/temp_folder.h"
#include "setup/unpack_report.h"
#include "util/files/delete_files.h"
#include "util/files/disk_free.h"
#include "util/process/cmdline.h"
#include "util/system/registry.h"
#include "util/text/encoding.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/trace/trace_lines.h"
#include "util/ui/message_pump.h"
#include "window/main_progress.h"
#include "window/main_status.h"
#include "window/main_window.h"
#include "window/main_window_win.h"

namespace kv {
namespace {

constexpr int64_t kSettleMs = 1000;
constexpr const char* kSpanDiskKey = "HKEY_CURRENT_USER\\Software\\Brevandt\\Kavrix\\SpanDisk";
constexpr const char* kDefaultButtons = "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|";
constexpr const char* kBadCrcText = "Bad CRC!<P>This indicates that your setup file might be corrupted...";
constexpr const char* kDiskPromptText = "Please insert <B>DISK #<DISK_NUM></B> and press OK to continue";

std::string Buttons(const TGFileInfo& package) { return PackageText(package, "BtnText", kDefaultButtons); }

TempSpaceTexts SpaceTexts(const TGFileInfo& package) {
    static constexpr std::pair<const char*, std::string TempSpaceTexts::*> kKeys[] = {
        {"s2", &TempSpaceTexts::askBeforeExtract}, {"s3", &TempSpaceTexts::shortOfSpace},
        {"s4", &TempSpaceTexts::spaceRequired},    {"s5", &TempSpaceTexts::spaceAvailable},
        {"s6", &TempSpaceTexts::continueQuestion},
    };
    TempSpaceTexts t = DefaultTempSpaceTexts();
    for (const auto& [key, text] : kKeys) t.*text = package.LangText(key, t.*text);
    return t;
}

// Extraction proper: the unpacking into the temporary folder and the
// engine's start. False when nothing could be run.
bool ExtractAndStart(const std::string& tempFolder, const std::string& packagePath, const std::string& agentName,
                     bool foreground, const std::string& extraArguments, const TGFileInfo& package) {
    UnpackOptions options;
    options.packagePath = packagePath;
    options.destDir = tempFolder;
    options.agentName = agentName;
    options.diskPrompt = PackageText(package, "s8", kDiskPromptText);
    const DiskQuestionLook look{PackageText(package, "Attention", "Attention"), Buttons(package),
                                package.LangCharset()};
    if (foreground) ShowMainWindow();
    WaitMs(1, kSettleMs);

    UnpackOutcome outcome;
    outcome.result = UnpackResult::Damaged;
    options.forcePrompt = ReadRegistryValue(kSpanDiskKey, "ForcePrompt", "0", false) == "1";
    {
        // A closed window (its second close, or its end) stops the
        // extraction after the current entry; the first close only asks
        // a running download to stop and leaves the extraction alone.
        SetupUnpackReporter reporter(MainProgress, look, MainWindowEnded);
        outcome = UnpackPackage(options, reporter);
    }
    if (outcome.result == UnpackResult::Undecodable) {
        // A block that passed its checks but does not inflate: the package
        // is as damaged as one with a bad checksum, and what was written
        // of it must not stay behind.
        TraceException(outcome.error, "UnpackPackage", packagePath);
        DeleteTree(tempFolder, true);
        ReportSetupFailed(package, outcome.error);
        return false;
    }
    const UnpackResult result = outcome.result;
    TraceProcessLine({"==== unpack result: ", UnpackResultName(result), " ===="});
    // Whatever did not end complete leaves nothing behind; the unpacker
    // has returned, so nothing writes into the folder any more.
    if (result != UnpackResult::Complete) DeleteTree(tempFolder, true);
    switch (result) {
        case UnpackResult::Undecodable:  // reported above
        case UnpackResult::Damaged:
            ReportSetupFailed(package, std::string());
            return false;
        case UnpackResult::WriteFailed:
            // The unpacker has shown what could not be written.
            SetRunExitCode(kExitSetupFailed);
            return false;
        case UnpackResult::Stopped:
        case UnpackResult::Cancelled:
            // The user's own end, as a No to the space question.
            return false;
        case UnpackResult::Complete:
            break;
    }
    WaitMs(0, kSettleMs);
    // No engine in the package, or the window was closed after the last
    // entry: nothing is started.
    if (outcome.engineCommand.empty() || MainWindowEnded()) return false;
    return RunEngine(tempFolder, outcome.engineCommand, extraArguments, foreground);
}

}  // namespace

void ReportSetupFailed(const TGFileInfo& package, const std::string& detail) {
    std::string text = PackageText(package, "s7", kBadCrcText);
    if (!detail.empty()) text.append("<P><P>").append(detail);
    ReportSetupError(package, text);
}

void ReportSetupError(const TGFileInfo& package, const std::string& text) {
    SetRunExitCode(kExitSetupFailed);
    ShowError(kBoxWithHeading, text, PackageText(package, "Error", "Error"), package.LangCharset(), Buttons(package));
}

bool ConfirmTempSpace(const std::string& tempFolder, const TGFileInfo& package) {
    const std::string message = TempSpaceQuestion(SpaceTexts(package), package.AskBeforeExtract(),
                                                  TempDriveOf(tempFolder), package.SpaceRequired(tempFolder),
                                                  DiskFree(tempFolder));
    return message.empty() || AskPackageQuestion(package, message);
}

bool AskPackageQuestion(const TGFileInfo& package, const std::string& question) {
    return AskYesNo(kBoxWithHeading, question, PackageText(package, "Confirm", "Confirm"), 0, package.LangCharset(),
                    Buttons(package));
}

bool ExtractAndRunEngine(const std::string& tempFolder, const std::string& packagePath, const std::string& agentName,
                         bool foreground, const std::string& extraArguments) {
    // A file cut short lost its trailer, and with it every setting and
    // text: nothing of what its last bytes decode to may be used.
    if (ClassifyPackageFile(packagePath) == PackageFileKind::Damaged) {
        TraceProcessLine({"==== damaged package file: ", PathForText(packagePath)});
        ReportSetupFailed(TGFileInfo(std::string()), std::string());
        return false;
    }
    const TGFileInfo package(packagePath);
    if (package.ShowActivityBar()) ShowActivityBar();
    ShowPackageStatus(package, "s1", "Extracting Files...");

    // A folder on a roomier drive, made for this run only and removed with
    // everything in it on the way out.
    ScopedTempFolder alternative;
    std::string folder = tempFolder;
    if (!folder.empty() && !TempSpaceOK(folder, packagePath) && FindBetterTempDrive()) {
        alternative = MakeAltTempFolder();
        folder = alternative.Path();
    }
    TraceLine(std::string("========= ForegroundOp=").append(BoolText(foreground)).append(" =========="));

    bool handedOver = false;
    if (folder.empty()) {
        // No plain folder of our own to extract into (something else holds
        // the name): nothing is written anywhere, as for a damaged package.
        ReportSetupFailed(package, std::string());
    } else if (!foreground || ConfirmTempSpace(folder, package)) {
        handedOver = ExtractAndStart(folder, packagePath, agentName, foreground, extraArguments, package);
    }
    return handedOver;
}

std::string PackageText(const TGFileInfo& package, const char* key, const char* def) {
    return package.LangText(key, def);
}

void ShowPackageStatus(const TGFileInfo& package, const char* key, const char* def) {
    SetMainStatus(PackageText(package, key, def), package.LangFontName(), package.LangCharset(),
                  package.LangFontSize());
}

SetupFlowScope::SetupFlowScope() {
    KillTimer(MainWindowHandle(), MainTimerId);
    tempFolder_ = MakeSetupTempFolder();
}

SetupFlowScope::~SetupFlowScope() {
    tempFolder_.Remove();
    PostQuitMessage(0);
}

void RunSetupFlow() {
    const SetupFlowScope flow;
    const TGFileInfo& running = RunPackage();
    const std::string agentName = running.InstallsAgent() ? running.AgentExeName() : std::string();

    if (running.IsInternetSetup()) {
        RunInternetSetup(flow.TempFolder(), agentName);
    } else {
        const std::string spanDisk = GetSwitch("/SpanDiskFName1=");
        const std::string& packagePath = spanDisk.empty() ? CommandLineProgramPath() : spanDisk;
        const bool hidden = HasSwitch("/hide") || running.IsHidden();
        TraceProcessLine({"==== setup flow: ", PathForText(packagePath)});
        ExtractAndRunEngine(flow.TempFolder(), packagePath, agentName, !hidden, ArgumentText());
    }
}

}  // namespace kv
