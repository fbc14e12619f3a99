/*
 * Wraps libcrypto objects in std::unique_ptr with one deleter per kind, so every early return in
 * the hashing and verification code frees what it created.
 */
#pragma once
// Owners of libcrypto objects (native builds), one deleter per kind.
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <memory>

namespace kv::ossl {

struct MdCtxFree { void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); } };
struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct PkeyCtxFree { void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); } };
struct EcdsaSigFree { void operator()(ECDSA_SIG* p) const { ECDSA_SIG_free(p); } };
// A BIGNUM handed to an ECDSA_SIG through ECDSA_SIG_set0 must be released from its Bignum
// afterwards, or it would be freed twice.
struct BignumFree { void operator()(BIGNUM* p) const { BN_free(p); } };

using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using EcdsaSig = std::unique_ptr<ECDSA_SIG, EcdsaSigFree>;
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;

}  // namespace kv::ossl
