#!/usr/bin/python3
"""Writes UnicodeCases.txt, the reference answers of the UTF-8/UTF-16 conversion and the case map.

- utf8: byte strings decoded by Python's codecs with the "replace" handler (one U+FFFD for each
  maximal subpart of an ill-formed sequence), as UTF-16 units;
- utf16: UTF-16 unit strings, lone surrogates among them, decoded by Python's UTF-16 codec with
  "replace" (one U+FFFD for each unpaired surrogate) and encoded as UTF-8;
- case: each code point of the Basic Multilingual Plane (surrogates aside) whose simple lower- or
  upper-case mapping is another code point, from Python's str.lower, str.upper and str.title
  (Unicode data of Python's unicodedata): a one-character result is the mapping; where the full
  lower case expands, its one letter without the combining marks is; where the full upper case
  expands, the one-character title case is (U+1F80 to U+1F88), else there is none.

Edge cases are written in full; random ones (SplitMix64 from a fixed seed, which UnicodeTests.cpp
draws the same way) as the 32-bit FNV-1a hash of each run of 100 answers (each followed by a line
feed). `--show utf8|utf16 RUN` prints one run's cases.

    /usr/bin/python3 Kits/Unicode/Tests/UnicodeCases.py > Kits/Unicode/Tests/UnicodeCases.txt
"""
import struct
import sys
import unicodedata

sys.dont_write_bytecode = True  # no cache folder beside the tests
from ReferenceTables import SplitMix, run_hash  # noqa: E402

SEED = 215
RANDOM_COUNT = 20000
CHUNK = 100


# The pieces random byte strings are made of (UnicodeTests.cpp holds the same list), and a random
# byte for the index past the end.
BYTE_PIECES = [b"a", b"\x80", b"\xbf", b"\xc0", b"\xc1", b"\xc2", b"\xdf", b"\xe0", b"\xe1", b"\xed", b"\xee",
               b"\xef", b"\xf0", b"\xf1", b"\xf4", b"\xf5", b"\xff", b"\x9f", b"\xa0", b"\x8f", b"\x90", b"\xc3\xa9",
               b"\xe2\x82\xac", b"\xf0\x9f\x98\x80", b"\xed\xa0\x80", b"\xef\xbf\xbd"]
UNIT_PIECES = [0x61, 0xE9, 0x20AC, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xFFFD, 0xFFFF]

EDGE_BYTES = [b"", b"A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", b"\xf0\x9f\x98", b"\xf0\x9f", b"\xf0", b"\xe2\x82",
              b"ab\xe2\x82", b"\x80", b"\x80\x80", b"\xc3(", b"\xc0\xaf", b"\xc1\xbf", b"\xe0\x80\x80",
              b"\xe0\x9f\xbf", b"\xed\xa0\x80", b"\xed\xbf\xbf", b"\xf0\x80\x80\x80", b"\xf0\x8f\xbf\xbf",
              b"\xf4\x90\x80\x80", b"\xf5\x80\x80\x80", b"\xf8\x88\x80\x80\x80", b"\xfc\x84\x80\x80\x80\x80",
              b"\xfe", b"\xff", b"\xf0\x9f\x98A", b"\xe2\x82A", b"\xc2", b"\xc2A", b"\xf4\x8f\xbf\xbf",
              b"\xef\xbf\xbf", b"\xe0\xa0\x80", b"\xee\x80\x80", b"\xf1\x80\x80", b"\x7f", b"\x00"]
EDGE_UNITS = [[], [0x41], [0xD800], [0xDC00], [0xD83D, 0xDE00], [0xDE00, 0xD83D], [0x61, 0xD800, 0x62],
              [0xD800, 0xD800, 0xDC00], [0xDBFF, 0xDFFF], [0xFFFF], [0x7FF, 0x800], [0xD83D], [0x20AC, 0xDC00, 0x41],
              [0xDFFF, 0xDFFF]]


def random_bytes(rng):
    out = b""
    for _ in range(rng.next() % 8):
        index = rng.next() % (len(BYTE_PIECES) + 1)
        out += BYTE_PIECES[index] if index < len(BYTE_PIECES) else bytes([rng.next() & 0xFF])
    return out


def random_units(rng):
    out = []
    for _ in range(rng.next() % 8):
        index = rng.next() % (len(UNIT_PIECES) + 1)
        out.append(UNIT_PIECES[index] if index < len(UNIT_PIECES) else rng.next() & 0xFFFF)
    return out


def hex_bytes(data):
    return data.hex() or "-"


def hex_units(units):
    return " ".join("%04x" % u for u in units) or "-"


def utf16_units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return list(struct.unpack("<%dH" % (len(data) // 2), data))


def decoded(data):
    return hex_units(utf16_units(data.decode("utf-8", "replace")))


def encoded(units):
    data = struct.pack("<%dH" % len(units), *units)
    return hex_bytes(data.decode("utf-16-le", "replace").encode("utf-8"))


def simple_lower(c):
    full = c.lower()
    if len(full) == 1:
        return full
    letters = [x for x in full if unicodedata.combining(x) == 0]
    return letters[0] if len(letters) == 1 else c


def simple_upper(c):
    full = c.upper()
    if len(full) == 1:
        return full
    title = c.title()
    return title if len(title) == 1 else c


def random_cases(kind):
    rng = SplitMix(SEED)
    make = random_bytes if kind == "utf8" else random_units
    return [make(rng) for _ in range(RANDOM_COUNT)]


def answer(kind, case):
    return decoded(case) if kind == "utf8" else encoded(case)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--show":
        kind, run = sys.argv[2], int(sys.argv[3])
        for case in random_cases(kind)[run * CHUNK:(run + 1) * CHUNK]:
            print(hex_bytes(case) if kind == "utf8" else hex_units(case), answer(kind, case))
        return
    out = sys.stdout
    out.write("# UTF-8/UTF-16 and case-mapping reference answers, written by UnicodeCases.py: do not edit.\n")
    out.write("# utf8 BYTES UNITS, utf16 UNITS BYTES, case CODEPOINT LOWER UPPER (hexadecimal, - for none),\n")
    out.write("# runs KIND HASH...: the FNV-1a hashes of each %d random cases' answers.\n" % CHUNK)
    out.write("seed %d %d %d python-unicode %s\n" % (SEED, RANDOM_COUNT, CHUNK, unicodedata.unidata_version))
    for data in EDGE_BYTES:
        out.write("utf8 %s %s\n" % (hex_bytes(data), decoded(data)))
    for units in EDGE_UNITS:
        out.write("utf16 %s %s\n" % (hex_units(units).replace(" ", ","), encoded(units)))
    for kind in ("utf8", "utf16"):
        cases = random_cases(kind)
        hashes = [run_hash(answer(kind, c) for c in cases[i:i + CHUNK]) for i in range(0, len(cases), CHUNK)]
        out.write("runs %s %s\n" % (kind, " ".join("%08x" % h for h in hashes)))
    for code in range(0x10000):
        if 0xD800 <= code <= 0xDFFF:
            continue
        c = chr(code)
        lower, upper = simple_lower(c), simple_upper(c)
        if lower != c or upper != c:
            out.write("case %04x %04x %04x\n" % (code, ord(lower), ord(upper)))


if __name__ == "__main__":
    main()
