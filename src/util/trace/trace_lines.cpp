// The two fixed-shape trace lines.
#include "util/trace/trace_channel.h"
#include "util/trace/trace_lines.h"

namespace kv {

std::string FormatTraceFields(const std::string& a, const std::string& b,
                              const std::string& c, const std::string& d) {
    // Empty fields keep their brackets: ("x", "", "y", "z") gives "[x]  []  [y]  [z]".
    return "[" + a + "]  [" + b + "]  [" + c + "]  [" + d + "]";
}

std::string FormatTraceException(const std::string& message, const std::string& where,
                                 const std::string& extra) {
    // With where "Copy" and message "denied", an empty extra gives " --- Copy --- denied" and
    // extra "a.txt" gives " --- Copy --- a.txt --- denied".
    std::string line = " --- " + where;
    if (!extra.empty()) line += " --- " + extra;
    return line + " --- " + message;
}

void TraceFields(const std::string& a, const std::string& b, const std::string& c,
                 const std::string& d) {
    // TraceLine adds CR LF and flushes, so the line reaches the chunk sender at once.
    TraceLine(FormatTraceFields(a, b, c, d));
}

void TraceException(const std::string& message, const std::string& where, const std::string& extra) {
    TraceLine(FormatTraceException(message, where, extra));
}

}  // namespace kv
