// A CMjpegPlayer in a test window plays events from the stand-in web server
// as a view drives it: Init with an empty record, SetSource and Play. The
// colour at the window's centre tells the frame shown; the requests the
// server recorded show what the player asked for.
#include <winsock2.h>

#include "mjpeg/mf_thread.h"
#include "mjpeg/mjpeg_player.h"
#include "player/player_settings.h"
#include "test_server.h"
#include "video_window.h"

#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr unsigned kEndless = 0xFFFFFFFFu;

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool Near(const Rgb& a, const Rgb& b) {
    return std::abs(a.red - b.red) < 48 && std::abs(a.green - b.green) < 48 && std::abs(a.blue - b.blue) < 48;
}

// The pixels of a picture, row after row, 24 bits each without padding, as
// the player copies a decoded picture.
struct Pixels {
    UINT width = 0;
    UINT height = 0;
    std::vector<BYTE> bytes;
    bool operator==(const Pixels&) const = default;
};

Pixels PixelsOf(Gdiplus::GpImage* image) {
    Pixels pixels;
    auto* bitmap = static_cast<Gdiplus::GpBitmap*>(image);
    if (Gdiplus::DllExports::GdipGetImageWidth(bitmap, &pixels.width) != Gdiplus::Ok ||
        Gdiplus::DllExports::GdipGetImageHeight(bitmap, &pixels.height) != Gdiplus::Ok)
        return {};
    const Gdiplus::GpRect all(0, 0, static_cast<INT>(pixels.width), static_cast<INT>(pixels.height));
    Gdiplus::BitmapData data{};
    if (Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) !=
        Gdiplus::Ok)
        return {};
    const size_t rowBytes = static_cast<size_t>(pixels.width) * 3;
    for (UINT y = 0; y < pixels.height; ++y) {
        const BYTE* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        pixels.bytes.insert(pixels.bytes.end(), row, row + rowBytes);
    }
    Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap, &data);
    return pixels;
}

// One of the server's pictures as GDI+ decodes it.
Pixels DecodedFixture(const std::string& name) {
    const std::string bytes = test_server::Fixture(name);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    Pixels pixels;
    if (CreateStreamOnHGlobal(memory, TRUE, &stream) == S_OK) {
        Gdiplus::GpImage* image = nullptr;
        if (Gdiplus::DllExports::GdipLoadImageFromStream(stream, &image) == Gdiplus::Ok) {
            pixels = PixelsOf(image);
            Gdiplus::DllExports::GdipDisposeImage(image);
        }
        stream->Release();
    } else {
        GlobalFree(memory);
    }
    return pixels;
}

// What a player holds when it holds no picture, or pixels that are not one
// of the pictures looked for.
constexpr int kNoPicture = -1;
constexpr int kMixed = -2;

// The index of the picture among the pictures, or kMixed when it is none of
// them.
int IndexOf(const Pixels& picture, const std::vector<Pixels>& pictures) {
    const auto found = std::find(pictures.begin(), pictures.end(), picture);
    return found == pictures.end() ? kMixed : static_cast<int>(found - pictures.begin());
}

class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};

class MjpegPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_nPlayerMode = 2;
        m_forcedEnds = CBaseThread::ForcedEndCount();
        // As the view makes its player: an empty record until the first event.
        player.Init(window.handle(), RECT{0, 0, kWidth, kHeight}, L"", &empty);
        player.m_nCheckPgId = 0;
    }
    void TearDown() override {
        player.Close();
        EXPECT_EQ(m_forcedEnds, CBaseThread::ForcedEndCount()) << "a fetch thread was ended by force";
    }

    // Gives the player an event on the server (or on another port) as the
    // view starts one: the url of the view, then SetSource. The cookie
    // carries the server's scenario and the tag of the recorded requests.
    BOOL Start(const wchar_t* cookie, unsigned frameCount, int port = test_server::Port()) {
        record.ip = L"127.0.0.1";
        record.port = port;
        record.eventID = 7;
        record.timeStamp = 1234;
        record.cookie = cookie;
        record.frameCount = frameCount;
        record.url = L"surveillance/cgi/player_src.cgi?eventid=7&framestart=0&timestamp=1234&playrate=1"
                     L"&checkpgid=0&cookie_cms=view&isCrossSite=0&changerate=1";
        return player.SetSource(&record);
    }

    int ShownFrame() const { return FrameOf(window.Centre()); }
    // Which of the pictures the player holds, whole: its index, kNoPicture
    // when it holds none, kMixed for pixels that are not one picture.
    int HeldPictureAmong(const std::vector<Pixels>& pictures) {
        std::lock_guard lock(player.m_lock);
        return player.m_pImage ? IndexOf(PixelsOf(player.m_pImage), pictures) : kNoPicture;
    }
    bool HasPicture() {
        std::lock_guard lock(player.m_lock);
        return player.m_pImage != nullptr;
    }

    GdiplusSession gdiplus;
    VideoWindow window{kWidth, kHeight};
    CEventInfo empty;
    CEventInfo record;
    CMjpegPlayer player;

private:
    long m_forcedEnds = 0;
};

}  // namespace

TEST_F(MjpegPlayerTest, InitNeedsAnOwnerAndARecordAndStartsNoThreadWithout) {
    CMjpegPlayer other;
    EXPECT_FALSE(other.Init(nullptr, RECT{}, L"", &empty));
    EXPECT_FALSE(other.Init(window.handle(), RECT{}, L"", nullptr));
    EXPECT_EQ(nullptr, other.m_pThread);
    EXPECT_FALSE(other.Play());
    EXPECT_FALSE(other.SetVolume(50));
    EXPECT_FALSE(other.SetMute(TRUE));
}

TEST_F(MjpegPlayerTest, RequestsAfterPlaySeekAndRateAreExact) {
    ASSERT_TRUE(Start(L"tag=seek; parts=100000", 300));
    EXPECT_EQ(CMediaPlayer::kStopped, player.GetState());
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(player.Seek(10));
    const auto request = [](int frame, int rate) {
        return "GET /surveillance/cgi/player_src.cgi?eventid=7&framestart=" + std::to_string(frame) +
               "&timestamp=1234&playrate=" + std::to_string(rate) +
               "&checkpgid=0&cookie_cms=tag%3Dseek%3B%20parts%3D100000&isCrossSite=0&changerate=1"
               " HTTP/1.0\r\nCookie: tag=seek; parts=100000\r\n\r\n";
    };
    EXPECT_TRUE(WaitFor([&] { return test_server::Recorded("seek") == request(10, 1); }, 5000))
        << test_server::Recorded("seek");

    ASSERT_TRUE(player.SetRate(4));
    EXPECT_EQ("GET /surveillance/cgi/event.cgi?action=player_set_rate&timestamp=1234&rate=4"
              "&cookie=tag%3Dseek%3B%20parts%3D100000&isCrossSite=0 HTTP/1.0\r\n"
              "Accept: text/plain, text/html, text/htm\r\nAccept-Charset: utf-8\r\n"
              "Host: 127.0.0.1:" +
                  std::to_string(test_server::Port()) + "\r\nCookie: tag=seek; parts=100000\r\n\r\n",
              test_server::Recorded("seek"));

    ASSERT_TRUE(player.Seek(20));
    EXPECT_TRUE(WaitFor([&] { return test_server::Recorded("seek") == request(20, 4); }, 5000))
        << test_server::Recorded("seek");
}

TEST_F(MjpegPlayerTest, RateChangesOnlyWhenTheApplianceConfirms) {
    struct Row {
        const wchar_t* cookie;
        bool refusedPort;
        int rate;
        BOOL result;
        int stored;
    } rows[] = {
        {L"reply=success", false, 4, 1, 4},
        {L"reply=failed", false, 4, 0, 2},
        {L"status=500", false, 4, 0, 2},
        {L"status=404", false, -4, 0, 2},
        {L"", true, 4, 0, 2},
        {L"reply=close", false, 4, 0, 2},
        {L"reply=success", false, 0, 1, 1},
        {L"id=1\r\nX-Evil: 1", false, 4, 0, 2},
    };
    for (const Row& row : rows) {
        CEventInfo event;
        event.ip = L"127.0.0.1";
        event.port = row.refusedPort ? test_server::RefusedPort() : test_server::Port();
        event.cookie = row.cookie;
        CMjpegPlayer rated;
        rated.m_pEventInfo = &event;
        rated.CMediaPlayer::SetRate(2);
        EXPECT_EQ(row.result, rated.SetRate(row.rate)) << row.rate;
        EXPECT_EQ(row.stored, rated.m_nRate) << row.rate;
    }
}

// A rate request has one deadline, its second, for the whole exchange: an
// appliance that does not answer, or one that trickles its answer a byte
// every half second (the whole answer would take 27 s), holds it no longer.
TEST_F(MjpegPlayerTest, RateRequestGivesUpAtItsDeadline) {
    const struct {
        const wchar_t* cookie;
        long long limitMs;
    } rows[] = {
        {L"delay=9000", 2000},
        {L"drip=500", 3000},
    };
    for (const auto& row : rows) {
        CEventInfo event;
        event.ip = L"127.0.0.1";
        event.port = test_server::Port();
        event.cookie = row.cookie;
        CMjpegPlayer rated;
        rated.m_pEventInfo = &event;
        const auto start = Clock::now();
        EXPECT_FALSE(rated.SetRate(2)) << row.cookie;
        EXPECT_LT(MillisecondsSince(start), row.limitMs) << row.cookie;
        EXPECT_EQ(1, rated.m_nRate) << row.cookie;
    }
}

// An appliance that keeps the connection open after its answer (HTTP/1.1
// keep-alive) ends the body by its Content-Length alone, without a line
// end: the answer is read at once, not at the request's deadline. A length
// that is no number is no length: the answer is read to its line end or
// its close, as one without a length.
TEST_F(MjpegPlayerTest, AnAnswerKeptOpenEndsAtItsContentLength) {
    constexpr long long kAnswerMs = 500;  // the request's deadline is a second
    const struct {
        const wchar_t* cookie;
        BOOL taken;
    } rows[] = {
        {L"keep_alive=1; version=HTTP/1.1", TRUE},
        {L"keep_alive=1; version=HTTP/1.1; reply=failed", FALSE},
        {L"keep_alive=1; version=HTTP/1.1; content_length=6", FALSE},  // the body is "succes"
        {L"content_length=abc", TRUE},
        {L"content_length=100", TRUE},  // the line ends before the length
    };
    for (const auto& row : rows) {
        CEventInfo event;
        event.ip = L"127.0.0.1";
        event.port = test_server::Port();
        event.cookie = row.cookie;
        CMjpegPlayer rated;
        rated.m_pEventInfo = &event;
        const auto start = Clock::now();
        EXPECT_EQ(row.taken, rated.SetRate(4)) << row.cookie;
        const long long took = MillisecondsSince(start);
        EXPECT_LT(took, kAnswerMs) << row.cookie;
        std::printf("rate answer \"%ls\": %lld ms\n", row.cookie, took);
    }
}

// The view asks for a rate without its lock, so the player may be given
// its next event while the appliance answers: the answer was for the event
// before, and the player's rate stays. The appliance answers 2 s after the
// request came, time for the player to get its next event first, also at
// i686 under emulation on a busy machine; the request's limit is long
// enough that the confirmation surely comes, and is then dropped.
TEST_F(MjpegPlayerTest, ARateConfirmedAfterTheEventChangedIsNotTaken) {
    ASSERT_TRUE(Start(L"tag=late-rate; parts=100000; delay=2000", 300));
    ASSERT_TRUE(player.Play());
    player.m_rateRequestLimit = std::chrono::seconds(30);
    std::atomic<int> taken{-1};
    std::thread rating([&] { taken = player.SetRate(4); });
    ASSERT_TRUE(
        WaitFor([&] { return test_server::Recorded("late-rate").find("player_set_rate") != std::string::npos; }, 5000));
    CEventInfo next = record;
    next.cookie = L"tag=next-event; parts=100000";  // its stream answers at once
    ASSERT_TRUE(player.SetSource(&next));
    const bool answeredLate = taken.load() == -1;
    rating.join();
    ASSERT_TRUE(answeredLate) << "the appliance answered before the player had its next event";
    EXPECT_EQ(0, taken.load());
    {
        std::lock_guard lock(player.m_lock);
        EXPECT_EQ(1u, player.m_nStaleRatesDropped) << "the confirmation came and was dropped";
    }
    EXPECT_EQ(1, player.m_nRate);
    ASSERT_NE(nullptr, player.m_pThread);
    EXPECT_EQ(1, player.m_pThread->m_nRate.load());
}

TEST_F(MjpegPlayerTest, FrameAdvancesByTheRateAboveOneAndByOneBelow) {
    ASSERT_TRUE(Start(L"parts=100000", kEndless));
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(player.SetRate(4));
    ASSERT_TRUE(player.Seek(0));
    ASSERT_TRUE(WaitFor([&] { return player.m_nFrame >= 40; }, 5000));
    for (int sample = 0; sample < 10; ++sample) {
        const unsigned frame = player.m_nFrame;
        EXPECT_EQ(0u, frame % 4) << frame;
        Sleep(7);
    }
    EXPECT_EQ(CMFThread::kTickMs, player.m_pThread->m_nInterval.load());

    ASSERT_TRUE(player.SetRate(-4));
    ASSERT_TRUE(player.Seek(0));
    ASSERT_TRUE(WaitFor([&] { return player.m_pThread->m_nInterval == 4 * CMFThread::kTickMs; }, 3000));
    const unsigned before = player.m_nFrame;
    WaitFor([] { return false; }, 1000);
    const unsigned advanced = player.m_nFrame - before;
    EXPECT_GE(advanced, 4u) << "one frame a tick of 132 ms";
    EXPECT_LE(advanced, 10u) << "one frame a tick of 132 ms";
    EXPECT_NE(-1, ShownFrame());
}

TEST_F(MjpegPlayerTest, EndsAtTheFrameCountAndNeverWithoutOne) {
    ASSERT_TRUE(Start(L"parts=100000", 300));
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(player.Seek(295));
    ASSERT_TRUE(WaitFor([&] { return player.GetState() == CMediaPlayer::kStopped; }, 5000));
    EXPECT_EQ(300u, player.m_nFrame.load());
    EXPECT_FALSE(player.IsPlaying());

    ASSERT_TRUE(Start(L"parts=100000", kEndless));
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(player.Seek(295));
    ASSERT_TRUE(WaitFor([&] { return player.m_nFrame > 310; }, 5000));
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(MjpegPlayerTest, StepsAndSeeksFollowTheStateAndTheFrameCount) {
    ASSERT_TRUE(Start(L"tag=step; parts=100000", 20));
    enum Action { kPlay, kPause, kForward, kBackward, kSeek };
    struct Row {
        Action action;
        int presetFrame;  // -1: as it is
        unsigned seekTo;
        BOOL result;
        int state;
        int frame;  // -1: not checked (the player runs)
    } rows[] = {
        {kPlay, -1, 0, 1, CMediaPlayer::kPlaying, -1},     {kForward, -1, 0, 0, CMediaPlayer::kPlaying, -1},
        {kBackward, -1, 0, 0, CMediaPlayer::kPlaying, -1}, {kPause, -1, 0, 1, CMediaPlayer::kPaused, -1},
        {kBackward, 0, 0, 0, CMediaPlayer::kPaused, 0},    {kForward, 18, 0, 1, CMediaPlayer::kPaused, 19},
        {kForward, -1, 0, 0, CMediaPlayer::kStopped, 20},  {kForward, -1, 0, 0, CMediaPlayer::kStopped, 20},
        {kPause, -1, 0, 1, CMediaPlayer::kStopped, 20},    {kSeek, -1, 20, 0, CMediaPlayer::kStopped, 20},
        {kSeek, -1, 3, 1, CMediaPlayer::kPlaying, -1},     {kPause, -1, 0, 1, CMediaPlayer::kPaused, -1},
        {kBackward, 6, 0, 1, CMediaPlayer::kPaused, 5},
    };
    int index = 0;
    for (const Row& row : rows) {
        if (row.presetFrame >= 0)
            player.m_nFrame = static_cast<unsigned>(row.presetFrame);
        BOOL result = 0;
        switch (row.action) {
        case kPlay:
            result = player.Play();
            break;
        case kPause:
            result = player.Pause();
            break;
        case kForward:
            result = player.StepForward();
            break;
        case kBackward:
            result = player.StepBackward();
            break;
        case kSeek:
            result = player.Seek(row.seekTo);
            break;
        }
        EXPECT_EQ(row.result, result) << "row " << index;
        EXPECT_EQ(row.state, player.GetState()) << "row " << index;
        if (row.frame >= 0) {
            EXPECT_EQ(static_cast<unsigned>(row.frame), player.m_nFrame.load()) << "row " << index;
        }
        ++index;
    }
    // The step back reconnects from the frame it reached and stays paused.
    EXPECT_TRUE(WaitFor([&] { return test_server::Recorded("step").find("framestart=5&") != std::string::npos; }, 3000))
        << test_server::Recorded("step");
    EXPECT_EQ(5u, player.m_nFrame.load());
    EXPECT_EQ(CMediaPlayer::kPaused, player.GetState());
}

TEST_F(MjpegPlayerTest, PartThatIsNoPictureDrawsNothingAndTheNextPictureDraws) {
    ASSERT_TRUE(Start(L"pace=500; text_part=1; parts=100000", kEndless));
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(WaitFor([&] { return ShownFrame() == 0; }, 5000)) << ShownFrame();
    HDC dc = GetDC(window.handle());
    RECT client{0, 0, kWidth, kHeight};
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window.handle(), dc);

    ASSERT_TRUE(WaitFor([&] { return !HasPicture(); }, 3000)) << "the second part replaced the picture";
    EXPECT_FALSE(player.Draw());
    EXPECT_TRUE(Near(Rgb{0, 0, 0}, window.Centre())) << "nothing was drawn";
    EXPECT_TRUE(WaitFor([&] { return ShownFrame() == 2; }, 3000)) << ShownFrame();
}

// Each picture's pixels are copied into memory the player keeps for the
// next pictures of the same size; a picture of another size gets memory of
// its own size.
TEST_F(MjpegPlayerTest, PicturesOfTwoSizesInTurnEachHoldTheirOwnPixels) {
    // Every frame picture, then the quadrants one.
    std::vector<Pixels> pictures;
    for (int frame = 0; frame < kFixtureFrames; ++frame)
        pictures.push_back(DecodedFixture(FrameFixtureName(frame)));
    pictures.push_back(DecodedFixture(kQuadrantsFixture));
    const auto isQuadrants = [](int held) { return held == kFixtureFrames; };
    ASSERT_TRUE(Start(L"picture=runs; pace=40; parts=100000", kEndless));
    ASSERT_TRUE(player.Play());
    int last = kNoPicture;
    int changes = 0;
    const auto start = Clock::now();
    while (changes < 6 && MillisecondsSince(start) < 20000) {
        const int held = HeldPictureAmong(pictures);
        ASSERT_NE(kMixed, held) << "after " << changes << " changes of size";
        if (held != kNoPicture && last != kNoPicture && isQuadrants(held) != isQuadrants(last))
            ++changes;
        if (held != kNoPicture)
            last = held;
        Sleep(5);
    }
    EXPECT_GE(changes, 6);
}

// Each picture the player holds is one of the server's pictures, whole, and
// stays so while it is held: the next picture is copied into the bitmap of
// the one shown before (the spare), never into the one still shown. The
// test holds the player's lock across the fetch thread's next copy, so a
// copy into the held picture shows as changed pixels; the rows pictures
// differ from each other in every row, so a picture partly written over
// passes for none of them.
TEST_F(MjpegPlayerTest, EveryPictureHeldStaysWholeAcrossTheNextExchange) {
    std::vector<Pixels> rows;
    for (int picture = 0; picture < kRowsPictures; ++picture)
        rows.push_back(DecodedFixture(RowsFixtureName(picture)));
    ASSERT_TRUE(Start(L"picture=rows; pace=20; parts=100000", kEndless));
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(WaitFor([&] { return HasPicture(); }, 5000));
    int exchanges = 0;
    int last = kNoPicture;
    const auto start = Clock::now();
    while (exchanges < 30 && MillisecondsSince(start) < 20000) {
        {
            std::lock_guard lock(player.m_lock);
            const Pixels held = PixelsOf(player.m_pImage);
            const int index = IndexOf(held, rows);
            ASSERT_NE(kMixed, index) << "after " << exchanges << " exchanges";
            Sleep(60);  // the fetch thread copies the next picture meanwhile
            ASSERT_TRUE(held == PixelsOf(player.m_pImage)) << "written over while held, after " << exchanges;
            if (index != last)
                ++exchanges;
            last = index;
        }
        Sleep(10);
    }
    EXPECT_GE(exchanges, 30);
}

TEST_F(MjpegPlayerTest, ZoomTenShowsTheCentreQuarterAndPanMovesIt) {
    ASSERT_TRUE(Start(L"picture=quadrants; pace=100; parts=100000", kEndless));
    ASSERT_TRUE(player.Play());
    const Rgb red = QuadrantColour(false, false), green = QuadrantColour(true, false);
    const Rgb blue = QuadrantColour(false, true), white = QuadrantColour(true, true);
    ASSERT_TRUE(WaitFor([&] { return Near(green, window.Pixel(140, 15)); }, 5000));

    ASSERT_TRUE(player.SetZoom(10));
    {
        std::lock_guard lock(player.m_lock);
        const RECT quarter{kQuadrantsWidth / 4, kQuadrantsHeight / 4, kQuadrantsWidth * 3 / 4,
                           kQuadrantsHeight * 3 / 4};
        EXPECT_TRUE(EqualRect(&quarter, &player.m_rcCrop));
    }
    // The centre quarter still holds a corner of each colour.
    EXPECT_TRUE(WaitFor(
        [&] {
            return Near(red, window.Pixel(20, 15)) && Near(green, window.Pixel(140, 15)) &&
                   Near(blue, window.Pixel(20, 105)) && Near(white, window.Pixel(140, 105));
        },
        3000));
    // Dragged right by a quarter of the picture, the left half fills the view.
    ASSERT_TRUE(player.Pan(kQuadrantsWidth / 4, 0));
    EXPECT_TRUE(WaitFor([&] { return Near(red, window.Pixel(140, 15)) && Near(blue, window.Pixel(140, 105)); }, 3000));
}

TEST_F(MjpegPlayerTest, UnreachableApplianceIsTriedAgainAboutEvery500Milliseconds) {
    EXPECT_FALSE(Start(L"", kEndless, test_server::RefusedPort()));
    ASSERT_NE(nullptr, player.m_pThread) << "the thread stays and keeps trying";
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(WaitFor([&] { return player.m_pThread->m_nInterval == CMFThread::kRetryMs; }, 2000));

    // An appliance that accepts and closes at once: each try shows as a connection.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    int size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    listen(listener, 8);
    std::vector<long long> tries;
    std::atomic<bool> done{false};
    const auto start = Clock::now();
    std::thread acceptor([&] {
        while (!done) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener, &readable);
            timeval slice{0, 20000};
            if (select(0, &readable, nullptr, nullptr, &slice) > 0) {
                closesocket(accept(listener, nullptr, nullptr));
                tries.push_back(MillisecondsSince(start));
            }
        }
    });
    EXPECT_FALSE(Start(L"", kEndless, ntohs(address.sin_port)));
    ASSERT_TRUE(player.Play());
    WaitFor([] { return false; }, 2300);
    done = true;
    acceptor.join();
    closesocket(listener);
    WSACleanup();

    ASSERT_GE(tries.size(), 4u);
    EXPECT_LE(tries.size(), 6u);
    // The mean gap from the second try on: on a busy machine one try may be
    // seen late and the next on time, which no single gap survives.
    const long long meanGap = (tries.back() - tries[1]) / static_cast<long long>(tries.size() - 2);
    EXPECT_GE(meanGap, 400);
    EXPECT_LE(meanGap, 800);
}

TEST_F(MjpegPlayerTest, StoppingAPlayerInAStalledStreamNeedsNoForcedEnd) {
    ASSERT_TRUE(Start(L"stall_after=1; parts=100000", kEndless));
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(WaitFor([&] { return HasPicture(); }, 5000));
    WaitFor([] { return false; }, 300);  // the thread now waits for a part that never comes
    const auto start = Clock::now();
    EXPECT_TRUE(player.Close());
    EXPECT_LT(MillisecondsSince(start), 1000) << "within a second, far below the receive time-out";
    EXPECT_EQ(nullptr, player.m_pThread);
}
