#pragma once
// What the agent end-to-end tests share: an agent package made by the
// builder's command line and installed under a folder with blanks, the
// plain agent and its running X_ copy, the run log they share, and kvctl.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "kvpack/cli.h"
#include "kvpack/kvpack.h"
#include "util/win/owners_win.h"
#include "window/private_messages.h"

namespace kv::test::agent {

// A value of an INI file as stored, or "<missing>"; the file's path is
// UTF-8, its sections, keys and values ASCII.
inline std::string IniValue(const std::string& path, const char* section, const char* key) {
    wchar_t buf[512] = {};
    GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"<missing>", buf, 512, Wide(path).c_str());
    return Utf8(buf);
}

constexpr unsigned kStartMs = 30000;   // a stub start under emulation
constexpr unsigned kRunMs = 60000;     // a run that should end on its own
constexpr unsigned kGoneMs = 60000;    // the self-delete batch has done its work
constexpr unsigned kTicksMs = 30000;   // a few one-second ticks, with room to spare
constexpr const char* kAgentName = "Agent.exe";
constexpr const char* kXClass = ".AutoUpdate.X_Agent";
// An update address where nothing listens (the discard port is closed).
constexpr const char* kNoServerUrl = "http://127.0.0.1:9/acme/";
// The product's secret token, carried by the agent package.
constexpr const char* kAgentToken = "acme-agent-token";

// One line of the run log: its prefix (" X " for the X_ copy, three
// blanks for the plain agent) and its message.
struct LogEntry {
    std::string prefix;
    std::string message;
};

// The run log's lines, each checked for the time stamp and thread shape.
inline std::vector<LogEntry> ReadRunLog(const std::string& path) {
    std::vector<LogEntry> entries;
    const std::string text = ReadWholeFile(path);
    const std::regex shape(R"(^\d\d/\d\d/\d\d \d\d:\d\d:\d\d [ 0-9]{4}[0-9]+( X |   ))");
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) break;  // a line still being written
        const std::string line = text.substr(start, end - start);
        std::smatch m;
        if (std::regex_search(line, m, shape)) entries.push_back({m[1].str(), line.substr(size_t(m.length(0)))});
        else ADD_FAILURE() << "run log line of another shape: " << line;
        start = end + 2;
    }
    return entries;
}

// The messages of one side of the log, in order.
inline std::vector<std::string> Messages(const std::vector<LogEntry>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const LogEntry& e : log)
        if (e.prefix == prefix) out.push_back(e.message);
    return out;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// The first line starting with `start`, or an empty text.
inline std::string LineStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& l : lines)
        if (l.compare(0, start.size(), start) == 0) return l;
    return std::string();
}

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A running X_ agent, found by its window: its process is held so that
// its end can be waited for, and ended when a test leaves it running.
class RunningAgent {
public:
    RunningAgent() = default;
    ~RunningAgent() { Stop(); }
    RunningAgent(const RunningAgent&) = delete;
    RunningAgent& operator=(const RunningAgent&) = delete;

    // The X_ window of the class that appears by the deadline.
    bool Find(unsigned deadlineMs) {
        window_ = WaitForTopLevelWindow(kXClass, deadlineMs);
        if (window_ == nullptr) return false;
        GetWindowThreadProcessId(window_, &pid_);
        process_.reset(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid_));
        return static_cast<bool>(process_);
    }
    HWND Window() const { return window_; }
    DWORD Pid() const { return pid_; }
    bool Running() const { return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
    bool WaitEnd(unsigned deadlineMs) const {
        return process_ && WaitForSingleObject(process_.get(), deadlineMs) == WAIT_OBJECT_0;
    }
    // Asks it to end at its next tick; ends the process when it does not.
    void Stop() {
        if (!Running()) return;
        PostMessageA(window_, wm_ShutDown, 0, 0);
        if (!WaitEnd(kRunMs)) {
            TerminateProcess(process_.get(), 1);
            WaitEnd(kRunMs);
        }
    }

private:
    HWND window_ = nullptr;
    DWORD pid_ = 0;
    KernelHandle process_;
};

// A finished run of a program: whether it ended by the deadline, its exit
// code and pid, and (kvctl) what it wrote.
struct Finished {
    bool ended = false;
    uint32_t code = 0xDEADBEEF;
    DWORD pid = 0;
    std::string out, err;
};

class AgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Valid());
        ASSERT_TRUE(receiver_.Ready());
        // Installed as under "Program Files": a path with blanks (under
        // installParent_ when a test names one).
        folder_ = dir_.Path();
        if (!installParent_.empty()) {
            folder_ += "\\" + installParent_;
            ASSERT_TRUE(CreateDirectoryW(Wide(folder_).c_str(), nullptr));
        }
        folder_ += "\\Program Files";
        ASSERT_TRUE(CreateDirectoryW(Wide(folder_).c_str(), nullptr));
        folder_ += "\\Acme Agent";
        ASSERT_TRUE(CreateDirectoryW(Wide(folder_).c_str(), nullptr));
        BuildAgent("first version\r\n");
    }

    void TearDown() override {
        // A plain agent still waiting out its /WAIT= (a restart) would make
        // its X_ copy in the next test: it ends first.
        EndProcesses(ProcessesNamed(kAgentName), kRunMs);
        // Every copy this test left running ends, and its file goes.
        for (int i = 0; i < 4 && FindWindowA(kXClass, nullptr) != nullptr; ++i) {
            RunningAgent left;
            if (left.Find(0)) left.Stop();
        }
        EXPECT_EQ(FindWindowA(kXClass, nullptr), nullptr);
        WaitUntil(kGoneMs, [&] { return !FileExists(XPath()); });
    }

    std::string AgentPath() const { return folder_ + "\\" + kAgentName; }
    std::string XPath() const { return folder_ + "\\X_" + kAgentName; }
    std::string LogPath() const { return folder_ + "\\X_Agent.log"; }
    std::string OriginalPath() const { return folder_ + "\\acme.original"; }
    std::string InfoPath() const { return folder_ + "\\acme.info"; }

    // The agent package, as the builder's command line makes it; `content`
    // tells two builds apart. The default update address has no server.
    void BuildAgent(const std::string& content, const std::string& updateUrl = kNoServerUrl) {
        const std::string readme = dir_.File("readme.txt");
        ASSERT_TRUE(WriteWholeFile(readme, content));
        // Built in the test's folder and copied in: the builder's file
        // calls take 8-bit paths.
        const std::string built = dir_.File("agent.built");
        const std::vector<std::string> args = {
            "--stub", StubPath(), "--out", built, "--auto-update-program", "--agent-exe", kAgentName,
            "--agent-log", "--info-file", "acme.info", "--update-url", updateUrl, "--update-token", kAgentToken,
            readme};
        pack::PackageSpec spec;
        std::string error;
        ASSERT_EQ(pack::ParseArguments(args, spec, error), pack::CliResult::Build) << error;
        ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
        ASSERT_TRUE(CopyFileTo(built, AgentPath()));
    }

    // Starts the plain agent as the product's shortcut would.
    bool StartPlain(ChildProcess& p, const std::string& args) {
        return p.Start(QuoteArg(AgentPath()) + (args.empty() ? "" : " " + args), folder_);
    }

    // Runs the plain agent to its end.
    Finished RunPlain(const std::string& args, unsigned deadlineMs = kRunMs) {
        Finished f;
        ChildProcess p;
        if (!StartPlain(p, args)) return f;
        f.pid = p.Pid();
        f.ended = p.Wait(deadlineMs) && p.ExitCode(f.code);
        return f;
    }

    // Starts the plain agent without arguments and finds its X_ copy.
    bool StartCopy(RunningAgent& agent) {
        const Finished plain = RunPlain("");
        return plain.ended && agent.Find(kStartMs);
    }

    std::string KvctlCommand(const std::string& args) const { return QuoteArg(ToolPath("kvctl")) + " " + args; }

    // Runs kvctl to its end and keeps what it wrote.
    Finished Kvctl(const std::string& args) {
        Finished f;
        ChildProcess p;
        const std::string out = dir_.File("kvctl.out"), err = dir_.File("kvctl.err");
        if (!p.StartWithOutput(KvctlCommand(args), dir_.Path(), out, err)) return f;
        f.pid = p.Pid();
        f.ended = p.Wait(kRunMs) && p.ExitCode(f.code);
        f.out = ReadWholeFile(out);
        f.err = ReadWholeFile(err);
        return f;
    }

    // Trace lines of one process, as the receiver got them.
    std::string TraceOf(DWORD pid) const {
        std::string text;
        const std::string mark = std::to_string(pid) + " ";
        for (const std::string& line : receiver_.Lines())
            if (line.compare(0, mark.size(), mark) == 0) text += line + "\n";
        return text;
    }

    TempDir dir_;
    TraceReceiver receiver_;
    // A folder (UTF-8) between the test's folder and "Program Files"; set
    // by a test's constructor.
    std::string installParent_;
    std::string folder_;
};

}  // namespace kv::test::agent
