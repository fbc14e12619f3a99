// The builder's signature side: public keys carried in the settings
// blocks, and the keygen, sign and verify commands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include "kvpack/cli.h"
#include "kvpack/kvpack.h"
#include "kvpack/package_info.h"
#include "kvpack/sign_command.h"
#include "kvpack/signing.h"
#include "pack_test_util.h"
#include "package/package_reader.h"
#include "package/signed_file.h"
#include "util/crypto/signature.h"
#include "util/text/field_list.h"

namespace kv {
namespace {

using pack::PackageSpec;
using testing::FakePe;
using testing::PathExists;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

class KvpackSignTest : public ::testing::Test {
protected:
    ScratchDir dir;

    PackageSpec Spec(const std::string& out = "setup.exe") {
        PackageSpec spec;
        spec.stubPath = dir / "stub.exe";
        if (!PathExists(spec.stubPath)) WriteBytes(spec.stubPath, FakePe(2048));
        spec.outputPath = dir / out;
        spec.haveTokenSeed = true;
        spec.tokenSeed = 7;
        spec.update = {"http://u.example/app/", "App.info", "Agent.exe", "update token", "1"};
        spec.withDownload = true;
        spec.download = {"http://d.example/", "Full.exe", "1", "download token", "4096"};
        return spec;
    }

    // Runs a command; its status, with `out` and `err` as printed.
    int Command(const std::vector<std::string>& args, std::string* out = nullptr) {
        std::string o, e;
        const int status = pack::RunSigningCommand(args, o, e);
        if (out != nullptr) *out = o;
        lastError = e;
        return status;
    }

    std::string Keygen(const std::string& name) {
        const std::string path = dir / name;
        EXPECT_EQ(Command({"keygen", "--out", path}), 0) << lastError;
        return path;
    }

    std::string lastError;
};

TEST_F(KvpackSignTest, KeysBecomeTheSixthFieldAndTheFiveStayAsTheyWere) {
    const std::string key = Keygen("release.key");
    const std::string downloadKey = Keygen("download.key");
    std::string updateText, downloadText, error;
    ASSERT_TRUE(pack::PublicKeyTextOfFile(key + ".pub", updateText, error)) << error;
    ASSERT_TRUE(pack::PublicKeyTextOfFile(downloadKey + ".pub", downloadText, error)) << error;

    PackageSpec plain = Spec("plain.exe");
    ASSERT_TRUE(pack::BuildPackage(plain, error)) << error;
    PackageSpec keyed = Spec("keyed.exe");
    keyed.updateKeyFiles = {key + ".pub"};
    keyed.downloadKeyFiles = {downloadKey + ".pub"};
    ASSERT_TRUE(pack::BuildPackage(keyed, error)) << error;

    const TGFileInfo old(plain.outputPath);
    const TGFileInfo info(keyed.outputPath);
    EXPECT_EQ(old.UpdateKey(), "");
    EXPECT_EQ(old.DownloadKey(), "");
    EXPECT_EQ(FieldList::Count(old.UpdateSettings), 5) << "a package without a key is unchanged";
    EXPECT_EQ(FieldList::Count(old.DownloadSettings), 5);
    EXPECT_EQ(info.UpdateKey(), updateText);
    EXPECT_EQ(info.DownloadKey(), downloadText);
    EXPECT_EQ(PublicKeyFromText(info.UpdateKey()).size(), kPublicKeyBytes);
    // The key only appends: the same seed gives the same five fields.
    EXPECT_EQ(info.UpdateSettings, old.UpdateSettings + updateText + "|");
    EXPECT_EQ(info.DownloadSettings, old.DownloadSettings + downloadText + "|");
    // What a reader of the five fields sees.
    EXPECT_EQ(info.UpdateUrl(), "http://u.example/app/");
    EXPECT_EQ(info.InfoFileName(), "App.info");
    EXPECT_EQ(info.AgentExeName(), "Agent.exe");
    EXPECT_EQ(info.UpdateToken(true), "update token");
    EXPECT_TRUE(info.IsHidden());
    EXPECT_EQ(info.DownloadUrl(), "http://d.example/");
    EXPECT_EQ(info.DownloadFileName(), "Full.exe");
    EXPECT_TRUE(info.AlwaysDownload());
    EXPECT_EQ(info.DownloadToken(true), "download token");
    EXPECT_EQ(info.DownloadSize(), "4096");
    EXPECT_TRUE(info.CheckToken(plain.outputPath, 2)) << "token checks see the same token";

    // The key text given directly gives the same package.
    PackageSpec byText = Spec("bytext.exe");
    byText.updateKey = updateText;
    byText.downloadKey = downloadText;
    ASSERT_TRUE(pack::BuildPackage(byText, error)) << error;
    EXPECT_EQ(ReadBytes(byText.outputPath), ReadBytes(keyed.outputPath));
}

TEST_F(KvpackSignTest, OnlyAnUpdateKeyLeavesTheDownloadBlockAlone) {
    const std::string key = Keygen("k");
    PackageSpec spec = Spec();
    spec.withDownload = false;
    spec.updateKeyFiles = {key + ".pub"};
    std::string error;
    ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
    const TGFileInfo info(spec.outputPath);
    EXPECT_EQ(info.Trailer.HeaderCount, 2);
    EXPECT_EQ(PublicKeyFromText(info.UpdateKey()).size(), kPublicKeyBytes);
    EXPECT_EQ(info.DownloadKey(), "");
}

// Each --update-key adds a key to the field, in order; --info shows one
// key as it always has, several as their count and one line each.
TEST_F(KvpackSignTest, SeveralKeysMakeOneFieldThatInfoLists) {
    const std::string a = Keygen("a.key"), b = Keygen("b.key"), c = Keygen("c.key");
    std::string textA, textB, textC, error;
    ASSERT_TRUE(pack::PublicKeyTextOfFile(a + ".pub", textA, error)) << error;
    ASSERT_TRUE(pack::PublicKeyTextOfFile(b + ".pub", textB, error)) << error;
    ASSERT_TRUE(pack::PublicKeyTextOfFile(c + ".pub", textC, error)) << error;

    PackageSpec spec;
    ASSERT_EQ(pack::ParseArguments({"--stub", dir / "stub.exe", "--out", dir / "rotating.exe", "--update-key",
                                    a + ".pub", "--update-key=" + b + ".pub", "--download-key", c + ".pub",
                                    "--download-key", a + ".pub", "--download-url", "http://d.example/"},
                                   spec, error),
              pack::CliResult::Build)
        << error;
    EXPECT_EQ(spec.updateKeyFiles, (std::vector<std::string>{a + ".pub", b + ".pub"}));
    Spec();  // the stub
    ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
    const TGFileInfo info(spec.outputPath);
    EXPECT_EQ(info.UpdateKey(), textA + "," + textB);
    EXPECT_EQ(info.DownloadKey(), textC + "," + textA);
    EXPECT_EQ(PublicKeysFromField(info.UpdateKey()).size(), 2u);
    const std::string shown = pack::DescribePackage(spec.outputPath);
    EXPECT_NE(shown.find("\nupdate keys: 2\nupdate key 1: " + textA + "\nupdate key 2: " + textB + "\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\ndownload keys: 2\ndownload key 1: " + textC + "\ndownload key 2: " + textA + "\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("update key: "), std::string::npos) << "a reader of the one-key line finds none";

    // The same list as text gives the same field; one key shows as ever.
    PackageSpec byText = Spec("bytext.exe");
    byText.updateKey = textA + "," + textB;
    ASSERT_TRUE(pack::BuildPackage(byText, error)) << error;
    EXPECT_EQ(TGFileInfo(byText.outputPath).UpdateKey(), textA + "," + textB);
    PackageSpec one = Spec("one.exe");
    one.updateKeyFiles = {c + ".pub"};
    ASSERT_TRUE(pack::BuildPackage(one, error)) << error;
    EXPECT_NE(pack::DescribePackage(one.outputPath).find("\nupdate key: " + textC + "\n"), std::string::npos);
}

TEST_F(KvpackSignTest, RefusesKeysThatAreNotPublicP256Keys) {
    const std::string key = Keygen("k");
    std::string out;
    ASSERT_EQ(std::system(("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out " + (dir / "p384") +
                           " 2>/dev/null && openssl pkey -in " + (dir / "p384") + " -pubout -out " + (dir / "p384.pub"))
                              .c_str()),
              0);
    WriteBytes(dir / "garbage.pub", "not a key\n");
    WriteBytes(dir / "copy.pub", ReadBytes(key + ".pub"));
    const std::string k2 = Keygen("k2"), k3 = Keygen("k3"), k4 = Keygen("k4"), k5 = Keygen("k5");
    struct Case {
        const char* what;
        std::function<void(PackageSpec&)> set;
    };
    const std::vector<Case> cases = {
        {"the private key", [&](PackageSpec& s) { s.updateKeyFiles = {key}; }},
        {"a P-384 key", [&](PackageSpec& s) { s.updateKeyFiles = {dir / "p384.pub"}; }},
        {"not a PEM file", [&](PackageSpec& s) { s.updateKeyFiles = {dir / "garbage.pub"}; }},
        {"a missing file", [&](PackageSpec& s) { s.downloadKeyFiles = {dir / "missing.pub"}; }},
        {"a short key text", [&](PackageSpec& s) { s.updateKey = std::string(127, 'a'); }},
        {"a key text with the separator", [&](PackageSpec& s) { s.downloadKey = std::string(64, 'a') + "|" + std::string(63, 'a'); }},
        {"file and text both", [&](PackageSpec& s) { s.updateKeyFiles = {key + ".pub"}; s.updateKey = std::string(128, 'a'); }},
        {"a download key without the block", [&](PackageSpec& s) { s.withDownload = false; s.downloadKeyFiles = {key + ".pub"}; }},
        {"five key files", [&](PackageSpec& s) { s.updateKeyFiles = {key + ".pub", k2 + ".pub", k3 + ".pub", k4 + ".pub", k5 + ".pub"}; }},
        {"the same key file twice", [&](PackageSpec& s) { s.updateKeyFiles = {key + ".pub", k2 + ".pub", key + ".pub"}; }},
        {"the same key in two files", [&](PackageSpec& s) { s.updateKeyFiles = {key + ".pub", dir / "copy.pub"}; }},
        {"a bad second key file", [&](PackageSpec& s) { s.downloadKeyFiles = {key + ".pub", dir / "garbage.pub"}; }},
        {"a key list text with an empty item", [&](PackageSpec& s) { s.updateKey = std::string(128, 'a') + ",,"  + std::string(128, 'b'); }},
        {"a key list text with a blank", [&](PackageSpec& s) { s.updateKey = std::string(128, 'a') + ", "  + std::string(128, 'b'); }},
        {"a key list text with a key twice", [&](PackageSpec& s) { s.updateKey = std::string(128, 'a') + ","  + std::string(128, 'A'); }},
    };
    for (const Case& c : cases) {
        PackageSpec spec = Spec();
        c.set(spec);
        std::string error;
        EXPECT_FALSE(pack::BuildPackage(spec, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(PathExists(spec.outputPath)) << c.what;
    }
}

TEST_F(KvpackSignTest, KeygenWritesBothHalvesAndNeverReplacesAKey) {
    const std::string name = dir / "release.key";
    std::string out;
    ASSERT_EQ(Command({"keygen", "--out", name}, &out), 0) << lastError;
    EXPECT_EQ(out, name + "\n" + name + ".pub\n");
    const std::string privatePem = ReadBytes(name);
    EXPECT_EQ(privatePem.rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u) << privatePem;
    EXPECT_EQ(ReadBytes(name + ".pub").rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the private key is for its owner only";

    // A second run with the same name, or with only the .pub in the way.
    EXPECT_EQ(Command({"keygen", "--out", name}), 1);
    EXPECT_NE(lastError.find("exists"), std::string::npos) << lastError;
    EXPECT_EQ(ReadBytes(name), privatePem);
    const std::string other = dir / "other.key";
    WriteBytes(other + ".pub", "in the way");
    EXPECT_EQ(Command({"keygen", "--out", other}), 1);
    EXPECT_FALSE(PathExists(other)) << "no private key without its public half";
    EXPECT_EQ(ReadBytes(other + ".pub"), "in the way");
}

TEST_F(KvpackSignTest, SignAndVerifyCommandsWorkAsTheAgentWill) {
    const std::string key = Keygen("release.key");
    const std::string other = Keygen("other.key");
    const std::string setup = dir / "Setup.exe";
    const std::string info = dir / "App.info";
    WriteBytes(setup, std::string(100000, 'S'));
    WriteBytes(info, "[Version]\nVersionNew=2\n");

    std::string out;
    ASSERT_EQ(Command({"sign", setup, info, "--key", key}, &out), 0) << lastError;
    EXPECT_EQ(out, setup + ".sig\n" + info + ".sig\n");
    EXPECT_EQ(ReadBytes(setup + ".sig").size(), 64u);
    std::string keyText, error;
    ASSERT_TRUE(pack::PublicKeyTextOfFile(key + ".pub", keyText, error));
    EXPECT_TRUE(VerifyFileSignature(setup, setup + ".sig", keyText));
    EXPECT_TRUE(VerifyFileSignature(info, info + ".sig", keyText));

    EXPECT_EQ(Command({"verify", setup, info, "--key", key + ".pub"}, &out), 0) << lastError;
    EXPECT_EQ(out, setup + ": signature good\n" + info + ": signature good\n");
    EXPECT_EQ(Command({"verify", setup, "--key", other + ".pub"}, &out), 1);
    EXPECT_NE(out.find("NOT signed"), std::string::npos) << out;

    // One file changed after signing: only its line says so.
    WriteBytes(info, "[Version]\nVersionNew=3\n");
    EXPECT_EQ(Command({"verify", setup, info, "--key", key + ".pub"}, &out), 1);
    EXPECT_EQ(out.find(setup + ": signature good\n"), 0u) << out;
    EXPECT_NE(out.find(info + ": NOT signed"), std::string::npos) << out;
    // No .sig at all.
    const std::string unsignedFile = dir / "inform.htm";
    WriteBytes(unsignedFile, "<p>news</p>");
    EXPECT_EQ(Command({"verify", unsignedFile, "--key", key + ".pub"}, &out), 1);
    EXPECT_NE(out.find("no signature"), std::string::npos) << out;

    // Signing again replaces the .sig; --der writes the other form beside it.
    ASSERT_EQ(Command({"sign", info, "--key", key}), 0) << lastError;
    EXPECT_EQ(Command({"verify", info, "--key", key + ".pub"}), 0);
    ASSERT_EQ(Command({"sign", info, "--key", key, "--der"}, &out), 0) << lastError;
    EXPECT_EQ(out, info + ".sig.der\n");
    EXPECT_EQ(Command({"verify", info, "--key", key + ".pub", "--der"}), 0);
    EXPECT_EQ(ReadBytes(info + ".sig").size(), 64u) << "the agent's form is still there";
}

TEST_F(KvpackSignTest, CommandUsageErrors) {
    const std::vector<std::vector<std::string>> usage = {
        {"keygen"},
        {"keygen", "--out"},
        {"keygen", "--out", "a", "extra"},
        {"keygen", "--out", "a", "--der"},
        {"sign", "file"},
        {"sign", "--key", "k"},
        {"sign", "file", "--key", "k", "--out", "x"},
        {"verify", "file"},
        {"verify", "file", "--key", "k", "--bogus"},
    };
    for (const auto& args : usage) {
        EXPECT_EQ(Command(args), 2) << args.size();
        EXPECT_FALSE(lastError.empty());
    }
    EXPECT_TRUE(pack::IsSigningCommand("keygen") && pack::IsSigningCommand("sign") && pack::IsSigningCommand("verify"));
    EXPECT_FALSE(pack::IsSigningCommand("--stub"));
    // A key file that is not there is a failure, not a usage error.
    WriteBytes(dir / "f", "x");
    EXPECT_EQ(Command({"sign", dir / "f", "--key", dir / "missing.key"}), 1);
    EXPECT_FALSE(PathExists(dir / "f.sig"));
}

TEST(KvpackCli, ParsesTheKeyOptions) {
    PackageSpec spec;
    std::string error;
    ASSERT_EQ(pack::ParseArguments({"--stub", "s", "--out", "o", "--update-key", "u.pub"}, spec, error),
              pack::CliResult::Build)
        << error;
    EXPECT_EQ(spec.updateKeyFiles, std::vector<std::string>{"u.pub"});
    EXPECT_FALSE(spec.withDownload);
    PackageSpec withDownload;
    ASSERT_EQ(pack::ParseArguments({"--stub", "s", "--out", "o", "--download-key=d.pub"}, withDownload, error),
              pack::CliResult::Build)
        << error;
    EXPECT_EQ(withDownload.downloadKeyFiles, std::vector<std::string>{"d.pub"});
    EXPECT_TRUE(withDownload.withDownload) << "like every --download-* option";
    const std::string help = pack::HelpText();
    for (const char* text : {"--update-key", "--download-key", "keygen --out NAME", "NAME.pub", "FILE.sig",
                             "--der", "verify FILE"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace kv
