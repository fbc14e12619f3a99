#pragma once
// The system's cryptography (CNG, bcrypt.dll), loaded at run time from the
// system folder: a setup starts from a downloads folder, and bcrypt.dll is
// not a known DLL everywhere, so naming it in the import table would let a
// planted copy beside the setup load first (tools/check-imports).
#include <windows.h>
#include <bcrypt.h>

#include <string>

#include "util/win/owners_win.h"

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

// Opens the provider of `algorithm` (e.g. BCRYPT_SHA256_ALGORITHM) into
// `owner` (CngAlgorithm, util/win/owners_win.h).
NTSTATUS OpenCngAlgorithm(CngAlgorithm& owner, LPCWSTR algorithm);

// Imports X || Y (64 bytes) as an ECDSA P-256 public key of `algorithm`
// (opened for BCRYPT_ECDSA_P256_ALGORITHM).
NTSTATUS ImportEcdsaPublicKey(const CngAlgorithm& algorithm, const std::string& xy, CngKey& key);

}  // namespace kv
