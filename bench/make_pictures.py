#!/usr/bin/python3
"""Writes photo-like test pictures (a gradient with noise) in the formats the loader
converts differently: 24-bit BMP, 32-bit BMP with alpha, 8-bit palette BMP, RGBA PNG.
Usage: make_pictures.py FOLDER [WIDTHxHEIGHT]; with a size, one 24-bit BMP of that size,
FOLDER/photo-WIDTHxHEIGHT.bmp, instead."""
import random
import struct
import sys
import zlib


def pixels(width, height, seed):
    rng = random.Random(seed)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            base = (x * 255 // max(width - 1, 1) + y * 255 // max(height - 1, 1)) // 2
            row.append(tuple(max(0, min(255, base + rng.randint(-12, 12))) for _ in range(3))
                       + (rng.choice((0, 64, 128, 255, 255, 255)),))
        rows.append(row)
    return rows


def bmp(path, rows, bits):
    height, width = len(rows), len(rows[0])
    palette = b""
    if bits == 8:
        palette = b"".join(bytes((v, v, v, 0)) for v in range(256))
    header_size = 108 if bits == 32 else 40
    stride = (width * bits + 31) // 32 * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b, a in row:
            if bits == 8:
                line.append((r + g + b) // 3)
            elif bits == 24:
                line += bytes((b, g, r))
            else:
                line += bytes((b, g, r, a))
        data += line + bytes(stride - len(line))
    offset = 14 + header_size + len(palette)
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits,
                       3 if bits == 32 else 0, len(data), 2835, 2835,
                       256 if bits == 8 else 0, 0)
    if bits == 32:
        info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
        info += b"sRGB"[::-1] + bytes(36) + bytes(12)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + palette + data)


def png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    folder = sys.argv[1]
    if len(sys.argv) > 2:
        width, height = (int(side) for side in sys.argv[2].split("x"))
        bmp(f"{folder}/photo-{width}x{height}.bmp", pixels(width, height, 7), 24)
        sys.exit()
    rows = pixels(203, 151, 7)
    bmp(f"{folder}/noise24.bmp", rows, 24)
    bmp(f"{folder}/noise32.bmp", rows, 32)
    bmp(f"{folder}/noise8.bmp", rows, 8)
    png(f"{folder}/noise.png", rows)
