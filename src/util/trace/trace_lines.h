#pragma once
// The two fixed-shape trace lines and their formatters.
#include <string>

namespace kv {

// "[a]  [b]  [c]  [d]".
std::string FormatTraceFields(const std::string& a, const std::string& b,
                              const std::string& c, const std::string& d);
// " --- where[ --- extra] --- message".
std::string FormatTraceException(const std::string& message, const std::string& where,
                                 const std::string& extra);
// Write the formatted line above as one trace line. TraceException is how
// a step that failed says so: `message` is what went wrong.
void TraceFields(const std::string& a, const std::string& b, const std::string& c,
                 const std::string& d);
void TraceException(const std::string& message, const std::string& where, const std::string& extra);

}  // namespace kv
