#include "main_dialog.h"

#include "event_view.h"
#include "set_volume_thread.h"

#include "player/log_thread.h"

#include <algorithm>

void CMainDialog::OnFaster() {
    if (m_nRateExp < kMaxRateExponent)
        SetRateExponent(m_nRateExp + 1);
}

void CMainDialog::OnSlower() {
    if (m_nRateExp > kMinRateExponent)
        SetRateExponent(m_nRateExp - 1);
}

LRESULT CMainDialog::OnSetRate(WPARAM exponent, LPARAM) {
    // The page may send any number; the views are built for 1/8 to 8.
    SetRateExponent(ClampRateExponent(static_cast<int>(exponent)));
    return 0;
}

void CMainDialog::SetRateExponent(int exponent) {
    m_nRateExp = ClampRateExponent(exponent);
    const int rate = RateValue(m_nRateExp);
    // A rate reaches a motion-JPEG player only once its appliance confirms
    // it, which may take up to the request's time limit: each view asks on
    // its own thread, and the page waits for none of them.
    for (int i = 0; i < m_nViewCount; ++i) {
        if (CEventView* view = View(i))
            view->AskRate(rate);
    }
    if (rate >= 0)
        DebugLog(L"[CMainDialog] Set rate: %d.", rate);
    else
        DebugLog(L"[CMainDialog] Set rate: 1/%d.", -rate);
}

void CMainDialog::SetVolume(int volume) {
    DebugLog(L"[CMainDialog] Prepare to set volume = %d.", volume);
    WaitForSingleObject(m_volume.m_hMutex, INFINITE);
    m_volume.m_nVolume = std::clamp(volume, 0, 100);
    ReleaseMutex(m_volume.m_hMutex);
    if (m_pVolumeThread)
        m_pVolumeThread->QueueVolume(m_nSelectedView, Volume());
    DebugLog(L"[CMainDialog] Complete setting volume.");
}

void CMainDialog::OnVolumeUp() {
    m_volumeSlider.SetPos(std::min(m_volumeSlider.GetPos() + 1, 100));
    m_volumeSlider.RedrawWindow();
    SetVolume(m_volumeSlider.GetPos());
}

void CMainDialog::OnVolumeDown() {
    m_volumeSlider.SetPos(std::max(m_volumeSlider.GetPos() - 1, 0));
    m_volumeSlider.RedrawWindow();
    SetVolume(m_volumeSlider.GetPos());
}

LRESULT CMainDialog::OnSliderMoved(WPARAM sliderId, LPARAM) {
    if (sliderId == IDC_VOLUME_SLIDER) {
        SetVolume(m_volumeSlider.GetPos());
    } else if (sliderId == IDC_ZOOM_SLIDER) {
        if (CEventView* view = View(m_nSelectedView))
            SetZoomSlider(view->SetZoom(m_zoomSlider.GetPos()));
    }
    return 0;
}
