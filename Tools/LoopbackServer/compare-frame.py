#!/usr/bin/python3
# A frame the player wrote (8-bit RGB or RGBA PNG) against its golden kept as text ("P3" rows top
# first, as the shell's frame goldens), every channel within the tolerance; with
# VEXRA_UPDATE_GOLDENS=1 the golden is written from the frame instead. Debian's Python with
# Debian's Pillow (python3-pil, Tools/setup.sh): the PNG is decoded and the channels compared in
# Pillow's C code, so a device-size frame (a million pixels) costs a fraction of a second.
#   compare-frame.py FRAME.png GOLDEN.ppm.txt TOLERANCE
import os
import sys

from PIL import Image, ImageChops

# The text of each channel value, for writing a golden's rows.
WORDS = [str(v) for v in range(256)]


def read_frame(path):
    """The frame at path as an RGB image (its alpha dropped)."""
    with Image.open(path) as frame:
        if frame.format != "PNG" or frame.mode not in ("RGB", "RGBA"):
            raise ValueError(path + ": only 8-bit RGB or RGBA PNG")
        return frame.convert("RGB")


def decode_png(path):
    """The frame at path as (width, height, rows): each row the bytes of its RGB channels, top first."""
    picture = read_frame(path)
    width, height = picture.size
    data = picture.tobytes()
    return width, height, [data[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def write_golden(picture, golden):
    width, height = picture.size
    data = picture.tobytes()
    stride = width * 3
    with open(golden, "w") as out:
        out.write("P3\n%d %d\n255\n" % (width, height))
        for y in range(height):
            out.write(" ".join(map(WORDS.__getitem__, data[y * stride:(y + 1) * stride])) + "\n")


def main():
    frame, golden, tolerance = sys.argv[1], sys.argv[2], int(sys.argv[3])
    picture = read_frame(frame)
    width, height = picture.size
    if os.environ.get("VEXRA_UPDATE_GOLDENS") == "1":
        write_golden(picture, golden)
        return 0
    with open(golden, "rb") as f:
        words = f.read().split()
    if words[0] != b"P3" or int(words[1]) != width or int(words[2]) != height:
        print("%s: the golden is %s x %s, the frame %d x %d" % (golden, words[1].decode(), words[2].decode(), width, height))
        return 1
    values = bytes(map(int, words[4:]))
    if len(values) != width * height * 3:
        print("%s: %d channels for a %d x %d frame" % (golden, len(values), width, height))
        return 1
    expected = Image.frombytes("RGB", (width, height), values)
    off = ImageChops.difference(picture, expected).point(lambda v: 255 if v > tolerance else 0).tobytes()
    count = off.count(255)
    if count:
        first = off.find(255)
        print("%s: %d channels off, first at pixel %d,%d (rows from the top)" %
              (golden, count, first // 3 % width, first // 3 // width))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
