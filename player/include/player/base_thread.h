#pragma once
// CBaseThread: the base of every worker thread of the controls, with one
// stop protocol: set the kill event, wait up to one second for the finished
// event, then end the thread by force.

#include <windows.h>

class CBaseThread {
public:
    // Stops a thread that is still running and closes the handles. The
    // thread runs the subclass's Run, so a subclass stops it (Destroy) in its
    // own destructor before its members go away.
    virtual ~CBaseThread();

    // Makes the two events and the thread; does nothing when a thread
    // exists. The caller checks m_hThread afterwards.
    virtual void Create(DWORD creationFlags);
    // The stop protocol; safe to call any number of times.
    virtual void Destroy();
    // Asks the thread to stop (sets the kill event) without waiting for it,
    // so that a caller can ask several threads before it waits for any;
    // Destroy then finds the thread finished or finishing.
    void AskToStop();
    virtual void Suspend();
    virtual void Resume();

    // The thread body. It loops on WaitForSingleObject(EKillThread, interval),
    // returns on WAIT_OBJECT_0 and does its periodic work on WAIT_TIMEOUT.
    virtual void Run() = 0;

    // Start routine: Run, then signal EThreadFinished; always returns 0.
    static DWORD WINAPI ThreadProc(void* object);

    // How many threads of this process the stop protocol ended by force. A
    // thread killed while it allocates leaves the heap locked, so every
    // thread of the controls must end by its kill event: this stays 0.
    static long ForcedEndCount();

    HANDLE m_hThread = nullptr;
    HANDLE EKillThread = nullptr;      // auto-reset; set to ask the thread to stop
    HANDLE EThreadFinished = nullptr;  // auto-reset; set by ThreadProc after Run

private:
    void CloseEvents();
};
