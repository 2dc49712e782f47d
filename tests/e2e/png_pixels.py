#!/usr/bin/env python3
"""Reads screen snapshots (palette PNGs of 640 x 480) as VGA colour indices
and answers questions about them for the end-to-end scripts.

  png_pixels.py size PNG                      -> "640x480"
  png_pixels.py pixel PNG X Y                 -> colour index 0..15
  png_pixels.py count PNG X1 Y1 X2 Y2 COLOUR  -> pixels of COLOUR in the box
  png_pixels.py diff A B                      -> "none", or "N x1 y1 x2 y2":
                                                 how many pixels differ and
                                                 the box around them
  png_pixels.py inverted A B [X1 Y1 X2 Y2]    -> "yes" when some pixels of the
                                                 box (the whole picture when
                                                 none is given) differ and each
                                                 of them is the inverse colour
                                                 (15 - c) of A's, else "no ..."
  png_pixels.py outside A B X1 Y1 X2 Y2 ...   -> how many pixels differ
                                                 outside all the boxes given

A colour outside the VGA palette is an error (status 2): the snapshots hold
the screen's exact colours.
"""
import struct
import sys
import zlib

VGA = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read(path):
    """The image as (width, height, rows of VGA indices)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path}: not a PNG")
    pos, ihdr, plte, idat = 8, None, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            plte = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if ihdr is None:
        fail(f"{path}: no header")
    width, height, depth, colour_type, _, _, interlace = ihdr
    if interlace:
        fail(f"{path}: interlaced")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    bpp = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 0xFF
        prev = line
        rows.append(bytes(line))

    lookup = {rgb: i for i, rgb in enumerate(VGA)}

    def index_of(rgb):
        if rgb not in lookup:
            fail(f"{path}: colour {rgb} is not a VGA colour")
        return lookup[rgb]

    image = []
    for line in rows:
        out = []
        if colour_type == 3:
            for x in range(width):
                bit = x * depth
                value = (line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                out.append(index_of(plte[value]))
        elif colour_type in (2, 6) and depth == 8:
            for x in range(width):
                o = x * channels
                out.append(index_of(tuple(line[o:o + 3])))
        else:
            fail(f"{path}: colour type {colour_type} depth {depth} not handled")
        image.append(out)
    return width, height, image


def main(argv):
    if len(argv) < 3:
        fail(__doc__)
    command, path = argv[1], argv[2]
    width, height, image = read(path)
    if command == "size":
        print(f"{width}x{height}")
    elif command == "pixel":
        x, y = int(argv[3]), int(argv[4])
        print(image[y][x])
    elif command == "count":
        x1, y1, x2, y2, colour = map(int, argv[3:8])
        print(sum(1 for y in range(y1, y2 + 1) for x in range(x1, x2 + 1) if image[y][x] == colour))
    elif command in ("diff", "inverted", "outside"):
        w2, h2, other = read(argv[3])
        if (w2, h2) != (width, height):
            fail("the pictures differ in size")
        numbers = list(map(int, argv[4:]))
        boxes = [numbers[i:i + 4] for i in range(0, len(numbers) - 3, 4)]
        if command == "outside":
            print(sum(1 for y in range(height) for x in range(width)
                      if image[y][x] != other[y][x]
                      and not any(b[0] <= x <= b[2] and b[1] <= y <= b[3] for b in boxes)))
            return
        x1, y1, x2, y2 = boxes[0] if boxes else (0, 0, width - 1, height - 1)
        count, box, bad = 0, None, 0
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                if image[y][x] != other[y][x]:
                    count += 1
                    if other[y][x] != 15 - image[y][x]:
                        bad += 1
                    box = (x, y, x, y) if box is None else (
                        min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
        if command == "diff":
            print("none" if count == 0 else f"{count} {box[0]} {box[1]} {box[2]} {box[3]}")
        else:
            print("yes" if count and not bad else f"no {count} differ, {bad} not inverted")
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
