/*
 * Reads, writes, updates and removes the product's entry under the Uninstall key of
 * HKEY_LOCAL_MACHINE, always through the 32-bit registry view, so 32-bit and 64-bit processes
 * reach the same key. Each function builds the full path from kUninstallKeyPath and the entry's
 * key, and opens it with only the access it needs. Failures come back as false with a text from
 * ErrorText, or as an empty string for reads.
 */
#include "uninstall_entry.h"

#include <windows.h>

#include "util/win/owners_win.h"

namespace sampleengine {
namespace {

// The 32-bit view, whatever the process.
constexpr REGSAM kView = KEY_WOW64_32KEY;

// A key "Foo" gives "Software\Microsoft\Windows\CurrentVersion\Uninstall\Foo".
std::string KeyPath(const std::string& key) { return std::string(kUninstallKeyPath) + "\\" + key; }

// The result is "what: error N (system text)"; when the system has no text for the code, the
// parenthesis is left out.
std::string ErrorText(const char* what, LONG code) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(code), 0, text,
                   sizeof text, nullptr);
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return std::string(what) + ": error " + std::to_string(code) + (reason.empty() ? "" : " (" + reason + ")");
}

bool SetText(HKEY key, const char* name, const std::string& value) {
    // The size counts the terminating zero, which REG_SZ data must include.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD(value.size() + 1)) == ERROR_SUCCESS;
}

bool SetNumber(HKEY key, const char* name, uint32_t value) {
    const DWORD v = value;
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) == ERROR_SUCCESS;
}

}  // namespace

bool UninstallEntryExists(const std::string& key) {
    kv::RegKey k;
    return OpenRegKey(k, HKEY_LOCAL_MACHINE, KeyPath(key).c_str(), KEY_READ | kView) == ERROR_SUCCESS;
}

std::string UninstallEntryValue(const std::string& key, const char* name) {
    kv::RegKey k;
    // A missing key, a missing value, a value too long for the buffer or a value that is not
    // REG_SZ all give an empty string.
    if (OpenRegKey(k, HKEY_LOCAL_MACHINE, KeyPath(key).c_str(), KEY_READ | kView) != ERROR_SUCCESS) return std::string();
    char buffer[1024] = {};
    // One byte less than the buffer keeps a zero at its end, even when the stored string has no
    // terminator.
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    if (RegQueryValueExA(k.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::string();
    return buffer;
}

bool WriteUninstallEntry(const std::string& key, const UninstallEntry& e, std::string& error) {
    HKEY raw = nullptr;
    const LONG code = RegCreateKeyExA(HKEY_LOCAL_MACHINE, KeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_WRITE | kView, nullptr, &raw, nullptr);
    if (code != ERROR_SUCCESS) {
        error = ErrorText("cannot create the uninstall entry", code);
        return false;
    }
    // The handle from the create call is closed at once; the values are written through a second
    // open, which kv::RegKey closes.
    RegCloseKey(raw);
    kv::RegKey k;
    // The chain stops at the first failed write, and any values already written stay. NoModify and
    // NoRepair are always 1.
    const bool ok = OpenRegKey(k, HKEY_LOCAL_MACHINE, KeyPath(key).c_str(), KEY_WRITE | kView) == ERROR_SUCCESS && SetText(k.get(), "DisplayName", e.displayName) &&
                    SetText(k.get(), "DisplayVersion", e.displayVersion) &&
                    SetText(k.get(), "Publisher", e.publisher) &&
                    SetText(k.get(), "InstallLocation", e.installLocation) &&
                    SetText(k.get(), "UninstallString", e.uninstallString) &&
                    SetText(k.get(), "QuietUninstallString", e.quietUninstallString) &&
                    SetText(k.get(), "DisplayIcon", e.displayIcon) &&
                    SetNumber(k.get(), "EstimatedSize", e.estimatedSizeKb) && SetNumber(k.get(), "NoModify", 1) &&
                    SetNumber(k.get(), "NoRepair", 1);
    if (!ok) error = "cannot write the values of the uninstall entry";
    return ok;
}

bool UpdateUninstallEntry(const std::string& key, const std::string& version, uint32_t sizeKb, std::string& error) {
    kv::RegKey k;
    // Only KEY_SET_VALUE is asked for, so a missing entry fails here instead of being created.
    const LONG code = OpenRegKey(k, HKEY_LOCAL_MACHINE, KeyPath(key).c_str(), KEY_SET_VALUE | kView);
    if (code != ERROR_SUCCESS) {
        error = ErrorText("cannot open the uninstall entry", code);
        return false;
    }
    if (!SetText(k.get(), "DisplayVersion", version) || !SetNumber(k.get(), "EstimatedSize", sizeKb)) {
        error = "cannot write the version into the uninstall entry";
        return false;
    }
    return true;
}

bool CanDeleteUninstallEntry(const std::string& key) {
    kv::RegKey k;
    const LONG code = OpenRegKey(k, HKEY_LOCAL_MACHINE, KeyPath(key).c_str(), DELETE | KEY_READ | kView);
    // A missing entry counts as removable, as DeleteUninstallEntry treats it as already gone.
    return code == ERROR_SUCCESS || code == ERROR_FILE_NOT_FOUND;
}

bool DeleteUninstallEntry(const std::string& key, std::string& error) {
    kv::RegKey parent;
    LONG code = OpenRegKey(parent, HKEY_LOCAL_MACHINE, kUninstallKeyPath, KEY_READ | KEY_WRITE | kView);
    // A failed open of the parent skips the delete and keeps its own code. The view flag deletes
    // in the 32-bit view, and a key with subkeys cannot be deleted this way.
    if (code == ERROR_SUCCESS) code = RegDeleteKeyExA(parent.get(), key.c_str(), kView, 0);
    if (code == ERROR_SUCCESS || code == ERROR_FILE_NOT_FOUND) return true;
    error = ErrorText("cannot remove the uninstall entry", code);
    return false;
}

}  // namespace sampleengine
