#include "stub/span_relaunch.h"

#include <vector>

#include "util/process/cmdline.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"

namespace kv {

std::string YCopyPath(const std::string& setupTempFolder, const std::string& stubPath) {
    std::string path = setupTempFolder;
    path.append("\\Y_").append(ExtractFileName(stubPath));
    return path;
}

std::string WithoutSpanSwitches(std::string arguments) {
    const std::vector<size_t> starts = SwitchStarts(arguments, '/');
    std::string kept = arguments.substr(0, starts.empty() ? arguments.size() : starts[0]);
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : arguments.size();
        const std::string piece = arguments.substr(starts[k], end - starts[k]);
        if (!ReadsAsSwitch(piece, "/SpanCdLvl=") && !ReadsAsSwitch(piece, "/SpanDiskFName1=")) kept += piece;
    }
    return kept;
}

std::string YCopyCommandLine(const std::string& yCopyPath, const std::string& argumentText,
                             const std::string& stubPath) {
    // The first of two equal switches wins when they are read: a level the
    // user gave would keep the copy relaunching itself.
    const std::string arguments = Concat({WithoutSpanSwitches(argumentText), " /SpanCdLvl=2 /SpanDiskFName1=\"", stubPath,
                                          ".001\" /OriginExe=\"", stubPath, "\""});
    // The copy finds the end of its own path by its name followed by a
    // quote before anything else: where an argument holds that, the path
    // is quoted, so that the first such place is the path's own.
    const bool quoted = PosText(Concat({ExtractFileName(yCopyPath), "\""}), arguments) > 0;
    const char* quote = quoted ? "\"" : "";
    return Concat({quote, yCopyPath, quote, " ", Trim(arguments)});
}

}  // namespace kv
