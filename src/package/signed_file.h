#pragma once
// Files signed by the publisher: the SHA-256 digest of a file's bytes and the
// check of its detached signature (a ".sig" file, see
// util/crypto/signature.h).
#include <memory>
#include <string>

#include "package/byte_source.h"

namespace kv {

// The ".sig" file that goes with `path`.
std::string SignaturePathFor(const std::string& path);

// The SHA-256 digest of all Size() bytes of `src`, read in pieces; false
// (and `digest` empty) when a read comes back short or the provider fails.
bool DigestOf(const ByteSource& src, std::string& digest);

// Whether `signature` (r || s) is a valid signature over exactly the bytes
// of `src` by any key of the package's key field (one key, or several
// separated by commas; see PublicKeysFromField). The source's bytes are
// what is checked: a caller that goes on to use the file keeps it open
// (and unwritable by others) from the check to the use.
bool VerifySourceSignature(const ByteSource& src, const std::string& signature, const std::string& keyField);

// Whether the file at `signaturePath` (exactly 64 bytes) is a valid
// signature over the file at `path` by a key of the key field. False when
// either file is missing or unreadable, the signature has any other size,
// or the key field is empty or malformed.
bool VerifyFileSignature(const std::string& path, const std::string& signaturePath, const std::string& keyField);

// As VerifyFileSignature, with the file opened held (OpenHeldFileSource):
// when the signature holds, `held` keeps it open so that nobody changes the
// file between the check and its use; otherwise `held` is empty.
bool VerifyHeldFileSignature(const std::string& path, const std::string& signaturePath,
                             const std::string& keyField, std::unique_ptr<ByteSource>& held);

}  // namespace kv
