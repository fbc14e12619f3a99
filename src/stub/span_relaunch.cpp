#include "stub/span_relaunch.h"

#include <vector>

#include "util/path_text.h"
#include "util/text_utils.h"

namespace kv {

std::string YCopyPath(const std::string& setupTempFolder, const std::string& stubPath) {
    return setupTempFolder + "\\Y_" + ExtractFileName(stubPath);
}

namespace {

// A '/' where the switch reader starts a switch: it drops every double
// quote, then splits before each blank followed by '/'.
bool StartsSwitch(const std::string& text, size_t slash) {
    size_t i = slash;
    while (i > 0 && text[i - 1] == '"') --i;
    return i == 0 || text[i - 1] == ' ';
}

// Whether the reader takes a switch (its text from the '/', quotes gone)
// for `name`: one blank may follow the '/', blanks before '=' do not
// count, case is ignored.
bool ReadAs(const std::string& unquoted, const std::string& name) {
    size_t i = 1;
    if (i < unquoted.size() && unquoted[i] == ' ') ++i;
    if (!StartsWith(name, unquoted.substr(i), true)) return false;
    i += name.size();
    while (i < unquoted.size() && unquoted[i] == ' ') ++i;
    return i < unquoted.size() && unquoted[i] == '=';
}

}  // namespace

std::string WithoutSpanSwitches(std::string arguments) {
    // Each switch runs from its quotes and '/' to the next switch.
    std::vector<size_t> starts;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != '/' || !StartsSwitch(arguments, i)) continue;
        size_t start = i;
        while (start > 0 && arguments[start - 1] == '"') --start;
        starts.push_back(start);
    }
    std::string kept = arguments.substr(0, starts.empty() ? arguments.size() : starts[0]);
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : arguments.size();
        const std::string piece = arguments.substr(starts[k], end - starts[k]);
        std::string unquoted;
        for (const char c : piece)
            if (c != '"') unquoted += c;
        if (!ReadAs(unquoted, "SpanCdLvl") && !ReadAs(unquoted, "SpanDiskFName1")) kept += piece;
    }
    return kept;
}

std::string YCopyCommandLine(const std::string& yCopyPath, const std::string& argumentText,
                             const std::string& stubPath) {
    // The first of two equal switches wins when they are read: a level the
    // user gave would keep the copy relaunching itself.
    const std::string arguments = WithoutSpanSwitches(argumentText) + " /SpanCdLvl=2 /SpanDiskFName1=\"" + stubPath + ".001\"" +
                                  " /OriginExe=\"" + stubPath + "\"";
    return yCopyPath + " " + Trim(arguments);
}

}  // namespace kv
