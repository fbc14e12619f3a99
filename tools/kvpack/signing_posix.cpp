// The builder's keys and signatures with libcrypto (native builds).
#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "kvpack/input_file.h"
#include "kvpack/output_file.h"
#include "kvpack/signing.h"
#include "util/crypto/openssl_posix.h"
#include "util/crypto/sha256.h"
#include "util/crypto/signature.h"

namespace kv::pack {
namespace {

// Lets a std::unique_ptr own a BIO, so every early return below frees the memory buffers these
// functions make.
struct BioFree { void operator()(BIO* p) const { BIO_free(p); } };
using Bio = std::unique_ptr<BIO, BioFree>;

// The byte length of one coordinate, and of r and of s. It is half of X || Y, so points and
// signatures are both written as two fixed-width halves of this size.
constexpr size_t kCoordinate = kPublicKeyBytes / 2;

// The last libcrypto error as text, for the user.
std::string CryptoError() {
    // Takes the most recent queued error, then empties the queue so a later call cannot report it
    // again. A code of 0 means libcrypto queued nothing.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) return "no further detail";
    char text[256];
    // ERR_error_string_n truncates to the buffer and terminates it, so 256 bytes take any code.
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Encrypted keys are not read: no passphrase is ever asked for.
int NoPassphrase(char*, int, int, void*) { return -1; }

// True only for an EC key whose group name reads back as "prime256v1". The name is fetched into a
// zeroed 64-byte buffer, so a group that cannot be fetched fails the test instead of being
// compared.
bool IsP256(const EVP_PKEY* key) {
    char group[64] = {0};
    size_t n = 0;
    return EVP_PKEY_is_a(key, "EC") &&
           EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &n) == 1 &&
           std::strcmp(group, "prime256v1") == 0;
}

// Fills xy with X then Y, each left-padded with zeros to kCoordinate bytes. A coordinate with a
// leading zero byte still takes its full width: a 31-byte X gets one zero in front.
bool PublicPointOf(const EVP_PKEY* key, std::string& xy) {
    BIGNUM* x = nullptr;
    BIGNUM* y = nullptr;
    const bool got = EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_X, &x) == 1 &&
                     EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, &y) == 1;
    // The wrappers take ownership before the check, so whichever of x and y was fetched is freed
    // even when the other fetch failed.
    const ossl::Bignum ownX(x), ownY(y);
    if (!got) return false;
    unsigned char out[kPublicKeyBytes];
    // BN_bn2binpad returns the written length, or -1 when the number does not fit in kCoordinate
    // bytes. Either mismatch refuses the key and leaves xy as it was.
    if (BN_bn2binpad(x, out, int(kCoordinate)) != int(kCoordinate) ||
        BN_bn2binpad(y, out + kCoordinate, int(kCoordinate)) != int(kCoordinate))
        return false;
    xy.assign(reinterpret_cast<const char*>(out), sizeof out);
    return true;
}

// Copies the bytes collected in a memory BIO. An empty buffer gives an empty string.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, size_t(n)) : std::string();
}

// BIO_new_mem_buf reads text's bytes in place without copying, so text must outlive bio. Both are
// outputs for that reason, and the callers keep them side by side.
bool ReadPemFile(const std::string& path, Bio& bio, std::string& text, std::string& error) {
    if (!ReadWholeFile(path, text, error)) return false;
    bio.reset(BIO_new_mem_buf(text.data(), int(text.size())));
    if (!bio) error = "out of memory reading " + path;
    return bool(bio);
}

}  // namespace

// The pair is made and both PEM texts are encoded in memory before any file is touched, so a
// libcrypto failure writes nothing. The private file is written first.
bool GenerateKeyFiles(const std::string& privatePath, const std::string& publicPath, std::string& error) {
    ERR_clear_error();  // errors left by others would read as ours
    // "EC" with "P-256" makes a key on the curve IsP256 accepts, the only one the readers take.
    const ossl::Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    const Bio privatePem(BIO_new(BIO_s_mem()));
    const Bio publicPem(BIO_new(BIO_s_mem()));
    // A null key or buffer, or a failed encode, all end in one message carrying the queued
    // libcrypto reason.
    if (!key || !privatePem || !publicPem ||
        PEM_write_bio_PrivateKey(privatePem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_PUBKEY(publicPem.get(), key.get()) != 1) {
        error = "cannot make a key pair: " + CryptoError();
        return false;
    }
    // The third argument is true for the private key only and false for the public one.
    if (!WriteNewFile(privatePath, BioText(privatePem.get()), true, error)) return false;
    if (!WriteNewFile(publicPath, BioText(publicPem.get()), false, error)) {
        // The private key is removed again so that a failed public write leaves neither file.
        std::remove(privatePath.c_str());
        return false;
    }
    return true;
}

// Parses with PEM_read_bio_PUBKEY. When that fails, the raw text is searched for private-key armor
// only to choose a clearer message.
bool ReadPublicKeyFile(const std::string& path, std::string& xy, std::string& error) {
    ERR_clear_error();  // errors left by others would read as ours
    Bio bio;
    std::string text;
    if (!ReadPemFile(path, bio, text, error)) return false;
    const ossl::Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, NoPassphrase, nullptr));
    if (!key) {
        // The queued parse errors are dropped because the message below replaces them.
        ERR_clear_error();
        error = text.find("PRIVATE KEY-----") != std::string::npos
                    ? path + " is a private key; give its public key (the .pub file)"
                    : path + " holds no PEM public key";
        return false;
    }
    if (!IsP256(key.get()) || !PublicPointOf(key.get(), xy)) {
        error = path + " is not a P-256 (prime256v1) EC key";
        return false;
    }
    return true;
}

// Loads the key, checks its curve and fills xy, then signs the digest as given, with no hashing
// here. It turns libcrypto's DER signature into the fixed r || s form.
bool SignDigest(const std::string& privateKeyPath, const std::string& digest, std::string& signature,
                std::string& xy, std::string& error) {
    ERR_clear_error();  // errors left by others would read as ours
    Bio bio;
    std::string text;
    if (!ReadPemFile(privateKeyPath, bio, text, error)) return false;
    // NoPassphrase returns -1, so an encrypted key fails to load instead of prompting. The
    // ENCRYPTED search only picks the message.
    const ossl::Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr));
    if (!key) {
        ERR_clear_error();
        error = text.find("ENCRYPTED") != std::string::npos
                    ? privateKeyPath + " is encrypted; kvpack reads unencrypted keys only"
                    : privateKeyPath + " holds no PEM private key";
        return false;
    }
    if (!IsP256(key.get()) || !PublicPointOf(key.get(), xy)) {
        error = privateKeyPath + " is not a P-256 (prime256v1) EC key";
        return false;
    }
    const ossl::PkeyCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    // A DER ECDSA signature for P-256 is at most 72 bytes: a SEQUENCE header of 2 plus two
    // INTEGERs of up to 35 each. derSize goes in as the capacity and comes back as the length
    // written.
    unsigned char der[128];
    size_t derSize = sizeof der;
    // A wrong digest length, a null context and any libcrypto step all fail into one message. The
    // signature digest is set to SHA-256 so the 32 input bytes are taken as that hash.
    if (digest.size() != kSha256Bytes || !ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_sign(ctx.get(), der, &derSize, reinterpret_cast<const unsigned char*>(digest.data()),
                      digest.size()) != 1) {
        error = "cannot sign with " + privateKeyPath + ": " + CryptoError();
        return false;
    }
    // d2i_ECDSA_SIG advances the pointer it is given, so a copy of der's address is passed.
    const unsigned char* p = der;
    const ossl::EcdsaSig sig(d2i_ECDSA_SIG(nullptr, &p, long(derSize)));
    unsigned char raw[kSignatureBytes];
    // r goes at offset 0 and s at kCoordinate, each left-padded, so a 31-byte r still fills its
    // half.
    if (!sig || BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), raw, int(kCoordinate)) != int(kCoordinate) ||
        BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), raw + kCoordinate, int(kCoordinate)) != int(kCoordinate)) {
        error = "cannot read the signature libcrypto made";
        return false;
    }
    // signature changes only here, on success. On earlier failures xy may already have been
    // filled.
    signature.assign(reinterpret_cast<const char*>(raw), sizeof raw);
    return true;
}

}  // namespace kv::pack
