#pragma once
// The decision after a probe, on the settings files beside the running
// agent (see eligibility.h for the chain).
#include <cstdint>
#include <string>

namespace kv {

// Runs the chain on the settings files as they are now: true when an
// update or inform page is due (code 6). `code` and `reason` say which
// test stopped it. Writes the trace line "<pid> GetOkToPerformAU=<code>"
// and the run log line "GetOkToPerformAU = <code> - <reason>".
bool GetOkToPerformAU(bool infoFetched, int32_t& code, std::string& reason);

// The re-ask interval is positive and has passed since ReAskSecondsLast.
bool ReAskDue();
// VersionOriginal is one of ValidVersions (or the list is empty).
bool ValidVersionOK();
// The update setup (the inform file when General AutoInform is 1) has
// the announced size, give or take 99 bytes: looked up in the folder
// `base` (the test folder in test mode) or, outside the test mode and
// when connected, asked of the server. A failure writes the sizes and the
// place to the run log.
bool DownloadSizeOK(const std::string& base, const std::string& updateFile, const std::string& informFile);

}  // namespace kv
