// The run log of an agent package names the stub's own file version.
#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"
#include "kvpack/kvpack.h"
#include "sysprobe_util.h"
#include "window/private_messages.h"

namespace {

using namespace kv::test;

TEST(RunLog, AgentVersionLineCarriesTheFileVersion) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string input = dir.File("readme.txt");
    ASSERT_TRUE(WriteWholeFile(input, "agent\r\n"));
    kv::pack::PackageSpec spec;
    spec.stubPath = StubPath();
    spec.outputPath = dir.File("Agent.exe");
    spec.inputs.push_back({input, ""});
    spec.isAutoUpdateProgram = 1;
    spec.agentLog = true;
    std::string error;
    ASSERT_TRUE(kv::pack::BuildPackage(spec, error)) << error;

    // An agent package under a name of its own runs the agent's ticks in
    // its main window; it ends when told to.
    ChildProcess agent;
    ASSERT_TRUE(agent.Start(QuoteArg(dir.File("Agent.exe")), dir.Path()));
    const HWND window = WaitForTopLevelWindow(".AutoUpdate.Agent", kProbeRunMs, agent.Pid());
    ASSERT_NE(window, nullptr);
    PostMessageA(window, kv::wm_ShutDown, 0, 0);
    ASSERT_TRUE(agent.Wait(kProbeRunMs));
    const std::string log = ReadWholeFile(dir.File("X_Agent.log"));
    ASSERT_FALSE(log.empty());
    // The stub's version resource says 1.0.0.1.
    EXPECT_NE(log.find("Agent Version=1.0.0.1\r\n"), std::string::npos) << log;
}

}  // namespace
