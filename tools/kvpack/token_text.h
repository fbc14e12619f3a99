#pragma once
// Token texts: the files (such as the agent's inform page) that carry the
// product's update token in front of a payload, x|token|a|b|payload,
// optionally in the "Scrambled=01" form.
#include <random>
#include <string>

#include "kvpack/kvpack.h"

namespace kv::pack {

// "x|" + the scrambled `clearToken` + "|a|b|" + `payload` (x, a and b are
// not read by the stub); with `scrambled`, that text in the
// "Scrambled=01" form. Random bytes and the key come from `rng`.
std::string MakeTokenText(const std::string& clearToken, const std::string& payload, bool scrambled,
                          std::mt19937& rng);

// Writes spec.outputPath as the token text of the file spec.tokenTextPage
// with spec.update.token, scrambled when spec.scrambledTokenText. Written
// under a temporary name and renamed when complete; false with `error`
// saying why, and nothing written, on failure.
bool WriteTokenText(const PackageSpec& spec, std::string& error);

}  // namespace kv::pack
