// PerformAutoInform: the inform file fetched from the update address and
// its page shown in the inform dialog, or the publisher's address opened
// when the page is empty.
#include <windows.h>

#include <string>

#include "autoupdate/agent_download.h"
#include "autoupdate/auto_inform.h"
#include "autoupdate/update_cycle.h"
#include "dialogs/inform_dialog_win.h"
#include "package/agent_settings.h"
#include "package/run_package.h"
#include "package/tokens.h"
#include "util/files/file_read.h"
#include "util/text/encoding.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"
#include "util/trace/run_log.h"
#include "util/trace/trace_channel.h"
#include "window/agent_notify.h"
#include "window/agent_state.h"
#include "window/main_window_win.h"
#include "window/private_messages.h"

namespace kv {
namespace {

void Mark(int n) { TraceLine(InformMarkLine(GetCurrentProcessId(), n)); }

// The page of the stored inform file; its token was checked when it was
// fetched.
std::string InformPage() {
    const std::string text = ReadFilePart(AgentFolderFile(NameOfInformFile()), 0, 0);
    std::string token, page;
    ParseTokenText(text, token, page);
    return page;
}

// The inform file into the agent folder, its token checked.
bool FetchInformFile() {
    Mark(2);
    SetAgentActivity(AgentDownloading);
    PostNotify(NotifyFileDownload, NotifyBefore);
    std::string error;
    const bool fetched = DownloadFileAU(DownloadURL_UPDATE(), NameOfInformFile(), AgentFile::Inform, error);
    PostNotify(NotifyFileDownload, NotifyAfter);
    return fetched;
}

// True when something was shown: the page, or the address of an empty
// page opened. The dialog opens web addresses only: the update
// information comes without a token, so its address may come from anyone
// on the way.
bool ShowInformPage() {
    Mark(3);
    return ShowInformDialog(MainWindowHandle(), AutoUpdateMessage(34), AutoUpdateMessage(35), InformPage(),
                            Trim(DownloadURL_INFORM()), int(AutoInformW()), int(AutoInformH()), false,
                            MsgBoxFontName(), int(MsgBoxFontSize()), int(MsgBoxCharSet()));
}

}  // namespace

bool PerformAutoInform() {
    LogLine("PerformAutoInform() - START ");
    Mark(1);
    bool result = false;
    if (!DownloadURL_UPDATE().empty() && !NameOfInformFile().empty() && FetchInformFile()) {
        result = ShowInformPage();
        // Each announcement is shown once.
        if (result) WriteVersionOriginal(VersionNew());
        Mark(4);
    }
    LogLine("PerformAutoInform() - END " + BoolText(result));
    return result;
}

}  // namespace kv
