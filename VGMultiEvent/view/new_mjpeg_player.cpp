/*
 * Allocates a motion-JPEG player with m_nCheckPgId zeroed, or returns null.
 */
#include "player_factory.h"

#include "mjpeg/mjpeg_player.h"

#include <new>

CMediaPlayer* NewMjpegPlayer() {
    auto* player = new (std::nothrow) CMjpegPlayer;
    if (player)
        player->m_nCheckPgId = 0;
    return player;
}
