// The rules of the agent's downloads: names, sources, status texts, the
// window, the information file's verdict and the failure notices.
#include "autoupdate/agent_download.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Each file kind is expected to map to its own status text number: 31, 32 and 33.
TEST(AgentDownloadRules, StatusTextsByKind) {
    EXPECT_EQ(AgentFileStatusText(AgentFile::Info), 31);
    EXPECT_EQ(AgentFileStatusText(AgentFile::Setup), 32);
    EXPECT_EQ(AgentFileStatusText(AgentFile::Inform), 33);
}

// Only the part after the last backslash or slash is kept, which drops any ".." prefix; an empty
// remainder, "..", a device name even with an extension, and wildcards all give an empty name.
TEST(AgentDownloadRules, OnlyTheFileNamePartIsStoredAndOnlyAPlainName) {
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"acme.info", "acme.info"},
        {"C:\\Program Files\\Acme\\acme.info", "acme.info"},
        {"updates/acme-2.exe", "acme-2.exe"},
        {"..\\..\\Windows\\evil.exe", "evil.exe"},
        {"../../evil.exe", "evil.exe"},
        {"", ""},
        {"C:\\Acme\\", ""},
        {"..", ""},
        {"CON", ""},
        {"nul.txt", ""},
        {"*.exe", ""},
        {"a?.exe", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AgentStoredName(c.given), c.stored) << c.given;
}

// A folder source is joined with a backslash and a server source with a slash; a source counts as
// local only with a drive letter (even without a separator, "c:a.exe") or a leading double
// backslash.
TEST(AgentDownloadRules, SourcesAndLocalPaths) {
    EXPECT_EQ(FolderSource("C:\\updates", "acme.info"), "C:\\updates\\acme.info");
    EXPECT_EQ(ServerSource("http://example.com/acme", "acme.info"), "http://example.com/acme/acme.info");
    const struct {
        const char* source;
        bool local;
    } cases[] = {
        {"C:\\updates\\a.exe", true}, {"c:a.exe", true},    {"\\\\server\\share\\a.exe", true},
        {"http://x/a.exe", false},    {"\\single\\a", false}, {"", false},
        {"C", false},                 {"https://x:8/a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLocalSource(c.source), c.local) << c.source;
}

// The window shows only for the setup file, when confirmed, and when the third argument is
// anything but 1.
TEST(AgentDownloadRules, TheWindowShowsOnlyForAConfirmedUpdateDownloadNotRequested) {
    EXPECT_TRUE(AgentDownloadShowsWindow(AgentFile::Setup, true, 0));
    EXPECT_TRUE(AgentDownloadShowsWindow(AgentFile::Setup, true, 2));
    EXPECT_FALSE(AgentDownloadShowsWindow(AgentFile::Setup, true, 1));
    EXPECT_FALSE(AgentDownloadShowsWindow(AgentFile::Setup, false, 0));
    EXPECT_FALSE(AgentDownloadShowsWindow(AgentFile::Info, true, 0));
    EXPECT_FALSE(AgentDownloadShowsWindow(AgentFile::Inform, true, 0));
}

// Fetched means an empty error and a non-empty body; after storing, "304 Not Modified" counts as
// no error, while any other text is kept.
TEST(AgentDownloadRules, TheInformationFileCountsWhenItCameWithoutError) {
    EXPECT_TRUE(InfoFileFetched("", "[NewSetup]"));
    EXPECT_FALSE(InfoFileFetched("", ""));
    EXPECT_FALSE(InfoFileFetched("<B>404 File Not Found...</B>", "<html>"));
    EXPECT_EQ(InfoFileErrorAfterStore("304 Not Modified"), "");
    EXPECT_EQ(InfoFileErrorAfterStore("Unable to open"), "Unable to open");
    EXPECT_EQ(InfoFileErrorAfterStore(""), "");
}

// An aborted download gives the abort text for any source; otherwise a local source gives the
// source, two <P> and the not-found text, and a remote one the no-download text.
TEST(AgentDownloadRules, FailureNotices) {
    const std::string s3 = "Aborted!", s4 = "Not found!", s5 = "No download!";
    EXPECT_EQ(DownloadFailureNotice("http://x/a.exe", true, s3, s4, s5), "Aborted!");
    EXPECT_EQ(DownloadFailureNotice("C:\\u\\a.exe", true, s3, s4, s5), "Aborted!");
    EXPECT_EQ(DownloadFailureNotice("C:\\u\\a.exe", false, s3, s4, s5), "C:\\u\\a.exe<P><P>Not found!");
    EXPECT_EQ(DownloadFailureNotice("\\\\srv\\u\\a.exe", false, s3, s4, s5), "\\\\srv\\u\\a.exe<P><P>Not found!");
    EXPECT_EQ(DownloadFailureNotice("http://x/a.exe", false, s3, s4, s5), "http://x/a.exe<P><P>No download!");
}

}  // namespace
}  // namespace kv
