#!/usr/bin/env python3
"""Prints the stream frame each of the event player's four views shows in a
page-host screenshot: the colour at the centre of the view's picture, read
as the stand-in server numbers its frames (red and green carry the low and
high four bits in steps of 16, blue is 128); "-" where the colour is no
frame's (when nothing plays there).

    view_frames.py SCREENSHOT.png VIEW_WIDTH VIEW_HEIGHT
"""
import struct
import sys
import zlib


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError('unsupported PNG form')
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            up_left = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                line[x] = (line[x] + pred) & 0xFF
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def frame_of(colour):
    red, green, blue = colour
    # A frame's red and green sit in the middle of their steps of 16, its
    # blue is 128; a decoder may be off by a few levels.
    if abs(blue - 128) > 24 or any(abs(c % 16 - 8) > 5 for c in (red, green)):
        return None
    return red // 16 + 16 * (green // 16)


def main():
    path, view_width, view_height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    _, _, rows = read_png(path)
    frames = []
    for view in range(4):
        # The views sit 15 pixels inside the dialog and 3 pixels apart.
        left = 15 + (view % 2) * (view_width + 3)
        top = 15 + (view // 2) * (view_height + 3)
        frame = frame_of(rows[top + view_height // 2][left + view_width // 2])
        frames.append('-' if frame is None else str(frame))
    print(' '.join(frames))


if __name__ == '__main__':
    main()
