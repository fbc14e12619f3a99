// The inform dialog's geometry, page font rule and address rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dialogs/inform_layout.h"

namespace kv {
namespace {

struct LayoutCase {
    const char* name;
    int cw, ch;
    bool button;
    BoxRect page;
    BoxRect buttonRect;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class InformLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(InformLayoutTable, PlacesPageAndButton) {
    const LayoutCase& c = GetParam();
    const InformLayout l = LayOutInformDialog(c.cw, c.ch, c.button);
    EXPECT_EQ(l.page.left, c.page.left);
    EXPECT_EQ(l.page.top, c.page.top);
    EXPECT_EQ(l.page.width, c.page.width);
    EXPECT_EQ(l.page.height, c.page.height);
    EXPECT_EQ(l.button.left, c.buttonRect.left);
    EXPECT_EQ(l.button.top, c.buttonRect.top);
    EXPECT_EQ(l.button.width, c.buttonRect.width);
    EXPECT_EQ(l.button.height, c.buttonRect.height);
}

const LayoutCase kLayouts[] = {
    // The agent's default 360 x 360 window has a client area of about this.
    {"default_size_with_button", 352, 326, true, {3, 0, 349, 283}, {96, 293, 160, 25}},
    {"no_button_page_fills_all", 352, 326, false, {3, 0, 349, 326}, {0, 0, 0, 0}},
    // An odd spare width: the half rounds down.
    {"odd_width_rounds_down", 401, 200, true, {3, 0, 398, 157}, {120, 167, 160, 25}},
    {"wide_window", 1000, 700, true, {3, 0, 997, 657}, {420, 667, 160, 25}},
    // Narrower than the button: its left edge goes negative, rounding
    // toward zero (-41 / 2 = -20).
    {"narrower_than_button", 119, 100, true, {3, 0, 116, 57}, {-20, 67, 160, 25}},
    // Smaller than the band: the page shrinks to nothing, never below.
    {"shorter_than_band", 2, 30, true, {3, 0, 0, 0}, {-79, -3, 160, 25}},
    {"empty_client", 0, 0, false, {3, 0, 0, 0}, {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, InformLayoutTable, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) { return p.param.name; });

TEST(InformLayout, DialogCentredOnScreenRoundingTowardZero) {
    const BoxRect r = InformDialogRect(1024, 768, 360, 360);
    EXPECT_EQ(r.left, 332);
    EXPECT_EQ(r.top, 204);
    EXPECT_EQ(r.width, 360);
    EXPECT_EQ(r.height, 360);
    const BoxRect odd = InformDialogRect(1025, 767, 360, 361);
    EXPECT_EQ(odd.left, 332);
    EXPECT_EQ(odd.top, 203);
    // Larger than the screen: the left edge goes off screen by half.
    const BoxRect big = InformDialogRect(800, 600, 1001, 700);
    EXPECT_EQ(big.left, -100);
    EXPECT_EQ(big.top, -50);
}

TEST(InformLayout, DialogRectForAnySizeTheInformationGives) {
    // AutoInformW=-2147483648 in a downloaded ".info": the centring must
    // not overflow.
    const BoxRect low = InformDialogRect(640, 480, INT32_MIN, INT32_MIN);
    EXPECT_EQ(low.left, 1073742144);
    EXPECT_EQ(low.top, 1073742064);
    EXPECT_EQ(low.width, INT32_MIN);
    const BoxRect high = InformDialogRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(high.left, -INT32_MAX);
    EXPECT_EQ(high.height, INT32_MAX);
}

TEST(InformLayout, PageFaceRule) {
    EXPECT_EQ(InformPageFontFace("Tahoma"), "Verdana");
    EXPECT_EQ(InformPageFontFace(""), "Verdana");
    EXPECT_EQ(InformPageFontFace("Arial"), "Arial");
    // Only the exact face is replaced.
    EXPECT_EQ(InformPageFontFace("tahoma"), "tahoma");
    EXPECT_EQ(InformPageFontFace(" Tahoma"), " Tahoma");
    EXPECT_EQ(InformPageFontFace("MS Shell Dlg"), "MS Shell Dlg");
}

struct AddressCase {
    const char* address;
    bool web;
};

TEST(InformLayout, OnlyWebAddressesMayBeOpened) {
    const AddressCase cases[] = {
        {"http://www.example.com/download", true},
        {"https://www.example.com/", true},
        {"HTTP://WWW.EXAMPLE.COM", true},
        {"hTtPs://x", true},
        {"  http://example.com/a?b=c&d=e  ", true},  // trimmed first
        {"http://example.com/a%20b", true},
        {"", false},
        {"http://", false},
        {"https://  ", false},
        {"http:/example.com", false},
        {"http:example.com", false},
        {"httpx://example.com", false},
        {"ftp://example.com/file", false},
        {"file:///C:/Windows/system32/calc.exe", false},
        {"FILE://server/share/setup.exe", false},
        {"C:\\Windows\\system32\\calc.exe", false},
        {"calc.exe", false},
        {"\\\\server\\share\\setup.exe", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"www.example.com", false},
        {" xhttp://example.com", false},
        // Would break out of the quoted "%1" of a browser's command line.
        {"http://example.com/\" --new-option", false},
        {"http://example.com/a b", false},
        {"http://example.com/\tx", false},
        {"http://example.com/\x7f", false},
    };
    for (const AddressCase& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << "[" << c.address << "]";
}

}  // namespace
}  // namespace kv
