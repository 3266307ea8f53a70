"""The 2,625 kinds of equipment piece (210001-212625), laid out as the catalogue: a main grid of
22 level blocks of 21 lines of 5 rarities (210001-212310), a special set of five groups of 21
rarity-5 pieces with fixed stats (212311-212415, flag 1) and an extra set of two more level-200
blocks (212416-212625). Every field follows the catalogue's rules below; the option keys and growth
keys are read from the skill-pool and growth-profile sources, by the row at which a pool begins."""
import csv
import os
from rows import ROOT, write

LEVELS = [1, 5, 10] + list(range(20, 201, 10))
BLANK = "$kBlankKey"


def read_rows(area, table):
    with open(os.path.join(ROOT, "Game", "Data", area, "Rows", table + ".tsv"), encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line and not line.startswith("#")]
    header = [cell.split(":")[0] for cell in lines[0].split("\t")]
    return {int(r[0]): dict(zip(header, r)) for r in csv.reader(lines[1:], delimiter="\t")}


SKILL_POOLS = read_rows("Items", "SkillPoolTable")
PROFILES = read_rows("Items", "GrowthProfileTable")


def pool(first_row):
    """The key of the skill pool that begins at the row: the row before it is of another pool."""
    assert first_row == 206001 or SKILL_POOLS[first_row - 1]["poolKey"] != SKILL_POOLS[first_row]["poolKey"]
    return SKILL_POOLS[first_row]["poolKey"]


def profile(row):
    return PROFILES[row]["key1"]


# --- lines: category row, slot, stat pattern (stat -> range table) ------------------------------
def category(line):
    return 200000 + (line + 1 if line <= 9 else 11 if line <= 12 else line - 1)


def pattern(line):
    if line <= 9:
        return {"A": "large", "C": "small"}
    if line <= 12:
        return {"CDE"[line - 10]: "single"}
    return {"B": "medium", "E" if (line - 13) % 3 == 0 else "D": "small"}


def profile_kind(line):
    return 1 if line <= 9 else line - 8 if line <= 12 else 5 + (line - 13) % 3


def category_key(line):
    return "equip_cat_%02d" % (category(line) - 200000)


# --- stat ranges: bands of levels, each with its ladder of rungs ---------------------------------
def ladder(text):
    return [tuple(int(x) for x in rung.split("-")) for rung in text.split(", ")]


WIDE_BANDS = [[1], [5], [10, 20], [30, 40, 50], [60, 70, 80], [90, 100, 110], [120, 130, 140], [150, 160, 170],
              [180, 190, 200]]
NARROW_BANDS = [[1], [5, 10, 20, 30, 40], [50, 60, 70, 80, 90], [100, 110, 120, 130, 140],
                [150, 160, 170, 180, 190], [200]]
TABLES = {
    "large": (WIDE_BANDS, [
        "2-6, 7-11, 11-19, 11-19, 11-19", "20-24, 26-30, 31-35, 36-40, 41-45",
        "31-39, 40-48, 49-57, 59-67, 68-76, 77-85, 86-94",
        "68-80, 81-93, 94-106, 107-119, 121-133, 134-146, 147-159, 160-172, 173-185",
        "147-163, 164-180, 181-197, 199-214, 216-232, 233-249, 250-266, 267-283, 284-300",
        "250-270, 271-291, 292-312, 313-333, 334-354, 356-375, 377-397, 398-418, 419-439",
        "377-400, 402-426, 427-451, 452-476, 477-501, 502-526, 527-551, 552-576, 577-601",
        "527-555, 556-584, 585-613, 614-642, 643-671, 672-700, 701-729, 730-758, 760-787",
        "701-733, 734-766, 767-799, 800-832, 833-865, 866-898, 899-931, 932-964, 965-997"]),
    "medium": (WIDE_BANDS, [
        "1-2, 2-3, 2-3, 2-3, 2-3", "4-4, 5-6, 6-7, 8-8, 9-10", "6-8, 8-10, 10-12, 12-14, 14-16, 16-18, 18-20",
        "14-16, 17-19, 20-22, 22-24, 25-27, 28-30, 30-32, 33-35, 35-37",
        "30-33, 34-36, 37-39, 40-43, 43-46, 47-49, 50-53, 53-56, 57-59",
        "50-53, 54-57, 58-61, 62-65, 66-69, 70-73, 74-77, 78-81, 82-85",
        "74-78, 78-82, 83-87, 88-92, 92-96, 97-101, 101-105, 106-110, 111-115",
        "101-106, 107-111, 112-117, 117-122, 123-127, 128-133, 133-138, 138-143, 144-148",
        "133-138, 139-144, 145-150, 151-156, 157-162, 163-168, 169-174, 175-180, 181-186"]),
    "small": (NARROW_BANDS, [
        "1-2, 1-2, 1-2, 1-2, 1-2",
        "2-3, 4-4, 5-6, 6-7, 8-8, 9-10, 10-11, 12-12, 13-14, 14-15, 16-16, 17-18, 18-19",
        "16-17, 18-19, 20-21, 22-23, 24-25, 26-27, 28-29, 30-31, 32-33, 34-35, 35-37, 37-39, 39-41",
        "35-37, 38-40, 41-43, 43-45, 46-48, 49-51, 51-53, 54-56, 57-59, 59-61, 62-64, 65-67, 67-69",
        "62-65, 65-68, 68-71, 72-74, 75-78, 78-81, 82-84, 85-88, 88-91, 92-94, 95-98, 98-101, 101-104",
        "95-98, 99-102, 103-106, 107-110, 111-114"]),
    "single": (NARROW_BANDS, [
        "2-3, 4-5, 4-5, 4-5, 4-5",
        "6-7, 8-9, 10-11, 12-13, 14-15, 16-17, 18-19, 20-21, 22-23, 24-25, 26-27, 28-29, 30-31",
        "26-28, 28-30, 31-33, 34-35, 36-38, 39-41, 41-43, 44-46, 47-49, 49-51, 52-54, 55-57, 57-59",
        "52-55, 55-58, 59-61, 62-65, 65-68, 68-71, 72-74, 75-78, 78-81, 82-84, 85-88, 88-91, 92-94",
        "85-88, 89-92, 93-96, 97-100, 101-104, 105-108, 109-112, 113-116, 117-120, 121-124, 125-128, 129-132, "
        "133-136",
        "125-129, 129-133, 134-138, 138-142, 143-147"]),
}


def stat_range(table, level, rarity):
    bands, ladders = TABLES[table]
    for band, rungs in zip(bands, map(ladder, ladders)):
        if level in band:
            assert len(rungs) == 2 * len(band) + 3
            return rungs[2 * band.index(level) + rarity - 1]
    raise KeyError(level)


# The nine rarity steps of a level-200 line (steps 1-5: the level's rarities; 6-9: the extra set).
STEPS = {"large": ladder("833-865, 866-898, 899-931, 932-964, 965-997, 998-1031, 1032-1065, 1066-1099, 1100-1133"),
         "small": ladder("95-98, 99-102, 103-106, 107-110, 111-114, 115-119, 120-125, 126-132, 133-140"),
         "single": ladder("125-129, 129-133, 134-138, 138-142, 143-147, 148-153, 154-160, 161-168, 169-177"),
         "medium": ladder("157-162, 163-168, 169-174, 175-180, 181-186, 187-193, 194-201, 202-210, 211-220")}
for table, steps in STEPS.items():
    assert steps[:5] == [stat_range(table, 200, r) for r in range(1, 6)], table


def stats(ranges):
    """The ten stat fields from {stat: (min, max)}; stats not named are (0, 0)."""
    out = []
    for stat in "ABCDE":
        out += list(ranges.get(stat, (0, 0)))
    return out


# --- value, option keys, asset and growth keys -----------------------------------------------
def value(level, rarity):
    n = ((rarity + 10) * (level // 10 + 1)) // 2
    return 24 + n + n // 5


OPTION_POOLS = [[206001, 206186, 206371, 206942, 207201], [206038, 206223, 206408, 206979, 207238],
                [206075, 206260, 206445, 207016, 207275], [206112, 206297, 206482, 207053, 207312],
                [206149, 206334, 206519, 207090, 207349]]
EXTRA_POOLS = [[206702, 206776, 206868, 207127, 207386], [206739, 206822, 206905, 207164, 207423]]


def line_range(line):
    return 0 if line <= 9 else 1 if line <= 12 else 2 + (line - 13) // 3


def option_tier(level):
    return 1 if level <= 30 else 2 if level <= 70 else 3 if level <= 110 else 4 if level <= 150 else 5


def filled(key, rarity):
    count = (rarity + 1) // 2
    return [key] * count + [BLANK] * (3 - count)


def asset(n):
    return "equip_icon_%03d" % n


def name(no):
    return "equip_piece_%04d" % no


rows = []


def add(level, line, rarity, flag, ranges, worth, keys, icon, growth):
    no = len(rows) + 1
    rows.append([210000 + no, no, name(no), category_key(line), rarity, flag, level] + stats(ranges) + [worth] + keys
                + [icon, growth])


# Main grid.
for b, level in enumerate(LEVELS):
    for line in range(1, 22):
        growth = profile(240000 + 7 * b + profile_kind(line))
        icon = asset(21 * (b // 2) + line)
        for r in range(1, 6):
            ranges = {stat: stat_range(table, level, r) for stat, table in pattern(line).items()}
            keys = [BLANK] * 3 if level == 1 else filled(pool(OPTION_POOLS[option_tier(level) - 1][line_range(line)]), r)
            add(level, line, r, 0, ranges, value(level, r), keys, icon, growth)
assert len(rows) == 2310


def extra_ranges(line, step):
    ranges = {stat: STEPS[table][step - 1] for stat, table in pattern(line).items()}
    if 10 <= line <= 12:
        ranges["B"] = (1, 5) if step <= 7 else (6, 10)
    return ranges


# Special set: positions 11 and 12 take lines 12 and 11.
SPECIAL_LEVELS = [50, 100, 150, 200, 200]
SPECIAL_SLOTS = [2, 3, 3, 3, 3, 2, 3, 2, 3, 1, 3, 3, 1, 2, 3, 3, 1, 2, 2, 1, 3]
special_keys, next_pool = [], 206556
for count in SPECIAL_SLOTS:
    special_keys.append([pool(next_pool + i) for i in range(count)] + [BLANK] * (3 - count))
    next_pool += count
assert next_pool == 206605
for g, level in enumerate(SPECIAL_LEVELS, 1):
    for p in range(1, 22):
        line = {11: 12, 12: 11}.get(p, p)
        if g <= 4:
            ranges = {stat: stat_range(table, level, 5) for stat, table in pattern(line).items()}
        else:
            ranges = extra_ranges(line, 9)
        ranges = {stat: (high, high) for stat, (_, high) in ranges.items()}
        if g == 1 and p == 19:
            ranges["E"] = (5, 25)
        growth = profile(240000 + 7 * LEVELS.index(level) + profile_kind(line))
        add(level, line, 5, 1, ranges, 5 * level, special_keys[p - 1], asset(231 + p), growth)

# Extra set: block k rarity r takes rarity step r + 2k.
for k in (1, 2):
    for line in range(1, 22):
        growth = profile(240148 + profile_kind(line) - 1)
        for r in range(1, 6):
            worth = 187 if line == 1 and r == 1 else value(200, r)
            keys = filled(pool(EXTRA_POOLS[k - 1][line_range(line)]), r)
            add(200, line, r, 0, extra_ranges(line, r + 2 * k), worth, keys, asset(252 + line), growth)

# The catalogue's telling figures.
assert len(rows) == 2625
by_id = {r[0]: r for r in rows}
F = {f: i for i, f in enumerate(["id", "no", "nameKey", "categoryKey", "rarity", "flag", "level", "statAMin",
                                  "statAMax", "statBMin", "statBMax", "statCMin", "statCMax", "statDMin", "statDMax",
                                  "statEMin", "statEMax", "value", "key1", "key2", "key3", "key4", "key5"])}


def field(row_id, f):
    return by_id[row_id][F[f]]


assert [field(210001, f) for f in ("level", "rarity", "categoryKey", "statAMin", "statAMax", "statCMin")] == \
    [1, 1, "equip_cat_02", 2, 6, 1]
assert field(210403, "categoryKey") == "equip_cat_17" and field(210403, "level") == 20
assert field(212625, "categoryKey") == "equip_cat_20" and field(212625, "statBMin") == 211
assert [field(i, "value") for i in (210001, 210106, 210736, 210319, 211156, 211201, 212310, 212374, 212395, 212416,
                                    212421, 212521, 212526, 212625)] == \
    [30, 30, 69, 49, 96, 96, 212, 1000, 1000, 187, 162, 187, 162, 212]
assert sum(1 for r in rows if r[F["flag"]] == 1) == 105
assert sum(1 for r in rows if r[F["level"]] == 200) == 357
assert field(212329, "statEMin") == 5 and field(212329, "statEMax") == 25
assert field(212404, "statBMin") == 10 and field(212404, "statCMax") == 177
assert field(212311, "key1") == pool(206556) and field(212311, "key3") == BLANK
assert field(212311, "key5") == profile(240043) and field(212332, "key5") == profile(240078)
assert len({r[F["nameKey"]] for r in rows}) == 2625
assert len({r[F["key4"]] for r in rows}) == 273
assert len({r[F["key5"]] for r in rows}) == 154
assert sum(1 for r in rows[:2310] for f in ("statAMin", "statBMin", "statCMin", "statDMin", "statEMin")
           if r[F[f]] == r[F[f.replace("Min", "Max")]] != 0) == 162
write("Equipment", "EquipmentTable", "EquipmentRecord",
      ["id:i32", "no:i32", "nameKey:text", "categoryKey:text", "rarity:i32", "flag:i32", "level:i32"]
      + ["stat%s%s:i32" % (s, e) for s in "ABCDE" for e in ("Min", "Max")]
      + ["value:i32", "key1:text", "key2:text", "key3:text", "key4:text", "key5:text"], rows,
      directives=["constructor", "extras table"],
      docs=[("EquipmentRecord", "A kind of equipment piece: its name key, its category (the categoryKey of a "
                                "category row, which gives its slot), rarity 1-5, flag (1: a special piece, "
                                "worn by condition instead of level), the level it needs, the inclusive bounds "
                                "its five stats are rolled in, the amount giving it up yields, the skill-pool "
                                "keys of its three options (the blank key: no option), its icon sprite and the "
                                "key1 of the growth profile its stat totals add.")])
