/*
 * Draws a 320 by 240 test card into an RGB pixel buffer and encodes it as a JPEG with libjpeg.
 * Canvas keeps the pixels row by row, three bytes each. Fill paints clipped rectangles, and Write
 * centres a line of 5 by 7 glyphs by filling one square per lit cell. EncodeTestCard paints the
 * background, colour bars, event text, centre box, frame text and sweeping marker in that order,
 * so each later shape covers what lies beneath it. Jpeg then streams the finished rows to an
 * in-memory encoder.
 */
#include "test_card.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fixture_names.h"
#include "solid_jpeg.h"

namespace {

// Five by seven pixel letters, as many as the card writes.
struct Glyph {
  char letter;
  const char *rows[7];
};

constexpr Glyph kGlyphs[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
};
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Linear search of the table; a letter it lacks, such as a space, yields nullptr and leaves a gap.
const Glyph *GlyphOf(char letter) {
  for (const Glyph &glyph : kGlyphs)
    if (glyph.letter == letter) return &glyph;
  return nullptr;  // drawn as a blank
}

class Canvas {
 public:
  Canvas() : pixels_(static_cast<size_t>(kTestCardWidth) * kTestCardHeight * 3) {}

  // Paints the half-open rectangle [left, right) by [top, bottom), clipped to the card; a
  // rectangle with right <= left or bottom <= top paints nothing.
  void Fill(int left, int top, int right, int bottom, Rgb colour) {
    for (int y = std::max(top, 0); y < std::min(bottom, kTestCardHeight); ++y) {
      for (int x = std::max(left, 0); x < std::min(right, kTestCardWidth); ++x) {
        // Row-major with three bytes a pixel: pixel (1, 0) starts at byte 3, pixel (0, 1) at byte
        // 960.
        uint8_t *pixel = &pixels_[(static_cast<size_t>(y) * kTestCardWidth + x) * 3];
        pixel[0] = colour.red;
        pixel[1] = colour.green;
        pixel[2] = colour.blue;
      }
    }
  }

  // One line of text, centred, each letter's pixel a square of scale.
  void Write(std::string_view text, int top, int scale, Rgb colour) {
    const int advance = (kGlyphWidth + 1) * scale;
    // The line's width is its letter count times advance, less the trailing one-cell gap. For
    // "EVENT 21" at scale 4: advance is 24, width is 8 * 24 - 4 = 188, and left = (320 - 192 + 4)
    // / 2 = 66, which leaves 66 pixels either side.
    int left = (kTestCardWidth - static_cast<int>(text.size()) * advance + scale) / 2;
    for (char letter : text) {
      if (const Glyph *glyph = GlyphOf(letter)) {
        for (int row = 0; row < kGlyphHeight; ++row) {
          for (int column = 0; column < kGlyphWidth; ++column) {
            if (glyph->rows[row][column] != '#') continue;
            const int x = left + column * scale, y = top + row * scale;
            Fill(x, y, x + scale, y + scale, colour);
          }
        }
      }
      // Advances even for a letter with no glyph, so unknown letters keep their place as blanks.
      left += advance;
    }
  }

  std::string Jpeg() {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer itself and reports its final length in size; both are
    // valid only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kTestCardWidth;
    info.image_height = kTestCardHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Quality 90; TRUE keeps the quantisation tables within baseline JPEG limits.
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      // Points straight into pixels_, whose row layout matches JCS_RGB with three components.
      unsigned char *row = &pixels_[static_cast<size_t>(info.next_scanline) * kTestCardWidth * 3];
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copies the encoded bytes out before the compressor is destroyed and the buffer freed.
    std::string jpeg(reinterpret_cast<const char *>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return jpeg;
  }

 private:
  std::vector<uint8_t> pixels_;
};

constexpr Rgb kBackground{32, 32, 40};
constexpr Rgb kText{240, 240, 240};
constexpr Rgb kBars[] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                         {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};
constexpr int kBarHeight = 32;
constexpr int kSweepPositions = 50;

}  // namespace

std::string EncodeTestCard(int eventId, int frame) {
  Canvas card;
  card.Fill(0, 0, kTestCardWidth, kTestCardHeight, kBackground);
  // 320 / 8 gives 40-pixel bars that span the full width exactly.
  const int barWidth = kTestCardWidth / static_cast<int>(std::size(kBars));
  for (size_t bar = 0; bar < std::size(kBars); ++bar)
    card.Fill(static_cast<int>(bar) * barWidth, 0, static_cast<int>(bar + 1) * barWidth, kBarHeight, kBars[bar]);

  char line[32];
  std::snprintf(line, sizeof line, "EVENT %d", eventId);
  card.Write(line, 44, 4, kText);

  // The centre: the frame's colour code inside a white edge.
  const int centreX = kTestCardWidth / 2, centreY = kTestCardHeight / 2;
  // White rectangle of 84 by 60 centred on (160, 120); the next fill leaves a 2-pixel white edge
  // around it.
  card.Fill(centreX - 42, centreY - 30, centreX + 42, centreY + 30, kText);
  // Reduced modulo the fixture count, so a frame beyond the fixtures still gets a colour
  // FrameFromColour can read back.
  card.Fill(centreX - 40, centreY - 28, centreX + 40, centreY + 28, FrameColour(frame % kFixtureFrames));

  std::snprintf(line, sizeof line, "FRAME %d", frame);
  card.Write(line, 162, 3, kText);

  // A marker sweeping along a track, one step a frame.
  constexpr int kTrackLeft = 16, kTrackRight = kTestCardWidth - 16, kMarkerWidth = 24;
  card.Fill(kTrackLeft, 200, kTrackRight, 214, {64, 64, 76});
  // (304 - 16 - 24) / 49 = 5 with integer division, so the last position, 16 + 49 * 5 = 261, ends
  // the marker at 285, inside the track.
  const int step = (kTrackRight - kTrackLeft - kMarkerWidth) / (kSweepPositions - 1);
  // Parsed as (frame % kSweepPositions) * step: frame 70 gives 20 * 5 = 100, so markerLeft is 116;
  // frame 50 returns to the start.
  const int markerLeft = kTrackLeft + frame % kSweepPositions * step;
  card.Fill(markerLeft, 200, markerLeft + kMarkerWidth, 214, {255, 128, 0});
  return card.Jpeg();
}
