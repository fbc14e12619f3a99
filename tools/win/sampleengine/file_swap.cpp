/*
 * Puts release files into a folder in three phases. Stage writes each file as name.~new and
 * records a Step for it. SwapIn adds Steps for retired names, and MoveStep then moves each
 * existing file to name.~old and the staged file into place, recording oldMoved and newMoved.
 * RollBack walks steps_ backwards and undoes exactly those moves. Commit deletes the .~old files
 * and sets committed_, after which RollBack, also run by the destructor, does nothing. Stage comes
 * before SwapIn, and Commit comes only after SwapIn succeeds.
 */
#include "file_swap.h"

#include <windows.h>

#include "util/files/file_write.h"
#include "util/files/links.h"
#include "util/text/text_utils.h"
#include "util/win/last_error_win.h"

namespace sampleengine {
namespace {

constexpr const char* kNewSuffix = ".~new";
constexpr const char* kOldSuffix = ".~old";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    // A link to a folder does not count as a folder here, so MoveStep moves it aside like a file.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0 && !kv::IsLink(path);
}

uint64_t SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // UINT64_MAX stands for a size that cannot be read, and Stage treats it as a failed copy.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return UINT64_MAX;
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool Move(const std::string& from, const std::string& to, DWORD flags = 0) {
    // Write-through makes each move reach the disk before the call returns.
    return MoveFileExA(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

// A stale file of an interrupted run at a name the swap uses goes first: a
// link as a link, never what it points at.
bool FileSwap::ClearName(const std::string& path) {
    if (!Exists(path)) return true;
    if (kv::IsLink(path)) return kv::RemoveLink(path);
    // The read-only attribute is dropped first because DeleteFileA fails on a read-only file.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) != 0;
}

bool FileSwap::Stage(const std::vector<ReleaseFile>& files, const std::function<void(const std::string&)>& onFile) {
    for (const ReleaseFile& f : files) {
        if (onFile) onFile(f.name);
        const std::string staged = Path(f.name, kNewSuffix);
        // The Step is recorded before anything is written, so that after a failure RollBack also
        // deletes a partly written name.~new.
        steps_.push_back({f.name, true, false, false});
        // Both stale names are cleared: .~new for the copy, and .~old for the later move aside.
        if (!ClearName(staged) || !ClearName(Path(f.name, kOldSuffix))) {
            log_.Failure("cannot clear the way for " + f.name + ": " + kv::LastErrorText());
            return false;
        }
        bool written = false;
        uint64_t size = 0;
        if (!f.source.empty()) {
            written = CopyFileA(f.source.c_str(), staged.c_str(), TRUE) != 0;
            size = SizeOf(f.source);
            // The copy counts only when both sizes can be read and they match; a 4096-byte source
            // whose staged copy reads 0 bytes fails.
            written = written && size != UINT64_MAX && SizeOf(staged) == size;
        } else {
            written = kv::WriteNewFile(staged, f.content);
            size = f.content.size();
        }
        if (!written) {
            log_.Failure("cannot write " + staged + ": " + kv::LastErrorText());
            return false;
        }
        // bytes_ adds up the staged sizes; Install turns this total into the size shown in the
        // uninstall entry.
        bytes_ += size;
        log_.Line("staged " + f.name + " (" + std::to_string(size) + " bytes)");
    }
    return true;
}

bool FileSwap::MoveStep(Step& step) {
    const std::string path = Path(step.name);
    // A real folder at the name cannot be moved aside as a file, so the step fails.
    if (IsFolder(path)) {
        log_.Failure("a folder holds the name " + path);
        return false;
    }
    if (Exists(path)) {
        if (!Move(path, Path(step.name, kOldSuffix))) {
            log_.Failure("cannot replace " + step.name + ": " + kv::LastErrorText());
            return false;
        }
        // oldMoved is set only after the move succeeds, so RollBack restores just what actually
        // moved.
        step.oldMoved = true;
    }
    // Retired steps have no new file: they only move the old file aside, and Commit later deletes
    // it.
    if (step.hasNew) {
        if (!Move(Path(step.name, kNewSuffix), path)) {
            log_.Failure("cannot move " + step.name + " into place: " + kv::LastErrorText());
            return false;
        }
        step.newMoved = true;
    }
    return true;
}

bool FileSwap::SwapIn(const std::vector<std::string>& retired) {
    for (const std::string& name : retired) {
        if (!ClearName(Path(name, kOldSuffix))) {
            log_.Failure("cannot clear the way for " + name + ": " + kv::LastErrorText());
            return false;
        }
        // Retired names come after Stage's steps, so they are moved aside last and undone first.
        steps_.push_back({name, false, false, false});
    }
    for (Step& step : steps_) {
        if (!MoveStep(step)) {
            RollBack();
            return false;
        }
    }
    // "replaced" means a new file displaced an old one, "added" means none existed, and "retired"
    // marks a name with no successor.
    for (const Step& step : steps_)
        log_.Line(std::string(step.hasNew ? (step.oldMoved ? "replaced " : "added ") : "retired ") + step.name);
    return true;
}

void FileSwap::RollBack() {
    if (committed_) return;
    // Walking backwards undoes later moves first. When oldMoved is set, moving .~old back with
    // REPLACE_EXISTING overwrites the new file in its place; when only newMoved is set, the added
    // file is deleted.
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
        const std::string path = Path(it->name);
        bool back = true;
        if (it->oldMoved) back = Move(Path(it->name, kOldSuffix), path, MOVEFILE_REPLACE_EXISTING);
        else if (it->newMoved) back = DeleteFileA(path.c_str()) != 0;
        if (!back) log_.Line("cannot put " + it->name + " back: " + kv::LastErrorText());
        // A staged copy is removed whether or not it was ever moved in.
        if (it->hasNew) DeleteFileA(Path(it->name, kNewSuffix).c_str());
        if ((it->oldMoved || it->newMoved) && back) log_.Line("put back " + it->name);
    }
    steps_.clear();
}

void FileSwap::Commit() {
    for (const Step& step : steps_) {
        // Only names whose old file was moved aside have a .~old to delete. A file that cannot be
        // deleted is logged and left, and the swap still counts as committed.
        if (!step.oldMoved) continue;
        const std::string old = Path(step.name, kOldSuffix);
        SetFileAttributesA(old.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileA(old.c_str())) log_.Line("cannot delete " + old + ": " + kv::LastErrorText() + " (left)");
    }
    committed_ = true;
    steps_.clear();
}

}  // namespace sampleengine
