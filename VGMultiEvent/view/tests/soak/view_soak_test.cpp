// Four views play motion JPEG from the stand-in web server, driven as the
// dialog drives them, while this thread (the user-interface thread) repaints
// every 5 ms and pauses, resumes, seeks, changes rate and zoom and replaces
// records at random. Nothing may crash or hang, no thread may be ended by
// force, and every thread and handle the views made must be gone afterwards.
#include <winsock2.h>

#include "event_view.h"
#include "process_threads.h"
#include "process_usage.h"
#include "test_server.h"

#include "mfc/wnd.h"
#include "player/base_thread.h"
#include "player/player_settings.h"

#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kViews = 4;
constexpr int kViewWidth = 160;
constexpr int kViewHeight = 120;
constexpr int kCaption = 20;
constexpr DWORD kRepaintMs = 5;
constexpr DWORD kTimerMs = 33;
constexpr DWORD kActionMs = 120;
constexpr DWORD kHandleSlack = 8;
// Counting handles costs Wine a server call per handle value: now and then.
constexpr DWORD kCountMs = 2000;
// A long stream, so that an event ends by its frame count, not by the
// server closing the connection.
constexpr const wchar_t* kCookie = L"parts=100000";

DWORD SoakMs() {
    const char* seconds = std::getenv("VIEW_SOAK_SECONDS");
    return (seconds && std::atoi(seconds) > 0 ? std::atoi(seconds) : 20) * 1000;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class Soak {
public:
    explicit Soak(CWnd* parent) : m_parent(parent), m_random(20) {}

    void MakeViews() {
        for (int i = 0; i < kViews; ++i) {
            m_views.push_back(std::make_unique<CEventView>(i));
            const int left = i % 2 * kViewWidth;
            const int top = i / 2 * (kViewHeight + kCaption);
            ASSERT_TRUE(
                m_views.back()->Init(m_parent, kCaption, left, top, left + kViewWidth, top + kCaption + kViewHeight));
        }
    }

    // As the page gives a view a new current event that starts now.
    void GiveEvent(CEventView& view, BOOL current) {
        const unsigned start = static_cast<unsigned>(m_shared / 1000);
        view.SetEventInfo(current, L"Soak", L"127.0.0.1", test_server::Port(), kCookie, ++m_nextEventId, L"Soak", 0,
                          start, start + 10, 300, 0, 0, 0);
        if (current)
            view.m_pCtrlThread->m_bEnabled = 1;
    }

    void StartAll() {
        for (auto& view : m_views)
            GiveEvent(*view, 1);
    }

    // The dialog's 33 ms timer: the shared time moves, every view follows.
    void Timer() {
        m_shared += kTimerMs;
        for (auto& view : m_views)
            view->SyncToTime(m_shared, 1);
    }

    void Repaint() {
        for (auto& view : m_views)
            view->DrawFrame(nullptr);
    }

    void RandomAction() {
        CEventView& view = *m_views[m_random() % m_views.size()];
        switch (m_random() % 8) {
        case 0:  // pause: the tick is cleared first
            view.m_pCtrlThread->m_bEnabled = 0;
            WithPlayer(view, [](CMediaPlayer* p) {
                if (p->GetState() == CMediaPlayer::kPlaying)
                    p->Pause();
            });
            break;
        case 1:  // resume: the player runs again before the tick
            WithPlayer(view, [](CMediaPlayer* p) {
                if (p->GetState() == CMediaPlayer::kPaused)
                    p->Pause();
            });
            view.m_pCtrlThread->m_bEnabled = 1;
            break;
        case 2: {
            const unsigned frame = m_random() % 280;
            WithPlayer(view, [frame](CMediaPlayer* p) { p->Seek(frame); });
            break;
        }
        case 3:
            GiveEvent(view, 1);
            break;
        case 4:
            GiveEvent(view, 0);
            break;
        case 5: {
            static const int rates[] = {1, 2, 4, -2, -4};
            view.SetRate(rates[m_random() % 5]);
            break;
        }
        case 6:
            view.SetZoom(static_cast<int>(m_random() % 30) + 1);
            view.Pan(static_cast<int>(m_random() % 21) - 10, static_cast<int>(m_random() % 21) - 10);
            break;
        default:
            // A finished list gets a new event, as the page would give one.
            if (view.m_nState == CEventView::kListFinished)
                GiveEvent(view, 1);
            break;
        }
    }

    void StopAll() {
        for (auto& view : m_views) {
            view->m_pCtrlThread->m_bEnabled = 0;
            view->StopEvent();
            view->ClearEvents();
        }
    }

    void DeleteViews() { m_views.clear(); }

    int Playing() const {
        int playing = 0;
        for (const auto& view : m_views)
            playing += view->m_nState == CEventView::kPlaying;
        return playing;
    }

private:
    template <typename Action> static void WithPlayer(CEventView& view, Action action) {
        view.LockView();
        if (view.m_nState == CEventView::kPlaying && view.m_pActivePlayer)
            action(view.m_pActivePlayer);
        view.UnlockView();
    }

    CWnd* m_parent;
    std::mt19937 m_random;
    std::vector<std::unique_ptr<CEventView>> m_views;
    unsigned long long m_shared = 1000000000ull;
    unsigned m_nextEventId = 100;
};

struct Peaks {
    int repaints = 0;
    int playing = 0;
    int threads = 0;
    DWORD handles = 0;
};

// Four views made, played and kept busy for the time given, then stopped,
// cleared and deleted, as the dialog does when it closes.
void PlayFor(CWnd* parent, DWORD ms, Peaks& peaks) {
    Soak soak(parent);
    soak.MakeViews();
    soak.StartAll();
    const DWORD start = GetTickCount();
    DWORD lastTimer = start, lastAction = start, lastCount = start;
    int loops = 0;
    for (DWORD now = start; now - start < ms; now = GetTickCount()) {
        ++loops;
        soak.Repaint();
        PumpMessages();
        if (now - lastTimer >= kTimerMs) {
            soak.Timer();
            lastTimer = now;
            peaks.playing = std::max(peaks.playing, soak.Playing());
        }
        if (now - lastCount >= kCountMs) {
            peaks.threads = std::max(peaks.threads, ThreadCount());
            peaks.handles = std::max(peaks.handles, HandleCount());
            lastCount = now;
        }
        if (now - lastAction >= kActionMs) {
            soak.RandomAction();
            lastAction = now;
        }
        Sleep(kRepaintMs);
    }
    peaks.repaints = loops;
    soak.StopAll();
    soak.DeleteViews();
    PumpMessages();
}

}  // namespace

TEST(ViewSoakTest, FourMotionJpegViewsUnderAUserWhoNeverStops) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    g_nPlayerMode = 2;
    // Off the screen: other test programs beside this one read theirs.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"soak", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                CRect(-2000, -2000, -2000 + 2 * kViewWidth, -2000 + 2 * (kViewHeight + kCaption)),
                                nullptr, 0));
    // A short round first, so that what the system makes once per process
    // (socket layer, WinINet, GDI+ and libvlc helpers) is in the baseline.
    Peaks warmUp;
    PlayFor(&parent, 3000, warmUp);
    const long forcedEnds = CBaseThread::ForcedEndCount();
    const int threadsBefore = ThreadCount();
    const DWORD handlesBefore = HandleCount();

    Peaks peaks;
    PlayFor(&parent, SoakMs(), peaks);
    EXPECT_GE(peaks.playing, 2) << "the views hardly played";
    EXPECT_EQ(CBaseThread::ForcedEndCount(), forcedEnds) << "a thread was ended by force";
    // Threads may take a moment to be gone from the list once ended.
    for (int i = 0; i < 50 && ThreadCount() > threadsBefore; ++i)
        Sleep(20);
    const int threadsAfter = ThreadCount();
    const DWORD handlesAfter = HandleCount();
    std::printf("%d repaints; threads %d (at most %d) -> %d, handles %lu (at most %lu) -> %lu; at most %d "
                "views playing\n",
                peaks.repaints, threadsBefore, peaks.threads, threadsAfter, handlesBefore, peaks.handles, handlesAfter,
                peaks.playing);
    EXPECT_GT(peaks.threads, threadsBefore) << "the thread count does not see the views' threads";
    EXPECT_GT(peaks.handles, handlesBefore) << "the handle count does not see the views' handles";
    EXPECT_LE(threadsAfter, threadsBefore);
    // A few handles come and go with the system's own caches (WinINet keeps
    // connections to the appliance for a while); a leak per record, player
    // start or reconnect would be hundreds after this many actions.
    EXPECT_LE(handlesAfter, handlesBefore + kHandleSlack);
    parent.DestroyWindow();
    Gdiplus::GdiplusShutdown(token);
}
