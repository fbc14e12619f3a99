/*
 * Builds the text that carries an update token ahead of a page. The token is scrambled by
 * ScrambleToken, framed as x|token|a|b|payload, and the whole text is optionally passed through
 * ScrambleTextWithKey. WriteTokenText reads the page, makes the generator from the spec's seed
 * settings and writes through a TempOutput.
 */
#include "kvpack/token_text.h"

#include "kvpack/input_file.h"
#include "kvpack/output_file.h"
#include "kvpack/token_scramble.h"
#include "util/text/scrambler.h"

namespace kv::pack {

std::string MakeTokenText(const std::string& clearToken, const std::string& payload, bool scrambled,
                          std::mt19937& rng) {
    const std::string text = "x|" + ScrambleToken(clearToken, rng) + "|a|b|" + payload;
    if (!scrambled) return text;
    // The key character of the scrambled form: a code from 33 to 122.
    const uint8_t key = uint8_t(33 + rng() % 90);
    return ScrambleTextWithKey(text, key);
}

bool WriteTokenText(const PackageSpec& spec, std::string& error) {
    error.clear();
    if (spec.outputPath.empty()) {
        error = "--out is required";
        return false;
    }
    std::string page;
    if (!ReadWholeFile(spec.tokenTextPage, page, error)) return false;
    // With haveTokenSeed, the same spec and page give identical bytes on every run.
    std::mt19937 rng = TokenRng(spec.haveTokenSeed, spec.tokenSeed);
    const std::string text = MakeTokenText(spec.update.token, page, spec.scrambledTokenText, rng);
    TempOutput out(spec.outputPath);
    return out.Open(error) && out.Write(text, error) && out.Commit(error);
}

}  // namespace kv::pack
