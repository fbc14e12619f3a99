#include "stub/x_copy.h"

#include "util/text/path_text.h"
#include "util/text/text_utils.h"

namespace kv {

std::string XCopyPath(const std::string& plainAgentPath) {
    std::string path = ExtractFilePath(plainAgentPath);
    path.append("X_").append(ExtractFileName(plainAgentPath));
    return path;
}

std::string XCopyArguments(const std::string& transient, const std::string& delay) {
    std::string arguments;
    if (!transient.empty()) arguments = Concat({" /TRANSIENTx=", transient});
    if (!delay.empty()) arguments += Concat({" /SleepX=", delay});
    return arguments;
}

std::string XCopyCommandLine(const std::string& xCopyPath, const std::string& arguments) {
    // Quoted: the agent is installed under folders with blanks, and other
    // readers of the copy's command line split it at blanks.
    std::string line = "\"";
    line.append(xCopyPath).append("\"").append(arguments);
    return line;
}

}  // namespace kv
