/*
 * Builds the dialog's child windows once its window exists and keeps a few of them current
 * afterwards. CreateControls first grows the window so that its client area holds the layout's
 * minimum, then makes frames, texts, sliders and buttons, each at the DialogLayout rectangle for
 * its kind, and last hands the views their rectangles. Whether the volume, zoom and snapshot
 * controls start enabled comes from the dialog's m_bVolumeEnabled, m_bZoomEnabled and
 * m_bSnapshotEnabled flags. The play state is then set to idle and UpdateButtons brings the
 * buttons into line with it. The hint and zoom-label helpers run later, on already created buttons
 * and labels.
 */
#include "main_dialog.h"

#include "event_view.h"

#include "player/log_thread.h"

#include <algorithm>

namespace {

// Bitmaps of the panel and frames.
constexpr UINT IDB_PANEL = 202;
constexpr UINT IDB_TIME_DISPLAY = 204;
constexpr UINT IDB_LEFT_FRAME = 237;
constexpr UINT IDB_TOP_FRAME = 238;
constexpr UINT IDB_RIGHT_FRAME = 239;
constexpr UINT IDB_BOTTOM_FRAME = 240;

// Button images in the order normal, hover, pressed, disabled.
constexpr UINT kPlayImages[4] = {209, 208, 210, 209};
constexpr UINT kPauseImages[4] = {206, 205, 206, 206};
constexpr UINT kStopImages[4] = {212, 211, 213, 214};
constexpr UINT kSnapshotImages[4] = {217, 216, 218, 215};
constexpr UINT kZoomInImages[4] = {220, 219, 221, 222};
constexpr UINT kZoomOutImages[4] = {224, 223, 225, 226};
constexpr UINT kVolumeUpImages[4] = {228, 227, 229, 230};
constexpr UINT kVolumeDownImages[4] = {232, 231, 233, 234};
constexpr UINT kFasterImages[4] = {241, 242, 243, 244};
constexpr UINT kSlowerImages[4] = {245, 246, 247, 248};

constexpr DWORD kPlainChild = WS_CHILD | WS_VISIBLE;                      // 0x50000000
constexpr DWORD kCentredText = kPlainChild | SS_CENTER | SS_CENTERIMAGE;  // 0x50000201
// SS_NOTIFY makes a static control send click notifications to its parent, which the two sliders
// need.
constexpr DWORD kNotifying = kPlainChild | SS_NOTIFY;                     // 0x50000100
constexpr DWORD kOwnerDrawn = kPlainChild | BS_OWNERDRAW;                 // 0x5000000B

// The zoom range runs from 1 to 30; the label shows it as x1 to x30, and DisableOutsidePlayback
// puts the slider back to 1.
constexpr int kZoomMin = 1;
constexpr int kZoomMax = 30;

}  // namespace

void CMainDialog::CreateControls() {
    const DialogLayout layout = Layout();
    // Sizing comes first, since every rectangle below assumes the minimum client area.
    FitClient(layout.MinimumClient());
    // The order of the children is the order of this making.
    CreateFrames(layout);
    CreateTexts(layout);
    CreateSliders(layout);
    CreateButtons();
    PlaceViews(layout);
    // Whatever state the dialog held before, it is reset to idle here, so UpdateButtons takes its
    // default branch: play shown, pause hidden, and stop, faster, slower, snapshot, volume and
    // zoom disabled, with zoom back at 1.
    m_nPlayState = kIdle;
    UpdateButtons();
    DebugLog(L"[CMainDialog] Clear.");
}

void CMainDialog::FitClient(CSize minimum) {
    CRect client;
    GetClientRect(&client);
    // When both sides already suffice, the window keeps its size.
    if (client.Width() >= minimum.cx && client.Height() >= minimum.cy)
        return;
    // The window's frame is added to the client size asked for.
    CRect window;
    GetWindowRect(&window);
    // Both sides are set to exactly the minimum once either falls short: a 420x330 window with a
    // 400x300 client and minimum 500x300 becomes 420-400+500 = 520 wide and 330-300+300 = 330
    // high.
    const int width = window.Width() - client.Width() + minimum.cx;
    const int height = window.Height() - client.Height() + minimum.cy;
    // Only the size changes; position, z-order and activation are kept.
    SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainDialog::CreateFrames(const DialogLayout& layout) {
    const struct {
        CxStatic& frame;
        int kind;
        UINT bitmap;
    } frames[] = {
        {m_leftFrame, kLeftFrameKind, IDB_LEFT_FRAME},
        {m_topFrame, kTopFrameKind, IDB_TOP_FRAME},
        {m_rightFrame, kRightFrameKind, IDB_RIGHT_FRAME},
        {m_bottomFrame, kBottomFrameKind, IDB_BOTTOM_FRAME},
        {m_panel, kPanelKind, IDB_PANEL},
    };
    for (const auto& f : frames) {
        // Every frame gets control ID 0; the panel's bitmap is the one PaintBelowPanel later
        // stretches below the panel.
        f.frame.Create(L"", kPlainChild, layout.CtrlRect(f.kind), this, 0);
        f.frame.SetBitmap(f.bitmap);
    }
}

void CMainDialog::CreateTexts(const DialogLayout& layout) {
    m_timeDisplay.Create(L"", kCentredText, layout.CtrlRect(kTimeDisplayKind), this, 0);
    m_timeDisplay.SetBitmap(IDB_TIME_DISPLAY);
    // White 16-high Arial text, centred on the time display's bitmap.
    m_timeDisplay.m_crText = RGB(255, 255, 255);
    m_timeDisplay.RedrawWindow();
    LOGFONTW font{};
    font.lfHeight = 16;
    font.lfWeight = FW_NORMAL;
    lstrcpyW(font.lfFaceName, L"Arial");
    m_timeDisplay.SetLogFont(font);
    // The display starts with FormatTimeAndRate's text for an unset time at the current rate
    // exponent.
    SetTimeDisplayUnset();

    m_zoomLabel.Create(L"", kPlainChild, layout.CtrlRect(kZoomLabelKind), this, 0);
    m_zoomLabel.m_crText = RGB(0, 0, 0);
    m_zoomLabel.Refresh();
    m_zoomLabel.SetFont(L"Arial", 15, FW_NORMAL, FALSE, FALSE);
    m_zoomLabel.m_nFormat = DT_CENTER;
    m_zoomLabel.Refresh();
    // The label stays empty until UpdateZoomLabel runs with zoom enabled.
    m_zoomLabel.SetText(L"");
}

void CMainDialog::CreateSliders(const DialogLayout& layout) {
    m_volumeSlider.Create(L"", kNotifying, layout.CtrlRect(kVolumeSliderKind), this, IDC_VOLUME_SLIDER);
    m_volumeSlider.SetBitmapChannel();
    m_volumeSlider.SetBitmapThumb();
    m_volumeSlider.SetRange(0, 100);
    // Volume() reads the saved volume under its mutex, since the volume thread also uses it.
    m_volumeSlider.SetPos(Volume());
    // InitViews clears the enable flags, so on a first creation the slider starts disabled.
    m_volumeSlider.Enable(m_bVolumeEnabled);

    m_zoomSlider.Create(L"", kNotifying, layout.CtrlRect(kZoomSliderKind), this, IDC_ZOOM_SLIDER);
    m_zoomSlider.SetBitmapChannel();
    m_zoomSlider.SetBitmapThumb();
    m_zoomSlider.SetRange(kZoomMin, kZoomMax);
    // A recreated window's zoom slider starts at 1 whatever level was in use before.
    m_zoomSlider.SetPos(kZoomMin);
    m_zoomSlider.Enable(m_bZoomEnabled);
}

void CMainDialog::CreateButtons() {
    // Play and pause share one rectangle; only one of them is visible at a time, and UpdateButtons
    // swaps them.
    CreateButton(m_playButton, kPlayPauseKind, IDC_PLAY, kPlayImages, true);
    CreateButton(m_pauseButton, kPlayPauseKind, IDC_PAUSE, kPauseImages, true);
    m_pauseButton.ShowWindow(SW_HIDE);
    CreateButton(m_stopButton, kStopKind, IDC_STOP, kStopImages, false);
    CreateButton(m_snapshotButton, kSnapshotKind, IDC_SNAPSHOT, kSnapshotImages, false);
    m_snapshotButton.EnableWindow(m_bSnapshotEnabled);
    CreateButton(m_zoomInButton, kZoomInKind, IDC_ZOOM_IN, kZoomInImages, false);
    m_zoomInButton.EnableWindow(m_bZoomEnabled);
    CreateButton(m_zoomOutButton, kZoomOutKind, IDC_ZOOM_OUT, kZoomOutImages, false);
    m_zoomOutButton.EnableWindow(m_bZoomEnabled);
    CreateButton(m_volumeUpButton, kVolumeUpKind, IDC_VOLUME_UP, kVolumeUpImages, false);
    m_volumeUpButton.EnableWindow(m_bVolumeEnabled);
    CreateButton(m_volumeDownButton, kVolumeDownKind, IDC_VOLUME_DOWN, kVolumeDownImages, false);
    m_volumeDownButton.EnableWindow(m_bVolumeEnabled);
    // Faster and slower stay disabled until UpdateButtons sees the playing state.
    CreateButton(m_fasterButton, kFasterKind, IDC_FASTER, kFasterImages, true);
    m_fasterButton.EnableWindow(FALSE);
    CreateButton(m_slowerButton, kSlowerKind, IDC_SLOWER, kSlowerImages, true);
    m_slowerButton.EnableWindow(FALSE);
}

void CMainDialog::PlaceViews(const DialogLayout& layout) {
    for (int i = 0; i < m_nViewCount; ++i) {
        // A view whose allocation failed is null here and is skipped.
        if (CEventView* view = View(i)) {
            // View i takes the layout kind kViewKind + i.
            const CRect rect = layout.CtrlRect(kViewKind + i);
            view->Init(this, m_nCaptionHeight, rect.left, rect.top, rect.right, rect.bottom);
        }
    }
    if (CEventView* selected = View(m_nSelectedView)) {
        selected->m_bSelected = 1;
        selected->m_bShowBorder = 1;
        // The frame is drawn with no DC passed in; OnPaint draws it again with its own DC.
        selected->DrawFrame(nullptr);
        // Only the selected view is given the volume.
        selected->SetVolume(Volume());
    }
}

void CMainDialog::CreateButton(CCustButton& button, int kind, UINT id, const UINT (&images)[4], bool transparent) {
    // GetCtrlRect builds a new layout from the same fields, so it gives the same rectangles as the
    // layout passed to the other Create methods.
    button.Create(L"", kOwnerDrawn, GetCtrlRect(kind), this, id);
    button.SetBitmaps(images[0], images[1], images[2], images[3]);
    if (transparent)
        button.Prepare();
}

void CMainDialog::SetTimeDisplayUnset() {
    m_timeDisplay.SetText(FormatTimeAndRate(-1).c_str());
}

void CMainDialog::SetButtonHint(int index, const wchar_t* text) {
    // The array's order follows the hint indexes rather than the creation order: index 7 is
    // snapshot, and 10 or -1 changes nothing.
    CCustButton* const buttons[] = {&m_playButton,    &m_pauseButton,    &m_stopButton,       &m_zoomInButton,
                                    &m_zoomOutButton, &m_volumeUpButton, &m_volumeDownButton, &m_snapshotButton,
                                    &m_fasterButton,  &m_slowerButton};
    if (index >= 0 && index < static_cast<int>(std::size(buttons)))
        buttons[index]->SetHint(text);
}

void CMainDialog::UpdateZoomLabel() {
    wchar_t text[1024] = L"";
    // With the slider at 4 the label reads x4; with zoom disabled it is cleared.
    if (m_bZoomEnabled)
        swprintf(text, 1024, L"x%d", m_zoomSlider.GetPos());
    m_zoomLabel.SetText(text);
    m_zoomLabel.Refresh();
}

void CMainDialog::SetZoomSlider(int level) {
    // DisableOutsidePlayback disables zoom before calling this, so in that path the label ends up
    // empty.
    m_zoomSlider.SetPos(level);
    UpdateZoomLabel();
}
