#pragma once
// The file forms of P-256 keys and signatures that other tools use: PEM
// armour, the DER structures of a public key (SubjectPublicKeyInfo), a
// private key (PKCS #8, or the SEC 1 "EC PRIVATE KEY" that older OpenSSL
// commands write) and an ECDSA signature. Encoding only: every operation
// with the keys is left to the system's provider. The Windows builder
// reads and writes its key files with these; natively libcrypto does, and
// the tests hold the two to each other.
#include <string>

namespace kv::pack {

// The PEM text of `der` under `label` ("PUBLIC KEY"), lines of 64.
std::string PemEncode(const std::string& label, const std::string& der);
// The bytes of the first block labelled `label` in `text` (other blocks,
// such as "EC PARAMETERS" before a key, are skipped); false when there is
// none or its base64 is damaged.
bool PemDecode(const std::string& text, const std::string& label, std::string& der);

// SubjectPublicKeyInfo of a P-256 key X || Y (uncompressed point).
std::string PublicKeyInfoDer(const std::string& xy);
// X || Y from a SubjectPublicKeyInfo; false with `error` unless it is a
// P-256 key with an uncompressed point.
bool PublicKeyFromInfo(const std::string& der, std::string& xy, std::string& error);

// PKCS #8 PrivateKeyInfo of a P-256 key: the secret d (32 bytes) with its
// public point X || Y, the form OpenSSL writes as "PRIVATE KEY".
std::string PrivateKeyInfoDer(const std::string& d, const std::string& xy);
// d and X || Y from a PKCS #8 PrivateKeyInfo (pkcs8) or a SEC 1
// ECPrivateKey; false with `error` unless it is a P-256 key that carries
// its public point.
bool PrivateKeyFromDer(const std::string& der, bool pkcs8, std::string& d, std::string& xy, std::string& error);

// An ECDSA signature r || s (64 bytes) as the DER SEQUENCE of two
// INTEGERs that OpenSSL reads and writes; empty for another size.
std::string SignatureToDer(const std::string& raw);
// r || s from a DER signature; false unless it is a SEQUENCE of two
// non-negative INTEGERs of at most 32 significant bytes, and nothing more.
bool SignatureFromDer(const std::string& der, std::string& raw);

}  // namespace kv::pack
