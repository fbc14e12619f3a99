// Holds the desktop of a test prefix while a test run uses it. Wine ends
// a desktop's window process about a second after the desktop's last user
// has gone, and the next program that needs a window starts a new one,
// which then holds that program's standard handles (the test runner waits
// for their end) and which, when several programs start at once, may be
// started several times over, the copies waiting on each other for good.
// While this program runs, the desktop always has a user.
// Argument: how many seconds to hold it (at most a day).
#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, int) {
    constexpr unsigned long kMostSeconds = 24 * 60 * 60;
    const unsigned long seconds = std::strtoul(cmdLine, nullptr, 10);
    if (seconds == 0 || seconds > kMostSeconds) return 2;
    // The first window call makes this thread a user of the desktop.
    if (GetDesktopWindow() == nullptr) return 1;
    Sleep(DWORD(seconds * 1000));
    return 0;
}
