#include "util/text/path_text.h"

#include "util/text/locale_seps.h"

namespace kv {
namespace {

bool IsPathDelimiter(char c) { return c == '\\' || c == '/' || c == ':'; }

bool EndsWithSeparator(const std::string& s) {
    return !s.empty() && s.back() == '\\' &&
           (s.size() < 2 || !IsDbcsLeadByte(static_cast<unsigned char>(s[s.size() - 2])));
}

}  // namespace

std::string ExtractFileName(const std::string& path) {
    const size_t p = path.find_last_of("\\/:");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFilePath(const std::string& path) {
    const size_t p = path.find_last_of("\\:");
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    size_t i = path.size();
    while (i > 0 && !IsPathDelimiter(path[i - 1]) && path[i - 1] != '.') --i;
    if (i > 0 && path[i - 1] == '.') return path.substr(0, i - 1) + ext;
    return path + ext;
}

std::string CleanPath(const std::string& path, bool removeTrailing) {
    std::string r = path;
    if (r.size() > 2) {
        // A field list of paths ("|\\srv\a|...") starts and ends with its
        // separator; a pair right after that separator is a network prefix.
        const bool listLike = r.front() == r.back();
        const char lead = r[0];
        std::string rest = r.substr(1);
        // 1-based i over the rest, from the third-last position down to 2;
        // the pair at 1 is the network prefix handled below.
        for (size_t i = rest.size() >= 2 ? rest.size() - 2 : 0; i >= 2; --i) {
            if (rest[i - 1] != '\\' || rest[i] != '\\') continue;
            const char before = rest[i - 2];
            if (IsDbcsLeadByte(static_cast<unsigned char>(before))) continue;
            if (listLike && before == lead) continue;
            rest.erase(i - 1, 1);
        }
        // A list's first field may itself be a network path ("|\\srv\a|").
        const bool firstFieldOfList = listLike && lead != '\\';
        if (!firstFieldOfList && rest.size() >= 2 && rest[0] == '\\' && rest[1] == '\\') rest.erase(0, 1);
        r = lead + rest;
    }
    if (removeTrailing && !r.empty() && r.back() == '\\' &&
        (r.size() == 1 || !IsDbcsLeadByte(static_cast<unsigned char>(r[r.size() - 2]))))
        r.pop_back();
    return r;
}

std::string FileNameWithoutExt(const std::string& path, bool all) {
    const std::string name = ExtractFileName(path);
    const size_t p = all ? name.find('.') : name.rfind('.');
    return p == std::string::npos ? name : name.substr(0, p);
}

std::string TrailingBackslashRule(const std::string& path, bool trailing) {
    std::string r = path;
    if (r.size() > 3 && EndsWithSeparator(r)) r.pop_back();
    if (trailing && !r.empty() && !EndsWithSeparator(r)) r += '\\';
    return r;
}

}  // namespace kv
