// The demos' pictures: a test card a person recognises as playback, with
// colour bars, the event id and the frame number written on it and a marker
// that sweeps along as the frames go by. Its centre keeps the colour code
// of the tests' pictures (FrameColour of the frame among the fixtures), so
// what checks a view's frame by its centre still reads it from a card.
#pragma once

#include <string>

inline constexpr int kTestCardWidth = 320;
inline constexpr int kTestCardHeight = 240;

// A JPEG picture of kTestCardWidth x kTestCardHeight.
std::string EncodeTestCard(int eventId, int frame);
