#pragma once
// The main window's two progress bars, driven through the progress
// callback.
#include <cstdint>
#include <string>

namespace kv {

// The progress callback of the two bars (a TProgBarShowProc). Kind 0
// sets the main bar's range to 0..low 16 bits of `rangeHigh`, its
// position and step, and resets the activity bar to 0..5 at 0; kind 1
// steps the main bar and moves the activity bar on through 1..5, 0 (the
// count lives for the process, kind 0 does not reset it). The range low
// and the text are not used; other kinds do nothing.
void MainProgress(int32_t kind, int32_t rangeLow, int32_t rangeHigh, int32_t position, int32_t step,
                  const std::string& text);

// The main bar emptied, with `steps` steps of one (kind 0).
void ResetMainProgress(int32_t steps);
// The main bar one step on (kind 1).
void StepMainProgress();

}  // namespace kv
