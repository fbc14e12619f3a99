// Token texts and scrambled tokens. The input is read as a downloaded token
// text (the agent's inform file) and as a package's stored token; then
// its bytes become a clear token and a payload that the builder's writers
// turn into a token and a token text, which must read back exactly.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "fuzz_check.h"
#include "kvpack/token_scramble.h"
#include "kvpack/token_text.h"
#include "package/tokens.h"
#include "util/text/scrambler.h"

namespace {

// The text a failed descrambling gives: a number below 99999.
bool IsFailureText(const std::string& s) {
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    return std::stoi(s) < 99999;
}

void ReadAsTokenText(const std::string& text) {
    std::string token, rest;
    const bool ok = kv::ParseTokenText(text, token, rest);
    const std::string clear = kv::ScrambleText(text, false, false);
    if (!ok) {
        FUZZ_CHECK(IsFailureText(token));
        return;
    }
    // The rest is what follows the fourth '|' of the clear text; without
    // one it is empty.
    size_t at = 0;
    for (int i = 0; i < 4 && at != std::string::npos; ++i) {
        const size_t bar = clear.find('|', at);
        at = bar == std::string::npos ? bar : bar + 1;
    }
    FUZZ_CHECK(rest == (at == std::string::npos ? std::string() : clear.substr(at)));
}

void ReadAsStoredToken(const std::string& stored) {
    std::string clear;
    if (kv::TryDescrambleToken(stored, clear)) {
        // Two characters a byte, and at least four bytes besides the token.
        FUZZ_CHECK(clear.size() + 4 <= (stored.size() + 1) / 2);
        FUZZ_CHECK(kv::DescrambleToken(stored) == clear);
    } else {
        FUZZ_CHECK(clear.empty());
        // The failure text is drawn from the system's random source: a
        // call to the file system, so only for one input in 16.
        if (kv::fuzz::Hash(stored) % 16 == 0) FUZZ_CHECK(IsFailureText(kv::DescrambleToken(stored)));
    }
}

// The first byte says how long the clear token is; the rest is payload.
void RoundTrip(const std::string& input) {
    if (input.empty()) return;
    const size_t tokenLength = uint8_t(input[0]) % 64;
    const std::string clear = input.substr(1, tokenLength);
    const std::string payload = input.size() > 1 + tokenLength ? input.substr(1 + tokenLength) : std::string();
    std::mt19937 rng(kv::fuzz::Hash(input));

    std::string back;
    FUZZ_CHECK(kv::TryDescrambleToken(kv::pack::ScrambleToken(clear, rng), back));
    FUZZ_CHECK(back == clear);

    for (const bool scrambled : {false, true}) {
        const std::string text = kv::pack::MakeTokenText(clear, payload, scrambled, rng);
        std::string token, rest;
        FUZZ_CHECK(kv::ParseTokenText(text, token, rest));
        FUZZ_CHECK(token == clear);
        FUZZ_CHECK(rest == payload);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    ReadAsTokenText(input);
    ReadAsStoredToken(input);
    RoundTrip(input);
    return 0;
}
