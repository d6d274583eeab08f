// The test pictures the fixture generator writes and the server sends.
#pragma once

#include <cstdio>
#include <string>

#include "solid_jpeg.h"

inline constexpr int kFixtureFrames = 64;
inline constexpr int kFrameWidth = 64;
inline constexpr int kFrameHeight = 48;
inline constexpr int kQuadrantsWidth = 128;
inline constexpr int kQuadrantsHeight = 96;
inline constexpr const char *kQuadrantsFixture = "quadrants.jpg";

// Frame n of a stream is the fixture of n modulo kFixtureFrames.
inline std::string FrameFixtureName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%02d.jpg", frame % kFixtureFrames);
  return name;
}

// Top left red, top right green, bottom left blue, bottom right white.
inline Rgb QuadrantColour(bool right, bool bottom) {
  if (!right && !bottom) return {255, 0, 0};
  if (right && !bottom) return {0, 255, 0};
  if (!right) return {0, 0, 255};
  return {255, 255, 255};
}

// The colour of a block (8 x 8 pixels) of the quadrants picture: each half
// of the picture is width / 16 blocks wide and height / 16 blocks high.
inline Rgb QuadrantsBlockColour(int column, int row) {
  return QuadrantColour(column >= kQuadrantsWidth / 16, row >= kQuadrantsHeight / 16);
}

// Pictures whose every row of blocks differs from the same row of every
// other one: a picture put together from rows of two of them matches
// neither. Picture n of a stream with picture=rows is rows picture n modulo
// kRowsPictures.
inline constexpr int kRowsPictures = 5;
inline constexpr int kRowsWidth = 64;
inline constexpr int kRowsHeight = 96;

inline std::string RowsFixtureName(int picture) {
  char name[32];
  std::snprintf(name, sizeof name, "rows-%d.jpg", picture % kRowsPictures);
  return name;
}

// Every block of a row has the row's colour; no colour comes twice among
// all the rows pictures.
inline Rgb RowsBlockColour(int picture, int row) { return FrameColour(picture * (kRowsHeight / 8) + row); }
