#pragma once
// The inform dialog's layout as a user sees it, for the dialog tests and
// the agent's end-to-end tests: the page at (3, 0) filling the client area
// less the 43-pixel band, the button 160 x 25 centred 33 pixels above the
// bottom; and a resize that waits until the dialog has re-placed them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "harness/ui_automation.h"

namespace kv::test {

// The child's window rectangle in the parent's client coordinates.
inline RECT ClientRectOf(HWND parent, HWND child) {
    const WindowFacts p = ReadWindowFacts(parent);
    RECT r = ReadWindowFacts(child).window;
    OffsetRect(&r, -p.clientOrigin.x, -p.clientOrigin.y);
    return r;
}

inline void ExpectInformLayout(HWND dialog, bool withButton) {
    const WindowFacts f = ReadWindowFacts(dialog);
    const int cw = f.client.right;
    const int ch = f.client.bottom;
    const HWND pageWindow = FindChildOfClass(dialog, "RICHEDIT");
    ASSERT_NE(pageWindow, nullptr);
    const RECT page = ClientRectOf(dialog, pageWindow);
    EXPECT_EQ(page.left, 3);
    EXPECT_EQ(page.top, 0);
    EXPECT_EQ(Width(page), cw - 3);
    EXPECT_EQ(Height(page), withButton ? ch - 43 : ch);
    const std::vector<ButtonInfo> buttons = ListButtons(dialog);
    if (!withButton) {
        EXPECT_TRUE(buttons.empty());
        return;
    }
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].client.left, (cw - 160) / 2);
    EXPECT_EQ(buttons[0].client.top, ch - 33);
    EXPECT_EQ(Width(buttons[0].client), 160);
    EXPECT_EQ(Height(buttons[0].client), 25);
    EXPECT_TRUE(IsWindowVisible(buttons[0].window));
}

// Sizes the dialog (of any process) and waits until its thread has
// re-placed the page; false at the deadline.
inline bool ResizeInformDialog(HWND dialog, int width, int height, unsigned deadlineMs) {
    if (!SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) return false;
    return WaitUntil(deadlineMs, [&] {
        const WindowFacts f = ReadWindowFacts(dialog);
        const HWND page = FindChildOfClass(dialog, "RICHEDIT");
        return page != nullptr && Width(f.window) == width && Height(f.window) == height &&
               Width(ClientRectOf(dialog, page)) == f.client.right - 3;
    });
}

// Each size in turn, the layout checked after each.
inline void ResizeAndCheckInformLayout(HWND dialog, bool withButton, unsigned deadlineMs) {
    const int sizes[][2] = {{500, 400}, {300, 250}, {801, 601}, {240, 200}, {361, 151}, {640, 480}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        EXPECT_TRUE(ResizeInformDialog(dialog, s[0], s[1], deadlineMs));
        ExpectInformLayout(dialog, withButton);
    }
}

}  // namespace kv::test
