/*
 * Expands install.ini's folder text into a full path. Every query of ThirtyTwoBitView is passed to
 * the system's source unchanged, except registry values, which it reads itself through
 * ReadRegistryValue with its last argument false. ExpandTargetFolder expands the text through that
 * view, strips trailing backslashes and returns empty for anything that is not a full path.
 */
#include "target_folder.h"

#include "util/process/process_start_win.h"
#include "util/system/registry.h"
#include "util/system/system_folders.h"
#include "util/system/user_names.h"
#include "vars/folder_vars.h"
#include "vars/folder_vars_win.h"

namespace sampleengine {
namespace {

// The machine's answers, but registry values from this program's own view.
class ThirtyTwoBitView final : public kv::VariableSource {
public:
    // Holds only a reference, so the view must not outlive the source it wraps; ExpandTargetFolder
    // keeps both within one call.
    explicit ThirtyTwoBitView(kv::VariableSource& system) : s_(system) {}
    std::string ShellFolder(int id) override { return s_.ShellFolder(id); }
    std::string ShellFolderPath(int id) override { return s_.ShellFolderPath(id); }
    bool FolderExists(const std::string& path) override { return s_.FolderExists(path); }
    std::string WindowsFolder() override { return s_.WindowsFolder(); }
    std::string RegisteredOwner() override { return s_.RegisteredOwner(); }
    std::string UserName() override { return s_.UserName(); }
    std::string RegisteredOrganization() override { return s_.RegisteredOrganization(); }
    std::string ComputerName() override { return s_.ComputerName(); }
    std::string UserDomain() override { return s_.UserDomain(); }
    std::string SystemFolder() override { return s_.SystemFolder(); }
    std::string ProgramFolder() override { return s_.ProgramFolder(); }
    std::string TempFolder() override { return s_.TempFolder(); }
    std::string OriginExe() override { return s_.OriginExe(); }
    std::string RegistryValue(const std::string& keyPath, const std::string& valueName) override {
        // A value that is missing reads as the empty default string.
        return kv::ReadRegistryValue(keyPath, valueName, std::string(), false);
    }
    kv::DateTimeParts LocalNow() override { return s_.LocalNow(); }
    kv::DateLocale DateFormats() override { return s_.DateFormats(); }
    std::string FullPath(const std::string& path) override { return s_.FullPath(path); }

private:
    kv::VariableSource& s_;
};

}  // namespace

std::string ExpandTargetFolder(const std::string& text) {
    ThirtyTwoBitView view(kv::SystemVariables());
    std::string folder = kv::ExpandVariablesFrom(view, text, "\\", true, false);
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    // Rejected: a result that is not a full path, one containing "\.." (which also catches a name
    // beginning with two dots), and one where a '<' survived expansion, as in "<Unknown>\App".
    if (!kv::IsFullPath(folder) || folder.find("\\..") != std::string::npos || folder.find('<') != std::string::npos)
        return std::string();
    return folder;
}

}  // namespace sampleengine
