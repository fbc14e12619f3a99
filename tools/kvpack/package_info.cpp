/*
 * Builds the text report for "kvpack --info". TGFileInfo reads the package's trailer and header
 * blocks, and each field is printed as a "name: value" line. When the trailer's magic does not
 * match, the report is a single line saying no package was found. The download lines appear only
 * when the package has more than two header blocks. The rollout bucket line appears only for
 * auto-update programs, read from the installed settings file in the package's folder.
 */
#include "kvpack/package_info.h"

#include "autoupdate/rollout.h"
#include "kvpack/ini_text.h"
#include "kvpack/input_file.h"
#include "package/file_source.h"
#include "package/package_reader.h"
#include "util/text/field_list.h"

namespace kv::pack {
namespace {

// Appends "name: value" and a newline.
void Line(std::string& out, const char* name, const std::string& value) {
    out += name;
    out += ": ";
    out += value;
    out += '\n';
}

std::string Flag(bool b) { return b ? "yes" : "no"; }

// The staged-rollout bucket in the installed settings beside an installed
// agent, as that agent reads it.
std::string BucketBeside(const std::string& originalPath) {
    std::string bytes, error;
    // A missing settings file is reported in the value itself, not as an error.
    if (!ReadWholeFile(originalPath, bytes, error)) return "none (no " + originalPath + ")";
    // A negative result from StoredRolloutBucket means no bucket has been stored under
    // OriginalSetup/RolloutBucket yet.
    const int32_t bucket = StoredRolloutBucket(IniText(bytes).Get("OriginalSetup", "RolloutBucket"));
    return bucket < 0 ? "none yet (drawn at the first probe that meets a staged rollout)" : std::to_string(bucket);
}

}  // namespace

std::string DescribePackage(const std::string& path) {
    const TGFileInfo info(path);
    const TPackTrailer& t = info.Trailer;
    std::string out;
    // Without the magic, none of the other trailer fields is read or printed.
    if (t.Magic != kPackMagic) {
        Line(out, "package", "none found in " + path);
        return out;
    }
    Line(out, "file", path);
    Line(out, "header blocks", std::to_string(t.HeaderCount));
    Line(out, "first entry at", std::to_string(t.PackageStart));
    Line(out, "file entries", std::to_string(t.FilesCount));
    Line(out, "checksum", std::to_string(t.Checksum));
    // RequiredSpace[0] holds the plain byte count and RequiredSpace[4] the figure rounded to 4 KiB
    // clusters.
    Line(out, "product size", std::to_string(t.RequiredSpace[0]) + " bytes (" +
                                  std::to_string(t.RequiredSpace[4]) + " on 4 KiB clusters)");
    Line(out, "ask before extract", Flag(info.AskBeforeExtract()));
    Line(out, "next segment", Flag(HasNextSegment(t)));
    Line(out, "spanned", Flag(info.IsSpanned()));
    Line(out, "activity bar", Flag(info.ShowActivityBar()));
    Line(out, "agent log", Flag(info.AgentLogEnabled()));
    Line(out, "internet setup", Flag(info.IsInternetSetup()));
    Line(out, "ask before download", Flag(info.AskBeforeDownload()));
    Line(out, "installs agent", Flag(info.InstallsAgent()));
    Line(out, "auto-update program", Flag(info.IsAutoUpdateProgram()));
    const auto source = OpenFileSource(path);
    // SignedPackageEnd is asked only of a PE file; for any other file, or one that cannot be
    // opened, 0 is printed.
    const bool pe = source && IsPeFile(*source);
    Line(out, "signed package end", std::to_string(pe ? SignedPackageEnd(*source) : 0));
    Line(out, "languages", std::to_string(FieldList::Count(info.LanguageTable)));
    Line(out, "update url", info.UpdateUrl());
    Line(out, "info file", info.InfoFileName());
    Line(out, "agent exe", info.AgentExeName());
    if (info.IsAutoUpdateProgram())
        Line(out, "rollout bucket", BucketBeside(InputFolderOf(path) + info.OriginalFileName()));
    Line(out, "hidden", Flag(info.IsHidden()));
    // An empty key is shown as "none", i.e. the block has no sixth field.
    Line(out, "update key", info.UpdateKey().empty() ? "none" : info.UpdateKey());
    // A third header block holds the download settings, which only Internet setups carry.
    if (t.HeaderCount > 2) {
        Line(out, "download url", info.DownloadUrl());
        Line(out, "download file", info.DownloadFileName());
        Line(out, "always download", Flag(info.AlwaysDownload()));
        Line(out, "download size", info.DownloadSize());
        Line(out, "download key", info.DownloadKey().empty() ? "none" : info.DownloadKey());
    }
    return out;
}

}  // namespace kv::pack
