#include "inet/html_error_page.h"

#include <cstdio>
#include <initializer_list>
#include <memory>

#include "util/text/text_utils.h"

namespace kv {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The first `count` bytes of the file (all of a shorter one); false when
// it cannot be opened or read, a folder included.
bool ReadHead(const std::string& path, size_t count, std::string& head) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    head.assign(count, '\0');
    const size_t got = std::fread(&head[0], 1, count, file.get());
    if (std::ferror(file.get())) return false;
    head.resize(got);
    return true;
}

// Each mark found, and each after the one before it.
bool InOrder(const std::string& page, std::initializer_list<const char*> marks) {
    int last = 0;
    for (const char* mark : marks) {
        const int at = PosText(mark, page);
        if (at <= last) return false;
        last = at;
    }
    return true;
}

}  // namespace

bool IsHtmlErrorPage(const std::string& fileName, const std::string& content) {
    std::string page;
    if (fileName.empty() || !ReadHead(fileName, kHtmlErrorHeadSize, page)) page = content.substr(0, kHtmlErrorHeadSize);
    return InOrder(page, {"<TITLE", "404", "</TITLE>"}) || InOrder(page, {"<HTML>", "<HEAD>", "<TITLE>", "</TITLE>"});
}

std::string NotFoundPageText(const std::string& fileName, const std::string& content, const std::string& url,
                             const std::string& def, bool iisHint) {
    if (!IsHtmlErrorPage(fileName, content)) return def;
    std::string text = Concat({"<B>404 File Not Found...</B><P><P>URL:  ", url,
                               ".<P><P>Please make sure the file is available and access is allowed to this file."});
    if (iisHint && PosText("IIS", content) > 0)
        text += "<P><P>If you are using an IIS webserver you must define appropriate MIME-Types.";
    return text;
}

}  // namespace kv
