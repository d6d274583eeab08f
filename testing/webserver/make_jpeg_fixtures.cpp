// Writes the test pictures into a folder: "frame-NN.jpg" for frames 0 to
// kFixtureFrames - 1 in the colour of their number, "rows-N.jpg" whose
// rows differ from one picture to the next, and "quadrants.jpg" with four
// coloured quadrants for zoom and pan.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "fixture_names.h"
#include "solid_jpeg.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: make_jpeg_fixtures FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  const auto write = [&](const std::string &name, const std::string &bytes) {
    std::ofstream file(folder + "/" + name, std::ios::binary);
    file << bytes;
    return static_cast<bool>(file);
  };
  for (int frame = 0; frame < kFixtureFrames; ++frame) {
    const Rgb colour = FrameColour(frame);
    if (!write(FrameFixtureName(frame),
               EncodeSolidBlockJpeg(kFrameWidth, kFrameHeight, [&](int, int) { return colour; })))
      return 1;
  }
  for (int picture = 0; picture < kRowsPictures; ++picture) {
    if (!write(RowsFixtureName(picture), EncodeSolidBlockJpeg(kRowsWidth, kRowsHeight, [&](int, int row) {
                 return RowsBlockColour(picture, row);
               })))
      return 1;
  }
  // Written last: the build takes it as the sign that all pictures are there.
  return write(kQuadrantsFixture, EncodeSolidBlockJpeg(kQuadrantsWidth, kQuadrantsHeight, QuadrantsBlockColour)) ? 0
                                                                                                                 : 1;
}
