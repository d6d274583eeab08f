#pragma once
// The event stream our libvlc2.dll plays and the stand-in web server sends:
//
//   header   24 bytes: the magic "VGEV", then five 32-bit little-endian
//            numbers: format version (1), frames per second (1 to 120),
//            length in milliseconds, picture width and height in pixels
//   pictures each a 32-bit little-endian byte count (1 to kMaxPictureBytes)
//            followed by that many bytes of one JPEG picture; picture n is
//            shown at n * 1000 / frames-per-second milliseconds
//   end      a byte count of 0
//
// A stream that stops before its end record, or breaks any rule above, is
// bad data.

#include <cstdint>

namespace event_stream {

inline constexpr char kMagic[4] = {'V', 'G', 'E', 'V'};
inline constexpr uint32_t kVersion = 1;
inline constexpr int kHeaderBytes = 24;
inline constexpr uint32_t kMaxFramesPerSecond = 120;
inline constexpr uint32_t kMaxPictureBytes = 8u << 20;

struct Header {
    uint32_t framesPerSecond = 0;
    uint32_t lengthMs = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

inline uint32_t ReadLittleEndian32(const unsigned char* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

inline void AppendLittleEndian32(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Reads the 24 header bytes; false when they are not a header of ours.
inline bool ParseHeader(const unsigned char* bytes, Header& header) {
    for (int i = 0; i < 4; ++i) {
        if (bytes[i] != static_cast<unsigned char>(kMagic[i]))
            return false;
    }
    if (ReadLittleEndian32(bytes + 4) != kVersion)
        return false;
    header.framesPerSecond = ReadLittleEndian32(bytes + 8);
    header.lengthMs = ReadLittleEndian32(bytes + 12);
    header.width = ReadLittleEndian32(bytes + 16);
    header.height = ReadLittleEndian32(bytes + 20);
    return header.framesPerSecond >= 1 && header.framesPerSecond <= kMaxFramesPerSecond;
}

// The time at which picture n is shown.
inline int64_t PictureTimeMs(int64_t picture, uint32_t framesPerSecond) {
    return picture * 1000 / framesPerSecond;
}

}  // namespace event_stream
