// The destination folder with all its missing parents.
#include <windows.h>

#include "package/unpack_folder_win.h"
#include "util/files/file_exists.h"
#include "util/text/encoding.h"
#include "util/win/last_error_win.h"

namespace kv::unpack {

// Creates the destination folder and its missing parents. An empty name sets ERROR_PATH_NOT_FOUND,
// so the folder message still gives a reason, and either failure returns false.
bool CreateDestination(const std::string& destDir, UnpackReporter& reporter) {
    if (destDir.empty()) SetLastError(ERROR_PATH_NOT_FOUND);
    else if (MakeFolderWithParents(destDir)) return true;
    reporter.ShowWriteFailure(PathForText(destDir) + "<P><P>Unable to create Directory!<P><P>" + LastErrorText());
    return false;
}

}  // namespace kv::unpack
