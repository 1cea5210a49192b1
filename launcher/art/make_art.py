#!/usr/bin/env python3
"""Draws the launcher's art: the dialog picture (118 x 238, 16 colours), the window icon (32 x 32
and 16 x 16, 16 colours) and the logo (74 x 12, 256 colours). Usage: make_art.py OUTPUT_DIR"""
import os
import struct
import sys

# The 16 colours of the standard VGA palette, as (r, g, b).
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, NAVY, TEAL, SILVER, GREY, BLUE, CYAN, WHITE, YELLOW = 0, 4, 6, 7, 8, 12, 14, 15, 11

# 5 x 7 glyphs for the product name.
GLYPHS = {
    'Q': ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    'U': ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'V': ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'X': ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
}


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def draw_text(pixels, text, x, y, colour, scale_x=1, scale_y=1):
    for glyph in text:
        rows = GLYPHS[glyph]
        for gy, row in enumerate(rows):
            for gx, bit in enumerate(row):
                if bit == '1':
                    for dy in range(scale_y):
                        for dx in range(scale_x):
                            px, py = x + gx * scale_x + dx, y + gy * scale_y + dy
                            if 0 <= py < len(pixels) and 0 <= px < len(pixels[0]):
                                pixels[py][px] = colour
        x += 6 * scale_x


def rect(pixels, x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            pixels[y][x] = colour


def dib(pixels, bits, palette, with_mask=False):
    """A device-independent bitmap: header, palette, bottom-up rows (and an AND mask for icons)."""
    height, width = len(pixels), len(pixels[0])
    row_bytes = ((width * bits + 31) // 32) * 4
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        if bits == 4:
            for i in range(0, width, 2):
                hi = row[i]
                lo = row[i + 1] if i + 1 < width else 0
                line.append((hi << 4) | lo)
        else:
            line.extend(row)
        line.extend(b'\0' * (row_bytes - len(line)))
        data.extend(line)
    mask = bytearray()
    if with_mask:
        mask_row = ((width + 31) // 32) * 4
        mask = bytearray(mask_row * height)  # all opaque
    header = struct.pack('<IiiHHIIiiII', 40, width, height * (2 if with_mask else 1), 1, bits, 0,
                         len(data) + len(mask), 0, 0, len(palette), len(palette))
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    return header + pal + bytes(data) + bytes(mask)


def write_bmp(path, pixels, bits, palette):
    body = dib(pixels, bits, palette)
    offset = 14 + 40 + 4 * len(palette)
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', 14 + len(body), 0, 0, offset))
        f.write(body)


def write_ico(path, images):
    """images: list of (pixels, bits, palette)."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for pixels, bits, palette in images:
        blob = dib(pixels, bits, palette, with_mask=True)
        height, width = len(pixels), len(pixels[0])
        colours = 16 if bits == 4 else 0
        entries.append(struct.pack('<BBBBHHII', width % 256, height % 256, colours, 0, 1, bits,
                                   len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)))
        for e in entries:
            f.write(e)
        for b in blobs:
            f.write(b)


def picture():
    """The dialog's side picture: a night-blue panel with a controller and its wiring."""
    w, h = 118, 238
    p = canvas(w, h, NAVY)
    for y in range(h):  # a dithered fade from navy to blue
        for x in range(w):
            if (x + y) % 2 == 0 and y > h * (1 - (y / h) ** 0.5):
                p[y][x] = BLUE
    rect(p, 24, 70, 94, 150, SILVER)           # controller housing
    rect(p, 24, 70, 94, 74, WHITE)
    rect(p, 30, 80, 88, 100, GREY)            # display
    draw_text(p, "QV", 45, 86, CYAN)
    for i in range(6):                        # terminals and their lamps
        rect(p, 30 + i * 10, 110, 36 + i * 10, 116, YELLOW if i % 2 else 10)
        rect(p, 31 + i * 10, 150, 35 + i * 10, 200 + (i % 3) * 8, GREY)
    draw_text(p, "QUORVEX", 17, 30, WHITE, 1, 2)
    return p


def window_icon(size):
    p = canvas(size, size, NAVY)
    scale = size // 8
    draw_text(p, "Q", (size - 5 * scale) // 2, (size - 7 * scale) // 2, YELLOW, scale, scale)
    return p


def logo():
    palette = [(i, i, i) for i in range(256)]
    p = canvas(74, 12, 255)
    draw_text(p, "QUORVEX", 2, 2, 32, 1, 1)
    for y in range(12):  # a grey ramp behind the name
        for x in range(44, 74):
            p[y][x] = 128 + (x - 44) * 4
    return p, palette


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, 'setup_picture.bmp'), picture(), 4, VGA)
    write_ico(os.path.join(out, 'setupqvp.ico'), [(window_icon(32), 4, VGA), (window_icon(16), 4, VGA)])
    pixels, palette = logo()
    write_ico(os.path.join(out, 'logo.ico'), [(pixels, 8, palette)])


if __name__ == '__main__':
    main()
