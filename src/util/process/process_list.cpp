/*
 * Keeps the record of a top-level window walk: Reset starts it afresh and Visit, called once a
 * window, appends to the parallel lists and tells the walk whether to go on.
 */
#include "util/process/process_list.h"

#include "util/text/field_list.h"
#include "util/text/text_numbers.h"

namespace kv {
namespace {

void Add(std::string& list, const std::string& field) { list = FieldList::Append(list, {field}, false); }

}  // namespace

void TProcessData::Reset(bool collectAll, const std::string& searchName, uint32_t searchPid) {
    *this = TProcessData();
    CollectAll = collectAll;
    SearchName = searchName;
    SearchPid = searchPid;
}

bool TProcessData::Visit(const TopWindowFacts& window) {
    uint32_t pid = 0;
    if (CollectAll || !FieldList::Contains(ExeNames, window.exeName, true, true)) {
        pid = window.pid;
        Add(Pids, IntToStr(window.pid));
        Add(ExeNames, window.exeName);
        Add(ClassNames, window.className);
        Add(Handles, IntToStr(int64_t(window.handle)));
        Add(ThreadIds, IntToStr(window.threadId));
        Add(Titles, window.title);
        Add(Visible, window.visible ? "1" : "0");
    }
    if (CollectAll) return true;
    // The name is checked even for an unrecorded window, its pid only for a recorded one;
    // otherwise pid stays 0 here.
    return !(window.exeName == SearchName || pid == SearchPid);
}

}  // namespace kv
