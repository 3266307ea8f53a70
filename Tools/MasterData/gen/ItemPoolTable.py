"""The 43 item pools (1,048 rows 215001-216048), keyed item_pool_01 to item_pool_43 in the order
of their first row. Pools 2 to 21 are a 32-row block each plus a 4-row tail that stands after
pool 43; pool 22 holds zero-weight rows, which take no part in its draws."""
from rows import write_pool

rows = []  # (pool number, weight, item)
rows += [(1, 100, item) for item in list(range(203001, 203016)) + list(range(203020, 203025))]
BLOCK = [(203001, 2500), (203006, 1940), (203011, 2000), (203020, 600), (203027, 1500), (203019, 100)]
BLOCK += [(item, 10) for item in range(203035, 203061)]
TAIL = [(203012, 600), (203013, 300), (203014, 150), (203015, 50)]
for pool in range(2, 22):
    rows += [(pool, w, item) for item, w in BLOCK]
POOL_22 = [(item, 163) for item in range(203001, 203016)]
POOL_22 += [(203016, 0), (203017, 0), (203018, 0), (203016, 0), (203019, 100)]
POOL_22 += [(item, 163) for item in range(203020, 203025)] + [(203025, 0), (203026, 0), (203027, 163)]
POOL_22 += [(item, 0) for item in range(203028, 203035)] + [(item, 163) for item in range(203035, 203061)]
rows += [(22, w, item) for item, w in POOL_22]
FIVE = [300, 250, 200, 150, 100]
POOL_23 = [(item, 50) for item in range(203035, 203061)] + [(item, 570) for item in range(203001, 203011)]
POOL_23 += list(zip(range(203011, 203016), FIVE)) + list(zip(range(203020, 203025), FIVE)) + [(203027, 1000)]
rows += [(23, w, item) for item, w in POOL_23]
SERIES = [[2800, 1200, 600, 300, 100], [1750, 1500, 1000, 500, 250], [1000, 1000, 1500, 1000, 500],
          [500, 1000, 1000, 1500, 1000]]
for pool in range(24, 44):
    weights = SERIES[(pool - 24) // 5]
    rows += [(pool, w, item) for item, w in zip(list(range(203011, 203016)) + list(range(203020, 203025)), weights * 2)]
for pool in [2, 13, 15, 16, 17, 18, 19, 20, 21, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14]:
    rows += [(pool, w, item) for item, w in TAIL]

assert len(rows) == 1048, len(rows)
sums, sizes = {}, {}
for pool, w, _ in rows:
    sums[pool] = sums.get(pool, 0) + w
    sizes[pool] = sizes.get(pool, 0) + 1
assert len(sums) == 43
assert sums[1] == 2000 and sums[22] == 7761 and sizes[22] == 61
assert all(sums[p] == 10000 for p in range(2, 44) if p != 22), sums
assert all(sizes[p] == 36 for p in range(2, 22)) and sizes[23] == 47
assert sum(1 for pool, w, _ in rows if pool == 22 and w > 0) == 48
assert all(203001 <= item <= 203060 and 0 <= w <= 2800 for _, w, item in rows)
TELLING = {215001: (1, 100, 203001), 215021: (2, 2500, 203001), 215679: (22, 0, 203016),
           215769: (24, 2800, 203011), 215969: (2, 600, 203012), 216048: (14, 50, 203015)}
write_pool("ItemPoolTable", "itemId", 215000, "item_pool_%02d", rows, TELLING,
           directives=["extras table"])
