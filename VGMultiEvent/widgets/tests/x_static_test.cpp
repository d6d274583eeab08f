/*
 * Tests CxStatic in a TestWindow shared by the suite: taking over a plain static, replacing the
 * background with a dropped file, and drawing a time display's text over its bitmap. WriteBmp
 * writes the files, and DropOf builds the handle that WM_DROPFILES carries.
 */
#include "test_window.h"
#include "x_static.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kDropped = RGB(10, 200, 30);

// A file holding a 4 x 4 picture of one colour, as a .bmp is stored.
std::wstring WriteBmp(const wchar_t* name, COLORREF colour) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + name;
    const int side = 4;
    const DWORD rowSize = side * 3;  // a multiple of 4 already
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = 0x4D42;
    // The pixels follow the two headers. A positive biHeight stores the rows bottom-up, which does
    // not matter for a picture of one colour.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + rowSize * side;
    info.biSize = sizeof(info);
    info.biWidth = side;
    info.biHeight = side;
    info.biPlanes = 1;
    info.biBitCount = 24;
    FILE* out = _wfopen(path.c_str(), L"wb");
    // If the file cannot be opened, the path is still returned, with no file behind it.
    if (!out)
        return path;
    fwrite(&file, sizeof(file), 1, out);
    fwrite(&info, sizeof(info), 1, out);
    for (int i = 0; i < side * side; ++i) {
        // Each pixel is stored as blue, green, red.
        BYTE pixel[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
        fwrite(pixel, 3, 1, out);
    }
    fclose(out);
    return path;
}

// The drop handle a shell hands over for these files.
HDROP DropOf(const std::vector<std::wstring>& paths) {
    // The count starts at one for the final terminator that ends the list. GHND zeroes the block,
    // and the loop writes each name with its own terminator.
    size_t characters = 1;
    for (const std::wstring& path : paths)
        characters += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    wchar_t* names = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES));
    for (const std::wstring& path : paths) {
        wcscpy(names, path.c_str());
        names += path.size() + 1;
    }
    *names = L'\0';
    GlobalUnlock(memory);
    // The receiving window frees the block through DragFinish, which the test checks with
    // GlobalSize.
    return static_cast<HDROP>(memory);
}

class XStaticTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = new TestWindow; }
    static void TearDownTestSuite() { delete window; }
    static TestWindow* window;
};

TestWindow* XStaticTest::window = nullptr;

}  // namespace

TEST_F(XStaticTest, TakesOverAStaticAsOwnerDrawn) {
    HWND label = CreateWindowExW(0, L"STATIC", L"Camera 1", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0,
                                 100, 19, *window, reinterpret_cast<HMENU>(40), nullptr, nullptr);
    CxStatic caption;
    // Subclassing a static made by CreateWindowExW switches its type to owner-drawn, copies its
    // text and font, and turns on file dropping.
    ASSERT_TRUE(caption.SubclassDlgItem(40, window));
    EXPECT_EQ(static_cast<DWORD>(SS_OWNERDRAW), caption.GetStyle() & SS_TYPEMASK);
    EXPECT_STREQ(L"Camera 1", caption.GetText().GetString());
    EXPECT_NE(nullptr, caption.GetFontHandle()) << "the window's font, else the GUI font";
    EXPECT_TRUE(GetWindowLongPtrW(label, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    caption.SetWindowText(L"Camera 2");
    EXPECT_STREQ(L"Camera 2", caption.GetText().GetString()) << "WM_SETTEXT re-reads the text";
}

TEST_F(XStaticTest, DroppedFilesReplaceTheBackgroundOnlyForOneBitmap) {
    CxStatic panel;
    // The panel is 150 × 100, so (75, 50) is its middle.
    ASSERT_TRUE(panel.Create(L"", WS_CHILD | WS_VISIBLE, CRect(220, 0, 370, 100), window, 5));
    panel.SetBitmap(202);
    ASSERT_TRUE(panel.HasBitmap());
    const std::wstring bmp = WriteBmp(L"vg_drop_panel.BMP", kDropped);
    const std::wstring png = WriteBmp(L"vg_drop_panel.png", kDropped);
    struct Case {
        const char* what;
        std::vector<std::wstring> files;
        bool replaced;
    } cases[] = {
        {"a .png changes nothing", {png}, false},
        {"two files change nothing", {bmp, bmp}, false},
        {"one .BMP in capitals becomes the background", {bmp}, true},
    };
    // The replacing case runs last, so the earlier cases compare against the resource bitmap 202.
    // The .png file holds .bmp data, so only its extension is refused.
    for (const Case& c : cases) {
        HBITMAP before = panel.GetBitmapHandle();
        HDROP drop = DropOf(c.files);
        panel.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop));
        EXPECT_EQ(0u, GlobalSize(drop)) << c.what << ": the drop was finished";
        EXPECT_EQ(c.replaced, panel.GetBitmapHandle() != before) << c.what;
    }
    EXPECT_STREQ(bmp.c_str(), panel.GetBitmapFile().GetString());
    // A background loaded from a file sets the resource ID to -1.
    EXPECT_EQ(-1, panel.GetBitmapId());
    EXPECT_EQ(kDropped, TestWindow::ScreenPixel(panel, 75, 50)) << "stretched over the whole panel";
    DeleteFileW(bmp.c_str());
    DeleteFileW(png.c_str());
}

TEST_F(XStaticTest, TimeDisplayDrawsItsTextOnItsBitmap) {
    CxStatic time;
    ASSERT_TRUE(
        time.Create(L"", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, CRect(10, 120, 107, 143), window, 6));
    time.SetBitmap(204);
    time.m_crText = kWhite;
    time.SetFont(L"Arial", 16, FW_NORMAL);
    // The tab in the text makes the drawing expand tabs.
    time.SetText(L"--:--:--\t  --");
    // The background's corner, and white strokes of the text in the middle.
    EXPECT_EQ(ResourcePixel(204, 0, 0), TestWindow::ScreenPixel(time, 0, 0));
    int white = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 20; x < 77; ++x)
            white += TestWindow::ScreenPixel(time, x, y) == kWhite;
    EXPECT_GT(white, 5) << "the text is drawn in its colour";
    int whiteOutside = 0;
    // Column 2 lies inside the bitmap but to the left of any centred text.
    for (int y = 0; y < 23; ++y)
        whiteOutside += TestWindow::ScreenPixel(time, 2, y) == kWhite;
    EXPECT_EQ(0, whiteOutside) << "centred: nothing at the left edge";
}
