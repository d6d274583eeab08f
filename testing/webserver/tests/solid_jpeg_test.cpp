// The encoder's pictures must decode, with a stock decoder, to the colours
// the tests rely on: the frame number back from a frame, four distinct
// quadrants; and the demos' test cards keep the frame's colour at their
// centre, where the dialog's test reads it while the demo shows them.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixture_names.h"
#include "solid_jpeg.h"
#include "test_card.h"

namespace {

// One decoded picture as packed RGB rows, width * height * 3 bytes.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    // Same row-major, three-byte layout the encoder writes; no bounds check, so x and y must lie
    // inside the picture.
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Decodes a whole JPEG held in memory with libjpeg, one scanline at a time, into a Decoded of the
// size the header reports.
Decoded Decode(const std::string &jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  // A capture-free lambda converts to the function pointer libjpeg expects; any decode error
  // aborts the test binary instead of returning.
  errors.error_exit = [](j_common_ptr) { std::abort(); };
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.data()), jpeg.size());
  jpeg_read_header(&info, TRUE);
  // Asks the decoder for RGB output whatever colour space the file stores.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // Sizes come from the decoder, so the ASSERT_EQ checks below compare what the file really holds.
  Decoded decoded{static_cast<int>(info.output_width), static_cast<int>(info.output_height), {}};
  decoded.rgb.resize(static_cast<size_t>(decoded.width) * decoded.height * 3);
  while (info.output_scanline < info.output_height) {
    unsigned char *row = decoded.rgb.data() + static_cast<size_t>(info.output_scanline) * decoded.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return decoded;
}

// Allows 3 levels per channel of drift for JPEG's lossy coding.
void ExpectNear(const Rgb &actual, const Rgb &expected) {
  EXPECT_NEAR(actual.red, expected.red, 3);
  EXPECT_NEAR(actual.green, expected.green, 3);
  EXPECT_NEAR(actual.blue, expected.blue, 3);
}

TEST(SolidJpegTest, FramesDecodeToTheirNumber) {
  for (const int frame : {0, 1, 15, 16, 37, kFixtureFrames - 1}) {
    const Decoded decoded =
        Decode(EncodeSolidBlockJpeg(kFrameWidth, kFrameHeight, [&](int, int) { return FrameColour(frame); }));
    ASSERT_EQ(decoded.width, kFrameWidth);
    ASSERT_EQ(decoded.height, kFrameHeight);
    // Two opposite corners and one inner pixel must all decode to the frame's colour and number.
    for (const auto &[x, y] : {std::pair{0, 0}, {kFrameWidth - 1, kFrameHeight - 1}, {30, 20}}) {
      ExpectNear(decoded.At(x, y), FrameColour(frame));
      EXPECT_EQ(FrameFromColour(decoded.At(x, y)), frame);
    }
  }
}

TEST(SolidJpegTest, QuadrantsKeepTheirColours) {
  const Decoded decoded = Decode(EncodeSolidBlockJpeg(kQuadrantsWidth, kQuadrantsHeight, QuadrantsBlockColour));
  const int right = kQuadrantsWidth - 1;
  const int bottom = kQuadrantsHeight - 1;
  ExpectNear(decoded.At(0, 0), QuadrantColour(false, false));
  ExpectNear(decoded.At(right, 0), QuadrantColour(true, false));
  ExpectNear(decoded.At(0, bottom), QuadrantColour(false, true));
  ExpectNear(decoded.At(right, bottom), QuadrantColour(true, true));
  // The pixels just above-left of and just at the centre fall in different quadrants, so a blurred
  // edge between them would fail.
  ExpectNear(decoded.At(kQuadrantsWidth / 2 - 1, kQuadrantsHeight / 2 - 1), QuadrantColour(false, false));
  ExpectNear(decoded.At(kQuadrantsWidth / 2, kQuadrantsHeight / 2), QuadrantColour(true, true));
}

TEST(TestCardTest, CentreCarriesTheFrameColourAndEachEventAndFrameLooksDifferent) {
  const std::string card = EncodeTestCard(21, 70);
  const Decoded decoded = Decode(card);
  ASSERT_EQ(decoded.width, kTestCardWidth);
  ASSERT_EQ(decoded.height, kTestCardHeight);
  const Rgb centre = decoded.At(kTestCardWidth / 2, kTestCardHeight / 2);
  // Reads the exact centre pixel, which lies inside the card's centre box.
  ExpectNear(centre, FrameColour(70 % kFixtureFrames));
  EXPECT_EQ(FrameFromColour(centre), 70 % kFixtureFrames);
  // Different event ids or frame numbers must change the encoded bytes.
  EXPECT_NE(card, EncodeTestCard(22, 70)) << "the event id is written on the card";
  EXPECT_NE(card, EncodeTestCard(21, 71)) << "so is the frame number";
}

}  // namespace
