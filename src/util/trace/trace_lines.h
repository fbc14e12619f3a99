#pragma once
// The two fixed-shape trace lines and their formatters.
#include <exception>
#include <string>

namespace kv {

// "[a]  [b]  [c]  [d]".
std::string FormatTraceFields(const std::string& a, const std::string& b,
                              const std::string& c, const std::string& d);
// " --- where[ --- extra] --- message".
std::string FormatTraceException(const std::string& message, const std::string& where,
                                 const std::string& extra);
// Write the formatted line above as one trace line.
void TraceFields(const std::string& a, const std::string& b, const std::string& c,
                 const std::string& d);
void TraceException(const std::exception& e, const std::string& where, const std::string& extra);

// The one way to catch where nothing may unwind any further (a window
// procedure, a thread's entry, a step that must not end its caller):
//     catch (...) { TraceCaught("Where", extra); ... }
// Traces the exception being handled as TraceException does; one that is
// no std::exception as "unknown exception". Only inside a catch block.
void TraceCaught(const std::string& where, const std::string& extra);

}  // namespace kv
