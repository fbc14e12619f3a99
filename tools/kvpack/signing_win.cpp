// The builder's keys and signatures with CNG (Windows builds). The key
// files are read and written through kvpack/key_der.h, in the forms
// libcrypto uses.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "kvpack/input_file.h"
#include "kvpack/key_der.h"
#include "kvpack/output_file.h"
#include "kvpack/signing.h"
#include "util/crypto/cng_win.h"
#include "util/crypto/sha256.h"
#include "util/crypto/signature.h"
#include "util/win/system_library_win.h"

namespace kv::pack {
namespace {

// Bytes of one P-256 coordinate, and of r or s. The blob layout and the signature are built from
// multiples of it.
constexpr size_t kCoordinate = kPublicKeyBytes / 2;

// The functions only the builder needs, from the system folder like the rest.
struct CngBuilderApi {
    // Each member has the exact type of the bcrypt function it points to, so calls through it are
    // type-checked like direct calls.
    decltype(&BCryptGenerateKeyPair) GenerateKeyPair;
    decltype(&BCryptFinalizeKeyPair) FinalizeKeyPair;
    decltype(&BCryptExportKey) ExportKey;
    decltype(&BCryptSignHash) SignHash;
};

// Looks a function up by name in bcrypt.dll via LoadProcedure and casts it through void* to the
// member's type. It returns whether the function was found.
template <class Fn>
bool Resolve(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(LoadProcedure("bcrypt.dll", name)));
    return fn != nullptr;
}

// The local static flag is computed once, on the first call, and needs Cng() first. The && chain
// stops at the first missing function, so callers get nullptr rather than a partly filled table.
const CngBuilderApi* BuilderApi() {
    static CngBuilderApi api{};
    static const bool resolved = Cng() != nullptr && Resolve(api.GenerateKeyPair, "BCryptGenerateKeyPair") &&
                                 Resolve(api.FinalizeKeyPair, "BCryptFinalizeKeyPair") &&
                                 Resolve(api.ExportKey, "BCryptExportKey") && Resolve(api.SignHash, "BCryptSignHash");
    return resolved ? &api : nullptr;
}

// NTSTATUS as "0x" plus eight uppercase hex digits: a status of 0x1 prints "0x00000001". The 16
// bytes hold those ten characters and the terminator.
std::string Status(NTSTATUS status) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
    return text;
}

// Secret bytes are overwritten before their memory goes back.
class SecretBytes {
public:
    // A zero-filled buffer of n bytes. Copying is deleted, so the secret lives in exactly one
    // buffer, which the destructor wipes.
    explicit SecretBytes(size_t n) : bytes_(n) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    // SecureZeroMemory is used because a plain memset on memory about to be freed may be optimised
    // away.
    ~SecretBytes() { SecureZeroMemory(bytes_.data(), bytes_.size()); }
    UCHAR* data() { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

private:
    std::vector<UCHAR> bytes_;
};

// clear() alone would leave the old characters in the string's buffer, so they are overwritten
// first.
void Wipe(std::string& s) {
    if (!s.empty()) SecureZeroMemory(&s[0], s.size());
    s.clear();
}

// BCRYPT_ECCPRIVATE_BLOB: the header, X, Y, then d, all big-endian.
constexpr size_t kPrivateBlobSize = sizeof(BCRYPT_ECCKEY_BLOB) + 3 * kCoordinate;

}  // namespace

// Makes the pair in CNG and exports it as a private blob. It then builds PKCS #8 and
// SubjectPublicKeyInfo DER through key_der.h. Each step runs only while the status is a success,
// so the first failing status is the one reported.
bool GenerateKeyFiles(const std::string& privatePath, const std::string& publicPath, std::string& error) {
    const CngBuilderApi* api = BuilderApi();
    if (api == nullptr) {
        error = "the system's cryptography (bcrypt.dll) is not available";
        return false;
    }
    CngAlgorithm algorithm;
    CngKey key;
    NTSTATUS status = OpenCngAlgorithm(algorithm, BCRYPT_ECDSA_P256_ALGORITHM);
    // 256 is the key length in bits. The pair cannot be exported until FinalizeKeyPair.
    if (BCRYPT_SUCCESS(status)) status = api->GenerateKeyPair(algorithm.get(), key.out(), 256, 0);
    if (BCRYPT_SUCCESS(status)) status = api->FinalizeKeyPair(key.get(), 0);
    // The buffer is exactly header + X + Y + d, and got must match it. A blob of any other size,
    // such as one for another curve, is refused.
    SecretBytes blob(kPrivateBlobSize);
    ULONG got = 0;
    if (BCRYPT_SUCCESS(status))
        status = api->ExportKey(key.get(), nullptr, BCRYPT_ECCPRIVATE_BLOB, blob.data(), ULONG(blob.size()), &got, 0);
    if (!BCRYPT_SUCCESS(status) || got != kPrivateBlobSize) {
        error = "cannot make a key pair: status " + Status(status);
        return false;
    }
    // X || Y are the kPublicKeyBytes bytes right after the header, and d is the kCoordinate bytes
    // after them.
    const char* p = reinterpret_cast<const char*>(blob.data()) + sizeof(BCRYPT_ECCKEY_BLOB);
    const std::string xy(p, kPublicKeyBytes);
    std::string d(p + kPublicKeyBytes, kCoordinate);
    std::string privatePem = PemEncode("PRIVATE KEY", PrivateKeyInfoDer(d, xy));
    // d is wiped once the PEM text holds it. The PEM text is wiped whether or not the write
    // succeeded.
    Wipe(d);
    const bool wrote = WriteNewFile(privatePath, privatePem, true, error);
    Wipe(privatePem);
    if (!wrote) return false;
    // A failed public write deletes the private file, so neither is left.
    if (!WriteNewFile(publicPath, PemEncode("PUBLIC KEY", PublicKeyInfoDer(xy)), false, error)) {
        DeleteFileA(privatePath.c_str());
        return false;
    }
    return true;
}

// Needs none of the builder functions: key_der.h takes the PEM and DER apart. The point is then
// imported only so the system tests it, and the key handle is discarded.
bool ReadPublicKeyFile(const std::string& path, std::string& xy, std::string& error) {
    std::string text, der;
    if (!ReadWholeFile(path, text, error)) return false;
    if (!PemDecode(text, "PUBLIC KEY", der)) {
        error = text.find("PRIVATE KEY-----") != std::string::npos
                    ? path + " is a private key; give its public key (the .pub file)"
                    : path + " holds no PEM public key";
        return false;
    }
    std::string why;
    // why carries key_der.h's own reason, prefixed with the path.
    if (!PublicKeyFromInfo(der, xy, why)) {
        error = path + ": " + why;
        return false;
    }
    // A provider that checks the point refuses one off the curve here;
    // Wine's takes it, and then no signature ever verifies with the key.
    CngAlgorithm algorithm;
    CngKey key;
    NTSTATUS status = OpenCngAlgorithm(algorithm, BCRYPT_ECDSA_P256_ALGORITHM);
    if (BCRYPT_SUCCESS(status)) status = ImportEcdsaPublicKey(algorithm, xy, key);
    if (!BCRYPT_SUCCESS(status)) {
        error = path + ": the system does not take this key (status " + Status(status) + ")";
        return false;
    }
    return true;
}

// Reads a PKCS #8 "PRIVATE KEY" or a SEC 1 "EC PRIVATE KEY" PEM, tried in that order; the flag
// passed to PrivateKeyFromDer says which. It rebuilds the CNG private blob, imports it and signs
// the digest as given.
bool SignDigest(const std::string& privateKeyPath, const std::string& digest, std::string& signature,
                std::string& xy, std::string& error) {
    const CngBuilderApi* api = BuilderApi();
    if (api == nullptr) {
        error = "the system's cryptography (bcrypt.dll) is not available";
        return false;
    }
    std::string text, der, d, why;
    if (!ReadWholeFile(privateKeyPath, text, error)) return false;
    bool read = false;
    if (PemDecode(text, "PRIVATE KEY", der))
        read = PrivateKeyFromDer(der, true, d, xy, why);
    else if (PemDecode(text, "EC PRIVATE KEY", der))
        read = PrivateKeyFromDer(der, false, d, xy, why);
    else
        why = text.find("ENCRYPTED") != std::string::npos ? "it is encrypted; kvpack reads unencrypted keys only"
                                                            : "it holds no PEM private key";
    // The file text and the DER both hold the private key, so they are wiped on success and
    // failure alike. d is wiped here only on failure, otherwise once it is copied into the blob.
    Wipe(text);
    Wipe(der);
    if (!read) {
        Wipe(d);
        error = privateKeyPath + ": " + why;
        return false;
    }
    SecretBytes blob(kPrivateBlobSize);
    // Header, X, Y, d: the layout ExportKey produces in GenerateKeyFiles. cbKey is the length of
    // one coordinate, not of the whole blob.
    BCRYPT_ECCKEY_BLOB header{};
    header.dwMagic = BCRYPT_ECDSA_PRIVATE_P256_MAGIC;
    header.cbKey = ULONG(kCoordinate);
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, xy.data(), kPublicKeyBytes);
    std::memcpy(blob.data() + sizeof header + kPublicKeyBytes, d.data(), kCoordinate);
    Wipe(d);

    CngAlgorithm algorithm;
    CngKey key;
    NTSTATUS status = OpenCngAlgorithm(algorithm, BCRYPT_ECDSA_P256_ALGORITHM);
    // ImportKeyPair comes from the shared Cng() table, whose presence BuilderApi already required.
    if (BCRYPT_SUCCESS(status))
        status = Cng()->ImportKeyPair(algorithm.get(), nullptr, BCRYPT_ECCPRIVATE_BLOB, key.out(), blob.data(),
                                      ULONG(blob.size()), 0);
    if (!BCRYPT_SUCCESS(status)) {
        error = privateKeyPath + ": the system does not take this key (status " + Status(status) + ")";
        return false;
    }
    // SignHash takes a non-const input pointer, so a copy of the digest is passed instead of the
    // caller's string.
    std::string hash = digest;
    std::string out(kSignatureBytes, '\0');
    ULONG got = 0;
    // A digest of any length other than kSha256Bytes gets an invalid-parameter status before CNG
    // sees it, so it takes the same error path as a CNG failure.
    status = digest.size() != kSha256Bytes
                 ? kStatusInvalidParameter
                 : api->SignHash(key.get(), nullptr, reinterpret_cast<PUCHAR>(&hash[0]), ULONG(hash.size()),
                                 reinterpret_cast<PUCHAR>(&out[0]), ULONG(out.size()), &got, 0);
    // CNG writes r || s directly, each kCoordinate bytes, so no DER conversion is needed. got must
    // fill the whole buffer.
    if (!BCRYPT_SUCCESS(status) || got != kSignatureBytes) {
        error = "cannot sign with " + privateKeyPath + ": status " + Status(status);
        return false;
    }
    // signature is assigned only on success. xy was already filled when the key was read.
    signature = out;
    return true;
}

}  // namespace kv::pack
