"""The 594 spawn pools (3,119 rows 405001-408119) in ten sections: the main block of 200 pools
over the regular enemies 414001-415808, the sixteen trio pools, the pools of the extra stages,
the ten 82-row pools of the high stages (whose rows are not consecutive), and the entry
catalogue's counted and single-draw pools, which keep the keys the catalogue names."""
from rows import write, POOL_DOC
from StageKeys import column, distinct

SIZE_WEIGHT = {1: 10000, 2: 5000, 5: 2000, 6: 1660, 7: 1400, 8: 1200, 10: 1000, 13: 800, 14: 700, 20: 500}
SECTION = [5, 5, 7, 7, 8, 8, 8, 14, 14, 14, 6, 6, 6, 6, 5, 5, 5, 5, 10, 10, 6, 6, 6, 6, 8, 8, 8, 8, 10, 10]
SECTION += [7] * 8 + [13, 13] + [10] * 6 + [20] * 4
assert len(SECTION) == 50 and sum(SECTION) == 452
# The pools the entry catalogue names: its counted enemy pools and its single-draw boss pools.
CATALOGUE_COUNTED = distinct(column("System", "EntryCatalogTable", "enemyPoolKey"))
CATALOGUE_SINGLE = distinct(column("System", "EntryCatalogTable", "bossPoolKey"))
assert len(CATALOGUE_COUNTED) == 5 and len(CATALOGUE_SINGLE) == 90

rows = []  # (key, weight, enemy) in number order
enemy = 414001
for k, size in enumerate(SECTION * 4, 1):
    rows += [("spawn_main_%03d" % k, SIZE_WEIGHT[size], enemy + i) for i in range(size)]
    enemy += size
assert enemy == 415809
for t in range(16):
    rows += [("spawn_trio_%02d" % (t + 1), 2200 if i < 3 else 1100, 422001 + 6 * t + i) for i in range(6)]
rows += [("spawn_extra_b_1", 5000, 414004), ("spawn_extra_b_1", 5000, 414005)]
rows += [("spawn_extra_b_2", 5000, 414004), ("spawn_extra_b_2", 5000, 414005)]
rows += [("spawn_extra_b_3", 10000, 422121)]
EXTRA_A = [(77, 90), (145, 154), (221, 230), (300, 312), (433, 452), (529, 542), (597, 606), (673, 682), (752, 764),
           (885, 904), (981, 994), (1049, 1058), (1125, 1134), (1204, 1216), (1337, 1356), (1433, 1446), (1501, 1510),
           (1577, 1586), (1656, 1668), (1789, 1808)]
extra_a = [414000 + m for lo, hi in EXTRA_A for m in range(lo, hi + 1)]
assert len(extra_a) == 268
rows += [("spawn_extra_a_%03d" % (k + 1), 10000, e) for k, e in enumerate(extra_a)]
for n in range(820):
    j = n // 72 if n < 720 else (n - 720) // 10
    rows.append(("spawn_high_%02d" % (j + 1), 125 if n < 720 else 100, 422122 + n))
for g in range(5):
    rows += [(CATALOGUE_COUNTED[g], 1500, 422001 + 6 * g + i) for i in range(6)]
rows += [(key, 10000, 422942 + i) for i, key in enumerate(CATALOGUE_SINGLE)]
rows += [("spawn_extra_b_4", 10000, 423032), ("spawn_extra_b_5", 10000, 423033)]

assert len(rows) == 3119, len(rows)
pools, totals = {}, {}
for key, w, _ in rows:
    pools[key] = pools.get(key, 0) + 1
    totals[key] = totals.get(key, 0) + w
assert len(pools) == 594
SIZES = {1: 361, 2: 2, 5: 24, 6: 53, 7: 40, 8: 28, 10: 40, 13: 8, 14: 12, 20: 16, 82: 10}
assert {s: list(pools.values()).count(s) for s in SIZES} == SIZES
TOTALS = {10000: 453, 10400: 8, 9960: 32, 9900: 16, 9800: 52, 9600: 28, 9000: 5}
assert {t: list(totals.values()).count(t) for t in TOTALS} == TOTALS
assert len({e for _, _, e in rows}) == 2817
assert all(100 <= w <= 10000 for _, w, _ in rows) and len({w for _, w, _ in rows}) == 15
write("Enemies", "EnemySpawnPoolTable", "EnemySpawnPoolRecord",
      ["id:i32", "no:i32", "poolKey:text", "weight:i32", "enemyId:i32"],
      [[405000 + no, no, key, w, e] for no, (key, w, e) in enumerate(rows, 1)],
      docs=[("EnemySpawnPoolRecord", POOL_DOC),
            ("EnemySpawnPoolTable", "The spawn pools a stage draws its enemies from (no target a boss).")])
