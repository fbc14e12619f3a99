/*
 * Reads and writes the agent's two settings files through the INI helpers, computing the path
 * again on every call so nothing is cached. Installed settings come from OriginalFilePath and
 * update information from InfoFilePath. The overridable switches consult the override entries
 * first and read the file only for an entry of 255. Every write lands in [OriginalSetup] of the
 * installed file, and each time write adds a readable twin key. UpdateSetupPath and InformFilePath
 * read the information file to get their names, so each call reads that file again.
 */
#include "package/agent_settings.h"
#include "package/package_reader.h"
#include "package/run_package.h"
#include "util/files/ini.h"
#include "util/text/encoding.h"
#include "util/text/text_numbers.h"

namespace kv {
namespace {

// The first five sections are read from the installed settings file and the last three from the
// update information, as the accessors below pass them.
const char* const SecOriginalSetup = "OriginalSetup";
const char* const SecDirectories = "Directories";
const char* const SecUnInstall = "UnInstall";
const char* const SecMsgBox = "MsgBox";
const char* const SecAutoUpdate = "AutoUpdate";
const char* const SecNewSetup = "NewSetup";
const char* const SecGeneral = "General";
const char* const SecAutoInform = "AutoInform";

// The running program's folder (the run's package is opened on it).
std::string AgentFolder() { return RunPackageFolder(); }

using PathFn = std::string (*)();

// Every read goes through here: the path is computed afresh. A value
// that cannot be read leaves the default (and, when its buffer could not
// be had, one trace line).
std::string ReadText(PathFn path, const char* section, const char* key, const std::string& def) {
    // The path function is called here, on every read, so a change of package or folder is seen at
    // once.
    return ReadIniString(path(), section, key, def);
}

// Most defaults are literals: their text is built here, not at each caller.
std::string ReadText(PathFn path, const char* section, const char* key, const char* def = "") {
    // Example: ReadText(InfoFilePath, SecNewSetup, "Halted") reads with an empty default.
    return ReadText(path, section, key, std::string(def));
}

// A value that names a folder or file, in UTF-8 as every path: the file
// is 8-bit, so the engine stores a path whose letters the code page lacks
// in its short form (which is ASCII).
std::string ReadPath(PathFn path, const char* section, const char* key) {
    // The default is empty, so a missing key gives empty text.
    return ReadIniPath(path(), section, key, std::string());
}

// Read as text rather than with ReadIniInt64, which also takes hex and
// leading blanks: the settings hold decimal numbers only.
int64_t ReadNumber(PathFn path, const char* section, const char* key, int64_t def) {
    // A missing key yields empty text, which SettingNumber turns into def; " 12" or "0x10" give
    // def as well.
    return SettingNumber(ReadText(path, section, key), def);
}

bool ReadSwitch(PathFn path, const char* section, const char* key) {
    // The default is "0", so a missing key reads as false, and so do "yes" or "2".
    return SettingSwitch(ReadText(path, section, key, "0"));
}

// A switch of [NewSetup] that an override entry can impose; the file is
// read only while the entry leaves the key alone.
bool OverridableSwitch(int entry, const char* key) {
    const uint8_t e = OverrideEntry(entry);
    // Example: with entry 3 set to 0, BackgroundUpdate is false whatever the file says; with entry
    // 3 at 255, the key decides.
    return OverrideDecides(e) ? OverrideSwitchValue(e) : ReadSwitch(InfoFilePath, SecNewSetup, key);
}

void WriteNumber(const char* key, int64_t value) {
    // Numbers are only ever written to [OriginalSetup] of the installed settings file.
    WriteIniInt64(OriginalFilePath(), SecOriginalSetup, key, value);
}

void WriteTime(const char* key, const char* twinKey, int64_t time) {
    // The path is computed once, so both keys go to the same file.
    const std::string path = OriginalFilePath();
    WriteIniInt64(path, SecOriginalSetup, key, time);
    WriteIniString(path, SecOriginalSetup, twinKey, ReadableTimeText(time));
}

}  // namespace

// ---- File paths -------------------------------------------------------------
// The names come from the package and the settings (8-bit texts); the
// paths are UTF-8.

std::string OriginalFilePath() {
    // The package's file names are 8-bit text and are converted to UTF-8 before being joined to
    // the folder.
    return AgentFolder() + Utf8FromAnsi(RunPackage().OriginalFileName());
}

std::string InfoFilePath() {
    return AgentFolder() + Utf8FromAnsi(RunPackage().InfoFileName());
}

// NameOfUpdateFile reads the information file, so this path follows a newly downloaded information
// file; an empty name leaves the folder alone.
std::string UpdateSetupPath() { return AgentFolder() + Utf8FromAnsi(NameOfUpdateFile()); }
std::string InformFilePath() { return AgentFolder() + Utf8FromAnsi(NameOfInformFile()); }

// ---- Installed settings -------------------------------------------------------

int64_t ProbeSecondsInterval() { return ReadNumber(OriginalFilePath, SecOriginalSetup, "ProbeSecondsInterval", 0); }
int64_t ProbeSecondsLast() { return ReadNumber(OriginalFilePath, SecOriginalSetup, "ProbeSecondsLast", 0); }
int64_t ReAskSecondsInterval() { return ReadNumber(OriginalFilePath, SecOriginalSetup, "ReAskSecondsInterval", 0); }
int64_t ReAskSecondsLast() { return ReadNumber(OriginalFilePath, SecOriginalSetup, "ReAskSecondsLast", 0); }
// The value is read as 64 bits and then cut, so a stored 4294967295 reads as -1, which counts as
// no usable version.
int32_t VersionOriginal() {
    return LowInt32(ReadNumber(OriginalFilePath, SecOriginalSetup, "VersionOriginal", 0));
}
int32_t StampOriginal() { return LowInt32(ReadNumber(OriginalFilePath, SecOriginalSetup, "Stamp", 0)); }
std::string ProgramNameOriginal() { return ReadText(OriginalFilePath, SecOriginalSetup, "ProgramName"); }

void WriteProbeSecondsInterval(int64_t seconds) { WriteNumber("ProbeSecondsInterval", seconds); }
void WriteReAskSecondsInterval(int64_t seconds) { WriteNumber("ReAskSecondsInterval", seconds); }
void WriteProbeSecondsLast(int64_t time) { WriteTime("ProbeSecondsLast", "__ProbeSecondsLast", time); }
void WriteReAskSecondsLast(int64_t time) { WriteTime("ReAskSecondsLast", "__ReAskSecondsLast", time); }
// The 32-bit value is widened, so a negative version is written with its sign.
void WriteVersionOriginal(int32_t version) { WriteNumber("VersionOriginal", version); }
void WriteStampOriginal(int32_t stamp) { WriteNumber("Stamp", stamp); }

std::string RolloutBucketText() { return ReadText(OriginalFilePath, SecOriginalSetup, "RolloutBucket"); }
void WriteRolloutBucket(int32_t bucket) { WriteNumber("RolloutBucket", bucket); }
// The default of -1 marks an offset that was never drawn.
int64_t ProbeOffset() { return ReadNumber(OriginalFilePath, SecOriginalSetup, "ProbeOffset", -1); }
int64_t ProbeFailures() { return ReadNumber(OriginalFilePath, SecOriginalSetup, "ProbeFailures", 0); }
int64_t ProbeNotBefore() { return ReadNumber(OriginalFilePath, SecOriginalSetup, "ProbeNotBefore", 0); }
void WriteProbeOffset(int64_t offset) { WriteNumber("ProbeOffset", offset); }
void WriteProbeFailures(int64_t failures) { WriteNumber("ProbeFailures", failures); }
// Written like the other times, with a readable twin key.
void WriteProbeNotBefore(int64_t time) { WriteTime("ProbeNotBefore", "__ProbeNotBefore", time); }

std::string TargetDir() { return ReadPath(OriginalFilePath, SecDirectories, "TargetDir"); }
std::string SharedDir() { return ReadPath(OriginalFilePath, SecDirectories, "SharedDir"); }
std::string AuxiliaryDir() { return ReadPath(OriginalFilePath, SecDirectories, "AuxiliaryDir"); }
std::string StartUpLink() { return ReadPath(OriginalFilePath, SecUnInstall, "StartUpLink"); }
std::string CheckforNewUpdateLink() { return ReadPath(OriginalFilePath, SecUnInstall, "CheckforNewUpdateLink"); }

std::string MsgBoxBtnText() {
    return ReadText(OriginalFilePath, SecMsgBox, "BtnText", "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|");
}
std::string MsgBoxError() { return ReadText(OriginalFilePath, SecMsgBox, "Error", "Error"); }
std::string MsgBoxConfirm() { return ReadText(OriginalFilePath, SecMsgBox, "Confirm", "Confirm"); }
std::string MsgBoxAttention() { return ReadText(OriginalFilePath, SecMsgBox, "Attention", "Attention"); }
int64_t MsgBoxCharSet() { return ReadNumber(OriginalFilePath, SecMsgBox, "CharSet", 0); }
std::string MsgBoxFontName() { return ReadText(OriginalFilePath, SecMsgBox, "FontName", "Tahoma"); }
int64_t MsgBoxFontSize() { return ReadNumber(OriginalFilePath, SecMsgBox, "FontSize", 8); }

std::string GetAutoUpdateText(const std::string& key, const std::string& def) {
    // The key is the caller's, so any [AutoUpdate] entry can be read, not only the s<number>
    // texts.
    return ReadText(OriginalFilePath, SecAutoUpdate, key.c_str(), def);
}

std::string AutoUpdateMessage(int number) {
    // Example: number 3 reads key s3 with the default "File Download Aborted!"; a number without a
    // built-in default reads with an empty default.
    return GetAutoUpdateText("s" + IntToStr(number), AutoUpdateTextDefault(number));
}

// ---- Update information ---------------------------------------------------------

std::string DownloadURL_UPDATE() { return ReadText(InfoFilePath, SecNewSetup, "DownloadURL_UPDATE"); }
std::string NameOfUpdateFile() { return ReadText(InfoFilePath, SecNewSetup, "NameOfUpdateFile"); }
int64_t SizeOfUpdateFile() { return ReadNumber(InfoFilePath, SecNewSetup, "SizeOfUpdateFile", 0); }

bool RequestConfirmationBeforeDownload() {
    // The entry constant picks the field of the override list, so each switch must pair its own
    // entry with its own key.
    return OverridableSwitch(OvRequestConfirmationBeforeDownload, "RequestConfirmationBeforeDownload");
}
bool RequestConfirmationBeforeDownloadForce() {
    return OverridableSwitch(OvRequestConfirmationBeforeDownloadForce, "RequestConfirmationBeforeDownloadForce");
}
bool RequestConfirmationBeforeInstall() {
    return OverridableSwitch(OvRequestConfirmationBeforeInstall, "RequestConfirmationBeforeInstall");
}
bool RequestConfirmationBeforeInstallForce() {
    return OverridableSwitch(OvRequestConfirmationBeforeInstallForce, "RequestConfirmationBeforeInstallForce");
}
bool BackgroundUpdate() { return OverridableSwitch(OvBackgroundUpdate, "BackgroundUpdate"); }
bool RestartProcess() { return OverridableSwitch(OvRestartProcess, "RestartProcess"); }
bool InformFinish() { return OverridableSwitch(OvInformFinish, "InformFinish"); }

std::string ShutDownMethod() { return ReadText(InfoFilePath, SecNewSetup, "ShutDownMethod"); }
std::string RunningProcess() { return ReadText(InfoFilePath, SecNewSetup, "RunningProcess"); }
std::string ProgramNameNew() { return ReadText(InfoFilePath, SecNewSetup, "ProgramName"); }
// The same 32-bit cut as VersionOriginal, so both versions compare on equal terms.
int32_t VersionNew() { return LowInt32(ReadNumber(InfoFilePath, SecNewSetup, "VersionNew", 0)); }
int32_t StampNew() { return LowInt32(ReadNumber(InfoFilePath, SecNewSetup, "Stamp", 0)); }
std::string ValidVersions() { return ReadText(InfoFilePath, SecNewSetup, "ValidVersions"); }
// Not overridable: only the file decides.
bool RemoveStartUpShortcut() { return ReadSwitch(InfoFilePath, SecNewSetup, "RemoveStartUpShortcut"); }
bool RemoveCheckForNewUpdateShortcut() {
    return ReadSwitch(InfoFilePath, SecNewSetup, "RemoveCheckForNewUpdateShortcut");
}
std::string RolloutPercentText() { return ReadText(InfoFilePath, SecNewSetup, "RolloutPercent"); }
std::string HaltedText() { return ReadText(InfoFilePath, SecNewSetup, "Halted"); }

// Read from [General], unlike the other inform keys, which sit in [AutoInform].
int64_t AutoInform() { return ReadNumber(InfoFilePath, SecGeneral, "AutoInform", 0); }
std::string DownloadURL_INFORM() { return ReadText(InfoFilePath, SecAutoInform, "DownloadURL_INFORM"); }
std::string NameOfInformFile() { return ReadText(InfoFilePath, SecAutoInform, "NameOfInformFile"); }
int64_t SizeOfInformFile() { return ReadNumber(InfoFilePath, SecAutoInform, "SizeOfInformFile", 0); }
// 360 when the key is missing or is not a plain decimal number.
int64_t AutoInformW() { return ReadNumber(InfoFilePath, SecAutoInform, "AutoInformW", 360); }
int64_t AutoInformH() { return ReadNumber(InfoFilePath, SecAutoInform, "AutoInformH", 360); }

}  // namespace kv
