#pragma once
// Recognises the HTML error page that a web server delivers in place of a
// missing file, and words the error for the message box.
#include <cstddef>
#include <string>

namespace kv {

// How much of a page is looked at.
constexpr size_t kHtmlErrorHeadSize = 1000;

// True when the page looks like an HTML error page: a title that mentions
// 404 ("<TITLE", "404", "</TITLE>" in that order), or any page with a head
// and a title ("<HTML>", "<HEAD>", "<TITLE>", "</TITLE>" in that order);
// each mark's first occurrence counts, ignoring case, within the first
// 1000 bytes. The page is the file `fileName` when it names one that can
// be read, otherwise `content`.
bool IsHtmlErrorPage(const std::string& fileName, const std::string& content);

// `def`, unless IsHtmlErrorPage(fileName, content) holds: then a "404 File
// Not Found" text for `url` in the message box's mark-up, with a word on
// MIME types when `iisHint` is set and `content` mentions IIS.
std::string NotFoundPageText(const std::string& fileName, const std::string& content, const std::string& url,
                             const std::string& def, bool iisHint);

}  // namespace kv
