#pragma once
// PlayerFactory: where a view gets its two players. The standard factory
// makes the motion-JPEG and the MPEG-4 player; tests hand a view a factory
// of scripted players instead.

class CMediaPlayer;

class PlayerFactory {
public:
    virtual ~PlayerFactory() = default;
    // A new, not yet initialised player, owned by the caller; null when it
    // cannot be made.
    virtual CMediaPlayer* MakeMjpegPlayer() = 0;
    virtual CMediaPlayer* MakeMpeg4Player() = 0;
};

// The factory of the real players, shared by every view.
PlayerFactory& StandardPlayerFactory();

// A new motion-JPEG player as a view uses it (its page check off); null
// when it cannot be made.
CMediaPlayer* NewMjpegPlayer();
