// The builder's update information file: release versions as the agent's
// numbers, "kvpack update-info" writing a ".info" from a real update setup
// (and its signature), its refusals, and --check reading one back as an
// installed agent would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kvpack/ini_text.h"
#include "kvpack/kvpack.h"
#include "kvpack/package_info.h"
#include "kvpack/release_version.h"
#include "kvpack/sign_command.h"
#include "kvpack/cli.h"
#include "kvpack/token_text.h"
#include "kvpack/signing.h"
#include "kvpack/update_info.h"
#include "kvpack/update_info_command.h"
#include "pack_test_util.h"
#include "package/signed_file.h"

namespace kv {
namespace {

using pack::IniText;
using testing::FakePe;
using testing::PathExists;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

TEST(ReleaseVersion, DottedVersionsBecomeNumbersThatOrderAsTheyDo) {
    const struct {
        const char* text;
        int32_t number;
    } good[] = {{"2.0.0.0", 2000000}, {"1", 1000000},       {"1.2", 1020000},
                {"1.2.3.4", 1020304}, {"0.0.0.1", 1},       {"10.99.99.99", 10999999},
                {"2146.99.99.99", 2146999999}, {"007.01", 7010000}};
    // Leading zeros in a part are accepted, as "007.01" gives 7*1000000 + 1*10000 = 7010000.
    for (const auto& c : good) {
        int32_t n = -1;
        EXPECT_TRUE(pack::ParseReleaseVersion(c.text, n)) << c.text;
        EXPECT_EQ(n, c.number) << c.text;
    }
    // These are refused: a zero total, a first part above 2146, a later part above 99, empty or
    // extra parts, any blank, sign, letter or comma, and a first part written with five digits.
    for (const char* bad : {"", "0.0.0.0", "0", "2147.0.0.0", "1.100", "1..2", "1.", ".1", "1.2.3.4.5", " 1", "1 ",
                            "-1", "+1", "1.2a", "v2", "1,2", "00000.1"}) {
        // The out value starts at 77, so the check below shows that a refused text leaves it
        // untouched.
        int32_t n = 77;
        EXPECT_FALSE(pack::ParseReleaseVersion(bad, n)) << bad;
        EXPECT_EQ(n, 77) << bad;
    }
    // ReleaseVersionText turns the number back into four dotted parts, even where the parsed text
    // had fewer.
    EXPECT_EQ(pack::ReleaseVersionText(2000000), "2.0.0.0");
    EXPECT_EQ(pack::ReleaseVersionText(2146999999), "2146.99.99.99");
    EXPECT_EQ(pack::ReleaseVersionText(1020304), "1.2.3.4");
    int32_t lower = 0, higher = 0;
    ASSERT_TRUE(pack::ParseReleaseVersion("1.99.99.99", lower));
    ASSERT_TRUE(pack::ParseReleaseVersion("2.0", higher));
    EXPECT_LT(lower, higher);
}

// The text mixes a comment, blanks around a key and value, a quoted value, a repeated key in other
// case and a line with no '=', so each lookup below shows how one of these is read.
TEST(IniText, ReadsAsTheSystemReadsSettings) {
    const IniText ini(
        "; a comment\r\n[NewSetup]\r\n  VersionNew = 2000000 \r\nvalue=\"quoted \"\r\nversionnew=3\r\n"
        "Flag=1\r\nOther=yes\r\nHex=0x10\r\nnot a key\r\n[general]\r\nAutoInform=01\r\n");
    // Blanks around the key and the value are trimmed, so "  VersionNew = 2000000 " reads as
    // 2000000.
    EXPECT_EQ(ini.Number("newsetup", "VERSIONNEW", 0), 2000000) << "names ignore case; the first wins";
    // The quotes are stripped, but the blank inside them is kept.
    EXPECT_EQ(ini.Get("NewSetup", "value"), "quoted ");
    // Switch is true for "1" and false for "yes" in these cases.
    EXPECT_TRUE(ini.Switch("NewSetup", "Flag"));
    EXPECT_FALSE(ini.Switch("NewSetup", "Other"));
    // Number accepts a 0x prefix (0x10 is 16) and leading zeros ("01" is 1). A missing key or
    // section yields the given default.
    EXPECT_EQ(ini.Number("NewSetup", "Hex", 0), 16);
    EXPECT_EQ(ini.Number("General", "AutoInform", 0), 1);
    EXPECT_EQ(ini.Number("General", "Missing", -5), -5);
    EXPECT_EQ(ini.Get("Missing", "VersionNew", "def"), "def");
}

// Each test gets a fresh scratch directory holding a fake stub, a notes file and an update setup
// built from them. lastError keeps the error text of the most recent Run, so the tests can search
// it after the call.
class UpdateInfoTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string lastError;

    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        WriteBytes(dir / "stub.exe", FakePe(2048));
        WriteBytes(dir / "notes.txt", "version 2 notes\r\n");
        // The setup's own settings name notes.info and the token notes-token. update-info refuses
        // a setup that names another .info or has no token, as the refusal cases show.
        BuildSetup("NotesUpdate-2.0.exe", "notes.info", "notes-token");
    }

    // An update setup as the publisher builds it: the agent's settings
    // with the ".info" name and the token.
    void BuildSetup(const std::string& name, const std::string& infoFile, const std::string& token) {
        pack::PackageSpec spec;
        spec.stubPath = dir / "stub.exe";
        spec.outputPath = dir / name;
        // The update settings are, in order, the download address, the .info name, the agent
        // executable name and the token. The last field is left as "0".
        spec.update = {"http://127.0.0.1:8080/notes", infoFile, "NotesAgent.exe", token, "0"};
        spec.inputs.push_back({dir / "notes.txt", ""});
        std::string error;
        ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
    }

    // The arguments of a typical update, with `more` after them.
    std::vector<std::string> Args(const std::vector<std::string>& more = {}) {
        // Options given later in `more` override these. The refusal cases pass a second --setup or
        // --version and expect that later one to be the one used.
        std::vector<std::string> args = {"update-info", "--setup", dir / "NotesUpdate-2.0.exe", "--version", "2.0.0.0",
                                         "--url", "http://127.0.0.1:8080/notes", "--out", dir / "notes.info",
                                         "--program-name", "Sample Notes", "--running-process",
                                         "<InstallDir>\\SampleNotes.exe", "--restart", "--stamp", "500"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Runs the command in-process and returns its status. The error text always goes to lastError;
    // the standard output reaches the caller only when `out` is given.
    int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
        std::string o, e;
        const int status = pack::RunUpdateInfoCommand(args, o, e);
        if (out != nullptr) *out = o;
        lastError = e;
        return status;
    }

    // --check of notes.info for an agent at `installed`; the report in `out`.
    int Check(const std::string& installed, std::vector<std::string> more, std::string& out) {
        // The check reads notes.info as the agent installed at version `installed` would. Extra
        // options such as --key, --bucket or --requested follow.
        std::vector<std::string> args = {"update-info", "--check", dir / "notes.info", "--installed", installed};
        args.insert(args.end(), more.begin(), more.end());
        return Run(args, &out);
    }

    IniText Written() { return IniText(ReadBytes(dir / "notes.info")); }

    // Writes a key pair with the signing command. The returned path is the private key given to
    // --key; the same path plus ".pub" is the public key that verify and --check take.
    std::string Keygen(const std::string& name) {
        std::string out, err;
        EXPECT_EQ(pack::RunSigningCommand({"keygen", "--out", dir / name}, out, err), 0) << err;
        return dir / name;
    }
};

// "quit" selects WM_QUIT. The two confirm-download forms, "=force" and the plain flag, are given
// together to show that they combine. --inform-finish sets InformFinish.
TEST_F(UpdateInfoTest, WritesWhatTheSetupIsAndWhatThePublisherAsked) {
    std::string out;
    ASSERT_EQ(Run(Args({"--shutdown", "quit", "--valid-versions", "1.0.0.0,1.5", "--confirm-download=force",
                        "--confirm-download", "--inform-finish"}),
                  &out),
              0)
        << lastError;
    // On success the standard output lists each written file on its own line; without a key that
    // is only the .info.
    EXPECT_EQ(out, dir / "notes.info" + "\n");
    const std::string text = ReadBytes(dir / "notes.info");
    // Only the first line is checked: its first LF must directly follow a CR.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "lines end with CR LF";
    const IniText info(text);
    EXPECT_EQ(info.Get("NewSetup", "DownloadURL_UPDATE"), "http://127.0.0.1:8080/notes");
    EXPECT_EQ(info.Get("NewSetup", "NameOfUpdateFile"), "NotesUpdate-2.0.exe");
    // The recorded size is the size of the setup on disk, which the check later compares with the
    // file it fetches.
    EXPECT_EQ(info.Number("NewSetup", "SizeOfUpdateFile", 0), int64_t(ReadBytes(dir / "NotesUpdate-2.0.exe").size()));
    EXPECT_EQ(info.Number("NewSetup", "VersionNew", 0), 2000000);
    EXPECT_EQ(info.Number("NewSetup", "Stamp", 0), 500);
    EXPECT_EQ(info.Get("NewSetup", "ValidVersions"), "1000000,1050000");
    EXPECT_EQ(info.Get("NewSetup", "ProgramName"), "Sample Notes");
    EXPECT_EQ(info.Get("NewSetup", "RunningProcess"), "<InstallDir>\\SampleNotes.exe");
    EXPECT_EQ(info.Get("NewSetup", "ShutDownMethod"), "Using WM_QUIT");
    EXPECT_TRUE(info.Switch("NewSetup", "RestartProcess"));
    EXPECT_TRUE(info.Switch("NewSetup", "InformFinish"));
    // The later plain flag does not take the force back.
    EXPECT_TRUE(info.Switch("NewSetup", "RequestConfirmationBeforeDownload"));
    EXPECT_TRUE(info.Switch("NewSetup", "RequestConfirmationBeforeDownloadForce"));
    // Options that were not given are written as "0" rather than left out.
    for (const char* key : {"RequestConfirmationBeforeInstall", "RequestConfirmationBeforeInstallForce",
                            "BackgroundUpdate", "RemoveStartUpShortcut", "RemoveCheckForNewUpdateShortcut"})
        EXPECT_EQ(info.Get("NewSetup", key), "0") << key;
    EXPECT_EQ(info.Get("General", "AutoInform"), "0");
    EXPECT_FALSE(PathExists(dir / "notes.info.sig")) << "no key, no signature";

    // The default method is the close message; the stamp, unless given,
    // is fresh and above any of an earlier year.
    ASSERT_EQ(Run({"update-info", "--setup", dir / "NotesUpdate-2.0.exe", "--version", "2", "--url", "http://h/n",
                   "--out", dir / "notes.info", "--running-process", "<InstallDir>\\SampleNotes.exe"}),
              0)
        << lastError;
    // This second run gives no --shutdown, --valid-versions or --stamp.
    EXPECT_EQ(Written().Get("NewSetup", "ShutDownMethod"), "Using WM_CLOSE");
    // The bound 25*365*86400 is 788400000, far above the 500 of the first run, so only a generated
    // stamp passes.
    EXPECT_GT(Written().Number("NewSetup", "Stamp", 0), 25 * 365 * 86400);
    // Each run writes the file whole, so the first run's ValidVersions does not carry over.
    EXPECT_EQ(Written().Get("NewSetup", "ValidVersions"), "");
}

TEST_F(UpdateInfoTest, RefusesInconsistentInputAndWritesNothing) {
    WriteBytes(dir / "old.info", "[NewSetup]\r\nVersionNew=2000000\r\nStamp=400\r\n");
    // Starts with "MZ" but holds no package, unlike the built setups.
    WriteBytes(dir / "notapackage.exe", "MZ just some bytes");
    WriteBytes(dir / "empty.exe", "");
    WriteBytes(dir / "page.txt", "just a page, no token\r\n");
    // Three more setups: one built for other.info, one with an empty token, and one whose file
    // name contains a blank.
    BuildSetup("other-info.exe", "other.info", "notes-token");
    BuildSetup("no-token.exe", "notes.info", "");
    BuildSetup("with blank.exe", "notes.info", "notes-token");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const std::string setup = dir / "NotesUpdate-2.0.exe";
    // In these cases status 2 comes with an unknown option, an unknown shutdown method or an
    // option missing its value; every other refusal gives 1. Each message fragment is searched for
    // in the error text.
    const std::vector<Case> cases = {
        {"a missing setup", Args({"--setup", dir / "missing.exe"}), 1, "cannot open the setup"},
        {"an empty setup", Args({"--setup", dir / "empty.exe"}), 1, "is empty"},
        {"a setup that is no package", Args({"--setup", dir / "notapackage.exe"}), 1, "not a setup package"},
        {"a setup for another .info", Args({"--setup", dir / "other-info.exe"}), 1, "fetch \"other.info\""},
        {"a setup without a token", Args({"--setup", dir / "no-token.exe"}), 1, "no update token"},
        {"a name an address cannot carry", Args({"--setup", dir / "with blank.exe"}), 1, "unescaped"},
        {"a version that is not a number", Args({"--version", "2.x"}), 1, "not a version"},
        {"a version part too large", Args({"--version", "2.100"}), 1, "not a version"},
        {"no version", {"update-info", "--setup", setup, "--url", "u", "--out", dir / "notes.info"}, 1,
         "--version is required"},
        {"no address", {"update-info", "--setup", setup, "--version", "2", "--out", dir / "notes.info"}, 1,
         "--url"},
        {"no output", {"update-info", "--setup", setup, "--version", "2", "--url", "u"}, 1, "--out"},
        {"a setup and a page", Args({"--inform", dir / "page.txt"}), 1, "either --setup"},
        {"a method that does not exist", Args({"--shutdown", "Using WM_DESTROY"}), 2, "message-box, close"},
        {"a version equal to the previous", Args({"--previous", dir / "old.info"}), 1, "is not above 2.0.0.0"},
        {"a version below the previous", Args({"--previous", dir / "old.info", "--version", "1.9.9.9"}), 1,
         "is not above"},
        {"the previous stamp again", Args({"--previous", dir / "old.info", "--version", "2.1", "--stamp", "400"}), 1,
         "stamp 400"},
        {"a missing previous", Args({"--previous", dir / "gone.info"}), 1, "gone.info"},
        {"a valid version not below", Args({"--valid-versions", "1.0,2.0"}), 1, "not below"},
        {"a valid version that is none", Args({"--valid-versions", "1.0,"}), 1, "is not a version"},
        {"a restart with nothing to restart",
         {"update-info", "--setup", setup, "--version", "2", "--url", "u", "--out", dir / "notes.info",
          "--shutdown", "none", "--restart"},
         1, "--running-process"},
        {"a shut-down of nothing",
         {"update-info", "--setup", setup, "--version", "2", "--url", "u", "--out", dir / "notes.info"}, 1,
         "--running-process"},
        {"a line break in a text", Args({"--program-name", "Sample\r\nVersionNew=9"}), 1, "line break"},
        {"a page that is no token text",
         {"update-info", "--inform", dir / "page.txt", "--version", "2", "--url", "u", "--out", dir / "notes.info"},
         1, "not a token text"},
        {"a Download button that opens a file",
         {"update-info", "--inform", dir / "page.txt", "--version", "2", "--url", "u", "--out", dir / "notes.info",
          "--inform-url", "file:///c:/x.exe"},
         1, "http:// or https://"},
        {"an unknown option", Args({"--shutdown-method", "close"}), 2, "unknown option"},
        {"a missing value", Args({"--version"}), 2, "needs a value"},
        {"a private key that is missing", Args({"--key", dir / "missing.key"}), 1, "missing.key"},
    };
    // Every case must leave this content as it is, with no temporary file or signature beside it,
    // so a refused run never replaces the published file.
    WriteBytes(dir / "notes.info", "the published one\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_NE(lastError.find(c.message), std::string::npos) << lastError;
        EXPECT_EQ(ReadBytes(dir / "notes.info"), "the published one\r\n") << "the earlier file stays";
        EXPECT_FALSE(PathExists(dir / "notes.info.kvpack-tmp"));
        EXPECT_FALSE(PathExists(dir / "notes.info.sig"));
    }
}

TEST_F(UpdateInfoTest, WithAKeyTheSignedFormVerifiesAndTheCheckSeesTampering) {
    const std::string key = Keygen("notes.key");
    std::string out;
    // Signing at write time adds notes.info.sig, which is listed after the .info.
    ASSERT_EQ(Run(Args({"--key", key}), &out), 0) << lastError;
    EXPECT_EQ(out, dir / "notes.info" + "\n" + dir / "notes.info.sig\n");
    std::string verified, err;
    // The public key verifies the written .info through the ordinary signing command.
    EXPECT_EQ(pack::RunSigningCommand({"verify", dir / "notes.info", "--key", key + ".pub"}, verified, err), 0)
        << verified << err;

    // The setup is signed offline; the check then finds everything good.
    ASSERT_EQ(pack::RunSigningCommand({"sign", dir / "NotesUpdate-2.0.exe", "--key", key}, verified, err), 0) << err;
    // Once the setup is signed as well, the check verifies both signatures with the public key.
    EXPECT_EQ(Check("1.0.0.0", {"--key", key + ".pub"}, out), 0) << out << lastError;
    EXPECT_NE(out.find("signatures: information file good, setup good"), std::string::npos) << out;

    // A changed information file counts as not fetched, as in the agent.
    WriteBytes(dir / "notes.info", ReadBytes(dir / "notes.info") + "[General]\r\n");
    // The appended section breaks the signature. The check then reports code 0, the download
    // error, and status 1.
    EXPECT_EQ(Check("1.0.0.0", {"--key", key + ".pub"}, out), 1);
    EXPECT_NE(out.find("GetOkToPerformAU = 0 - Error downloading .INFO file"), std::string::npos) << out;

    // A setup without its signature is fetched and refused.
    ASSERT_EQ(Run(Args({"--key", key})), 0) << lastError;
    // The run above wrote a fresh, correctly signed .info, so only the setup's signature is
    // missing. The decision stays 6, but the report adds the refusal and the status is 1.
    std::remove((dir / "NotesUpdate-2.0.exe.sig").c_str());
    EXPECT_EQ(Check("1.0.0.0", {"--key", key + ".pub"}, out), 1);
    EXPECT_NE(out.find("GetOkToPerformAU = 6 - OK"), std::string::npos) << out;
    EXPECT_NE(out.find("but: the agent refuses the setup (Bad Signature!)"), std::string::npos) << out;
}

TEST_F(UpdateInfoTest, CheckSaysWhatAnInstalledAgentDecidesAndWhy) {
    ASSERT_EQ(Run(Args({"--valid-versions", "1.0.0.0"})), 0) << lastError;
    // An installed stamp of 500 equals the .info's stamp, which counts as an offer already made
    // unless --requested is given. Version 1.5 is refused because only 1000000 is listed. A setup
    // 100 bytes larger is refused, while 99 extra bytes still pass.
    const struct {
        const char* what;
        std::string installed;
        std::vector<std::string> more;
        std::function<void()> change;
        int status;
        const char* decision;
    } cases[] = {
        {"a first installation", "1.0.0.0", {}, nullptr, 0, "GetOkToPerformAU = 6 - OK"},
        {"the same version", "2.0.0.0", {}, nullptr, 1,
         "GetOkToPerformAU = 3 - New version is not higher then old version"},
        {"an offer already made", "1.0.0.0", {"--installed-stamp", "500"}, nullptr, 1,
         "GetOkToPerformAU = 2 - Too early for retesting"},
        {"the same, asked for", "1.0.0.0", {"--installed-stamp", "500", "--requested"}, nullptr, 0,
         "on a requested check: GetOkToPerformAU = 6 - OK"},
        {"a version not listed", "1.5", {}, nullptr, 1, "GetOkToPerformAU = 4 - \"Valid for version\" mismatch"},
        {"a setup not yet beside it", "1.0.0.0", {},
         [&] { std::rename((dir / "NotesUpdate-2.0.exe").c_str(), (dir / "away.exe").c_str()); }, 1,
         "GetOkToPerformAU = 5 - Download file size error"},
        {"a setup rebuilt after the .info", "1.0.0.0", {},
         [&] { WriteBytes(dir / "NotesUpdate-2.0.exe", ReadBytes(dir / "away.exe") + std::string(100, 'x')); }, 1,
         "GetOkToPerformAU = 5 - Download file size error"},
        {"99 bytes more still pass", "1.0.0.0", {},
         [&] { WriteBytes(dir / "NotesUpdate-2.0.exe", ReadBytes(dir / "away.exe") + std::string(99, 'x')); }, 0,
         "GetOkToPerformAU = 6 - OK"},
    };
    // The cases run in order and their changes stay: the rename moves the setup to away.exe, and
    // the later cases write a new setup from that file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.change) c.change();
        std::string out;
        EXPECT_EQ(Check(c.installed, c.more, out), c.status) << lastError;
        // Every report also names the offered version, its number, the stamp and the address.
        EXPECT_NE(out.find(c.decision), std::string::npos) << out;
        EXPECT_NE(out.find("update 2.0.0.0 (2000000), stamp 500, from http://127.0.0.1:8080/notes"), std::string::npos)
            << out;
    }
    std::string out;
    // A malformed installed version is a usage error with status 2, and so is a missing .info.
    EXPECT_EQ(Check("1.x", {}, out), 2);
    EXPECT_NE(lastError.find("not a version"), std::string::npos);
    EXPECT_EQ(Run({"update-info", "--check", dir / "none.info", "--installed", "1"}), 2);
}

// The staged rollout's keys: written only when asked for, refused outside
// 0..100, and read back by the check for a machine's bucket.
TEST_F(UpdateInfoTest, TheRolloutKeysAreWrittenRefusedAndReadBack) {
    ASSERT_EQ(Run(Args()), 0) << lastError;
    // Neither key is written unless asked for, and the check then prints no rollout line.
    EXPECT_EQ(Written().Get("NewSetup", "RolloutPercent", "<missing>"), "<missing>");
    EXPECT_EQ(Written().Get("NewSetup", "Halted", "<missing>"), "<missing>");
    std::string out;
    EXPECT_EQ(Check("1.0.0.0", {}, out), 0);
    EXPECT_EQ(out.find("rollout:"), std::string::npos) << out;

    // Each accepted percentage is written exactly as given.
    for (const char* percent : {"0", "25", "100"}) {
        ASSERT_EQ(Run(Args({"--rollout-percent", percent})), 0) << lastError;
        EXPECT_EQ(Written().Get("NewSetup", "RolloutPercent"), percent);
    }
    // The "=value" form of the option is accepted as well.
    ASSERT_EQ(Run(Args({"--rollout-percent=25", "--halted"})), 0) << lastError;
    EXPECT_EQ(Written().Get("NewSetup", "RolloutPercent"), "25");
    EXPECT_EQ(Written().Get("NewSetup", "Halted"), "1");

    // Resetting the file lets each refusal below be seen to leave it untouched.
    WriteBytes(dir / "notes.info", "the published one\r\n");
    // Only whole numbers from 0 to 100 pass. A sign, a fraction, a unit, an empty value or a
    // larger number gives status 2.
    for (const char* bad : {"101", "-1", "250", "abc", "50%", "", "1000", "12.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Run(Args({"--rollout-percent", bad})), 2);
        EXPECT_NE(lastError.find("a whole number from 0 to 100"), std::string::npos) << lastError;
        EXPECT_EQ(ReadBytes(dir / "notes.info"), "the published one\r\n");
    }
    // The library refuses it too, for a caller that fills in the options itself.
    pack::UpdateInfoSpec spec;
    // Only the fields the command needs are filled. haveRolloutPercent makes MakeUpdateInfo check
    // rolloutPercent, and 101 fails with the library's own message.
    spec.outputPath = dir / "lib.info";
    spec.setupPath = dir / "NotesUpdate-2.0.exe";
    spec.version = "2.0";
    spec.url = "http://h/n";
    spec.runningProcess = "<InstallDir>\\SampleNotes.exe";
    spec.haveRolloutPercent = true;
    spec.rolloutPercent = 101;
    std::string text, error;
    EXPECT_FALSE(pack::MakeUpdateInfo(spec, text, error));
    EXPECT_NE(error.find("not a percentage"), std::string::npos) << error;

    // A percentage p offers buckets 0 to p-1, so 25 offers buckets 0 to 24 and bucket 25 gets code
    // 8. Without --bucket the check reports bucket 0. Halted outweighs 100 percent and gives code
    // 7, even on a requested check.
    const struct {
        const char* what;
        std::vector<std::string> written;
        std::vector<std::string> check;
        int status;
        const char* rollout;
        const char* decision;
    } cases[] = {
        {"the first machines", {"--rollout-percent", "25"}, {}, 0,
         "rollout: offered to the machines with buckets 0 to 24 (25%); RolloutPercent=25 Halted=(none) "
         "RolloutBucket=0 (given): offered",
         "bucket 0, at a timed probe: GetOkToPerformAU = 6 - OK"},
        {"the last machine of the stage", {"--rollout-percent", "25"}, {"--bucket", "24"}, 0, "RolloutBucket=24",
         "GetOkToPerformAU = 6 - OK"},
        {"a machine of a later stage", {"--rollout-percent", "25"}, {"--bucket", "25"}, 1,
         "RolloutBucket=25 (given): not offered",
         "bucket 25, at a timed probe: GetOkToPerformAU = 8 - Not offered to this machine yet (staged rollout)"},
        {"nobody yet", {"--rollout-percent", "0"}, {}, 1, "rollout: offered to no machine yet",
         "GetOkToPerformAU = 8"},
        {"everybody", {"--rollout-percent", "100"}, {"--bucket", "99"}, 0,
         "rollout: offered to every machine; RolloutPercent=100 Halted=(none): offered to every machine",
         "GetOkToPerformAU = 6 - OK"},
        {"halted", {"--rollout-percent", "100", "--halted"}, {"--requested"}, 1,
         "rollout: halted, offered to no machine; RolloutPercent=100 Halted=1: halted, offered to nobody",
         "on a requested check: GetOkToPerformAU = 7 - Update halted by its publisher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes its own .info before it checks.
        ASSERT_EQ(Run(Args(c.written)), 0) << lastError;
        EXPECT_EQ(Check("1.0.0.0", c.check, out), c.status) << lastError;
        EXPECT_NE(out.find(c.rollout), std::string::npos) << out;
        EXPECT_NE(out.find(c.decision), std::string::npos) << out;
    }

    // A hand-edited percentage the agents cannot read: held back, and said.
    ASSERT_EQ(Run(Args()), 0) << lastError;
    std::string edited = ReadBytes(dir / "notes.info");
    // The offset 12 is the length of "[NewSetup]\r\n", so the two keys become the first lines of
    // the section.
    edited.insert(edited.find("[NewSetup]\r\n") + 12, "RolloutPercent=50%\r\nHalted=no\r\n");
    WriteBytes(dir / "notes.info", edited);
    // The unreadable percentage is taken as 0 and the unreadable Halted as 1, so the machine is
    // held back and the status is 1.
    EXPECT_EQ(Check("1.0.0.0", {}, out), 1);
    EXPECT_NE(out.find("RolloutPercent=50% (unreadable: taken as 0) Halted=no (unreadable: taken as 1): halted"),
              std::string::npos)
        << out;

    // Buckets run from 0 to 99, so 100 is a usage error.
    EXPECT_EQ(Check("1.0.0.0", {"--bucket", "100"}, out), 2);
    EXPECT_NE(lastError.find("a whole number from 0 to 99"), std::string::npos) << lastError;
}

// kvpack --info on an installed agent shows the bucket its installed
// settings hold, as the agent reads it.
TEST_F(UpdateInfoTest, InfoOnAnInstalledAgentShowsItsRolloutBucket) {
    // Builds an installable agent from command-line options, with notes.info as its information
    // file.
    pack::PackageSpec spec;
    std::string error;
    ASSERT_EQ(pack::ParseArguments({"--stub", dir / "stub.exe", "--out", dir / "NotesAgent.exe",
                                    "--auto-update-program", "--agent-exe", "NotesAgent.exe", "--info-file",
                                    "notes.info", "--update-url", "http://h/n", "--update-token", "t",
                                    dir / "notes.txt"},
                                   spec, error),
              pack::CliResult::Build)
        << error;
    ASSERT_TRUE(pack::BuildPackage(spec, error)) << error;
    const auto bucketLine = [&] {
        const std::string text = pack::DescribePackage(dir / "NotesAgent.exe");
        const size_t at = text.find("rollout bucket: ");
        return at == std::string::npos ? std::string("<none>") : text.substr(at, text.find('\n', at) - at);
    };
    // The bucket is read from notes.original beside the agent; with no such file, the line names
    // the path it looked for.
    EXPECT_EQ(bucketLine(), "rollout bucket: none (no " + dir / "notes.original" + ")");
    // A stored bucket from 0 to 99 is shown. A missing key, or the out-of-range 100, reads as not
    // yet drawn.
    const struct {
        const char* original;
        const char* line;
    } cases[] = {
        {"[OriginalSetup]\r\nVersionOriginal=1\r\nRolloutBucket=37\r\n", "rollout bucket: 37"},
        {"[OriginalSetup]\r\nRolloutBucket=0\r\n", "rollout bucket: 0"},
        {"[OriginalSetup]\r\nVersionOriginal=1\r\n",
         "rollout bucket: none yet (drawn at the first probe that meets a staged rollout)"},
        {"[OriginalSetup]\r\nRolloutBucket=100\r\n",
         "rollout bucket: none yet (drawn at the first probe that meets a staged rollout)"},
    };
    for (const auto& c : cases) {
        WriteBytes(dir / "notes.original", c.original);
        EXPECT_EQ(bucketLine(), c.line) << c.original;
    }
    // A setup that is no agent has no bucket to show.
    EXPECT_EQ(pack::DescribePackage(dir / "NotesUpdate-2.0.exe").find("rollout bucket"), std::string::npos);
}

TEST_F(UpdateInfoTest, AnInformPageIsAnnouncedWithItsNameAndSize) {
    // The '|'-separated head makes this a token text, which the refusal test's page.txt is not;
    // the RTF after the head is the page itself.
    const std::string page = std::string("x|token|a|b|") + "{\\rtf1 Sample Notes 2.1 is out}";
    WriteBytes(dir / "news.txt", page);
    // --inform takes the place of --setup. --inform-size "480x320" is split into a width and a
    // height.
    ASSERT_EQ(Run({"update-info", "--inform", dir / "news.txt", "--version", "2.1", "--url",
                   "http://127.0.0.1:8080/notes", "--out", dir / "notes.info", "--inform-url",
                   "https://example.com/notes", "--inform-size", "480x320", "--program-name", "Sample Notes",
                   "--stamp", "600"}),
              0)
        << lastError;
    const IniText info = Written();
    // AutoInform becomes 1, and its own section holds the page's name, size, address and
    // dimensions.
    EXPECT_EQ(info.Get("General", "AutoInform"), "1");
    EXPECT_EQ(info.Get("AutoInform", "NameOfInformFile"), "news.txt");
    EXPECT_EQ(info.Number("AutoInform", "SizeOfInformFile", 0), int64_t(page.size()));
    EXPECT_EQ(info.Get("AutoInform", "DownloadURL_INFORM"), "https://example.com/notes");
    EXPECT_EQ(info.Number("AutoInform", "AutoInformW", 0), 480);
    EXPECT_EQ(info.Number("AutoInform", "AutoInformH", 0), 320);
    EXPECT_EQ(info.Get("NewSetup", "NameOfUpdateFile"), "");
    EXPECT_EQ(info.Get("NewSetup", "ShutDownMethod"), "") << "an inform page shuts nothing down";
    std::string out;
    EXPECT_EQ(Check("2.0.0.0", {}, out), 0) << out;
    EXPECT_NE(out.find("it shows the inform page"), std::string::npos) << out;
}

// The inform page of docs/publishing.md, command by command: the page made
// a token text, announced after the 2.0 update (--previous), signed, and
// checked as an agent at 2.0.0.0 sees it.
TEST_F(UpdateInfoTest, TheInformPageOfThePublishingGuide) {
    // The 2.0 update is published with a signed .info, then renamed to published.info so it can
    // serve as --previous.
    const std::string key = Keygen("notes.key");
    ASSERT_EQ(Run(Args({"--key", key})), 0) << lastError;
    ASSERT_EQ(std::rename((dir / "notes.info").c_str(), (dir / "published.info").c_str()), 0);
    WriteBytes(dir / "news.rtf", "{\\rtf1 Sample Notes 2.1 is out.}");

    pack::PackageSpec spec;
    std::string error;
    // ParseArguments recognises the token-text form and returns TokenText instead of Build.
    // WriteTokenText then writes news.txt from the RTF with the given token.
    ASSERT_EQ(pack::ParseArguments({"--token-text", dir / "news.rtf", "--out", dir / "news.txt", "--update-token",
                                    "notes-token"},
                                   spec, error),
              pack::CliResult::TokenText)
        << error;
    ASSERT_TRUE(pack::WriteTokenText(spec, error)) << error;
    ASSERT_EQ(Run({"update-info", "--inform", dir / "news.txt", "--version", "2.1.0.0", "--url",
                   "https://updates.example/notes", "--out", dir / "notes.info", "--program-name", "Sample Notes",
                   "--inform-url", "https://www.example.com/notes", "--previous", dir / "published.info", "--key",
                   key}),
              0)
        << lastError;
    std::string out, err;
    // The page is signed separately, after the .info, because the check verifies its signature as
    // well.
    ASSERT_EQ(pack::RunSigningCommand({"sign", dir / "news.txt", "--key", key}, out, err), 0) << err;
    EXPECT_EQ(Check("2.0.0.0", {"--key", key + ".pub"}, out), 0) << out << lastError;
    EXPECT_NE(out.find("inform page 2.1.0.0 (2010000)"), std::string::npos) << out;
    EXPECT_NE(out.find("signatures: information file good, inform page good"), std::string::npos) << out;
    EXPECT_NE(out.find("it shows the inform page"), std::string::npos) << out;
}

}  // namespace
}  // namespace kv
