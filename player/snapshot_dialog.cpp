#include "player/snapshot_dialog.h"

#include "player/player_settings.h"

#include <string>

namespace {

BOOL SystemSaveFileDialog(OPENFILENAMEW* dialog) {
    return GetSaveFileNameW(dialog);
}

SaveFileDialogRunner g_runSaveDialog = &SystemSaveFileDialog;

// The whole current folder, however long; empty when it cannot be read.
std::wstring CurrentFolder() {
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0)
        return {};
    std::wstring folder(needed, L'\0');
    DWORD length = GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed)
        return {};
    folder.resize(length);
    return folder;
}

}  // namespace

SaveFileDialogRunner SetSaveFileDialogRunner(SaveFileDialogRunner runner) {
    SaveFileDialogRunner previous = g_runSaveDialog;
    g_runSaveDialog = runner ? runner : &SystemSaveFileDialog;
    return previous;
}

BOOL SaveSnapshotDialog(wchar_t* path, HWND owner) {
    // The dialog moves the current folder to where the user saved; the
    // control's host must not notice, so it is put back afterwards.
    std::wstring savedFolder = CurrentFolder();
    if (savedFolder.empty())
        return 0;

    wcscpy(path, L"snapshot.jpg");
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"JPEG Files(*.jpg)\0*.jpg\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = kSnapshotPathChars;
    dialog.lpstrTitle = L"Save As";
    dialog.lpstrDefExt = L"jpg";
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

    Sleep(500);
    if (g_bClosing)
        return 0;

    BOOL chosen = g_runSaveDialog(&dialog);
    SetCurrentDirectoryW(savedFolder.c_str());
    return chosen;
}
