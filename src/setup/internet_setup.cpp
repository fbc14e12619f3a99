#include "setup/internet_setup.h"

#include <cstdint>

#include "package/byte_source.h"
#include "package/package_reader.h"
#include "setup/setup_space.h"
#include "util/text/path_text.h"
#include "util/text/text_utils.h"

namespace kv {
namespace {

// Where the trailer's IsAutoUpdateProgram byte stands, counted from the
// end of the package.
constexpr size_t kAgentByteFromEnd = kTrailerRecordSize - 69;

// A decimal number of bytes; 0 for anything else.
double DecimalBytes(const std::string& text) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    double value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

std::string InternetAgentProgram(std::string stubFile) {
    // A signature of any size goes: one left in place would take the
    // agent byte below, and the copy would run as the Internet setup.
    const uint64_t end = SignedPackageEnd(stubFile);
    if (end > 0 && end < stubFile.size()) {
        TPackTrailer trailer;
        if (ReadTrailer(MemorySource(stubFile.substr(0, size_t(end))), trailer) && trailer.Magic == kPackMagic)
            stubFile.resize(size_t(end));
    }
    if (stubFile.size() > kAgentByteFromEnd) stubFile[stubFile.size() - kAgentByteFromEnd] = 1;
    return stubFile;
}

std::string DownloadQuestion(const std::string& question, const std::string& sizeField) {
    return ReplaceText(question, "<SIZE>", FormatMB(DecimalBytes(sizeField)), 0, 0, false);
}

std::string PackageAddress(const std::string& source, const std::string& fileName) { return source + "/" + fileName; }

std::string LocalPackagePath(const std::string& source, const std::string& fileName) {
    // No source names no folder, not the current one.
    if (source.empty()) return std::string();
    return TrailingBackslashRule(source, true) + fileName;
}

}  // namespace kv
