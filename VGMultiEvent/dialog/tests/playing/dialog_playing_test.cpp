// The dialog plays four events of the stand-in web server together, four
// MPEG-4 events through our libvlc2.dll and four motion-JPEG events through
// the real motion-JPEG players: each view shows its stream's pictures, whose
// colours number their frames, in step with the shared time; pause freezes
// all four and stop ends them. Rate changes from the page return at once,
// and the page's thread stays free, however many appliances leave them
// unanswered; closing the page does not wait for such an appliance either.
// With a file name in DIALOG_SCREENSHOT the playing dialog is also saved as
// a 24-bit BMP.
#include "dialog_fixture.h"
#include "test_server.h"

#include "player/base_thread.h"
#include "player/mpeg4_player.h"
#include "player_factory.h"
#include "process_usage.h"
#include "view_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

// Real MPEG-4 players; the motion-JPEG places get recording players.
class Mpeg4Players : public RecordingPlayers {
public:
    CMediaPlayer* MakeMpeg4Player() override { return new (std::nothrow) CMpeg4Player; }
};

constexpr unsigned int kStart = 1000;  // seconds: 00:16:40

// What the screen shows at a point of the dialog's client area.
COLORREF ScreenPixel(HWND dialog, int x, int y) {
    RedrawWindow(GetAncestor(dialog, GA_ROOT), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    POINT p{x, y};
    ClientToScreen(dialog, &p);
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

// The stream frame a view shows, from the colour at its picture's centre;
// -1 when the colour is no frame's.
int ShownFrame(DialogFixture& f, int index) {
    const RECT& r = f.view(index).m_rect;
    const COLORREF c = ScreenPixel(f.dialog(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return FrameFromColour(Rgb{GetRValue(c), GetGValue(c), GetBValue(c)});
}

// Waits until every view plays and shows a picture of its stream past the
// first two.
bool EveryViewShowsItsStream(DialogFixture& f) {
    return PumpUntil(
        [&] {
            for (int i = 0; i < 4; ++i) {
                if (f.view(i).m_nState != CEventView::kPlaying || ShownFrame(f, i) < 2)
                    return false;
            }
            return true;
        },
        10000);
}

void SaveScreenshot(HWND wnd, const char* path) {
    RECT rect;
    GetWindowRect(wnd, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    const int stride = (width * 3 + 3) & ~3;
    std::string pixels(static_cast<size_t>(stride) * height, '\0');
    GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

Mpeg4Players& SharedMpeg4Players() {
    static Mpeg4Players players;
    return players;
}

class Mpeg4DialogFixture : public DialogFixture {
public:
    Mpeg4DialogFixture() : DialogFixture(160, 120, {}, &SharedMpeg4Players()) {}
};

class MjpegDialogFixture : public DialogFixture {
public:
    MjpegDialogFixture() : DialogFixture(160, 120, {}, &StandardPlayerFactory()) {}
};

// How far apart two shown frames are: the server's pictures repeat after
// kFixtureFrames, so frames are counted round that circle.
int FramesAhead(int later, int earlier) {
    return ((later - earlier) % kFixtureFrames + kFixtureFrames) % kFixtureFrames;
}

int FramesApart(int a, int b) {
    return std::min(FramesAhead(a, b), FramesAhead(b, a));
}

// A heartbeat of the page's thread: another thread posts a message to a
// window of this thread every 20 ms, and the window notes how late each
// comes through: how long the page could not have answered its user.
class Heartbeat {
public:
    Heartbeat() {
        static const ATOM windowClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"page heartbeat";
            return RegisterClassW(&wc);
        }();
        m_window = CreateWindowExW(0, MAKEINTATOM(windowClass), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_beat = std::thread([this] {
            while (!m_stop) {
                PostMessageW(m_window, kBeat, 0, static_cast<LPARAM>(GetTickCount()));
                Sleep(20);
            }
        });
    }
    ~Heartbeat() {
        m_stop = true;
        m_beat.join();
        DestroyWindow(m_window);
    }
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

    // The latest any beat came through, in milliseconds.
    DWORD MostLate() const { return m_mostLate; }
    int Beats() const { return m_beats; }

private:
    static constexpr UINT kBeat = WM_APP + 37;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Heartbeat*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message != kBeat || !self)
            return DefWindowProcW(window, message, wParam, lParam);
        const DWORD late = GetTickCount() - static_cast<DWORD>(lParam);
        self->m_mostLate = std::max(self->m_mostLate, late);
        ++self->m_beats;
        return 0;
    }

    HWND m_window;
    std::thread m_beat;
    std::atomic<bool> m_stop{false};
    DWORD m_mostLate = 0;
    int m_beats = 0;
};

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The server's scenarios of a motion-JPEG appliance that plays its stream
// (ten pictures a second, as many as the event asks for), with and without
// a rate route that leaves every request unanswered for 30 s.
constexpr const wchar_t* kAnswering = L"parts=100000; pace=100";
constexpr const wchar_t* kRateStalled = L"parts=100000; pace=100; stall_ms=30000";
// An appliance whose web server stops whole (as a stopped process) after
// three seconds of the event: its stream stalls before frame 30, a request
// for a later frame gets no answer at all, neither does a rate request, and
// none of them notices the control closing its connection.
constexpr int kStallFrame = 30;
constexpr const wchar_t* kStoppedWhole = L"parts=100000; pace=100; stall_at_frame=30; stall_ms=120000; deaf=1";

// Four motion-JPEG events of 60 s, as the page plays them, the appliances
// of the views marked acting as the scenario says (a cookie of the
// server's), the others answering; true once all four show their streams.
bool PlayMotionJpegEvents(DialogFixture& f, const std::vector<bool>& marked, const wchar_t* scenario) {
    CMainDialog& dialog = f.dialog();
    const unsigned int port = static_cast<unsigned int>(test_server::Port());
    f.Command(IDC_PLAY);
    for (unsigned int i = 0; i < 4; ++i) {
        dialog.SetEventInfo(TRUE, i, L"Door", L"127.0.0.1", port, marked[i] ? scenario : kAnswering, 20 + i, L"Motion",
                            0, kStart, kStart + 60, 600, 0, 0, 0);
    }
    f.Command(IDC_PLAY);
    return dialog.PlayState() == kPlaying && EveryViewShowsItsStream(f);
}

// Each view's appliance stalling its rate route or not.
bool PlayStallingRates(DialogFixture& f, const std::vector<bool>& stalled) {
    return PlayMotionJpegEvents(f, stalled, kRateStalled);
}

// Each view's appliance stopping whole or not; true once the stopped ones'
// views froze on the last picture their appliances sent.
bool PlayUntilAppliancesStop(DialogFixture& f, const std::vector<bool>& stopped) {
    if (!PlayMotionJpegEvents(f, stopped, kStoppedWhole))
        return false;
    const bool frozen = PumpUntil(
        [&] {
            for (int i = 0; i < 4; ++i) {
                if (stopped[i] && ShownFrame(f, i) != kStallFrame - 1)
                    return false;
            }
            return true;
        },
        10000);
    PumpFor(300);  // the fetch threads now wait for a picture that never comes
    return frozen;
}

// The event every view gets: the server's streams of either kind carry ten
// pictures a second for eventSeconds.
struct PlayedEvents {
    unsigned int mediaType;
    const wchar_t* cookie;  // the server's scenario
    unsigned int eventSeconds;
};

// Plays four events as the page does and checks, while they play, that
// the four views show pictures in step with one another and with the shared
// time, the border and the time display; then that pause freezes all four,
// play resumes them and stop ends them.
void PlayFourInStepPauseAndStop(DialogFixture& f, const PlayedEvents& events) {
    CMainDialog& dialog = f.dialog();
    const unsigned int port = static_cast<unsigned int>(test_server::Port());
    f.Command(IDC_PLAY);
    for (unsigned int i = 0; i < 4; ++i) {
        dialog.SetEventInfo(TRUE, i, L"Door", L"127.0.0.1", port, events.cookie, 20 + i, L"Motion", 0, kStart,
                            kStart + events.eventSeconds, events.eventSeconds * 10, 0, events.mediaType, 0);
    }
    f.Command(IDC_PLAY);
    ASSERT_EQ(kPlaying, dialog.PlayState());
    ASSERT_TRUE(EveryViewShowsItsStream(f));

    // In step: the four streams started together and show frames close to
    // one another, and to the shared time.
    PumpFor(300);
    int frames[4];
    for (int i = 0; i < 4; ++i)
        frames[i] = ShownFrame(f, i);
    int spread = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j)
            spread = std::max(spread, FramesApart(frames[i], frames[j]));
    }
    EXPECT_LE(spread, 6) << frames[0] << " " << frames[1] << " " << frames[2] << " " << frames[3];
    // The shared time is the earliest view's.
    const long long sharedFrame = (static_cast<long long>(dialog.GlobalTime()) - kStart * 1000ll) / 100;
    int closest = kFixtureFrames;
    for (int frame : frames)
        closest = std::min(closest, FramesApart(static_cast<int>(sharedFrame % kFixtureFrames), frame));
    EXPECT_LE(closest, 8) << "shared time " << dialog.GlobalTime();
    EXPECT_EQ(L"00:16:4", f.TimeDisplayText().substr(0, 7));

    // The selected view's border is orange, the others grey.
    const RECT& first = f.view(0).m_rect;
    EXPECT_EQ(RGB(255, 128, 0), ScreenPixel(dialog, first.left - 2, (first.top + first.bottom) / 2));
    const RECT& second = f.view(1).m_rect;
    EXPECT_EQ(RGB(200, 200, 200), ScreenPixel(dialog, second.right + 1, (second.top + second.bottom) / 2));

    if (const char* screenshot = std::getenv("DIALOG_SCREENSHOT"))
        SaveScreenshot(dialog, screenshot);

    f.Command(IDC_PAUSE);
    PumpFor(300);
    int paused[4];
    for (int i = 0; i < 4; ++i)
        paused[i] = ShownFrame(f, i);
    PumpFor(700);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(paused[i], ShownFrame(f, i)) << "view " << i << " froze";

    f.Command(IDC_PLAY);
    PumpFor(700);
    int moving = 0;
    for (int i = 0; i < 4; ++i) {
        const int shown = ShownFrame(f, i);
        const int ahead = FramesAhead(shown, paused[i]);
        moving += shown >= 0 && ahead > 0 && ahead < kFixtureFrames / 2;
    }
    EXPECT_EQ(4, moving) << "all four resume";

    f.Command(IDC_STOP);
    EXPECT_EQ(kStopped, dialog.PlayState());
    EXPECT_EQ(1, f.events.Count("PlayerStoped"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CEventView::kIdle, f.view(i).m_nState.load());
        EXPECT_EQ(nullptr, f.view(i).m_pActivePlayer);
    }
    EXPECT_EQ(L"--:--:--\t  --", f.TimeDisplayText());
}

}  // namespace

TEST(DialogPlayingTest, FourMpeg4EventsPlayInStepPauseTogetherAndStop) {
    Mpeg4DialogFixture f;
    // The server's event streams last five seconds at ten pictures a second.
    PlayFourInStepPauseAndStop(f, PlayedEvents{1, L"s3cret", 5});
}

TEST(DialogPlayingTest, FourMotionJpegEventsPlayInStepPauseTogetherAndStop) {
    MjpegDialogFixture f;
    // Ten pictures a second, as many as the event's length asks for.
    PlayFourInStepPauseAndStop(f, PlayedEvents{0, L"parts=100000; pace=100", 20});
}

// Views whose appliances leave every rate request unanswered for 30 s (their
// streams play on): the page changes the rate ten times, a user's clicks
// apart; each change comes back at once, and the page's thread answers its
// user at once throughout and afterwards, while the timeline keeps asking
// the silent appliances for the rate. View 0, the selected one, is always
// among them, so the dialog's tick reads a view whose rate is under way.
// The views that answer take the last rate; the others keep theirs and play
// on.
TEST(DialogPlayingTest, RateChangeReturnsAtOnceWhileAppliancesStall) {
    constexpr int kCalls = 10;
    constexpr long long kCallMs = 1500;
    constexpr DWORD kLateMs = 500;
    const struct {
        const char* name;
        std::vector<bool> stalled;
    } rows[] = {
        {"one appliance stalls", {true, false, false, false}},
        {"four appliances stall", {true, true, true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MjpegDialogFixture f;
        CMainDialog& dialog = f.dialog();
        ASSERT_TRUE(PlayStallingRates(f, row.stalled));

        Heartbeat heartbeat;
        long long slowest = 0;
        for (int call = 0; call < kCalls; ++call) {
            const auto start = std::chrono::steady_clock::now();
            dialog.SendMessage(WM_SET_RATE_EXPONENT, call % 2 == 0 ? 1 : static_cast<WPARAM>(-1), 0);
            const long long took = MillisecondsSince(start);
            EXPECT_LT(took, kCallMs) << "call " << call;
            slowest = std::max(slowest, took);
            PumpFor(300);
        }
        EXPECT_EQ(-1, dialog.RateExponent());
        PumpFor(10000);
        EXPECT_LT(heartbeat.MostLate(), kLateMs);
        EXPECT_GT(heartbeat.Beats(), 100);
        std::printf("%s: slowest of %d rate changes %lld ms; the page's thread at most %lu ms late\n", row.name, kCalls,
                    slowest, static_cast<unsigned long>(heartbeat.MostLate()));

        // The views that answer took the last rate, half speed, or a slower
        // one from the timeline; the others keep theirs, and so do their
        // players.
        int before[4];
        for (int i = 0; i < 4; ++i) {
            before[i] = ShownFrame(f, i);
            CEventView& view = f.view(i);
            ViewLock lock(&view);
            ASSERT_NE(nullptr, view.m_pActivePlayer) << "view " << i;
            if (row.stalled[i]) {
                EXPECT_EQ(1, view.m_nRate) << "stalled view " << i << " keeps its rate";
                EXPECT_EQ(1, view.m_pActivePlayer->m_nRate) << "stalled view " << i << " keeps its rate";
            } else {
                EXPECT_LE(view.m_nRate, -2) << "view " << i << " took the last rate";
            }
        }
        PumpFor(600);
        for (int i = 0; i < 4; ++i) {
            const int shown = ShownFrame(f, i);
            EXPECT_NE(before[i], shown) << "view " << i << " plays on";
            EXPECT_NE(-1, shown) << "view " << i << " plays on";
        }
        f.Command(IDC_STOP);
    }
}

// Closing the page while rate requests wait for appliances that do not
// answer, and further rates wait behind them: it waits for the requests
// under way no longer than their time limit, and starts no other. The limit
// is a second; the rest of the bound is the page's own teardown, which takes
// up to about two seconds at i686 under emulation on a busy machine. A close
// that waited for the appliances would take their 30 s.
TEST(DialogPlayingTest, ClosingThePageWaitsForAStalledRateRequestNoLongerThanItsLimit) {
    constexpr long long kCloseMs = 5000;
    constexpr const char* kRateRequest = "action=player_set_rate";
    auto f = std::make_unique<MjpegDialogFixture>();
    ASSERT_TRUE(PlayStallingRates(*f, std::vector<bool>(4, true)));
    f->dialog().SendMessage(WM_SET_RATE_EXPONENT, 1, 0);
    f->dialog().SendMessage(WM_SET_RATE_EXPONENT, 2, 0);
    ASSERT_TRUE(PumpUntil([&] { return test_server::RecordedCount(kRateRequest) >= 4; }, 10000))
        << "a rate request under way in each view";
    const int sent = test_server::RecordedCount(kRateRequest);
    const auto start = std::chrono::steady_clock::now();
    f.reset();
    const long long took = MillisecondsSince(start);
    EXPECT_LT(took, kCloseMs);
    Sleep(500);
    EXPECT_EQ(sent, test_server::RecordedCount(kRateRequest)) << "the waiting rates were sent";
    std::printf("closing with four rate requests under way: %lld ms\n", took);
}

namespace {

// A thread on its way out holds its handle a moment longer; one ended by
// force holds it for good. The page's handle count is given this long to
// settle.
constexpr DWORD kHandlesSettleMs = 2000;
// Two counts this far apart that agree are a settled count.
constexpr DWORD kHandlesSteadyMs = 300;

// The page's handle count once it has stopped changing, pumping meanwhile
// (the last count when it still changes after kHandlesSettleMs).
DWORD SettledHandleCount() {
    const DWORD start = GetTickCount();
    DWORD count = HandleCount();
    for (;;) {
        PumpFor(kHandlesSteadyMs);
        const DWORD again = HandleCount();
        if (again == count || GetTickCount() - start >= kHandlesSettleMs)
            return again;
        count = again;
    }
}

}  // namespace

// Appliances that stop whole while their views play, one and then all four:
// a seek of a stalled view, Stop and closing the page end every thread of
// the control by asking it, never by force, and leave the page's handles
// where they were (a thread ended by force leaves its stack and a handle
// behind for good). Rate requests wait for the stopped appliances
// meanwhile. The views are stopped side by side, so four stalled
// appliances take about the time of one.
TEST(DialogPlayingTest, AppliancesStoppedWholeAreLeftWithoutForcedEnds) {
    constexpr long long kSeekMs = 500;
    constexpr long long kStopMs = 3000;
    constexpr long long kCloseMs = 5000;
    const struct {
        const char* name;
        std::vector<bool> stopped;
    } rows[] = {
        {"one appliance stopped", {true, false, false, false}},
        {"four appliances stopped", {true, true, true, true}},
    };
    // What the first page of the process makes once is not counted.
    {
        MjpegDialogFixture first;
        ASSERT_TRUE(PlayUntilAppliancesStop(first, std::vector<bool>(4, false)));
        first.dialog().SendMessage(WM_SET_RATE_EXPONENT, 1, 0);
        ASSERT_TRUE(first.WaitForRates());
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const long forcedEnds = CBaseThread::ForcedEndCount();
        const DWORD handlesWithoutPage = SettledHandleCount();
        auto f = std::make_unique<MjpegDialogFixture>();

        // Played, rated and stopped once, so that each view holds what a
        // stopped view holds; then again with a seek of each stalled view.
        DWORD handlesStopped = 0;
        long long slowestSeek = 0;
        long long stopMs = 0;
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(PlayUntilAppliancesStop(*f, row.stopped)) << "round " << round;
            f->dialog().SendMessage(WM_SET_RATE_EXPONENT, 1, 0);  // requests the stopped appliances leave unanswered
            for (int i = 0; round == 1 && i < 4; ++i) {
                if (!row.stopped[i])
                    continue;
                CEventView& view = f->view(i);
                const auto start = std::chrono::steady_clock::now();
                {
                    ViewLock lock(&view);
                    ASSERT_NE(nullptr, view.m_pActivePlayer);
                    view.m_pActivePlayer->Seek(kStallFrame + 10);
                }
                slowestSeek = std::max(slowestSeek, MillisecondsSince(start));
            }
            PumpFor(300);
            const auto start = std::chrono::steady_clock::now();
            f->Command(IDC_STOP);
            stopMs = MillisecondsSince(start);
            EXPECT_LT(stopMs, kStopMs) << "round " << round;
            ASSERT_TRUE(f->WaitForRates()) << "the rate requests end within their second";
            if (round == 0)
                handlesStopped = SettledHandleCount();
        }
        EXPECT_LT(slowestSeek, kSeekMs);
        auto handlesSettleAt = [](DWORD handles) {
            return PumpUntil([handles] { return HandleCount() == handles; }, kHandlesSettleMs);
        };
        EXPECT_TRUE(handlesSettleAt(handlesStopped))
            << "after Stop: " << HandleCount() << " handles, " << handlesStopped << " before";

        ASSERT_TRUE(PlayUntilAppliancesStop(*f, row.stopped));
        const auto start = std::chrono::steady_clock::now();
        f.reset();
        const long long closeMs = MillisecondsSince(start);
        EXPECT_LT(closeMs, kCloseMs);
        EXPECT_EQ(forcedEnds, CBaseThread::ForcedEndCount()) << "a thread of the control was ended by force";
        EXPECT_TRUE(handlesSettleAt(handlesWithoutPage))
            << "after closing the page: " << HandleCount() << " handles, " << handlesWithoutPage << " before";
        std::printf("%s: seek %lld ms, Stop %lld ms, closing the page %lld ms\n", row.name, slowestSeek, stopMs,
                    closeMs);
    }
}
