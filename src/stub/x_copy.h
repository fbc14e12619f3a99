#pragma once
// The X_ copy of the plain agent: where it goes and what it is told are
// text rules; the copy and the start are Win32 (x_copy_win.cpp).
#include <string>

namespace kv {

// The plain agent's folder + "X_" + its file name.
std::string XCopyPath(const std::string& plainAgentPath);

// What the X_ copy is given: " /TRANSIENTx=" + the "/TRANSIENT=" list
// when there is one, then " /SleepX=" + the "/DELAY=" value when there is
// one. Both pieces travel together, so that a restarted agent keeps its
// override list and its delay.
std::string XCopyArguments(const std::string& transient, const std::string& delay);

// The quoted X_ file followed by the arguments.
std::string XCopyCommandLine(const std::string& xCopyPath, const std::string& arguments);

// How long the plain agent waits for the copy's main window before it
// forwards its requests, and how often it looks.
constexpr unsigned XCopyWindowWaitMs = 3000;
constexpr unsigned XCopyWindowPollMs = 200;

// Plain agent: unless an X_ agent runs and no restart ("/_ZZ=99") is
// asked for, waits "/WAIT=" seconds, writes the X_ copy beside itself
// (a failed copy starts the old file), starts it hidden with the
// "/TRANSIENT=" and "/DELAY=" pieces, and, when there are requests to
// forward, waits up to 3 s for the copy's main window.
void CreateAndRun_X_Exe();

}  // namespace kv
