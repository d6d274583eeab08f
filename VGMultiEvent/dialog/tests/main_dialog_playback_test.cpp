/*
 * Drives playback through DialogFixture: button commands, events given to views, view ticks, and
 * rates recorded by scripted players. The tests follow the play state from idle through waiting
 * for events to playing, paused and stopped, along with the events fired to the page. They also
 * cover the shared time taken from the views, the one-at-a-time question for next events, the
 * limits of the rate exponent, and which buttons are usable in each state.
 */
#include "dialog_fixture.h"

#include <gtest/gtest.h>

namespace {

using Events = std::vector<std::string>;

// Views 0..n-1 with events, started by their ticks: playing with their
// scripted players.
void PlayAndStart(DialogFixture& f, std::initializer_list<unsigned int> startSeconds) {
    f.PlayEvents(startSeconds);
    for (int i = 0; i < static_cast<int>(startSeconds.size()); ++i) {
        // Puts the view's time at its event's start in milliseconds; the 1000ull keeps the product
        // in 64 bits, unlike the dialog's own 32-bit product that the wrap case checks.
        f.view(i).m_llViewTime = f.view(i).m_pCurEvent->startTime * 1000ull;
        f.Tick(i);  // starts it
        ASSERT_EQ(CEventView::kPlaying, f.view(i).m_nState.load()) << "view " << i;
        f.Tick(i);  // takes in its first frame, so later ticks change nothing
    }
    // Waits for the rates the starts sent, then clears them so each test sees only the rates its
    // own steps cause.
    ASSERT_TRUE(f.WaitForRates());
    for (int i = 0; i < static_cast<int>(startSeconds.size()); ++i) {
        f.player(i)->rates.clear();
    }
}

}  // namespace

TEST(MainDialogPlaybackTest, PlayAsksForEventsThenPlaysThem) {
    DialogFixture f;
    CMainDialog& dialog = f.dialog();
    f.Command(IDC_PLAY);
    EXPECT_EQ(kWaitingForEvents, dialog.PlayState());
    EXPECT_EQ(Events({"SearchEvent"}), f.events.fired);

    f.GiveEvent(0, 100);
    f.GiveEvent(1, 40);
    f.Command(IDC_PLAY);
    EXPECT_EQ(kPlaying, dialog.PlayState());
    EXPECT_EQ(Events({"SearchEvent"}), f.events.fired);
    // 40 s is the earlier of the two starts, in milliseconds; all four views' threads are enabled,
    // including the two without events.
    EXPECT_EQ(40000u, dialog.GlobalTime());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1, f.view(i).m_pCtrlThread->m_bEnabled.load()) << "view " << i;

    // Play while playing changes nothing.
    f.Command(IDC_PLAY);
    EXPECT_EQ(kPlaying, dialog.PlayState());
    EXPECT_EQ(Events({"SearchEvent"}), f.events.fired);
}

TEST(MainDialogPlaybackTest, PauseFirstSetsEveryViewBackToRateOneThenResumeAndStop) {
    DialogFixture f;
    CMainDialog& dialog = f.dialog();
    PlayAndStart(f, {100, 100, 100, 100});
    // Exponent 2 asks each player for rate 2 x 2 = 4.
    dialog.SendMessage(WM_SET_RATE_EXPONENT, 2);
    ASSERT_TRUE(f.WaitForRates());
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(f.player(i)->rates.empty());
        EXPECT_EQ(4, f.player(i)->rates.back()) << "view " << i;
    }

    f.Command(IDC_PAUSE);
    EXPECT_EQ(kPaused, dialog.PlayState());
    // Pause sets the exponent back to 0, so every player's last rate is 1.
    EXPECT_EQ(0, dialog.RateExponent());
    ASSERT_TRUE(f.WaitForRates());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(1, f.player(i)->rates.back());
        EXPECT_EQ(CMediaPlayer::kPaused, f.player(i)->GetState());
        EXPECT_EQ(0, f.view(i).m_pCtrlThread->m_bEnabled.load());
    }

    f.Command(IDC_PLAY);
    EXPECT_EQ(kPlaying, dialog.PlayState());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CMediaPlayer::kPlaying, f.player(i)->GetState());
        // The player's pause count reads 2 after one pause and one resume.
        EXPECT_EQ(2, f.player(i)->pauses.load());
        EXPECT_EQ(1, f.view(i).m_pCtrlThread->m_bEnabled.load());
    }

    f.Command(IDC_STOP);
    EXPECT_EQ(kStopped, dialog.PlayState());
    EXPECT_EQ(Events({"SearchEvent", "PlayerStoped"}), f.events.fired);
    EXPECT_EQ(L"--:--:--\t  --", f.TimeDisplayText());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CEventView::kIdle, f.view(i).m_nState.load());
        EXPECT_EQ(0, f.view(i).m_pCtrlThread->m_bEnabled.load());
    }
    // A stop while stopped runs again and tells the page again.
    f.Command(IDC_STOP);
    EXPECT_EQ(Events({"SearchEvent", "PlayerStoped", "PlayerStoped"}), f.events.fired);
    EXPECT_EQ(kStopped, dialog.PlayState());
}

TEST(MainDialogPlaybackTest, PlayWithoutEventsStopsTwice) {
    DialogFixture f;
    f.Command(IDC_PLAY);
    f.Command(IDC_PLAY);
    // The play found no time and stopped; the play then completed.
    EXPECT_EQ(Events({"SearchEvent", "PlayerStoped"}), f.events.fired);
    EXPECT_EQ(kPlaying, f.dialog().PlayState());
    // The first timeline tick finds no time again.
    EXPECT_TRUE(PumpUntil([&] { return f.events.Count("PlayerStoped") == 2; }, 2000));
    EXPECT_EQ(kStopped, f.dialog().PlayState());
    PumpFor(100);
    EXPECT_EQ(2, f.events.Count("PlayerStoped"));
}

TEST(MainDialogPlaybackTest, OnlyViewStartingAtSecondZeroStopsAtOnce) {
    DialogFixture f;
    // A start of 0 s never counts toward the shared time, so the only view gives no time and
    // playback stops at once.
    f.PlayEvents({0});
    EXPECT_EQ(Events({"SearchEvent", "PlayerStoped"}), f.events.fired);
}

TEST(MainDialogPlaybackTest, PageThatPlaysAgainFromItsStopHandlerKeepsItsState) {
    DialogFixture f;
    // Plays again only from inside the first PlayerStoped; the count check keeps any later stop
    // from playing again.
    f.events.onEvent = [&](const std::string& name) {
        if (name == "PlayerStoped" && f.events.Count("PlayerStoped") == 1)
            f.Command(IDC_PLAY);
    };
    f.Command(IDC_PLAY);
    f.Command(IDC_PLAY);
    // The handler's Play asked for events again; the play under way does not
    // turn that into playing.
    EXPECT_EQ(Events({"SearchEvent", "PlayerStoped", "SearchEvent"}), f.events.fired);
    EXPECT_EQ(kWaitingForEvents, f.dialog().PlayState());
    // After 150 ms of pumping the state is still waiting and no second stop has been fired.
    PumpFor(150);
    EXPECT_EQ(kWaitingForEvents, f.dialog().PlayState());
    EXPECT_EQ(1, f.events.Count("PlayerStoped"));
}

TEST(MainDialogPlaybackTest, PageThatAnswersInsideSearchEventPlays) {
    DialogFixture f;
    f.events.onEvent = [&](const std::string& name) {
        if (name != "SearchEvent")
            return;
        // Inside the SearchEvent callback the state is already waiting, so the nested Play finds
        // view 3's event and starts; 500 s is 500000 ms.
        EXPECT_EQ(kWaitingForEvents, f.dialog().PlayState());
        f.GiveEvent(3, 500);
        f.Command(IDC_PLAY);
    };
    f.Command(IDC_PLAY);
    EXPECT_EQ(kPlaying, f.dialog().PlayState());
    EXPECT_EQ(500000u, f.dialog().GlobalTime());
    EXPECT_EQ(Events({"SearchEvent"}), f.events.fired);
}

TEST(MainDialogPlaybackTest, SharedTimeIsTheEarliestNonZeroViewTime) {
    struct ViewSetup {
        int state;                // -1: no event
        unsigned start;           // seconds, for a ready view
        unsigned long long time;  // view time, for a playing, stopped or finished view
    };
    struct Case {
        const char* name;
        ViewSetup views[4];
        unsigned long long expected;
    };
    const unsigned long long none = kNoTime;
    // For ready views the time is start x 1000 in 32 bits, so 4294968 x 1000 = 4294968000 wraps
    // past 2^32 = 4294967296 to 704, below 4000000 x 1000 = 4000000000; finished views, state 0
    // and start 0 are left out, and when nothing is left the time is kNoTime and one PlayerStoped
    // fires.
    const Case cases[] = {
        {"ready 100 s and 40 s, playing at 50 s", {{1, 100, 0}, {1, 40, 0}, {2, 0, 50000}, {-1, 0, 0}}, 40000},
        {"the 40 s view finished", {{1, 100, 0}, {4, 0, 40000}, {2, 0, 50000}, {-1, 0, 0}}, 50000},
        {"a stopped view counts", {{3, 0, 7000}, {1, 9, 0}, {-1, 0, 0}, {-1, 0, 0}}, 7000},
        {"start 0 never counts", {{1, 0, 0}, {1, 3, 0}, {-1, 0, 0}, {-1, 0, 0}}, 3000},
        {"the 32-bit product wraps", {{1, 4294968, 0}, {1, 4000000, 0}, {-1, 0, 0}, {-1, 0, 0}}, 704},
        {"nothing: stop", {{1, 0, 0}, {4, 0, 9000}, {0, 0, 5000}, {-1, 0, 0}}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f;
        for (int i = 0; i < 4; ++i) {
            const ViewSetup& v = c.views[i];
            if (v.state == -1)
                continue;
            f.GiveEvent(i, v.start);
            f.view(i).m_nState = v.state;
            // A ready view's time comes from its start, so only the other states are given a view
            // time.
            if (v.state != 1)
                f.view(i).m_llViewTime = v.time;
        }
        f.dialog().UpdateCurrentTime();
        EXPECT_EQ(c.expected, f.dialog().GlobalTime());
        EXPECT_EQ(c.expected == none ? 1 : 0, f.events.Count("PlayerStoped"));
    }
}

TEST(MainDialogPlaybackTest, NextEventInfoAsksOneViewAtATime) {
    DialogFixture f;
    CMainDialog& dialog = f.dialog();
    f.view(3).m_bNeedNext = 1;
    f.view(1).m_bNeedNext = 1;
    int askedView = -2;
    // Captures which view the dialog names at the moment the event fires; starting at -2 keeps an
    // unset value apart from every view index.
    f.events.onEvent = [&](const std::string&) { askedView = dialog.NextEventView(); };

    dialog.RequestNextEvent();
    EXPECT_EQ(Events({"NextEventInfo"}), f.events.fired);
    EXPECT_EQ(1, askedView) << "the lowest view first, flags set before the event";
    dialog.RequestNextEvent();
    EXPECT_EQ(1, f.events.Count("NextEventInfo")) << "no second question before the answer";

    // An answer for another view does not count as the answer.
    dialog.SetEventInfo(FALSE, 3, L"", L"", 0, L"", 0, L"", 0, 0, 0, 0, 0, 0, 0);
    dialog.RequestNextEvent();
    EXPECT_EQ(1, f.events.Count("NextEventInfo"));

    // The answer for view 1 clears its flag and ends the open question; with view 3's flag set
    // again, view 3 is asked next.
    dialog.SetEventInfo(FALSE, 1, L"", L"", 0, L"", 9, L"", 0, 10, 20, 0, 0, 0, 0);
    EXPECT_EQ(0, f.view(1).m_bNeedNext.load());
    f.view(3).m_bNeedNext = 1;
    dialog.RequestNextEvent();
    EXPECT_EQ(2, f.events.Count("NextEventInfo"));
    EXPECT_EQ(3, askedView);

    // Indexes the dialog does not have are ignored.
    dialog.SetEventInfo(TRUE, 4, L"", L"", 0, L"", 9, L"", 0, 10, 20, 0, 0, 0, 0);
    dialog.SetEventInfo(FALSE, 0xFFFFFFFFu, L"", L"", 0, L"", 9, L"", 0, 10, 20, 0, 0, 0, 0);
    // NextEventView stays 3 after both out-of-range answers.
    EXPECT_EQ(3, dialog.NextEventView());
}

TEST(MainDialogPlaybackTest, RateStaysWithinOneEighthAndEight) {
    DialogFixture f;
    CMainDialog& dialog = f.dialog();
    PlayAndStart(f, {605});
    // Each press waits for the rate before the next, as a user would.
    for (int press = 0; press < 5; ++press) {
        f.Command(IDC_FASTER);
        ASSERT_TRUE(f.WaitForRates());
    }
    // Five presses from 0 stop at 3: only three rates, 2, 4 and 8, reach the player, and the
    // presses at the limit send none.
    EXPECT_EQ(3, dialog.RateExponent());
    EXPECT_EQ(std::vector<int>({2, 4, 8}), f.player(0)->rates);
    for (int press = 0; press < 8; ++press) {
        f.Command(IDC_SLOWER);
        ASSERT_TRUE(f.WaitForRates());
    }
    // Eight presses from 3 go down six steps to -3 and add six rates, nine in all, the last -8 for
    // one eighth.
    EXPECT_EQ(-3, dialog.RateExponent());
    EXPECT_EQ(-8, f.player(0)->rates.back());
    EXPECT_EQ(9u, f.player(0)->rates.size());

    struct Case {
        WPARAM sent;
        int exponent;
        int rate;
    };
    // Sent values are clamped to -3 to 3, and the player gets 2 to the power of the exponent's
    // size, negative for a negative exponent: 7 and 31 give 3, while -9 and 0x80000000, a negative
    // 32-bit value, give -3.
    const Case cases[] = {{2, 2, 4},
                          {static_cast<WPARAM>(-2), -2, -4},
                          {7, 3, 8},
                          {static_cast<WPARAM>(-9), -3, -8},
                          {0x80000000u, -3, -8},
                          {31, 3, 8},
                          {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exponent);
        dialog.SendMessage(WM_SET_RATE_EXPONENT, c.sent);
        EXPECT_EQ(c.exponent, dialog.RateExponent());
        ASSERT_TRUE(f.WaitForRates());
        EXPECT_EQ(c.rate, f.player(0)->rates.back());
    }

    // The display shows the rate when its second next changes.
    dialog.SendMessage(WM_SET_RATE_EXPONENT, static_cast<WPARAM>(-2));
    // 606000 ms is 606 s, shown as 00:10:06, one second past the 605 s start, so the display is
    // rewritten and shows x1/4 for exponent -2.
    f.view(0).m_llViewTime = 606000;
    dialog.UpdateCurrentTime();
    EXPECT_EQ(L"00:10:06 x1/4", f.TimeDisplayText());
}

TEST(MainDialogPlaybackTest, ButtonsFollowThePlayState) {
    DialogFixture f;
    struct Row {
        const char* step;
        bool play, pause, stop, faster;
    };
    // Play and pause are checked by visibility and the others by enabled state; faster and slower
    // are expected to match each other in every row.
    auto expect = [&](const Row& r) {
        SCOPED_TRACE(r.step);
        EXPECT_EQ(r.play, f.Visible(IDC_PLAY));
        EXPECT_EQ(r.pause, f.Visible(IDC_PAUSE));
        EXPECT_EQ(r.stop, f.Enabled(IDC_STOP));
        EXPECT_EQ(r.faster, f.Enabled(IDC_FASTER));
        EXPECT_EQ(r.faster, f.Enabled(IDC_SLOWER));
    };
    expect({"idle", true, false, false, false});
    f.Command(IDC_PLAY);
    expect({"waiting", true, false, false, false});
    f.GiveEvent(0, 100);
    f.Command(IDC_PLAY);
    // Stop is still disabled right after playing starts.
    expect({"playing", false, true, false, true});
    f.Command(IDC_PAUSE);
    expect({"paused", true, false, false, false});
    f.Command(IDC_PLAY);
    expect({"resumed", false, true, false, true});
    f.Command(IDC_STOP);
    expect({"stopped", true, false, false, false});
    EXPECT_FALSE(f.Enabled(IDC_SNAPSHOT));
    EXPECT_FALSE(f.Enabled(IDC_ZOOM_IN));
    EXPECT_FALSE(f.Enabled(IDC_VOLUME_UP));
}

TEST(MainDialogPlaybackTest, StopBecomesUsableTwoSecondsAfterPlayingStarts) {
    DialogFixture f;
    f.PlayEvents({100});
    // GetTickCount differences use unsigned DWORD arithmetic, so they stay correct across the
    // counter's wrap.
    const DWORD start = GetTickCount();
    EXPECT_FALSE(f.Enabled(IDC_STOP));
    // Pumps messages for about 1900 ms; Stop must still be disabled then.
    PumpUntil([&] { return GetTickCount() - start >= 1900; }, 1900);
    EXPECT_FALSE(f.Enabled(IDC_STOP)) << "after " << GetTickCount() - start << " ms";
    // Soon after the two seconds; a busy machine's timers come late.
    EXPECT_TRUE(PumpUntil([&] { return f.Enabled(IDC_STOP); }, 8000));
    // Stop must become usable within 9900 ms of the start, which allows for late timers.
    EXPECT_LT(GetTickCount() - start, 9900u);
    EXPECT_EQ(kPlaying, f.dialog().PlayState());
}
