// The stub's CRC-32 against zlib's own, which this program links: the
// stub's source compiled here under another name.
#define crc32 StubCrc32
#include "stub/zlib_crc32_win.cpp"
#undef crc32

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(StubCrc32, SameResultsAsZlib) {
    EXPECT_EQ(StubCrc32(0, nullptr, 0), crc32(0, nullptr, 0));
    EXPECT_EQ(StubCrc32(12345, nullptr, 7), crc32(12345, nullptr, 7));
    const std::string check = "123456789";
    const auto* bytes = reinterpret_cast<const unsigned char*>(check.data());
    EXPECT_EQ(StubCrc32(0, bytes, 9), 0xCBF43926ul);  // the standard check value
    std::mt19937 random(7);
    std::vector<unsigned char> data(70000);
    for (unsigned char& b : data) b = static_cast<unsigned char>(random());
    for (unsigned length : {0u, 1u, 3u, 4u, 5u, 31u, 32u, 33u, 1000u, 70000u}) {
        for (unsigned long start : {0ul, 1ul, 0xFFFFFFFFul, 0xCBF43926ul}) {
            EXPECT_EQ(StubCrc32(start, data.data(), length), crc32(start, data.data(), length))
                << length << " " << start;
        }
    }
    // Carried on over pieces, as inflate does window by window.
    unsigned long stub = StubCrc32(0, nullptr, 0);
    for (size_t at = 0; at < data.size(); at += 4099)
        stub = StubCrc32(stub, data.data() + at, unsigned(std::min<size_t>(4099, data.size() - at)));
    EXPECT_EQ(stub, crc32(0, data.data(), unsigned(data.size())));
}

}  // namespace
