/*
 * Turns a registry path text into a root-key value and a sub-key, and a value's raw bytes into
 * text. SplitRegistryKeyPath trims the path and splits it only when it starts with "HK". The part
 * before the first backslash is looked up among the long and short root names. Any other path, and
 * any unknown root name, falls to the current user's root. RegistryValueText gives DWORDs and
 * multi-strings their own text forms; every other type is cut at its first zero byte.
 */
#include "util/system/registry.h"

#include "util/text/text_utils.h"

namespace kv {
namespace {

struct RootName {
    const char* longName;
    const char* shortName;
    uint32_t root;
};

constexpr RootName kRootNames[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", RootClassesRoot},
    {"HKEY_CURRENT_USER", "HKCU", RootCurrentUser},
    {"HKEY_LOCAL_MACHINE", "HKLM", RootLocalMachine},
    {"HKEY_USERS", "HKU", RootUsers},
    {"HKEY_CURRENT_CONFIG", "HKCC", RootCurrentConfig},
    {"HKEY_DYN_DATA", "HKDD", RootDynData},
};

}  // namespace

uint32_t RegistryRootByName(const std::string& name) {
    for (const RootName& r : kRootNames)
        if (SameText(name, r.longName) || SameText(name, r.shortName)) return r.root;
    return RootCurrentUser;
}

RegistryKeyPath SplitRegistryKeyPath(const std::string& path) {
    RegistryKeyPath key;
    const std::string p = Trim(path);
    key.subKey = p;
    // A path such as "Software\X" stays whole as the sub-key under the default root.
    if (!StartsWith("HK", p, true)) return key;
    const size_t slash = p.find('\\');
    if (slash == std::string::npos) {
        key.root = RegistryRootByName(p);
        key.subKey.clear();
    } else {
        // An unknown first segment still splits: "HKX\Foo" gives the current user's root with
        // sub-key "Foo".
        key.root = RegistryRootByName(p.substr(0, slash));
        key.subKey = p.substr(slash + 1);
    }
    return key;
}

std::string RegistryValueText(uint32_t type, const std::string& bytes) {
    if (type == RegTypeDword && bytes.size() == 4) {
        // The bytes are read lowest first: 2A 00 00 00 gives "42". A DWORD of any other length
        // falls through to the plain text form.
        const uint32_t v = uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 |
                           uint32_t(uint8_t(bytes[2])) << 16 | uint32_t(uint8_t(bytes[3])) << 24;
        return std::to_string(v);
    }
    // For example, bytes "a\0b\0\0" lose their two trailing zeros and give "a<0>b". A multi-string
    // of two bytes or fewer falls through to the last line.
    if (type == RegTypeMultiSz && bytes.size() > 2) {
        std::string s = bytes;
        while (!s.empty() && s.back() == '\0') s.pop_back();
        std::string out;
        for (char c : s) {
            if (c == '\0') out += "<0>";
            else out += c;
        }
        return out;
    }
    // With no zero byte, find gives npos and the whole text is kept.
    return bytes.substr(0, bytes.find('\0'));
}

std::string WindowsVersionKeyPath(bool isNT) {
    const std::string path = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    // On NT the key becomes ...\Windows NT\CurrentVersion.
    return isNT ? ReplaceText(path, "Windows", "Windows NT", 0, 0, false) : path;
}

}  // namespace kv
