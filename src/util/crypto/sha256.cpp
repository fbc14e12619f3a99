/*
 * Hashes a whole string in one call.
 */
#include "util/crypto/sha256.h"

namespace kv {

std::string Sha256Of(const std::string& bytes) {
    Sha256 hash;
    std::string digest;
    // Finish runs only after Update succeeded; either failure gives empty.
    if (!hash.Update(bytes.data(), bytes.size()) || !hash.Finish(digest)) return std::string();
    return digest;
}

}  // namespace kv
