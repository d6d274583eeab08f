#include "event_view.h"

namespace {

constexpr DWORD kTickMs = 300;
// How long a stop waits for a tick to finish before the base's protocol.
constexpr DWORD kTickFinishMs = 5000;

}  // namespace

CEventCtrlThread::~CEventCtrlThread() {
    CEventCtrlThread::Destroy();
}

BOOL CEventCtrlThread::Start() {
    if (m_hThread)
        return 1;
    Create(0);
    if (!m_hThread) {
        Destroy();
        return 0;
    }
    return 1;
}

void CEventCtrlThread::Destroy() {
    if (m_hThread) {
        SetEvent(EKillThread);
        // A tick may be waiting for a window of this thread to take its
        // label text: answer sent messages until the thread has ended.
        const DWORD started = GetTickCount();
        for (;;) {
            const DWORD waited = GetTickCount() - started;
            if (waited >= kTickFinishMs)
                break;
            const DWORD result =
                MsgWaitForMultipleObjects(1, &m_hThread, FALSE, kTickFinishMs - waited, QS_SENDMESSAGE);
            if (result != WAIT_OBJECT_0 + 1)
                break;
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    CBaseThread::Destroy();
}

void CEventCtrlThread::Run() {
    while (WaitForSingleObject(EKillThread, kTickMs) == WAIT_TIMEOUT) {
        if (m_bEnabled)
            m_pView->OnThreadTimer();
    }
}
