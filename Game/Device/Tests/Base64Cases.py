#!/usr/bin/python3
"""Writes Base64Cases.txt, the reference answers of Base64 decoding as the runtime's Convert reads it.

The answer of a text is what Python's binascii.a2b_base64 gives in its strict mode (padding only at
the end and only to complete the last group, no text after it, nothing outside the alphabet; bits
past the last byte ignored, so "QR==" is "A") once the runtime's white space (space, tab, carriage
return, line feed, anywhere) is taken out, for a text of whole groups of four with at most two "=" only
in the last (the runtime refuses the rest, which the strict mode takes after a whole group);
vertical tab and form feed are no white space here.
Edge texts are written in full (the text as hexadecimal bytes, then the bytes or "invalid"); random
texts (SplitMix64 from a fixed seed, drawn the same way by the tests) as the 32-bit FNV-1a hash of
each run of 100 answers.

    /usr/bin/python3 Game/Device/Tests/Base64Cases.py > Game/Device/Tests/Base64Cases.txt
"""
import binascii
import os
import sys

sys.dont_write_bytecode = True  # no cache folder beside the tests
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../Kits/Unicode/Tests"))
from ReferenceTables import SplitMix, run_hash  # noqa: E402

SEED = 215
RANDOM_COUNT = 20000
CHUNK = 100
# The pieces random texts are made of (Base64Tests.cpp holds the same list).
PIECES = ["Q", "R", "U", "J", "D", "A", "w", "8", "+", "/", "=", "==", " ", "\t", "\r", "\n", "\v", "\f", "-", "_",
          "*", "QUJD", "QQ==", "QR=="]
EDGES = ["", "QQ==", "QR==", "QQ", "QQ=", "QQ===", "Q===", "QUJD", "QUJ=", "QUI=", "QR=A", "=QQ=", "QU=D",
         "QUJDRA==QQ==", " Q Q = = ", "QQ==\r\n", "\tQUJD\n", "Q\vQ==", "Q\fQ==", "QQ==\v", "QUJD*", "QU JD",
         "////", "+/+/", "-_-_", "AAAA", "AA==", "A", "AB", "ABC", "ABCDE", "QUJD\x00", "QQ= =", "Q Q==",
         "\u00e9QQ=="]


def answer(text):
    kept = "".join(c for c in text if c not in " \t\r\n")
    if len(kept) % 4 != 0 or "=" in kept[:-4] or kept.endswith("==="):
        return "invalid"  # the strict mode would take whole groups followed by padding
    try:
        return binascii.a2b_base64(kept.encode("latin-1"), strict_mode=True).hex() or "-"
    except (binascii.Error, ValueError):
        return "invalid"


def random_text(rng):
    return "".join(PIECES[rng.next() % len(PIECES)] for _ in range(rng.next() % 10))


def main():
    out = sys.stdout
    out.write("# Base64 reference answers, written by Base64Cases.py: do not edit.\n")
    out.write("# edge TEXT BYTES (hexadecimal; - for none) or invalid; runs HASH...: each %d random texts.\n" % CHUNK)
    out.write("seed %d %d %d\n" % (SEED, RANDOM_COUNT, CHUNK))
    for text in EDGES:
        out.write("edge %s %s\n" % (text.encode("latin-1").hex() or "-", answer(text)))
    rng = SplitMix(SEED)
    texts = [random_text(rng) for _ in range(RANDOM_COUNT)]
    hashes = [run_hash(answer(t) for t in texts[i:i + CHUNK]) for i in range(0, RANDOM_COUNT, CHUNK)]
    out.write("runs %s\n" % " ".join("%08x" % h for h in hashes))


if __name__ == "__main__":
    main()
