/*
 * Builds a popup window holding one of each widget at fixed pixel places, with the frame and
 * caption on the left and the panel with its buttons, sliders and labels from x = P onwards. The
 * constructor creates every child, gives it its bitmap resources, colours, font and text, and then
 * calls PaintAll. PaintAll repaints the window and then each child in stacking order, so a child
 * that overlaps another ends up on top of it. SaveScreenshot copies the window's on-screen pixels
 * through a memory DC into a bottom-up 24-bit DIB and writes it out as a .bmp file, while
 * OnEraseBkgnd fills the client area with kBackground.
 */
#include "widget_gallery.h"

#include <cstdio>
#include <vector>

BEGIN_MESSAGE_MAP(WidgetGallery, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// Every panel control's x is written as P plus an offset, so changing kPanelLeft moves the whole
// panel and widens the window with it.
const int P = WidgetGallery::kPanelLeft;
const DWORD kChild = WS_CHILD | WS_VISIBLE;
// Owner-drawn, so each button paints the pictures given to SetBitmaps rather than a standard face.
const DWORD kOwnerDrawnButton = kChild | BS_OWNERDRAW;

// The four resource ids go to SetBitmaps in array order; Prepare is called only for the buttons
// marked transparent, after their pictures are set.
void MakeButton(CCustButton& button, CWnd* parent, const CRect& place, UINT id, const UINT (&pictures)[4],
                bool transparent, const wchar_t* hint) {
    button.Create(L"", kOwnerDrawnButton, place, parent, id);
    button.SetBitmaps(pictures[0], pictures[1], pictures[2], pictures[3]);
    if (transparent)
        button.Prepare();
    button.SetHint(hint);
}

}  // namespace

WidgetGallery::WidgetGallery() {
    // With P = 200 the window is 350 x 315 pixels with no parent; every child rectangle below lies
    // inside it.
    CreateEx(0, L"Widget gallery", WS_POPUP | WS_VISIBLE, CRect(0, 0, P + 150, 315), nullptr, 0);
    // The left part: a frame around a view's caption.
    leftFrame.Create(L"", kChild, CRect(0, 12, 12, 303), this, 1);
    // The frame pieces are 12 pixels thick: top and bottom span x 0..P, and left and right fill y
    // 12..303 between them.
    topFrame.Create(L"", kChild, CRect(0, 0, P, 12), this, 2);
    rightFrame.Create(L"", kChild, CRect(P - 12, 12, P, 303), this, 3);
    bottomFrame.Create(L"", kChild, CRect(0, 303, P, 315), this, 4);
    leftFrame.SetBitmap(237);
    topFrame.SetBitmap(238);
    rightFrame.SetBitmap(239);
    bottomFrame.SetBitmap(240);
    // The caption sits 3 pixels inside the frame's inner edge (15 against 12) and is 38 pixels
    // high.
    caption.Create(L"", kChild | SS_CENTER | SS_CENTERIMAGE, CRect(15, 15, P - 15, 53), this, 20);
    caption.SetBitmap(203);
    caption.m_crText = RGB(255, 255, 255);
    caption.SetFont(L"Arial", 14, FW_BOLD);
    caption.SetText(L"Front door camera, main entrance");

    // The panel with its controls where the control puts them.
    panel.Create(L"", kChild, CRect(P, 0, P + 150, 315), this, 0);
    panel.SetBitmap(202);
    // The time label sits near the panel's bottom, below the volume row.
    time.Create(L"", kChild | SS_CENTER | SS_CENTERIMAGE, CRect(P + 26, 260, P + 123, 283), this, 5);
    time.SetBitmap(204);
    time.m_crText = RGB(255, 255, 255);
    time.SetFont(L"Arial", 16, FW_NORMAL);
    time.SetText(L"00:12:34");
    // SS_NOTIFY lets the static-based slider receive mouse clicks instead of passing them to the
    // parent.
    volume.Create(L"", kChild | SS_NOTIFY, CRect(P + 33, 222, P + 117, 240), this, 2003);
    volume.SetBitmapChannel();
    volume.SetBitmapThumb();
    // Volume runs 0..100 and starts halfway; zoom runs 1..30 and starts at 1, matching the "Zoom
    // x1" label.
    volume.SetRange(0, 100);
    volume.SetPos(50);
    zoom.Create(L"", kChild | SS_NOTIFY, CRect(P + 33, 193, P + 117, 211), this, 2004);
    zoom.SetBitmapChannel();
    zoom.SetBitmapThumb();
    zoom.SetRange(1, 30);
    zoom.SetPos(1);
    // The label ends at y 193, where the zoom slider starts, and spans the same x range.
    zoomLabel.Create(L"", kChild, CRect(P + 33, 175, P + 117, 193), this, 8);
    zoomLabel.m_crText = RGB(255, 255, 255);
    zoomLabel.m_nFormat = DT_CENTER;
    zoomLabel.SetFont(L"Arial", 14, FW_NORMAL);
    zoomLabel.SetText(L"Zoom x1");
    MakeButton(play, this, CRect(P + 35, 64, P + 68, 98), 1002, {209, 208, 210, 209}, true, L"Play");
    MakeButton(stop, this, CRect(P + 101, 64, P + 134, 97), 1004, {212, 211, 213, 214}, false, L"Stop");
    MakeButton(snapshot, this, CRect(P + 30, 134, P + 119, 168), 1005, {217, 216, 218, 215}, false, L"Snapshot");
    // The zoom buttons flank the zoom slider: zoomOut ends at P + 33, where the slider begins, and
    // zoomIn starts at P + 117, where it ends; the volume pair below does the same.
    MakeButton(zoomIn, this, CRect(P + 117, 191, P + 139, 213), 1006, {220, 219, 221, 222}, false, L"Zoom in");
    MakeButton(zoomOut, this, CRect(P + 11, 191, P + 33, 213), 1007, {224, 223, 225, 226}, false, L"Zoom out");
    MakeButton(volumeUp, this, CRect(P + 117, 220, P + 139, 242), 1008, {228, 227, 229, 230}, false, L"Louder");
    MakeButton(volumeDown, this, CRect(P + 11, 220, P + 33, 242), 1009, {232, 231, 233, 234}, false, L"Softer");
    // The faster and slower buttons overlap the play button and each other by 3 pixels; like play
    // they are transparent, so the parts outside their pictures show what lies beneath.
    MakeButton(faster, this, CRect(P + 14, 43, P + 89, 82), 1010, {241, 242, 243, 244}, true, L"Faster");
    MakeButton(slower, this, CRect(P + 14, 79, P + 89, 118), 1011, {245, 246, 247, 248}, true, L"Slower");
    // Painting here means the window shows every widget as soon as construction ends.
    PaintAll();
}

WidgetGallery::~WidgetGallery() {
    // Runs before the member widgets' destructors, so the window and its child windows are
    // destroyed while the member objects still exist.
    DestroyWindow();
}

// Returning TRUE reports the background as erased; the solid fill is what transparent widgets show
// through.
BOOL WidgetGallery::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kBackground);
    return TRUE;
}

void WidgetGallery::PaintAll() {
    // Siblings overlap (the panel lies under its buttons, the rings around
    // the play button): paint from the bottom up.
    CWnd* order[] = {this,    &leftFrame, &topFrame, &rightFrame, &bottomFrame, &caption, &panel,
                     &time,   &volume,    &zoom,     &zoomLabel,  &play,        &stop,    &snapshot,
                     &zoomIn, &zoomOut,   &volumeUp, &volumeDown, &faster,      &slower};
    // RDW_UPDATENOW paints each window before the loop moves on, so later entries are drawn over
    // earlier ones; RDW_ERASE also sends WM_ERASEBKGND first.
    for (CWnd* wnd : order) {
        wnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

// Returns false when the file cannot be opened, a write is short, or closing fails.
bool WidgetGallery::SaveScreenshot(const wchar_t* path) {
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    // A positive height describes a bottom-up DIB, so the bottom row is stored first, as a .bmp
    // file stores it.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // Each row is padded to a multiple of 4 bytes: a width of 350 gives 1050 bytes, rounded up to
    // 1052.
    const DWORD rowSize = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<BYTE> pixels(static_cast<size_t>(rowSize) * height);
    // The window's DC reads the pixels the window shows on the screen.
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, copy);
    ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    // The bitmap is deselected before GetDIBits, which must not be given a bitmap that is selected
    // into a DC.
    SelectObject(memory, old);
    // GetDIBits converts the device bitmap into the 24-bit layout described by info, filling all
    // height rows.
    GetDIBits(memory, copy, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    DeleteObject(copy);
    DeleteDC(memory);
    ::ReleaseDC(m_hWnd, screen);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // A 24-bit bitmap has no colour table, so the pixels follow the two headers directly.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = _wfopen(path, L"wb");
    if (!out)
        return false;
    // The && chain stops at the first short write, but the file is still closed below.
    bool written = fwrite(&file, sizeof(file), 1, out) == 1 && fwrite(&info, sizeof(info), 1, out) == 1 &&
                   fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    return fclose(out) == 0 && written;
}
