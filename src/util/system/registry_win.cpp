// Reading one registry value of this machine as text.
#include "util/system/registry.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "util/text/encoding.h"
#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// Counts bytes for the ANSI read and wide characters for the wide read. A value larger than this
// makes the query fail, and the caller's default is returned.
constexpr DWORD kValueBufferSize = 10241;

// For example, 0x80000002 becomes a negative int32, and widening it on a 64-bit build fills the
// handle's upper bits with ones.
HKEY RootHandle(uint32_t root) {
    // The predefined handles are the 32-bit values sign-extended.
    return reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(root)));
}

bool OpenKey(RegKey& key, const std::string& keyPath, bool view64) {
    const RegistryKeyPath path = SplitRegistryKeyPath(keyPath);
    // The 64-bit view is asked for only when view64 is set; otherwise the process's own view is
    // read.
    const REGSAM access = KEY_READ | (view64 ? KEY_WOW64_64KEY : 0);
    return OpenRegKey(key, RootHandle(path.root), path.subKey.c_str(), access) == ERROR_SUCCESS;
}

}  // namespace

std::string ReadRegistryValue(const std::string& keyPath, const std::string& valueName,
                              const std::string& def, bool view64) {
    RegKey key;
    if (!OpenKey(key, keyPath, view64)) return def;
    std::vector<char> buffer(kValueBufferSize);
    DWORD type = 0;
    DWORD size = kValueBufferSize;
    if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS)
        return def;
    // Size is what the query wrote, terminating zeros included; RegistryValueText drops those
    // zeros.
    return RegistryValueText(type, std::string(buffer.data(), size));
}

std::string ReadRegistryPath(const std::string& keyPath, const std::string& valueName,
                             const std::string& def, bool view64) {
    RegKey key;
    // The value name is taken as ANSI and converted to UTF-8 and then to wide form. A name that
    // fails conversion tests false, and the default is returned.
    const WidePath name(Utf8FromAnsi(valueName), WidePath::Form::AsWritten);
    if (!OpenKey(key, keyPath, view64) || !name) return def;
    std::wstring buffer(kValueBufferSize, L'\0');
    DWORD type = 0;
    // The wide query counts the buffer in bytes, not characters.
    DWORD size = kValueBufferSize * sizeof(wchar_t);
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &size) !=
        ERROR_SUCCESS)
        return def;
    // A number keeps its text form; a text ends at its first zero.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return RegistryValueText(type, std::string(reinterpret_cast<const char*>(buffer.data()), size));
    // The byte count is turned into characters, and c_str then stops at the first zero. Non-text
    // types above keep the raw bytes, so a DWORD is still read correctly.
    buffer.resize(size / sizeof(wchar_t));
    return Utf8FromWide(buffer.c_str());
}

}  // namespace kv
