// The agent's settings files on real INI files: defaults, typed values,
// override entries, writes with their readable twins, fresh reads, and
// the paths taken from the running package.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "harness/harness.h"
#include "kvpack/kvpack.h"
#include "package/agent_settings.h"
#include "package/run_package.h"
#include "util/files/ini.h"
#include "util/system/system_folders.h"

namespace {

using namespace kv::test;

// One row of a table of text settings: a no-argument accessor, the INI section and key it should
// read, and the value it must return when the key is absent. The tests write through section and
// key and check through read, so each row ties one accessor to exactly one key.
struct TextKey {
    std::string (*read)();
    const char* section;
    const char* key;
    const char* def;
};
// Like TextKey, for 64-bit numbers. Here def is also what a value that is not a number yields;
// TypedValues shows this with the 360 of AutoInformW.
struct NumberKey {
    int64_t (*read)();
    const char* section;
    const char* key;
    int64_t def;
};
// A switch carries no section because every row is written under NewSetup of the information file.
// entry is the slot that OverrideEntriesDecideTheirSwitches hands to SetOverrideEntry.
struct SwitchKey {
    bool (*read)();
    const char* key;
    int entry;  // -1: no override entry
};

// These wrappers give the version and stamp accessors the exact int64_t () signature that
// NumberKey::read needs.
int64_t VersionOriginal64() { return kv::VersionOriginal(); }
int64_t StampOriginal64() { return kv::StampOriginal(); }
int64_t VersionNew64() { return kv::VersionNew(); }
int64_t StampNew64() { return kv::StampNew(); }
// AutoUpdateMessage takes an index, so each wrapper binds one index to fit TextKey::read. The rows
// below pair index 3 with key s3, 22 with s22 and 35 with s35.
std::string MessageS3() { return kv::AutoUpdateMessage(3); }
std::string MessageS35() { return kv::AutoUpdateMessage(35); }
std::string MessageS22() { return kv::AutoUpdateMessage(22); }

// Settings read from Product.original. Only the MsgBox texts and the s3 and s35 messages have
// non-empty defaults.
const TextKey kOriginalTexts[] = {
    {kv::ProgramNameOriginal, "OriginalSetup", "ProgramName", ""},
    {kv::TargetDir, "Directories", "TargetDir", ""},
    {kv::SharedDir, "Directories", "SharedDir", ""},
    {kv::AuxiliaryDir, "Directories", "AuxiliaryDir", ""},
    {kv::StartUpLink, "UnInstall", "StartUpLink", ""},
    {kv::CheckforNewUpdateLink, "UnInstall", "CheckforNewUpdateLink", ""},
    {kv::MsgBoxBtnText, "MsgBox", "BtnText", "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|"},
    {kv::MsgBoxError, "MsgBox", "Error", "Error"},
    {kv::MsgBoxConfirm, "MsgBox", "Confirm", "Confirm"},
    {kv::MsgBoxAttention, "MsgBox", "Attention", "Attention"},
    {kv::MsgBoxFontName, "MsgBox", "FontName", "Tahoma"},
    {MessageS3, "AutoUpdate", "s3", "File Download Aborted!"},
    {MessageS22, "AutoUpdate", "s22", ""},
    {MessageS35, "AutoUpdate", "s35", "Download"},
};
// Numbers from Product.original. FontSize, at 8, is the only non-zero default.
const NumberKey kOriginalNumbers[] = {
    {kv::ProbeSecondsInterval, "OriginalSetup", "ProbeSecondsInterval", 0},
    {kv::ProbeSecondsLast, "OriginalSetup", "ProbeSecondsLast", 0},
    {kv::ReAskSecondsInterval, "OriginalSetup", "ReAskSecondsInterval", 0},
    {kv::ReAskSecondsLast, "OriginalSetup", "ReAskSecondsLast", 0},
    {VersionOriginal64, "OriginalSetup", "VersionOriginal", 0},
    {StampOriginal64, "OriginalSetup", "Stamp", 0},
    {kv::MsgBoxCharSet, "MsgBox", "CharSet", 0},
    {kv::MsgBoxFontSize, "MsgBox", "FontSize", 8},
};
// Texts from Product.info, all defaulting to empty.
const TextKey kInfoTexts[] = {
    {kv::DownloadURL_UPDATE, "NewSetup", "DownloadURL_UPDATE", ""},
    {kv::NameOfUpdateFile, "NewSetup", "NameOfUpdateFile", ""},
    {kv::ShutDownMethod, "NewSetup", "ShutDownMethod", ""},
    {kv::RunningProcess, "NewSetup", "RunningProcess", ""},
    {kv::ProgramNameNew, "NewSetup", "ProgramName", ""},
    {kv::ValidVersions, "NewSetup", "ValidVersions", ""},
    {kv::DownloadURL_INFORM, "AutoInform", "DownloadURL_INFORM", ""},
    {kv::NameOfInformFile, "AutoInform", "NameOfInformFile", ""},
};
// AutoInformW and AutoInformH are the only non-zero defaults here, both 360.
const NumberKey kInfoNumbers[] = {
    {kv::SizeOfUpdateFile, "NewSetup", "SizeOfUpdateFile", 0},
    {VersionNew64, "NewSetup", "VersionNew", 0},
    {StampNew64, "NewSetup", "Stamp", 0},
    {kv::AutoInform, "General", "AutoInform", 0},
    {kv::SizeOfInformFile, "AutoInform", "SizeOfInformFile", 0},
    {kv::AutoInformW, "AutoInform", "AutoInformW", 360},
    {kv::AutoInformH, "AutoInform", "AutoInformH", 360},
};
// The seven rows with entries 1 to 7 can be forced by override entries. The two Remove rows are
// decided by the file alone.
const SwitchKey kInfoSwitches[] = {
    {kv::RequestConfirmationBeforeDownload, "RequestConfirmationBeforeDownload", 1},
    {kv::RequestConfirmationBeforeInstall, "RequestConfirmationBeforeInstall", 2},
    {kv::BackgroundUpdate, "BackgroundUpdate", 3},
    {kv::InformFinish, "InformFinish", 4},
    {kv::RestartProcess, "RestartProcess", 5},
    {kv::RequestConfirmationBeforeDownloadForce, "RequestConfirmationBeforeDownloadForce", 6},
    {kv::RequestConfirmationBeforeInstallForce, "RequestConfirmationBeforeInstallForce", 7},
    {kv::RemoveStartUpShortcut, "RemoveStartUpShortcut", -1},
    {kv::RemoveCheckForNewUpdateShortcut, "RemoveCheckForNewUpdateShortcut", -1},
};

// An agent package in a folder of the test, opened as the run's package:
// its settings files are Product.original and Product.info beside it.
bool BuildAgentPackage(const TempDir& dir, const std::string& infoFile) {
    // A one-file payload written with CRLF line ends.
    const std::string input = dir.File("readme.txt");
    if (!WriteWholeFile(input, "agent\r\n")) return false;
    kv::pack::PackageSpec spec;
    spec.stubPath = StubPath();
    spec.outputPath = dir.File("Agent.exe");
    spec.inputs.push_back({input, ""});
    // This marks the package as an agent. infoFile is the name the settings paths are derived
    // from, as SettingsFilesAreNamedByTheRunningPackage checks.
    spec.isAutoUpdateProgram = 1;
    spec.update.url = "http://updates.example.test/product/";
    spec.update.infoFile = infoFile;
    spec.update.agentExeName = "Agent.exe";
    std::string error;
    const bool built = kv::pack::BuildPackage(spec, error);
    // The helper returns bool, so it uses EXPECT rather than ASSERT, which gtest only allows in
    // void functions. The builder's error text is printed here, and callers ASSERT on the result.
    EXPECT_TRUE(built) << error;
    return built;
}

// Leaves the process as a plain program again: opening the test program
// itself (no package) clears the agent flag for later tests.
void OpenPlainRunPackage() {
    // Opening and then freeing the test executable itself as the run package.
    kv::OpenRunPackage(kv::ModuleProgramPath(false));
    kv::FreeRunPackage();
}

class AgentSettingsFiles : public ::testing::Test {
protected:
    // The package is built and then opened, so that the path accessors resolve beside Agent.exe.
    // Override entries are reset last so none carries over from an earlier test.
    void SetUp() override {
        ASSERT_TRUE(dir_.Valid());
        ASSERT_TRUE(BuildAgentPackage(dir_, "Product.info"));
        kv::OpenRunPackage(dir_.File("Agent.exe"));
        original_ = dir_.File("Product.original");
        info_ = dir_.File("Product.info");
        kv::ResetOverrideEntries();
    }
    // The package is freed and a plain package reopened, so later tests, including
    // AgentSettingsPaths, do not run as an agent.
    void TearDown() override {
        kv::FreeRunPackage();
        OpenPlainRunPackage();
        kv::ResetOverrideEntries();
    }
    // A failed ASSERT inside this void helper returns only from the helper, not from the test. The
    // key is printed to show which write failed.
    void Put(const std::string& file, const std::string& section, const std::string& key, const std::string& v) {
        ASSERT_TRUE(kv::WriteIniString(file, section, key, v)) << key;
    }

    TempDir dir_;
    std::string original_, info_;
};

// Both files are missing because the temporary folder starts empty.
TEST_F(AgentSettingsFiles, MissingFilesGiveTheDefaults) {
    ASSERT_FALSE(FileExists(original_));
    ASSERT_FALSE(FileExists(info_));
    for (const TextKey& k : kOriginalTexts) EXPECT_EQ(k.read(), k.def) << k.key;
    for (const NumberKey& k : kOriginalNumbers) EXPECT_EQ(k.read(), k.def) << k.key;
    for (const TextKey& k : kInfoTexts) EXPECT_EQ(k.read(), k.def) << k.key;
    for (const NumberKey& k : kInfoNumbers) EXPECT_EQ(k.read(), k.def) << k.key;
    for (const SwitchKey& k : kInfoSwitches) EXPECT_FALSE(k.read()) << k.key;
    EXPECT_EQ(kv::VersionOriginal(), 0);
    // A key that is not present returns the fallback passed in.
    EXPECT_EQ(kv::GetAutoUpdateText("s99", "fallback"), "fallback");
    // Reading created nothing.
    EXPECT_FALSE(FileExists(original_));
    EXPECT_FALSE(FileExists(info_));
}

// Each accessor reads its own key in its own section of its own file:
// every key gets a different value, all in one file pair.
TEST_F(AgentSettingsFiles, EachAccessorReadsItsKey) {
    // The o- and i- prefixes mark which file a value came from, so a read from the wrong file
    // shows up as a mismatch.
    for (const TextKey& k : kOriginalTexts) Put(original_, k.section, k.key, std::string("o-") + k.key);
    for (const TextKey& k : kInfoTexts) Put(info_, k.section, k.key, std::string("i-") + k.key);
    // n hands out 1001, 1002, and so on across both number tables, giving every key a distinct
    // value. The check loop restarts at 1000 and walks the tables in the same order, so both loops
    // must stay in step.
    int64_t n = 1000;
    for (const NumberKey& k : kOriginalNumbers) Put(original_, k.section, k.key, std::to_string(++n));
    for (const NumberKey& k : kInfoNumbers) Put(info_, k.section, k.key, std::to_string(++n));
    for (const SwitchKey& k : kInfoSwitches) Put(info_, "NewSetup", k.key, "1");
    // The same keys in the other file must not be what is read.
    Put(info_, "OriginalSetup", "VersionOriginal", "7");
    Put(original_, "NewSetup", "VersionNew", "7");

    for (const TextKey& k : kOriginalTexts) EXPECT_EQ(k.read(), std::string("o-") + k.key) << k.key;
    for (const TextKey& k : kInfoTexts) EXPECT_EQ(k.read(), std::string("i-") + k.key) << k.key;
    n = 1000;
    for (const NumberKey& k : kOriginalNumbers) EXPECT_EQ(k.read(), ++n) << k.key;
    for (const NumberKey& k : kInfoNumbers) EXPECT_EQ(k.read(), ++n) << k.key;
    for (const SwitchKey& k : kInfoSwitches) EXPECT_TRUE(k.read()) << k.key;
    // s3 was written to Product.original by the kOriginalTexts loop, so GetAutoUpdateText reads
    // the AutoUpdate section of that file.
    EXPECT_EQ(kv::GetAutoUpdateText("s3", "x"), "o-s3");
}

TEST_F(AgentSettingsFiles, TypedValues) {
    const struct {
        const char* text;
        int64_t autoInform;
        bool on;
    } cases[] = {
        {"1", 1, true},   {"01", 1, false}, {"true", 0, false}, {"yes", 0, false}, {"0", 0, false},
        {"-1", -1, false}, {"$1", 0, false}, {"", 0, false},     {"2", 2, false},
    };
    for (const auto& c : cases) {
        Put(info_, "General", "AutoInform", c.text);
        Put(info_, "NewSetup", "RequestConfirmationBeforeDownload", c.text);
        Put(info_, "NewSetup", "RemoveStartUpShortcut", c.text);
        Put(info_, "AutoInform", "AutoInformW", c.text);
        EXPECT_EQ(kv::AutoInform(), c.autoInform) << c.text;
        EXPECT_EQ(kv::RequestConfirmationBeforeDownload(), c.on) << c.text;
        EXPECT_EQ(kv::RemoveStartUpShortcut(), c.on) << c.text;
        // A non-number (or empty) value gives the default, not 0.
        const bool number = c.autoInform != 0 || std::string(c.text) == "0";
        EXPECT_EQ(kv::AutoInformW(), number ? c.autoInform : 360) << c.text;
    }
}

TEST_F(AgentSettingsFiles, VersionsAndStampsAreTheLow32Bits) {
    Put(original_, "OriginalSetup", "VersionOriginal", "4294967397");  // 2^32 + 101
    // 4294967295 has all low 32 bits set, so it reads back as -1. 2147483648 is 2^31, which reads
    // back as INT32_MIN. A negative text such as -3 is kept as it is.
    Put(original_, "OriginalSetup", "Stamp", "4294967295");
    Put(info_, "NewSetup", "VersionNew", "2147483648");
    Put(info_, "NewSetup", "Stamp", "-3");
    EXPECT_EQ(kv::VersionOriginal(), 101);
    EXPECT_EQ(kv::StampOriginal(), -1);
    EXPECT_EQ(kv::VersionNew(), INT32_MIN);
    EXPECT_EQ(kv::StampNew(), -3);
}

TEST_F(AgentSettingsFiles, OverrideEntriesDecideTheirSwitches) {
    for (const SwitchKey& k : kInfoSwitches) {
        if (k.entry < 0) continue;
        for (const char* file : {"1", "0"}) {
            Put(info_, "NewSetup", k.key, file);
            const bool fileOn = std::string(file) == "1";
            const struct {
                int entry;
                bool expected;
            } cases[] = {{255, fileOn}, {1, true}, {0, false}, {2, false}, {7, false}};
            for (const auto& c : cases) {
                kv::SetOverrideEntry(k.entry, uint8_t(c.entry));
                EXPECT_EQ(k.read(), c.expected) << k.key << " file " << file << " entry " << c.entry;
            }
            // The entries are reset before the next file value, so a forced entry cannot hide what
            // the file says.
            kv::ResetOverrideEntries();
        }
    }
    // Entries of other keys leave a switch alone.
    Put(info_, "NewSetup", "BackgroundUpdate", "1");
    kv::ApplyOverrideList("|0|0|0||0|0|0|0|");
    EXPECT_TRUE(kv::BackgroundUpdate());
    EXPECT_FALSE(kv::InformFinish());
}

TEST_F(AgentSettingsFiles, TimesAreWrittenWithTheirTwins) {
    // Writing a time also writes a twin key prefixed "__" that holds a readable date. Zero seconds
    // renders as 30-DEC-1899 00:00:00, as the expected text shows.
    kv::WriteProbeSecondsLast(0);
    kv::WriteReAskSecondsLast(3913792496LL);  // 07-JAN-2024 12:34:56
    const std::string text = ReadWholeFile(original_);
    EXPECT_NE(text.find("[OriginalSetup]"), std::string::npos) << text;
    // The leading "\n" makes the search match the ProbeSecondsLast key itself, not the tail of
    // __ProbeSecondsLast.
    EXPECT_NE(text.find("\nProbeSecondsLast=0\r\n__ProbeSecondsLast=30-DEC-1899 00:00:00\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("ReAskSecondsLast=3913792496\r\n__ReAskSecondsLast=07-JAN-2024 12:34:56\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(kv::ProbeSecondsLast(), 0);
    EXPECT_EQ(kv::ReAskSecondsLast(), 3913792496LL);

    kv::WriteProbeSecondsLast(kv::NowSeconds());
    // For the current time, the twin must equal ReadableTimeText of the value read back.
    EXPECT_EQ(kv::ReadIniString(original_, "OriginalSetup", "__ProbeSecondsLast", ""),
              kv::ReadableTimeText(kv::ProbeSecondsLast()));
}

TEST_F(AgentSettingsFiles, NumbersAreWrittenAlone) {
    kv::WriteProbeSecondsInterval(-1);
    kv::WriteReAskSecondsInterval(86400);
    kv::WriteVersionOriginal(102);
    kv::WriteStampOriginal(-7);
    // The whole file is compared, showing that interval, version and stamp writes add no twin key.
    // The keys appear in call order under a single section with CRLF line ends.
    EXPECT_EQ(ReadWholeFile(original_),
              "[OriginalSetup]\r\nProbeSecondsInterval=-1\r\nReAskSecondsInterval=86400\r\n"
              "VersionOriginal=102\r\nStamp=-7\r\n");
    EXPECT_EQ(kv::ProbeSecondsInterval(), -1);
    EXPECT_EQ(kv::ReAskSecondsInterval(), 86400);
    EXPECT_EQ(kv::VersionOriginal(), 102);
    EXPECT_EQ(kv::StampOriginal(), -7);
    // Writing settings of the original file never creates the information file.
    EXPECT_FALSE(FileExists(info_));
}

// Each call reads the disk afresh, so a file rewritten between calls is seen at once.
TEST_F(AgentSettingsFiles, AChangeOnDiskIsSeenAtTheNextCall) {
    ASSERT_TRUE(WriteWholeFile(info_, "[NewSetup]\r\nVersionNew=100\r\nRestartProcess=0\r\n"));
    ASSERT_TRUE(WriteWholeFile(original_, "[UnInstall]\r\nStartUpLink=C:\\a.lnk\r\n"));
    EXPECT_EQ(kv::VersionNew(), 100);
    EXPECT_FALSE(kv::RestartProcess());
    EXPECT_EQ(kv::StartUpLink(), "C:\\a.lnk");
    // Replaced whole, as a download replaces the information file.
    ASSERT_TRUE(WriteWholeFile(info_, "[NewSetup]\r\nRestartProcess=1\r\nVersionNew=2001\r\n"));
    ASSERT_TRUE(WriteWholeFile(original_, "[UnInstall]\r\nStartUpLink=D:\\links\\b.lnk\r\n"));
    EXPECT_EQ(kv::VersionNew(), 2001);
    EXPECT_TRUE(kv::RestartProcess());
    EXPECT_EQ(kv::StartUpLink(), "D:\\links\\b.lnk");
    // Once the file is deleted, VersionNew falls back to its default of 0.
    ASSERT_TRUE(DeleteFileA(info_.c_str()));
    EXPECT_EQ(kv::VersionNew(), 0);
}

TEST_F(AgentSettingsFiles, DownloadedFilesLieInTheAgentFolder) {
    Put(info_, "NewSetup", "NameOfUpdateFile", "Setup2.exe");
    Put(info_, "AutoInform", "NameOfInformFile", "inform.txt");
    // The names read from the information file are joined onto the folder of Agent.exe.
    EXPECT_EQ(kv::UpdateSetupPath(), dir_.File("Setup2.exe"));
    EXPECT_EQ(kv::InformFilePath(), dir_.File("inform.txt"));
}

// This is a plain test rather than the fixture, so it can build with a different infoFile. The
// paths are captured before the package is freed.
TEST(AgentSettingsPaths, SettingsFilesAreNamedByTheRunningPackage) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    ASSERT_TRUE(BuildAgentPackage(dir, "sub\\Product.v2.info"));
    kv::OpenRunPackage(dir.File("Agent.exe"));
    const std::string original = kv::OriginalFilePath();
    const std::string info = kv::InfoFilePath();
    kv::FreeRunPackage();
    OpenPlainRunPackage();
    // Beside the running program, whatever folder the information file
    // was named with.
    EXPECT_EQ(original, dir.File("Product.original"));
    // Given "sub\\Product.v2.info", the information path keeps only the name Product.v2.info
    // beside the program, and the original file becomes Product.original.
    EXPECT_EQ(info, dir.File("Product.v2.info"));
}

}  // namespace
