// A view with the real MPEG-4 player plays events from the stand-in web
// server, driven only by its own tick thread: the url it builds reaches the
// server, the player plays to the stream's end, the tick sees the end and
// the next event starts.
#include "event_view.h"
#include "message_pump.h"
#include "scripted_player.h"
#include "test_server.h"

#include "mfc/wnd.h"
#include "player/mpeg4_player.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// The real MPEG-4 player beside a scripted motion-JPEG one.
class Mpeg4Factory : public ScriptedFactory {
public:
    CMediaPlayer* MakeMpeg4Player() override { return new (std::nothrow) CMpeg4Player; }
};

int CurrentEventId(CEventView& view) {
    view.LockView();
    const int id = view.m_pCurEvent ? view.m_pCurEvent->eventID : 0;
    view.UnlockView();
    return id;
}

}  // namespace

TEST(ViewPlayingTest, AnMpeg4EventPlaysToItsEndAndTheNextOneStarts) {
    // Off the screen: other test programs beside this one read theirs.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"view", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(-2000, -2000, -1800, -1840),
                                nullptr, 0));
    Mpeg4Factory factory;
    {
        CEventView view(0, &factory);
        ASSERT_TRUE(view.Init(&parent, 20, 10, 10, 170, 150));
        const int port = test_server::Port();
        // The server's event streams last five seconds at ten pictures a second.
        view.SetEventInfo(1, L"Door", L"127.0.0.1", port, L"s3cret", 9, L"Motion", 0, 1000, 1005, 50, 0, 1, 0);
        view.SetEventInfo(0, L"Door", L"127.0.0.1", port, L"s3cret", 10, L"Motion", 0, 1005, 1010, 50, 0, 1, 0);
        view.SyncToTime(1000000, 1);
        view.m_pCtrlThread->m_bEnabled = 1;

        ASSERT_TRUE(PumpUntil([&] { return view.m_nState == CEventView::kPlaying; }, 5000));
        EXPECT_EQ(view.m_pActivePlayer, view.m_pMpeg4Player);
        EXPECT_TRUE(PumpUntil([&] { return view.m_llViewTime > 1001000u; }, 8000))
            << "the tick follows the player's position";
        ASSERT_TRUE(PumpUntil([&] { return view.m_bNeedNext == 1; }, 15000)) << "the end was not seen";
        EXPECT_EQ(view.m_nState, CEventView::kReady);
        // The dialog keeps a view that does not play on the shared time.
        view.SyncToTime(1005000, 1);
        EXPECT_TRUE(
            PumpUntil([&] { return view.m_nState == CEventView::kPlaying && CurrentEventId(view) == 10; }, 5000));
        EXPECT_EQ(view.m_pNextEvent, nullptr);
        view.m_pCtrlThread->m_bEnabled = 0;
        view.StopEvent();
        view.ClearEvents();
        EXPECT_EQ(view.m_nState, CEventView::kIdle);
    }
    parent.DestroyWindow();
}
