#pragma once
// Publisher signatures: ECDSA over the P-256 curve with SHA-256, checked
// with the system's provider (CNG on Windows, libcrypto natively).
//
// Forms, fixed because files and packages carry them:
// - a public key as the package carries it: 128 hexadecimal digits, the
//   big-endian X then Y coordinate of the point (the uncompressed point
//   without its 04 prefix); written in lower case, read in either;
// - a key field (what a package's key field holds): one such key, or up
//   to kMaxPublicKeys of them separated by commas, so that a publisher can
//   move to a new key with releases that both keys verify;
// - a signature (a ".sig" file): 64 bytes, the big-endian r then s, each
//   padded to 32 bytes (the form CNG takes; not the DER form of OpenSSL).
#include <cstddef>
#include <string>
#include <vector>

namespace kv {

constexpr size_t kPublicKeyBytes = 64;   // X || Y
constexpr size_t kSignatureBytes = 64;   // r || s
constexpr size_t kPublicKeyTextLength = 2 * kPublicKeyBytes;
// Keys in one key field: the old and the new key of a rotation, with room
// for a standby key.
constexpr size_t kMaxPublicKeys = 4;
constexpr char kPublicKeySeparator = ',';

// The 64 bytes X || Y of a key text; empty unless the text is exactly 128
// hexadecimal digits. Whether the point lies on the curve is left to the
// provider, which refuses it at verification.
std::string PublicKeyFromText(const std::string& text);
// The text of a 64-byte X || Y key (128 lower-case digits); empty for any
// other size.
std::string PublicKeyText(const std::string& xy);

// The number of keys in a key field; 0 unless every item is a key text (no
// empty item, nothing around the digits) and there are at most
// kMaxPublicKeys. A list with one bad item is refused whole: no key of it
// verifies anything.
size_t PublicKeyCount(const std::string& field);
// The keys (64 bytes X || Y each) of a key field, in their order; none
// when PublicKeyCount refuses it.
std::vector<std::string> PublicKeysFromField(const std::string& field);
// The key field of keys given as 64-byte X || Y (lower-case texts joined by
// commas); empty when any key has another size.
std::string PublicKeyField(const std::vector<std::string>& keys);

// Whether `signature` (r || s) is a valid signature by the key `xy` (X || Y)
// over a message whose SHA-256 digest is `digest`. False for any size
// other than 32/64/64, a point off the curve, a zero or too large r or s,
// or a provider that cannot be loaded: a check that cannot run never
// passes.
bool VerifyDigestSignature(const std::string& digest, const std::string& signature, const std::string& xy);

// Whether any key of the key field verifies `signature` over `digest`;
// false for a field PublicKeyCount refuses.
bool VerifyDigestSignatureByField(const std::string& digest, const std::string& signature,
                                  const std::string& keyField);

// Whether `signature` is a valid signature over exactly the bytes of
// `message` by a key of the key field (see PublicKeysFromField). An empty
// or malformed field gives false: the caller decides beforehand whether a
// key is present, and a present field that cannot be read lets nothing
// pass.
bool VerifyDetachedSignature(const std::string& message, const std::string& signature, const std::string& keyField);

}  // namespace kv
