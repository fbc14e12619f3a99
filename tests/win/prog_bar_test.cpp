// The download progress on the shipped platform: the progress line through
// this C library's number conversion, and the process's one progress
// forwarder pumping this thread's messages around each event.
#include <gtest/gtest.h>

#include <string>

#include "fresh_process.h"
#include "inet/bytes_rate.h"
#include "inet/prog_bar.h"

namespace {

using namespace kv::test;

constexpr UINT kProbe = WM_APP + 11;

TEST(ProgressLineWin, SameTextAsOnTheHost) {
    struct Case {
        uint32_t total;
        int32_t done;
        std::string expected;
    } cases[] = {
        {50, 5, "5/50 BytesArr"},
        {10485760, 1536, "1.5/10,240.0 KB"},
        {10485760, 12000000, "11,718.8/10,240.0 KB"},
        {10485760, 1280, "1.2/10,240.0 KB"},
        {1048576, 1048575, "1,024.0/1,024.0 KB"},
        {4294967295u, 1048576, "1.0/-0.0 MB"},
        {2147483647u, 1073741824, "1,024.0/2,048.0 MB"},
    };
    for (const Case& c : cases) {
        kv::TBytesRate r = kv::TBytesRate::ForDownload(c.total);
        EXPECT_EQ(r.ProgressText(static_cast<int32_t>(c.total), c.done, 8192, 10000), c.expected);
    }
    kv::TBytesRate r(true, false);
    for (uint32_t tick = 10000; tick < 10400; tick += 100) r.RateText(8192, tick);
    EXPECT_EQ(r.ProgressText(10485760, 40960, 1024, 10901), "40.0/10,240.0 KB   -   27.75 KB/Sec");
}

// A hidden window that counts the probes that reach it.
int g_probes = 0;
int g_probesSeenByShow = -1;
int g_secondShowCalls = 0;
HWND g_window = nullptr;

LRESULT CALLBACK ProbeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kProbe) {
        ++g_probes;
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

// Notes what had been dispatched when it ran, and posts one more probe.
void FirstShow(int32_t, int32_t, int32_t, int32_t, int32_t, const std::string&) {
    g_probesSeenByShow = g_probes;
    PostMessageA(g_window, kProbe, 0, 0);
}

void SecondShow(int32_t, int32_t, int32_t, int32_t, int32_t, const std::string&) { ++g_secondShowCalls; }

// The shared bar is made once per process: checked in a fresh one.
TEST(SharedProgBarFresh, OneBarThatPumpsAroundEachEvent) {
    if (!InFreshRun("SharedProgBarFresh")) GTEST_SKIP() << "runs in a fresh process of SharedProgBar";
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ProbeProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "kvProgBarTestWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    g_window = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ASSERT_NE(g_window, nullptr);

    kv::TProgBar& bar = kv::SharedProgBar(FirstShow);
    EXPECT_EQ(&kv::SharedProgBar(SecondShow), &bar);

    ASSERT_TRUE(PostMessageA(g_window, kProbe, 0, 0));
    bar.StepIt("8/80 BytesArr");
    EXPECT_EQ(g_probesSeenByShow, 1);  // dispatched before the call
    EXPECT_EQ(g_probes, 2);            // and after it
    EXPECT_EQ(g_secondShowCalls, 0);   // the first caller's callback stays

    ASSERT_TRUE(PostMessageA(g_window, kProbe, 0, 0));
    g_probesSeenByShow = -1;
    bar.SetCaption("setup.exe");
    EXPECT_EQ(g_probes, 3);
    EXPECT_EQ(g_probesSeenByShow, -1);  // no callback for a caption
    DestroyWindow(g_window);
}

TEST(SharedProgBar, OneBarThatPumpsAroundEachEvent) {
    EXPECT_TRUE(RunSuiteInFreshProcess("SharedProgBarFresh", 60000));
}

}  // namespace
