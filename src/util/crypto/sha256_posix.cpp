// SHA-256 with libcrypto (native builds).
#include "util/crypto/openssl_posix.h"
#include "util/crypto/sha256.h"

namespace kv {

// The failed flag also marks a finished hash.
struct Sha256::State {
    ossl::MdCtx ctx;
    bool failed = false;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->ctx.reset(EVP_MD_CTX_new());
    // A context that cannot be made or initialised fails the object at once, so Update and Finish
    // return false from the start.
    state_->failed = !state_->ctx || EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) != 1;
}

Sha256::~Sha256() = default;

bool Sha256::Update(const void* data, size_t n) {
    State& s = *state_;
    // Zero-byte updates never reach libcrypto; a failure sticks.
    if (!s.failed && n > 0) s.failed = EVP_DigestUpdate(s.ctx.get(), data, n) != 1;
    return !s.failed;
}

bool Sha256::Finish(std::string& digest) {
    State& s = *state_;
    digest.clear();
    if (s.failed) return false;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Set before the final call so that a second Finish returns false instead of finalising the
    // context again.
    s.failed = true;  // finished either way
    if (EVP_DigestFinal_ex(s.ctx.get(), out, &n) != 1 || n != kSha256Bytes) return false;
    digest.assign(reinterpret_cast<const char*>(out), n);
    return true;
}

}  // namespace kv
