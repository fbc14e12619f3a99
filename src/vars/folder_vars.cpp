#include "vars/folder_vars.h"

#include <utility>

#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"
#include "vars/common_folders.h"
#include "vars/date_variable.h"

namespace kv {
namespace {

std::string g_applicationFolder;
std::string g_commonFolder;
std::string g_auxiliaryFolder;

using ValueOf = std::string (*)(VariableSource&);

struct Variable {
    const char* name;
    ValueOf value;
};

std::string Empty(VariableSource&) { return std::string(); }
std::string Zero(VariableSource&) { return "0"; }

// The facts about the user and the machine, replaced everywhere without
// a separator, right after the date variable. The "Entered..." to
// "<SelectedLanguage>" values come from a hosting setup engine; the stub
// has none.
const Variable kFacts[] = {
    {"<LoggedUserName>", [](VariableSource& s) { return s.UserName(); }},
    {"<UserName>", [](VariableSource& s) { return s.RegisteredOwner(); }},
    {"<CompanyName>", [](VariableSource& s) { return s.RegisteredOrganization(); }},
    {"<ComputerName>", [](VariableSource& s) { return s.ComputerName(); }},
    {"<CurrentDomainName>", [](VariableSource& s) { return s.UserDomain(); }},
    // No exit code and no required space are recorded in this program.
    {"<LastExecutableExitCode>", Zero},
    {"<ReqFreeDiskSpaceMB>", Zero},
    {"<EnteredUserName>", Empty},
    {"<EnteredCompanyName>", Empty},
    {"<EnteredSerialNum>", Empty},
    {"<EnteredStartProgramMenu>", Empty},
    {"<VendorCompanyName>", Empty},
    {"<ProjectName>", Empty},
    {"<ProgramDescriptiveName>", Empty},
    {"<ProgramVersion>", Empty},
    {"<SelectedLanguage>", Empty},
};

std::string Windows(VariableSource& s) { return TrailingBackslashRule(s.WindowsFolder(), false); }
std::string System(VariableSource& s) { return TrailingBackslashRule(s.SystemFolder(), false); }
std::string System16(VariableSource& s) { return System16FolderFrom(s); }
std::string Origin(VariableSource& s) { return OriginFolderFrom(s); }
std::string Application(VariableSource&) { return g_applicationFolder; }
std::string Common(VariableSource&) { return g_commonFolder; }
std::string Auxiliary(VariableSource&) { return g_auxiliaryFolder; }

std::string Registry(VariableSource& s, const char* key, const char* name) {
    return TrailingBackslashRule(s.RegistryValue(key, name), false);
}

// Pointers to literals: the same text elsewhere in the program is then
// stored once.
constexpr const char* kExplorerShellFolders =
    "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kWindowsVersionKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// The folders in the order they are replaced (ExpandFolders): first the
// long names of the installation and system folders, with the separator.
const Variable kLongNameFolders[] = {
    {"<Application Folder>", Application}, {"<Common Folder>", Common},   {"<Auxiliary Folder>", Auxiliary},
    {"<Windows Directory>", Windows},      {"<System Directory>", System}, {"<System16 Directory>", System16},
};

// Then the short names of the installation folders and of the Windows
// folders, with the separator.
const Variable kShortNameFolders[] = {
    {"<InstallDir>", Application}, {"<InstallCommonDir>", Common}, {"<InstallAuxDir>", Auxiliary},
};
const Variable kWindowsFolders[] = {
    {"<WinDir>", Windows}, {"<WinSysDir>", System}, {"<WinSys32Dir>", System}, {"<WinSys16Dir>", System16},
};

// Then the drive ("C:\") and the disk ("C:") of four folders, without a
// separator.
const Variable kDriveFolders[] = {
    {"Install", Application}, {"Win", Windows}, {"WinSys", System}, {"Origin", Origin},
};

// Then the remaining folders, before the special folders, with the
// separator.
const Variable kOtherFolders[] = {
    {"<StartMenuDir>", [](VariableSource& s) { return Registry(s, kExplorerShellFolders, "Start Menu"); }},
    {"<ProgramFilesDir>", [](VariableSource& s) { return Registry(s, kWindowsVersionKey, "ProgramFilesDir"); }},
    {"<CommonFilesDir>", [](VariableSource& s) { return Registry(s, kWindowsVersionKey, "CommonFilesDir"); }},
    {"<FontDir>", [](VariableSource& s) { return FontFolderFrom(s); }},
    {"<SrcDir>", [](VariableSource& s) { return TrailingBackslashRule(s.ProgramFolder(), false); }},
    {"<OriginDir>", Origin},
    {"<TempDir>", [](VariableSource& s) { return TrailingBackslashRule(s.TempFolder(), false); }},
    {"<ServiceDir>", [](VariableSource& s) { return TrailingBackslashRule(s.ProgramFolder(), false); }},
};

std::string ReplaceFound(const std::string& text, int at, const std::string& variable, const std::string& value,
                         const std::string& separator) {
    const bool follows = !separator.empty() && SeparatorFollows(text, at, variable.size());
    return ReplaceTextIgnoreCase(text, variable, follows ? value + separator : value, 0, 0, false);
}

// ReplaceFolderVariable, asking for the value only when the variable
// occurs: most look-ups go to the registry, the disk or the shell.
template <typename Value>
std::string ReplaceIfPresent(const std::string& text, const std::string& variable, Value value,
                             const std::string& separator) {
    const int at = PosText(variable, text);
    return at == 0 ? text : ReplaceFound(text, at, variable, value(), separator);
}

void Replace(std::string& text, VariableSource& s, const Variable& v, const std::string& separator) {
    text = ReplaceIfPresent(text, v.name, [&] { return v.value(s); }, separator);
}

void Remove(std::string& text, const char* variable) { text = ReplaceFolderVariable(text, variable, "", ""); }

std::string ExpandFolders(VariableSource& s, std::string t, const std::string& snapshot, const std::string& sep) {
    Remove(t, "<UnInstallExePath>");
    if (PosText("<RunTimeDir_", t) > 0) {
        // The run-time folder slots have no definition in this program.
        for (int n = 1; n <= 8; ++n) {
            const std::string name = std::string("<RunTimeDir_").append(IntToStr(n)).append(">");
            Replace(t, s, {name.c_str(), Empty}, sep);
        }
    }
    for (const Variable& v : kLongNameFolders) Replace(t, s, v, sep);
    // A text that named its folder the long way keeps no short install
    // folder in front of it.
    for (const char* v : {"<InstallDir>", "<InstallCommonDir>", "<InstallAuxDir>"})
        if (t != snapshot) Remove(t, v);
    Remove(t, "<AbsoluteDir>");
    for (const Variable& v : kShortNameFolders) Replace(t, s, v, sep);
    Remove(t, "<AbsoluteDir>");
    for (const Variable& v : kWindowsFolders) Replace(t, s, v, sep);
    // All drives ("C:\\") first, then all disks ("C:").
    static constexpr std::pair<const char*, size_t> kDriveForms[] = {{"Drive>", 3}, {"Disk>", 2}};
    for (const auto& form : kDriveForms) {
        for (const Variable& v : kDriveFolders)
            t = ReplaceIfPresent(t, std::string("<").append(v.name).append(form.first),
                                 [&] { return v.value(s).substr(0, form.second); }, "");
    }
    for (const Variable& v : kOtherFolders) Replace(t, s, v, sep);
    for (int i = 0; i < SpecialFolderCount; ++i) {
        const auto which = static_cast<SpecialFolder>(i);
        t = ReplaceIfPresent(t, std::string("<").append(SpecialFolderName(which)).append(">"),
                             [&] { return SpecialFolderPath(s, which, false); }, sep);
    }
    return t;
}

bool HasRelativePart(const std::string& text) {
    return text.find("\\..") != std::string::npos || text.find("..\\") != std::string::npos;
}

std::string FullPathOrSame(VariableSource& s, const std::string& path) {
    const std::string full = s.FullPath(path);
    return full.empty() ? path : full;
}

}  // namespace

void SetInstallFolders(const std::string& application, const std::string& common, const std::string& auxiliary) {
    g_applicationFolder = TrailingBackslashRule(application, false);
    g_commonFolder = TrailingBackslashRule(common, false);
    g_auxiliaryFolder = TrailingBackslashRule(auxiliary, false);
}

std::string ApplicationFolder() { return g_applicationFolder; }
std::string CommonFolder() { return g_commonFolder; }
std::string AuxiliaryFolder() { return g_auxiliaryFolder; }

bool SeparatorFollows(const std::string& text, int position, size_t variableLength) {
    if (position < 1) return false;
    const size_t after = size_t(position - 1) + variableLength;
    if (after >= text.size()) return false;
    const char c = text[after];
    if (c == ' ') return false;
    const bool endsField = c == text.front() && c == text.back();
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return !(endsField && c != '<' && !letter);
}

std::string ReplaceFolderVariable(const std::string& text, const std::string& variable, const std::string& value,
                                  const std::string& separator) {
    return ReplaceIfPresent(text, variable, [&] { return value; }, separator);
}

std::string ResolveRelativeParts(const std::string& text, VariableSource& s) {
    if (!HasRelativePart(text)) return text;
    if (text[0] != ',' && text[0] != '|') return FullPathOrSame(s, text);
    // A field list: each field on its own, separators kept where they are.
    const char separator = text[0];
    std::string out(1, separator);
    size_t start = 1;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        const std::string field = text.substr(start, end - start);
        out += HasRelativePart(field) ? FullPathOrSame(s, field) : field;
        if (end < text.size()) out += separator;
        start = end + 1;
    }
    return out;
}

std::string ExpandVariablesFrom(VariableSource& s, const std::string& text, const std::string& separator,
                                bool folderVariables, bool resolveRelative) {
    std::string result = text;
    if (text.find('<') != std::string::npos) {
        std::string t = ExpandDateVariable(text, s);
        for (const Variable& v : kFacts) {
            const std::string name = v.name;
            if (PosText(name, t) > 0) t = ReplaceTextIgnoreCase(t, name, v.value(s), 0, 0, false);
        }
        const std::string snapshot = t;
        if (folderVariables) t = ExpandFolders(s, t, snapshot, separator);
        result = (folderVariables && t != snapshot) ? CleanPath(t, false) : snapshot;
    }
    if (resolveRelative) result = ResolveRelativeParts(result, s);
    return result;
}

}  // namespace kv
