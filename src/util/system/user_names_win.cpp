// The user's, the computer's and the domain's names, and the registered
// owner and organisation.
#include "util/system/user_names.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "util/system/os_version.h"
#include "util/system/registry.h"
#include "util/system/win64.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

// Copies exactly `length` bytes before trimming, so the text needs no terminator.
std::string Trimmed(const char* buffer, DWORD length) { return Trim(std::string(buffer, length)); }

}  // namespace

std::string UserName() {
    char buffer[256];
    DWORD size = sizeof buffer;
    // A failed call or a zero size gives an empty name.
    if (!GetUserNameA(buffer, &size) || size == 0) return std::string();
    // The size counts the terminating zero.
    return Trimmed(buffer, size - 1);
}

std::string ComputerName() {
    char buffer[256];
    DWORD size = sizeof buffer;
    if (!GetComputerNameA(buffer, &size)) return std::string();
    // This call reports the length without the terminator, so the size is used as it stands.
    return Trimmed(buffer, size);
}

std::string UserDomain() {
    const std::string user = UserName();
    if (user.empty()) return std::string();
    DWORD sidSize = 0, domainSize = 0;
    SID_NAME_USE use;
    // The first call passes no buffers and is expected to fail; it is made only to learn both
    // sizes. If either size is still zero, there is no answer to read.
    LookupAccountNameA(nullptr, user.c_str(), nullptr, &sidSize, nullptr, &domainSize, &use);
    if (sidSize == 0 || domainSize == 0) return std::string();
    std::vector<char> sid(sidSize), domain(domainSize);
    if (!LookupAccountNameA(nullptr, user.c_str(), sid.data(), &sidSize, domain.data(), &domainSize, &use))
        return std::string();
    // strnlen is bounded by the buffer, so a domain written without a zero still stops at the
    // buffer's end.
    return std::string(domain.data(), strnlen(domain.data(), domain.size()));
}

std::string RegisteredOwner() {
    // When the key or the value cannot be read, the user name is the default. On 64-bit Windows
    // the 64-bit view is read, so this 32-bit process sees the native key rather than its WOW64
    // redirection.
    return Trim(ReadRegistryValue(WindowsVersionKeyPath(IsNT()), "RegisteredOwner", UserName(), Is64BitWindows()));
}

std::string RegisteredOrganization() {
    return Trim(ReadRegistryValue(WindowsVersionKeyPath(IsNT()), "RegisteredOrganization", std::string(),
                                  Is64BitWindows()));
}

}  // namespace kv
