// The test for an HTML error page delivered in place of a file. The input
// is the body a server sent, given as text and, for a share of inputs, as
// the downloaded file; the verdict is compared with the rule worked out
// independently, and only the first 1000 bytes may count.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "inet/html_error_page.h"

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Each mark's first occurrence found, each starting after the one before.
bool MarksInOrder(const std::string& head, const std::vector<std::string>& marks) {
    const std::string upper = Upper(head);
    size_t last = 0;
    bool first = true;
    for (const std::string& mark : marks) {
        const size_t at = upper.find(mark);
        if (at == std::string::npos || (!first && at <= last)) return false;
        last = at;
        first = false;
    }
    return true;
}

bool ExpectedVerdict(const std::string& body) {
    const std::string head = body.substr(0, kv::kHtmlErrorHeadSize);
    return MarksInOrder(head, {"<TITLE", "404", "</TITLE>"}) ||
           MarksInOrder(head, {"<HTML>", "<HEAD>", "<TITLE>", "</TITLE>"});
}

// One file per process for the file form, removed at exit.
struct ScratchFile {
    std::string path;
    ScratchFile() {
        char name[] = "/tmp/kv-html-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
            path = name;
        }
    }
    ~ScratchFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
    bool Write(const std::string& bytes) const {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const bool verdict = kv::IsHtmlErrorPage(std::string(), body);
    FUZZ_CHECK(verdict == ExpectedVerdict(body));
    // The page as a file, for one input in 64 (each costs calls to the
    // file system); a name that cannot be read, and a folder, fall back
    // to the text.
    static const ScratchFile file;
    const uint32_t pick = kv::fuzz::Hash(body) % 64;
    if (pick == 0 && !file.path.empty() && file.Write(body))
        FUZZ_CHECK(kv::IsHtmlErrorPage(file.path, "<HTML><HEAD><TITLE>404</TITLE>") == verdict);
    if (pick == 1) FUZZ_CHECK(kv::IsHtmlErrorPage("/nonexistent/kv-fuzz/page.html", body) == verdict);
    if (pick == 2) FUZZ_CHECK(kv::IsHtmlErrorPage("/", body) == verdict);

    const std::string url = "http://localhost/App.info";
    const std::string text = kv::NotFoundPageText(std::string(), body, url, "default", true);
    if (!verdict) {
        FUZZ_CHECK(text == "default");
    } else {
        FUZZ_CHECK(text.find(url) != std::string::npos);
        const bool iis = Upper(body).find("IIS") != std::string::npos;
        FUZZ_CHECK((text.find("MIME") != std::string::npos) == iis);
        FUZZ_CHECK(kv::NotFoundPageText(std::string(), body, url, "default", false).find("MIME") == std::string::npos);
    }
    return 0;
}
