#pragma once
// The publisher's keys in the builder: key generation, signing a digest,
// reading a public key file. Natively with libcrypto (signing_posix.cpp),
// on Windows with CNG (signing_win.cpp); both read and write the same PEM
// files, and their signatures are the r || s form of util/crypto/signature.h.
#include <string>

namespace kv::pack {

// Writes a new P-256 key pair: the private key (PEM "PRIVATE KEY", PKCS #8,
// not encrypted; readable by its owner only where the system's modes
// allow) to `privatePath`, the public key (PEM "PUBLIC KEY") to
// `publicPath`. Refuses when either file exists; a failure leaves neither.
bool GenerateKeyFiles(const std::string& privatePath, const std::string& publicPath, std::string& error);

// X || Y of the P-256 public key in a PEM file; false with `error` for any
// other file (a private key included: it never goes into a package).
bool ReadPublicKeyFile(const std::string& path, std::string& xy, std::string& error);

// Signs a SHA-256 `digest` with the private key in a PEM file (PKCS #8
// "PRIVATE KEY" or SEC 1 "EC PRIVATE KEY", not encrypted): `signature`
// gets r || s, `xy` the key's public point.
bool SignDigest(const std::string& privateKeyPath, const std::string& digest, std::string& signature,
                std::string& xy, std::string& error);

}  // namespace kv::pack
