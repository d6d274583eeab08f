// Timing of motion-JPEG playback (built, not run, by the tests), in four
// measures side by side, each repeated, medians reported:
//   - the floor: GDI+ decoding one 640 x 480 JPEG from memory, one copy of
//     its pixels and the drawing scaled to a view, on four threads at once;
//   - the players' receive path alone: four stream readers taking the same
//     pictures from a loopback server of this program into picture memory,
//     with their receive calls counted;
//   - four CMjpegPlayers alone, each in a 320 x 240 window, fed by a loopback
//     server of this program as fast as they take pictures;
//   - the main dialog with four views playing four motion-JPEG events from
//     the same server.
// CPU is the whole process's less the server's own. The players' CPU per
// picture against the floor tells the player's overhead; the dialog's CPU
// per second against the players' tells the overhead of the views and the
// dialog (their ticks, labels, painting).
#include "multipart_server.h"

#include "event_view.h"
#include "main_dialog.h"
#include "message_pump.h"
#include "mjpeg/mf_thread.h"
#include "mjpeg/mjpeg_player.h"
#include "mjpeg_stream.h"
#include "player/player_settings.h"
#include "player_factory.h"
#include "process_cpu_time.h"
#include "view_lock.h"

#include "mfc/wnd.h"

#include <windows.h>

#include <objidl.h>  // before GDI+, which needs it under WIN32_LEAN_AND_MEAN
#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
constexpr int kPictures = 8;  // the server repeats these
constexpr int kViews = 4;
constexpr int kViewWidth = 320;
constexpr int kViewHeight = 240;
constexpr DWORD kMeasureMs = 4000;
constexpr DWORD kStartLimitMs = 15000;
constexpr int kRounds = 3;
constexpr int kFloorPictures = 100;
constexpr int kReceivedPictures = 1000;
constexpr unsigned int kEventStart = 1000;
constexpr unsigned int kEventSeconds = 600;

// A camera-like picture: smooth shading with some fine detail, different
// for every index, encoded by GDI+'s JPEG encoder at its default quality.
std::string MakePicture(int index) {
    Gdiplus::Bitmap bitmap(kPictureWidth, kPictureHeight, PixelFormat24bppRGB);
    Gdiplus::Rect all(0, 0, kPictureWidth, kPictureHeight);
    Gdiplus::BitmapData data;
    bitmap.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &data);
    unsigned int noise = 12345u + static_cast<unsigned int>(index);
    for (int y = 0; y < kPictureHeight; ++y) {
        auto* row = static_cast<BYTE*>(data.Scan0) + y * data.Stride;
        for (int x = 0; x < kPictureWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>(noise >> 28);
            const double wave = std::sin((x + index * 9) / 37.0) * std::cos(y / 23.0);
            row[x * 3] = static_cast<BYTE>(60 + x / 5 + grain);
            row[x * 3 + 1] = static_cast<BYTE>(100 + 60 * wave + grain);
            row[x * 3 + 2] = static_cast<BYTE>(40 + y / 3 + grain);
        }
    }
    bitmap.UnlockBits(&data);
    CLSID jpeg;
    IStream* stream = nullptr;
    std::string bytes;
    if (GetJpegEncoderClsid(&jpeg) >= 0 && CreateStreamOnHGlobal(nullptr, TRUE, &stream) == S_OK) {
        if (bitmap.Save(stream, &jpeg, nullptr) == Gdiplus::Ok) {
            HGLOBAL memory = nullptr;
            GetHGlobalFromStream(stream, &memory);
            STATSTG stat{};
            stream->Stat(&stat, STATFLAG_NONAME);
            bytes.assign(static_cast<const char*>(GlobalLock(memory)), static_cast<size_t>(stat.cbSize.QuadPart));
            GlobalUnlock(memory);
        }
        stream->Release();
    }
    return bytes;
}

// The floor, the work a player cannot do without for one picture: GDI+
// decodes it from memory, its pixels are copied once into a bitmap of their
// own, and that bitmap is drawn scaled into a view-sized window; done on one
// thread a view at once, as the players do it, so that both share the
// processor alike. CPU per picture.
double FloorMs(const std::vector<std::string>& pictures) {
    auto drawPictures = [&pictures](int view) {
        HWND window =
            CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, view % 2 * kViewWidth,
                            view / 2 * kViewHeight, kViewWidth, kViewHeight, nullptr, nullptr, nullptr, nullptr);
        const Gdiplus::Rect all(0, 0, kPictureWidth, kPictureHeight);
        for (int i = 0; i < kFloorPictures; ++i) {
            const std::string& jpeg = pictures[(view + i) % pictures.size()];
            IStream* stream =
                SHCreateMemStream(reinterpret_cast<const BYTE*>(jpeg.data()), static_cast<UINT>(jpeg.size()));
            {
                Gdiplus::Bitmap decoded(stream);
                Gdiplus::Bitmap owned(kPictureWidth, kPictureHeight, PixelFormat24bppRGB);
                Gdiplus::BitmapData from, to;
                if (decoded.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &from) == Gdiplus::Ok) {
                    if (owned.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat24bppRGB, &to) == Gdiplus::Ok) {
                        for (int y = 0; y < kPictureHeight; ++y) {
                            std::memcpy(static_cast<BYTE*>(to.Scan0) + y * to.Stride,
                                        static_cast<const BYTE*>(from.Scan0) + y * from.Stride, kPictureWidth * 3);
                        }
                        owned.UnlockBits(&to);
                    }
                    decoded.UnlockBits(&from);
                }
                HDC dc = GetDC(window);
                {
                    Gdiplus::Graphics graphics(dc);
                    graphics.DrawImage(&owned, Gdiplus::Rect(0, 0, kViewWidth, kViewHeight), 0, 0, kPictureWidth,
                                       kPictureHeight, Gdiplus::UnitPixel);
                }
                ReleaseDC(window, dc);
            }
            stream->Release();
        }
        DestroyWindow(window);
    };
    return ProcessCpuMsOnThreads(kViews, drawPictures) / (kViews * kFloorPictures);
}

// A loopback connection that counts its receive calls and the bytes they
// brought.
class CountedConnection : public StreamConnection {
public:
    CountedConnection(std::unique_ptr<StreamConnection> connection, std::atomic<long long>& receives,
                      std::atomic<long long>& bytes)
        : m_connection(std::move(connection)), m_receives(receives), m_bytes(bytes) {}
    int Connect() override { return m_connection->Connect(); }
    int SendBytes(const char* data, int length) override { return m_connection->SendBytes(data, length); }
    int Receive(char* buffer, int capacity) override {
        const int received = m_connection->Receive(buffer, capacity);
        ++m_receives;
        if (received > 0)
            m_bytes += received;
        return received;
    }
    int LastError() const override { return m_connection->LastError(); }
    void Shutdown() override { m_connection->Shutdown(); }

private:
    std::unique_ptr<StreamConnection> m_connection;
    std::atomic<long long>& m_receives;
    std::atomic<long long>& m_bytes;
};

struct ReceiveMeasure {
    double cpuMsPerPicture;
    double receivesPerPicture;
    double bytesPerReceive;
};

// What a player spends beyond the floor to have a picture's bytes in its
// picture memory: four stream readers, one a thread as the players have
// them, each reading kReceivedPictures pictures as fast as the server sends
// them and copying each into memory of the players' picture size. CPU per
// picture, the server's own left out.
ReceiveMeasure ReceivePath(const MultipartServer& server) {
    std::atomic<long long> receives{0};
    std::atomic<long long> bytes{0};
    std::atomic<int> pictures{0};
    const ConnectionFactory sockets = SocketConnections();
    const ConnectionFactory counted = [&](const std::string& host, int port) -> std::unique_ptr<StreamConnection> {
        return std::make_unique<CountedConnection>(sockets(host, port), receives, bytes);
    };
    auto readPictures = [&](int) {
        MjpegStream* stream = MjpegStream::Create("127.0.0.1", server.Port(), "bench", "", "", "bench", counted);
        std::vector<char> memory(CMFThread::kFrameMemoryBytes);
        char partType[MjpegStream::kPartTypeOutSize];
        uint32_t length = 0;
        for (int i = 0; i < kReceivedPictures; ++i) {
            if (stream->ReadFrame(partType, &length) == kMjpegOk &&
                stream->CopyFrame(static_cast<uint32_t>(memory.size()), memory.data()) == kMjpegOk)
                ++pictures;
        }
        MjpegStream::Destroy(stream);
    };
    const double serverBefore = server.CpuMs();
    const double cpu = ProcessCpuMsOnThreads(kViews, readPictures) - (server.CpuMs() - serverBefore);
    const double count = pictures.load();
    if (count == 0)
        return ReceiveMeasure{};
    return ReceiveMeasure{cpu / count, receives / count, receives > 0 ? static_cast<double>(bytes) / receives : 0.0};
}

struct Measure {
    double cpuMsPerSecond;
    double cpuMsPerPicture;
    double picturesPerSecondPerView;
};

// Runs the thread's messages while four players play and measures them:
// pictures() answers how many pictures the four have taken so far.
Measure MeasurePlaying(const MultipartServer& server, const std::function<unsigned long long()>& pictures) {
    const double cpu = ProcessCpuMs() - server.CpuMs();
    const unsigned long long taken = pictures();
    const DWORD start = GetTickCount();
    PumpFor(kMeasureMs);
    const double seconds = (GetTickCount() - start) / 1000.0;
    const double spent = ProcessCpuMs() - server.CpuMs() - cpu;
    const double count = static_cast<double>(pictures() - taken);
    return Measure{spent / seconds, count > 0 ? spent / count : 0.0, count / kViews / seconds};
}

Measure PlayersAlone(const MultipartServer& server) {
    std::vector<HWND> windows;
    std::vector<std::unique_ptr<CMjpegPlayer>> players;
    std::vector<CEventInfo> empty(kViews), records(kViews);
    for (int i = 0; i < kViews; ++i) {
        windows.push_back(CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, i % 2 * kViewWidth,
                                          i / 2 * kViewHeight, kViewWidth, kViewHeight, nullptr, nullptr, nullptr,
                                          nullptr));
        players.push_back(std::make_unique<CMjpegPlayer>());
        players[i]->Init(windows[i], RECT{0, 0, kViewWidth, kViewHeight}, L"", &empty[i]);
        players[i]->m_nCheckPgId = 0;
        CEventInfo& record = records[i];
        record.ip = L"127.0.0.1";
        record.port = static_cast<unsigned int>(server.Port());
        record.eventID = 20 + static_cast<unsigned int>(i);
        record.cookie = L"bench";
        record.frameCount = 0xFFFFFFFFu;  // never ends
        players[i]->SetSource(&record);
        players[i]->Play();
    }
    const auto pictures = [&] {
        unsigned long long sum = 0;
        for (const auto& player : players)
            sum += player->m_nFrame;
        return sum;
    };
    const bool started = PumpUntil(
        [&] { return std::all_of(players.begin(), players.end(), [](const auto& p) { return p->m_nFrame > 0; }); },
        kStartLimitMs);
    const Measure measure = started ? MeasurePlaying(server, pictures) : Measure{};
    for (int i = 0; i < kViews; ++i) {
        players[i]->Close();
        DestroyWindow(windows[i]);
    }
    return measure;
}

// The frame counter of the motion-JPEG player a view plays with; 0 when
// it plays none.
unsigned int ViewFrame(CEventView& view) {
    ViewLock lock(&view);
    auto* player = dynamic_cast<CMjpegPlayer*>(view.m_pActivePlayer);
    return player ? player->m_nFrame.load() : 0u;
}

// The page of the timing program: the views' events are handed to the
// dialog directly, so it answers none of the dialog's events.
class SilentPage : public MainDialogEvents {
public:
    void FireSearchEvent() override {}
    void FireNextEventInfo() override {}
    void FirePlayerStoped() override {}
};

// The dialog's settings folder goes under the temporary folder, not the
// user's own.
HRESULT TemporaryAppData(wchar_t* path) {
    return GetTempPathW(MAX_PATH, path) > 0 ? S_OK : E_FAIL;
}

Measure DialogPlaying(const MultipartServer& server) {
    static CWnd host;
    if (!host.m_hWnd) {
        host.CreateEx(0, L"mjpeg bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 1000, 700),
                      nullptr, 0);
    }
    SilentPage page;
    CMainDialog dialog(&page, &StandardPlayerFactory());
    dialog.SetViewSize(kViewWidth, kViewHeight);
    dialog.Create(IDD_MAIN_DIALOG, &host);
    const auto command = [&](UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); };
    command(IDC_PLAY);
    for (unsigned int i = 0; i < kViews; ++i) {
        // Thirty pictures a second over the event's length.
        dialog.SetEventInfo(TRUE, i, L"Door", L"127.0.0.1", static_cast<unsigned int>(server.Port()), L"bench", 20 + i,
                            L"Motion", 0, kEventStart, kEventStart + kEventSeconds, kEventSeconds * 30, 1, 0, 0);
    }
    command(IDC_PLAY);
    const auto pictures = [&] {
        unsigned long long sum = 0;
        for (int i = 0; i < kViews; ++i)
            sum += ViewFrame(*dialog.View(i));
        return sum;
    };
    const bool started = PumpUntil(
        [&] {
            for (int i = 0; i < kViews; ++i) {
                if (ViewFrame(*dialog.View(i)) == 0)
                    return false;
            }
            return true;
        },
        kStartLimitMs);
    const Measure measure = started ? MeasurePlaying(server, pictures) : Measure{};
    command(IDC_STOP);
    return measure;
}

}  // namespace

int main() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    ULONG_PTR token;
    Gdiplus::GdiplusStartupInput startup;
    Gdiplus::GdiplusStartup(&token, &startup, nullptr);
    g_nPlayerMode = 2;
    SetAppDataFolderLocator(&TemporaryAppData);

    std::vector<std::string> pictures;
    size_t bytes = 0;
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(MakePicture(i));
        bytes += pictures.back().size();
    }
    if (bytes == 0) {
        std::fprintf(stderr, "mjpeg_bench: GDI+ could not encode the pictures\n");
        return 1;
    }
    int failed = 0;
    std::vector<double> floor, receive, receives, receiveBytes, players, playersPerSecond, playersRate, dialog,
        dialogPerPicture, dialogRate;
    {
        MultipartServer server(pictures);
        if (server.Port() == 0) {
            std::fprintf(stderr, "mjpeg_bench: the loopback server could not listen\n");
            return 1;
        }
        for (int round = 0; round < kRounds; ++round) {
            floor.push_back(FloorMs(pictures));
            const ReceiveMeasure received = ReceivePath(server);
            receive.push_back(received.cpuMsPerPicture);
            receives.push_back(received.receivesPerPicture);
            receiveBytes.push_back(received.bytesPerReceive);
            const Measure alone = PlayersAlone(server);
            const Measure views = DialogPlaying(server);
            failed += alone.cpuMsPerPicture == 0.0 || views.cpuMsPerPicture == 0.0 || received.cpuMsPerPicture == 0.0;
            players.push_back(alone.cpuMsPerPicture);
            playersPerSecond.push_back(alone.cpuMsPerSecond);
            playersRate.push_back(alone.picturesPerSecondPerView);
            dialog.push_back(views.cpuMsPerSecond);
            dialogPerPicture.push_back(views.cpuMsPerPicture);
            dialogRate.push_back(views.picturesPerSecondPerView);
            std::printf("round %d: floor %.2f ms, receive path %.3f ms, "
                        "players %.2f ms/picture (%.0f ms/s, %.1f pictures/s a view), "
                        "dialog %.2f ms/picture (%.0f ms/s, %.1f pictures/s a view)\n",
                        round + 1, floor.back(), receive.back(), players.back(), playersPerSecond.back(),
                        playersRate.back(), dialogPerPicture.back(), dialog.back(), dialogRate.back());
        }
    }
    Gdiplus::GdiplusShutdown(token);
    WSACleanup();
    if (failed) {
        std::fprintf(stderr, "mjpeg_bench: the readers read nothing or players did not start in %u ms\n",
                     static_cast<unsigned>(kStartLimitMs));
        return 1;
    }
    std::printf("pictures: %d of 640 x 480, %zu bytes on average\n", kPictures, bytes / kPictures);
    std::printf("decode, one copy and the scaled draw (floor): %.2f ms CPU per picture\n", Median(floor));
    std::printf("the receive path alone: %.3f ms CPU per picture, %.2f receives a picture, %.0f bytes a receive\n",
                Median(receive), Median(receives), Median(receiveBytes));
    std::printf("four players alone: %.2f ms CPU per picture, %.0f ms CPU per second, %.1f pictures/s a view\n",
                Median(players), Median(playersPerSecond), Median(playersRate));
    std::printf("four views in the dialog: %.2f ms CPU per picture, %.0f ms CPU per second, %.1f pictures/s a view\n",
                Median(dialogPerPicture), Median(dialog), Median(dialogRate));
    std::printf("receive path per picture / floor: %.3f\n", Median(receive) / Median(floor));
    std::printf("players per picture / floor: %.2f\n", Median(players) / Median(floor));
    std::printf("dialog CPU per second / four players alone: %.2f\n", Median(dialog) / Median(playersPerSecond));
    std::printf("(medians of %d rounds)\n", kRounds);
    return 0;
}
