#pragma once
// Control of a running X_ agent through private window messages.

namespace kv {

// Plain agent: forwards the command-line requests ("/STOP=", "/WM_MSG=",
// "/TEST=") to the X_ copy's main window, found through the process
// list; messages for a copy that does not run are dropped. Then applies
// "/TRANSIENTx=". True when any request was posted.
bool HandleParamOK(bool xExeIsRunning);

// Applies the override list of "/TRANSIENTx=" when given and logs the
// entries it leaves. The X_ copy does so at its start, so that the
// settings of a restarted agent survive the restart.
void ApplyTransientSwitch();

}  // namespace kv
