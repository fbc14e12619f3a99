/*
 * Packs a dotted version of one to four parts into one signed 32-bit number, with weights 1000000,
 * 10000, 100 and 1, and writes such a number back as four-part text.
 */
#include "kvpack/release_version.h"

namespace kv::pack {
namespace {

constexpr int32_t kPartWeights[4] = {1000000, 10000, 100, 1};

}  // namespace

bool ParseReleaseVersion(const std::string& text, int32_t& number) {
    int64_t total = 0;
    size_t part = 0;
    size_t at = 0;
    for (;;) {
        // A fifth part makes the text invalid.
        if (part == 4) return false;
        const size_t dot = text.find('.', at);
        const std::string digits = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        // At most four digits per part, so std::stoll cannot overflow; leading zeros such as "07"
        // are accepted.
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int64_t value = std::stoll(digits);
        if (value > (part == 0 ? kLargestMajorVersion : 99)) return false;
        // Example: "2.1" gives 2 * 1000000 + 1 * 10000 = 2010000.
        total += value * kPartWeights[part];
        ++part;
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    // "0", "0.0" and the like are refused, since 0 means no version.
    if (total == 0) return false;
    number = int32_t(total);
    return true;
}

std::string ReleaseVersionText(int32_t number) {
    std::string text;
    for (const int32_t weight : kPartWeights) {
        if (!text.empty()) text += '.';
        text += std::to_string(number / weight);
        number %= weight;
    }
    return text;
}

}  // namespace kv::pack
