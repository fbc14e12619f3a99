#pragma once
// The roles that run inside the main window: the setup flow (its first
// tick) and the agent (every tick).

namespace kv {

// Sets the window's hooks for the running package: the timer runs the
// setup flow or the agent's tick, the teardown releases the Internet
// library, the private messages reach the agent control. The setup flow
// and the agent's update cycle own their temporary folders: a closed
// window leaves them to their owners.
void InstallMainWindowHooks();

// Installs the hooks and runs the main window with the running package's
// caption, layout and dialog font; an agent first applies its
// "/TRANSIENTx=" override list.
void RunStubMainWindow();

}  // namespace kv
