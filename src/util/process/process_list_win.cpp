#include "util/process/process_list.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "util/process/process.h"
#include "util/process/process_list_win.h"
#include "util/process/process_snapshot_win.h"
#include "util/process/psapi_win.h"
#include "util/system/os_version.h"
#include "util/text/field_list.h"
#include "util/ui/window_helpers_win.h"

namespace kv {
namespace {

// The executable name of every process of one snapshot with its id, in
// the snapshot's order (a plain list: a few hundred entries, looked up
// once a window).
using ExeNames = std::vector<std::pair<DWORD, std::string>>;

ExeNames ExeNamesById() {
    ExeNames names;
    ForEachProcess(ProcessSnapshot(), [&](const PROCESSENTRY32W& e) {
        names.emplace_back(e.th32ProcessID, ExeFileOf(e));
        return true;
    });
    return names;
}

struct WalkState {
    TProcessData* data;
    ExeNames names;
};

BOOL CALLBACK VisitTopWindow(HWND window, LPARAM param) {
    auto& state = *reinterpret_cast<WalkState*>(param);
    TopWindowFacts facts;
    DWORD pid = 0;
    facts.threadId = GetWindowThreadProcessId(window, &pid);
    facts.pid = pid;
    // The first entry of an id, should a snapshot list one twice.
    const auto name = std::find_if(state.names.begin(), state.names.end(),
                                   [pid](const ExeNames::value_type& entry) { return entry.first == pid; });
    if (name != state.names.end()) facts.exeName = name->second;
    facts.className = WindowClassName(window);
    facts.handle = reinterpret_cast<uintptr_t>(window);
    facts.title = WindowTitle(window);
    facts.visible = IsWindowVisible(window) != 0;
    return state.data->Visit(facts) ? TRUE : FALSE;
}

}  // namespace

std::string ProcessExeName(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::string name;
    ForEachProcess(ProcessSnapshot(), [&](const PROCESSENTRY32W& e) {
        if (e.th32ProcessID != pid) return true;
        name = ExeFileOf(e);
        return false;
    });
    return name;
}

void CollectTopWindows(TProcessData& data, bool collectAll, const std::string& searchName, uint32_t searchPid) {
    data.Reset(collectAll, searchName, searchPid);
    // One snapshot serves the whole walk: the name of each window's
    // process is looked up in it instead of a snapshot per window.
    WalkState state{&data, ExeNamesById()};
    EnumWindows(VisitTopWindow, reinterpret_cast<LPARAM>(&state));
}

std::string WindowProcessList(bool withIds, bool withHandles) {
    TProcessData data;
    CollectTopWindows(data, true, "*", uint32_t(-1));
    if (withIds) return FieldList::Zip(data.ExeNames, data.Pids, false);
    if (withHandles) return FieldList::Zip(data.ExeNames, data.Handles, false);
    return data.ExeNames;
}

std::string ProcessStatusList(bool fullPaths, bool withIds) {
    const PsapiLibrary psapi;
    std::vector<std::string> fields;
    const uint32_t kind = GetOSKind();
    for (const uint32_t pid : psapi.ProcessIds(4100, false)) {
        std::string path, base;
        psapi.ExeNames(pid, path, base);
        std::string field = ProcessStatusField(pid, path, fullPaths, withIds, kind);
        if (!field.empty()) fields.push_back(std::move(field));
    }
    return FieldList::FromArray(fields, false);
}

std::string ProcessList(bool fullPaths, bool withIds) {
    return IsXP() ? ProcessStatusList(fullPaths, withIds) : WindowProcessList(withIds, false);
}

}  // namespace kv
