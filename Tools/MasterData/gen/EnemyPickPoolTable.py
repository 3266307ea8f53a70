"""The 202 pick pools (221 rows 425001-425221), each keyed by the row that opens it
(enemy_pick_<row>). Rows 1-200 open the pools of the bosses of levels 1-200, with thirteen
neighbouring pairs exchanged; rows 201 and 202 open two pools of the level-1 boss 422117; rows
203-221 add a second boss to the pools of rows 10, 20, ... 200 except 150."""
from rows import write, POOL_DOC

SWAPPED = [(8, 9), (13, 14), (18, 19), (24, 25), (28, 29), (31, 32), (35, 36), (39, 40), (41, 42), (46, 47),
           (49, 50), (51, 52), (56, 57)]
target = {n: 420500 + n for n in range(1, 201)}
for a, b in SWAPPED:
    target[a], target[b] = target[b], target[a]
SECOND = [10 * k for k in range(1, 21) if k != 15]
rows = []  # (opening row, weight, enemy)
for n in range(1, 201):
    rows.append((n, 5000 if n in SECOND or n == 150 else 10000, target[n]))
rows += [(201, 10000, 422117), (202, 10000, 422117)]
rows += [(n, 5000, 420550 if n == 50 else 420500 + n - 1) for n in SECOND]

assert len(rows) == 221 and len(SECOND) == 19
totals = {}
for pool, w, _ in rows:
    totals[pool] = totals.get(pool, 0) + w
assert len(totals) == 202
assert sorted(totals.values()).count(10000) == 201 and totals[150] == 5000
assert len({e for _, _, e in rows}) == 201
assert [e for pool, _, e in rows if pool == 40] == [420539, 420539]
write("Enemies", "EnemyPickPoolTable", "EnemyPickPoolRecord",
      ["id:i32", "no:i32", "poolKey:text", "weight:i32", "enemyId:i32"],
      [[425000 + no, no, "enemy_pick_%03d" % pool, w, e] for no, (pool, w, e) in enumerate(rows, 1)],
      docs=[("EnemyPickPoolRecord", POOL_DOC),
            ("EnemyPickPoolTable", "The pick pools a stage draws its one extra enemy from (every target a "
                                   "boss).")])
