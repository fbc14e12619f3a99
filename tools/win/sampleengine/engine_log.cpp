/*
 * Records each line the engine logs twice: it sends the line at once to the trace channel,
 * prefixed with the process id, and keeps it unprefixed. SaveTo appends the kept lines to
 * Setup.log. Failure also remembers its text for LastFailure.
 */
#include "engine_log.h"

#include <windows.h>

#include "util/files/file_write.h"
#include "util/files/links.h"
#include "util/trace/trace_channel.h"

namespace sampleengine {
namespace {

// Local time as "yyyy-mm-dd hh:mm:ss".
std::string Now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[32];
    wsprintfA(text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

}  // namespace

void EngineLog::Start(const std::string& what) { Line("=== " + Now() + " " + what); }

void EngineLog::Line(const std::string& text) {
    kv::TraceLine(std::to_string(GetCurrentProcessId()) + " sampleengine: " + text);
    lines_.push_back(text);
}

void EngineLog::Failure(const std::string& text) {
    failure_ = text;
    Line("FAILED: " + text);
}

bool EngineLog::SaveTo(const std::string& folder) {
    const std::string path = folder + "\\" + kLogFileName;
    if (kv::IsLink(path)) return false;
    std::string text;
    for (const std::string& line : lines_) text += line + "\r\n";
    // The lines are forgotten before the append, so a failed write loses them. A refused link path
    // returns earlier and keeps them.
    lines_.clear();
    return kv::AppendTextFile(path, text, 0);
}

}  // namespace sampleengine
