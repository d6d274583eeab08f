#include "temporary_player.h"

#include "player/event_info.h"
#include "player/mpeg4_player.h"

int RunTemporaryMpeg4Player() {
    // Without an owner window Init returns before it makes a window or
    // touches libvlc: the player only has to be constructed and deleted.
    auto* player = new CMpeg4Player;
    CEventInfo info;
    const int result = player->Init(nullptr, RECT{}, L"", &info);
    delete player;
    return result;
}
