#pragma once
// AutoPlay suppression while a multi-disk setup waits for its next disk.

namespace kv {

// On: registers "QueryCancelAutoPlay" and keeps its identifier, which the
// main window and the message box then answer with 1 (so that inserting
// the next disk does not start AutoPlay). Off: the identifier becomes 0.
void SetAutoPlayCancel(bool on);
// The kept identifier; 0 while cancelling is off.
unsigned AutoPlayCancelMessage();

}  // namespace kv
