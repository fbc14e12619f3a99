/*
 * Binds to bcrypt.dll's hashing and signature functions at run time rather than through imports,
 * and imports a P-256 ECDSA public key for verifying. Cng() resolves the whole function table on
 * its first call. If any function is missing, it returns null from then on. Every wrapper checks
 * that first and answers kStatusProcedureNotFound. The handle traits close through the same table.
 */
#include "util/crypto/cng_win.h"

#include <cstring>
#include <vector>

#include "util/crypto/signature.h"
#include "util/win/system_library_win.h"

namespace kv {
namespace {

template <class Fn>
bool Resolve(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(LoadProcedure("bcrypt.dll", name)));
    return fn != nullptr;
}

// Stops at the first missing function; the partly filled table is then never handed out, because
// Cng() returns null.
bool ResolveAll(CngApi& api) {
    return Resolve(api.OpenAlgorithmProvider, "BCryptOpenAlgorithmProvider") &&
           Resolve(api.CloseAlgorithmProvider, "BCryptCloseAlgorithmProvider") &&
           Resolve(api.GetProperty, "BCryptGetProperty") && Resolve(api.CreateHash, "BCryptCreateHash") &&
           Resolve(api.HashData, "BCryptHashData") && Resolve(api.FinishHash, "BCryptFinishHash") &&
           Resolve(api.DestroyHash, "BCryptDestroyHash") && Resolve(api.ImportKeyPair, "BCryptImportKeyPair") &&
           Resolve(api.DestroyKey, "BCryptDestroyKey") && Resolve(api.VerifySignature, "BCryptVerifySignature");
}

}  // namespace

const CngApi* Cng() {
    static CngApi api{};
    static const bool resolved = ResolveAll(api);
    return resolved ? &api : nullptr;
}

NTSTATUS OpenCngAlgorithm(CngAlgorithm& owner, LPCWSTR algorithm) {
    // Any handle the owner still holds is closed first, so a failed open leaves the owner empty.
    owner.close();
    const CngApi* api = Cng();
    if (api == nullptr) return kStatusProcedureNotFound;
    BCRYPT_ALG_HANDLE handle = nullptr;
    const NTSTATUS status = api->OpenAlgorithmProvider(&handle, algorithm, nullptr, 0);
    if (BCRYPT_SUCCESS(status)) owner.reset(handle);
    return status;
}

// A handle exists only when Cng() resolved, so the table is there.
bool CngAlgorithmTraits::Close(Type h) { return BCRYPT_SUCCESS(Cng()->CloseAlgorithmProvider(h, 0)); }
bool CngKeyTraits::Close(Type h) { return BCRYPT_SUCCESS(Cng()->DestroyKey(h)); }
bool CngHashTraits::Close(Type h) { return BCRYPT_SUCCESS(Cng()->DestroyHash(h)); }

NTSTATUS ImportEcdsaPublicKey(const CngAlgorithm& algorithm, const std::string& xy, CngKey& key) {
    const CngApi* api = Cng();
    if (api == nullptr) return kStatusProcedureNotFound;
    // The key must be exactly kPublicKeyBytes long, X followed by Y, and the algorithm must be
    // open.
    if (xy.size() != kPublicKeyBytes || !algorithm) return kStatusInvalidParameter;
    // BCRYPT_ECCPUBLIC_BLOB: the header, then X and Y big-endian.
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + kPublicKeyBytes);
    BCRYPT_ECCKEY_BLOB header{};
    header.dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
    // cbKey is the length of one coordinate, which is half of the X-and-Y string.
    header.cbKey = ULONG(kPublicKeyBytes / 2);
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, xy.data(), xy.size());
    return api->ImportKeyPair(algorithm.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, key.out(), blob.data(),
                              ULONG(blob.size()), 0);
}

}  // namespace kv
