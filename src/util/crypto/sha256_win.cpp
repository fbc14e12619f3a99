// SHA-256 with CNG's hash objects (present since Vista; the one-call
// BCryptHash came only with Windows 10).
#include <vector>

#include "util/crypto/cng_win.h"
#include "util/crypto/sha256.h"

namespace kv {

// Destroyed in reverse order: the hash before its memory and its provider.
struct Sha256::State {
    CngAlgorithm algorithm;
    std::vector<UCHAR> object;  // the hash object's memory, owned by us
    CngHash hash;
    bool failed = false;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    State& s = *state_;
    DWORD objectSize = 0;
    ULONG got = 0;
    s.failed = !BCRYPT_SUCCESS(OpenCngAlgorithm(s.algorithm, BCRYPT_SHA256_ALGORITHM)) ||
               !BCRYPT_SUCCESS(Cng()->GetProperty(s.algorithm.get(), BCRYPT_OBJECT_LENGTH,
                                                  reinterpret_cast<PUCHAR>(&objectSize), sizeof objectSize, &got, 0)) ||
               got != sizeof objectSize;
    if (s.failed) return;
    s.object.resize(objectSize);
    s.failed = !BCRYPT_SUCCESS(Cng()->CreateHash(s.algorithm.get(), s.hash.out(), s.object.data(),
                                                  ULONG(s.object.size()), nullptr, 0, 0));
}

Sha256::~Sha256() = default;

bool Sha256::Update(const void* data, size_t n) {
    State& s = *state_;
    const UCHAR* p = static_cast<const UCHAR*>(data);
    while (!s.failed && n > 0) {
        const ULONG piece = n > 0x40000000u ? 0x40000000u : ULONG(n);
        s.failed = !BCRYPT_SUCCESS(Cng()->HashData(s.hash.get(), const_cast<PUCHAR>(p), piece, 0));
        p += piece;
        n -= piece;
    }
    return !s.failed;
}

bool Sha256::Finish(std::string& digest) {
    State& s = *state_;
    digest.clear();
    if (s.failed) return false;
    std::string out(kSha256Bytes, '\0');
    s.failed = !BCRYPT_SUCCESS(Cng()->FinishHash(s.hash.get(), reinterpret_cast<PUCHAR>(&out[0]), ULONG(out.size()), 0));
    if (s.failed) return false;
    // A finished hash takes no more data.
    s.failed = true;
    digest = out;
    return true;
}

}  // namespace kv
