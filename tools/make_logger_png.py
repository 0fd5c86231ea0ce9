#!/usr/bin/env python3
"""Draws the picture of a small data logger that ZEB's main window shows.

Writes resources/logger.png: 166 x 238 pixels, 24-bit RGB (PNG colour type 2,
no alpha), on white. Plain Python, no libraries: every shape is sampled 4 x 4
times per pixel for smooth edges, and the PNG is written with zlib.
Run: python3 tools/make_logger_png.py [OUT.png]
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 166, 238
SUB = 4  # samples per pixel along each axis

canvas = [[(255.0, 255.0, 255.0) for _ in range(WIDTH)] for _ in range(HEIGHT)]


def paint(box, inside, color, alpha=1.0):
    """Blends `color` over the pixels of `box` by the share of samples inside.

    `inside(x, y)` answers for a sample point; `color` is an RGB tuple or a
    function of the point; `alpha` a number or a function of the point."""
    x0, y0, x1, y1 = box
    for py in range(max(0, int(y0) - 1), min(HEIGHT, int(math.ceil(y1)) + 1)):
        for px in range(max(0, int(x0) - 1), min(WIDTH, int(math.ceil(x1)) + 1)):
            cover = 0.0
            for sy in range(SUB):
                for sx in range(SUB):
                    x = px + (sx + 0.5) / SUB
                    y = py + (sy + 0.5) / SUB
                    if inside(x, y):
                        cover += alpha(x, y) if callable(alpha) else alpha
            if cover <= 0.0:
                continue
            a = cover / (SUB * SUB)
            cx, cy = px + 0.5, py + 0.5
            c = color(cx, cy) if callable(color) else color
            old = canvas[py][px]
            canvas[py][px] = tuple(o + (n - o) * a for o, n in zip(old, c))


def rounded_rect(x0, y0, x1, y1, r, color, alpha=1.0):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    paint((x0, y0, x1, y1), inside, color, alpha)


def circle(cx, cy, r, color, alpha=1.0):
    paint((cx - r, cy - r, cx + r, cy + r),
          lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color, alpha)


def segment(ax, ay, bx, by, width, color):
    """A straight stroke with round ends."""
    h = width / 2.0
    lx, ly = bx - ax, by - ay
    ll = lx * lx + ly * ly or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * lx + (y - ay) * ly) / ll))
        dx, dy = x - (ax + t * lx), y - (ay + t * ly)
        return dx * dx + dy * dy <= h * h
    paint((min(ax, bx) - h, min(ay, by) - h, max(ax, bx) + h, max(ay, by) + h), inside, color)


def curve(points, width, color, steps=24):
    """A cubic Bezier stroke through four control points."""
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = points
    last = None
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        x = u ** 3 * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t ** 3 * x3
        y = u ** 3 * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t ** 3 * y3
        if last:
            segment(last[0], last[1], x, y, width, color)
        last = (x, y)


def shade(top, bottom, y0, y1):
    """A vertical colour gradient from `top` at y0 to `bottom` at y1."""
    def color(x, y):
        t = max(0.0, min(1.0, (y - y0) / float(y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return color


# A 5 x 7 pixel font for the few letters on the label.
FONT = {
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'G': ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'C': ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    'H': ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    'V': ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    '8': ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    ' ': ["00000"] * 7,
}


def text(x, y, s, scale, color):
    for ch in s:
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == '1':
                    rounded_rect(x + col * scale, y + row * scale,
                                 x + (col + 1) * scale, y + (row + 1) * scale, 0, color)
        x += 6 * scale


# Seven segments: a top, b upper right, c lower right, d bottom, e lower left,
# f upper left, g middle.
DIGITS = {'0': "abcdef", '1': "bc", '2': "abdeg", '4': "bcfg", '3': "abcdg",
          '5': "acdfg", '6': "acdefg", '7': "abc", '8': "abcdefg", '9': "abcdfg"}


def seven_segment(x, y, w, h, digit, color):
    t = 2.0
    m = y + h / 2.0
    bars = {
        'a': (x + t, y, x + w - t, y), 'd': (x + t, y + h, x + w - t, y + h),
        'g': (x + t, m, x + w - t, m), 'f': (x, y + t, x, m - t),
        'b': (x + w, y + t, x + w, m - t), 'e': (x, m + t, x, y + h - t),
        'c': (x + w, m + t, x + w, y + h - t),
    }
    for seg in DIGITS[digit]:
        ax, ay, bx, by = bars[seg]
        segment(ax, ay, bx, by, t, color)


def draw():
    # Soft shadow under the box, as a photograph on a white table shows it.
    def shadow_alpha(x, y):
        d = math.hypot((x - 88) / 52.0, (y - 124) / 66.0)
        return max(0.0, min(1.0, (1.05 - d) * 2.0)) * 0.35
    paint((30, 52, 146, 196), lambda x, y: True, (120, 120, 125), shadow_alpha)

    # Servo leads leave the top of the box: brown, red and orange, three of them.
    for n, cx in enumerate((62, 83, 104)):
        bend = (n - 1) * 22
        for k, wire in enumerate(((110, 70, 40), (200, 30, 30), (235, 150, 30))):
            dx = (k - 1) * 2.4
            curve([(cx + dx, 52), (cx + dx, 30), (cx + dx + bend, 24), (cx + dx + bend * 1.4, -2)], 2.6, wire)
        rounded_rect(cx - 6.5, 44, cx + 6.5, 58, 1.5, (30, 30, 32))     # plug
        rounded_rect(cx - 5, 46, cx + 5, 49, 0.8, (70, 70, 74))         # its latch

    # The battery lead at the bottom: red and black, into a gold-plated plug.
    curve([(76, 180), (76, 196), (70, 200), (72, 212)], 4.5, (190, 25, 25))
    curve([(92, 180), (92, 196), (98, 200), (96, 212)], 4.5, (25, 25, 25))
    rounded_rect(62, 208, 106, 222, 3, shade((240, 210, 110), (170, 130, 40), 208, 222))
    rounded_rect(66, 211, 102, 219, 2, (60, 45, 20))
    circle(76, 215, 2.2, (230, 200, 110))
    circle(92, 215, 2.2, (230, 200, 110))

    # The housing: dark anthracite with light from above, a bevelled rim.
    rounded_rect(36, 56, 130, 184, 9, (20, 24, 30))
    rounded_rect(37.5, 57.5, 128.5, 182.5, 8, shade((92, 104, 120), (40, 46, 56), 57, 183))
    rounded_rect(40, 60, 126, 180, 7, shade((70, 80, 94), (34, 40, 48), 60, 180))

    # The label: a cream sticker with the name and a thin rule.
    rounded_rect(45, 66, 121, 104, 3, (250, 246, 228))
    rounded_rect(45, 66, 121, 72, 3, (210, 60, 40))
    rounded_rect(45, 70, 121, 72, 0, (210, 60, 40))
    text(48, 76, "LOGGER", 2, (30, 30, 40))
    rounded_rect(48, 93, 118, 94, 0, (150, 150, 150))
    text(48, 96, "8 CH DATA", 1, (80, 80, 90))

    # The small display with a voltage on it.
    rounded_rect(48, 112, 118, 144, 3, (22, 26, 30))
    rounded_rect(51, 115, 115, 141, 2, shade((176, 200, 150), (140, 166, 118), 115, 141))
    for i, d in enumerate("124"):
        x = 56 + i * 15 + (4 if i == 2 else 0)
        seven_segment(x, 119, 9, 17, d, (30, 45, 30))
    circle(86.5, 136, 1.3, (30, 45, 30))
    text(104, 129, "V", 1, (30, 45, 30))

    # Two LEDs (green lit, red dark) and a push button.
    circle(58, 162, 6, (28, 30, 34))
    circle(58, 162, 4.2, (40, 210, 80))
    circle(56.8, 160.6, 1.4, (200, 255, 210))
    circle(74, 162, 6, (28, 30, 34))
    circle(74, 162, 4.2, (110, 25, 25))
    circle(106, 162, 7.5, (20, 22, 26))
    circle(106, 162, 6, shade((150, 155, 165), (80, 84, 92), 156, 168))

    # Two screws at the lower corners.
    for sx in (47, 119):
        circle(sx, 173, 3, (120, 126, 134))
        segment(sx - 2, 173, sx + 2, 173, 0.9, (50, 54, 60))


def write_png(path):
    raw = bytearray()
    for row in canvas:
        raw.append(0)  # filter: none
        for r, g, b in row:
            raw += bytes((int(round(r)), int(round(g)), int(round(b))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "logger.png")
    draw()
    write_png(out)
