/*
 * Supplies the real players through one function-local static factory. The motion-JPEG one comes
 * from NewMjpegPlayer, and the MPEG-4 one is allocated without throwing.
 */
#include "player_factory.h"

#include "player/mpeg4_player.h"

#include <new>

namespace {

class StandardFactory : public PlayerFactory {
public:
    CMediaPlayer* MakeMjpegPlayer() override { return NewMjpegPlayer(); }
    CMediaPlayer* MakeMpeg4Player() override { return new (std::nothrow) CMpeg4Player; }
};

}  // namespace

PlayerFactory& StandardPlayerFactory() {
    static StandardFactory factory;
    return factory;
}
