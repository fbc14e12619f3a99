// The installed agent announcing a new version under Wine: the inform
// file (a scrambled token text made by the builder) fetched from the
// update address and shown in the inform dialog once; an empty page that
// opens the publisher's web address (seen through a stand-in web
// handler); and an address that is no web address, which opens nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "harness/inform_layout.h"
#include "update_e2e.h"

namespace kv::test::update {
namespace {

constexpr const char* kDialogClass = "KRichEditBox";
const std::string kPage = "Acme Writer 2 is out.\r\nIt is twice as fast.";

class InformTest : public UpdateTest {
protected:
    void TearDown() override {
        for (const HWND w : TopLevelWindows(kDialogClass)) PostMessageA(w, WM_CLOSE, 0, 0);
        UpdateTest::TearDown();
    }

    // The inform file as the builder writes it: a token text with the
    // product's token, scrambled.
    std::string InformFile(const std::string& page) {
        const std::string pageFile = dir_.File("page.txt");
        const std::string out = dir_.File(kInformName);
        EXPECT_TRUE(WriteWholeFile(pageFile, page));
        pack::PackageSpec spec;
        std::string error;
        const std::vector<std::string> args = {"--token-text", pageFile,       "--out",      out,
                                               "--update-token", kToken,       "--scrambled"};
        EXPECT_EQ(pack::ParseArguments(args, spec, error), pack::CliResult::TokenText) << error;
        EXPECT_TRUE(pack::WriteTokenText(spec, error)) << error;
        const std::string text = ReadWholeFile(out);
        EXPECT_EQ(text.compare(0, 12, "Scrambled=01"), 0);
        return text;
    }

    // The announcement of version 2 with that page and address.
    void ServeInform(const std::string& page, const std::string& address) {
        const std::string file = InformFile(page);
        ASSERT_TRUE(server_.AddFile("acme/" + std::string(kInformName), file));
        ASSERT_TRUE(server_.AddFile(
            "acme/acme.info", "[NewSetup]\r\nDownloadURL_UPDATE=" + UpdateUrl() +
                                  "\r\nVersionNew=2\r\nStamp=2\r\n[General]\r\nAutoInform=1\r\n[AutoInform]\r\n"
                                  "DownloadURL_INFORM=" + address + "\r\nNameOfInformFile=" + kInformName +
                                  "\r\nSizeOfInformFile=" + std::to_string(file.size()) +
                                  "\r\nAutoInformW=420\r\nAutoInformH=380\r\n"));
    }

    // The installed settings with the dialog's two texts.
    void WriteInformOriginal() {
        WriteOriginal();
        ASSERT_TRUE(WritePrivateProfileStringA("AutoUpdate", "s34", "Acme news", OriginalPath().c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("AutoUpdate", "s35", "Get it", OriginalPath().c_str()));
    }

    // The agent's downloads of the inform file (since the trace was last
    // cleared), from the update address.
    size_t InformDownloads(const RunningAgent& agent) const {
        return CountOf(TraceOf(agent.Pid()), " DownloadFileAU: " + UpdateUrl() + "\\" + kInformName + "\n");
    }

    std::string InformMark(const RunningAgent& agent, int n) const {
        return std::to_string(agent.Pid()) + " ==== PerformAutoInform-" + std::to_string(n) + " ====";
    }

    // Waits until the agent's inform has ended and a tick has followed.
    bool WaitForInformEnd(const RunningAgent& agent) const {
        return WaitForAfter(agent, InformMark(agent, 1), std::to_string(agent.Pid()) + " AutoUpdateTimerCount=",
                            kCycleMs) &&
               WaitUntil(kCycleMs, [&] { return !LineStartingWith(XLog(), "PerformAutoInform() - END ").empty(); });
    }
};

TEST_F(InformTest, PageIsShownInTheDialogOnceAndTheVersionIsRaised) {
    WriteInformOriginal();
    ServeInform(kPage, "http://127.0.0.1:9/acme/get");
    RunningAgent agent;
    StartAgent(agent);
    RequestCheck(1);

    const HWND dialog = WaitForTopLevelWindow(kDialogClass, kCycleMs, agent.Pid());
    ASSERT_NE(dialog, nullptr) << TraceOf(agent.Pid());
    HWND page = nullptr;
    ASSERT_TRUE(WaitUntil(kBoxMs, [&] {
        page = FindChildOfClass(dialog, "RICHEDIT");
        return page != nullptr && ListButtons(dialog).size() == 1;
    }));
    char title[64] = {};
    GetWindowTextA(dialog, title, sizeof title);
    EXPECT_STREQ(title, "Acme news");
    EXPECT_EQ(ListButtons(dialog)[0].caption, "Get it");
    EXPECT_EQ(ControlText(page), kPage);
    const WindowFacts facts = ReadWindowFacts(dialog);
    EXPECT_EQ(Width(facts.window), 420);
    EXPECT_EQ(Height(facts.window), 380);
    // The agent's own window keeps its layout when the user resizes it.
    ExpectInformLayout(dialog, true);
    EXPECT_TRUE(ResizeInformDialog(dialog, 601, 333, kBoxMs));
    ExpectInformLayout(dialog, true);
    // Not raised while the page is up.
    EXPECT_EQ(VersionOriginal(), "1");

    // Closed without the button: shown all the same.
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitForWindowGone(dialog, kBoxMs));
    ASSERT_TRUE(WaitForInformEnd(agent));
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_TRUE(Contains(XLog(), "PerformAutoInform() - END TRUE"));
    EXPECT_EQ(InformDownloads(agent), 1u);
    // The file stays in the agent folder.
    EXPECT_EQ(ReadWholeFile(folder_ + "\\" + kInformName), ReadWholeFile(dir_.File(kInformName)));

    // The same announcement again: not higher than the installed version.
    // The version alone keeps it from showing: the installed stamp and
    // re-ask time go back to what they were before the shot.
    WriteOriginal(-1, VersionOriginal());
    receiver_.Clear();
    RequestCheck(1);
    ASSERT_TRUE(WaitUntil(kCycleMs, [&] {
        return Contains(XLog(), "GetOkToPerformAU = 3 - New version is not higher then old version");
    }));
    ASSERT_TRUE(WaitForAfter(agent, "GetOkToPerformAU=3", std::to_string(agent.Pid()) + " AutoUpdateTimerCount=",
                             kCycleMs));
    EXPECT_TRUE(TopLevelWindows(kDialogClass, agent.Pid()).empty());
    EXPECT_EQ(InformDownloads(agent), 0u);
}

TEST_F(InformTest, EmptyPageOpensTheWebAddressAndRaisesTheVersion) {
    const std::string record = dir_.File("handler.txt");
    const WebHandler handler(record);
    ASSERT_TRUE(handler.Ok());
    WriteInformOriginal();
    ServeInform("", "  http://127.0.0.1:9/acme/new?v=2  ");
    RunningAgent agent;
    StartAgent(agent);
    RequestCheck(1);
    const std::vector<std::string> starts = HandlerStarts(record, 1, kCycleMs);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find("/TP_URL=\"http://127.0.0.1:9/acme/new?v=2\""), std::string::npos) << starts[0];
    ASSERT_TRUE(WaitForInformEnd(agent));
    EXPECT_TRUE(Contains(XLog(), "PerformAutoInform() - END TRUE"));
    EXPECT_EQ(VersionOriginal(), "2");
    EXPECT_TRUE(TopLevelWindows(kDialogClass, agent.Pid()).empty());
}

TEST_F(InformTest, AddressThatIsNoWebAddressOpensNothing) {
    const std::string record = dir_.File("handler.txt");
    const WebHandler handler(record);
    ASSERT_TRUE(handler.Ok());
    // A program the shell would start, which records when it runs.
    const std::string programFolder = dir_.File("refused");
    ASSERT_TRUE(CreateDirectoryA(programFolder.c_str(), nullptr));
    const std::string program = programFolder + "\\kvrefused.exe";
    ASSERT_TRUE(CopyFileTo(ToolPath("testproduct"), program));
    const std::string programRecord = dir_.File("program.txt");
    ASSERT_TRUE(WriteWholeFile(programFolder + "\\testproduct.args", "/TP_LIFEMS=60000 /TP_RECORD=" + programRecord));
    WriteInformOriginal();
    ServeInform("", program);
    RunningAgent agent;
    StartAgent(agent);
    RequestCheck(1);
    ASSERT_TRUE(WaitForInformEnd(agent)) << TraceOf(agent.Pid());
    EXPECT_NE(TraceOf(agent.Pid()).find(InformMark(agent, 3)), std::string::npos);
    EXPECT_TRUE(receiver_.WaitFor("Inform: address refused", kBoxMs)) << TraceOf(agent.Pid());
    EXPECT_TRUE(Contains(XLog(), "PerformAutoInform() - END FALSE"));
    EXPECT_EQ(VersionOriginal(), "1");
    EXPECT_TRUE(ProcessesNamed("kvrefused.exe").empty());
    EXPECT_FALSE(FileExists(programRecord));
    EXPECT_FALSE(FileExists(record));
}

}  // namespace
}  // namespace kv::test::update
