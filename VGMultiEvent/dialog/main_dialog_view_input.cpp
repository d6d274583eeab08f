/*
 * Turns mouse input and the zoom and snapshot buttons into selection, panning, zoom and snapshots
 * on the dialog's views. A left click inside a view selects it and moves the heard volume there
 * through the volume thread. A click on the view already selected starts a drag instead: each
 * mouse move pans that view by the step's offset. The drag ends when the button goes up, the
 * pointer moves out of the view, or a leave notice finds the cursor outside it. The wheel and both
 * zoom buttons go through ApplyZoomLevel, which lets the view settle the level and shows the
 * result on the slider.
 */
#include "main_dialog.h"

#include "event_view.h"
#include "set_volume_thread.h"
#include "view_lock.h"

#include "player/log_thread.h"
#include "player/media_player.h"

namespace {

// One wheel notch; a smaller turn leaves the zoom unchanged.
constexpr int kWheelStep = 120;

// Strictly inside: a point on a view's edge belongs to none.
bool StrictlyInside(const CRect& rect, CPoint point) {
    // With a view's left edge at 15, the point (15, y) is outside it, and so is the 3-pixel gap
    // between two views.
    return rect.left < point.x && point.x < rect.right && rect.top < point.y && point.y < rect.bottom;
}

CRect ViewRectOf(const CEventView& view) {
    return CRect(view.m_rect.left, view.m_rect.top, view.m_rect.right, view.m_rect.bottom);
}

}  // namespace

void CMainDialog::OnSnapshot() {
    CEventView* view = View(m_nSelectedView);
    if (!view)
        return;
    // The player pointer is copied under the lock, and the call is made after the lock is
    // released.
    CMediaPlayer* player = nullptr;
    {
        ViewLock lock(view);
        player = view->m_pActivePlayer;
    }
    // Enabled only while paused, when no tick touches the player; the save
    // dialog it asks with is modal, so the view's lock is not held over it.
    if (player)
        player->Snapshot();
}

void CMainDialog::ApplyZoomLevel(int level) {
    CEventView* view = View(m_nSelectedView);
    if (!view)
        return;
    // The slider shows the level SetZoom returns rather than the one asked for, so a level below
    // the lowest is shown as the level the view kept.
    m_zoomSlider.SetPos(view->SetZoom(level));
    m_zoomSlider.RedrawWindow();
    UpdateZoomLabel();
}

void CMainDialog::OnZoomIn() {
    if (CEventView* view = View(m_nSelectedView))
        ApplyZoomLevel(view->m_nZoom + 1);
}

void CMainDialog::OnZoomOut() {
    if (CEventView* view = View(m_nSelectedView))
        ApplyZoomLevel(view->m_nZoom - 1);
}

bool CMainDialog::InsideSelectedView(CPoint point) const {
    const CEventView* view = View(m_nSelectedView);
    return view && StrictlyInside(ViewRectOf(*view), point);
}

void CMainDialog::RequestLeaveTracking() {
    // TME_LEAVE asks for a single WM_MOUSELEAVE; tracking ends with that notice, so OnMouseLeave
    // must request it again while a drag goes on.
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    TrackMouseEvent(&track);
}

void CMainDialog::SelectView(int index) {
    // The old view is redrawn unselected before the selection moves.
    if (CEventView* old = View(m_nSelectedView)) {
        old->m_bSelected = 0;
        old->m_bShowBorder = 1;
        old->DrawFrame(nullptr);
    }
    // Only the selected view is heard: the volume thread applies the mute
    // of the old view and the volume of the new one in the same pass.
    if (m_pVolumeThread) {
        m_pVolumeThread->m_bEnabled = 0;
        m_pVolumeThread->QueueVolume(m_nSelectedView, 0);
        m_pVolumeThread->QueueVolume(index, Volume());
        m_pVolumeThread->m_bEnabled = 1;
    }
    // Set after queueing, because the mute above is addressed to the old index.
    m_nSelectedView = index;
    if (CEventView* view = View(index))
        SetZoomSlider(view->m_nZoom);
}

void CMainDialog::OnLButtonDown(UINT flags, CPoint point) {
    DebugLog(L"[CMainDialog] Prepare to do OnLButtonDown() method: (%d, %d).", point.x, point.y);
    // Every view up to the first hit is redrawn with its hit state, and the loop stops at that
    // hit.
    for (int i = 0; i < m_nViewCount; ++i) {
        CEventView* view = View(i);
        if (!view)
            continue;
        const bool hit = StrictlyInside(ViewRectOf(*view), point);
        view->m_bSelected = hit;
        view->m_bShowBorder = 1;
        view->DrawFrame(nullptr);
        if (!hit)
            continue;
        // A click on the selected view starts a drag and does not reselect it, so the volume is
        // not queued again.
        if (i == m_nSelectedView) {
            m_bDragging = 1;
            m_ptDrag = point;
        } else {
            SelectView(i);
        }
        break;
    }
    // A click outside every view keeps the old selection, so the selected view is marked and
    // redrawn again after the loop cleared it.
    if (CEventView* selected = View(m_nSelectedView)) {
        selected->m_bSelected = 1;
        selected->m_bShowBorder = 1;
        selected->DrawFrame(nullptr);
    }
    DebugLog(L"[CMainDialog] Complete doing OnLButtonDown() method.");
    CDialog::OnLButtonDown(flags, point);
}

void CMainDialog::OnLButtonUp(UINT flags, CPoint point) {
    DebugLog(L"[CMainDialog] Prepare to do OnLButtonUp() method: (%d, %d).", point.x, point.y);
    m_bDragging = 0;
    DebugLog(L"[CMainDialog] Complete doing OnLButtonUp() method.");
    CDialog::OnLButtonUp(flags, point);
}

void CMainDialog::OnMouseMove(UINT flags, CPoint point) {
    // Focus follows the mouse, so wheel messages, which go to the focus window, reach the dialog.
    SetFocus();
    if (m_bDragging) {
        if (InsideSelectedView(point)) {
            // Leave tracking is requested once per drag.
            if (!m_bTracking) {
                RequestLeaveTracking();
                m_bTracking = 1;
            }
            if (CEventView* view = View(m_nSelectedView))
                view->Pan(point.x - m_ptDrag.x, point.y - m_ptDrag.y);
            m_ptDrag = point;
        } else {
            // Leaving the view ends the drag, and coming back does not resume it.
            m_bDragging = 0;
            DebugLog(L"[CMainDialog] OnMouseMove() exceed scope: (%d, %d).", point.x, point.y);
        }
    }
    CDialog::OnMouseMove(flags, point);
}

void CMainDialog::OnMouseLeave() {
    POINT cursor{};
    // WM_MOUSELEAVE carries no position, so the cursor is read and converted to client
    // coordinates.
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (!m_bDragging) {
        m_bTracking = 0;
    } else if (InsideSelectedView(cursor)) {
        // Still inside the view, so tracking is requested again because this notice ended it.
        RequestLeaveTracking();
    } else {
        DebugLog(L"[CMainDialog] Mouse Leave: (%d, %d).", cursor.x, cursor.y);
        m_bTracking = 0;
        m_bDragging = 0;
    }
}

BOOL CMainDialog::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // Wheel messages carry screen coordinates.
    ScreenToClient(&point);
    DebugLog(L"[CMainDialog] Prepare to do OnMouseWheel() method: (%d, %d).", point.x, point.y);
    CEventView* view = View(m_nSelectedView);
    // Outside the selected view the message gets the default handling, and its result is returned.
    if (!view || !InsideSelectedView(point)) {
        DebugLog(L"[CMainDialog] OnMouseWheel() exceed scope.");
        return CDialog::OnMouseWheel(flags, delta, point);
    }
    // One step per message, whatever the size of the turn.
    int level = view->m_nZoom;
    // A delta of 240 gives one step, while 60 gives none but is still consumed with TRUE.
    if (delta >= kWheelStep)
        ++level;
    else if (delta <= -kWheelStep)
        --level;
    ApplyZoomLevel(level);
    DebugLog(L"[CMainDialog] Complete doing OnMouseWheel() method.");
    return TRUE;
}
