/*
 * Writes a baseline JPEG marker by marker: a quantisation table of all ones, three components with
 * no subsampling, Huffman tables and a scan. Each block is converted to YCbCr and coded as a DC
 * difference from the same component's previous block, then an end-of-block code, so the AC table
 * needs just that one symbol.
 */
#include "solid_jpeg.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

// The standard luminance DC table: code lengths and the categories 0 to 11.
constexpr std::array<uint8_t, 16> kDcCodeCounts = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr int kDcCategories = 12;

struct HuffmanCode {
  uint16_t bits;
  int length;
};

std::array<HuffmanCode, kDcCategories> DcCodes() {
  std::array<HuffmanCode, kDcCategories> codes{};
  uint16_t code = 0;
  int symbol = 0;
  for (int length = 1; length <= 16; ++length) {
    // Codes count up within a length and shift left at each new length; category 0 gets 00,
    // categories 1-5 get 010 to 110, and category 6 gets 1110.
    for (int i = 0; i < kDcCodeCounts[length - 1]; ++i) codes[symbol++] = {code++, length};
    code <<= 1;
  }
  return codes;
}

class BitWriter {
 public:
  explicit BitWriter(std::string &out) : out_(out) {}
  void Put(uint32_t bits, int length) {
    for (int i = length - 1; i >= 0; --i) {
      // Bits go in most significant first, and Flush runs once eight have gathered.
      byte_ = static_cast<uint8_t>(byte_ << 1 | (bits >> i & 1));
      if (++filled_ == 8) Flush();
    }
  }
  void PadWithOnes() {
    while (filled_ != 0) Put(1, 1);
  }

 private:
  void Flush() {
    out_ += static_cast<char>(byte_);
    if (byte_ == 0xFF) out_ += '\0';  // byte stuffing inside entropy-coded data
    byte_ = 0;
    filled_ = 0;
  }
  std::string &out_;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

void PutMarker(std::string &out, uint8_t marker, const std::vector<uint8_t> &payload) {
  out += '\xFF';
  out += static_cast<char>(marker);
  const size_t length = payload.size() + 2;
  out += static_cast<char>(length >> 8);
  out += static_cast<char>(length & 0xFF);
  out.append(payload.begin(), payload.end());
}

// The DC coefficient of a solid block of one sample value: the block's sum
// of level-shifted samples over 8, with every quantiser step 1.
int DcOf(double sample) { return static_cast<int>(std::lround(8.0 * (sample - 128.0))); }

}  // namespace

std::string EncodeSolidBlockJpeg(int width, int height, const std::function<Rgb(int, int)> &colourOfBlock) {
  std::string out = "\xFF\xD8";
  PutMarker(out, 0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  // Precision 0 and table id 0 come first, then 64 steps of 1, so coefficients are not scaled.
  std::vector<uint8_t> quantisers{0};
  quantisers.resize(65, 1);
  PutMarker(out, 0xDB, quantisers);
  PutMarker(out, 0xC0,
            {8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height), static_cast<uint8_t>(width >> 8),
             static_cast<uint8_t>(width), 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
  std::vector<uint8_t> tables{0x00};  // DC table 0
  tables.insert(tables.end(), kDcCodeCounts.begin(), kDcCodeCounts.end());
  for (int category = 0; category < kDcCategories; ++category) tables.push_back(static_cast<uint8_t>(category));
  // AC table 0 holds one symbol, end-of-block, as the one-bit code 0.
  tables.insert(tables.end(), {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
  PutMarker(out, 0xC4, tables);
  PutMarker(out, 0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});

  const auto dcCodes = DcCodes();
  BitWriter writer(out);
  std::array<int, 3> previous{};
  for (int row = 0; row < height / 8; ++row) {
    for (int column = 0; column < width / 8; ++column) {
      const Rgb c = colourOfBlock(column, row);
      const double y = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
      const double cb = 128 - 0.168736 * c.red - 0.331264 * c.green + 0.5 * c.blue;
      const double cr = 128 + 0.5 * c.red - 0.418688 * c.green - 0.081312 * c.blue;
      const std::array<int, 3> dc = {DcOf(y), DcOf(cb), DcOf(cr)};
      for (int component = 0; component < 3; ++component) {
        const int difference = dc[component] - previous[component];
        previous[component] = dc[component];
        int category = 0;
        // The category is the bit length of the difference's magnitude: 0 gives 0, 5 gives 3, and
        // 1020 gives 10.
        for (int magnitude = std::abs(difference); magnitude != 0; magnitude >>= 1) ++category;
        writer.Put(dcCodes[category].bits, dcCodes[category].length);
        // A negative difference goes out as difference + 2^category - 1: -5 is category 3 and is
        // sent as 010, while 5 is sent as 101.
        const int extra = difference < 0 ? difference + (1 << category) - 1 : difference;
        writer.Put(static_cast<uint32_t>(extra), category);
        writer.Put(0, 1);  // end of block: no AC coefficients
      }
    }
  }
  // The last partial byte is filled with 1 bits before the end marker.
  writer.PadWithOnes();
  out += "\xFF\xD9";
  return out;
}

Rgb FrameColour(int frame) {
  // Frame 37 gives red 16*5+8 = 88 and green 16*2+8 = 40, and FrameFromColour reads 5 + 16*2 = 37
  // back; frames 256 apart share a colour.
  return {static_cast<uint8_t>(16 * (frame % 16) + 8), static_cast<uint8_t>(16 * (frame / 16 % 16) + 8), 128};
}

int FrameFromColour(const Rgb &colour) { return colour.red / 16 + 16 * (colour.green / 16); }
