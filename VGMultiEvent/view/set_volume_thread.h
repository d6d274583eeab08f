#pragma once
// The volume thread: the dialog queues volume changes per view, and every
// 300 ms the thread applies the queue (CSetEventVolumeThread: mutes first,
// then the one view that is heard), keeping the players' volume calls off
// the user-interface thread.

#include "player/base_thread.h"

#include <windows.h>

#include <atomic>
#include <map>

class CEventView;

// Whoever holds the views the queue is applied to (the main dialog).
class EventViewOwner {
public:
    // The view of that index, or null when there is none.
    virtual CEventView* GetEventView(int index) = 0;

protected:
    ~EventViewOwner() = default;
};

class CSetVolumeThread : public CBaseThread {
public:
    CSetVolumeThread();
    // As Destroy, then the lock goes.
    ~CSetVolumeThread() override;

    // Makes the thread when there is none (0 when it cannot be made) and
    // empties the queue: 1.
    BOOL Start();
    // Stops the thread, without holding the lock its last tick may be
    // waiting for, then empties the queue.
    void Destroy() override;
    // Every 300 ms, while m_bEnabled is set, ApplyPending under the lock.
    void Run() override;
    // Queues a volume for a view, replacing one queued before: 1.
    BOOL QueueVolume(int viewIndex, int volume);
    // Applies and empties the queue; called with m_lock held.
    virtual void ApplyPending() = 0;

    EventViewOwner* m_pOwner = nullptr;
    std::map<int, int> m_pending;  // view index to volume; under m_lock
    // Cleared by the dialog while it queues a change of selection, so both
    // halves of it are applied in one pass.
    std::atomic<int> m_bEnabled{1};
    CRITICAL_SECTION m_lock;
};

class CSetEventVolumeThread : public CSetVolumeThread {
public:
    ~CSetEventVolumeThread() override;

    // Every queued 0 first, in view order; then only the non-zero entry of
    // the highest view index, so at most one view is heard.
    void ApplyPending() override;
};
