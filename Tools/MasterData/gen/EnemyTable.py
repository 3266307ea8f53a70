"""The 3,041 enemies in their eleven blocks: levels, combat values on per-level curves through the
anchor values, skills, area patterns, rewards and model keys. Curves run straight between their
anchors; free choices (factors, patterns, skills, keys) come from one seeded generator."""
import os
import random
from fractions import Fraction as F

from MaterialKeys import node_material_key
from rows import ROOT, write

rnd = random.Random(59)
BLANK, COIN, ITEM, MATERIAL = "$kBlankKey", "$kKindCoinBonus", "$kKindItem", "$kKindMaterial"
BUNDLE, EQUIP_DRAW, MATERIAL_DRAW = "$kKindEquipmentBox", "$kKindEquipmentPool", "$kKindMaterialBox"
COMMON_ITEM = "$kItem203001"
HIGH_MATERIAL = "mat_220096"  # the one material of reward 3 in the high-stage blocks


def curve(anchors, level):
    """The value at level of the straight lines through the (level, value) anchors (a Fraction)."""
    points = sorted(anchors.items())
    for (l0, v0), (l1, v1) in zip(points, points[1:]):
        if l0 <= level <= l1:
            return F(v0) + (F(v1) - F(v0)) * (level - l0) / (l1 - l0)
    raise SystemExit("level %d outside the curve" % level)


def floor(x):
    return int(x // 1)


GAUGE = {1: 250, 2: 252, 5: 256, 6: 271, 50: 470, 100: 779, 150: 1163, 200: 1622}
DEFENCE = {1: 0, 2: 0, 5: 1, 6: 1, 50: 15, 100: 40, 150: 76, 200: 123}
ACCURACY = {1: 114, 2: 121, 5: 142, 6: 152, 50: 615, 100: 1473, 150: 2681, 200: 4239}
RESISTANCE = {1: 0, 2: 1, 5: 3, 6: 4, 50: 44, 100: 117, 150: 221, 200: 355}
H = {1: F(45, 2), 50: F(705, 2), 100: F(1739, 2), 150: F(3123, 2), 200: F(4857, 2)}
P = {1: F(41, 2), 50: F(365, 2), 100: F(909, 2), 150: F(1673, 2), 200: F(6636, 5)}
HIGH_GAUGE = {210: 1670, 250: 2009, 300: 2567}
HIGH_DEFENCE = {210: 289, 250: 404, 300: 591}
HIGH_RESISTANCE = {210: 273, 250: 383, 300: 561}
HIGH_H = {210: 3115, 220: 3301, 300: 5306}
HIGH_P = {210: 1480, 300: 2170}
FACTORS = [F(9, 10), F(1), F(11, 10), F(23, 20)]
RARE_FACTORS = [F(n, 100) for n in (90, 92, 94, 97, 99, 101, 103, 106, 108, 110)]


def main_values(level):
    """gauge, defence, accuracy, evasion, resistance of the main block at the level."""
    accuracy = floor(curve(ACCURACY, level))
    return (floor(curve(GAUGE, level)), floor(curve(DEFENCE, level)), accuracy, accuracy - 80,
            floor(curve(RESISTANCE, level)))


def high_values(level):
    accuracy = 3 * level + 4200
    return (floor(curve(HIGH_GAUGE, level)), floor(curve(HIGH_DEFENCE, level)), accuracy, accuracy,
            floor(curve(HIGH_RESISTANCE, level)))


def any_values(level):
    """Curve values for a level of either range (levels 201-209 run between the two)."""
    if level <= 200:
        return main_values(level)
    if level >= 210:
        return high_values(level)
    low, high = main_values(200), high_values(210)
    return tuple(floor(a + F(b - a) * (level - 200) / 10) for a, b in zip(low, high))


def any_h(level):
    return curve(H, level) if level <= 200 else curve({200: H[200], **HIGH_H}, level)


def any_p(level):
    return curve(P, level) if level <= 200 else curve({200: P[200], **HIGH_P}, level)


def base_values(level):
    return 5 * level + 8, 7 * level + 8, 6 * level + 8, (56 * level + 64) // 10


def boss_of(values):
    gauge, defence, accuracy, evasion, resistance = values
    return gauge, 2 * defence, floor(F(6, 5) * accuracy), floor(F(4, 5) * evasion), floor(F(5, 4) * resistance)


# Skills: the ids of the skill rows 310846-312269, three lists of distinct ids for the three entries.
skill_ids = []
with open(os.path.join(ROOT, "Game", "Data", "Skills", "Rows", "SkillTable.tsv"), encoding="utf-8") as src:
    for line in src:
        cell = line.split("\t", 1)[0]
        if cell.isdigit() and 310846 <= int(cell) <= 312269:
            skill_ids.append(int(cell))
FIXED = [311004, 311017, 311019, 311036, 311037, 311038, 311338]
free = [s for s in skill_ids if s not in FIXED]
rnd.shuffle(free)
SKILL1 = [311004, 311017, 311036] + free[:60]
SKILL2 = [311019, 311037] + free[60:96]
SKILL3 = [311038, 311338] + free[96:116]
assert len(set(SKILL1)) == 63 and len(set(SKILL2)) == 38 and len(set(SKILL3)) == 22
counters = [0, 0, 0]


def next_skill(entry):
    pool = (SKILL1, SKILL2, SKILL3)[entry]
    counters[entry] += 1
    return pool[counters[entry] % len(pool)]


REGULAR_MODELS = [node_material_key(k) for k in range(72)]
BOSS_MODELS = [node_material_key(k) for k in range(72, 82)]
TRIO_MODELS = ["enemy_model_trio_%d" % n for n in range(1, 7)]
BLOCK90_MODELS = ["enemy_model_guard_%d" % n for n in range(1, 10)]
SINGLE_MODELS = ["enemy_model_single_1", "enemy_model_single_2"]
OWN_MODELS = ["enemy_model_%d" % n for n in (422118, 422119, 422120, 422121, 423032, 423033)]
BUNDLES = ["item_pool_%02d" % n for n in range(2, 22)]
OTHER_BUNDLES = ["item_pool_22", "item_pool_23"]
BOSS_DRAWS = ["drop_pool_%02d" % n for n in range(34, 55)]
RARE_DRAWS = ["drop_pool_55", "drop_pool_57"]
BOSS_MATERIAL_DRAWS = ["material_pool_%d" % (225085 + 4 * i) for i in range(42)]
RARE_MATERIAL_DRAWS = ["material_pool_%d" % (225467 + 4 * i) for i in range(10)]
BUNDLE_RANGES = [(1, 9), (9, 14), (13, 23)] + [(23 + 10 * i, 33 + 10 * i) for i in range(16)] + [(183, 200)]
assert len(BUNDLE_RANGES) == 20 and BUNDLE_RANGES[-2] == (173, 183)
BOSS_RANGES = [(1, 5), (6, 10)] + [(11 + 10 * i, 20 + 10 * i) for i in range(19)]
assert len(BOSS_RANGES) == 21 and BOSS_RANGES[-1] == (191, 200)


def boss_range(level):
    return next(i for i, (lo, hi) in enumerate(BOSS_RANGES) if lo <= level <= hi)


def row(id_, number, boss, patterns, level, hp, gauge, bases, combat, crit_damage, behaviour, skills, points,
        rewards, model):
    """One row; bases = (A, B, C), combat = (attack, defence, accuracy, evasion, criticalRate, resistance),
    skills = up to three (id, level), rewards = four (chance, kind, key, amount)."""
    skills = list(skills) + [(0, 0)] * (3 - len(skills))
    out = [id_, number, boss] + list(patterns) + [level, hp, gauge] + list(bases) + list(combat)
    out += [crit_damage, behaviour] + [v for s in skills for v in s] + [points]
    for reward in rewards:
        out += list(reward)
    return out + [model]


def off_rewards(chance1=0, amount3=0, kind1=COIN, r2=(BLANK, BLANK), r4=(BLANK, BLANK)):
    return [(chance1, kind1, BLANK, 0), (0,) + r2 + (0,), (0, ITEM, COMMON_ITEM, amount3), (0,) + r4 + (0,)]


def pick_count(total, count):
    chosen = set(rnd.sample(range(total), count))
    return [i in chosen for i in range(total)]


rows = []
# --- main regular block: 414001-415808 -------------------------------------------------------------
MAIN = 1808
levels = [1 + i * 200 // MAIN for i in range(MAIN)]
reach3 = pick_count(MAIN - 2, 952 - 1)
reach3 = [True] + reach3[:MAIN - 2] + [False]
behaviour1 = [False] + pick_count(MAIN - 2, 152) + [False]
with_skill = [False] + pick_count(MAIN - 2, 1427) + [True]
# Reward-1 amounts: L + 73 except in 132 rows (those of levels 1, 2 and 200 and others chosen).
fixed_others = [i for i, l in enumerate(levels) if l in (1, 2, 200)]
rest = [i for i in range(MAIN) if i not in set(fixed_others)]
others = set(fixed_others) | set(rnd.sample(rest, 132 - len(fixed_others)))
for i in range(MAIN):
    level = levels[i]
    id_ = 414001 + i
    gauge, defence, accuracy, evasion, resistance = main_values(level)
    a, b, c, crit = base_values(level)
    m, m2 = rnd.choice(FACTORS), rnd.choice(FACTORS)
    if i == 0:
        m, m2 = F(11, 10), F(11, 10)
    elif i == 1:
        m = F(1)
    elif i == MAIN - 1:
        m, m2 = F(1), F(11, 10)
    hp = floor(m * curve(H, level))
    if hp < 22:
        hp = floor(curve(H, level))
    attack = floor(m2 * curve(P, level))
    if reach3[i]:
        reach = 3
    else:
        reach = 31 if i == MAIN - 1 else rnd.choice([5, 8, 31, 32, 33])
    alert = 2 if i == 0 else 4 if i == MAIN - 1 else rnd.choice([2, 3, 4, 6])
    skills = [(311004 if i == MAIN - 1 else next_skill(0), 1)] if with_skill[i] else []
    points = 295 if level >= 192 else 61 + round(F(234 * (level - 1), 191))
    chance1 = 345 if level <= 43 else 205 if level >= 145 else [320, 300, 280, 260, 225][min(4, (level - 44) // 20)]
    if i in others:
        low = {1: 75, 2: 74}.get(level, 69)
        high = {200: 75, 199: 76}.get(level, 77)
        offset = 75 if i in (0, MAIN - 1) else rnd.choice([o for o in range(low, high + 1) if o != 73])
    else:
        offset = 73
    ranges = [k for k, (lo, hi) in enumerate(BUNDLE_RANGES) if lo <= level <= hi]
    bundle = BUNDLES[ranges[0] if i == 0 else rnd.choice(ranges)]
    model = REGULAR_MODELS[i % 72]
    chance4 = 5 if level <= 52 else 10 if level <= 102 else 15 if level <= 152 else 20
    rewards = [(chance1, COIN, BLANK, level + offset), (35, BUNDLE, bundle, 1), (0, ITEM, COMMON_ITEM, 1),
               (chance4, MATERIAL, model, 1)]
    rows.append(row(id_, i + 1, 0, (reach, alert, 6), level, hp, gauge, (a, b, c),
                    (attack, defence, accuracy, evasion, crit, resistance), 150, 1 if behaviour1[i] else 0,
                    skills, points, rewards, model))

# --- bosses: 420501-420700 -------------------------------------------------------------------------
boss_types = [1] * 40 + [2] * 120 + [3] * 40
rnd.shuffle(boss_types)
for index, kind in [(0, 1), (199, 2)]:  # the first and last boss as the rows give them
    swap = next(j for j in range(1, 199) if boss_types[j] == kind)
    if boss_types[index] != kind:
        boss_types[index], boss_types[swap] = boss_types[swap], boss_types[index]
for level in range(1, 201):
    id_ = 420500 + level
    gauge, defence, accuracy, evasion, resistance = boss_of(main_values(level))
    a, b, c, crit = base_values(level)
    skill_level = 1 + (level - 1) // 50
    if level == 1:
        skills, patterns = [(311017, 1), (311019, 1), (311038, 1)], (10, 8, 6)
    elif level == 200:
        skills, patterns = [(311036, 4), (311037, 4), (311038, 5)], (6, 8, 8)
    else:
        skills = [(next_skill(0), skill_level), (next_skill(1), skill_level)]
        if rnd.random() < 0.5:
            skills.append((next_skill(2), min(9, skill_level + 1)))
        patterns = (rnd.choice([3, 4, 6, 8, 10]), rnd.choice([4, 6, 8]), rnd.choice([4, 6, 8]))
    k = boss_range(level)
    chance1 = [300, 280, 260, 240, 220][(level - 1) // 10] if level <= 50 else 200
    chance4 = [150, 200, 250, 300][(level - 1) // 50]
    rewards = [(chance1, COIN, BLANK, 3000 + 75 * level), (1000, EQUIP_DRAW, BOSS_DRAWS[k], 1),
               (0, ITEM, COMMON_ITEM, 1), (chance4, MATERIAL_DRAW, BOSS_MATERIAL_DRAWS[2 * k + level % 2], 1)]
    rows.append(row(id_, len(rows) + 1, 1, patterns, level, 8 * floor(curve(H, level)), gauge, (a, b, c),
                    (floor(curve(P, level)), defence, accuracy, evasion, crit, resistance), 200,
                    boss_types[level - 1], skills, 308 + round(F(701 * (level - 1), 199)), rewards,
                    BOSS_MODELS[level % 10]))

# --- the rows outside the rules: trios, single enemies ---------------------------------------------
LIMITS = {"hp": (22, 35019), "gauge": (25, 2567), "a": (9, 1508), "b": (9, 2108), "c": (9, 1945),
          "attack": (5, 2495), "defence": (0, 1182), "accuracy": (114, 6120), "evasion": (15, 6454),
          "crit": (5, 1864), "resistance": (0, 701)}


def clamp(name, value):
    lo, hi = LIMITS[name]
    return max(lo, min(hi, int(value)))


def free_row(id_, level, patterns, crit_damage, scale, rewards, model, boss=0, behaviour=0, skills=()):
    """A row outside the rules: the curves of its level, each value scaled by its own factor."""
    gauge, defence, accuracy, evasion, resistance = any_values(level)
    s = dict(hp=1, gauge=1, a=1, b=1, c=1, attack=1, defence=1, accuracy=1, evasion=1, crit=1, resistance=1)
    s.update(scale)
    v = dict(hp=floor(any_h(level) * F(s["hp"])), gauge=gauge * F(s["gauge"]), a=(5 * level + 8) * F(s["a"]),
             b=(7 * level + 8) * F(s["b"]), c=(6 * level + 8) * F(s["c"]),
             attack=floor(any_p(level) * F(s["attack"])), defence=defence * F(s["defence"]),
             accuracy=accuracy * F(s["accuracy"]), evasion=evasion * F(s["evasion"]),
             crit=((56 * level + 64) // 10) * F(s["crit"]), resistance=resistance * F(s["resistance"]))
    v = {k: clamp(k, floor(x)) for k, x in v.items()}
    return row(id_, len(rows) + 1, boss, patterns, level, v["hp"], v["gauge"], (v["a"], v["b"], v["c"]),
               (v["attack"], v["defence"], v["accuracy"], v["evasion"], v["crit"], v["resistance"]), crit_damage,
               behaviour, skills, 0, rewards, model)


TRIO_LEVELS = [50 + 5 * t for t in range(29)] + [205, 250, 255]
TRIO_SCALES = [dict(hp="1.04", b="0.8", c=F(469, 308), attack="0.313", defence="1.2", resistance="0.75", crit="1"),
               dict(hp="1.3", attack="0.5", defence="1.5", b="0.9", c="1.2", accuracy="0.9", evasion="0.9"),
               dict(hp="0.8", attack="0.4", accuracy="1.1", evasion="1.1", b="0.85", c="1.1", resistance="1.2")]
for t, level in enumerate(TRIO_LEVELS):
    second = 200 if t < 26 else 175
    for j, (reach, crit_damage) in enumerate([(3, 150), (15, second), (6, 125)]):
        rows.append(free_row(422001 + 3 * t + j, level, (reach, 9, 9), crit_damage, TRIO_SCALES[j],
                             off_rewards(), TRIO_MODELS[(t % 2) * 3 + j]))
for i in range(20):
    level = 15 + round(F(180 * i, 19))
    scale = dict(hp="1.2", b="0.9", c="1.1", attack="0.8", accuracy="1.05")
    if i == 19:  # the largest third base value, evasion and critical rate of the table
        scale = dict(c=F(1945, 6 * level + 8), evasion=F(6454, any_values(level)[3]),
                     crit=F(1864, (56 * level + 64) // 10))
    rows.append(free_row(422097 + i, level, (3, 3, 3), 125 if i % 2 else 150, scale,
                         off_rewards(chance1=300 + i, amount3=1), SINGLE_MODELS[i % 2]))
rows.append(row(422117, len(rows) + 1, 1, (4, 6, 6), 1, 8 * floor(curve(H, 1)), 250, base_values(1)[:3],
                (floor(curve(P, 1)),) + boss_of(main_values(1))[1:4] + (base_values(1)[3], 0), 200, 1,
                [(next_skill(0), 1), (next_skill(1), 1)], 0, off_rewards(kind1=BLANK, amount3=1), BOSS_MODELS[0]))
# 422118 holds the smallest values of the table.
tiny = dict(gauge="0.1", a=F(9, 13), b=F(9, 15), c=F(9, 14), attack="0.25", evasion="0.45", crit=F(5, 12))
for id_, level, call, scale in [(422118, 1, 3, tiny), (422119, 2, 3, {}), (422120, 2, 11, {}), (422121, 1, 3, {})]:
    rows.append(free_row(id_, level, (3, 3, call), 150, scale, off_rewards(kind1=BLANK, amount3=1),
                         OWN_MODELS[id_ - 422118]))

# --- high stages: 422122-422841 regular, 422842-422941 rare ----------------------------------------
HIGH_LEVELS = list(range(210, 301, 10))


def high_skill_level(level):
    return {210: 1, 220: 1, 230: 2, 240: 2, 250: 3, 260: 3, 270: 3, 280: 4, 290: 4, 300: 5}[level]


behaviour1 = pick_count(720, 60)
for n in range(720):
    level = HIGH_LEVELS[n // 72]
    gauge, defence, accuracy, evasion, resistance = high_values(level)
    a, b, c, crit = base_values(level)
    m, m2 = rnd.choice(FACTORS), rnd.choice(FACTORS)
    if n == 719:
        m2 = F(23, 20)  # the largest attack of the table
    model = REGULAR_MODELS[n % 72]
    skills = [(next_skill(0), high_skill_level(level))] if rnd.random() < 0.8 else []
    rewards = [(205, COIN, BLANK, 275), (35, BUNDLE, BUNDLES[-1], 1), (1, MATERIAL, HIGH_MATERIAL, 1),
               (20, MATERIAL, model, 1)]
    reach = 3 if rnd.random() < 0.5 else rnd.choice([5, 8, 31, 32, 33])
    rows.append(row(422122 + n, len(rows) + 1, 0, (reach, rnd.choice([2, 3, 4, 6]), 6), level,
                    floor(m * curve(HIGH_H, level)), gauge, (a, b, c),
                    (floor(m2 * curve(HIGH_P, level)), defence, accuracy, evasion, crit, resistance), 150,
                    1 if behaviour1[n] else 0, skills, 295, rewards, model))
for n in range(100):
    level, k = HIGH_LEVELS[n // 10], n % 10
    gauge, defence, accuracy, evasion, resistance = boss_of(high_values(level))
    a, b, c, crit = base_values(level)
    first = high_skill_level(level)
    skills = [(next_skill(0), first), (next_skill(1), first)]
    if k == 2:
        skills.append((311338, 0))
    elif k == 3:
        skills.append((0, first))
    elif k % 2:
        skills.append((next_skill(2), min(9, first + 1)))
    rewards = [(205, COIN, BLANK, 275), (80, EQUIP_DRAW, RARE_DRAWS[n // 10 % 2], 1),
               (10, MATERIAL, HIGH_MATERIAL, 1), (200, MATERIAL_DRAW, RARE_MATERIAL_DRAWS[n // 10], 1)]
    patterns = (rnd.choice([3, 4, 6, 8, 10]), rnd.choice([4, 6, 8]), rnd.choice([4, 6, 8]))
    rows.append(row(422842 + n, len(rows) + 1, 0, patterns, level,
                    floor(RARE_FACTORS[k] * 6 * curve(HIGH_H, level)), gauge, (a, b, c),
                    (floor(curve(HIGH_P, level)), defence, accuracy, evasion, crit, resistance), 150,
                    rnd.choice([0, 1]), skills, 295, rewards, BOSS_MODELS[k]))

# --- the 90-row block and the last two rows -------------------------------------------------------
for n in range(90):
    level = [50, 100, 150, 200, 250][n // 18]
    gauge, defence, accuracy, evasion, resistance = any_values(level)
    a, b, c, crit = base_values(level)
    first = 5 + n // 18
    skills = [(next_skill(0), first), (next_skill(1), first), (next_skill(2), first)]
    rewards = off_rewards(r2=(EQUIP_DRAW, BOSS_DRAWS[0]), r4=(MATERIAL_DRAW, BOSS_MATERIAL_DRAWS[0]))
    rows.append(row(422942 + n, len(rows) + 1, 0, (3, 8, 8), level, floor(any_h(level)), gauge, (a, b, c),
                    (floor(any_p(level)), defence, accuracy, evasion, crit, resistance), [125, 150, 175][n % 3],
                    0, skills, 0, rewards, BLOCK90_MODELS[n % 9]))
rows.append(row(423032, len(rows) + 1, 0, (3, 3, 3), 8, 190, 290, (45, 62, 55), (38, 2, 170, 95, 48, 5), 125, 0,
                [], 0, off_rewards(r2=(BUNDLE, OTHER_BUNDLES[0]), r4=(MATERIAL, REGULAR_MODELS[0])),
                OWN_MODELS[4]))
rows.append(row(423033, len(rows) + 1, 0, (3, 6, 6), 85, 800, 673, (423, 589, 506), (360, 45, 1154, 1074, 471, 150),
                150, 0, [], 0, off_rewards(r2=(BUNDLE, OTHER_BUNDLES[1]), r4=(MATERIAL, REGULAR_MODELS[1])),
                OWN_MODELS[5]))

# --- the battle's test enemy kind (the test stage's two enemies): level 1, the first enemy skill, no
# reward, the model of the second-to-last row; named by no pool.
rows.append(row(429001, len(rows) + 1, 0, (3, 2, 2), 1, 40, 250, (13, 15, 14), (20, 0, 114, 34, 12, 0), 150, 0,
                [(SKILL1[0], 1)], 0, off_rewards(), OWN_MODELS[4]))

# --- the table's figures ---------------------------------------------------------------------------
HEADER = ["id:i32", "number:i32", "bossFlag:i32", "reachPattern:i32", "alertPattern:i32", "callPattern:i32",
          "level:i32", "maxHitPoints:i32", "maxGauge:i32", "baseValueA:i32", "baseValueB:i32", "baseValueC:i32",
          "attack:i32", "defence:i32", "accuracy:i32", "evasion:i32", "criticalRate:i32", "resistance:i32",
          "criticalDamage:i32", "behaviourType:i32", "skillId1:i32", "skillLevel1:i32", "skillId2:i32",
          "skillLevel2:i32", "skillId3:i32", "skillLevel3:i32", "rewardPoints:i32"]
for n in range(1, 5):
    HEADER += ["rewardChance%d:i32" % n, "rewardKind%d:text" % n, "rewardKey%d:text" % n, "rewardAmount%d:i32" % n]
HEADER.append("modelKey:text")
col = {h.split(":")[0]: i for i, h in enumerate(HEADER)}
assert len(HEADER) == 44 and len(rows) == 3042
ids = [r[0] for r in rows]
assert ids == list(range(414001, 415809)) + list(range(420501, 420701)) + list(range(422001, 423034)) + [429001]
assert [r[1] for r in rows] == list(range(1, 3043))
assert sum(r[col["bossFlag"]] for r in rows) == 201
assert [sum(1 for r in rows[MAIN:MAIN + 200] if r[col["behaviourType"]] == t) for t in (1, 2, 3)] == [40, 120, 40]
for name, (lo, hi) in [("maxHitPoints", LIMITS["hp"]), ("maxGauge", LIMITS["gauge"]), ("baseValueA", LIMITS["a"]),
                       ("baseValueB", LIMITS["b"]), ("baseValueC", LIMITS["c"]), ("attack", LIMITS["attack"]),
                       ("defence", LIMITS["defence"]), ("accuracy", LIMITS["accuracy"]),
                       ("evasion", LIMITS["evasion"]), ("criticalRate", LIMITS["crit"]),
                       ("resistance", LIMITS["resistance"])]:
    values = [r[col[name]] for r in rows]
    assert (min(values), max(values)) == (lo, hi), (name, min(values), max(values), lo, hi)
assert len({r[col["modelKey"]] for r in rows}) == 105
assert max(sum(1 for r in rows if r[col["modelKey"]] == k) for k in {r[col["modelKey"]] for r in rows}) <= 50
main = rows[:MAIN]
assert sum(1 for r in main if r[col["reachPattern"]] == 3) == 952
assert sum(1 for r in main if r[col["skillId1"]]) == 1428
assert sum(1 for r in main if r[col["behaviourType"]] == 1) == 152
assert sum(1 for r in main if r[col["rewardAmount1"]] == r[col["level"]] + 73) == 1676
amounts = [r[col["rewardAmount1"]] for r in main]
assert (min(amounts), max(amounts)) == (76, 275), (min(amounts), max(amounts))
points = [r[col["rewardPoints"]] for r in main]
assert (min(points), max(points)) == (61, 295)
for e, pool in enumerate([SKILL1, SKILL2, SKILL3]):
    used = {r[col["skillId%d" % (e + 1)]] for r in rows} - {0}
    assert used == set(pool), (e, len(used))
TELLING = {
    414001: [414001, 1, 0, 3, 2, 6, 1, 24, 250, 13, 15, 14, 22, 0, 114, 34, 12, 0, 150, 0, 0, 0, 0, 0, 0, 0, 61],
    415808: [415808, 1808, 0, 31, 4, 6, 200, 2428, 1622, 1008, 1408, 1208, 1459, 123, 4239, 4159, 1126, 355, 150, 0,
             311004, 1, 0, 0, 0, 0, 295],
    420501: [420501, 1809, 1, 10, 8, 6, 1, 176, 250, 13, 15, 14, 20, 0, 136, 27, 12, 0, 200, 1, 311017, 1, 311019, 1,
             311038, 1, 308],
    420700: [420700, 2008, 1, 6, 8, 8, 200, 19424, 1622, 1008, 1408, 1208, 1327, 246, 5086, 3327, 1126, 443, 200, 2,
             311036, 4, 311037, 4, 311038, 5, 1009],
    422001: [422001, 2009, 0, 3, 9, 9, 50, 366, 470, 258, 286, 469, 57, 18, 615, 535, 286, 33, 150, 0, 0, 0, 0, 0, 0,
             0, 0],
    423033: [423033, 3041, 0, 3, 6, 6, 85, 800, 673, 423, 589, 506, 360, 45, 1154, 1074, 471, 150, 150, 0, 0, 0, 0, 0,
             0, 0, 0],
}
for id_, expected in TELLING.items():
    got = rows[ids.index(id_)][:27]
    assert got == expected, (id_, got, expected)
assert rows[ids.index(420600)][col["maxHitPoints"]] == 6952
write("Enemies", "EnemyTable", "EnemyRecord", HEADER, rows, number="number",
      directives=["extras record"],
      docs=[("EnemyRecord", "An enemy: its level, the area patterns of its reach, alert and call, its combat "
                            "values, three skill entries (one is in use only when both its id and level are "
                            "non-zero), the points of its reward, four rewards (a chance in thousandths in "
                            "front of a kind name, an item key and an amount) and the key of its model "
                            "resource.")])
