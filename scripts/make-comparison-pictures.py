#!/usr/bin/python3
"""Writes the pictures the Windows build is compared on, besides bench/make_pictures.py's: a
4000 x 3000 24-bit BMP of noise (the colour sum changes at almost every pixel, as in a photo),
a 2000 x 20 one of black and white columns, whose line profiles break at every column, and
the sample stored from the top row down."""
import random
import struct
import sys


def bmp24(path, width, height, rows):
    """`rows` from the bottom up; a negative `height` stores them from the top."""
    stride = (width * 3 + 3) // 4 * 4
    size = stride * abs(height)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + size, 0, 0, 54) + info)
        for row in rows:
            f.write(row + bytes(stride - width * 3))


if __name__ == "__main__":
    folder, sample = sys.argv[1], sys.argv[2]
    rng = random.Random(7)
    bmp24(f"{folder}/photo.bmp", 4000, 3000, (rng.randbytes(4000 * 3) for _ in range(3000)))
    stripes = b"\0\0\0\xff\xff\xff" * 1000
    bmp24(f"{folder}/stripes.bmp", 2000, 20, (stripes for _ in range(20)))
    with open(sample, "rb") as f:
        face = f.read()
    width, height = struct.unpack_from("<ii", face, 18)
    offset = struct.unpack_from("<I", face, 10)[0]
    stride = (width * 3 + 3) // 4 * 4
    rows = [face[offset + y * stride:offset + y * stride + width * 3] for y in range(height)]
    bmp24(f"{folder}/top-down.bmp", width, -height, reversed(rows))
