"""The skill pools that roll the three skill slots of a piece of equipment: 35 multi-skill pools
(a no-skill row, then each skill in three rows of consecutive levels) and 49 single-skill pools
(one skill in three rows), then the additions to earlier pools. Skill ids are graded passives
310000 + 10 f + g (family f, grade g)."""
from rows import write

KEYS = ["skill_pool_%02d" % k for k in range(1, 85)]
rows = []  # (key number, skill id, level, weight)


def sid(family, grade):
    return 310000 + 10 * family + grade


def skill_rows(key, skill, levels, weights):
    return [(key, skill, level, weight) for level, weight in zip(levels, weights)]


NO_SKILL = {1: 3800, 2: 2600, 3: 2600, 4: 1400, 5: 1400}
LOW = {1: 350, 2: 450, 3: 450, 4: 550, 5: 550}
# The twelve families of each group of five pools; pool p of a group holds grade p of each.
FAMILIES = {0: list(range(50, 62)), 1: list(range(62, 74)), 2: list(range(74, 82)) + [83, 84, 50, 51]}


def family_pool(key):
    group, p = (key - 1) // 5, (key - 1) % 5 + 1
    low = LOW[p] if group < 2 else 550
    out = [(key, 0, 0, NO_SKILL[p])]
    for f in FAMILIES[group]:
        out += skill_rows(key, sid(f, p), (1, 2, 3), (low, 125, 21))
    return out


def later_pool(key, skills, shift):
    out = [(key, 0, 0, 1400)]
    for s in skills:
        out += skill_rows(key, s, (1 + shift, 2 + shift, 3 + shift), (550, 100, 15))
    return out


LATER = {65: [sid(f, 1) for f in range(50, 62)], 67: [sid(f, 2) for f in range(62, 77)],
         69: [sid(f, 3) for f in range(50, 62)]}

# Single-skill pools 16-64: the skill and its lowest level L (rows L+1, L+2, L).
LOW_LEVEL = {19: 2, 25: 2, 34: 2, 42: 2, 52: 2, 59: 2, 37: 1}
ALIKE = {51: 24, 55: 27, 40: 32, 57: 36, 62: 38, 61: 49, 53: 50}
used_single = {310791, 310734}
candidates = [sid(f, g) for g in (4, 5) for f in list(range(50, 82)) + [83, 84] if sid(f, g) not in used_single]
single_skill = {16: 310791, 64: 310734}
for key in range(17, 64):
    if key in ALIKE:
        single_skill[key] = single_skill[ALIKE[key]]
    else:
        single_skill[key] = candidates.pop(0)


def single_rows(key):
    low = LOW_LEVEL.get(key, 3)
    levels = (1, 2, 1) if key == 44 else (low + 1, low + 2, low)
    return skill_rows(key, single_skill[key], levels, (3000, 1000, 6000))


# 206001-206555: keys 1-15.
for key in range(1, 16):
    rows += family_pool(key)
# 206556-206701: the single-skill pools row by row; key 64 has no third row.
singles = {key: single_rows(key) for key in range(16, 65)}
for i in range(3):
    rows += [singles[key][i] for key in range(16, 65) if i < 2 or key != 64]
# 206702-207459: keys 65-84.
body = {}
for key in range(65, 85):
    if key in LATER:
        body[key] = later_pool(key, LATER[key], 0)
    elif key - 1 in LATER:
        body[key] = later_pool(key, LATER[key - 1], 1)
    elif 71 <= key <= 75 or 78 <= key <= 82:
        body[key] = [(key,) + r[1:] for r in family_pool(11 + (key - 71 if key <= 75 else key - 78))]
    else:
        body[key] = [(key,) + r[1:] for r in body[69 if key in (76, 83) else 70]]
    rows += body[key]

# Additions.
STD = (550, 100, 15)


def added(key, skill, low, weights=STD):
    return skill_rows(key, skill, tuple(range(low, low + len(weights))), weights)


three = list(range(11, 16)) + list(range(71, 76)) + list(range(78, 83))
for key in list(range(11, 16)) + [69, 70] + list(range(71, 76)) + [76, 77] + list(range(78, 83)) + [83, 84]:
    if key in three:
        for s in (310851, 310821, 310871):
            rows += added(key, s, 1)
    else:
        for s in (310851, 310871):
            rows += added(key, s, 2)
LEVEL_866 = {69: 1, 76: 1, 83: 1, 70: 2, 77: 2, 84: 2}
for key in range(78, 85):
    rows += added(key, 310861 + key - 78, 1) if key <= 82 else added(key, 310866, LEVEL_866[key])
for i in range(3):
    for key in (1, 2, 3, 4, 5, 65, 66):
        rows.append((key, 310801, (1 if key <= 5 else 2) + i, STD[i]))
for key in list(range(71, 76)) + [76, 77] + list(range(11, 16)) + [69, 70]:
    rows += added(key, 310866, LEVEL_866[key]) if key in LEVEL_866 else added(key, 310861 + (key - 71 if key >= 71 else key - 11), 1)
for i, weight in enumerate((350, 50)):
    for key in (1, 2, 3, 4, 5, 65, 66):
        rows.append((key, 310651, 1 + i, weight))

# The layout's telling figures.
assert len(rows) == 1728, len(rows)
pools = {}
for key, s, level, weight in rows:
    pools.setdefault(key, []).append((s, level, weight))
assert len(pools) == 84
totals = {key: sum(w for _, _, w in r) for key, r in pools.items()}
expect = {4000: [64], 9752: list(range(6, 11)), 10000: list(range(16, 64)), 10445: [65, 66], 10817: list(range(1, 6)),
          11375: [67, 68, 69, 70, 76, 77, 83, 84], 12412: [14, 15, 74, 75, 81, 82], 13612: [12, 13, 72, 73, 79, 80],
          14812: [11, 71, 78]}
for total, keys in expect.items():
    for key in keys:
        assert totals[key] == total, (key, totals[key], total)
levels = [sum(1 for r in rows if r[2] == level) for level in range(6)]
assert levels == [35, 441, 526, 558, 127, 41], levels
for key, r in pools.items():
    pairs = [(s, level) for s, level, _ in r]
    assert key == 44 or len(set(pairs)) == len(pairs), key
skills = {s for _, s, _, _ in rows if s}
assert len(skills) == 179, len(skills)
runs = 1 + sum(1 for a, b in zip(rows, rows[1:]) if a[0] != b[0])
assert runs == 258, runs
assert rows[0] == (1, 0, 0, 3800) and rows[555] == (16, 310791, 4, 3000) and rows[603] == (64, 310734, 4, 3000)
assert rows[1459] == (11, 310851, 1, 550) and rows[-1] == (66, 310651, 2, 50)

HEADER = ["id:i32", "no:i32", "poolKey:text", "skillId:i32", "skillLevel:i32", "weight:i32"]
out = [[206000 + no, no, KEYS[key - 1], s, level, weight] for no, (key, s, level, weight) in enumerate(rows, 1)]
write("Items", "SkillPoolTable", "SkillPoolRecord", HEADER, out,
      directives=["extras table"])
