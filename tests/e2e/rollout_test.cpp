// A staged rollout under Wine, against the test server: the machine's
// bucket in its installed settings decides whether a release announced
// for a percentage of the machines is offered; raising the percentage in
// the same information file reaches it; a halted release is never asked
// for, let alone downloaded, and a requested check says why in words; a
// machine without a bucket draws one, keeps it and shows it through kvctl.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "update_e2e.h"
#include "util/files/ini.h"

namespace kv::test::update {
namespace {

const std::vector<std::string> kCheckQuestion = {"Look for a new version now?"};
const std::vector<std::string> kDownloadQuestion = {"A new version of Acme Writer is ready.", "Download it now?"};
const std::vector<std::string> kLater = {
    "A new version is being released in stages; it will be offered to this computer later."};
const std::vector<std::string> kHalted = {
    "This update has been halted by its publisher. The installed version stays as it is."};

std::string WithoutCr(const std::string& s) {
    std::string out;
    for (const char c : s)
        if (c != '\r') out += c;
    return out;
}

class RolloutTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        if (HasFatalFailure()) return;
        setup_ = BuildUpdate(InstallSwitch());
        ASSERT_TRUE(server_.AddFile("acme/" + std::string(kUpdateName), setup_));
    }

    // The update information of the one release, with the rollout's keys
    // after the others; the stamp stays, as when a publisher widens or
    // halts a published release.
    void ServeRollout(const std::string& rolloutKeys) {
        ASSERT_TRUE(server_.AddFile("acme/acme.info", InfoText(UpdateInfo(), setup_.size(), UpdateUrl()) + rolloutKeys));
    }

    // Every request for the update setup, whatever its method (the size
    // test asks with HEAD, the download with GET).
    int SetupRequests() const { return server_.Count("/acme/" + std::string(kUpdateName)); }

    std::string StoredBucket() const { return IniValue(OriginalPath(), "OriginalSetup", "RolloutBucket"); }

    // What kvctl says the agent's bucket is.
    std::string KvctlBucket() {
        const Finished got = Kvctl("--agent Agent.exe get 19");
        EXPECT_TRUE(got.ended);
        EXPECT_EQ(got.code, 0u) << got.err;
        return WithoutCr(got.out);
    }

    // A check another program requests: its question answered Yes, then
    // the box that says why nothing is offered, answered OK. The box's
    // text.
    std::string RequestedCheckReport(const RunningAgent& agent, const std::vector<std::string>& parts) {
        RequestCheck(2);
        AnswerBox(agent, kCheckQuestion, "&Yes");
        const HWND box = NextBox(agent);
        EXPECT_NE(box, nullptr) << TraceOf(agent.Pid());
        if (box == nullptr) return std::string();
        const std::string shown = setup::BoxText(box);
        char title[64] = {};
        GetWindowTextA(box, title, sizeof title);
        EXPECT_STREQ(title, "Attention");
        for (const std::string& part : parts) EXPECT_NE(shown.find(part), std::string::npos) << shown;
        EXPECT_TRUE(setup::Answer(box, "&OK")) << shown;
        return shown;
    }

    std::string setup_;
};

TEST_F(RolloutTest, TheBucketDecidesTheOfferAndARaisedPercentageReachesIt) {
    WriteOriginal();
    ASSERT_TRUE(WriteIniString(OriginalPath(), "OriginalSetup", "RolloutBucket", "40"));
    // At the percentage: not yet.
    ServeRollout("RolloutPercent=40\r\n");
    RunningAgent agent;
    StartAgent(agent);
    EXPECT_EQ(KvctlBucket(), "40\n");

    RequestedCheckReport(agent, kLater);
    const std::string pid = std::to_string(agent.Pid());
    EXPECT_TRUE(WaitForTrace(agent,
                             pid + " Rollout RolloutPercent=40 Halted=(none) RolloutBucket=40 (stored): not offered, "
                                   "the bucket is not below the percentage",
                             kTicksMs))
        << TraceOf(agent.Pid());
    EXPECT_NE(TraceOf(agent.Pid()).find(pid + " GetOkToPerformAU=8"), std::string::npos);
    EXPECT_TRUE(Contains(XLog(), "GetOkToPerformAU = 8 - Not offered to this machine yet (staged rollout)"));
    EXPECT_EQ(SetupRequests(), 0) << "not even its size was asked for";
    EXPECT_EQ(StoredBucket(), "40");
    EXPECT_EQ(VersionOriginal(), "1");

    // One percent more, in the same information file with the same
    // stamp: this machine is reached, and the update offered.
    ServeRollout("RolloutPercent=41\r\n");
    RequestCheck(1);
    AnswerBox(agent, kDownloadQuestion, "&No");
    ASSERT_TRUE(WaitForShotEnd(agent)) << TraceOf(agent.Pid());
    EXPECT_NE(TraceOf(agent.Pid()).find(pid + " Rollout RolloutPercent=41 Halted=(none) RolloutBucket=40 (stored): "
                                              "offered, the bucket is below the percentage"),
              std::string::npos)
        << TraceOf(agent.Pid());
    EXPECT_GE(SetupRequests(), 1);
    EXPECT_EQ(UpdateDownloads(agent), 0u) << "declined";
    EXPECT_EQ(StoredBucket(), "40");
}

TEST_F(RolloutTest, AHaltedReleaseIsNeverDownloadedAndAMachineWithoutABucketDrawsOne) {
    WriteOriginal();
    // Halted at every stage, even the last.
    ServeRollout("RolloutPercent=100\r\nHalted=1\r\n");
    RunningAgent agent;
    StartAgent(agent);
    EXPECT_EQ(KvctlBucket(), "-1\n") << "none drawn yet";

    RequestedCheckReport(agent, kHalted);
    const std::string pid = std::to_string(agent.Pid());
    EXPECT_TRUE(WaitForTrace(agent, pid + " Rollout RolloutPercent=100 Halted=1: halted, offered to nobody", kTicksMs))
        << TraceOf(agent.Pid());
    EXPECT_TRUE(Contains(XLog(), "GetOkToPerformAU = 7 - Update halted by its publisher"));
    // A halt needs no bucket: none is drawn for it.
    EXPECT_EQ(StoredBucket(), "<missing>");

    // A percentage the agent cannot read holds the release back too; now
    // the machine draws its bucket and keeps it.
    ServeRollout("RolloutPercent=half\r\n");
    RequestedCheckReport(agent, kLater);
    EXPECT_TRUE(WaitForTrace(agent, pid + " Rollout RolloutPercent=half (unreadable: taken as 0) Halted=(none) RolloutBucket=",
                             kTicksMs))
        << TraceOf(agent.Pid());
    EXPECT_NE(TraceOf(agent.Pid()).find(" (drawn now): not offered"), std::string::npos) << TraceOf(agent.Pid());
    const std::string drawn = StoredBucket();
    ASSERT_FALSE(drawn.empty());
    ASSERT_EQ(drawn.find_first_not_of("0123456789"), std::string::npos) << drawn;
    EXPECT_LE(std::atoi(drawn.c_str()), 99);
    EXPECT_EQ(KvctlBucket(), drawn + "\n");

    // Neither the halted release nor the held-back one was ever asked for.
    EXPECT_GE(server_.Count("/acme/acme.info"), 2);
    EXPECT_EQ(SetupRequests(), 0) << server_.Log();
    EXPECT_EQ(UpdateDownloads(agent), 0u);
    EXPECT_FALSE(FileExists(StoredSetup()));
    EXPECT_EQ(VersionOriginal(), "1");
}

}  // namespace
}  // namespace kv::test::update
