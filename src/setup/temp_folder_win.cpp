// The setup temp folders on disk, and the probe for a roomier drive.
#include <windows.h>

#include "package/file_source.h"
#include "package/package_reader.h"
#include "setup/setup_space.h"
#include "setup/temp_folder.h"
#include "util/files/delete_files.h"
#include "util/files/disk_free.h"
#include "util/files/file_date.h"
#include "util/files/file_exists.h"
#include "util/files/file_write.h"
#include "util/files/folder_security_win.h"
#include "util/files/links.h"
#include "util/system/system_folders.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/encoding.h"
#include "util/text/text_utils.h"
#include "util/trace/trace_channel.h"
#include "util/win/wide_path_win.h"

namespace kv {
namespace {

// Where FindBetterTempDrive found room, once per process.
std::string g_altTempBase;


std::string RandomSuffix() { return RandomRangeText(10000, 100000); }

// Free bytes of the fixed drive, learnt by writing to it: a drive whose
// volume reports room but refuses files must not be chosen.
double ProbeDrive(char letter) {
    const std::string root = std::string(1, letter) + ":\\";
    if (GetDriveTypeW(WidePath(root).c_str()) != DRIVE_FIXED) return 0;
    std::string probe = root + "TEMP";
    if (FolderExists(probe)) probe.append("\\TEMP").append(RandomSuffix());
    // Only a folder made here is written to and deleted again.
    if (MakeFreshTempFolder(probe) != FreshFolder::Made) return 0;
    const std::string file = probe + "\\~aa.tmp";
    WriteFileText(file, "aa", 0, false);
    const double free = FileExists(file) ? DiskFree(probe) : 0;
    DeleteTree(probe, false);
    return free > 0 ? free : 0;
}

FreshFolder MakeOwnFolder(const std::string& folder, bool keepContents);

// What holds the name in the end.
FreshFolder Verdict(const std::string& folder) {
    if (IsPlainFolder(folder)) return FreshFolder::Made;
    if (GetFileAttributesW(WidePath(folder).c_str()) != INVALID_FILE_ATTRIBUTES) return FreshFolder::Refused;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FreshFolder::Missing
                                                                          : FreshFolder::Refused;
}

// The folder as made by MakeFreshTempFolder; empty (and a trace line) when
// something else holds its name.
std::string MadeOrEmpty(const std::string& folder) {
    if (MakeFreshTempFolder(folder) != FreshFolder::Refused) return folder;
    TraceProcessLine({"==== temp folder refused: ", PathForText(folder), " is not a plain folder of this setup"});
    return std::string();
}

}  // namespace

ScopedTempFolder& ScopedTempFolder::operator=(ScopedTempFolder&& o) noexcept {
    if (this != &o) {
        Remove();
        path_ = std::move(o.path_);
        o.path_.clear();
    }
    return *this;
}

void ScopedTempFolder::Remove() {
    if (!path_.empty()) DeleteTree(path_, false);
    path_.clear();
}

FreshFolder MakeFreshTempFolder(const std::string& folder) { return MakeOwnFolder(folder, false); }

FreshFolder MakeKeptTempFolder(const std::string& folder) { return MakeOwnFolder(folder, true); }

namespace {

FreshFolder MakeOwnFolder(const std::string& folder, bool keepContents) {
    // A stale folder of the name (an earlier run that did not finish) goes
    // first, so that no old file is mistaken for a freshly extracted one,
    // unless what it holds is to be kept; a link at the name goes as a
    // link, never followed. A file stays: it is not ours to delete.
    if (IsLink(folder))
        RemoveLink(folder);
    else if (!keepContents && FolderExists(folder))
        DeleteTree(folder, true);
    MakeFolderWithParents(ExtractFilePath(folder));

    // Elevated, the folder is closed to everyone but Administrators and
    // SYSTEM: any process of the user could otherwise swap the files
    // between extraction and the engine's elevated start.
    const bool elevated = ProcessIsElevated();
    const SecurityDescriptor descriptor = elevated ? AdminsOnlyWriteDescriptor() : SecurityDescriptor();
    if (elevated && !descriptor) return FreshFolder::Refused;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    const WidePath wide(folder);
    if (!wide || !CreateDirectoryW(wide.c_str(), descriptor ? &attributes : nullptr)) {
        // A stale folder that could not be emptied (the relaunched copy
        // runs from it) is used as it is, with the descriptor a new one
        // would have had.
        if (IsPlainFolder(folder) && descriptor && !ApplyFolderDescriptor(folder, descriptor))
            return FreshFolder::Refused;
    }
    // Something else may have taken the name since (a link or a file
    // planted in the gap): nothing is extracted there.
    return Verdict(folder);
}

}  // namespace

ScopedTempFolder MakeSetupTempFolder() {
    const uint32_t date = uint32_t(FileDosDateTime(ModuleProgramPath(false)));
    return ScopedTempFolder(MadeOrEmpty(SetupTempFolderName(TempFolder(true), date)));
}

ScopedTempFolder MakeAltTempFolder() {
    if (g_altTempBase.empty()) return ScopedTempFolder();
    return ScopedTempFolder(MadeOrEmpty(std::string(g_altTempBase).append("_").append(RandomSuffix())));
}

bool FindBetterTempDrive() {
    if (!g_altTempBase.empty()) return true;
    double freeBytes[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) freeBytes[i] = ProbeDrive(char('C' + i));
    const std::string temp = TempFolder(true);
    const char tempLetter = temp.empty() ? '\0' : UpperCase({temp[0]})[0];
    const char best = BestTempDrive(tempLetter, freeBytes);
    if (best != tempLetter) {
        g_altTempBase = {best, ':', '\\', 'T', 'E', 'M', 'P'};
        if (FolderExists(g_altTempBase)) g_altTempBase += "\\TEMP";
    }
    return !g_altTempBase.empty();
}

bool TempSpaceOK(const std::string& tempFolder, const std::string& packagePath) {
    const TGFileInfo package(packagePath);
    return package.SpaceRequired(tempFolder) < DiskFree(tempFolder) && FolderExists(tempFolder);
}

}  // namespace kv
