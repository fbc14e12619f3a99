#pragma once
// The CNG verification behind VerifyDigestSignature, with the provider's
// own status (tests tell a refused signature from a refused key by it).
#include <string>

#include "util/crypto/cng_win.h"

namespace kv {

// The status of BCryptVerifySignature for `signature` (r || s) over the
// 32-byte `digest` by the public key `xy`: 0 when it holds,
// kStatusInvalidSignature when it does not, another failure status when
// the key or the provider refused earlier (STATUS_INVALID_PARAMETER for
// wrong sizes, kStatusProcedureNotFound without bcrypt.dll).
NTSTATUS CngVerifyDigest(const std::string& digest, const std::string& signature, const std::string& xy);

}  // namespace kv
