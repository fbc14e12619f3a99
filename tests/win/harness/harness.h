#pragma once
// The Windows test harness: what the tests under Wine use besides
// GoogleTest. Namespace kv::test. Every wait takes a deadline in ms.
//
// Trace viewer stand-in (trace_receiver.h)
//   TraceReceiver r;             own thread, ".KDebug." window (unique title),
//                                created before the constructor returns
//   r.Ready()                    the window exists
//   r.Text()                     all text received, in order
//   r.Messages()                 one entry per ".K_DebugMsg." message
//   r.Lines()                    Text() split into lines (CR LF or LF)
//   r.WaitFor(sub, ms)           true once Text() contains sub
//   r.Clear()                    forget what was received
//   r.HoldAt(sub, ms), r.WaitHeld(ms), r.Release()
//                                keep the sender of the message that brings
//                                sub waiting in its SendMessage (at most ms)
//   Only one ".KDebug." window should exist at a time: a stub sends to the
//   first it finds.
//
// Paths (paths.h)
//   WinPath("/a/b")              "Z:\a\b"
//   BuildDir(), SourceDir()      the Win32 build folder, the sources
//   StubPath()                   <build>\src\stub.exe
//   ToolPath("kvtrace")          <build>\tools\win\kvtrace\kvtrace.exe
//   TempDir d;                   fresh folder under the Windows temp folder,
//     d.Path(), d.File(name)     removed with its contents at the end
//     d.Keep()                   unless kept
//   RemoveTree(path)             links inside are removed, never entered
//
// Paths in any letters (wide_text.h): the tests hold paths in UTF-8, as
// the program does, and the harness reaches the system through its wide
// calls. Wide(utf8), Utf8(wide), IsAscii(text), ShortPath(path),
// LongPath(path).
//
// Host links (host_links.h): under Wine, links are the host's symbolic links
//   MakeHostLink(link, target[, ms])   a link to a folder shows with
//                                FILE_ATTRIBUTE_REPARSE_POINT
//   RemoveHostLink(link[, ms])   the link itself (Wine's own calls would
//                                delete or move its target)
//
// Processes and windows (process.h)
//   QuoteArg(arg)                one argument, quoted for CreateProcess
//   ChildProcess p;              p.Start(cmd, dir), p.Wait(ms), p.Running(),
//                                p.StartWithOutput(cmd, dir, out, err) (the
//                                standard output and error into files),
//                                p.ExitCode(code), p.Pid(), p.Terminate();
//                                terminated on destruction if still running
//   RunProcess(cmd, dir, ms, code)   start, wait, exit code
//   FindTopWindow(cls, ms[, title])  polls until the window appears
//
// Files (files.h)
//   ReadWholeFile(path[, bytes]), WriteWholeFile(path, bytes),
//   CopyFileTo(from, to), FileExists(path), WaitForFile(path, ms),
//   ListFolder(path)             the names in it, sorted
//
// Test product record (product_record.h; tools/win/testproduct/README.md)
//   ReadProductEvents(path)      every complete "Event|pid=N|k=v|..." line
//   EventsOf(events, pid)        one process's lines; e.Get(key)
//   EventSummary(events)         "Start Close:ignored Quit:accepted End:quit"
//
// Web handler stand-in (web_handler.h)
//   WebHandler h(record)         http and https open with the test product,
//                                which records the address; put back at the end
//   HandlerStarts(record, n, ms) the handler's command lines, once n are there
//   ProcessesNamed(name), EndProcesses(pids, ms)
//
// Test mode (test_mode_values.h): TestModeValues v([root,] mode, date,
//   folder) under the user's or the machine's key (by default where an
//   agent of this process's token reads: the machine's when elevated);
//   TodayTestModeDay(), TestModeDay(t); ProcessIdIsElevated(pid).
//
// Deadline (deadline.h): Deadline d(ms); d.Passed(); d.RemainingMs().
//
// Environment (env_override.h): EnvOverride e("TMP", folder); the old
//   value (or its absence) comes back when e goes.
//
// UI automation (ui_automation.h); works across processes unless noted
//   WaitForTopLevelWindow(cls, ms[, pid])   first top-level window of the
//                                class (of that process); null at deadline
//   TopLevelWindows(cls[, pid]), WaitForWindowGone(w, ms),
//   WaitUntil(ms, condition)     polls every 10 ms
//   FindChildOfClass(w, cls), ClassNameOf(w), FocusOf(w) (focus of w's thread)
//   SendWithin(w, msg, wp, lp, result)   SendMessage with a 10 s limit
//   ControlText(w)               WM_GETTEXT: static, edit, Rich Edit
//   ReadWindowFacts(w)           window rect (screen), client rect, client
//                                origin (screen), style, ex-style, owner,
//                                enabled, visible; Width(r), Height(r)
//   ListButtons(w)               "Button" children left to right: caption,
//                                rect in w's client and in screen
//                                coordinates, style, isDefault
//   ReadProgress(bar, state)     PBM_GETRANGE low/high, PBM_GETPOS
//   RichEditCharFormat(edit, from, to, fmt)   format of a selection
//                                (same process only)
//   ClickButton(w)               button down/up posted at the centre
//   PressKey(w, vk)              key down/up at the focus of w's thread
//   PressAltChar(w, ch)          WM_SYSCHAR (Alt+ch) at that focus
//   CloseTopLevelWindows(cls, pid, ms)   WM_CLOSE to each, wait until gone:
//                                teardown, so that no test leaves a box open
//
// Inform dialog layout (inform_layout.h; include it where needed)
//   ExpectInformLayout(w, withButton)   page at (3, 0) filling the client
//                                area less the 43-pixel band, button
//                                160 x 25 centred 33 px above the bottom
//   ResizeInformDialog(w, cx, cy, ms)   resized and re-laid out by the deadline
//   ResizeAndCheckInformLayout(w, withButton, ms)   several sizes, each checked
//
// Test HTTP(S) server (http_server.h; the server is tests/servers/kvhttpd.py)
//   HttpServer s(kind[, lifetime_s]);  Http, Https (the test authority,
//                                installed into the prefix on first use) or
//                                HttpsUntrusted; stopped on destruction
//   s.Ready(), s.Failure()       started, or why not (with the server's log)
//   s.BaseUrl(), s.Url(path)     "http://127.0.0.1:PORT/", "https://localhost:PORT/"
//   s.Folder(), s.AddFile(path, bytes)   the served folder
//   s.SetRule(path, HttpRule)    status, no length, Last-Modified, HTML 404
//                                page, early close, trickle
//   s.Count(path[, method]), s.Requests(), s.Reset(), s.Stop(ms), s.Log()
//   UnixPath(winPath) (paths.h)  the host path Wine maps a Windows path to
//   Loopback HTTP client for the control port (loopback_http.h)
//
// Decoy (decoy.h): Decoy d(path) plants a copy of tests/win/decoy at
//   path (the prefix of a path with blanks, a tool's name beside a
//   program); d.Ran(), d.Runs() tell whether and how it was started.
//
// Worker thread (worker_thread.h): WorkerThread t(fn); t.Wait(ms); the
//   destructor waits (bounded) and ends the thread if it still runs. Runs
//   a modal box while the test thread drives it.
#include "harness/deadline.h"
#include "harness/decoy.h"
#include "harness/env_override.h"
#include "harness/files.h"
#include "harness/host_links.h"
#include "harness/http_server.h"
#include "harness/paths.h"
#include "harness/process.h"
#include "harness/test_mode_values.h"
#include "harness/trace_receiver.h"
#include "harness/ui_automation.h"
#include "harness/web_handler.h"
#include "harness/wide_text.h"
#include "harness/worker_thread.h"
