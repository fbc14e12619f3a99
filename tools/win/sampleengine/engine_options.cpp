/*
 * Reads this process's command line into EngineOptions and picks the mode: "/uninstall" comes
 * first, then a non-empty "/OriginalInfoFile=" means an update, and anything else is an install.
 * The source is set before any GetSwitch or HasSwitch call, because those calls read from it.
 */
#include "engine_options.h"

#include <windows.h>

#include "util/process/cmdline.h"
#include "util/system/system_folders.h"
#include "util/win/wide_path_win.h"

namespace sampleengine {

EngineOptions ReadEngineOptions() {
    // Wide, as the library keeps every path: in UTF-8.
    kv::SetCommandLineSource(kv::Utf8FromWide(GetCommandLineW()), kv::ModulePath());
    EngineOptions o;
    o.token = kv::GetSwitch("/TH_ID=");
    o.originExe = kv::GetSwitch("/OriginExe=");
    o.infoFile = kv::GetSwitch("/OriginalInfoFile=");
    o.quiet = kv::HasSwitch("/Q") || kv::HasSwitch("/hide");
    // "/uninstall" wins even when an update information file is also given.
    if (kv::HasSwitch("/uninstall")) o.mode = Mode::Uninstall;
    else if (!o.infoFile.empty()) o.mode = Mode::Update;
    return o;
}

}  // namespace sampleengine
