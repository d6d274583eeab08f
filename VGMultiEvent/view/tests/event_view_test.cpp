/*
 * Tests CEventView against scripted players from a ScriptedFactory, whose journal records each
 * player call as a string. Each test compares those calls and the view's fields after ticks it
 * drives itself. The fixture places the view in one off-screen parent, stops its tick thread and
 * sets m_bEnabled, so OnThreadTimer runs only when a test calls it. Give hands over event fields.
 * Start gives the event, syncs to its start time and ticks once into kPlaying, then empties the
 * journal. The last tests run the real tick thread to check destroy timing and the enable flag.
 */
#include "event_view.h"
#include "scripted_player.h"

#include "mfc/wnd.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Caption height in pixels, taken off the top of the picture area.
constexpr int kCaption = 20;
// Left, top, right, bottom of the view in the parent: 160 wide and 120 high.
constexpr RECT kPlace = {20, 40, 180, 160};
constexpr unsigned kStart = 1000;  // seconds
// 1,000,000 ms, the time a tick must reach before the default event starts.
constexpr unsigned long long kStartMs = kStart * 1000ull;

// One visible window for the whole program (taking top-level windows down
// costs Wine time), off the screen: nothing here reads the screen, and other
// test programs that do may run beside this one.
CWnd& Parent() {
    // Made once on first use and never deleted, so every test shares the same window.
    static CWnd* parent = [] {
        auto* wnd = new CWnd;
        wnd->CreateEx(0, L"views", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(-2000, -2000, -1600, -1700), nullptr,
                      0);
        return wnd;
    }();
    return *parent;
}

// Defaults: a motion-JPEG event (media type 0) with id 7, running 60 s over 300 frames and
// starting at frame 12.
struct EventFields {
    unsigned mediaType = 0;
    unsigned eventID = 7;
    unsigned startTime = kStart;
    unsigned endTime = kStart + 60;
    unsigned frameCount = 300;
    int hasAudio = 0;
    const wchar_t* cookie = L"abc123";
    const wchar_t* ip = L"192.168.1.5";
    unsigned startFrame = 12;
};

class EventViewTest : public ::testing::Test {
protected:
    // The view in the parent with its tick thread stopped and enabled: the
    // test calls the ticks itself.
    void Place(int caption = 0) {
        ASSERT_TRUE(view.Init(&Parent(), caption, kPlace.left, kPlace.top, kPlace.right, kPlace.bottom));
        // With the thread stopped, ticks happen only where a test calls OnThreadTimer.
        view.m_pCtrlThread->Destroy();
        view.m_pCtrlThread->m_bEnabled = 1;
        // Drops whatever Init recorded, so each test sees only its own calls.
        factory.journal.Take();
    }

    void Give(BOOL current, const EventFields& e) {
        // 99 appears as the timestamp in the motion-JPEG URL, and 8080 as the port in the MPEG-4
        // URL.
        ASSERT_TRUE(view.SetEventInfo(current, L"Gate", e.ip, 8080, e.cookie, e.eventID, L"Motion", e.startFrame,
                                      e.startTime, e.endTime, e.frameCount, 99, e.mediaType, e.hasAudio));
    }

    // The current event given and started by a tick at its start.
    void Start(const EventFields& e) {
        Give(1, e);
        // The cast keeps the time to 32 bits; 1000 s gives 1,000,000 ms.
        view.SyncToTime(static_cast<unsigned int>(e.startTime * 1000u), 1);
        view.OnThreadTimer();
        ASSERT_EQ(view.m_nState, CEventView::kPlaying);
        factory.journal.Take();
    }

    std::vector<std::string> Calls() { return factory.journal.Take(); }

    ScriptedFactory factory;
    CEventView view{0, &factory};
};

}  // namespace

// The rates form one ladder …, -4, -2, 1, 2, 4, …, and k moves along it by whole steps. Example:
// rate 4 with k = -3 has an exponent of 2 - 3 = -1, which gives -(1 << 1) = -2. Rate 3 with k = -1
// has an exponent of about 0.585, which truncates to 0 and gives 1. Rate 0 is first taken as 1.
TEST(ScaleRateTest, MovesTheRateByPowersOfTwo) {
    struct Case {
        int rate, k, expected;
    };
    const Case cases[] = {
        {1, -1, -2}, {4, -3, -2}, {-2, -1, -4}, {2, -1, 1}, {1, 0, 1}, {1, 2, 4},
        {-8, 1, -4}, {-4, 2, 1},  {3, -1, 1},   {-3, 1, 1}, {0, 1, 2}, {2, -5, -16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleRate(c.rate, c.k), c.expected) << "rate " << c.rate << " k " << c.k;
}

TEST_F(EventViewTest, StartsOnTheFirstTickAtItsStartAndNotBefore) {
    struct Case {
        const char* name;
        unsigned mediaType;
        long long offsetMs;
        int state;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"motion JPEG one ms early", 0, -1, CEventView::kReady, {}},
        {"motion JPEG at the start",
         0,
         0,
         CEventView::kPlaying,
         {"mjpeg.SetRect shown", "mpeg4.SetRect hidden", "mjpeg.SetSource 7", "mjpeg.Play"}},
        {"MPEG-4 one ms early", 1, -1, CEventView::kReady, {}},
        {"MPEG-4 at the start",
         1,
         0,
         CEventView::kPlaying,
         {"mpeg4.SetRect shown", "mjpeg.SetRect hidden", "mpeg4.SetSource 7", "mpeg4.Play"}},
        {"MPEG-4 past the start",
         1,
         2500,
         CEventView::kPlaying,
         {"mpeg4.SetRect shown", "mjpeg.SetRect hidden", "mpeg4.SetSource 7", "mpeg4.Play"}},
    };
    Place();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over from a stopped view, so the previous case's player and event do
        // not leak in.
        view.StopEvent();
        EventFields e;
        e.mediaType = c.mediaType;
        Give(1, e);
        view.SyncToTime(kStartMs + c.offsetMs, 1);
        // Drops what Give and SyncToTime recorded, so only the tick's calls are compared.
        Calls();
        view.OnThreadTimer();
        EXPECT_EQ(view.m_nState, c.state);
        // On a start, the chosen player is shown before the other is hidden, and its source is set
        // before Play.
        EXPECT_THAT(Calls(), ElementsAreArray(c.calls));
    }
}

TEST_F(EventViewTest, PicturesGoToThePictureAreaBelowTheCaption) {
    Place(kCaption);
    Start({});
    // The picture's top is 40 + 20 = 60, while its bottom stays at 160.
    EXPECT_EQ(factory.mjpeg->m_rect.top, kPlace.top + kCaption);
    EXPECT_EQ(factory.mjpeg->m_rect.bottom, kPlace.bottom);
    // The hidden MPEG-4 player gets an empty rectangle.
    EXPECT_EQ(factory.mpeg4->m_rect.left, factory.mpeg4->m_rect.right);
    EXPECT_EQ(view.m_pCurEvent->width, kPlace.right - kPlace.left);
    // The event records the picture size: 160 wide and 120 - 20 = 100 high.
    EXPECT_EQ(view.m_pCurEvent->height, kPlace.bottom - kPlace.top - kCaption);
}

TEST_F(EventViewTest, StreamUrlsAreByteExact) {
    struct Case {
        const char* name;
        unsigned mediaType;
        const wchar_t* cookie;
        const wchar_t* url;
    };
    // The motion-JPEG URL is relative, and the MPEG-4 one carries the address and port. Cookies
    // are percent-encoded: a space becomes %20, & becomes %26, = becomes %3D, a non-ASCII letter
    // becomes its UTF-8 bytes, and - _ . ~ are kept.
    const Case cases[] = {
        {"motion JPEG", 0, L"abc123",
         L"surveillance/cgi/player_src.cgi?eventid=7&framestart=12&timestamp=99&playrate=1&checkpgid=0"
         L"&cookie_cms=abc123&isCrossSite=0&changerate=1"},
        {"MPEG-4", 1, L"abc123",
         L"http://192.168.1.5:8080/surveillance/cgi/event.cgi?action=eventStream&eventId=7&cookie=abc123"
         L"&isCrossSite=0"},
        {"a cookie cannot add query keys", 0, L"a b&rate=8",
         L"surveillance/cgi/player_src.cgi?eventid=7&framestart=12&timestamp=99&playrate=1&checkpgid=0"
         L"&cookie_cms=a%20b%26rate%3D8&isCrossSite=0&changerate=1"},
        {"non-ASCII cookie as UTF-8", 1, L"\u00e9-_.~",
         L"http://192.168.1.5:8080/surveillance/cgi/event.cgi?action=eventStream&eventId=7&cookie=%C3%A9-_.~"
         L"&isCrossSite=0"},
    };
    Place();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.StopEvent();
        EventFields e;
        e.mediaType = c.mediaType;
        e.cookie = c.cookie;
        Start(e);
        EXPECT_EQ(std::wstring(view.m_pCurEvent->url), std::wstring(c.url));
    }
}

TEST_F(EventViewTest, ValuesThatWouldBendTheUrlNeverStart) {
    struct Case {
        const char* name;
        unsigned mediaType;
        const wchar_t* cookie;
        const wchar_t* ip;
    };
    const Case cases[] = {
        {"line break in the cookie", 0, L"abc\r\nHost: x", L"192.168.1.5"},
        {"path in the address", 1, L"abc", L"evil.example/x?"},
        {"user in the address", 1, L"abc", L"me@evil.example"},
        {"no address", 1, L"abc", L""},
    };
    Place();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventFields e;
        e.mediaType = c.mediaType;
        e.cookie = c.cookie;
        e.ip = c.ip;
        Give(1, e);
        view.SyncToTime(kStartMs, 1);
        view.OnThreadTimer();
        EXPECT_EQ(view.m_nState, CEventView::kReady);
        // Checks every recorded call, not just the last one, so a Play anywhere in the tick fails
        // the case.
        for (const std::string& call : Calls())
            EXPECT_EQ(call.find("Play"), std::string::npos) << call;
    }
}

TEST_F(EventViewTest, MediaTypeTwoNeverStartsAndIsTriedEveryTick) {
    Place();
    EventFields e;
    e.mediaType = 2;
    Give(1, e);
    view.SyncToTime(kStartMs, 1);
    // Each of three ticks leaves the view kReady with an empty journal, so the unknown type
    // reaches no player.
    for (int tick = 0; tick < 3; ++tick) {
        view.OnThreadTimer();
        EXPECT_EQ(view.m_nState, CEventView::kReady);
        EXPECT_THAT(Calls(), IsEmpty());
    }
}

TEST_F(EventViewTest, AFailedStartStopsThePlayerAndIsTriedAgain) {
    Place();
    // The scripted motion-JPEG player now refuses Play.
    factory.mjpeg->m_bPlayResult = 0;
    Give(1, {});
    view.SyncToTime(kStartMs, 1);
    const std::vector<std::string> attempt = {"mjpeg.SetRect shown", "mpeg4.SetRect hidden", "mjpeg.SetSource 7",
                                              "mjpeg.Play",          "mjpeg.Stop",           "mjpeg.SetRect hidden",
                                              "mjpeg.SetSource none"};
    // Both ticks record the same full attempt: Play, then Stop, hide and source cleared. So a
    // failed start leaves nothing behind and the next tick starts over.
    for (int tick = 0; tick < 2; ++tick) {
        view.OnThreadTimer();
        EXPECT_EQ(view.m_nState, CEventView::kReady);
        EXPECT_THAT(Calls(), ElementsAreArray(attempt));
    }
    EXPECT_EQ(view.m_pActivePlayer, nullptr);
}

TEST_F(EventViewTest, EventInformationWithoutAnEvent) {
    Place();
    Give(1, {});
    view.m_bNeedNext = 1;
    CEventInfo* current = view.m_pCurEvent;
    EventFields none;
    // An event id of 0 passes a time but no event.
    none.eventID = 0;
    none.startTime = 5000000;  // 5,000,000,000 ms wraps at 32 bits
    Give(1, none);
    // 5,000,000,000 - 4,294,967,296 = 705,032,704 ms: the view time wraps at 32 bits.
    EXPECT_EQ(view.m_llViewTime, 5000000000ull % 4294967296ull);
    EXPECT_EQ(view.m_pCurEvent, current);
    // Given as current, the empty record leaves both the current event and the need-next flag
    // alone.
    EXPECT_EQ(view.m_bNeedNext, 1);
    Give(0, none);
    // Given as next, the empty record clears need-next and stores no next event.
    EXPECT_EQ(view.m_bNeedNext, 0);
    EXPECT_EQ(view.m_pNextEvent, nullptr);
    EXPECT_EQ(view.m_pCurEvent, current);
}

TEST_F(EventViewTest, FormatTimeLabelMovesTheViewTime) {
    struct Case {
        const char* name;
        unsigned startTime, endTime, frameCount;
        int frame;
        unsigned long long viewTime;
    };
    // Traced with a 60 s span. Frame 7: 7 × 60 = 420, and 420000 / 300 = 1400 ms. Frame 5: 300
    // divides evenly to 1000 ms, then drops a second to 0. Frame 300: 60000 - 1000 = 59000 ms.
    // With no frame count, the offset is the whole 60000 ms. With end equal to start, the offset
    // is 0 and below 1000, so nothing is taken off. With 0xFFFFFFFF frames, 60,000,000 /
    // 4,294,967,295 rounds down to 0.
    const Case cases[] = {
        {"frame 7 of 300 over a minute", 1000, 1060, 300, 7, 1001400},
        {"frame 5 ends a whole second: one second less", 1000, 1060, 300, 5, 1000000},
        {"frame 0", 1000, 1060, 300, 0, 1000000},
        {"last frame", 1000, 1060, 300, 300, 1059000},
        {"no frame count: the end", 1000, 1060, 0, 5, 1060000},
        {"end equal to start never wraps", 1000, 1000, 300, 5, 1000000},
        {"unknown frame count", 1000, 1060, 0xFFFFFFFFu, 1000, 1000000},
    };
    Place();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventFields e;
        e.startTime = c.startTime;
        e.endTime = c.endTime;
        e.frameCount = c.frameCount;
        Give(1, e);
        view.FormatTimeLabel(c.frame);
        EXPECT_EQ(view.m_llViewTime, c.viewTime);
    }
}

TEST_F(EventViewTest, FormatTimeLabelShowsLeadAndRate) {
    Place();
    // Without an event the label shows dashes, but the rate is still appended.
    EXPECT_EQ(std::wstring(view.FormatTimeLabel(3)), L"--:--:-- x1");
    Give(1, {});
    view.m_llLead = 1500;
    view.m_nRate = 2;
    // A lead of 1500 ms shows as seconds to three places.
    EXPECT_EQ(std::wstring(view.FormatTimeLabel(3)), L"1.500 x2");
    EXPECT_EQ(std::wstring(view.FormatTimeLabel(-1)), L"--:--:-- x2");
    view.m_nRate = -4;
    view.m_llLead = 0;
    // A negative rate is printed with its sign.
    EXPECT_EQ(std::wstring(view.FormatTimeLabel(0)), L"0.000 x-4");
}

TEST_F(EventViewTest, SyncToTimeSlowsAViewThatRunsAhead) {
    struct Case {
        const char* name;
        long long lead;
        int rate, sharedRate, expectedRate;
    };
    // Traced: 1200 ms at rate 1 uses a 500 ms step, so k = 2 and ScaleRate(1, -2) = -4. 4000 ms at
    // rate 2 uses a 1000 ms step, so k = 4 and the exponent 1 - 4 gives -8. 499 ms gives k = 0
    // with a non-zero lead, so nothing changes. 100000 ms caps k at 5, giving -32. At 600 ms with
    // rate 1 below a shared rate of 2, no slowdown is asked for.
    const Case cases[] = {
        {"1200 ms ahead at rate 1", 1200, 1, 1, -4},
        {"4000 ms ahead at rate 2", 4000, 2, 2, -8},
        {"under one step", 499, 1, 1, 1},
        {"far ahead: at most five halvings", 100000, 1, 1, -32},
        {"caught up: back to the shared rate", 0, -4, 1, 1},
        {"ahead but already slower than shared", 600, 1, 2, 1},
        {"caught up at the shared rate", 0, 2, 2, 2},
    };
    Place();
    Start({});
    const unsigned long long shared = 5000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.m_nRate = c.rate;
        view.m_llViewTime = shared + c.lead;
        view.SyncToTime(shared, c.sharedRate);
        EXPECT_EQ(view.m_nRate, c.expectedRate);
        // m_llLead records every lead, including when the rate stays.
        EXPECT_EQ(view.m_llLead, c.lead);
    }
}

TEST_F(EventViewTest, SyncToTimeKeepsAViewThatDoesNotPlayOnTheSharedTime) {
    Place();
    Give(1, {});
    // A view that is not playing takes the shared time as its own and asks for no rate.
    view.SyncToTime(123456, 4);
    EXPECT_EQ(view.m_llViewTime, 123456u);
    EXPECT_EQ(view.m_nRate, 1);
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(EventViewTest, ZoomRateAndPanReachOnlyAPlayingPlayer) {
    Place();
    Give(1, {});
    // With no player running, the stored zoom of 1 comes back unchanged.
    EXPECT_EQ(view.SetZoom(5), 1);
    EXPECT_FALSE(view.SetRate(4));
    EXPECT_FALSE(view.Pan(3, 4));
    EXPECT_THAT(Calls(), IsEmpty());

    Start({});
    struct Case {
        int level, stored;
    };
    // Levels are clamped to 1..30: 0 and -3 store 1, and 31 stores 30.
    for (const Case& c : {Case{0, 1}, Case{31, 30}, Case{7, 7}, Case{-3, 1}}) {
        EXPECT_EQ(view.SetZoom(c.level), c.stored);
        EXPECT_THAT(Calls(), ElementsAre("mjpeg.SetZoom " + std::to_string(c.stored)));
    }
    EXPECT_TRUE(view.Pan(3, -4));
    // A rate of 0 is asked for as 1.
    EXPECT_TRUE(view.SetRate(0));
    EXPECT_TRUE(view.SetRate(4));
    EXPECT_EQ(view.m_nRate, 4);
    // The scripted player now refuses rates, so the stored rate stays at 4.
    factory.mjpeg->m_bRateResult = 0;
    EXPECT_FALSE(view.SetRate(-2));
    EXPECT_EQ(view.m_nRate, 4);
    EXPECT_THAT(Calls(), ElementsAre("mjpeg.Pan 3 -4", "mjpeg.SetRate 1", "mjpeg.SetRate 4", "mjpeg.SetRate -2"));
}

TEST_F(EventViewTest, AStartResetsZoomAndRate) {
    Place();
    Start({});
    view.SetZoom(9);
    view.SetRate(4);
    // StopEvent alone resets the zoom to 1 and leaves the view kStopped.
    view.StopEvent();
    EXPECT_EQ(view.m_nZoom, 1);
    EXPECT_EQ(view.m_nState, CEventView::kStopped);
    // Forced back to kReady so the next tick restarts the event from its start state.
    view.m_nState = CEventView::kReady;
    view.OnThreadTimer();
    EXPECT_EQ(view.m_nRate, 1);
    EXPECT_EQ(view.m_nZoom, 1);
}

TEST_F(EventViewTest, ProgressSeeksToTheStartFrameAndShowsTheLead) {
    Place(kCaption);
    Start({});
    // A position of 3 is before start frame 12, so the tick seeks there.
    factory.mjpeg->m_nPosition = 3;
    view.OnThreadTimer();
    EXPECT_THAT(Calls(), ElementsAre("mjpeg.Seek 12"));
    factory.mjpeg->m_nPosition = 151;
    view.OnThreadTimer();
    EXPECT_EQ(view.m_nLastFrame, 151);
    // Frame 151: 151 × 60 = 9060, and 9060000 / 300 = 30200 ms past the start. 9060 % 300 is 60,
    // so no second is taken off.
    EXPECT_EQ(view.m_llViewTime, kStartMs + 30200);
    // The lead is still 0, since no SyncToTime ran while the view played.
    EXPECT_EQ(std::wstring(view.m_timeLabel.GetText()), L"0.000 x1");
    EXPECT_EQ(std::wstring(view.m_titleLabel.GetText()), L"Gate");
}

TEST_F(EventViewTest, TheEndPromotesTheNextEvent) {
    Place(kCaption);
    Start({});
    EventFields next;
    next.eventID = 8;
    next.mediaType = 1;
    // Event 8 on MPEG-4 waits as the next event.
    Give(0, next);
    factory.mjpeg->m_nPosition = 20;
    // A stopped player at the end marks the current event finished.
    factory.mjpeg->m_nState = CMediaPlayer::kStopped;
    view.OnThreadTimer();
    // The next event becomes current but waits for the view's time, so the state is kReady rather
    // than kPlaying.
    EXPECT_EQ(view.m_nState, CEventView::kReady);
    EXPECT_EQ(view.m_bNeedNext, 1);
    ASSERT_NE(view.m_pCurEvent, nullptr);
    EXPECT_EQ(view.m_pCurEvent->eventID, 8);
    EXPECT_EQ(view.m_pNextEvent, nullptr);
    EXPECT_EQ(view.m_nLastFrame, -1);
    EXPECT_EQ(view.m_pCtrlThread->m_bEnabled, 1);
    // The player let go of the ended event's record before it was freed.
    EXPECT_EQ(factory.mjpeg->m_pSource->eventID, 0);
    EXPECT_THAT(Calls(), ElementsAre("mjpeg.Stop", "mjpeg.SetRect hidden", "mjpeg.SetSource none"));
    EXPECT_EQ(std::wstring(view.m_timeLabel.GetText()), L"--:--:-- x1");
    // The next event starts as soon as the view's time reaches it.
    view.SyncToTime(kStartMs, 1);
    view.OnThreadTimer();
    EXPECT_EQ(view.m_nState, CEventView::kPlaying);
    EXPECT_EQ(view.m_pActivePlayer, factory.mpeg4);
}

TEST_F(EventViewTest, TheEndWithoutANextEventFinishesTheList) {
    Place();
    Start({});
    factory.mjpeg->m_nState = CMediaPlayer::kStopped;
    view.OnThreadTimer();
    // With nothing queued, the view finishes its list and clears its tick flag, so no further tick
    // runs on it.
    EXPECT_EQ(view.m_nState, CEventView::kListFinished);
    EXPECT_EQ(view.m_pCurEvent, nullptr);
    EXPECT_EQ(view.m_pCtrlThread->m_bEnabled, 0);
    EXPECT_EQ(view.m_bNeedNext, 0);
}

TEST_F(EventViewTest, APauseNeverEndsTheEvent) {
    Place();
    Start({});
    // The dialog clears the tick before it pauses; a tick that was already
    // past its own test finds the player paused.
    view.m_pCtrlThread->m_bEnabled = 0;
    factory.mjpeg->Pause();
    view.OnThreadTimer();
    EXPECT_EQ(view.m_nState, CEventView::kPlaying);
    EXPECT_NE(view.m_pCurEvent, nullptr);
    EXPECT_EQ(view.m_pActivePlayer, factory.mjpeg);
}

TEST_F(EventViewTest, ANewCurrentEventStopsThePlayerThatReadsTheOldOne) {
    struct Case {
        const char* name;
        unsigned newType;
    };
    for (const Case& c : {Case{"other media type", 1}, Case{"same media type", 0}}) {
        SCOPED_TRACE(c.name);
        // Each case re-initialises and restarts the view, so the second case does not inherit the
        // first one's stopped player.
        Place();
        Start({});
        EventFields e;
        e.eventID = 9;
        e.mediaType = c.newType;
        Give(1, e);
        // The old player is stopped even when the new event uses the same media type.
        EXPECT_THAT(Calls(), ElementsAre("mjpeg.Stop", "mjpeg.SetRect hidden", "mjpeg.SetSource none"));
        EXPECT_EQ(factory.mjpeg->m_pSource->eventID, 0);
        EXPECT_EQ(view.m_pActivePlayer, nullptr);
        EXPECT_EQ(view.m_nState, CEventView::kReady);
        EXPECT_EQ(view.m_pCurEvent->eventID, 9);
    }
}

TEST_F(EventViewTest, VolumeReachesOnlyAPlayingEventWithSound) {
    Place();
    EventFields silent;
    Start(silent);
    // Without sound nothing reaches the player, but the volume is kept for later events.
    EXPECT_FALSE(view.SetVolume(60));
    EXPECT_EQ(view.m_nVolume, 60);
    view.StopEvent();

    EventFields loud;
    loud.hasAudio = 1;
    Give(1, loud);
    view.SyncToTime(kStartMs, 1);
    Calls();
    view.OnThreadTimer();
    // The start applies the stored volume right after Play: unmute, then 60.
    EXPECT_THAT(Calls(), ElementsAre("mjpeg.SetRect shown", "mpeg4.SetRect hidden", "mjpeg.SetSource 7", "mjpeg.Play",
                                     "mjpeg.SetMute 0", "mjpeg.SetVolume 60"));
    EXPECT_TRUE(view.SetVolume(0));
    // A volume of 0 mutes first, then sets the level.
    EXPECT_THAT(Calls(), ElementsAre("mjpeg.SetMute 1", "mjpeg.SetVolume 0"));
}

TEST_F(EventViewTest, ClearEventsEmptiesTheView) {
    Place(kCaption);
    Start({});
    // A next event is queued too, so ClearEvents must drop both records.
    Give(0, {});
    view.StopEvent();
    view.ClearEvents();
    EXPECT_EQ(view.m_nState, CEventView::kIdle);
    EXPECT_EQ(view.m_pCurEvent, nullptr);
    EXPECT_EQ(view.m_pNextEvent, nullptr);
    EXPECT_EQ(view.m_llViewTime, 0u);
    EXPECT_EQ(view.m_nRate, 1);
    EXPECT_EQ(std::wstring(view.m_titleLabel.GetText()), L"");
    EXPECT_EQ(std::wstring(view.m_timeLabel.GetText()), L"--:--:-- x1");
}

TEST_F(EventViewTest, ViewsWithoutEitherPlayerAreNotMade) {
    // The scripted factory now refuses to make players, so Init cannot get both of them.
    factory.m_bRefuse = true;
    EXPECT_FALSE(view.Init(&Parent(), 0, kPlace.left, kPlace.top, kPlace.right, kPlace.bottom));
    EXPECT_EQ(view.m_pMjpegPlayer, nullptr);
    EXPECT_EQ(view.m_pMpeg4Player, nullptr);
    // The only call recorded is the MPEG-4 player's deletion, so the player that was made is freed
    // when Init fails.
    EXPECT_THAT(Calls(), ElementsAre("mpeg4.deleted"));
}

TEST_F(EventViewTest, DrawFrameDrawsThePictureAreaAndTheBorder) {
    struct Case {
        const char* name;
        int selected, showBorder;
        COLORREF border;
        int showBorderAfter;
    };
    const COLORREF white = RGB(255, 255, 255);
    // Selected draws its colour even with the border flag off, and keeps the flag at 0. Plain with
    // the flag off draws nothing this time and sets the flag back to 1.
    const Case cases[] = {
        {"selected", 1, 1, 0x0080FF, 1},
        {"selected with the border left out", 1, 0, 0x0080FF, 0},
        {"plain", 0, 1, 0xC8C8C8, 1},
        {"plain with the border left out once", 0, 0, white, 1},
    };
    Place(kCaption);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // A 400 × 300 memory bitmap covers the place with margin, so the pixels are read from memory,
    // not from the screen.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all = {0, 0, 400, 300};
    const int midY = (kPlace.top + kPlace.bottom) / 2;
    const int midX = (kPlace.left + kPlace.right) / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        view.m_bSelected = c.selected;
        view.m_bShowBorder = c.showBorder;
        view.DrawFrame(dc);
        // The border lies 2 pixels outside the place on each side, and 5 pixels out stays white.
        EXPECT_EQ(GetPixel(dc, kPlace.left - 2, midY), c.border);
        EXPECT_EQ(GetPixel(dc, kPlace.right + 2, midY), c.border);
        EXPECT_EQ(GetPixel(dc, midX, kPlace.top - 2), c.border);
        EXPECT_EQ(GetPixel(dc, kPlace.left - 5, midY), white);
        // An idle picture area is filled black.
        EXPECT_EQ(GetPixel(dc, midX, midY), RGB(0, 0, 0));
        // The caption strip is the labels', not the picture's.
        EXPECT_EQ(GetPixel(dc, midX, kPlace.top + kCaption / 2), white);
        EXPECT_EQ(view.m_bShowBorder, c.showBorderAfter);
    }
    // A playing view leaves its picture to its player.
    Start({});
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    view.DrawFrame(dc);
    // When playing, the only call is the player's Draw, and the view paints nothing over the
    // centre.
    EXPECT_THAT(Calls(), ElementsAre("mjpeg.Draw"));
    EXPECT_EQ(GetPixel(dc, midX, midY), white);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

namespace {

struct LockHolder {
    CEventView* view;
    HANDLE held;
};

// Signals once it holds the view lock, then keeps it for 900 ms.
DWORD WINAPI HoldLockFor900Ms(void* parameter) {
    auto* holder = static_cast<LockHolder*>(parameter);
    holder->view->LockView();
    SetEvent(holder->held);
    Sleep(900);
    holder->view->UnlockView();
    return 0;
}

}  // namespace

TEST_F(EventViewTest, DestroyWhileATickWaitsForTheLockEndsTheTickNormally) {
    // Unlike Place, this keeps the real tick thread running.
    ASSERT_TRUE(view.Init(&Parent(), 0, kPlace.left, kPlace.top, kPlace.right, kPlace.bottom));
    Give(1, {});
    view.SyncToTime(kStartMs, 1);
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    LockHolder holder{&view, held};
    HANDLE thread = CreateThread(nullptr, 0, &HoldLockFor900Ms, &holder, 0, nullptr);
    WaitForSingleObject(held, INFINITE);
    Calls();
    // Only now may the running tick thread act, and the lock is already held.
    view.m_pCtrlThread->m_bEnabled = 1;
    Sleep(400);  // the tick is now waiting for the lock
    const DWORD before = GetTickCount();
    view.DestroyPlayers();
    const DWORD took = GetTickCount() - before;
    // The holder lets go about 500 ms after DestroyPlayers begins. Staying under 1000 ms allows
    // that wait but not a much longer one.
    EXPECT_LT(took, 1000u);
    // The tick got the lock, started the event and then ended by itself.
    const std::vector<std::string> calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "mjpeg.Play"), calls.end());
    EXPECT_EQ(view.m_pCtrlThread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(held);
}

TEST_F(EventViewTest, TheTickThreadStartsTheEventOnlyWhileEnabled) {
    ASSERT_TRUE(view.Init(&Parent(), 0, kPlace.left, kPlace.top, kPlace.right, kPlace.bottom));
    Give(1, {});
    view.SyncToTime(kStartMs, 1);
    // By the test's timing, two ticks pass; a fresh Init leaves the flag clear, so the event does
    // not start.
    Sleep(700);  // two ticks' time
    EXPECT_EQ(view.m_nState, CEventView::kReady);
    view.m_pCtrlThread->m_bEnabled = 1;
    // Polls for up to 1000 ms in 20 ms steps for a tick to start the event.
    for (int waited = 0; waited < 1000 && view.m_nState != CEventView::kPlaying; waited += 20)
        Sleep(20);
    EXPECT_EQ(view.m_nState, CEventView::kPlaying);
    // Stops the thread before the fixture's view goes.
    view.m_pCtrlThread->Destroy();
}
