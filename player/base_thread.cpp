/*
 * Runs a subclass's Run on a Win32 thread and stops it through two auto-reset events. Destroy sets
 * the kill event and waits up to one second for ThreadProc to signal the finished event; otherwise
 * it terminates the thread and counts that in a process-wide counter. Suspend, Resume and
 * AskToStop do nothing until Create has made a thread.
 */
#include "player/base_thread.h"

namespace {

volatile LONG g_forcedEnds = 0;

}  // namespace

long CBaseThread::ForcedEndCount() {
    // A compare-exchange of 0 with 0 reads the counter atomically without changing it.
    return InterlockedCompareExchange(&g_forcedEnds, 0, 0);
}

CBaseThread::~CBaseThread() {
    // Also closes the handles of a thread whose Run already returned.
    CBaseThread::Destroy();
}

void CBaseThread::Create(DWORD creationFlags) {
    if (m_hThread)
        return;
    EKillThread = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EThreadFinished = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // A thread without its kill event could never be asked to stop.
    if (!EKillThread || !EThreadFinished) {
        CloseEvents();
        return;
    }
    // A failed CreateThread leaves m_hThread null while both events stay open until Destroy or the
    // destructor closes them.
    m_hThread = CreateThread(nullptr, 0, &CBaseThread::ThreadProc, this, creationFlags, nullptr);
}

void CBaseThread::Destroy() {
    if (m_hThread) {
        if (!SetEvent(EKillThread))
            OutputDebugStringW(L"SetEvent(EKillThread) in TBaseThread::Destroy() returned error\n");
        // A thread that never signals in time, or a wait that fails for another reason than a
        // timeout, is not counted as forced.
        if (WaitForSingleObject(EThreadFinished, 1000) == WAIT_TIMEOUT) {
            InterlockedIncrement(&g_forcedEnds);
            TerminateThread(m_hThread, 1);
        }
        Sleep(10);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    CloseEvents();
}

void CBaseThread::AskToStop() {
    if (m_hThread && EKillThread)
        SetEvent(EKillThread);
}

void CBaseThread::Suspend() {
    if (m_hThread)
        SuspendThread(m_hThread);
}

void CBaseThread::Resume() {
    if (m_hThread)
        ResumeThread(m_hThread);
}

DWORD WINAPI CBaseThread::ThreadProc(void* object) {
    auto* thread = static_cast<CBaseThread*>(object);
    thread->Run();
    SetEvent(thread->EThreadFinished);
    return 0;
}

void CBaseThread::CloseEvents() {
    if (EKillThread) {
        CloseHandle(EKillThread);
        EKillThread = nullptr;
    }
    if (EThreadFinished) {
        CloseHandle(EThreadFinished);
        EThreadFinished = nullptr;
    }
}
