#pragma once
// A release's version ("2.0.0.0") as the one number an installed agent
// compares (VersionOriginal, VersionNew, ValidVersions are signed 32-bit
// numbers): a * 1000000 + b * 10000 + c * 100 + d, so that the numbers
// order as the versions do. The builder and the sample engine both use it,
// so the ".info" and the ".original" of a product always agree.
#include <cstdint>
#include <string>

namespace kv::pack {

// Largest first part: 2146.99.99.99 is 2146999999, the last that fits.
constexpr int32_t kLargestMajorVersion = 2146;

// One to four dot-separated decimal parts ("2", "2.1", "2.1.0.3"; missing
// parts are 0): the first at most kLargestMajorVersion, the others at most
// 99. False for anything else (a blank, a sign, an empty part, a fifth
// part) and for 0.0.0.0, which an agent reads as "no version".
bool ParseReleaseVersion(const std::string& text, int32_t& number);

// "a.b.c.d" of a number made by ParseReleaseVersion.
std::string ReleaseVersionText(int32_t number);

}  // namespace kv::pack
