#pragma once
// Every construction of the video-output control makes a temporary MPEG-4
// player, initialises it with no owner, an empty rectangle, an empty address
// and a default event, and deletes it again; nothing of it is observable.
// Returns the player's Init result.
int RunTemporaryMpeg4Player();
