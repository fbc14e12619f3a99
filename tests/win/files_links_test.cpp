// Links met by the tree deletion and told apart by the link checks, under
// Wine: there a host symbolic link to a folder is what a junction or a
// directory symbolic link is on Windows (the listing reports
// FILE_ATTRIBUTE_REPARSE_POINT). What a link points at must come through
// every deletion untouched, also when it is an empty folder. Wine cannot
// remove such a link through the system calls (each one acts on the
// target), so here the link stays where Windows removes it; the tests say
// "gone or still a link" for that, and all the rest holds on both.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "harness/harness.h"
#include "util/files/delete_files.h"
#include "util/files/links.h"

namespace {

using namespace kv::test;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder someone keeps their files in: a file, a read-only file and a
// sub-folder with a file, which no deletion of ours may reach.
class Precious {
public:
    explicit Precious(const std::string& path) : path_(path) {
        EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
        EXPECT_TRUE(CreateDirectoryA((path + "\\inner").c_str(), nullptr));
        EXPECT_TRUE(WriteWholeFile(path + "\\precious.txt", "precious"));
        EXPECT_TRUE(WriteWholeFile(path + "\\locked.txt", "read-only"));
        EXPECT_TRUE(WriteWholeFile(path + "\\inner\\deep.txt", "deep"));
        EXPECT_TRUE(SetFileAttributesA((path + "\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    }
    const std::string& Path() const { return path_; }
    // Everything is there as made, and nothing else.
    void ExpectIntact() const {
        EXPECT_EQ(ListFolder(path_), (std::vector<std::string>{"inner", "locked.txt", "precious.txt"})) << path_;
        EXPECT_EQ(ListFolder(path_ + "\\inner"), std::vector<std::string>{"deep.txt"});
        EXPECT_EQ(ReadWholeFile(path_ + "\\precious.txt"), "precious");
        EXPECT_EQ(ReadWholeFile(path_ + "\\locked.txt"), "read-only");
        EXPECT_EQ(ReadWholeFile(path_ + "\\inner\\deep.txt"), "deep");
    }

private:
    std::string path_;
};

// Removed on Windows, kept by Wine; never anything but a link.
void ExpectGoneOrStillALink(const std::string& link) {
    EXPECT_TRUE(!Exists(link) || kv::IsLink(link)) << link;
}

// root\tree with files three levels deep.
std::string MakeTree(const TempDir& dir) {
    const std::string tree = dir.File("tree");
    for (const std::string& f : {tree, tree + "\\sub one", tree + "\\sub one\\deeper"})
        EXPECT_TRUE(CreateDirectoryA(f.c_str(), nullptr));
    EXPECT_TRUE(WriteWholeFile(tree + "\\top.txt", "t"));
    EXPECT_TRUE(WriteWholeFile(tree + "\\sub one\\ro.txt", "r"));
    EXPECT_TRUE(WriteWholeFile(tree + "\\sub one\\deeper\\plain", "p"));
    SetFileAttributesA((tree + "\\sub one\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    return tree;
}

TEST(DeleteTreeLinks, LinksInsideAreNeverEntered) {
    const struct {
        const char* what;
        const char* at;  // the folder of the tree the links are planted in
    } cases[] = {
        {"at the top of the tree", ""},
        {"two levels down", "\\sub one\\deeper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(dir.Valid());
        const std::string tree = MakeTree(dir);
        const Precious precious(dir.File("precious"));
        const std::string empty = dir.File("empty");
        ASSERT_TRUE(CreateDirectoryA(empty.c_str(), nullptr));
        const std::string link = tree + c.at + "\\link";
        const std::string emptyLink = tree + c.at + "\\link to empty";
        ASSERT_TRUE(MakeHostLink(link, precious.Path()));
        ASSERT_TRUE(MakeHostLink(emptyLink, empty));
        ASSERT_TRUE(kv::IsLink(link));

        const bool gone = kv::DeleteTree(tree, true);
        precious.ExpectIntact();
        EXPECT_TRUE(IsFolder(empty));
        ExpectGoneOrStillALink(link);
        ExpectGoneOrStillALink(emptyLink);
        // Everything else of the tree is gone, and the result says whether
        // the tree is.
        for (const char* file : {"\\top.txt", "\\sub one\\ro.txt", "\\sub one\\deeper\\plain"})
            EXPECT_FALSE(Exists(tree + file)) << file;
        EXPECT_EQ(gone, !Exists(tree));
    }
}

TEST(DeleteTreeLinks, ALinkGivenAsTheFolderIsNotFollowed) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const Precious precious(dir.File("precious"));
    const std::string empty = dir.File("empty");
    ASSERT_TRUE(CreateDirectoryA(empty.c_str(), nullptr));
    const std::string link = dir.File("SETUP_1");
    const std::string emptyLink = dir.File("SETUP_2");
    ASSERT_TRUE(MakeHostLink(link, precious.Path()));
    ASSERT_TRUE(MakeHostLink(emptyLink, empty));

    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clearing attributes" : "keeping attributes");
        for (const std::string& l : {link, emptyLink}) EXPECT_EQ(kv::DeleteTree(l, clear), !Exists(l)) << l;
        precious.ExpectIntact();
        EXPECT_TRUE(IsFolder(empty));
        ExpectGoneOrStillALink(link);
        ExpectGoneOrStillALink(emptyLink);
    }
}

TEST(LinkChecks, WhatIsAtThePath) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string folder = dir.File("folder");
    const std::string readOnly = dir.File("read-only folder");
    const std::string file = dir.File("file");
    const std::string link = dir.File("link");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(readOnly.c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(WriteWholeFile(file, "x"));
    ASSERT_TRUE(MakeHostLink(link, folder));
    const struct {
        std::string path;
        bool plainFolder;
        bool link;
    } cases[] = {
        {folder, true, false},  {readOnly, true, false},         {file, false, false},
        {link, false, true},    {dir.File("missing"), false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::IsPlainFolder(c.path), c.plainFolder) << c.path;
        EXPECT_EQ(kv::IsLink(c.path), c.link) << c.path;
    }
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(LinkChecks, RemoveLinkRemovesNothingButALink) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const Precious precious(dir.File("precious"));
    const std::string empty = dir.File("empty");
    const std::string file = dir.File("file.txt");
    ASSERT_TRUE(CreateDirectoryA(empty.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(file, "file"));

    // What a caller took for a link may be something else by now: a plain
    // folder, even an empty one, or a file stays.
    for (const std::string& path : {precious.Path(), empty, file}) {
        EXPECT_FALSE(kv::RemoveLink(path)) << path;
        EXPECT_TRUE(Exists(path)) << path;
    }
    SetLastError(0);
    EXPECT_FALSE(kv::RemoveLink(empty));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_A_REPARSE_POINT));
    precious.ExpectIntact();
    EXPECT_EQ(ReadWholeFile(file), "file");

    // A link whose target Wine would hand back instead of the link itself.
    const std::string link = dir.File("link");
    ASSERT_TRUE(MakeHostLink(link, empty));
    EXPECT_EQ(kv::RemoveLink(link), !Exists(link));
    EXPECT_TRUE(IsFolder(empty));
    ExpectGoneOrStillALink(link);
    EXPECT_FALSE(kv::RemoveLink(dir.File("missing")));
}

}  // namespace
