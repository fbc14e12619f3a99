// Signature verification with the system's CNG.
#include "util/crypto/signature_win.h"

#include "util/crypto/sha256.h"
#include "util/crypto/signature.h"

namespace kv {

// Checks run cheapest first: the loaded table, then sizes, then opening the P-256 provider and
// importing the key; each refusal returns its own status.
NTSTATUS CngVerifyDigest(const std::string& digest, const std::string& signature, const std::string& xy) {
    if (Cng() == nullptr) return kStatusProcedureNotFound;
    if (digest.size() != kSha256Bytes || signature.size() != kSignatureBytes || xy.size() != kPublicKeyBytes)
        return kStatusInvalidParameter;
    // Locals are destroyed in reverse order, so the key goes before the provider it was imported
    // into.
    CngAlgorithm algorithm;
    NTSTATUS status = OpenCngAlgorithm(algorithm, BCRYPT_ECDSA_P256_ALGORITHM);
    if (!BCRYPT_SUCCESS(status)) return status;
    CngKey key;
    status = ImportEcdsaPublicKey(algorithm, xy, key);
    if (!BCRYPT_SUCCESS(status)) return status;
    // The provider takes non-const buffers but does not write them.
    std::string hash = digest;
    std::string sig = signature;
    return Cng()->VerifySignature(key.get(), nullptr, reinterpret_cast<PUCHAR>(&hash[0]), ULONG(hash.size()),
                                  reinterpret_cast<PUCHAR>(&sig[0]), ULONG(sig.size()), 0);
}

bool VerifyDigestSignature(const std::string& digest, const std::string& signature, const std::string& xy) {
    // Only status 0 passes: a mismatch, a refused key and a missing provider all give false.
    return CngVerifyDigest(digest, signature, xy) == 0;
}

}  // namespace kv
