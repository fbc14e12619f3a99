#include "package/package_file.h"

#include <memory>

#include "package/file_source.h"
#include "package/package_reader.h"
#include "package/pe_image.h"

namespace kv {

PackageFileKind ClassifyPackageFile(const ByteSource& src) {
    // The object clears the magic when a header block runs past the trailer.
    if (TGFileInfo(src).Trailer.Magic == kPackMagic) return PackageFileKind::Package;
    uint64_t appended = 0;
    if (!AppendedByteCount(src, appended)) return PackageFileKind::Damaged;
    return appended == 0 ? PackageFileKind::BareStub : PackageFileKind::Damaged;
}

PackageFileKind ClassifyPackageFile(const std::string& path) {
    const std::unique_ptr<ByteSource> src = OpenFileSource(path);
    return src ? ClassifyPackageFile(*src) : PackageFileKind::Damaged;
}

}  // namespace kv
