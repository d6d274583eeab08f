#!/usr/bin/env python3
"""Draws the control's bitmaps and writes them, with the resource script that
names them, into the output folder:  make_bitmaps.py OUTPUT_DIR

Every picture has its fixed id and size; the play, pause, faster and slower
pictures paint what must stay see-through pure red (255, 0, 0), which the
buttons treat as transparent. Button pictures come in a family per state:
normal, hover (lighter), pressed (darker, shifted by a pixel), disabled (grey).
"""
import math
import os
import struct
import sys

RED = (255, 0, 0)
PANEL = (38, 44, 56)
PANEL_DARK = (24, 28, 36)
ACCENT = (64, 150, 220)
WHITE = (240, 244, 248)
GREY = (120, 124, 130)


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def fill_where(self, inside, colour):
        for y in range(self.height):
            for x in range(self.width):
                if inside(x + 0.5, y + 0.5):
                    self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        self.fill_where(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def vertical_gradient(self, top, bottom):
        for y in range(self.height):
            t = y / max(1, self.height - 1)
            colour = mix(top, bottom, t)
            for x in range(self.width):
                self.pixels[y][x] = colour

    def horizontal_gradient(self, left, right):
        for x in range(self.width):
            t = x / max(1, self.width - 1)
            colour = mix(left, right, t)
            for y in range(self.height):
                self.pixels[y][x] = colour

    def rounded_rect(self, x0, y0, x1, y1, radius, colour):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
        self.fill_where(inside, colour)

    def disc(self, cx, cy, radius, colour):
        self.fill_where(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2, colour)

    def polygon(self, points, colour):
        def inside(x, y):
            crossings = 0
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    crossings += 1
            return crossings % 2 == 1
        self.fill_where(inside, colour)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lighter(colour, amount=0.3):
    return mix(colour, (255, 255, 255), amount)


def darker(colour, amount=0.3):
    return mix(colour, (0, 0, 0), amount)


def greyed(colour):
    level = int(sum(colour) / 3 * 0.6 + 60)
    return (level, level, level)


STATES = {
    "normal": lambda c: c,
    "hover": lighter,
    "pressed": darker,
    "disabled": greyed,
}


def write_bmp(path, canvas, bits=24):
    width, height = canvas.width, canvas.height
    if bits == 24:
        row_size = (width * 3 + 3) & ~3
        palette = b""
        rows = []
        for y in reversed(range(height)):
            row = bytearray()
            for (r, g, b) in canvas.pixels[y]:
                row += bytes((b, g, r))
            row += bytes(row_size - len(row))
            rows.append(bytes(row))
        colours = 0
    else:
        # 4 bits per pixel over the 16 colours the picture uses.
        used = []
        for line in canvas.pixels:
            for colour in line:
                if colour not in used:
                    used.append(colour)
        assert len(used) <= 16, "a 4-bit picture holds 16 colours"
        used += [(0, 0, 0)] * (16 - len(used))
        palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in used)
        row_size = ((width + 1) // 2 + 3) & ~3
        rows = []
        for y in reversed(range(height)):
            indices = [used.index(c) for c in canvas.pixels[y]] + [0]
            row = bytearray((indices[i] << 4) | indices[i + 1] for i in range(0, width, 2))
            row += bytes(row_size - len(row))
            rows.append(bytes(row))
        colours = 16
    image = b"".join(rows)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(image), 2835, 2835, colours, 0)
    with open(path, "wb") as out:
        out.write(header + info + palette + image)


# --- the pictures -----------------------------------------------------------

def round_button(size, base, glyph, state, transparent):
    """A disc button on red (transparent) or panel corners, with a glyph."""
    width, height = size
    c = Canvas(width, height, RED if transparent else PANEL)
    shade = STATES[state]
    shift = 1 if state == "pressed" else 0
    cx, cy = width / 2, height / 2
    radius = min(width, height) / 2 - 0.5
    c.disc(cx, cy, radius, shade(darker(base, 0.45)))
    c.disc(cx, cy + shift * 0.5, radius - 1.5, shade(base))
    c.disc(cx, cy - 2 + shift, radius - 5, shade(lighter(base, 0.15)))
    c.disc(cx, cy + shift, radius - 4, shade(base))
    glyph(c, cx, cy + shift, radius, shade(WHITE))
    return c


def play_glyph(c, cx, cy, r, colour):
    c.polygon([(cx - r * 0.35, cy - r * 0.5), (cx + r * 0.55, cy), (cx - r * 0.35, cy + r * 0.5)], colour)


def pause_glyph(c, cx, cy, r, colour):
    w, h = r * 0.22, r * 0.5
    c.rect(cx - r * 0.4, cy - h, cx - r * 0.4 + w * 1.5, cy + h, colour)
    c.rect(cx + r * 0.4 - w * 1.5, cy - h, cx + r * 0.4, cy + h, colour)


def stop_glyph(c, cx, cy, r, colour):
    c.rect(cx - r * 0.4, cy - r * 0.4, cx + r * 0.4, cy + r * 0.4, colour)


def plus_glyph(c, cx, cy, r, colour):
    c.rect(cx - r * 0.55, cy - 1, cx + r * 0.55, cy + 1, colour)
    c.rect(cx - 1, cy - r * 0.55, cx + 1, cy + r * 0.55, colour)


def minus_glyph(c, cx, cy, r, colour):
    c.rect(cx - r * 0.55, cy - 1, cx + r * 0.55, cy + 1, colour)


def magnifier(sign):
    def glyph(c, cx, cy, r, colour):
        c.fill_where(lambda x, y: r * 0.30 <= math.hypot(x - cx + 1.5, y - cy + 1.5) <= r * 0.48, colour)
        c.polygon([(cx + 1.5, cy + 2.5), (cx + 2.5, cy + 1.5), (cx + 6, cy + 5), (cx + 5, cy + 6)], colour)
        sign(c, cx - 1.5, cy - 1.5, r * 0.45, colour)
    return glyph


def speaker(sign):
    def glyph(c, cx, cy, r, colour):
        c.polygon([(cx - 6, cy - 2), (cx - 4, cy - 2), (cx - 1, cy - 5), (cx - 1, cy + 5),
                   (cx - 4, cy + 2), (cx - 6, cy + 2)], colour)
        sign(c, cx + 3.5, cy, r * 0.45, colour)
    return glyph


def snapshot(state):
    c = Canvas(89, 34, PANEL)
    shade = STATES[state]
    shift = 1 if state == "pressed" else 0
    c.rounded_rect(1, 2 + shift, 88, 33 + shift, 8, shade(darker(ACCENT, 0.45)))
    c.rounded_rect(2, 3 + shift, 87, 31 + shift, 7, shade(ACCENT))
    white = shade(WHITE)
    # A camera: body, lens and viewfinder.
    c.rounded_rect(30, 11 + shift, 59, 27 + shift, 3, white)
    c.rect(36, 8 + shift, 44, 11 + shift, white)
    c.disc(44.5, 19 + shift, 5.5, shade(ACCENT))
    c.disc(44.5, 19 + shift, 3, white)
    return c


def ring(upper, state):
    """A half ring around the play button, its open side red."""
    c = Canvas(75, 39, RED)
    shade = STATES[state]
    cx, cy = 37.5, 39.0 if upper else 0.0
    outer, inner = 37, 21
    c.fill_where(lambda x, y: inner <= math.hypot(x - cx, y - cy) <= outer, shade(darker(ACCENT, 0.45)))
    c.fill_where(lambda x, y: inner + 1.5 <= math.hypot(x - cx, y - cy) <= outer - 1.5, shade(ACCENT))
    white = shade(WHITE)
    mid = 14 if upper else 25
    direction = 1 if upper else -1
    for start in (-8, 1):
        x0 = cx + direction * start
        c.polygon([(x0 - 3 * direction, mid - 5), (x0 + 4 * direction, mid), (x0 - 3 * direction, mid + 5)], white)
    return c


def channel():
    c = Canvas(84, 18, PANEL)
    c.rounded_rect(4, 7, 80, 11, 2, PANEL_DARK)
    c.rect(6, 8, 78, 10, darker(ACCENT, 0.2))
    return c


def thumb():
    c = Canvas(13, 13, PANEL)
    c.disc(6.5, 6.5, 6.3, darker(WHITE, 0.4))
    c.disc(6.5, 6.5, 5.0, WHITE)
    c.disc(6.5, 6.5, 2.2, ACCENT)
    return c


def frame(width, height, vertical):
    c = Canvas(width, height, PANEL)
    if vertical:
        c.horizontal_gradient(PANEL_DARK, PANEL)
    else:
        c.vertical_gradient(PANEL_DARK, PANEL)
    return c


def panel():
    c = Canvas(150, 315, PANEL)
    c.vertical_gradient(lighter(PANEL, 0.05), PANEL_DARK)
    c.rect(0, 0, 1, 315, darker(PANEL, 0.4))
    return c


def caption():
    c = Canvas(8, 19, PANEL)
    c.vertical_gradient(lighter(ACCENT, 0.1), darker(ACCENT, 0.35))
    return c


def time_display():
    c = Canvas(97, 23, PANEL)
    c.rounded_rect(0, 0, 97, 23, 4, PANEL_DARK)
    c.rounded_rect(1, 1, 96, 22, 3, (10, 14, 20))
    return c


def toolbox():
    c = Canvas(16, 15, (192, 192, 192))
    c.rect(1, 1, 15, 14, (0, 0, 0))
    for x0, y0 in ((2, 2), (9, 2), (2, 8), (9, 8)):
        c.rect(x0, y0, x0 + 5, y0 + 5, (0, 128, 255))
    c.polygon([(10, 9), (13, 10.5), (10, 12)], (255, 255, 255))
    return c


def button_family(ids, size, base, glyph, transparent):
    """Ids in the order normal, hover, pressed, disabled (None: unused)."""
    return {i: round_button(size, base, glyph, state, transparent)
            for i, state in zip(ids, ("normal", "hover", "pressed", "disabled")) if i is not None}


def pictures():
    out = {1: (toolbox(), 4), 202: panel(), 203: caption(), 204: time_display(), 235: channel(), 236: thumb(),
           237: frame(12, 60, True), 239: frame(12, 60, True), 238: frame(612, 12, False),
           240: frame(612, 12, False)}
    out.update(button_family((206, 205, 207, None), (33, 34), ACCENT, pause_glyph, True))
    out.update(button_family((209, 208, 210, None), (33, 34), ACCENT, play_glyph, True))
    out.update(button_family((212, 211, 213, 214), (33, 33), ACCENT, stop_glyph, False))
    out.update({i: snapshot(s) for i, s in zip((217, 216, 218, 215), ("normal", "hover", "pressed", "disabled"))})
    out.update(button_family((220, 219, 221, 222), (22, 22), GREY, magnifier(plus_glyph), False))
    out.update(button_family((224, 223, 225, 226), (22, 22), GREY, magnifier(minus_glyph), False))
    out.update(button_family((228, 227, 229, 230), (22, 22), GREY, speaker(plus_glyph), False))
    out.update(button_family((232, 231, 233, 234), (22, 22), GREY, speaker(minus_glyph), False))
    out.update({i: ring(True, s) for i, s in zip((241, 242, 243, 244), ("normal", "hover", "pressed", "disabled"))})
    out.update({i: ring(False, s) for i, s in zip((245, 246, 247, 248), ("normal", "hover", "pressed", "disabled"))})
    return out


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    lines = ["// Made by make_bitmaps.py at build time.\n"]
    for number, picture in sorted(pictures().items()):
        canvas, bits = picture if isinstance(picture, tuple) else (picture, 24)
        name = "bitmap%d.bmp" % number
        write_bmp(os.path.join(folder, name), canvas, bits)
        lines.append('%d BITMAP "%s"\n' % (number, name))
    with open(os.path.join(folder, "bitmaps.rc"), "w") as out:
        out.writelines(lines)


if __name__ == "__main__":
    main()
