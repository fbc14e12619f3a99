#pragma once
// The stub main window: caption, icon, status line, two progress bars,
// the one-second timer and the stub's only message loop. One window per
// process; its handles (main_window_win.h) stay readable for the whole
// run (null until it is created and after it is gone). Main thread only.
#include <cstdint>
#include <string>

namespace kv {

// Timer 1 of the main window: its first tick starts the setup flow, every
// tick drives an agent.
constexpr uintptr_t MainTimerId = 1;
constexpr unsigned MainTimerPeriodMs = 1000;
constexpr const char* DefaultMainCaption = "Kavrix Installation Suite";

// What the window does on its own events, set by the role that runs it:
// the window knows nothing of setups or agents. A null entry does nothing.
struct MainWindowHooks {
    void (*onTimer)() = nullptr;     // every tick of timer 1
    void (*onTeardown)() = nullptr;  // after the loop, before the listener hears of its end
    // The three private messages (private_messages.h); the result is the
    // message's result.
    intptr_t (*onPrivateMessage)(uint32_t message, uintptr_t wParam, intptr_t lParam) = nullptr;
};
void SetMainWindowHooks(const MainWindowHooks& hooks);

// The first step of RunMainWindow: "/SleepX=n" with n >= 0 sets the
// agent's timer count to -n (the agent's first cycle waits n more ticks);
// a negative or missing value leaves the count alone.
void ApplySleepSwitch();

// What the window takes from the package: the caption (language text
// "s0"), the character set that decides the right-to-left layout, and the
// dialog font that the message boxes of the run use.
struct MainWindowLook {
    std::string caption = DefaultMainCaption;
    int charset = 0;
    std::string fontName = "Tahoma";
    int fontSize = 8;
};

// Registers the class, creates the hidden window, runs the loop until it
// ends, then tears down (timer, abort flag, the teardown hook, the
// listener's notification). Called once per process, hooks set first.
// False when the window or its timer could not be made: nothing ran, and
// `failure` says what and why (the caller tells the user).
bool RunMainWindow(const std::string& className, const MainWindowLook& look, std::string& failure);

// Runs the loop: until the quit message, or until a dispatched message
// has ended it (the window was destroyed).
void RunMainLoop();

// True once the window has gone (its second close, or a quit that reached
// it) until a new one is created: the run is ending, and a long
// operation stops at its next safe point (the extraction after the
// current entry) and starts nothing new.
bool MainWindowEnded();

// The setup flow shows the window for a foreground operation and hides it
// once the engine runs; the activity bar shows when the package asks.
void ShowMainWindow();
void HideMainWindow();
void ShowActivityBar();

}  // namespace kv
