// An installed product updated end to end under Wine: the agent finds the
// update on the test server, asks as configured (answered by clicking),
// downloads it, shuts the running product down by each method, runs the
// update setup through the test engine (which installs version 2 and the
// new agent), records the new version, starts the product again and
// restarts itself through its plain program. Then the paths where less
// happens: declined, failed, not running, never shut down, a wrong token,
// a requested check and the test mode's folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "update_e2e.h"

namespace kv::test::update {
namespace {

const std::vector<std::string> kDownloadQuestion = {"A new version of Acme Writer is ready.", "Download it now?"};
const std::vector<std::string> kInstallQuestion = {"Install Acme Writer now?"};
const std::vector<std::string> kCloseRequest = {"Please close Acme Writer.exe to go on."};
const std::vector<std::string> kFinishQuestion = {"Acme Writer has been updated.", "Start it again?"};
const std::vector<std::string> kFinishNotice = {"Acme Writer has been updated."};

// The single complete run of the engine's record (a failure otherwise).
EngineRun OnlyEngineRun(const std::string& path) {
    const std::vector<EngineRun> runs = ReadEngineRuns(path);
    EXPECT_EQ(runs.size(), 1u) << ReadWholeFile(path);
    if (runs.empty()) return EngineRun();
    EXPECT_TRUE(runs[0].complete);
    return runs[0];
}

// Index of the first log entry at or after `from` with that prefix and a
// message starting with `start`; the log's size when there is none.
size_t FindEntry(const std::vector<LogEntry>& log, size_t from, const std::string& prefix, const std::string& start) {
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].prefix == prefix && log[i].message.compare(0, start.size(), start) == 0) return i;
    return log.size();
}

struct MethodCase {
    const char* name;
    const char* method;
    const char* productArgs;  // how the product resists
    int closeBoxes;           // boxes of the message-box method the user answers
    const char* firstRun;     // the record of version 1
};

class ShutDownMethods : public UpdateTest, public ::testing::WithParamInterface<MethodCase> {};

// The whole road of an update, once per shut-down method.
TEST_P(ShutDownMethods, UpdateRunsFromTheCheckToTheRestartedProductAndAgent) {
    const MethodCase& c = GetParam();
    WriteOriginal();
    WriteProductArgs(c.productArgs);
    UpdateInfo u;
    u.method = c.method;
    // The engine notes whether the product's window is still there.
    ServeUpdate(u, BuildUpdate(InstallSwitch() + " /TE_WINDOWCLASS=" + kProductClass));
    const std::string agentBefore = ReadWholeFile(AgentPath());
    StartProduct();
    RunningAgent agent;
    StartAgent(agent);
    const std::string tempFolder = setup::SetupFolderOf(XPath());
    ASSERT_TRUE(Watch());

    // The listener is there: now a timed probe, once after the start.
    WriteOriginal(0);
    AnswerBox(agent, kDownloadQuestion, "&Yes");
    AnswerBox(agent, kInstallQuestion, "&Yes");
    for (int n = 1; n <= c.closeBoxes; ++n) {
        // The user answers once the product has seen the box; the last
        // box once the product has gone, so that the agent's look after
        // the answer finds it gone.
        ASSERT_TRUE(WaitUntil(kBoxMs, [&] {
            return ReadWholeFile(ProductRecord()).find("|seen=" + std::to_string(n) + "\r\n") != std::string::npos;
        }));
        if (n == c.closeBoxes) {
            ASSERT_TRUE(product_.Wait(kRunMs));
        }
        AnswerBox(agent, kCloseRequest, "&OK");
    }
    AnswerBox(agent, kFinishQuestion, "&Yes");

    // The old copy ends; the plain agent, replaced by the update, makes a
    // new copy ten seconds later.
    ASSERT_TRUE(agent.WaitEnd(kCycleMs));
    RunningAgent restarted;
    ASSERT_TRUE(restarted.Find(kRestartMs));
    EXPECT_NE(restarted.Pid(), agent.Pid());

    // Version 1 went as the method says, version 2 runs in its place.
    std::vector<std::string> runs;
    WaitUntil(kRunMs, [&] { return (runs = ProductRuns()).size() >= 2; });
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], c.firstRun);
    EXPECT_EQ(runs[1].substr(0, 14), "2.0.0.0: Start");
    for (const ProductEvent& e : ReadProductEvents(ProductRecord())) {
        if (e.event != "Start" || e.Get("version") != "2.0.0.0") continue;
        EXPECT_EQ(e.Get("exe"), ProductPath());
        EXPECT_EQ(e.Get("show"), "1");  // a normal window
    }

    // The setup ran through the engine with the installed information.
    const EngineRun run = OnlyEngineRun(EngineRecord());
    EXPECT_NE(run.Get("CommandLine").find("/OriginalInfoFile=\"" + InfoPath() + "\""), std::string::npos)
        << run.Get("CommandLine");
    EXPECT_EQ(run.Get("AutoUpdateProg"), "1");
    // Version 1 had gone before the setup started.
    EXPECT_EQ(run.Get("WindowAtStart"), std::string(kProductClass) + "|absent");
    EXPECT_EQ(run.Get("Atom"), "deleted");
    EXPECT_EQ(run.All("Install"), (std::vector<std::string>{"Acme Writer.exe|ok", "Agent.exe|ok", "notes.txt|ok"}));
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_FALSE(FileExists(StoredSetup()));
    EXPECT_FALSE(kv::FolderExists(tempFolder)) << tempFolder;

    // The listener heard the probe, the download and the setup run, then
    // the old copy's end.
    ASSERT_TRUE(watch_.Wait(kRunMs));
    const std::vector<std::string> heard = Notifications();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(heard.begin() + 2, heard.end()),
              (std::vector<std::string>{"40 1", "40 2", "41 1", "41 2", "42 1", "42 2", "43 0"}));

    // The restart went through the plain agent (the new one), which handed
    // the override list to its new copy.
    EXPECT_NE(ReadWholeFile(AgentPath()), agentBefore);
    const std::vector<LogEntry> log = ReadRunLog(LogPath());
    const size_t restart = FindEntry(log, 0, " X ",
                                     ".. WinExec - \"" + AgentPath() + "\" /_ZZ=99 /WAIT=10 /TRANSIENT=" +
                                         kOverrideList);
    ASSERT_LT(restart, log.size());
    const size_t copy =
        FindEntry(log, restart, "   ", "WinExec: \"" + XPath() + "\" /TRANSIENTx=" + kOverrideList);
    EXPECT_LT(copy, log.size());
    EXPECT_LT(FindEntry(log, copy, " X ",
                        std::string("TRANSIENTx=") + kOverrideList + " OverrideList=" + kOverrideList),
              log.size());
}

INSTANTIATE_TEST_SUITE_P(
    UpdateTest, ShutDownMethods,
    ::testing::Values(MethodCase{"Close", "Using WM_CLOSE", "", 0, "1.0.0.0: Start Close:accepted End:close"},
                      // It asks its user to save first: five seconds.
                      MethodCase{"SlowClose", "Using WM_CLOSE", "/TP_CLOSEMS=5000", 0,
                                 "1.0.0.0: Start Close:accepted End:close"},
                      MethodCase{"Quit", "Using WM_QUIT", "", 0, "1.0.0.0: Start Quit:accepted End:quit"},
                      // It resists the other two ways; no End line.
                      MethodCase{"Terminate", "Using Terminate Process", "/TP_NOCLOSE /TP_NOQUIT", 0,
                                 "1.0.0.0: Start"},
                      // The user keeps it open twice; it goes at the third box.
                      MethodCase{"MessageBox", "Issue a Message Box", "/TP_BOXES=2", 3,
                                 "1.0.0.0: Start Box:1 Box:2 Box:3 End:box"}),
    [](const ::testing::TestParamInfo<MethodCase>& p) { return std::string(p.param.name); });

// "Don't Shut Down" with RestartProcess: the product keeps running and is
// never started again by the agent.
TEST_F(UpdateTest, DontShutDownNeverRestartsTheProduct) {
    WriteOriginal();
    UpdateInfo u;
    u.method = "Don't Shut Down";
    u.confirmDownload = u.confirmInstall = false;
    // The update leaves the running product's file alone.
    ServeUpdate(u, BuildUpdate(""));
    StartProduct();
    RunningAgent agent;
    StartAgent(agent);
    RequestCheck(1);
    // Not shut down by the agent: the notice, without the restart question.
    AnswerBox(agent, kFinishNotice, "&OK");
    ASSERT_TRUE(agent.WaitEnd(kCycleMs));
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_TRUE(Contains(receiver_.Lines(), "FALSE TRUE >" + ProductPath() + "<")) << receiver_.Text();
    EXPECT_EQ(LineStartingWith(XLog(), "Restart Process"), "");
    EXPECT_TRUE(product_.Running());
    EXPECT_EQ(ProductRuns(), (std::vector<std::string>{"1.0.0.0: Start"}));
}

// A product that does not end when asked keeps its files: the update
// does not run, the agent says so once its wait has passed, nothing is
// recorded and the next probe offers the update again.
TEST_F(UpdateTest, ProductThatNeverClosesIsNotUpdatedAndTheUpdateIsOfferedAgain) {
    // A probe every 30 s: the next one is due as soon as the cycle ends.
    WriteOriginal(30);
    WriteProductArgs("/TP_NOCLOSE");
    ServeUpdate(UpdateInfo(), BuildUpdate(InstallSwitch()));
    StartProduct();
    RunningAgent agent;
    StartAgent(agent);
    AnswerBox(agent, kDownloadQuestion, "&Yes");
    AnswerBox(agent, kInstallQuestion, "&Yes");

    // The wait for the product's end takes its full time.
    const HWND notice = setup::WaitForBox(agent.Pid(), kCycleMs);
    ASSERT_NE(notice, nullptr) << TraceOf(agent.Pid());
    const std::string shown = setup::BoxText(notice);
    EXPECT_NE(shown.find("the product is still running; the update will be offered again"), std::string::npos)
        << shown;
    EXPECT_FALSE(FileExists(StoredSetup()));
    ASSERT_TRUE(setup::Answer(notice, "&OK"));

    // The next probe offers it again; the user declines this time.
    AnswerBox(agent, kDownloadQuestion, "&No");
    ASSERT_TRUE(WaitUntil(kCycleMs, [&] { return CountOf(TraceOf(agent.Pid()), Mark(agent, 13) + "\n") == 2; }));
    EXPECT_EQ(UpdateDownloads(agent), 1u);
    EXPECT_NE(TraceOf(agent.Pid()).find(" product still running, update not run: " + ProductPath()),
              std::string::npos);

    // Nothing ran and nothing changed; the product runs on, not restarted.
    EXPECT_FALSE(FileExists(EngineRecord()));
    EXPECT_EQ(VersionOriginal(), "1");
    EXPECT_FALSE(FileExists(StoredSetup()));
    EXPECT_TRUE(product_.Running());
    EXPECT_EQ(ProductRuns(), (std::vector<std::string>{"1.0.0.0: Start Close:ignored"}));
    EXPECT_TRUE(agent.Running());
}

// A product that was not running is not started.
TEST_F(UpdateTest, ProductThatWasNotRunningIsNeverStarted) {
    WriteOriginal();
    UpdateInfo u;
    u.confirmDownload = u.confirmInstall = false;
    ServeUpdate(u, BuildUpdate(InstallSwitch()));
    RunningAgent agent;
    StartAgent(agent);
    RequestCheck(1);
    AnswerBox(agent, kFinishNotice, "&OK");
    ASSERT_TRUE(agent.WaitEnd(kCycleMs));
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_EQ(OnlyEngineRun(EngineRecord()).Get("Atom"), "deleted");
    EXPECT_TRUE(Contains(receiver_.Lines(), "FALSE TRUE >" + ProductPath() + "<")) << receiver_.Text();
    EXPECT_EQ(LineStartingWith(XLog(), "Restart Process"), "");
    EXPECT_TRUE(ProcessesNamed(kProductName).empty());
    EXPECT_TRUE(ProductRuns().empty());
}

// A setup that fails: the version stays, the product the agent shut down
// comes back, the agent does not restart and the user is not told here.
TEST_F(UpdateTest, FailedUpdateKeepsTheVersionRestartsTheProductAndNotTheAgent) {
    WriteOriginal();
    UpdateInfo u;
    u.confirmDownload = u.confirmInstall = false;
    ServeUpdate(u, BuildUpdate("/TE_KEEPATOM"));
    StartProduct();
    RunningAgent agent;
    StartAgent(agent);
    const std::string tempFolder = setup::SetupFolderOf(XPath());
    RequestCheck(1);
    ASSERT_TRUE(WaitForShotEnd(agent)) << TraceOf(agent.Pid());

    EXPECT_EQ(OnlyEngineRun(EngineRecord()).Get("Atom"), "kept");
    EXPECT_EQ(VersionOriginal(), "1");
    EXPECT_FALSE(FileExists(StoredSetup()));
    EXPECT_FALSE(kv::FolderExists(tempFolder)) << tempFolder;
    EXPECT_TRUE(TopLevelWindows(setup::kBoxClass, agent.Pid()).empty());
    EXPECT_TRUE(Contains(receiver_.Lines(), "TRUE TRUE >" + ProductPath() + "<")) << receiver_.Text();
    std::vector<std::string> runs;
    WaitUntil(kRunMs, [&] { return (runs = ProductRuns()).size() >= 2; });
    EXPECT_EQ(runs, (std::vector<std::string>{"1.0.0.0: Start Close:accepted End:close", "1.0.0.0: Start"}));
    const std::vector<std::string> xLog = XLog();
    EXPECT_TRUE(Contains(xLog, "PerformAutoUpdate() - END    Result=FALSE"));
    EXPECT_EQ(LineStartingWith(xLog, ".. ReStartAutoUpdateExe"), "");
    EXPECT_TRUE(agent.Running());
}

// No before the download or before the install: nothing is shut down or
// installed, and nothing of the update stays behind.
TEST_F(UpdateTest, NoBeforeTheDownloadOrTheInstallLeavesEverythingAsItWas) {
    const struct {
        const char* what;
        int yesAnswers;  // before the No
        size_t downloads;
    } cases[] = {{"No before the download", 0, 0}, {"No before the install", 1, 1}};
    WriteOriginal();
    UpdateInfo u;
    ServeUpdate(u, BuildUpdate(InstallSwitch()));
    StartProduct();
    RunningAgent agent;
    StartAgent(agent);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        receiver_.Clear();
        ASSERT_TRUE(server_.Reset());
        // The offer counts as made once: the installed stamp back to 1.
        WriteOriginal();
        RequestCheck(1);
        if (c.yesAnswers > 0) AnswerBox(agent, kDownloadQuestion, "&Yes");
        AnswerBox(agent, c.yesAnswers > 0 ? kInstallQuestion : kDownloadQuestion, "&No");
        ASSERT_TRUE(WaitForShotEnd(agent)) << TraceOf(agent.Pid());
        const std::string trace = TraceOf(agent.Pid());
        EXPECT_EQ(trace.find(Mark(agent, 7)), std::string::npos) << trace;
        EXPECT_EQ(UpdateDownloads(agent), c.downloads);
        EXPECT_TRUE(TopLevelWindows(setup::kBoxClass, agent.Pid()).empty());
        EXPECT_FALSE(FileExists(StoredSetup()));
        EXPECT_FALSE(FileExists(EngineRecord()));
        EXPECT_EQ(VersionOriginal(), "1");
        EXPECT_EQ(ProductRuns(), (std::vector<std::string>{"1.0.0.0: Start"}));
        EXPECT_TRUE(product_.Running());
        EXPECT_TRUE(agent.Running());
    }
}

// A requested check asks nothing before the download or the install, but
// tells the user at the end.
TEST_F(UpdateTest, RequestedCheckAsksNoQuestionButShowsTheFinishNotice) {
    WriteOriginal();
    UpdateInfo u;
    u.informFinish = false;
    ServeUpdate(u, BuildUpdate(InstallSwitch()));
    StartProduct();
    RunningAgent agent;
    // Without the override list: InformFinish stays off.
    ASSERT_TRUE(StartCopy(agent));
    RequestCheck(2);
    AnswerBox(agent, {"Look for a new version now?"}, "&Yes");
    AnswerBox(agent, kFinishQuestion, "&Yes");
    ASSERT_TRUE(agent.WaitEnd(kCycleMs));
    EXPECT_EQ(VersionOriginal(), "2");
    std::vector<std::string> runs;
    WaitUntil(kRunMs, [&] { return (runs = ProductRuns()).size() >= 2; });
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].substr(0, 14), "2.0.0.0: Start");
}

// An update setup that lacks the product's token is deleted and refused
// before anything is shut down.
TEST_F(UpdateTest, WrongTokenIsRefusedAndNothingIsShutDown) {
    WriteOriginal();
    UpdateInfo u;
    u.confirmDownload = u.confirmInstall = false;
    ServeUpdate(u, BuildUpdate(InstallSwitch(), "someone-else"));
    StartProduct();
    RunningAgent agent;
    StartAgent(agent);
    RequestCheck(1);
    AnswerBox(agent, {"Bad Secret Token!"}, "&OK");
    ASSERT_TRUE(WaitForShotEnd(agent)) << TraceOf(agent.Pid());
    EXPECT_EQ(TraceOf(agent.Pid()).find(Mark(agent, 7)), std::string::npos);
    EXPECT_EQ(UpdateDownloads(agent), 1u);
    EXPECT_FALSE(FileExists(StoredSetup()));
    EXPECT_FALSE(FileExists(EngineRecord()));
    EXPECT_EQ(VersionOriginal(), "1");
    EXPECT_TRUE(product_.Running());
    EXPECT_EQ(ProductRuns(), (std::vector<std::string>{"1.0.0.0: Start"}));
    EXPECT_TRUE(agent.Running());
}

// In test mode the same update comes from the test folder and nothing
// reaches the server.
TEST_F(UpdateTest, TestModeTakesTheUpdateFromTheTestFolderWithoutTheServer) {
    WriteOriginal();
    const std::string testFolder = dir_.File("update tests");
    ASSERT_TRUE(CreateDirectoryA(testFolder.c_str(), nullptr));
    UpdateInfo u;
    u.confirmDownload = u.confirmInstall = false;
    const std::string setup = BuildUpdate(InstallSwitch());
    ASSERT_TRUE(WriteWholeFile(testFolder + "\\" + kUpdateName, setup));
    // The address in the information is replaced by the test folder too.
    ASSERT_TRUE(WriteWholeFile(testFolder + "\\acme.info", InfoText(u, setup.size(), UpdateUrl())));
    SYSTEMTIME today{};
    GetLocalTime(&today);
    const TestModeValues testMode("1", TestModeDay(today), testFolder);
    ASSERT_TRUE(testMode.Ok());
    StartProduct();
    RunningAgent agent;
    StartAgent(agent);
    RequestCheck(1);
    AnswerBox(agent, kFinishQuestion, "&Yes");
    ASSERT_TRUE(agent.WaitEnd(kCycleMs));
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_EQ(OnlyEngineRun(EngineRecord()).Get("Atom"), "deleted");
    EXPECT_TRUE(FileExists(testFolder + "\\" + kUpdateName));  // copied, not moved
    std::vector<std::string> runs;
    WaitUntil(kRunMs, [&] { return (runs = ProductRuns()).size() >= 2; });
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].substr(0, 14), "2.0.0.0: Start");
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace kv::test::update
