#!/usr/bin/env python3
# A frame the player wrote (8-bit RGB or RGBA PNG) against its golden kept as text ("P3" rows top
# first, as the shell's frame goldens), every channel within the tolerance; with
# VEXRA_UPDATE_GOLDENS=1 the golden is written from the frame instead.
#   compare-frame.py FRAME.png GOLDEN.ppm.txt TOLERANCE
import os
import struct
import sys
import zlib


def decode_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError(path + ": no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(path + ": only 8-bit RGB or RGBA without interlace")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
            elif kind != 0:
                raise ValueError(path + ": bad filter")
        rows.append([v for i, v in enumerate(line) if i % channels < 3])
        previous = line
    return width, height, rows


def main():
    frame, golden, tolerance = sys.argv[1], sys.argv[2], int(sys.argv[3])
    width, height, rows = decode_png(frame)
    if os.environ.get("VEXRA_UPDATE_GOLDENS") == "1":
        with open(golden, "w") as out:
            out.write("P3\n%d %d\n255\n" % (width, height))
            for row in rows:
                out.write(" ".join(str(v) for v in row) + "\n")
        return 0
    with open(golden) as f:
        words = f.read().split()
    if words[0] != "P3" or int(words[1]) != width or int(words[2]) != height:
        print("%s: the golden is %s x %s, the frame %d x %d" % (golden, words[1], words[2], width, height))
        return 1
    values = [int(v) for v in words[4:]]
    flat = [v for row in rows for v in row]
    off = [i for i, (a, b) in enumerate(zip(flat, values)) if abs(a - b) > tolerance]
    if off or len(values) != len(flat):
        first = off[0] if off else 0
        print("%s: %d channels off, first at pixel %d,%d (rows from the top)" %
              (golden, len(off), first // 3 % width, first // 3 // width))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
