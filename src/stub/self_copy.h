#pragma once
// The self-copies: the X_ copy of the plain agent and the Y_ copy of a
// multi-disk setup.

namespace kv {

// Plain agent: unless an X_ agent runs and no restart ("/_ZZ=99") is
// asked for, waits "/WAIT=" seconds, writes the X_ copy beside itself
// (a failed copy starts the old file), starts it hidden with the
// "/TRANSIENT=" and "/DELAY=" pieces, and, when there are requests to
// forward, waits up to 3 s for the copy's main window.
void CreateAndRun_X_Exe();
// Multi-disk setup: copies itself into the temp folder as Y_ and starts
// the copy on the first disk file.
void RunSpanRelaunch();

}  // namespace kv
