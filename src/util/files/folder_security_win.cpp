/*
 * Answers whether the process token is elevated, builds the descriptor from its SDDL text, and
 * applies a descriptor's access list to a folder. The list is set through a handle of the folder
 * itself, after that handle shows a plain folder and not a link.
 */
#include "util/files/folder_security_win.h"

#include <aclapi.h>
#include <sddl.h>

#include "util/win/owners_win.h"
#include "util/win/wide_path_win.h"

namespace kv {

bool ProcessIsElevated() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    const KernelHandle token(raw);
    // TokenElevation is unknown before Vista: the call fails there.
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

SecurityDescriptor AdminsOnlyWriteDescriptor() {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(AdminsOnlyWriteSddl, SDDL_REVISION_1, &sd, nullptr))
        return SecurityDescriptor();
    return SecurityDescriptor(sd);
}

bool ApplyFolderDescriptor(const std::string& folder, const SecurityDescriptor& descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // Only a descriptor that carries an access list goes on; an empty descriptor, or one with no
    // list, returns false.
    if (!descriptor || !GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) || !present)
        return false;
    // Through a handle of the folder itself, checked to be no link: by
    // name, a folder swapped for a link would hand its target the list.
    const WidePath wide(folder);
    const FileHandle handle(CreateFileW(wide.c_str(), WRITE_DAC | READ_CONTROL | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !GetFileInformationByHandle(handle.get(), &info)) return false;
    // The attributes come from the handle, so the check and the change below act on the same
    // entry. A file or a reparse point is refused with ERROR_DIRECTORY.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    // The protected flag keeps the parent's inheritable entries out; owner, group and audit list
    // are left alone by passing null.
    const DWORD rc = SetSecurityInfo(handle.get(), SE_FILE_OBJECT,
                                     DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                     nullptr, dacl, nullptr);
    // SetSecurityInfo returns its error rather than setting the last error, so it is copied there
    // for callers.
    if (rc != ERROR_SUCCESS) SetLastError(rc);
    return rc == ERROR_SUCCESS;
}

}  // namespace kv
