#pragma once
#include <windows.h>

#include <commdlg.h>

// Characters of the path buffer the dialog may fill; the caller's buffer
// holds at least this many.
constexpr int kSnapshotPathChars = 512;

// Shows the save dialog for a JPEG snapshot, proposing "snapshot.jpg", and
// leaves the chosen file name in path. Nonzero when the user chose a file;
// 0 when the current folder cannot be read, the control is closing, or the
// user cancels. The current folder is the same afterwards.
BOOL SaveSnapshotDialog(wchar_t* path, HWND owner);

// Shows the prepared save dialog; GetSaveFileNameW by default. Tests answer
// in its place. Returns the previous one; null restores the default.
using SaveFileDialogRunner = BOOL (*)(OPENFILENAMEW* dialog);
SaveFileDialogRunner SetSaveFileDialogRunner(SaveFileDialogRunner runner);
