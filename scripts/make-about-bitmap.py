#!/usr/bin/env python3
"""Draws the About page's picture, resources/about.bmp: 48 x 58 pixels, 16 colours.

A night-blue panel with a musical note above three lyric lines, the middle line lit in the
active colour as the lyric window shows the line being sung. Run from the repository root;
the output is deterministic, so the committed file can be regenerated and compared.
"""
import struct
import sys

WIDTH, HEIGHT = 48, 58

# Palette index: (red, green, blue). The BMP stores each entry as blue, green, red, 0.
PALETTE = [
    (0, 0, 0),        # 0 black
    (10, 16, 48),     # 1 deep night blue
    (18, 28, 72),     # 2 night blue
    (28, 42, 98),     # 3 dusk blue
    (40, 58, 124),    # 4 evening blue
    (0, 255, 255),    # 5 cyan: the active line
    (0, 170, 190),    # 6 dark cyan
    (128, 128, 128),  # 7 grey: inactive lines
    (80, 80, 88),     # 8 dark grey
    (255, 255, 255),  # 9 white
    (255, 214, 90),   # 10 warm yellow: the note
    (200, 150, 40),   # 11 amber
    (120, 84, 20),    # 12 brown shade
    (190, 190, 200),  # 13 silver
    (60, 90, 160),    # 14 steel blue
    (150, 60, 140),   # 15 plum
]


def draw():
    # pixels[y][x], y = 0 at the top.
    pixels = [[1] * WIDTH for _ in range(HEIGHT)]
    # A soft vertical gradient in four bands.
    for y in range(HEIGHT):
        band = 1 + min(3, y * 4 // HEIGHT)
        for x in range(WIDTH):
            pixels[y][x] = band
    # A frame of steel blue.
    for x in range(WIDTH):
        pixels[0][x] = pixels[HEIGHT - 1][x] = 14
    for y in range(HEIGHT):
        pixels[y][0] = pixels[y][WIDTH - 1] = 14

    def disc(cx, cy, rx, ry, colour, shade):
        for y in range(cy - ry, cy + ry + 1):
            for x in range(cx - rx, cx + rx + 1):
                dx, dy = (x - cx) / rx, (y - cy) / ry
                if dx * dx + dy * dy <= 1.0:
                    pixels[y][x] = shade if dx + dy > 0.55 else colour

    # Two beamed notes: heads, stems and the beam.
    disc(15, 24, 5, 4, 10, 11)
    disc(31, 21, 5, 4, 10, 11)
    for y in range(6, 24):
        for x in (19, 20):
            pixels[y][x] = 10
    for y in range(4, 21):
        for x in (35, 36):
            pixels[y][x] = 10
    for x in range(19, 37):
        # The beam rises from left to right, three pixels thick.
        top = 6 - (x - 19) * 2 // 17
        for y in range(top, top + 3):
            pixels[y][x] = 11 if y == top + 2 else 10
    # A glint on each head.
    pixels[22][13] = pixels[19][29] = 9

    # Three lyric lines: grey, lit cyan, grey; words separated by gaps.
    lines = [(36, 7, 8, [6, 9, 5, 7]), (43, 5, 6, [8, 5, 10, 6]), (50, 7, 8, [5, 7, 9])]
    for top, colour, shade, words in lines:
        x = 5
        for length in words:
            for i in range(length):
                if x + i >= WIDTH - 4:
                    break
                pixels[top][x + i] = colour
                pixels[top + 1][x + i] = colour
                pixels[top + 2][x + i] = shade
            x += length + 2
    # A small plum dot beside the lit line, as a marker of the line being sung.
    for y in (43, 44):
        for x in (2, 3):
            pixels[y][x] = 15
    return pixels


def encode(pixels):
    stride = (WIDTH * 4 + 31) // 32 * 4
    rows = []
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(0, WIDTH, 2):
            row.append((pixels[y][x] << 4) | pixels[y][x + 1])
        row.extend(b"\0" * (stride - len(row)))
        rows.append(bytes(row))
    image = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(image), 2835, 2835, 16, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    return header + info + palette + image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/about.bmp"
    with open(out, "wb") as f:
        f.write(encode(draw()))


if __name__ == "__main__":
    main()
