/*
 * Tests two parts that carry sound settings. VolumeSetting loads and saves one volume as UTF-16
 * digits in a file in the test's settings folder. CSetEventVolumeThread queues volume changes per
 * view and applies them to the views an EventViewOwner hands out. The setting tests write raw
 * bytes to that file and read them back. The thread tests build four views on scripted players
 * that all write to one journal, so they can check both each view's m_nVolume afterwards and the
 * order of the SetVolume calls; ApplyPending is called directly or left to the running thread.
 */
#include "event_view.h"
#include "scripted_player.h"
#include "set_volume_thread.h"
#include "volume_setting.h"

#include "mfc/wnd.h"
#include "player/player_settings.h"
#include "scratch_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Each test program has a settings folder of its own: ctest runs these
// tests as separate programs at the same time.
class VolumeSettingTest : public ::testing::Test {
protected:
    // The file's path is taken only after LoadSettings, and every test needs a non-empty path to
    // write to.
    void SetUp() override {
        LoadSettings();
        path = VolumeFilePath();
        ASSERT_FALSE(path.empty());
    }

    // Writes the bytes exactly as given, with no text conversion, so a test can put broken or ANSI
    // content in the file.
    void WriteFile(const std::string& bytes) {
        FILE* file = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    // A file that cannot be opened reads as an empty string.
    std::string ReadFile() {
        std::string bytes;
        if (FILE* file = _wfopen(path.c_str(), L"rb")) {
            char buffer[64];
            size_t got;
            while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
                bytes.append(buffer, got);
            fclose(file);
        }
        return bytes;
    }

    ScratchSettings scratch;
    std::wstring path;
};

// Text as the file stores it: UTF-16LE, no byte order mark.
std::string Utf16(const std::string& ascii) {
    // Each ASCII character gets a zero second byte; for example "75" becomes four bytes: '7', 0,
    // '5', 0.
    std::string bytes;
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

}  // namespace

TEST_F(VolumeSettingTest, LoadsTheNumberAtTheStartClampedTo0To100) {
    struct Case {
        const char* name;
        bool present;
        std::string bytes;
        int volume;
    };
    // The volume comes from the digits at the start, after any leading space: " 42x" gives 42, and
    // text with no digits gives 0. Out-of-range values are clamped, so 250 gives 100 and -5 gives
    // 0. Only a missing file falls back to 50; an empty file or ANSI bytes give 0.
    const Case cases[] = {
        {"missing", false, "", 50},
        {"75", true, Utf16("75"), 75},
        {"250", true, Utf16("250"), 100},
        {"-5", true, Utf16("-5"), 0},
        {"abc", true, Utf16("abc"), 0},
        {"leading space, trailing text", true, Utf16(" 42x"), 42},
        {"empty", true, "", 0},
        {"ANSI digits read as UTF-16", true, "75", 0},
        {"huge", true, Utf16("99999999999999"), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has just saved 50 from its destructor, so each case removes the file
        // before it builds its own.
        DeleteFileW(path.c_str());
        if (c.present)
            WriteFile(c.bytes);
        VolumeSetting setting;
        // Load reports success in every case, even for a missing file or for text with no number.
        EXPECT_TRUE(setting.Load());
        EXPECT_EQ(setting.m_nVolume, c.volume);
        setting.m_nVolume = 50;  // its destructor saves
    }
}

TEST_F(VolumeSettingTest, SavesUtf16DigitsWithoutMarkOrLineEnd) {
    {
        VolumeSetting setting;
        setting.m_nVolume = 75;
        EXPECT_TRUE(setting.Save());
        EXPECT_EQ(ReadFile(), std::string("\x37\x00\x35\x00", 4));
        // Changed after the save, so the check below shows that the destructor saves the current
        // value and not the one saved last.
        setting.m_nVolume = 0;
    }
    EXPECT_EQ(ReadFile(), Utf16("0"));
    {
        VolumeSetting setting;
        setting.Load();
        EXPECT_EQ(setting.m_nVolume, 0);
    }
}

TEST_F(VolumeSettingTest, AClosingControlWithoutAFileLeavesFifty) {
    {
        VolumeSetting setting;
        setting.Load();
    }
    // Load with no file leaves 50, and the destructor writes that 50, so a control that only
    // opened and closed still leaves a file.
    EXPECT_EQ(ReadFile(), Utf16("50"));
}

TEST_F(VolumeSettingTest, AFileThatCannotBeWrittenIsReported) {
    CreateDirectoryW(path.c_str(), nullptr);  // a folder in the file's place
    VolumeSetting setting;
    // Save fails with a folder at the file's path, while Load still succeeds and keeps 50, just as
    // with a missing file.
    EXPECT_FALSE(setting.Save());
    EXPECT_TRUE(setting.Load());
    EXPECT_EQ(setting.m_nVolume, 50);
    RemoveDirectoryW(path.c_str());
}

namespace {

// Four views, each playing an event with sound on scripted players, so
// that the journal shows the order in which they are heard.
class FourViews : public EventViewOwner {
public:
    // The parent window is static and is made once, then shared by every FourViews in the program.
    FourViews() {
        static CWnd parent;
        if (!parent.GetSafeHwnd())
            parent.CreateEx(0, L"volume", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0);
        for (int i = 0; i < 4; ++i) {
            factories[i].sink = &journal;
            factories[i].tag = std::to_string(i) + ".";
            views.push_back(std::make_unique<CEventView>(i, &factories[i]));
            CEventView& view = *views.back();
            view.Init(&parent, 0, 0, 0, 100, 100);
            // With the control thread gone, the test runs a single tick itself through
            // OnThreadTimer below.
            view.m_pCtrlThread->Destroy();
            view.SetEventInfo(1, L"", L"10.0.0.1", 80, L"c", 7, L"", 0, 1, 2, 30, 0, 0, 1);
            view.SyncToTime(1000, 1);
            view.m_pCtrlThread->m_bEnabled = 1;
            view.OnThreadTimer();
            // -1 is a value the volume thread never writes, so each case can tell a view it did
            // not reach from one it set to 0.
            view.m_nVolume = -1;  // untouched
        }
        // Drops the lines from setting up, so Heard sees only calls made after this.
        journal.Take();
    }
    CEventView* GetEventView(int index) override {
        return index >= 0 && index < static_cast<int>(views.size()) ? views[index].get() : nullptr;
    }
    // The volume calls the views' players received, in order, as
    // "<view>:<volume>".
    std::vector<std::string> Heard() {
        // Only motion-JPEG SetVolume lines count, and the factory's tag gives the view; for
        // example "3.mjpeg.SetVolume 0" becomes "3:0".
        const std::string volume = ".mjpeg.SetVolume ";
        std::vector<std::string> heard;
        for (const std::string& call : journal.Take()) {
            const size_t at = call.find(volume);
            if (at != std::string::npos)
                heard.push_back(call.substr(0, at) + ":" + call.substr(at + volume.size()));
        }
        return heard;
    }

    Journal journal;
    ScriptedFactory factories[4];
    std::vector<std::unique_ptr<CEventView>> views;
};

}  // namespace

TEST(SetEventVolumeThreadTest, MutesFirstThenOnlyTheHighestViewIsHeard) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> queued;
        std::vector<int> volumes;  // of views 0 to 3 afterwards; -1 untouched
    };
    // As the table shows, a mute (0) is applied to each queued view that exists. Of the non-zero
    // volumes, only the one for the highest queued index is applied. A later queue for the same
    // view replaces the earlier one. In the last case, 9 is the highest non-zero request and has
    // no view, so view 1's 20 is not applied either.
    const Case cases[] = {
        {"mute one, hear another", {{0, 0}, {2, 60}}, {0, -1, 60, -1}},
        {"two heard: only the higher index", {{1, 40}, {3, 70}}, {-1, -1, -1, 70}},
        {"a later queue replaces the earlier", {{2, 30}, {2, 0}}, {-1, -1, 0, -1}},
        {"the heard view is applied after mutes above it", {{1, 50}, {3, 0}}, {-1, 50, -1, 0}},
        {"a missing view is skipped, also as the highest", {{7, 0}, {9, 20}, {1, 20}}, {-1, -1, -1, -1}},
        {"nothing queued", {}, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FourViews owner;
        CSetEventVolumeThread thread;
        thread.m_pOwner = &owner;
        for (const auto& [view, volume] : c.queued)
            thread.QueueVolume(view, volume);
        // ApplyPending runs here with m_lock held, and the queue must be empty afterwards.
        EnterCriticalSection(&thread.m_lock);
        thread.ApplyPending();
        LeaveCriticalSection(&thread.m_lock);
        EXPECT_TRUE(thread.m_pending.empty());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(owner.views[i]->m_nVolume, c.volumes[i]) << "view " << i;
    }
}

TEST(SetEventVolumeThreadTest, AMuteIsAppliedBeforeTheOneViewHeard) {
    FourViews owner;
    CSetEventVolumeThread thread;
    thread.m_pOwner = &owner;
    thread.QueueVolume(1, 80);
    thread.QueueVolume(3, 0);
    thread.QueueVolume(0, 30);
    // View 1 outranks view 0, so view 0's 30 is dropped, and the mute of view 3 is heard first
    // even though it was queued after view 1.
    thread.ApplyPending();
    EXPECT_THAT(owner.Heard(), ElementsAre("3:0", "1:80"));
}

TEST(SetEventVolumeThreadTest, TheThreadAppliesTheQueueWhileEnabled) {
    FourViews owner;
    CSetEventVolumeThread thread;
    thread.m_pOwner = &owner;
    ASSERT_TRUE(thread.Start());
    // While m_bEnabled is cleared, the running thread leaves the queue alone, and the 700 ms wait
    // checks that nothing was applied meanwhile.
    thread.m_bEnabled = 0;
    thread.QueueVolume(2, 35);
    Sleep(700);
    EXPECT_EQ(owner.views[2]->m_nVolume, -1);
    thread.m_bEnabled = 1;
    // Once enabled, the thread is given up to 2 s, checked every 20 ms, to apply the queued
    // volume.
    for (int waited = 0; waited < 2000 && owner.views[2]->m_nVolume == -1; waited += 20)
        Sleep(20);
    EXPECT_EQ(owner.views[2]->m_nVolume, 35);
    thread.Destroy();
}

TEST(SetEventVolumeThreadTest, DestroyWhileATickWaitsForTheLockEndsWithinASecond) {
    FourViews owner;
    CSetEventVolumeThread thread;
    thread.m_pOwner = &owner;
    ASSERT_TRUE(thread.Start());
    thread.QueueVolume(0, 10);
    // Holding m_lock keeps the running thread's next tick waiting for it, and Destroy must still
    // return quickly.
    EnterCriticalSection(&thread.m_lock);
    Sleep(500);  // a tick is now waiting for the lock
    const DWORD before = GetTickCount();
    thread.Destroy();
    const DWORD took = GetTickCount() - before;
    LeaveCriticalSection(&thread.m_lock);
    // The stop protocol's forced end would come only after a full second.
    EXPECT_LT(took, 900u);
    // Destroy clears the thread handle and drops the queued volume without applying it, so view 0
    // stays untouched.
    EXPECT_EQ(thread.m_hThread, nullptr);
    EXPECT_TRUE(thread.m_pending.empty());
    EXPECT_EQ(owner.views[0]->m_nVolume, -1);
}
