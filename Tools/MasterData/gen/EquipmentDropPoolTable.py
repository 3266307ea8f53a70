"""The 62 equipment drop pools (3,761 rows 230001-233761), keyed drop_pool_01 to drop_pool_62 in
the order of their first row. Equipment ids 210001-212310 are 22 level tiers of 105 pieces whose
rarity runs 1 to 5 and repeats; a tier pool offers its whole tier, an enemy pool the tier's rows 46
to 60, which weigh 0 in the tier pool. Pools 23 to 31 are not contiguous."""
from rows import write_pool


def rarity(equipment):
    return (equipment - 210001) % 5 + 1


def by_rarity(first, last, weights):
    return [(e, weights[rarity(e) - 1]) for e in range(first, last + 1)]


def flat(first, last, weight):
    return [(e, weight) for e in range(first, last + 1)]


rows = []  # (pool number, weight, equipment)
for tier in range(1, 23):
    first = 210001 + 105 * (tier - 1)
    weights = [300, 127, 46, 1, 0] if tier <= 3 else [300, 123, 40, 10, 1]
    rows += [(tier, 0 if 46 <= e - first + 1 <= 60 else w, e) for e, w in by_rarity(first, first + 104, weights)]
SPLIT = [23] * 9 + [24, 23, 25] + [26, 27, 28] * 3
rows += [(pool, 1000, 212311 + i) for i, pool in enumerate(SPLIT)]
rows += [(29, 10000, 210031), (30, 10000, 210031), (31, 10000, 210001), (32, 10000, 210066)]
rows += [(33, w, e) for e, w in flat(210001, 210105, 100) + flat(212101, 212310, 100) + flat(212311, 212331, 100)]
for tier in range(1, 23):
    first = 210046 + 105 * (tier - 1)
    rows += [(33 + tier, w, e) for e, w in by_rarity(first, first + 14, [2100, 840, 280, 70, 7])]
rows += [(31, 10000, 210001), (30, 10000, 210031), (56, 10000, 210031), (29, 10000, 210031)]
rows += [(57, w, e) for e, w in flat(212311, 212331, 500)]
rows += [(58, w, e) for e, w in flat(212311, 212331, 300) + flat(212332, 212352, 200)]
rows += [(59, w, e) for e, w in flat(212332, 212352, 300) + flat(212353, 212373, 200)]
rows += [(60, w, e) for e, w in flat(212353, 212373, 400) + flat(212374, 212394, 100)]
HIGH, LOW = [650, 500, 350, 200, 50], [65, 50, 35, 20, 5]
rows += [(61, w, e) for e, w in flat(212353, 212373, 4) + flat(212374, 212394, 1)
         + by_rarity(212206, 212310, HIGH) + by_rarity(212416, 212520, LOW)]
rows += [(62, w, e) for e, w in flat(212374, 212394, 4) + flat(212395, 212415, 1) + by_rarity(212416, 212520, HIGH)
         + by_rarity(212521, 212625, LOW) + by_rarity(212206, 212310, HIGH)]

assert len(rows) == 3761, len(rows)
sums, sizes, runs = {}, {}, 0
for i, (pool, w, _) in enumerate(rows):
    sums[pool] = sums.get(pool, 0) + w
    sizes[pool] = sizes.get(pool, 0) + 1
    runs += i == 0 or rows[i - 1][0] != pool
assert len(sums) == 62 and runs == 72, (len(sums), runs)
SUMS = {23: 10000, 24: 1000, 25: 1000, 26: 3000, 27: 3000, 28: 3000, 29: 20000, 30: 20000, 31: 20000, 32: 10000,
        33: 33600, 56: 10000, 57: 10500, 58: 10500, 59: 10500, 60: 10500, 61: 40530, 62: 77280}
SUMS.update({p: 8532 for p in range(1, 23)})
SUMS.update({p: 9891 for p in range(34, 56)})
assert sums == SUMS, sums
assert sum(1 for _, w, _ in rows if w == 0) == 384
assert all(pool <= 22 for pool, w, _ in rows if w == 0)
assert all(rows[i][2] == 210001 + i for i in range(2331))
assert sum(1 for pool, w, _ in rows if pool == 1 and w > 0) == 72
assert sum(1 for pool, w, _ in rows if pool == 4 and w > 0) == 90
assert all(0 <= w <= 10000 for _, w, _ in rows)
TELLING = {230001: (1, 300, 210001), 230046: (1, 0, 210046), 232332: (29, 10000, 210031),
           232672: (34, 2100, 210046), 233005: (29, 10000, 210031), 233761: (62, 50, 212310)}
write_pool("EquipmentDropPoolTable", "equipmentId", 230000, "drop_pool_%02d", rows, TELLING,
           directives=["extras table"])
