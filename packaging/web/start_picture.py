"""START as the game paints it before anything has happened, for the page to
show under the canvas until the game's first frame:
    start_picture.py START.BMP OUT.PNG WIDTH HEIGHT R,G,B INSET
The enabled half (the left) of the picture pair, cut to the button's size,
its colour-keyed pixels (the lower-left pixel's colour) in the button face's
colour R,G,B that shows through them, and the focus INSET pixels inside its
edge, as the button has it at the start: a dotted outline that inverts every
other pixel (those whose x + y is even; the button stands at an even x + y).
A PNG, so that every pixel is the one the game paints."""

import struct
import sys
import zlib


def read_bmp(path):
    """A 24-bit BMP's rows, top first, as lists of (r, g, b)."""
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"start_picture: {path} is no BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits, compression = struct.unpack_from("<HI", data, 28)
    if bits != 24 or compression != 0:
        sys.exit(f"start_picture: {path} is not an uncompressed 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        line = data[offset + y * stride:offset + y * stride + width * 3]
        rows.append([(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]) for x in range(width)])
    return rows if height < 0 else rows[::-1]


def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    head = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    source, out, width, height, ground, inset = sys.argv[1:7]
    width, height, inset = int(width), int(height), int(inset)
    rows = read_bmp(source)
    key = rows[-1][0]
    face = tuple(int(v) for v in ground.split(","))
    half = len(rows[0]) // 2
    picture = [[face if p == key else p for p in row[:min(half, width)]] for row in rows[:height]]
    left, top, right, bottom = inset, inset, width - inset - 1, height - inset - 1
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if (x in (left, right) or y in (top, bottom)) and (x + y) % 2 == 0:
                picture[y][x] = tuple(255 - c for c in picture[y][x])
    write_png(out, picture)


if __name__ == "__main__":
    main()
