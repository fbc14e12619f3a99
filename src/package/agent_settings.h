#pragma once
// The agent's two settings files, key by key: the installed settings
// (".original", describes what is installed) and the update information
// (".info", downloaded at every probe). Every accessor computes the path
// and reads the file again, so a change on disk is seen at the next call;
// a missing file or key gives the default. Reads never fail; writes report
// nothing. How the files spell their values, and the agent's clock (whole
// seconds since midnight at the start of 30 December 1899, local time),
// are portable; the files are read and written through the system.
#include <cstdint>
#include <string>

#include "package/agent_settings_override.h"

namespace kv {

// ---- Values -------------------------------------------------------------------

// A number value: optional sign and decimal digits only ("01" is 1);
// `def` for empty text, anything else (blanks, hex, "true") or overflow.
int64_t SettingNumber(const std::string& text, int64_t def);
// The same test: true and `value` set when the text is such a number.
bool TrySettingNumber(const std::string& text, int64_t& value);
// A switch value: true exactly for "1".
bool SettingSwitch(const std::string& text);
// Versions and stamps are compared as signed 32-bit values: the low 32
// bits of the number.
int32_t LowInt32(int64_t value);

// A date value (days since 30 December 1899, fraction = time of day) as
// seconds, rounded to the nearest second.
int64_t SecondsFromDateValue(double days);
// Seconds back as a date value.
double DateValueFromSeconds(int64_t seconds);
// Seconds of a calendar moment (month 1..12); no range checks.
int64_t SecondsFromDate(int year, int month, int day, int hour, int minute, int second);
// The local time now, in the agent's seconds.
int64_t NowSeconds();
// The readable twin written beside a time: "30-DEC-1899 00:00:00" for 0.
// Times before 0 count back from there (-1 is "29-DEC-1899 23:59:59").
std::string ReadableTimeText(int64_t seconds);

// The default of message text s<number> of [AutoUpdate]; empty for texts
// without one.
std::string AutoUpdateTextDefault(int number);


// ---- File paths -------------------------------------------------------------
// The agent folder is the running program's folder, with a trailing '\'.

// Agent folder + OriginalFileName of the running package.
std::string OriginalFilePath();
// Agent folder + InfoFileName of the running package.
std::string InfoFilePath();
// Agent folder + NameOfUpdateFile (empty name: the folder alone).
std::string UpdateSetupPath();
// Agent folder + NameOfInformFile (empty name: the folder alone).
std::string InformFilePath();

// ---- Installed settings: [OriginalSetup] -------------------------------------

int64_t ProbeSecondsInterval();   // 0: once per start; -1: only on request
int64_t ProbeSecondsLast();       // time of the last probe; 0
int64_t ReAskSecondsInterval();   // 0 or less: only a new stamp re-offers
int64_t ReAskSecondsLast();       // time of the last offer; 0
// The installed version (low 32 bits); 0 or less: file missing or unusable.
int32_t VersionOriginal();
// Stamp of the information that led to the last offer (low 32 bits).
int32_t StampOriginal();
// Product name for "PROG_NAME" in s22 to s24; empty.
std::string ProgramNameOriginal();

// The number alone.
void WriteProbeSecondsInterval(int64_t seconds);
void WriteReAskSecondsInterval(int64_t seconds);
// The number, then its readable twin "__ProbeSecondsLast" /
// "__ReAskSecondsLast".
void WriteProbeSecondsLast(int64_t time);
void WriteReAskSecondsLast(int64_t time);
void WriteVersionOriginal(int32_t version);
void WriteStampOriginal(int32_t stamp);

// The machine's staged-rollout bucket as stored (autoupdate/rollout.h
// reads it); empty when none is.
std::string RolloutBucketText();
void WriteRolloutBucket(int32_t bucket);

// The probe schedule's own keys (autoupdate/probe_schedule.h), absent from
// older files: the offset the agent drew once (millionths of the interval;
// -1 when missing, to be drawn and stored), the failed probes in a row
// (0), and the time before which no timed probe comes (0: none).
int64_t ProbeOffset();
int64_t ProbeFailures();
int64_t ProbeNotBefore();
void WriteProbeOffset(int64_t offset);
void WriteProbeFailures(int64_t failures);
// The number, then its readable twin "__ProbeNotBefore".
void WriteProbeNotBefore(int64_t time);

// ---- Installed settings: [Directories], [UnInstall] --------------------------

std::string TargetDir();
std::string SharedDir();
std::string AuxiliaryDir();
// Full paths of the product's two shortcuts; empty.
std::string StartUpLink();
std::string CheckforNewUpdateLink();

// ---- Installed settings: [MsgBox] --------------------------------------------

std::string MsgBoxBtnText();     // "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|"
std::string MsgBoxError();       // "Error"
std::string MsgBoxConfirm();     // "Confirm"
std::string MsgBoxAttention();   // "Attention"
int64_t MsgBoxCharSet();         // 0
std::string MsgBoxFontName();    // "Tahoma"
int64_t MsgBoxFontSize();        // 8

// ---- Installed settings: [AutoUpdate] ----------------------------------------

// The value of `key` in [AutoUpdate], or `def`.
std::string GetAutoUpdateText(const std::string& key, const std::string& def);
// Message text s<number> with its own default (AutoUpdateTextDefault).
std::string AutoUpdateMessage(int number);

// ---- Update information: [NewSetup] ------------------------------------------

std::string DownloadURL_UPDATE();   // empty: no update offered
std::string NameOfUpdateFile();     // empty: no update offered
int64_t SizeOfUpdateFile();
// The overridable switches: the override entry decides unless it is 255.
bool RequestConfirmationBeforeDownload();        // entry 1
bool RequestConfirmationBeforeDownloadForce();   // entry 6
bool RequestConfirmationBeforeInstall();         // entry 2
bool RequestConfirmationBeforeInstallForce();    // entry 7
bool BackgroundUpdate();                         // entry 3
bool RestartProcess();                           // entry 5
bool InformFinish();                             // entry 4
std::string ShutDownMethod();
std::string RunningProcess();
// Product name for "PROG_NAME" in s11 to s20; empty.
std::string ProgramNameNew();
int32_t VersionNew();
int32_t StampNew();
std::string ValidVersions();
bool RemoveStartUpShortcut();
bool RemoveCheckForNewUpdateShortcut();
// The staged rollout's keys as written (autoupdate/rollout.h reads them);
// empty when missing.
std::string RolloutPercentText();
std::string HaltedText();

// ---- Update information: [General], [AutoInform] -----------------------------

int64_t AutoInform();   // 1: an inform page instead of an update
std::string DownloadURL_INFORM();
std::string NameOfInformFile();
int64_t SizeOfInformFile();
int64_t AutoInformW();   // 360
int64_t AutoInformH();   // 360

}  // namespace kv
