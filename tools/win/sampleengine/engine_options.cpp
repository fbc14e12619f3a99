#include "engine_options.h"

#include <windows.h>

#include "util/process/cmdline.h"
#include "util/system/system_folders.h"

namespace sampleengine {

EngineOptions ReadEngineOptions() {
    kv::SetCommandLineSource(GetCommandLineA(), kv::ModulePath());
    EngineOptions o;
    o.token = kv::GetSwitch("/TH_ID=");
    o.originExe = kv::GetSwitch("/OriginExe=");
    o.infoFile = kv::GetSwitch("/OriginalInfoFile=");
    o.quiet = kv::HasSwitch("/Q") || kv::HasSwitch("/hide");
    if (kv::HasSwitch("/uninstall")) o.mode = Mode::Uninstall;
    else if (!o.infoFile.empty()) o.mode = Mode::Update;
    return o;
}

}  // namespace sampleengine
