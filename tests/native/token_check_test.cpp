// CheckToken against files the builder writes: packages (kind 2) and
// token texts (kind 3), through the builder's library and its command line.
#include <gtest/gtest.h>

#include <random>

#include "kvpack/cli.h"
#include "kvpack/kvpack.h"
#include "kvpack/token_text.h"
#include "pack_test_util.h"
#include "package/package_reader.h"
#include "package/tokens.h"
#include "util/text/scrambler.h"

namespace kv {
namespace {

using pack::PackageSpec;
using testing::FakePe;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// An edit of the scrambled token inside `bytes` that changes its check
// byte (the second-to-last decoded byte) by one, so that it fails.
void DamageToken(std::string& bytes, const std::string& scrambled) {
    const size_t at = bytes.find(scrambled);
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(scrambled.size(), 10u);
    char& low = bytes[at + scrambled.size() - 3];  // low digit of the check byte
    low = low == 'b' ? 'c' : 'b';                  // digit 0 <-> another digit
    std::string clear;
    ASSERT_FALSE(TryDescrambleToken(bytes.substr(at, scrambled.size()), clear));
}

class TokenCheckTest : public ::testing::Test {
protected:
    ScratchDir dir;
    const std::string page = "<html><body>New version | see what changed</body></html>";
    uint32_t seed = 1;

    void SetUp() override {
        WriteBytes(dir / "stub.exe", FakePe(1024));
        WriteBytes(dir / "page.html", page);
    }

    // A package built with `token` (none when null); its path.
    std::string Package(const std::string& name, const char* token) {
        PackageSpec spec;
        spec.stubPath = dir / "stub.exe";
        spec.outputPath = dir / name;
        if (token != nullptr) spec.update.token = token;
        spec.haveTokenSeed = true;
        spec.tokenSeed = seed++;
        std::string error;
        EXPECT_TRUE(pack::BuildPackage(spec, error)) << error;
        return spec.outputPath;
    }

    // A token text around page.html, written by the command line.
    std::string TokenText(const std::string& name, const std::string& token, bool scrambled) {
        std::vector<std::string> args = {"--token-text", dir / "page.html", "--out", dir / name, "--update-token",
                                         token, "--token-seed", std::to_string(seed++)};
        if (scrambled) args.push_back("--scrambled");
        PackageSpec spec;
        std::string error;
        EXPECT_EQ(pack::ParseArguments(args, spec, error), pack::CliResult::TokenText) << error;
        EXPECT_TRUE(pack::WriteTokenText(spec, error)) << error;
        return spec.outputPath;
    }

    void Damage(const std::string& path, const std::string& scrambled) {
        std::string bytes = ReadBytes(path);
        DamageToken(bytes, scrambled);
        WriteBytes(path, bytes);
    }
};

TEST_F(TokenCheckTest, TokenTextsWithTheRightTokenPassInBothForms) {
    const TGFileInfo own(Package("own.exe", "line-7"));
    for (const bool scrambled : {false, true}) {
        const std::string right = TokenText("right.txt", "line-7", scrambled);
        const std::string wrong = TokenText("wrong.txt", "line-8", scrambled);
        const std::string empty = TokenText("empty.txt", "", scrambled);
        EXPECT_EQ(ReadBytes(right).compare(0, 12, kScrambledMarker) == 0, scrambled);
        EXPECT_TRUE(own.CheckToken(right, kTokenFileTokenText)) << scrambled;
        EXPECT_FALSE(own.CheckToken(wrong, kTokenFileTokenText)) << scrambled;
        EXPECT_FALSE(own.CheckToken(empty, kTokenFileTokenText)) << scrambled;
        std::string token, rest;
        EXPECT_TRUE(ParseTokenText(ReadBytes(right), token, rest));
        EXPECT_EQ(rest, page);
        EXPECT_FALSE(own.CheckToken(right, kTokenFilePackage)) << "a token text is no package";
    }
}

TEST_F(TokenCheckTest, RefusedTokenTexts) {
    const TGFileInfo own(Package("own.exe", "line-7"));
    const std::string right = TokenText("right.txt", "line-7", false);
    std::string token, rest;
    ASSERT_TRUE(ParseTokenText(ReadBytes(right), token, rest));

    const std::string damaged = TokenText("damaged.txt", "line-7", false);
    Damage(damaged, ReadBytes(damaged).substr(2, ReadBytes(damaged).find('|', 2) - 2));
    WriteBytes(dir / "hex.txt", ScrambleText(ReadBytes(right), true, true));
    WriteBytes(dir / "page-only.txt", page);
    WriteBytes(dir / "empty-file.txt", "");
    const std::string big = ReadBytes(right) + std::string(kMaxTokenTextSize, 'p');
    WriteBytes(dir / "too-big.txt", big);

    for (const char* name : {"damaged.txt", "hex.txt", "page-only.txt", "empty-file.txt", "too-big.txt", "missing.txt"})
        EXPECT_FALSE(own.CheckToken(dir / name, kTokenFileTokenText)) << name;
    EXPECT_FALSE(own.CheckToken(dir.path(), kTokenFileTokenText)) << "a folder";
    // A text of exactly the largest size is still read.
    WriteBytes(dir / "at-limit.txt", big.substr(0, kMaxTokenTextSize));
    EXPECT_TRUE(own.CheckToken(dir / "at-limit.txt", kTokenFileTokenText));
}

TEST_F(TokenCheckTest, PackagesCompareTheirUpdateTokens) {
    const TGFileInfo own(Package("own.exe", "line-7"));
    const std::string same = Package("same.exe", "line-7");
    const std::string other = Package("other.exe", "line-8");
    const std::string none = Package("none.exe", nullptr);
    const std::string damaged = Package("damaged.exe", "line-7");
    Damage(damaged, TGFileInfo(damaged).UpdateToken(false));
    ASSERT_NE(TGFileInfo(same).UpdateToken(false), own.UpdateToken(false));  // another scrambled form

    EXPECT_TRUE(own.CheckToken(same, kTokenFilePackage));
    EXPECT_TRUE(own.CheckToken(dir / "own.exe", kTokenFilePackage));
    EXPECT_FALSE(own.CheckToken(other, kTokenFilePackage));
    EXPECT_FALSE(own.CheckToken(none, kTokenFilePackage));
    EXPECT_FALSE(own.CheckToken(damaged, kTokenFilePackage));
    EXPECT_FALSE(own.CheckToken(dir / "page.html", kTokenFilePackage)) << "no package";
    EXPECT_FALSE(own.CheckToken(dir / "missing.exe", kTokenFilePackage));

    // Packages built without a token carry the same empty token.
    EXPECT_TRUE(TGFileInfo(none).CheckToken(Package("none2.exe", nullptr), kTokenFilePackage));
}

TEST_F(TokenCheckTest, ADamagedOwnTokenAcceptsNothing) {
    const std::string ownPath = Package("own.exe", "line-7");
    const std::string same = Package("same.exe", "line-7");
    const std::string text = TokenText("right.txt", "line-7", true);
    Damage(ownPath, TGFileInfo(ownPath).UpdateToken(false));
    const TGFileInfo own(ownPath);
    EXPECT_FALSE(own.CheckToken(same, kTokenFilePackage));
    EXPECT_FALSE(own.CheckToken(ownPath, kTokenFilePackage)) << "not even itself";
    EXPECT_FALSE(own.CheckToken(text, kTokenFileTokenText));
    // Not even a token text that carries the very same damaged token.
    WriteBytes(dir / "copy.txt", "x|" + own.UpdateToken(false) + "|a|b|" + page);
    for (int i = 0; i < 500; ++i) ASSERT_FALSE(own.CheckToken(dir / "copy.txt", kTokenFileTokenText));
}

TEST_F(TokenCheckTest, OtherKindsAreFalse) {
    const TGFileInfo own(Package("own.exe", "line-7"));
    const std::string same = Package("same.exe", "line-7");
    const std::string text = TokenText("right.txt", "line-7", false);
    ASSERT_TRUE(own.CheckToken(same, kTokenFilePackage));
    ASSERT_TRUE(own.CheckToken(text, kTokenFileTokenText));
    for (const int kind : {-1, 0, 1, 4, 255}) {
        EXPECT_FALSE(own.CheckToken(same, kind)) << kind;
        EXPECT_FALSE(own.CheckToken(text, kind)) << kind;
    }
}

TEST(ParseTokenText, ReadsWhatTheBuilderWrites) {
    std::mt19937 rng(11);
    for (const bool scrambled : {false, true}) {
        const std::string page = "<html>|page|with bars|</html>";
        const std::string text = pack::MakeTokenText("secret", page, scrambled, rng);
        EXPECT_EQ(text.compare(0, 12, "Scrambled=01") == 0, scrambled);
        std::string token, rest;
        EXPECT_TRUE(ParseTokenText(text, token, rest));
        EXPECT_EQ(token, "secret");
        EXPECT_EQ(rest, page);
    }
}

TEST(KvpackTokenTextCli, AcceptsOnlyItsOwnOptions) {
    PackageSpec spec;
    std::string error;
    ASSERT_EQ(pack::ParseArguments({"--token-text=p.html", "--out", "i.txt", "--update-token", "t", "--scrambled",
                                    "--token-seed=4"},
                                   spec, error),
              pack::CliResult::TokenText)
        << error;
    EXPECT_EQ(spec.tokenTextPage, "p.html");
    EXPECT_EQ(spec.outputPath, "i.txt");
    EXPECT_EQ(spec.update.token, "t");
    EXPECT_TRUE(spec.scrambledTokenText);
    EXPECT_TRUE(spec.haveTokenSeed);

    const std::vector<std::vector<std::string>> bad = {
        {"--token-text", "p.html"},                                    // no --out
        {"--token-text", "p.html", "--out", "i.txt", "--stub", "s"},   // a package option
        {"--token-text", "p.html", "--out", "i.txt", "extra.txt"},     // an input file
        {"--token-text", "p.html", "--out", "i.txt", "--download-token", "d"},
        {"--token-text", "p.html", "--out", "i.txt", "--scrambled=2"},
        {"--stub", "s", "--out", "o", "--scrambled"},                  // only for token texts
        {"--token-text"},
    };
    for (const auto& args : bad) {
        PackageSpec s;
        std::string e;
        EXPECT_EQ(pack::ParseArguments(args, s, e), pack::CliResult::Error) << args.back();
        EXPECT_FALSE(e.empty());
    }
    const std::string help = pack::HelpText();
    EXPECT_NE(help.find("--token-text PAGE"), std::string::npos);
    EXPECT_NE(help.find("--scrambled"), std::string::npos);
}

TEST(KvpackTokenText, SameSeedSameBytesAndNothingWrittenOnFailure) {
    ScratchDir dir;
    WriteBytes(dir / "page.html", "body");
    PackageSpec spec;
    spec.tokenTextPage = dir / "page.html";
    spec.outputPath = dir / "inform.txt";
    spec.update.token = "t";
    spec.scrambledTokenText = true;
    spec.haveTokenSeed = true;
    spec.tokenSeed = 9;
    std::string error;
    ASSERT_TRUE(pack::WriteTokenText(spec, error)) << error;
    const std::string first = ReadBytes(spec.outputPath);
    ASSERT_TRUE(pack::WriteTokenText(spec, error)) << error;
    EXPECT_EQ(ReadBytes(spec.outputPath), first);
    EXPECT_EQ(ScrambleText(first, false, false).compare(0, 2, "x|"), 0);

    spec.tokenTextPage = dir / "missing.html";
    spec.outputPath = dir / "other.txt";
    EXPECT_FALSE(pack::WriteTokenText(spec, error));
    EXPECT_NE(error.find("missing.html"), std::string::npos) << error;
    EXPECT_FALSE(testing::PathExists(spec.outputPath));
    EXPECT_FALSE(testing::PathExists(spec.outputPath + ".kvpack-tmp"));
}

}  // namespace
}  // namespace kv
