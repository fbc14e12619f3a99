#pragma once
// The system's cryptography (CNG, bcrypt.dll), loaded at run time from the
// system folder: a setup starts from a downloads folder, and bcrypt.dll is
// not a known DLL everywhere, so naming it in the import table would let a
// planted copy beside the setup load first (tools/check-imports).
#include <windows.h>
#include <bcrypt.h>

#include <string>
#include <utility>

namespace kv {

// The returned status of a signature that does not match (ntstatus.h).
constexpr NTSTATUS kStatusInvalidSignature = NTSTATUS(0xC000A000L);
// What the helpers below return when bcrypt.dll or a function is missing.
constexpr NTSTATUS kStatusProcedureNotFound = NTSTATUS(0xC000007AL);
// What they return for arguments of the wrong size.
constexpr NTSTATUS kStatusInvalidParameter = NTSTATUS(0xC000000DL);

// The functions of bcrypt.dll that hashing and verification use.
struct CngApi {
    decltype(&BCryptOpenAlgorithmProvider) OpenAlgorithmProvider;
    decltype(&BCryptCloseAlgorithmProvider) CloseAlgorithmProvider;
    decltype(&BCryptGetProperty) GetProperty;
    decltype(&BCryptCreateHash) CreateHash;
    decltype(&BCryptHashData) HashData;
    decltype(&BCryptFinishHash) FinishHash;
    decltype(&BCryptDestroyHash) DestroyHash;
    decltype(&BCryptImportKeyPair) ImportKeyPair;
    decltype(&BCryptDestroyKey) DestroyKey;
    decltype(&BCryptVerifySignature) VerifySignature;
};

// The table, resolved once per process; null when bcrypt.dll or any of
// its functions is missing (systems before Vista).
const CngApi* Cng();

// Owner of an algorithm provider handle.
class CngAlgorithm {
public:
    CngAlgorithm() = default;
    CngAlgorithm(const CngAlgorithm&) = delete;
    CngAlgorithm& operator=(const CngAlgorithm&) = delete;
    ~CngAlgorithm() { close(); }
    // Opens the provider of `algorithm` (e.g. BCRYPT_SHA256_ALGORITHM).
    NTSTATUS open(LPCWSTR algorithm);
    BCRYPT_ALG_HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void close();

private:
    BCRYPT_ALG_HANDLE h_ = nullptr;
};

// Owner of a key handle.
class CngKey {
public:
    CngKey() = default;
    explicit CngKey(BCRYPT_KEY_HANDLE h) : h_(h) {}
    CngKey(const CngKey&) = delete;
    CngKey& operator=(const CngKey&) = delete;
    CngKey(CngKey&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    ~CngKey() { close(); }
    BCRYPT_KEY_HANDLE get() const { return h_; }
    // For the functions that hand out a new key.
    BCRYPT_KEY_HANDLE* out() { close(); return &h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void close();

private:
    BCRYPT_KEY_HANDLE h_ = nullptr;
};

// Owner of a hash handle.
class CngHash {
public:
    CngHash() = default;
    CngHash(const CngHash&) = delete;
    CngHash& operator=(const CngHash&) = delete;
    ~CngHash() { close(); }
    BCRYPT_HASH_HANDLE get() const { return h_; }
    BCRYPT_HASH_HANDLE* out() { close(); return &h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void close();

private:
    BCRYPT_HASH_HANDLE h_ = nullptr;
};

// Imports X || Y (64 bytes) as an ECDSA P-256 public key of `algorithm`
// (opened for BCRYPT_ECDSA_P256_ALGORITHM).
NTSTATUS ImportEcdsaPublicKey(const CngAlgorithm& algorithm, const std::string& xy, CngKey& key);

}  // namespace kv
