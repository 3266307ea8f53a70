"""The 79 material pools (506 rows), each named by the row it begins at
(material_pool_<id>); a pool's rows need not be consecutive."""
from rows import write, POOL_DOC

M1, M2, M3 = 220006, 220007, 220008
rows = []  # (pool id, weight, material)
TABLE_A = {225001: ([3000, 6000, 9000, 2000], [220009, 220001, 220097, 220098]),
           225005: ([4000, 6000, 8000, 2000], [220009, 220002, 220097, 220099]),
           225009: ([6000, 6000, 6000, 2000], [220009, 220003, 220097, 220100]),
           225013: ([9000, 5000, 6000, 2000], [220009, 220004, 220097, 220101]),
           225017: ([13000, 1500, 3500, 2000], [220009, 220005, 220098, 220102])}
for pool, (weights, materials) in TABLE_A.items():
    rows += [(pool, w, m) for w, m in zip(weights, materials)]
rows.append((225021, 10000, 220122))
rows += [(225022, 161, m) for m in range(220010, 220073)]
TABLE_B = [220064, 220063, 220066, 220065, 220064, 220063, 220066, 220065,
           220068, 220067, 220070, 220069, 220071, 220072,
           220064, 220063, 220066, 220065,
           220068, 220067, 220070, 220069, 220071, 220072,
           220068, 220067, 220070, 220069, 220071, 220072,
           220064, 220063,
           220064, 220063, 220066, 220065, 220068, 220067, 220070, 220069, 220071, 220072]
TABLE_B_LATE = [220063, 220064, 220066, 220065, 220068, 220067, 220070, 220069, 220071, 220072]


def four_row_pools(first, materials):
    out = []
    for i, own in enumerate(materials):
        pool = first + 4 * i
        out += [(pool, 1000, M1), (pool, 1000, M2), (pool, 1000, M3), (pool, 7000, own)]
    return out


rows += four_row_pools(225085, TABLE_B)
rows += [(225022, 161, m) for m in range(220077, 220096)]
for material in (M1, M2, M3):
    rows += [(pool, 1, material) for pool in TABLE_A]
TABLE_C = [[6070, 10, 10, 10, 3000, 300, 200, 200, 200], [5300, 100, 100, 100, 1000, 1600, 600, 600, 600],
           [5100, 200, 200, 200, 300, 1000, 1000, 1000, 1000], [4800, 300, 300, 300, 300, 500, 1000, 1000, 1500]]
NINE = [220097, M1, M2, M3, 220098, 220099, 220100, 220101, 220102]
for i in range(20):
    pool = 225287 + 9 * i
    rows += [(pool, w, m) for w, m in zip(TABLE_C[i // 5], NINE)]
rows += four_row_pools(225467, TABLE_B_LATE)

assert len(rows) == 506, len(rows)
sizes = {}
for no, (pool, _, _) in enumerate(rows, 1):
    sizes.setdefault(pool, []).append(225000 + no)
assert all(ids[0] == pool for pool, ids in sizes.items()), "a pool is named by its first row"
assert len(sizes) == 79
assert sorted(len(v) for v in sizes.values()).count(4) == 52
write("Items", "MaterialPoolTable", "MaterialPoolRecord",
      ["id:i32", "no:i32", "poolKey:text", "weight:i32", "materialId:i32"],
      [[225000 + no, no, "material_pool_%d" % pool, w, m] for no, (pool, w, m) in enumerate(rows, 1)],
      directives=["extras table"],
      docs=[("MaterialPoolRecord", POOL_DOC)])
