#!/usr/bin/python3
"""Writes NumberFormatCases.txt, the reference texts of the standard number formats.

The values: for each type a list of edge values, then random values from a fixed seed (SplitMix64,
which NumberFormatTests.cpp draws the same way) up to 10,000 a type. The digits come from Python's
float formatting (correctly rounded, halves to even, on the exact binary value), its struct module
(single precision) and its decimal module; the layout follows the runtime's invariant-culture
rules:

- a double shows 15 significant digits (17 for "E" past 14 places and "G" past 15), a float 7 (9
  for "E" past 6 and "G" past 7), an integer and a decimal all of theirs; "R" shows the shortest
  digits that read back as the same value;
- those digits are then rounded to the format's places, halves away from zero; a value that
  rounds to zero has no sign;
- "F", "N" (groups of three), "E" (three exponent digits, signed), "G" (scientific when the
  exponent is below -5 or not below the precision, two exponent digits), "P" ("n %", "-n %"),
  "C" ("\u00a4n", "(\u00a4n)"), "D" and "X" (integers only), "R" (floats and doubles only);
- NaN and infinities print as "NaN", "Infinity" and "-Infinity" under every format;
- a decimal made from a double keeps the double's 15 significant digits (a float's 7), rounded
  to at most 28 places (halves to even), without trailing zeros.

The table holds the full texts of the edge values and, for the random ones, a 32-bit FNV-1a hash
of each run of 100 texts (each text followed by a line feed), so that it stays small. Run it with
`--show TYPE FORMAT CHUNK` to print the values and texts of one run.

    /usr/bin/python3 Kits/Corvic/Tests/NumberFormatCases.py > Kits/Corvic/Tests/NumberFormatCases.txt
"""
import math
import os
import struct
import sys
from decimal import Decimal, ROUND_HALF_EVEN, getcontext

sys.dont_write_bytecode = True  # no cache folder beside the tests
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../Unicode/Tests"))
from ReferenceTables import SplitMix, run_hash  # noqa: E402

getcontext().prec = 400

SEED = 215
COUNT = 10000
CHUNK = 100

FLOAT_FORMATS = ["", "F0", "F2", "F5", "F30", "N2", "N0", "E", "E2", "E17", "G", "G3", "G10", "G17", "P", "P0",
                 "C", "R"]
INTEGER_FORMATS = ["", "D", "D10", "X", "X8", "F2", "N0", "E", "E3", "G", "G3", "P", "C"]
DECIMAL_FORMATS = ["F2", "F0", "N2", "E", "E10", "G5", "P", "C"]
FORMATS = {
    "double": FLOAT_FORMATS,
    "float": FLOAT_FORMATS,
    "int32": INTEGER_FORMATS,
    "int64": INTEGER_FORMATS,
    "decimal": DECIMAL_FORMATS,
    # The text of the decimal made from the value (Convert.ToDecimal of a boxed double or float).
    "decimal-of-double": ["M"],
    "decimal-of-float": ["M"],
}


def double_of_bits(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def bits_of_double(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def float_of_bits(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def bits_of_float(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


def single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


# The random values. NumberFormatTests.cpp draws the same numbers in the same order.
def written_decimal(rng):
    mantissa = rng.next() % 10000000
    exponent = rng.next() % 41 - 20
    negative = rng.next() & 1
    return float(("-" if negative else "") + "%de%d" % (mantissa, exponent))


def thousandths(rng):
    return (rng.next() % 2000001 - 1000000) / 1000.0


def binary(rng, bits):
    mantissa = rng.next() % (1 << bits)
    shift = rng.next() % 64
    negative = rng.next() & 1
    value = math.ldexp(mantissa, -shift)
    return -value if negative else value


def random_double(rng):
    kind = rng.next() % 4
    if kind == 0:
        bits = rng.next()
        if (bits >> 52) & 0x7FF == 0x7FF:
            bits ^= 1 << 52
        return double_of_bits(bits)
    return [None, written_decimal, thousandths, lambda r: binary(r, 53)][kind](rng)


def random_float(rng):
    if rng.next() % 4 == 0:
        bits = rng.next() & 0xFFFFFFFF
        if (bits >> 23) & 0xFF == 0xFF:
            bits ^= 1 << 23
        return float_of_bits(bits)
    return single([written_decimal, thousandths, lambda r: binary(r, 24)][rng.next() % 3](rng))


def random_integer(rng, bits):
    mask = (1 << bits) - 1
    value = (rng.next() & mask) >> (rng.next() % bits)
    if rng.next() & 1:
        value = ~value & mask
    return value - (1 << bits) if value >> (bits - 1) else value


def random_decimal(rng):
    low = rng.next()
    high = rng.next() & 0xFFFFFFFF
    coefficient = ((high << 64) | low) >> (rng.next() % 97)
    scale = rng.next() % 29
    negative = rng.next() & 1
    return (coefficient, scale, negative)


EDGE_DOUBLES = [0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 0.125, 1.005, 2.675, 0.1, 0.1 + 0.2, 1 / 3, 123.456,
                999999.5, 1e15, 1e16, 123456789012345.5, 1234567890123456.7, 0.0001, 0.00001, 1e-30, 1e-300,
                5e-324, 1e30, 7.9e28, 7.9228162514264338e28, 1e300, 1.7976931348623157e308, -1.7976931348623157e308,
                9007199254740993.0, 0.045, 0.055, 1.4999999999999998, 4.35, 100.0, -0.001, 1e21, 1e-7,
                float("inf"), float("-inf"), float("nan")]
EDGE_FLOATS = [single(x) for x in [0.0, -0.0, 1.0, -1.0, 0.5, 2.5, 1.005, 0.1, 1 / 3, 16777216.0, 16777217.0, 1e7,
                                   1e-5, 0.0001, 3.4028234663852886e38, 1.401298464324817e-45, 1e-30, 123.456, 0.045,
                                   4.35, 999999.5, 1e10, float("inf"), float("-inf"), float("nan")]]
EDGE_INT32 = [0, 1, -1, 9, 10, 99, 100, 255, -255, 12345, 99999, 100000, 999999999, 2147483647, -2147483648,
              1234567890, -1234567890, 5, 15, 16]
EDGE_INT64 = EDGE_INT32 + [9223372036854775807, -9223372036854775808, 4294967296, -4294967296, 999999999999999999,
                           1000000000000000000, 12345678901234567]
EDGE_DECIMALS = [(0, 0, 0), (0, 2, 0), (1, 0, 0), (1, 0, 1), (150, 2, 0), (5, 1, 0), (25, 2, 0), (125, 3, 1),
                 (1005, 3, 0), (79228162514264337593543950335, 0, 0), (79228162514264337593543950335, 28, 1),
                 (1, 28, 0), (5, 3, 0), (4999, 3, 0), (123456789, 4, 0), (1000000, 0, 1)]


def values_of(kind):
    rng = SplitMix(SEED)
    if kind in ("double", "decimal-of-double"):
        values = list(EDGE_DOUBLES)
        while len(values) < COUNT:
            values.append(random_double(rng))
    elif kind in ("float", "decimal-of-float"):
        values = list(EDGE_FLOATS)
        while len(values) < COUNT:
            values.append(random_float(rng))
    elif kind == "int32":
        values = list(EDGE_INT32)
        while len(values) < COUNT:
            values.append(random_integer(rng, 32))
    elif kind == "int64":
        values = list(EDGE_INT64)
        while len(values) < COUNT:
            values.append(random_integer(rng, 64))
    else:
        values = list(EDGE_DECIMALS)
        while len(values) < COUNT:
            values.append(random_decimal(rng))
    return values


def edge_count(kind):
    return {"double": len(EDGE_DOUBLES), "decimal-of-double": len(EDGE_DOUBLES), "float": len(EDGE_FLOATS),
            "decimal-of-float": len(EDGE_FLOATS), "int32": len(EDGE_INT32), "int64": len(EDGE_INT64),
            "decimal": len(EDGE_DECIMALS)}[kind]


# A number as the formats see it: sign, significant digits (no leading zeros) and the position of
# the point (value = 0.DIGITS x 10^scale).
class Number:
    def __init__(self, negative, digits, scale):
        self.negative = negative and bool(digits)
        self.digits = digits
        self.scale = scale if digits else 0


def from_exponent_text(negative, text):
    mantissa, exponent = text.split("e")
    digits = mantissa.replace(".", "").rstrip("0")
    return Number(negative, digits, int(exponent) + 1)


def digits_of_binary(value, significant):
    return from_exponent_text(math.copysign(1.0, value) < 0, "%.*e" % (significant - 1, abs(value)))


def shortest_double(value):
    negative = math.copysign(1.0, value) < 0
    if value == 0:
        return Number(negative, "", 0)
    return from_exponent_text(negative, repr_exponent(abs(value)))


def repr_exponent(value):
    # repr's shortest digits in the "d.ddde+x" form.
    text = repr(value)
    exact = Decimal(text)
    sign, digits, exponent = exact.as_tuple()
    digits = "".join(str(d) for d in digits).rstrip("0") or "0"
    adjusted = exact.adjusted()
    return digits[0] + "." + (digits[1:] or "0") + "e%d" % adjusted


def float_interval(value):
    # The exact bounds of the decimals that read back as the float (half-way points to its
    # neighbours) and whether the bounds themselves read back (its significand is even).
    bits = bits_of_float(value)
    below = float_of_bits(bits - 1) if bits & 0x7FFFFFFF else -float_of_bits(1)
    above = float_of_bits(bits + 1)
    exact = Decimal(value)
    low = (exact + Decimal(below)) / 2 if bits & 0x7FFFFFFF else Decimal(0)
    high = (exact + Decimal(above)) / 2 if math.isfinite(above) else exact + (exact - low)
    return low, high, bits % 2 == 0


def shortest_float(value):
    magnitude = abs(value)
    negative = math.copysign(1.0, value) < 0
    if magnitude == 0:
        return Number(negative, "", 0)
    low, high, inclusive = float_interval(magnitude)
    exact = Decimal(magnitude)
    for significant in range(1, 10):
        nearest = Decimal("%.*e" % (significant - 1, magnitude))
        step = Decimal(1).scaleb(nearest.adjusted() - significant + 1)
        best, best_key = None, None
        for candidate in (nearest - step, nearest, nearest + step):
            inside = low < candidate < high or (inclusive and (candidate == low or candidate == high))
            # The closest, and of two as close the one with an even last digit.
            key = (abs(candidate - exact), candidate.scaleb(significant - 1 - nearest.adjusted()) % 2)
            if candidate > 0 and inside and (best is None or key < best_key):
                best, best_key = candidate, key
        if best is not None:
            return from_exponent_text(negative, "%.*e" % (significant - 1, best))
    raise AssertionError("no shortest form")


def integer_number(value):
    return Number(value < 0, str(abs(value)).rstrip("0") if value else "", len(str(abs(value))))


def decimal_number(case):
    coefficient, scale, negative = case
    text = str(coefficient)
    if coefficient == 0:
        return Number(bool(negative), "", 0)
    return Number(bool(negative), text, len(text) - scale)


def decimal_text(case):
    coefficient, scale, negative = case
    text = str(coefficient).rjust(scale + 1, "0")
    plain = text[:len(text) - scale] + ("." + text[len(text) - scale:] if scale else "")
    return ("-" if negative else "") + plain


def round_number(number, position):
    digits = number.digits
    keep = max(0, min(position, len(digits)))
    if position >= 0 and keep == position and keep < len(digits) and digits[keep] >= "5":
        kept = list(digits[:keep])
        at = keep
        while at > 0 and kept[at - 1] == "9":
            at -= 1
        if at > 0:
            kept = kept[:at]
            kept[at - 1] = chr(ord(kept[at - 1]) + 1)
        else:
            kept = ["1"]
            number.scale += 1
        digits = "".join(kept)
    else:
        digits = digits[:keep].rstrip("0")
    number.digits = digits
    if not digits:
        number.scale = 0
        number.negative = False


def digit_at(number, index):
    return number.digits[index] if index < len(number.digits) else "0"


def format_fixed(number, places, group):
    out = ""
    if number.scale > 0:
        whole = "".join(digit_at(number, i) for i in range(number.scale))
        if group:
            parts = []
            while len(whole) > 3:
                parts.insert(0, whole[-3:])
                whole = whole[:-3]
            parts.insert(0, whole)
            whole = ",".join(parts)
        out = whole
        used = number.scale
    else:
        out = "0"
        used = 0
    if places > 0:
        out += "."
        fraction = ""
        position = number.scale
        while position < 0 and len(fraction) < places:
            fraction += "0"
            position += 1
        index = used
        while len(fraction) < places:
            fraction += digit_at(number, index)
            index += 1
        out += fraction
    return out


def exponent_text(exponent, letter, minimum):
    return letter + ("-" if exponent < 0 else "+") + str(abs(exponent)).rjust(minimum, "0")


def format_scientific(number, count, letter):
    out = digit_at(number, 0)
    if count != 1:
        out += "." + "".join(digit_at(number, i) for i in range(1, count))
    exponent = number.scale - 1 if number.digits else 0
    return out + exponent_text(exponent, letter, 3)


def format_general(number, most, letter):
    position = number.scale
    scientific = position > most or position < -3
    if scientific:
        position = 1
    out = ""
    index = 0
    if position > 0:
        for _ in range(position):
            out += digit_at(number, index)
            index += 1
    else:
        out = "0"
    if index < len(number.digits) or position < 0:
        out += "." + "0" * max(0, -position) + number.digits[index:]
    if scientific:
        out += exponent_text(number.scale - 1, letter, 2)
    return out


PRECISION = {"double": (15, 17), "float": (7, 9), "int32": (10, 10), "int64": (19, 19), "decimal": (29, 29)}


def number_of(kind, value, significant):
    if kind in ("double", "float"):
        return digits_of_binary(value, significant)
    if kind in ("int32", "int64"):
        return integer_number(value)
    return decimal_number(value)


def format_value(kind, value, spec):
    letter = spec[:1]
    precision = int(spec[1:]) if len(spec) > 1 else -1
    is_binary = kind in ("double", "float")
    is_integer = kind in ("int32", "int64")
    if is_binary and not math.isfinite(value):
        return "NaN" if math.isnan(value) else ("Infinity" if value > 0 else "-Infinity")
    normal, wide = PRECISION[kind]
    if letter in ("D", "X"):
        if not is_integer:
            return None
        if letter == "D":
            text = str(abs(value)).rjust(max(precision, 1), "0")
            return ("-" if value < 0 else "") + text
        bits = 32 if kind == "int32" else 64
        return ("%X" % (value & ((1 << bits) - 1))).rjust(max(precision, 1), "0")
    if letter == "R":
        if not is_binary:
            return None
        number = shortest_double(value) if kind == "double" else shortest_float(value)
        text = format_general(number, max(len(number.digits), normal), "E")
        return ("-" if number.negative else "") + text
    if letter in ("", "G"):
        if is_integer and precision <= 0:
            return str(value)
        most = precision if precision > 0 else normal
        number = number_of(kind, value, wide if precision > normal else normal)
        round_number(number, most)
        return ("-" if number.negative else "") + format_general(number, most, "E")
    if letter == "E":
        places = 6 if precision < 0 else precision
        number = number_of(kind, value, wide if places > normal - 1 else normal)
        round_number(number, places + 1)
        return ("-" if number.negative else "") + format_scientific(number, places + 1, "E")
    places = 2 if precision < 0 else precision
    number = number_of(kind, value, normal)
    if letter == "P":
        if number.digits:
            number.scale += 2
    round_number(number, number.scale + places)
    body = format_fixed(number, places, letter != "F")
    if letter in ("F", "N"):
        return ("-" if number.negative else "") + body
    if letter == "P":
        return ("-" if number.negative else "") + body + " %"
    return "(\u00a4" + body + ")" if number.negative else "\u00a4" + body


def decimal_of_binary(value, significant):
    if not math.isfinite(value) or abs(value) >= 7.9228162514264338e28:
        return "<overflow>"
    if value == 0:
        return "0"
    exact = Decimal("%.*e" % (significant - 1, value))
    if exact.as_tuple().exponent < -28:
        exact = exact.quantize(Decimal(1).scaleb(-28), rounding=ROUND_HALF_EVEN)
    if exact == 0:
        return "0"
    return format(exact.normalize(), "f")


def text_of(kind, value, spec):
    if kind == "decimal-of-double":
        return decimal_of_binary(value, 15)
    if kind == "decimal-of-float":
        return decimal_of_binary(value, 7)
    text = format_value(kind, value, spec)
    return "<invalid>" if text is None else text


def value_label(kind, value):
    if kind in ("double", "decimal-of-double"):
        return "%016x" % bits_of_double(value)
    if kind in ("float", "decimal-of-float"):
        return "%08x" % bits_of_float(value)
    if kind == "decimal":
        return decimal_text(value)
    return str(value)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--show":
        kind, spec, chunk = sys.argv[2], sys.argv[3], int(sys.argv[4])
        values = values_of(kind)[edge_count(kind):]
        for value in values[chunk * CHUNK:(chunk + 1) * CHUNK]:
            print(value_label(kind, value), text_of(kind, value, spec))
        return
    out = sys.stdout
    out.write("# The standard number formats' reference texts, written by NumberFormatCases.py: do not edit.\n")
    out.write("# edge TYPE VALUE FORMAT TEXT: one edge value's text (doubles and floats by their bits).\n")
    out.write("# runs TYPE FORMAT HASH...: the FNV-1a hashes of each %d random values' texts.\n" % CHUNK)
    out.write("seed %d %d %d\n" % (SEED, COUNT, CHUNK))
    for kind, specs in FORMATS.items():
        values = values_of(kind)
        edges = edge_count(kind)
        for value in values[:edges]:
            for spec in specs:
                out.write("edge %s %s %s %s\n" % (kind, value_label(kind, value), spec or "-",
                                                  text_of(kind, value, spec)))
        for spec in specs:
            random = values[edges:]
            hashes = [run_hash(text_of(kind, v, spec) for v in random[i:i + CHUNK]) for i in range(0, len(random), CHUNK)]
            out.write("runs %s %s %s\n" % (kind, spec or "-", " ".join("%08x" % h for h in hashes)))


if __name__ == "__main__":
    main()
