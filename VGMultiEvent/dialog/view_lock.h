#pragma once
// Holds a view's lock for a scope: the view's records and active player are
// read and called under it, as the tick thread changes them under it.

#include "event_view.h"

class ViewLock {
public:
    explicit ViewLock(CEventView* view) : m_view(view) { m_view->LockView(); }
    ~ViewLock() { m_view->UnlockView(); }
    ViewLock(const ViewLock&) = delete;
    ViewLock& operator=(const ViewLock&) = delete;

private:
    CEventView* m_view;
};
