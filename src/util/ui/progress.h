#pragma once
// The progress callback: the setup forwards the unpacker's progress to it
// and the download progress does too; the stub main window implements it
// for its two progress bars.
#include <cstdint>
#include <string>

namespace kv {

// What one call reports.
constexpr int32_t ProgressSetUp = 0;  // start or reset: range, position, step
constexpr int32_t ProgressStep = 1;   // one unit done; `step` units when above 1

// (kind, range low, range high, position, step, text). A step report with
// `step` above 1 stands for that many single steps in a row, each as one
// report would move the bar (a transfer reports its chunks so, at most
// about twenty times a second).
using TProgBarShowProc = void (*)(int32_t kind, int32_t rangeLow, int32_t rangeHigh, int32_t position,
                                  int32_t step, const std::string& text);

}  // namespace kv
