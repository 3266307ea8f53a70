"""The 154 growth profiles (240001-240154): 22 level groups of the seven profile kinds, each with
its five stat marks and a series of ten points, the bonus at growth levels 2 to 11."""
from rows import write

LEVELS = [1, 5, 10] + list(range(20, 201, 10))
MARKS = {1: [1, 0, 1, 0, 0], 2: [0, 0, 1, 0, 0], 3: [0, 0, 0, 1, 0], 4: [0, 0, 0, 0, 1],
         5: [0, 1, 0, 0, 1], 6: [0, 1, 1, 1, 1], 7: [0, 1, 0, 1, 0]}


def tier(level):
    return 1 if level <= 40 else 2 if level <= 90 else 3 if level <= 140 else 4 if level <= 190 else 5


def series(kind, t):
    s, d, g = (3 * t - 2, 6 * t - 2, 3 * t) if kind == 1 else (2 * t - 1, 4 * t - 1, 2 * t) if kind <= 4 \
        else (1, 2 * t + 1, 2 * t)
    return [s + (k - 1) * d + g * ((k - 2) ** 2 // 4) for k in range(1, 11)]


rows = []
for position, level in enumerate(LEVELS):
    for kind in range(1, 8):
        no = 7 * position + kind
        points = series(kind, tier(level))
        rows.append([240000 + no, no, level, "growth_%d_%d" % (level, kind)] + MARKS[kind] + points[:9]
                    + ["%d.0" % points[9]])

assert len(LEVELS) == 22 and len(rows) == 154
assert series(1, 1) == [1, 5, 9, 16, 23, 33, 43, 56, 69, 85]
assert series(5, 1) == series(2, 1) == [1, 4, 7, 12, 17, 24, 31, 40, 49, 60]
assert series(1, 3) == [7, 23, 39, 64, 89, 123, 157, 200, 243, 295]
assert series(7, 5) == [1, 12, 23, 44, 65, 96, 127, 168, 209, 260]
assert series(2, 4) == [7, 22, 37, 60, 83, 114, 145, 184, 223, 270]
assert len({r[3] for r in rows}) == 154
write("Items", "GrowthProfileTable", "GrowthProfileRecord",
      ["id:i32", "no:i32", "value1:i32", "key1:text"] + ["value%d:i32" % i for i in range(2, 16)] + ["rate1:f32"], rows,
      docs=[("GrowthProfileRecord", "The profile's equipment level and key, the marks of stats A to E (above "
                                    "0: the stat takes the growth bonus) and the bonus at growth levels 2 to "
                                    "10, then 11 in rate1.")])
