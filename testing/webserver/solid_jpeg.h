// A tiny baseline JPEG encoder for pictures made of solid 8x8 blocks: every
// block carries only its DC coefficient, so no DCT is needed and the files
// stay a few hundred bytes. Enough for test pictures whose colours tell
// which frame (or which quadrant) a decoder is looking at.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct Rgb {
  uint8_t red, green, blue;
};

// width and height are multiples of 8; colourOfBlock gets the block's column
// and row and answers its colour.
std::string EncodeSolidBlockJpeg(int width, int height, const std::function<Rgb(int column, int row)> &colourOfBlock);

// The colour that stands for a frame number: red and green carry its low and
// high four bits in steps of 16, so a decoder that is off by a few levels
// still reads the number back.
Rgb FrameColour(int frame);
int FrameFromColour(const Rgb &colour);
