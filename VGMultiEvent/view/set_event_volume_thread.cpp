/*
 * Applies the queued volumes to the owner's event views, muting first and then sounding at most
 * one view. The destructor stops the worker thread while this class's ApplyPending still exists.
 */
#include "event_view.h"
#include "set_volume_thread.h"

CSetEventVolumeThread::~CSetEventVolumeThread() {
    // The thread calls ApplyPending of this class: stop it while it exists.
    CSetVolumeThread::Destroy();
}

void CSetEventVolumeThread::ApplyPending() {
    // Null when no owner is set or the owner has no view of that index; such entries are skipped.
    auto viewAt = [this](int index) { return m_pOwner ? m_pOwner->GetEventView(index) : nullptr; };
    const std::pair<const int, int>* heard = nullptr;
    for (const auto& entry : m_pending) {
        if (entry.second != 0) {
            heard = &entry;
        } else if (CEventView* view = viewAt(entry.first)) {
            view->SetVolume(0);
        }
    }
    if (heard) {
        if (CEventView* view = viewAt(heard->first))
            view->SetVolume(heard->second);
    }
    m_pending.clear();
}
