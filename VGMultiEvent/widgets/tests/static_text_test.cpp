/*
 * Tests CStaticText inside a TestWindow shared by the suite. SetFont should create a new font only
 * when the face or the height changes. The label should paint its text in m_crText and let the
 * parent's background show around it.
 */
#include "static_text.h"
#include "test_window.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kYellow = RGB(255, 255, 0);

class StaticTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = new TestWindow; }
    static void TearDownTestSuite() { delete window; }
    static TestWindow* window;
};

TestWindow* StaticTextTest::window = nullptr;

}  // namespace

TEST_F(StaticTextTest, SameFaceAndHeightKeepTheFont) {
    CStaticText label;
    struct Case {
        const wchar_t* face;
        int height;
        int weight;
        bool newFont;
    } cases[] = {
        {L"Arial", 14, FW_NORMAL, true}, {L"Arial", 14, FW_BOLD, false},  // weight alone is ignored
        {L"Arial", 16, FW_BOLD, true},   {L"Tahoma", 16, FW_BOLD, true}, {L"Tahoma", 16, FW_NORMAL, false},
    };
    for (const Case& c : cases) {
        HFONT before = label.GetFontHandle();
        label.SetFont(c.face, c.height, c.weight);
        // A change of weight alone keeps the earlier handle, and the height reaches lfHeight
        // unchanged.
        EXPECT_EQ(c.newFont, label.GetFontHandle() != before) << c.height << " " << c.weight;
        LOGFONTW description{};
        GetObjectW(label.GetFontHandle(), sizeof(description), &description);
        EXPECT_EQ(c.height, description.lfHeight);
    }
}

TEST_F(StaticTextTest, TextShowsInItsColourOverTheParentsPicture) {
    CStaticText zoom;
    ASSERT_TRUE(zoom.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 200, 110, 220), window, 7));
    zoom.m_crText = kYellow;
    zoom.m_nFormat = DT_CENTER;
    zoom.SetFont(L"Arial", 16, FW_BOLD);
    zoom.SetText(L"x 8");
    zoom.Refresh();
    int yellow = 0;
    // The text is centred, so its strokes fall in columns 35 to 64; more than five yellow pixels
    // there show that it was drawn.
    for (int y = 0; y < 20; ++y)
        for (int x = 35; x < 65; ++x)
            yellow += TestWindow::ScreenPixel(zoom, x, y) == kYellow;
    EXPECT_GT(yellow, 5);
    // Pixels near the corners must show kBackground, which only the parent's erase paints.
    EXPECT_EQ(TestWindow::kBackground, TestWindow::ScreenPixel(zoom, 2, 2)) << "the parent shows around the text";
    EXPECT_EQ(TestWindow::kBackground, TestWindow::ScreenPixel(zoom, 97, 17));
}
