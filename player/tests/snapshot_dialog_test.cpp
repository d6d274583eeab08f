/*
 * Checks SaveSnapshotDialog by putting AnswerDialog in place of the save-file dialog through
 * SetSaveFileDialogRunner. AnswerDialog records the OPENFILENAMEW it was given, may change the
 * current folder as browsing would, then either cancels or writes a chosen name into the caller's
 * buffer. The fixture resets the shared g_call and g_bClosing around each test and restores the
 * previous runner, so no test leaks state into another. The tests cover the dialog's settings, the
 * returned path, the current folder being put back, and no dialog at all while closing.
 */
#include "player/player_settings.h"
#include "player/snapshot_dialog.h"
#include "scratch_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// What the dialog was asked to show, and how the stand-in answers.
struct DialogCall {
    int calls = 0;
    OPENFILENAMEW seen{};
    std::wstring presetName, filter, title, defaultExtension;
    const wchar_t* answerName = nullptr;  // null: the user cancels
    std::wstring wanderTo;                // a folder the dialog moves into
};
DialogCall g_call;

BOOL AnswerDialog(OPENFILENAMEW* dialog) {
    ++g_call.calls;
    // The strings are copied out below while the caller's buffers still hold them; the copied
    // struct is used afterwards only for its plain fields and pointer values.
    g_call.seen = *dialog;
    g_call.presetName = dialog->lpstrFile;
    // The filter is a list of NUL-separated strings ending in an empty one.
    for (const wchar_t* part = dialog->lpstrFilter; *part; part += wcslen(part) + 1)
        g_call.filter += std::wstring(part) + L"|";
    g_call.title = dialog->lpstrTitle;
    g_call.defaultExtension = dialog->lpstrDefExt;
    if (!g_call.wanderTo.empty())
        SetCurrentDirectoryW(g_call.wanderTo.c_str());
    if (!g_call.answerName)
        return FALSE;
    wcscpy(dialog->lpstrFile, g_call.answerName);
    return TRUE;
}

class SaveSnapshotDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_call = DialogCall{};
        previous_ = SetSaveFileDialogRunner(&AnswerDialog);
        g_bClosing = false;
    }
    void TearDown() override {
        SetSaveFileDialogRunner(previous_);
        g_bClosing = false;
    }

    SaveFileDialogRunner previous_ = nullptr;
};

std::wstring CurrentFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

}  // namespace

TEST_F(SaveSnapshotDialogTest, ProposesAJpegNamedSnapshotAndReturnsTheChoice) {
    HWND owner = GetDesktopWindow();
    // The stale text shows that the dialog starts from snapshot.jpg whatever the buffer held.
    wchar_t path[1024] = L"left over";
    g_call.answerName = L"C:\\pictures\\door.jpg";
    EXPECT_TRUE(SaveSnapshotDialog(path, owner));
    EXPECT_STREQ(L"C:\\pictures\\door.jpg", path);

    ASSERT_EQ(1, g_call.calls);
    EXPECT_EQ(sizeof(OPENFILENAMEW), g_call.seen.lStructSize);
    EXPECT_EQ(owner, g_call.seen.hwndOwner);
    EXPECT_EQ(L"snapshot.jpg", g_call.presetName);
    EXPECT_EQ(L"JPEG Files(*.jpg)|*.jpg|", g_call.filter);
    EXPECT_EQ(1u, g_call.seen.nFilterIndex);
    EXPECT_EQ(path, g_call.seen.lpstrFile);
    // The limit is kSnapshotPathChars, not the 1024 characters of this buffer.
    EXPECT_EQ(static_cast<DWORD>(kSnapshotPathChars), g_call.seen.nMaxFile);
    EXPECT_EQ(L"Save As", g_call.title);
    // The extension is added when the user types none, and an existing file
    // is replaced only after the dialog's confirmation.
    EXPECT_EQ(L"jpg", g_call.defaultExtension);
    EXPECT_EQ(static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), g_call.seen.Flags);
}

TEST_F(SaveSnapshotDialogTest, CurrentFolderIsRestoredWhateverTheAnswer) {
    ScratchSettings scratch;
    std::filesystem::create_directories(scratch.settingsFolder());
    const std::wstring before = CurrentFolder();
    g_call.wanderTo = scratch.settingsFolder().wstring();

    const wchar_t* answers[] = {L"C:\\pictures\\a.jpg", nullptr};
    for (const wchar_t* answer : answers) {
        g_call.answerName = answer;
        wchar_t path[kSnapshotPathChars] = {};
        // An answer gives TRUE and a cancel (null) gives FALSE; both must leave the current folder
        // as it was before.
        EXPECT_EQ(answer != nullptr, SaveSnapshotDialog(path, nullptr) != FALSE);
        EXPECT_EQ(before, CurrentFolder());
    }
    EXPECT_EQ(2, g_call.calls);
}

TEST_F(SaveSnapshotDialogTest, ClosingControlShowsNoDialog) {
    g_bClosing = true;
    wchar_t path[kSnapshotPathChars] = {};
    g_call.answerName = L"C:\\never.jpg";
    // While closing, the call fails and the runner is never reached.
    EXPECT_FALSE(SaveSnapshotDialog(path, nullptr));
    EXPECT_EQ(0, g_call.calls);
}
