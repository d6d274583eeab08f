/*
 * Tests the main dialog's life: with the debug marker its creation starts a log that opens with a
 * banner and a version line, destroying its window saves the volume and ends its threads, and the
 * volume file is read at construction. A dialog whose window is destroyed and created again plays
 * again, and the shared g_bClosing flag is raised only when the last of several dialogs goes.
 */
#include "dialog_fixture.h"
#include "read_whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>

namespace {

namespace fs = std::filesystem;

}  // namespace

TEST(MainDialogLifecycleTest, DebugLogStartsWithBannerAndVersion) {
    ScratchSettings scratch;
    scratch.addMarker(L"debug");
    EventRecorder events;
    RecordingPlayers players;
    {
        CMainDialog dialog(&events, &players);
        dialog.SetViewSize(100, 80);
        ASSERT_TRUE(dialog.Create(IDD_MAIN_DIALOG, &HostWindow()));
        ASSERT_NE(nullptr, g_pLogThread.load());
        EXPECT_EQ(2, g_nPlayerMode.load());
        EXPECT_EQ(0, dialog.CaptionHeight());
    }
    // The dialog is gone but the log thread is not; StopDebugLog ends it before the log file is
    // read.
    EXPECT_NE(nullptr, g_pLogThread.load()) << "the module's log thread stays";
    StopDebugLog();
    const auto lines = ScratchSettings::logMessages(scratch.settingsFolder() / L"Logs" / L"VeltSurv_VGMultiEvent.log");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("=======================VGMultiEvent Initialization========================", lines[0]);
    // rfind from position 0 can only match at the start, so this checks that the line begins with
    // "Version: ".
    EXPECT_EQ(0u, lines[1].rfind("Version: ", 0)) << lines[1];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[CMainDialog] Clear."), lines.end());
}

TEST(MainDialogLifecycleTest, SyncPlayerLabelGivesCaptionsOf23Pixels) {
    DialogFixture f(320, 240, {L"sync_player_label"});
    EXPECT_EQ(23, f.dialog().CaptionHeight());
    // The view is 240 + 23 = 263 pixels high: one caption height is added to the view size's 240.
    EXPECT_EQ(CRect(15, 281, 335, 544), f.dialog().GetViewRect(2));
    EXPECT_NE(nullptr, f.view(0).m_titleLabel.m_hWnd);
}

TEST(MainDialogLifecycleTest, DestructionSavesTheVolumeAndEndsEveryThread) {
    ScratchSettings scratch;
    // Threads are counted before the dialog exists, so only the dialog's own threads are expected
    // to end.
    const int baseline = ThreadCount();
    {
        EventRecorder events;
        RecordingPlayers players;
        CMainDialog dialog(&events, &players);
        dialog.SetViewSize(100, 80);
        ASSERT_TRUE(dialog.Create(IDD_MAIN_DIALOG, &HostWindow()));
        EXPECT_GT(ThreadCount(), baseline);  // four ticks, the volume thread, GDI+
        dialog.SetVolume(75);
        // The window is destroyed while the object still lives, so the file check below shows the
        // volume is saved by the window's destruction, not by the destructor.
        dialog.DestroyWindow();
        // The window's destruction saved the volume already.
        EXPECT_EQ(std::string("7\0"
                              "5\0",
                              4),
                  ReadWholeFileOrEmpty(scratch.settingsFolder() / L"volume.ini"));
        EXPECT_EQ(nullptr, dialog.View(0));
    }
    // The threads end some time after the window goes, so messages are pumped for up to 3000 ms
    // until the count is back at the baseline.
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= baseline; }, 3000)) << ThreadCount() << " > " << baseline;
}

TEST(MainDialogLifecycleTest, VolumeIsLoadedAtStartUp) {
    ScratchSettings scratch;
    std::filesystem::create_directories(scratch.settingsFolder());
    // Writes the file in the same four-byte form as the saved one above; the constructor alone,
    // with no window yet, must read it.
    std::ofstream(scratch.settingsFolder() / L"volume.ini", std::ios::binary)
        .write("3\0"
               "0\0",
               4);
    EventRecorder events;
    RecordingPlayers players;
    CMainDialog dialog(&events, &players);
    EXPECT_EQ(30, dialog.Volume());
}

TEST(MainDialogLifecycleTest, WindowMadeAgainAfterItsDestructionPlaysAgain) {
    DialogFixture f(100, 80);
    CMainDialog& dialog = f.dialog();
    f.PlayEvents({100});
    EXPECT_EQ(kPlaying, dialog.PlayState());
    // The new window must come back to exactly this many threads, so the first window's threads
    // are not added to those of the second.
    const int threadsPlaying = ThreadCount();

    // A host deactivating and re-activating the control in place.
    dialog.DestroyWindow();
    EXPECT_EQ(nullptr, dialog.View(0));
    ASSERT_TRUE(dialog.Create(IDD_MAIN_DIALOG, &HostWindow()));
    EXPECT_FALSE(g_bClosing.load());
    ASSERT_NE(nullptr, dialog.View(0));
    ASSERT_NE(nullptr, dialog.VolumeThread());
    EXPECT_EQ(kIdle, dialog.PlayState());
    EXPECT_EQ(threadsPlaying, ThreadCount());

    // Clears the recorded events so the second play is checked alone: only SearchEvent, and a time
    // of 200 s as 200000 ms.
    f.events.fired.clear();
    f.PlayEvents({200});
    EXPECT_EQ(kPlaying, dialog.PlayState());
    EXPECT_EQ(std::vector<std::string>({"SearchEvent"}), f.events.fired);
    EXPECT_EQ(200000u, dialog.GlobalTime());
    f.Tick(0);
    EXPECT_EQ(CEventView::kPlaying, f.view(0).m_nState.load());
    EXPECT_EQ(1, f.view(0).m_pCtrlThread->m_bEnabled.load());
}

TEST(MainDialogLifecycleTest, OneDialogClosingLeavesTheOthersWorking) {
    // Held by a unique_ptr so it can be destroyed after the second fixture's scope ends, fixing
    // the order of the two teardowns.
    auto first = std::make_unique<DialogFixture>(100, 80);
    {
        DialogFixture second(100, 80);
        EXPECT_FALSE(g_bClosing.load());
    }
    // The second one's teardown is over; the first one's snapshots and
    // seeks must not give up.
    EXPECT_FALSE(g_bClosing.load());
    first.reset();
    // Only the last dialog's teardown raises g_bClosing.
    EXPECT_TRUE(g_bClosing.load());
}
