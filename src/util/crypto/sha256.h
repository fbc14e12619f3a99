#pragma once
// SHA-256 through the system's implementation (CNG on Windows, libcrypto
// natively): no hashing code of our own.
#include <cstddef>
#include <memory>
#include <string>

namespace kv {

// Size of a SHA-256 digest in bytes.
constexpr size_t kSha256Bytes = 32;

// A digest over bytes given in pieces. A failure of the system's provider
// (missing, refusing) makes the object failed: Update and Finish then
// return false, never a digest of part of the input.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Adds `n` bytes; false once the object has failed.
    bool Update(const void* data, size_t n);
    // The 32-byte digest of everything added; false (and `digest` empty)
    // when the object has failed. The object is finished afterwards.
    bool Finish(std::string& digest);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digest of `bytes`; empty when the provider failed.
std::string Sha256Of(const std::string& bytes);

}  // namespace kv
