/*
 * Connects the variable-expansion rules to the running Windows machine. SystemMachine answers each
 * VariableSource question by calling the system, shell-folder, registry and locale helpers at the
 * moment it is asked, and SystemVariables hands out one instance of it for the whole process.
 * ExpandVariables runs ExpandVariablesFrom against that instance. The origin executable and its
 * folder are worked out once and kept in function statics; the 16-bit system folder and the fonts
 * folder are worked out again on every call.
 */
#include "vars/folder_vars_win.h"

#include <windows.h>

#include "util/files/file_exists.h"
#include "util/process/cmdline.h"
#include "util/system/registry.h"
#include "util/system/system_folders.h"
#include "util/system/user_names.h"
#include "util/system/win64.h"
#include "util/text/locale_seps.h"
#include "util/text/path_text.h"
#include "util/win/wide_path_win.h"
#include "vars/common_folders.h"
#include "vars/folder_vars.h"
#include "vars/shell_dir_win.h"

namespace kv {
namespace {

std::string MonthName(int month) {
    char buffer[96] = {};
    // The month constants are consecutive, so month 1 asks for LOCALE_SMONTHNAME1 and month 12 for
    // LOCALE_SMONTHNAME12. The count returned includes the terminating null: "January" gives 8 and
    // yields 7 characters. A failure gives 0, and so empty text.
    const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, LCTYPE(LOCALE_SMONTHNAME1 + month - 1), buffer, sizeof buffer);
    return n > 1 ? std::string(buffer, size_t(n - 1)) : std::string();
}

class SystemMachine final : public VariableSource {
public:
    std::string ShellFolder(int id) override { return QueryShellFolder(id); }
    std::string ShellFolderPath(int id) override { return QueryShellFolderPath(id); }
    bool FolderExists(const std::string& path) override { return kv::FolderExists(path); }
    std::string WindowsFolder() override { return kv::WindowsFolder(false); }
    std::string RegisteredOwner() override { return OwnerName(); }

    std::string UserName() override { return kv::UserName(); }
    std::string RegisteredOrganization() override { return kv::RegisteredOrganization(); }
    std::string ComputerName() override { return kv::ComputerName(); }
    std::string UserDomain() override { return kv::UserDomain(); }

    std::string SystemFolder() override { return kv::SystemFolder(false); }
    std::string ProgramFolder() override { return kv::ProgramFolder(false); }
    std::string TempFolder() override { return kv::TempFolder(false); }
    std::string OriginExe() override { return kv::OriginExe(); }

    std::string RegistryValue(const std::string& keyPath, const std::string& valueName) override {
        // The empty text is the default the read is given, and the Is64BitWindows flag picks the
        // 64-bit view on 64-bit Windows.
        return ReadRegistryPath(keyPath, valueName, std::string(), Is64BitWindows());
    }

    DateTimeParts LocalNow() override {
        SYSTEMTIME t;
        // This is local time, not UTC, so date variables follow the machine's time zone.
        GetLocalTime(&t);
        DateTimeParts p;
        p.year = t.wYear;
        p.month = t.wMonth;
        p.day = t.wDay;
        p.hour = t.wHour;
        p.minute = t.wMinute;
        p.second = t.wSecond;
        p.msec = t.wMilliseconds;
        return p;
    }

    DateLocale DateFormats() override {
        DateLocale locale;
        // The month numbers start at 1, so January lands in slot 0.
        for (int m = 1; m <= 12; ++m) locale.longMonthNames[m - 1] = MonthName(m);
        locale.dateSeparator = LocaleDateSeparator();
        locale.timeSeparator = LocaleTimeSeparator();
        return locale;
    }

    std::string FullPath(const std::string& path) override {
        if (path.empty()) return std::string();
        const WidePath wide(path, WidePath::Form::AsWritten);
        if (!wide) return std::string();
        // The first try uses MAX_PATH characters. A longer answer makes the buffer grow to the
        // size reported, and the loop asks again: a 300-character path first returns 301, the
        // buffer grows to 301, and the second call returns 300. Empty input or a path that cannot
        // be converted gives empty text.
        std::wstring full(MAX_PATH, L'\0');
        for (;;) {
            const DWORD n = GetFullPathNameW(wide.c_str(), DWORD(full.size()), &full[0], nullptr);
            if (n == 0) return std::string();
            // On a short buffer the answer is the size needed, zero included.
            if (n < full.size()) return Utf8FromWide(full.data(), int(n));
            full.resize(n);
        }
    }
};

}  // namespace

VariableSource& SystemVariables() {
    // The instance is built on the first call, and every later call returns that same object.
    static SystemMachine machine;
    return machine;
}

std::string ExpandVariables(const std::string& text, const std::string& separator, bool folderVariables,
                            bool resolveRelative) {
    return ExpandVariablesFrom(SystemVariables(), text, separator, folderVariables, resolveRelative);
}

std::string OriginExe() {
    static std::string origin;
    static bool known = false;
    // The flag is set before the look-up, so an empty result is also kept and never looked up
    // again.
    if (!known) {
        known = true;
        origin = GetSwitch("/OriginExe=");
        if (origin.empty()) origin = ModuleProgramPath(false);
    }
    return origin;
}

// Unlike OriginFolder, nothing is kept here, so every call asks the machine again.
std::string System16Folder(bool trailing) { return TrailingBackslashRule(System16FolderFrom(SystemVariables()), trailing); }
std::string FontFolder(bool trailing) { return TrailingBackslashRule(FontFolderFrom(SystemVariables()), trailing); }

std::string OriginFolder(bool trailing) {
    // The origin executable does not change once known, nor its folder.
    static const std::string folder = OriginFolderFrom(SystemVariables());
    return TrailingBackslashRule(folder, trailing);
}

}  // namespace kv
