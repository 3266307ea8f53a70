"""Cumulative experience per level on the two curves: expA ends flat at level 200, expB runs on
with multiplied steps to level 220; level 2 of expB holds 180."""
from rows import write


def exp_a(level):
    if level == 1:
        return 0
    return 50 * min(level, 200) * (min(level, 200) - 1) + 50


exp_b = {}
for level in range(1, 221):
    if level <= 200:
        exp_b[level] = 180 if level == 2 else 10 * level * level + 200 * level - 210
    else:
        n = level - 1
        exp_b[level] = exp_b[n] + (20 * n + 210) * (2 * n - 395)
rows = [[104000 + level, level, exp_a(level), exp_b[level]] for level in range(1, 221)]
write("Characters", "LevelExpTable", "LevelExpRecord", ["id:i32", "level:i32", "expA:i32", "expB:i32"], rows,
      number="level",
      docs=[("LevelExpRecord", "The cumulative experience of the level: expA for ordinary units, expB for "
                               "units whose fourth data property is positive. The number is the level.")])
