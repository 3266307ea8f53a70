#!/usr/bin/python3
# A frame the player wrote (a PNG at the screen's pixels) against its golden: the golden is a PNG of
# the frame reduced by a 2 x 2 box filter (a 1334 x 750 frame gives a 667 x 375 golden, the screen
# in points), and every channel of the frame's reduced copy must be within the tolerance of it.
# With VEXRA_UPDATE_GOLDENS=1 the golden is written from the frame instead. A failed comparison
# writes FRAME-diff.png beside the frame (the reduced copy's channels off, white on black).
# Debian's Python with Debian's Pillow (python3-pil, Tools/setup.sh): the PNGs are decoded, reduced
# and compared in Pillow's C code, so a device-size frame costs a fraction of a second.
#   compare-frame.py FRAME.png GOLDEN.png TOLERANCE
import os
import sys

from PIL import Image, ImageChops

# The box filter's side: the goldens keep a quarter of the frame's pixels.
REDUCTION = 2


def reduced(path):
    """The frame at path as RGB, box-filtered by REDUCTION on each axis."""
    with Image.open(path) as frame:
        return frame.convert("RGB").reduce(REDUCTION)


def count_near(picture, colour, box, within):
    """The pixels of picture (an RGB image) inside box (left, top, right, bottom) whose every channel
    is within `within` of colour."""
    region = picture.crop(box)
    bands = [band.point(lambda v, c=c: 255 if abs(v - c) <= within else 0)
             for band, c in zip(region.split(), colour)]
    both = ImageChops.multiply(ImageChops.multiply(bands[0], bands[1]), bands[2])
    return both.histogram()[255]


def main():
    frame, golden, tolerance = sys.argv[1], sys.argv[2], int(sys.argv[3])
    picture = reduced(frame)
    if os.environ.get("VEXRA_UPDATE_GOLDENS") == "1":
        picture.save(golden, optimize=True)
        return 0
    if not os.path.exists(golden):
        print("%s is missing: run with VEXRA_UPDATE_GOLDENS=1 and look at the picture" % golden)
        return 1
    with Image.open(golden) as stored:
        expected = stored.convert("RGB")
    if expected.size != picture.size:
        print("%s: the golden is %d x %d, the frame's reduced copy %d x %d" % (golden, *expected.size, *picture.size))
        return 1
    difference = ImageChops.difference(picture, expected)
    off = difference.point(lambda v: 255 if v > tolerance else 0)
    counts = [band.histogram()[255] for band in off.split()]
    if sum(counts) == 0:
        return 0
    box = off.getbbox()
    off.save(os.path.splitext(frame)[0] + "-diff.png")
    print("%s: %d channels off by more than %d, within the box %s (reduced pixels, rows from the top)" %
          (golden, sum(counts), tolerance, box))
    return 1


if __name__ == "__main__":
    sys.exit(main())
