// Stand-in until the motion-JPEG player is built: a view without it cannot
// be made, and says so, rather than play nothing in silence.
#include "player_factory.h"

#include "player/log_thread.h"

#include <windows.h>

CMediaPlayer* NewMjpegPlayer() {
    OutputDebugStringW(L"VGMultiEvent: CMjpegPlayer not built yet\n");
    DebugLog(L"CMjpegPlayer not built yet.");
    return nullptr;
}
