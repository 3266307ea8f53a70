"""The 98 stage maps (401001-401098) and the 213 map pools (764 rows 402001-402764).

Maps 401001-401080 serve the regular stages, 401081-401086 and 401097/401098 one stage of the
special areas each, 401087-401096 every extra stage. The keys of 401081-401086 are scenes of the
scenario steps; 401083 is the map a scene without a map of its own is built on.

The pools: four sections of 50 position pools with one layout (section 1's first position holds
four rows, two of weight 0), six single-map pools of the special stages, the 30-row pool of the
extra stages, four wide pools over the regular maps and two more single-map pools. The maps of
the layout positions beyond the fixed ones come from one fixed seed."""
import random

from rows import write, POOL_DOC
from StageKeys import column, distinct

rng = random.Random(41105)

# --- maps -------------------------------------------------------------------------------------
# The maps of the scenario's first six scenes, in the order the steps first carry them.
SCENES = distinct(column("Scenario", "ScenarioStepTable", "sceneKey"))[:6]
assert len(SCENES) == 6 and all(SCENES)

maps = []  # (key, fog end)
for n in range(1, 99):
    if n <= 80:
        key = "map_field_%02d" % n
    elif n <= 86:
        key = SCENES[n - 81]
    elif n <= 96:
        key = "map_extra_%02d" % (n - 86)
    else:
        key = "map_special_%d" % (n - 96)
    maps.append((key, {2: 44, 5: 37, 7: 40}.get(n, 34)))
assert len({k for k, _ in maps}) == 98 and all(k for k, _ in maps)
assert [f for _, f in maps].count(34) == 95 and all(f > 20 for _, f in maps)

# --- the section layout -----------------------------------------------------------------------
SIZE = {2: 1}
SIZE.update({p: 2 for p in [3, 4, 5, 7, 8, 9, 16, 18, 21, 42, 43]})
SIZE.update({p: 3 for p in [6, 10, 11, 12, 13, 14, 15, 17, 19] + list(range(22, 30)) + [31, 33, 34, 35, 37, 45, 47]})
SIZE.update({p: 4 for p in [20, 30, 32, 36, 38, 39, 40, 48]})
SIZE.update({p: 6 for p in [41, 44, 46]})
SIZE.update({49: 7, 50: 7})
assert sorted(SIZE) == list(range(2, 51))


def layout_weight(p):
    size = SIZE[p]
    if size == 4:
        return {20: 3300, 48: 1800}.get(p, 2500)
    if size == 7:
        return 1200 if p == 49 else 1300
    return {1: 10000, 2: 5000, 3: 3300, 6: 1800}[size]


FIXED = {2: [401008], 11: [401042, 401043, 401044], 13: [401042, 401043, 401044], 12: [401043],
         49: list(range(401027, 401034)), 50: list(range(401034, 401041))}
# How many positions a map may stand in: 401043 is the most frequent target (14 rows in all), so
# every other map stays below that; the maps of the first positions stand in fewer.
LIMIT = {m: 3 for m in range(401001, 401081)}
LIMIT.update({401043: 3, 401001: 2, 401019: 2, 401074: 2, 401046: 2})
used = {m: 0 for m in LIMIT}
layout = {}
for p, chosen in FIXED.items():
    for m in chosen:
        used[m] += 1
for p in range(2, 51):
    chosen = list(FIXED.get(p, []))
    while len(chosen) < SIZE[p]:
        free = [m for m in LIMIT if m not in chosen and used[m] < LIMIT[m] and m != 401043]
        low = min(used[m] for m in free)
        m = rng.choice([m for m in free if used[m] == low])
        chosen.append(m)
        used[m] += 1
    layout[p] = chosen

pools = []  # one list of (weight, map) a pool, in pool order
for s in range(4):
    if s == 0:
        pools.append([(5000, 401001), (5000, 401074), (0, 401043), (0, 401046)])
    else:
        pools.append([(5000, 401001), (5000, 401019)])
    for p in range(2, 51):
        pools.append([(layout_weight(p), m) for m in layout[p]])
pools += [[(10000, m)] for m in range(401081, 401087)]
pools.append([(330, 401087 + i % 10) for i in range(30)])
wide = list(range(401001, 401081))
rng.shuffle(wide)
for a, b in [(0, 25), (25, 55), (55, 70), (70, 80)]:
    pools.append([(100, m) for m in sorted(wide[a:b])])
pools += [[(10000, 401097)], [(10000, 401098)]]
assert len(pools) == 213


def pool_key(n):
    return "map_pool_%03d" % n


rows = [(pool_key(n), w, m) for n, pool in enumerate(pools, 1) for w, m in pool]

# --- the figures the tables must show ---------------------------------------------------------
assert len(rows) == 764
sizes = [len(p) for p in pools]
assert {s: sizes.count(s) for s in set(sizes)} == {1: 12, 2: 47, 3: 96, 4: 33, 6: 12, 7: 8, 10: 1, 15: 1, 25: 1, 30: 2}
weights = [w for _, w, _ in rows]
assert {w: weights.count(w) for w in set(weights)} == {0: 2, 100: 80, 330: 30, 1200: 28, 1300: 28, 1800: 88, 2500: 96,
                                                        3300: 304, 5000: 96, 10000: 12}
totals = [sum(w for w, _ in p) for p in pools]
assert {t: totals.count(t) for t in set(totals)} == {9900: 97, 10000: 84, 10800: 12, 13200: 4, 9100: 4, 8400: 4,
                                                      7200: 4, 3000: 1, 2500: 1, 1500: 1, 1000: 1}
targets = [m for _, _, m in rows]
counts = {m: targets.count(m) for m in range(401001, 401099)}
assert min(counts.values()) >= 1 and counts[401043] == 14
assert all(c < 14 for m, c in counts.items() if m != 401043)
assert [len(p) for p in pools[:4]] == [4, 1, 2, 2] and pools[1] == [(10000, 401008)]
assert sum(sizes[:50]) == 163 and sum(sizes[:200]) == 646
for s in range(1, 4):  # sections 2-4 repeat section 1 but for the first position
    assert pools[50 * s + 1:50 * s + 50] == pools[1:50]
# Each regular map stands in exactly one wide pool.
assert sorted(m for p in pools[207:211] for _, m in p) == list(range(401001, 401081))

# The pools the stages name: section 1 positions by the first 23 stages, section s position p by
# stage 400023 + 50(s - 2) + p, the wide pools 210 and 211 by the stages of area 100.
SECTION_1 = [1, 2, 3, 11, 12, 13, 17, 20, 21, 22, 24, 29, 30, 31, 35, 36, 37, 40, 41, 42, 43, 49, 50]
SMALL_OFFSETS = [0, 2, 4, 7, 8, 10, 13, 16, 18, 21, 23, 26, 30, 31, 34, 37, 39, 42, 45, 50, 52, 54, 57, 58, 60, 63, 66,
                 68, 71, 73, 76, 80, 81, 84, 87, 89, 92, 95]


def stage_map_pool(stage_id):
    """The map pool key of an own stage (the caller gives only ids that carry a stage)."""
    if stage_id <= 400023:
        return pool_key(SECTION_1[stage_id - 400001])
    if stage_id <= 400173:
        s, p = divmod(stage_id - 400024, 50)
        return pool_key(50 * (s + 1) + p + 1)
    return pool_key(211 if stage_id - 400500 in SMALL_OFFSETS else 210)


EXTRA_A_MAP_POOL = pool_key(207)
EXTRA_B_MAP_POOLS = [pool_key(n) for n in (201, 202, 203, 204, 205, 206, 212, 213)]

if __name__ == "__main__":
    write("Stages", "StageMapTable", "StageMapRecord", ["id:i32", "no:i32", "mapKey:text", "fogEndDistance:i32"],
          [[401000 + n, n, key, fog] for n, (key, fog) in enumerate(maps, 1)],
          docs=[("StageMapRecord", "A map: the key the scene builder finds it by, and the distance at which "
                                   "the scene's fog is full.")])
    write("Stages", "StageMapPoolTable", "StageMapPoolRecord",
          ["id:i32", "no:i32", "poolKey:text", "weight:i32", "mapId:i32"],
          [[402000 + no, no, key, w, m] for no, (key, w, m) in enumerate(rows, 1)],
          docs=[("StageMapPoolRecord", POOL_DOC)])
