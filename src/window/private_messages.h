#pragma once
// Every private window message of the stub, numbered from WM_USER (1024),
// with the notifications a running agent posts to its listener and the
// command codes of wm_AgentMsg. Other programs and the plain agent post
// the messages to the main window of a running X_ agent; the numbers are
// part of the agent's outside interface. Registered messages are looked
// up by name and are not numbered here: "QueryCancelAutoPlay"
// (util/ui/autoplay.h) and the trace viewer's (util/trace/trace_protocol.h).
#include <cstdint>

namespace kv {

constexpr uint32_t kWmUser = 0x0400;

// ---- Messages to the agent's main window --------------------------------

// wParam: the new shutdown countdown (ticks until the agent quits; 0 =
// at the next tick); lParam 0. Posted by "/STOP=" of the plain agent and
// by other programs; default processing follows.
constexpr uint32_t wm_ShutDown = kWmUser + 99;   // 1123
// wParam: listener window handle; lParam: listener message number (0:0
// silences the notifications). Posted by "/WM_MSG=" and by listeners,
// which are then told 50 and 51 below; default processing follows.
constexpr uint32_t wm_LocalMsg = kWmUser + 100;  // 1124
// wParam: command code (below); lParam: its argument. Result: the
// command's value (0 for writes and unknown codes); no default
// processing. Sent by other programs that want the result; the stub
// itself only posts it ("/TEST=").
constexpr uint32_t wm_AgentMsg = kWmUser + 101;  // 1125

// ---- Notifications: the listener message, posted by the agent ------------
// wParam is the notification, lParam its value.

// The value of a notification that brackets a step.
constexpr int32_t NotifyBefore = 1;
constexpr int32_t NotifyAfter = 2;

// lParam 1 before, 2 after the agent fetches the update information file.
constexpr int32_t NotifyInfoDownload = 40;
// lParam 1 before, 2 after it fetches the update setup or the inform file.
constexpr int32_t NotifyFileDownload = 41;
// lParam 1 before, 2 after the update setup is unpacked and run.
constexpr int32_t NotifyUpdateRun = 42;
// lParam 0: the agent's main window loop has ended.
constexpr int32_t NotifyLoopEnded = 43;
// lParam: the agent's main window handle; right after a registration.
constexpr int32_t NotifyRegistered = 50;
// lParam: 1125, the number of wm_AgentMsg; right after 50.
constexpr int32_t NotifyCommandMessage = 51;

// ---- wm_AgentMsg command codes ----------------------------------------------
// Reads return the value; writes take the argument and return 0. Every
// code not listed does nothing and returns 0.

constexpr uint32_t AgentCmdVersionOriginal = 4;        // read
constexpr uint32_t AgentCmdVersionNew = 5;             // read
constexpr uint32_t AgentCmdActivity = 7;               // read: 0 idle .. 3 updating
constexpr uint32_t AgentCmdProbeInterval = 8;          // read
constexpr uint32_t AgentCmdReAskInterval = 9;          // read
constexpr uint32_t AgentCmdProbeLast = 10;             // read (a time)
constexpr uint32_t AgentCmdReAskLast = 11;             // read (a time)
constexpr uint32_t AgentCmdSetProbeInterval = 12;      // write
constexpr uint32_t AgentCmdSetReAskInterval = 13;      // write
constexpr uint32_t AgentCmdSetProbeLast = 14;          // write, with its readable twin
constexpr uint32_t AgentCmdSetReAskLast = 15;          // write, with its readable twin
constexpr uint32_t AgentCmdRolloutBucket = 19;         // read: the stored rollout bucket; -1: none yet
constexpr uint32_t AgentCmdFirstOverride = 20;         // 20..25: override entries 0..5
constexpr uint32_t AgentCmdLastOverride = 25;
constexpr uint32_t AgentCmdShutDown = 30;              // the shutdown countdown
constexpr uint32_t AgentCmdCheckNow = 31;              // a check; argument 2: a requested test cycle
constexpr uint32_t AgentCmdInfoFileOnly = 32;          // one fetch of the information file
// The probe schedule (autoupdate/probe_schedule.h), reads:
constexpr uint32_t AgentCmdNextProbe = 35;             // the next timed probe (a time; 0: none)
constexpr uint32_t AgentCmdNextProbeReason = 36;       // why then (ProbeReason)
constexpr uint32_t AgentCmdProbeFailures = 37;         // failed probes in a row
constexpr uint32_t AgentCmdProbeOffset = 38;           // the drawn offset, millionths of the interval
constexpr uint32_t AgentCmdProbeNotBefore = 39;        // no timed probe before (a time; 0: none)

}  // namespace kv
