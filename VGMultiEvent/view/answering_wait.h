#pragma once
// Waiting on a thread that owns windows: what it waits for may be another
// thread that is moving one of those windows, so messages sent to it are
// answered meanwhile.

#include <windows.h>

// Waits until one of the handles is signalled (or, for a mutex, abandoned):
// its index, or count when the wait failed.
DWORD WaitAnsweringMessages(DWORD count, const HANDLE* handles);
