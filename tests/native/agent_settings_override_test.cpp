// The agent's override entries: field list in and out, and what an entry
// does to its switch.
#include "package/agent_settings_override.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kv;

namespace {

// Both hooks reset the entries, because they are shared state outside the fixture: each test
// starts with every entry at 255 and leaves none set for the next test.
class AgentSettingsOverride : public ::testing::Test {
protected:
    void SetUp() override { ResetOverrideEntries(); }
    void TearDown() override { ResetOverrideEntries(); }

    // Reads the entries at indices 0 up to OverrideEntryCount so that a whole list can be compared
    // in one EXPECT_EQ. The tests compare against eight-value vectors.
    static std::vector<int> Entries() {
        std::vector<int> v;
        for (int i = 0; i < OverrideEntryCount; ++i) v.push_back(OverrideEntry(i));
        return v;
    }
    // The caller must pass at least OverrideEntryCount values. Each value is narrowed to uint8_t
    // before it is set.
    static void SetAll(const std::vector<int>& values) {
        for (int i = 0; i < OverrideEntryCount; ++i) SetOverrideEntry(i, uint8_t(values[size_t(i)]));
    }
};

TEST_F(AgentSettingsOverride, StartsUnsetAndListsAsText) {
    // 255 is the unset value. The list text puts a bar before every field and one after the last
    // field.
    EXPECT_EQ(Entries(), std::vector<int>(8, 255));
    EXPECT_EQ(OverrideListText(), "|255|255|255|255|255|255|255|255|");
    SetAll({1, 0, 2, 255, 7, 1, 0, 10});
    EXPECT_EQ(OverrideListText(), "|1|0|2|255|7|1|0|10|");
}

// Each field that is a number is taken modulo 256, so 1000 becomes 1000 - 3 x 256 = 232, and -1
// becomes 255. A list that does not start with a separator applies nothing, as "1|2|" shows.
TEST_F(AgentSettingsOverride, ApplyList) {
    const std::vector<int> start = {9, 9, 9, 9, 9, 9, 9, 9};
    const struct {
        const char* list;
        std::vector<int> expected;
    } cases[] = {
        // Empty and non-number fields keep their entries.
        {"|1||x|0|", {1, 9, 9, 0, 9, 9, 9, 9}},
        {"|1|2|3|4|5|6|7|8|", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"|1|2|3|4|5|6|7|8|9|", {1, 2, 3, 4, 5, 6, 7, 8}},  // a ninth field is ignored
        // Cut to one byte.
        {"|256|-1|511|1000|0|0|0|0|", {0, 255, 255, 232, 0, 0, 0, 0}},
        {"|01|+2|1.5| 3|$4|0x5|9999999999999999999999|true|", {1, 2, 9, 9, 9, 9, 9, 9}},
        // Another separator is read as well; text after the last is no field.
        {"*3*4*", {3, 4, 9, 9, 9, 9, 9, 9}},
        {"|3|4", {3, 9, 9, 9, 9, 9, 9, 9}},
        {"", {9, 9, 9, 9, 9, 9, 9, 9}},
        {"1|2|", {9, 9, 9, 9, 9, 9, 9, 9}},
    };
    // Each case is reset to all 9s first, so an entry the list leaves alone shows as 9 and not as
    // a value from an earlier case.
    for (const auto& c : cases) {
        SetAll(start);
        ApplyOverrideList(c.list);
        EXPECT_EQ(Entries(), c.expected) << c.list;
    }
}

// The text from OverrideListText, applied again after a reset, restores every entry, unset 255s
// included.
TEST_F(AgentSettingsOverride, ListSurvivesARestart) {
    SetAll({1, 0, 2, 255, 7, 1, 0, 10});
    const std::string list = OverrideListText();
    ResetOverrideEntries();
    ApplyOverrideList(list);
    EXPECT_EQ(Entries(), (std::vector<int>{1, 0, 2, 255, 7, 1, 0, 10}));
}

// Indices outside 0..7 are ignored by the setter, and the getter reports them as 255.
TEST_F(AgentSettingsOverride, SetterIgnoresIndicesOutsideTheList) {
    SetOverrideEntry(-1, 1);
    SetOverrideEntry(8, 1);
    EXPECT_EQ(Entries(), std::vector<int>(8, 255));
    EXPECT_EQ(OverrideEntry(8), 255);
    EXPECT_EQ(OverrideEntry(-1), 255);
}

// Only 255 leaves the switch undecided. Among the decided values, only 1 turns it on. The value is
// checked only when the entry decides.
TEST_F(AgentSettingsOverride, EntryDecidesItsSwitch) {
    const struct {
        int entry;
        bool decides;
        bool value;
    } cases[] = {{255, false, false}, {1, true, true}, {0, true, false}, {2, true, false}, {254, true, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(OverrideDecides(uint8_t(c.entry)), c.decides) << c.entry;
        if (c.decides) EXPECT_EQ(OverrideSwitchValue(uint8_t(c.entry)), c.value) << c.entry;
    }
}

TEST_F(AgentSettingsOverride, AskBeforeCheckOnlyForEntryZeroEqualToOne) {
    EXPECT_FALSE(AskBeforeCheck());
    for (int v : {0, 2, 255}) {
        SetOverrideEntry(OvAskBeforeCheck, uint8_t(v));
        EXPECT_FALSE(AskBeforeCheck()) << v;
    }
    // Setting a different entry to 1 must not turn the question on.
    SetOverrideEntry(OvRequestConfirmationBeforeDownload, 1);
    EXPECT_FALSE(AskBeforeCheck());
    SetOverrideEntry(OvAskBeforeCheck, 1);
    EXPECT_TRUE(AskBeforeCheck());
    // A one-field list rewrites only the first entry, here from 1 to 0, so the question goes off
    // again.
    ApplyOverrideList("|0|");
    EXPECT_FALSE(AskBeforeCheck());
}

}  // namespace
