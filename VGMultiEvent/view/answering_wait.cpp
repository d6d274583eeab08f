/*
 * Loops on MsgWaitForMultipleObjects and maps a signalled or abandoned handle to its index. When a
 * sent message arrives, PeekMessageW handles it and the wait resumes; any other result gives
 * count.
 */
#include "answering_wait.h"

DWORD WaitAnsweringMessages(DWORD count, const HANDLE* handles) {
    for (;;) {
        const DWORD result = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_SENDMESSAGE);
        if (result < WAIT_OBJECT_0 + count)
            return result - WAIT_OBJECT_0;
        if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + count)
            return result - WAIT_ABANDONED_0;
        if (result != WAIT_OBJECT_0 + count)
            return count;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
