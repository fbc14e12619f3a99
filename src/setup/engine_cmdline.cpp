/*
 * Builds the texts of the engine hand-over: a token per thread, the atom and dialog class names
 * made from it, and the engine command line. EngineCommandLine splits the unpacker's command, puts
 * the temp folder in front, appends the stub's switches and strips the two span switches that only
 * the stub uses.
 */
#include "setup/engine_cmdline.h"

#include "package/unpack.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {

std::string HandOverToken(uint32_t threadId) { return "_" + IntToStr(threadId); }

std::string HandOverAtomName(const std::string& token) { return "AutoUpdateAtomTokenByKavrix" + token; }

std::string EngineDialogClass(const std::string& token) { return ".SDialog_Class_Name." + token; }

EngineProgram SplitEngineCommand(const std::string& engineCommand, const std::string& extraArguments) {
    const size_t star = engineCommand.find('*');
    // Without a star nothing is trimmed or joined.
    if (star == std::string::npos) return {engineCommand, extraArguments};
    const std::string fixed = Trim(engineCommand.substr(star + 1));
    // An empty extraArguments leaves a leading blank that Trim drops, so "Setup.exe* /Q" gives the
    // arguments "/Q".
    return {EngineProgramName(engineCommand), Trim(Concat({extraArguments, " ", fixed}))};
}

std::string RemoveSwitch(const std::string& commandLine, std::string_view switchName) {
    if (switchName.empty()) return commandLine;
    const size_t at = commandLine.find(switchName);
    if (at == std::string::npos) return commandLine;
    // Starting one past the match skips the switch's own leading '/', so "a /SpanCdLvl=2 /X" keeps
    // "a " and "/X", which gives "a /X".
    size_t end = at + 1;
    while (end < commandLine.size() && commandLine[end] != '/') ++end;
    std::string kept = commandLine.substr(0, at);
    kept.append(commandLine, end);
    return kept;
}

std::string EngineProgramPath(const EngineLaunchInput& in) {
    return TrailingBackslashRule(in.tempFolder, true) + SplitEngineCommand(in.engineCommand, in.extraArguments).program;
}

std::string EngineCommandLine(const EngineLaunchInput& in) {
    const EngineProgram engine = SplitEngineCommand(in.engineCommand, in.extraArguments);
    std::string line = TrailingBackslashRule(in.tempFolder, true) + engine.program;
    if (!engine.arguments.empty()) line.append(" ").append(engine.arguments);
    line.append(" /TH_ID=").append(in.token);
    // This check runs after the arguments are appended, so an /OriginExe= already passed in them
    // is not added twice.
    if (line.find("/OriginExe=") == std::string::npos) line.append(" /OriginExe=\"").append(in.stubPath).append("\"");
    if (in.autoUpdateProgram) line += " /AutoUpdateProg";
    // These two belong to the stub's relaunch and never reach the engine.
    line = RemoveSwitch(line, "/SpanCdLvl=");
    return RemoveSwitch(line, "/SpanDiskFName1=");
}

}  // namespace kv
