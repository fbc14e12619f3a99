/*
 * Works out three folder values from a VariableSource, each by trying candidates in order and
 * taking the first that is non-empty and that the source says exists; the last choice in each is
 * taken unchecked.
 */
#include "vars/common_folders.h"

#include "util/text/path_text.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

bool Usable(VariableSource& s, const std::string& path) { return !path.empty() && s.FolderExists(path); }

}  // namespace

std::string System16FolderFrom(VariableSource& s) {
    const std::string system = s.SystemFolder();
    const int at = LastPos("32", system);
    std::string without = system;
    // LastPos is 1-based and 0 when absent, so for "C:\Windows\System32" the last "32" is erased,
    // giving "C:\Windows\System".
    if (at > 0) without.erase(size_t(at - 1), 2);
    if (Usable(s, without)) return TrailingBackslashRule(without, false);
    const std::string inWindows = SubFolder(s.WindowsFolder(), "System");
    if (Usable(s, inWindows)) return inWindows;
    return system;
}

std::string FontFolderFrom(VariableSource& s) {
    const std::string fonts = TrailingBackslashRule(
        s.RegistryValue("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                        "Fonts"),
        false);
    return Usable(s, fonts) ? fonts : SubFolder(s.WindowsFolder(), "Fonts");
}

std::string OriginFolderFrom(VariableSource& s) {
    const std::string folder = TrailingBackslashRule(ExtractFilePath(s.OriginExe()), false);
    return folder.empty() ? s.ProgramFolder() : folder;
}

}  // namespace kv
