#include "temporary_player.h"

#include "player/log_thread.h"

#include <windows.h>

// The MPEG-4 player is not in this build yet: say so loudly instead of
// pretending the player ran.
int RunTemporaryMpeg4Player() {
    OutputDebugStringW(L"VGResource: CMpeg4Player not built yet\n");
    DebugLog(L"CMpeg4Player not built yet.");
    return -1;
}
