// An Internet setup whose temporary folder name is held by a link (under
// Wine a host symbolic link, which the setup cannot remove): it writes
// nothing anywhere (no agent program, no download), asks nothing, fetches
// nothing, shows the damaged-setup box and ends with 1603.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "setup_e2e.h"
#include "util/files/links.h"

namespace kv::test::setup {
namespace {

constexpr const char* kFile = "kvnet-linked.exe";
constexpr const char* kToken = "net-token-links";

TEST(InternetSetupLinks, ALinkAtTheFolderNameStopsTheSetupBeforeItWritesAsksOrFetches) {
    TraceReceiver receiver;
    ASSERT_TRUE(receiver.Ready());
    HttpServer server;
    ASSERT_TRUE(server.Ready()) << server.Failure();

    // What the server offers: a product package with the setup's token.
    SetupPackage product;
    product.spec.outputPath = product.Dir().File(kFile);
    product.spec.withDownload = true;
    product.spec.download.url = "http://unused";
    product.spec.download.fileName = kFile;
    product.spec.download.token = kToken;
    ASSERT_TRUE(product.Build());
    ASSERT_TRUE(server.AddFile(std::string("files/") + kFile, ReadWholeFile(product.spec.outputPath)));

    // The Internet setup: it would write its agent program, ask before the
    // download and fetch the package.
    TempDir netDir;
    ASSERT_TRUE(netDir.Valid());
    pack::PackageSpec spec;
    spec.stubPath = StubPath();
    spec.outputPath = netDir.File("NetSetup.exe");
    spec.internetSetup = 1;
    spec.askBeforeDownload = 1;
    spec.installAgent = 1;
    spec.update.agentExeName = "NetAgent.exe";
    spec.withDownload = true;
    spec.download.url = server.BaseUrl() + "files";
    spec.download.fileName = kFile;
    spec.download.token = kToken;
    std::string error;
    ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
    const std::string exe = spec.outputPath;
    const std::string folder = SetupFolderOf(exe);
    ASSERT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES) << folder << " is taken";

    const Precious precious(netDir.File("precious"));
    const Planted planted(folder);
    ASSERT_TRUE(MakeHostLink(folder, precious.Path()));
    ASSERT_TRUE(kv::IsLink(folder));
    // The root of the drive the setup runs on, where an agent program with
    // no folder would land.
    const std::string rootAgent = netDir.Path().substr(0, 3) + "NetAgent.exe";
    ASSERT_FALSE(FileExists(rootAgent)) << rootAgent;

    StubRun stub;
    ASSERT_TRUE(stub.Start(exe, product.RecordSwitch(), netDir.Path()));
    // The first box is the damaged-setup error, not the download question.
    const HWND box = WaitForBox(stub.Pid(), kBoxMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ControlText(box), "Error");
    const std::string text = BoxText(box);
    EXPECT_NE(text.find("Bad CRC!"), std::string::npos) << text;
    ASSERT_TRUE(Answer(box, "&OK"));
    EXPECT_EQ(stub.ExitCode(), 1603u);

    EXPECT_TRUE(receiver.WaitFor(" ==== temp folder refused: " + folder + " ", 5000)) << receiver.Text();
    EXPECT_EQ(receiver.Text().find(" New AU-Agent: "), std::string::npos) << receiver.Text();
    EXPECT_TRUE(server.Requests().empty()) << server.Requests().front();
    EXPECT_FALSE(FileExists(rootAgent)) << rootAgent;
    EXPECT_FALSE(FileExists(kv::TempFolder(true) + kFile));
    EXPECT_FALSE(FileExists(product.Record()));
    EXPECT_EQ(ListFolder(netDir.Path()), (std::vector<std::string>{"NetSetup.exe", "precious"}));
    precious.ExpectIntact();
    EXPECT_TRUE(kv::IsLink(folder));
}

}  // namespace
}  // namespace kv::test::setup
