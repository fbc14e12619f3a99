// Recognising a server's HTML error page, in a text or in a downloaded
// file, and the message made from it.
#include <gtest/gtest.h>

#include <string>

#include "inet/html_error_page.h"
#include "pack_test_util.h"

using namespace kv;

namespace {

const std::string kIisPage =
    "<html><head><title>The page cannot be found</title></head><body>HTTP Error 404 - File or directory not "
    "found.<br>Internet Information Services (IIS)</body></html>";
const std::string kNotFound =
    "<B>404 File Not Found...</B><P><P>URL:  http://example.test/up/setup.exe.<P><P>Please make sure the file is "
    "available and access is allowed to this file.";
const std::string kIisHint = "<P><P>If you are using an IIS webserver you must define appropriate MIME-Types.";

TEST(HtmlErrorPage, Content) {
    struct Case {
        std::string content;
        bool expected;
    } cases[] = {
        {"<TITLE>404 Not Found</TITLE>", true},
        {"<title>Error 404 - not here</title>", true},
        {"<Title id=\"t\">File 404</tiTLE>", true},
        {"<HTML><HEAD><TITLE>Welcome</TITLE></HEAD><BODY>", true},
        {"<html>\r\n<head>\r\n<title>Moved</title>", true},
        {kIisPage, true},
        {"<title>Not found</title> 404", false},         // 404 after the title, and no head
        {"404 <title>Error 404</title>", false},         // the first 404 comes before the title
        {"<html lang=\"en\"><head><title>x</title>", false},  // "<HTML>" must be written so
        {"<HEAD><HTML><TITLE>x</TITLE>", false},         // order
        {"<HTML><HEAD><TITLE>x", false},                 // no end of title
        {"<HTML><HEAD></TITLE><TITLE>", false},
        {"<TITLE 404", false},
        {"", false},
        {std::string("MZ\x90\0\x03\0\0\0<TITLE>404</TITLE>", 26), true},  // bytes after a NUL still count
        {std::string("PK\x03\x04\0\0", 6) + std::string(200, '\x7f'), false},
        {std::string(1000 - 18, ' ') + "<title>404</title>", true},   // ends on the 1000th character
        {std::string(1000 - 17, ' ') + "<title>404</title>", false},  // its last '>' is the 1001st
    };
    for (const Case& c : cases) EXPECT_EQ(IsHtmlErrorPage("", c.content), c.expected) << c.content;
}

TEST(HtmlErrorPage, FileWinsWhenItCanBeRead) {
    kv::testing::ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string page = dir / "page.htm";
    const std::string binary = dir / "setup.exe";
    const std::string empty = dir / "empty.bin";
    const std::string deep = dir / "deep.htm";
    kv::testing::WriteBytes(page, kIisPage);
    kv::testing::WriteBytes(binary, std::string("MZ\x90\0", 4) + std::string(5000, 'x'));
    kv::testing::WriteBytes(empty, "");
    kv::testing::WriteBytes(deep, std::string(1000, ' ') + "<title>404</title>");
    const std::string htmlText = "<title>404</title>";
    struct Case {
        std::string file, content;
        bool expected;
    } cases[] = {
        {page, "", true},
        {page, "plain text", true},
        {binary, htmlText, false},        // the file, not the text, is looked at
        {empty, htmlText, false},         // an empty file is still the file
        {deep, "", false},                // only the first 1000 bytes count
        {dir / "missing.htm", htmlText, true},  // no file: the text
        {dir / "missing.htm", "", false},
        {dir.path(), htmlText, true},     // a folder is no file
    };
    for (const Case& c : cases) EXPECT_EQ(IsHtmlErrorPage(c.file, c.content), c.expected) << c.file;
}

TEST(HtmlErrorPage, NotFoundText) {
    kv::testing::ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string page = dir / "setup.exe";
    kv::testing::WriteBytes(page, kIisPage);
    const std::string url = "http://example.test/up/setup.exe";
    struct Case {
        const char* what;
        std::string file, content, def;
        bool iisHint;
        std::string expected;
    } cases[] = {
        {"not a page: the default", "", "MZ binary", "Bad Secret Token!", false, "Bad Secret Token!"},
        {"not a page, empty default", "", "[Update]\r\nVersion=2", "", true, ""},
        {"a page", "", "<TITLE>404</TITLE>", "Bad Secret Token!", false, kNotFound},
        {"a page with the hint asked for", "", kIisPage, "", true, kNotFound + kIisHint},
        {"the hint is not asked for", "", kIisPage, "", false, kNotFound},
        {"no IIS in the page", "", "<TITLE>404</TITLE>", "", true, kNotFound},
        {"IIS in any case", "", "<title>404</title>served by iis", "", true, kNotFound + kIisHint},
        {"a page in a file", page, "", "Bad Secret Token!", false, kNotFound},
        {"the hint looks at the given text only", page, "", "", true, kNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NotFoundPageText(c.file, c.content, url, c.def, c.iisHint), c.expected);
    }
}

}  // namespace
