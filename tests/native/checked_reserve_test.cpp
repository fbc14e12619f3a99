// Room for a size from outside: what the memory cannot hold is refused as
// a result, the string left as it was.
#include "util/memory/checked_reserve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kv {
namespace {

TEST(ReserveChecked, RoomThatIsThereIsTakenWholeAtOnce) {
    std::string text = "abc";
    ASSERT_TRUE(ReserveChecked(text, 1000000));
    EXPECT_EQ(text, "abc");
    EXPECT_GE(text.capacity(), 1000000u);
    // Growing to the size allocates nothing more.
    const char* before = text.data();
    text.resize(1000000);
    EXPECT_EQ(text.data(), before);
    // Room it has already is no question.
    EXPECT_TRUE(ReserveChecked(text, 10));
    EXPECT_EQ(text.size(), 1000000u);
}

TEST(ReserveChecked, SizesTheMemoryCannotHoldAreRefused) {
    // Beyond what a string can be, and beyond any machine's memory.
    const std::string sample = "abc";
    for (const size_t size : {SIZE_MAX, sample.max_size() + 1, size_t(1) << 50, sample.max_size()}) {
        std::string text = sample;
        const size_t room = text.capacity();
        EXPECT_FALSE(ReserveChecked(text, size)) << size;
        EXPECT_EQ(text, sample) << size;
        EXPECT_EQ(text.capacity(), room) << size;
    }
    std::wstring wide = L"abc";
    EXPECT_FALSE(ReserveChecked(wide, wide.max_size()));
    EXPECT_FALSE(ReserveChecked(wide, size_t(1) << 50));
    EXPECT_EQ(wide, L"abc");
}

}  // namespace
}  // namespace kv
