#include "set_volume_thread.h"

namespace {

constexpr DWORD kApplyIntervalMs = 300;
// How often a tick waiting for the lock looks at the kill event.
constexpr DWORD kLockPollMs = 10;

}  // namespace

CSetVolumeThread::CSetVolumeThread() {
    InitializeCriticalSection(&m_lock);
}

CSetVolumeThread::~CSetVolumeThread() {
    CSetVolumeThread::Destroy();
    DeleteCriticalSection(&m_lock);
}

BOOL CSetVolumeThread::Start() {
    EnterCriticalSection(&m_lock);
    if (!m_hThread) {
        CBaseThread::Create(0);
        if (!m_hThread) {
            LeaveCriticalSection(&m_lock);
            Destroy();
            return 0;
        }
    }
    m_pending.clear();
    LeaveCriticalSection(&m_lock);
    return 1;
}

void CSetVolumeThread::Destroy() {
    CBaseThread::Destroy();
    EnterCriticalSection(&m_lock);
    m_pending.clear();
    LeaveCriticalSection(&m_lock);
}

void CSetVolumeThread::Run() {
    for (;;) {
        if (WaitForSingleObject(EKillThread, kApplyIntervalMs) != WAIT_TIMEOUT)
            return;
        if (!m_bEnabled)
            continue;
        // A tick waiting for the lock still answers the kill event, so a
        // stop never has to end this thread by force.
        while (!TryEnterCriticalSection(&m_lock)) {
            if (WaitForSingleObject(EKillThread, kLockPollMs) != WAIT_TIMEOUT)
                return;
        }
        ApplyPending();
        LeaveCriticalSection(&m_lock);
    }
}

BOOL CSetVolumeThread::QueueVolume(int viewIndex, int volume) {
    EnterCriticalSection(&m_lock);
    m_pending[viewIndex] = volume;
    LeaveCriticalSection(&m_lock);
    return 1;
}
