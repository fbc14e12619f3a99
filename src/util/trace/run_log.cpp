/*
 * Writes timestamped run-log lines to a file next to the program, only while logging is enabled.
 * LogLine builds each line with FormatLogLine (two-digit date and time, thread id, prefix,
 * message, CRLF) and appends it to the file named by LogFileName. The enabled flag, the prefix and
 * the cached file name are shared state for the whole process.
 */
#include "util/trace/run_log.h"

#include "util/process/cmdline.h"
#include "util/text/exact_decimal.h"
#include "util/text/locale_seps.h"
#include "util/text/path_text.h"

namespace kv {
namespace {

bool g_runLogEnabled = false;
std::string g_logPrefix = "   ";
// Empty means the name has not been derived yet; once set it is reused for every later line.
std::string g_logFileName;  // computed on first use

// v % 100 keeps the last two digits, so a year of 2026 prints as 26.
std::string TwoDigits(int v) { return PaddedIntText(v % 100, 2, '0'); }

}  // namespace

void SetRunLogEnabled(bool enabled) { g_runLogEnabled = enabled; }
bool RunLogEnabled() { return g_runLogEnabled; }
void SetLogPrefix(const std::string& prefix) { g_logPrefix = prefix; }
const std::string& LogPrefix() { return g_logPrefix; }

std::string LogFileNameFor(const std::string& programPath) {
    const std::string folder = ExtractFilePath(programPath);
    std::string name = ExtractFileName(programPath);
    // Adds an "X_" prefix unless one is already there, so "C:\app\tool.exe" becomes
    // "C:\app\X_tool.log".
    if (name.compare(0, 2, "X_") != 0) name = "X_" + name;
    return folder + ChangeFileExt(name, ".log");
}

std::string LogFileName() {
    if (g_logFileName.empty()) g_logFileName = LogFileNameFor(CommandLineProgramPath());
    return g_logFileName;
}

std::string FormatLogLine(const LogClock& now, char dateSep, char timeSep, uint32_t threadId,
                          const std::string& prefix, const std::string& message) {
    std::string line = TwoDigits(now.day) + dateSep + TwoDigits(now.month) + dateSep +
                       TwoDigits(now.year) + ' ' + TwoDigits(now.hour) + timeSep +
                       TwoDigits(now.minute) + timeSep + TwoDigits(now.second) + ' ';
    line += PaddedIntText(threadId, 5, ' ');
    line += prefix;
    line += message;
    line += "\r\n";
    return line;
}

void LogLine(const std::string& message) {
    // While logging is disabled nothing is formatted, and the file name is not derived.
    if (!g_runLogEnabled) return;
    const std::string line = FormatLogLine(LocalClockNow(), LocaleDateSeparator(), LocaleTimeSeparator(),
                                           CurrentThreadId(), g_logPrefix, message);
    AppendLogFile(LogFileName(), line);
}

}  // namespace kv
