/*
 * Checks detached signatures over whole files. DigestOf hashes every byte of a ByteSource in 256
 * KiB pieces. VerifySourceSignature checks a signature of exactly kSignatureBytes over that digest
 * against the key field. The two file functions read the signature file first and only then open
 * and hash the signed file.
 */
#include "package/signed_file.h"

#include <utility>
#include <vector>

#include "package/file_source.h"
#include "util/crypto/sha256.h"
#include "util/crypto/signature.h"

namespace kv {

std::string SignaturePathFor(const std::string& path) { return path + ".sig"; }

bool DigestOf(const ByteSource& src, std::string& digest) {
    digest.clear();
    constexpr size_t kPiece = 256 * 1024;
    std::vector<char> buffer(kPiece);
    Sha256 hash;
    const uint64_t size = src.Size();
    for (uint64_t at = 0; at < size;) {
        // The last piece is the remainder: a 600 KiB source is read as 256, 256 and 88 KiB.
        const size_t want = size - at < kPiece ? size_t(size - at) : kPiece;
        if (src.ReadAt(at, buffer.data(), want) != want || !hash.Update(buffer.data(), want)) return false;
        at += want;
    }
    // An empty source reads nothing and still gets the digest of no bytes.
    return hash.Finish(digest);
}

bool VerifySourceSignature(const ByteSource& src, const std::string& signature, const std::string& keyField) {
    // A malformed key field, refused by VerifyDigestSignatureByField, is rare
    // enough not to spare the digest.
    if (signature.size() != kSignatureBytes) return false;
    std::string digest;
    return DigestOf(src, digest) && VerifyDigestSignatureByField(digest, signature, keyField);
}

namespace {

// The 64 bytes of a signature file; empty for any other size.
std::string ReadSignatureFile(const std::string& signaturePath) {
    const std::unique_ptr<ByteSource> sigFile = OpenFileSource(signaturePath);
    // A missing file or any size other than kSignatureBytes gives the empty string, which callers
    // take as failure.
    if (!sigFile || sigFile->Size() != kSignatureBytes) return std::string();
    std::string signature(kSignatureBytes, '\0');
    if (sigFile->ReadAt(0, &signature[0], kSignatureBytes) != kSignatureBytes) return std::string();
    return signature;
}

}  // namespace

bool VerifyFileSignature(const std::string& path, const std::string& signaturePath, const std::string& keyField) {
    const std::string signature = ReadSignatureFile(signaturePath);
    if (signature.empty()) return false;
    const std::unique_ptr<ByteSource> file = OpenFileSource(path);
    return file && VerifySourceSignature(*file, signature, keyField);
}

bool VerifyHeldFileSignature(const std::string& path, const std::string& signaturePath,
                             const std::string& keyField, std::unique_ptr<ByteSource>& held) {
    // Cleared first so that held is empty on every false return.
    held.reset();
    const std::string signature = ReadSignatureFile(signaturePath);
    if (signature.empty()) return false;
    std::unique_ptr<ByteSource> file = OpenHeldFileSource(path);
    if (!file || !VerifySourceSignature(*file, signature, keyField)) return false;
    // Ownership passes to the caller only after the bytes of this same open file have passed the
    // check.
    held = std::move(file);
    return true;
}

}  // namespace kv
