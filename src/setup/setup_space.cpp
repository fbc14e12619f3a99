/*
 * Text helpers for extracting to the temp drive: byte counts shown as MB, a folder's drive, the
 * space question with its marks filled in, and the per-package temp folder name.
 */
#include "setup/setup_space.h"

#include "util/text/exact_decimal.h"
#include "util/text/path_text.h"
#include "util/text/text_numbers.h"
#include "util/text/text_utils.h"

namespace kv {

std::string FormatMB(double bytes) {
    double mb = bytes > 0 ? bytes / 1048576.0 : 0.0;
    // Above 10 MB one decimal is shown, below 1 MB three, otherwise two; 5242880 bytes is 5 MB,
    // which gets two.
    const int decimals = mb > 10 ? 1 : (mb < 1 ? 3 : 2);
    // Empty when longer than 63 characters, as it always was.
    std::string text = FixedPointText(mb, decimals);
    if (text.size() >= 64) text.clear();
    return text;
}

TempSpaceTexts DefaultTempSpaceTexts() {
    TempSpaceTexts t;
    t.askBeforeExtract = "Kavrix will extract files to your Temp Drive (<DRIVE>)<P>";
    t.shortOfSpace = "Limited Free Space on your Temp Drive! (<DRIVE>)<P>";
    t.spaceRequired = "<P>Estimated space required on your Temp drive is: <T>  <SPACE_REQ> MB<P>";
    t.spaceAvailable = "Free space available on your Temp drive is: <T>  <SPACE_AVAIL> MB<P>";
    t.continueQuestion = "<P>Continue with Setup?<P>";
    return t;
}

std::string TempDriveOf(const std::string& folder) {
    if (folder.empty()) return std::string();
    // The first character is taken as the drive letter and upper-cased, so "c:\tmp" gives "C:".
    return UpperCase({folder[0], ':'});
}

std::string TempSpaceQuestion(const TempSpaceTexts& texts, bool askBeforeExtract, const std::string& drive,
                              double required, double available) {
    std::string message;
    if (askBeforeExtract) message = texts.askBeforeExtract;
    // Being short of space replaces the ask-before-extract text, and equal values already count as
    // short. When neither case holds, the result is empty.
    if (required >= available) message = texts.shortOfSpace;
    if (message.empty()) return message;
    message += Concat({texts.spaceRequired, texts.spaceAvailable, texts.continueQuestion});
    static const char* const kMarks[] = {"<DRIVE>", "<SPACE_REQ>", "<SPACE_AVAIL>"};
    const std::string values[] = {drive, FormatMB(required), FormatMB(available)};
    // The drive and both sizes are filled into their marks across the joined texts.
    for (int i = 0; i < 3; ++i) message = ReplaceText(message, kMarks[i], values[i], 0, 0, false);
    return message;
}

std::string SetupTempFolderName(const std::string& tempFolder, uint32_t dosDateTime) {
    std::string name = TrailingBackslashRule(tempFolder, true);
    // Only the low 16 bits of the DOS date-time are used, so 0x12345678 keeps 0x5678, and
    // "C:\Temp" gives "C:\Temp\SETUP_22136".
    name.append("SETUP_").append(IntToStr(dosDateTime & 0xFFFFu));
    return name;
}

}  // namespace kv
