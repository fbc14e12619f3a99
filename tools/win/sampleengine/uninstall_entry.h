#pragma once
// The product's entry in the system's list of installed programs: the key
// <key> under HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall
// in the registry view of 32-bit programs (the product is one; on 64-bit
// Windows the entry lies under WOW6432Node), where the list of programs and
// every deployment tool look for it.
#include <cstdint>
#include <string>

namespace sampleengine {

constexpr const char* kUninstallKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct UninstallEntry {
    std::string displayName;
    std::string displayVersion;
    std::string publisher;
    std::string installLocation;
    std::string uninstallString;       // "C:\...\Uninstall.exe" /uninstall
    std::string quietUninstallString;  // the same with /Q
    std::string displayIcon;           // the product's program
    uint32_t estimatedSizeKb = 0;
};

// Whether the entry `key` exists.
bool UninstallEntryExists(const std::string& key);
// A text value of the entry; empty when it is missing.
std::string UninstallEntryValue(const std::string& key, const char* name);
// Creates or rewrites the entry; false with `error`.
bool WriteUninstallEntry(const std::string& key, const UninstallEntry& entry, std::string& error);
// A new version of the installed product: DisplayVersion and EstimatedSize.
bool UpdateUninstallEntry(const std::string& key, const std::string& version, uint32_t sizeKb, std::string& error);
// Removes the entry (a missing one counts as removed); false with `error`.
bool DeleteUninstallEntry(const std::string& key, std::string& error);
// Whether this process may remove the entry (asked before anything is removed).
bool CanDeleteUninstallEntry(const std::string& key);

}  // namespace sampleengine
