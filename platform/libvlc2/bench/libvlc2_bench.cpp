// CPU time per shown picture of four players playing 640 x 480 pictures at
// 30 a second into 320 x 240 windows, against a floor that does a player's
// work for one picture directly: GDI+ decoding the same JPEG bytes from
// memory into a bitmap, and that bitmap stretched into a window of the same
// size as the player paints it. Each measure is repeated; the median is
// reported.
#include "libvlc2/libvlc.h"
#include "process_cpu_time.h"
#include "solid_jpeg.h"

#include <windows.h>

#include <objidl.h>  // before GDI+, which needs it under WIN32_LEAN_AND_MEAN
#include <gdiplus.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kViewWidth = 320;
constexpr int kViewHeight = 240;
constexpr int kPlayers = 4;
constexpr int kFramesPerSecond = 30;
constexpr int kLengthMs = 3000;
constexpr int kPicturesPerPlayer = kLengthMs * kFramesPerSecond / 1000;
constexpr int kRepetitions = 5;
constexpr int kFloorPictures = 200;

// The floor: CPU per picture decoded from memory into a bitmap and
// stretched into a view-sized window, on as many threads at once as there
// are players, so that both share the processor alike.
double SameWorkFloorMs(const std::string& jpeg) {
    auto paintPictures = [&jpeg](int slot) {
        HWND window =
            CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, slot % 2 * kViewWidth,
                            slot / 2 * kViewHeight, kViewWidth, kViewHeight, nullptr, nullptr, nullptr, nullptr);
        for (int i = 0; i < kFloorPictures; ++i) {
            IStream* stream =
                SHCreateMemStream(reinterpret_cast<const BYTE*>(jpeg.data()), static_cast<UINT>(jpeg.size()));
            HBITMAP decoded = nullptr;
            {
                Gdiplus::Bitmap bitmap(stream);
                bitmap.GetHBITMAP(Gdiplus::Color(0, 0, 0), &decoded);
            }
            stream->Release();
            HDC target = GetDC(window);
            HDC memory = CreateCompatibleDC(target);
            HGDIOBJ previous = SelectObject(memory, decoded);
            SetStretchBltMode(target, COLORONCOLOR);
            StretchBlt(target, 0, 0, kViewWidth, kViewHeight, memory, 0, 0, kWidth, kHeight, SRCCOPY);
            SelectObject(memory, previous);
            DeleteDC(memory);
            ReleaseDC(window, target);
            DeleteObject(decoded);
        }
        DestroyWindow(window);
    };
    return ProcessCpuMsOnThreads(kPlayers, paintPictures) / (kPlayers * kFloorPictures);
}

// CPU per shown picture of four players playing into four windows.
double PlayersMs(const std::string& address) {
    std::vector<HWND> windows;
    std::vector<libvlc_instance_t*> instances;
    std::vector<libvlc_media_player_t*> players;
    libvlc_exception_t ex;
    const char* argv[] = {"libvlc2_bench"};
    for (int i = 0; i < kPlayers; ++i) {
        windows.push_back(CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, i % 2 * kViewWidth,
                                          i / 2 * kViewHeight, kViewWidth, kViewHeight, nullptr, nullptr, nullptr,
                                          nullptr));
        instances.push_back(libvlc_new(1, argv, &ex));
        libvlc_media_t* media = libvlc_media_new(instances.back(), address.c_str(), &ex);
        players.push_back(libvlc_media_player_new_from_media(media, &ex));
        libvlc_media_release(media);
        libvlc_media_player_set_drawable(players.back(), windows.back(), &ex);
    }
    const double start = ProcessCpuMs();
    for (libvlc_media_player_t* player : players)
        libvlc_media_player_play(player, &ex);
    for (bool playing = true; playing;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(20);
        playing = false;
        for (libvlc_media_player_t* player : players) {
            const libvlc_state_t state = libvlc_media_player_get_state(player, &ex);
            if (state == libvlc_Error) {
                std::fprintf(stderr, "libvlc2_bench: a player failed; is the web server running?\n");
                std::exit(1);
            }
            playing = playing || state != libvlc_Ended;
        }
    }
    const double spent = ProcessCpuMs() - start;
    for (int i = 0; i < kPlayers; ++i) {
        libvlc_media_player_release(players[i]);
        libvlc_release(instances[i]);
        DestroyWindow(windows[i]);
    }
    return spent / (kPlayers * kPicturesPerPlayer);
}

}  // namespace

int main() {
    const char* port = std::getenv("WEBSERVER_PORT");
    if (!port) {
        std::fprintf(stderr, "libvlc2_bench: run it with testing/webserver/run_with_webserver.sh\n");
        return 2;
    }
    const std::string address = std::string("http://127.0.0.1:") + port +
                                "/surveillance/cgi/event.cgi?action=eventStream&eventId=1&cookie=c&isCrossSite=0"
                                "&fps=30&duration=3000&width=640&height=480";
    // Picture 0 of the stream: the same bytes the players decode first.
    const std::string jpeg = EncodeSolidBlockJpeg(kWidth, kHeight, [](int, int) { return FrameColour(0); });

    ULONG_PTR token;
    Gdiplus::GdiplusStartupInput startup;
    Gdiplus::GdiplusStartup(&token, &startup, nullptr);
    std::vector<double> floor, players;
    for (int repetition = 0; repetition < kRepetitions; ++repetition) {
        floor.push_back(SameWorkFloorMs(jpeg));
        players.push_back(PlayersMs(address));
    }
    Gdiplus::GdiplusShutdown(token);

    const double floorMs = Median(floor);
    const double playersMs = Median(players);
    std::printf("decode from memory and the stretched paint (floor): %.3f ms CPU per picture\n", floorMs);
    std::printf("four players at 30 fps, 640 x 480: %.3f ms CPU per shown picture\n", playersMs);
    std::printf("ratio to the floor: %.2f (median of %d)\n", playersMs / floorMs, kRepetitions);
    return 0;
}
