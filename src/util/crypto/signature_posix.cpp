// Signature verification with libcrypto (native builds): the same forms
// as the CNG side, turned into what libcrypto takes (a point with its 04
// prefix, a DER-encoded signature).
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/params.h>

#include "util/crypto/openssl_posix.h"
#include "util/crypto/sha256.h"
#include "util/crypto/signature.h"

namespace kv {
namespace {

ossl::Pkey PublicKeyOf(const std::string& xy) {
    unsigned char point[1 + kPublicKeyBytes];
    point[0] = 0x04;  // uncompressed
    std::copy(xy.begin(), xy.end(), point + 1);
    char group[] = "prime256v1";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point),
        OSSL_PARAM_construct_end(),
    };
    const ossl::PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1)
        return nullptr;
    return ossl::Pkey(key);
}

// r || s as the DER SEQUENCE libcrypto verifies; empty when r or s is 0.
std::string DerSignature(const std::string& raw) {
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    ossl::Bignum r(BN_bin2bn(p, int(kSignatureBytes / 2), nullptr));
    ossl::Bignum s(BN_bin2bn(p + kSignatureBytes / 2, int(kSignatureBytes / 2), nullptr));
    const ossl::EcdsaSig sig(ECDSA_SIG_new());
    if (!r || !s || !sig || BN_is_zero(r.get()) || BN_is_zero(s.get()) ||
        ECDSA_SIG_set0(sig.get(), r.get(), s.get()) != 1)
        return std::string();
    r.release();  // now owned by sig
    s.release();
    unsigned char* der = nullptr;
    const int n = i2d_ECDSA_SIG(sig.get(), &der);
    if (n <= 0) return std::string();
    std::string out(reinterpret_cast<const char*>(der), size_t(n));
    OPENSSL_free(der);
    return out;
}

}  // namespace

namespace {

bool Verify(const std::string& digest, const std::string& signature, const std::string& xy) {
    const ossl::Pkey key = PublicKeyOf(xy);
    const std::string der = key ? DerSignature(signature) : std::string();
    if (der.empty()) return false;
    const ossl::PkeyCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 && EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) == 1 &&
           EVP_PKEY_verify(ctx.get(), reinterpret_cast<const unsigned char*>(der.data()), der.size(),
                           reinterpret_cast<const unsigned char*>(digest.data()), digest.size()) == 1;
}

}  // namespace

bool VerifyDigestSignature(const std::string& digest, const std::string& signature, const std::string& xy) {
    if (digest.size() != kSha256Bytes || signature.size() != kSignatureBytes || xy.size() != kPublicKeyBytes)
        return false;
    const bool good = Verify(digest, signature, xy);
    // A refused key or signature leaves entries in the thread's error
    // queue, and some libcrypto decoders read a non-empty queue as their
    // own failure (a later key file then fails to load): leave it empty.
    ERR_clear_error();
    return good;
}

}  // namespace kv
