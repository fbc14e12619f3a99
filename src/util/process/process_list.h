#pragma once
// Lists of the running processes: from their top-level windows, or from
// the process-status functions. The record of a walk over all top-level
// windows and the rules of what it keeps and where it stops are portable;
// the walk and the lists are Win32.
#include <cstdint>
#include <string>

namespace kv {

// What the walk learns about one top-level window.
struct TopWindowFacts {
    uint32_t pid = 0;
    std::string exeName;  // of the window's process (UTF-8); empty when unknown
    std::string className;
    uintptr_t handle = 0;
    uint32_t threadId = 0;
    std::string title;
    bool visible = false;
};

struct TProcessData {
    // Record every window; otherwise only the first window of each
    // executable name, and stop at a match of SearchName or SearchPid.
    bool CollectAll = false;
    std::string SearchName;
    uint32_t SearchPid = 0;
    // Parallel field lists with separator '|' (decimal numbers; Visible
    // "1" or "0"; executable names in UTF-8 like every path, class names
    // and titles 8-bit).
    std::string Pids = "|";
    std::string ExeNames = "|";
    std::string ClassNames = "|";
    std::string Handles = "|";
    std::string ThreadIds = "|";
    std::string Titles = "|";
    std::string Visible = "|";

    // Empties the record and sets what to collect.
    void Reset(bool collectAll, const std::string& searchName, uint32_t searchPid);
    // Takes one window; false when the walk is to stop here.
    bool Visit(const TopWindowFacts& window);
};

// Walks all top-level windows into `data` (reset first) until the
// record's rules stop it.
void CollectTopWindows(TProcessData& data, bool collectAll, const std::string& searchName, uint32_t searchPid);

// One field per top-level window: its process's executable name, with
// "=" + process id (`withIds`) or "=" + window handle (`withHandles`). A
// process without a top-level window is not listed.
std::string WindowProcessList(bool withIds, bool withHandles);

// The running processes: on Windows XP every process from the
// process-status functions (full executable paths with `fullPaths`),
// elsewhere WindowProcessList(withIds, false).
std::string ProcessList(bool fullPaths, bool withIds);

// The process-status list of ProcessList: up to 1025 processes, those
// without a name left out.
std::string ProcessStatusList(bool fullPaths, bool withIds);

}  // namespace kv
