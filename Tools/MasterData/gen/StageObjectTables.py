"""The 580 stage objects (403001-403580) and the 295 object pools (641 rows 404001-404641).

Objects: seven graded blocks of twenty normal/rich pairs (403001-403280), twelve single objects,
268 material objects (one a stage of the extra table A, 403290-403557) and twenty rich
equipment objects (403559-403578). Pools: twenty graded pools of 18 rows (the 18th row of each
stands apart, at numbers 620-639), pool 21 of seven rows, and 274 single-row pools. The order of
the materials inside a run and of the 268 material pools come from one fixed seed."""
import random

from rows import write, POOL_DOC
from StageKeys import column, distinct
from MaterialKeys import NAMED, node_material_key

rng = random.Random(41104)
BLANK = "$kBlankKey"
KIND = {1: "$kKindCoin", 2: "$kKindGem", 4: "$kKindStamina", 20: "$kKindItem", 40: "$kKindMaterial",
        53: "$kKindEquipmentPool", 54: "$kKindMaterialBox", 101: "$kKindEventA", 102: "$kKindEventB",
        103: "$kKindEventC", 104: "$kKindEventD", 0: BLANK}

DROP = distinct(column("Items", "EquipmentDropPoolTable", "poolKey"))
# The material pools a reward may name: those whose every material is in the material table.
_MATERIAL_IDS = set(column("Items", "MaterialTable", "id"))
_UNKNOWN = {key for key, m in zip(column("Items", "MaterialPoolTable", "poolKey"),
                                  column("Items", "MaterialPoolTable", "materialId")) if m not in _MATERIAL_IDS}
MATERIAL_POOLS = [key for key in distinct(column("Items", "MaterialPoolTable", "poolKey")) if key not in _UNKNOWN]
ITEMS = column("Items", "ItemTable", "nameKey")
MATERIALS = column("Items", "MaterialTable", "nameKey")
assert len(DROP) >= 27 and len(MATERIAL_POOLS) >= 6

# The type keys of the seven graded blocks and of 403288/403289: the flagged text table's object keys.
_MISSION_TARGETS = dict(zip(column("System", "FlaggedTextTable", "no"), column("System", "FlaggedTextTable", "targetKey")))
GRADED_TYPES = [_MISSION_TARGETS[str(no)] for no in range(31, 39)]
D = DROP[:20]                       # block 1, normal grade g: D(g)
RICH_FIRST, RICH_LAST = DROP[20], DROP[21]
RICH_EQUIPMENT = DROP[22:26]        # the rich equipment objects, one a band of five grades
SCENARIO_DROP = DROP[26]            # 403287
M = MATERIAL_POOLS[:5]              # block 3: M1-M5
SCENARIO_MATERIAL_POOL = MATERIAL_POOLS[5]  # 403286
# 58 materials of the extra stages: board-node materials with keys of their own; the two
# special stages' materials: two more of the material table.
RUN_MATERIALS = [node_material_key(k) for k in range(82) if k not in NAMED][:58]
SPECIAL_MATERIALS = ["mat_220103", "mat_220104"]
assert all(m in MATERIALS for m in RUN_MATERIALS + SPECIAL_MATERIALS)
# 403286's type: the material the scenario shows (a key of both tables).
SCENARIO_TYPE = "$kMat220107"
assert SCENARIO_TYPE in MATERIALS

objects = []  # (typeKey, specialFlag, richFlag, prefab, kind code, rewardKey, amount)
for b in range(1, 8):
    for g in range(1, 21):
        q, s = (g - 1) // 5, (g - 1) % 5 + 1
        for rich in (0, 1):
            if b == 1:
                key = (RICH_FIRST if g == 1 else RICH_LAST if g == 20 else D[g]) if rich else D[g - 1]
                code, amount = 53, 1
            elif b == 2:
                key, code, amount = BLANK, 4, 1 + rich
            elif b == 3:
                key, code, amount = M[q + rich], 54, 1
            elif b == 4:
                key, code, amount = BLANK, 101, 45 if rich else 35
            elif b == 5:
                key, code, amount = BLANK, 102, 65 if rich else 50
            elif b == 6:
                key, code, amount = BLANK, 1, (375 if rich else 175) + 25 * g
            else:
                key, code, amount = BLANK, 103, (75 + 15 * q) * (s + 1 + rich)
            prefab = "prefab_block%d_%s" % (b, "rich" if rich else "normal")
            objects.append((GRADED_TYPES[b - 1], 0, rich, prefab, code, key, amount))
NORMAL_1 = "prefab_block1_normal"
objects += [
    ("obj_coin_single", 0, 0, NORMAL_1, 1, BLANK, 50),                 # 403281
    (GRADED_TYPES[2], 0, 0, NORMAL_1, 20, ITEMS[0], 1),                # 403282
    ("obj_item_single", 0, 0, NORMAL_1, 20, ITEMS[1], 1),              # 403283
    ("obj_empty_a", 0, 0, NORMAL_1, 0, BLANK, 0),                      # 403284
    ("obj_empty_b", 0, 0, NORMAL_1, 0, BLANK, 0),                      # 403285
    (SCENARIO_TYPE, 1, 0, "prefab_scenario_ore", 54, SCENARIO_MATERIAL_POOL, 1),  # 403286
    ("obj_scenario_box", 0, 0, NORMAL_1, 53, SCENARIO_DROP, 1),         # 403287
    (GRADED_TYPES[7], 0, 0, "prefab_event_normal", 104, BLANK, 500),   # 403288
    (GRADED_TYPES[7], 0, 1, "prefab_event_rich", 104, BLANK, 1000),    # 403289
]
runs = []
for run in range(4):
    doubled = rng.sample(RUN_MATERIALS, 9)
    materials = RUN_MATERIALS + doubled
    rng.shuffle(materials)
    runs += materials
objects += [("type_" + m, 0, 0, "prefab_material", 40, m, 1) for m in runs]           # 403290-403557
objects.append(("obj_gem_single", 0, 0, "prefab_gem", 2, BLANK, 5))                  # 403558
objects += [(GRADED_TYPES[0], 0, 1, "prefab_block1_rich", 53, RICH_EQUIPMENT[(g - 1) // 5], 1)
            for g in range(1, 21)]                                                     # 403559-403578
objects += [("obj_special_%d" % n, 0, 0, "prefab_special", 40, SPECIAL_MATERIALS[n - 1], 1) for n in (1, 2)]

# --- pools ------------------------------------------------------------------------------------
GRADED_WEIGHTS = [  # rows 1-17 of a graded pool by band of grades; row 18 weighs 10
    [2000, 200, 290, 10, 5000, 500, 1050, 50, 1050, 50, 6000, 600, 400, 100, 2000, 200, 490],
    [2400, 300, 290, 10, 5000, 500, 1050, 50, 1050, 50, 5000, 500, 1000, 100, 2000, 200, 490],
    [3000, 300, 290, 10, 5000, 500, 1050, 50, 1050, 50, 4000, 400, 1400, 200, 2000, 200, 490],
    [3000, 400, 290, 10, 5000, 500, 1350, 50, 1350, 50, 3000, 300, 1400, 200, 2400, 200, 490],
]
rows = [None] * 641  # (poolKey, weight, objectId) by number - 1


def graded_key(g):
    return "object_pool_grade_%02d" % g


for g in range(1, 21):
    band = GRADED_WEIGHTS[(g - 1) // 5]
    targets = [403000 + 40 * (b - 1) + 2 * g - 1 + rich for b in range(1, 8) for rich in (0, 1)]
    targets += [403288, 403289, 403558]
    for i, (w, t) in enumerate(zip(band, targets)):
        rows[17 * (g - 1) + i] = (graded_key(g), w, t)
    rows[619 + g - 1] = (graded_key(g), 10, 403558 + g)
SMALL_KEY = "object_pool_small"
for i, (t, w) in enumerate([(403121, 3600), (403122, 800), (403161, 3600), (403162, 800), (403162, 100),
                            (403288, 900), (403289, 200)]):
    rows[340 + i] = (SMALL_KEY, w, t)
material_order = list(range(1, 269))
rng.shuffle(material_order)
EXTRA_A_OBJECT_POOL = {}  # extra stage k -> pool key
for i, k in enumerate(material_order):
    key = "object_pool_%03d" % (348 + i)
    rows[347 + i] = (key, 10000, 403289 + k)
    EXTRA_A_OBJECT_POOL[k] = key
for number, target in [(616, 403286), (617, 403287), (618, 403287), (619, 403132), (640, 403579), (641, 403580)]:
    rows[number - 1] = ("object_pool_%03d" % number, 10000, target)
EXTRA_B_OBJECT_POOLS = ["object_pool_616", "object_pool_617", "object_pool_617", "object_pool_617",
                        "object_pool_619", "object_pool_619", "object_pool_640", "object_pool_641"]

# --- the figures the tables must show ---------------------------------------------------------
assert len(objects) == 580 and all(r is not None for r in rows)
assert len({o[0] for o in objects}) == 75 and [o[1] for o in objects].count(1) == 1
assert [o[2] for o in objects].count(1) == 161 and len({o[3] for o in objects}) == 20
assert len({o[4] for o in objects}) == 12 and len({o[5] for o in objects}) == 96
assert [o[5] for o in objects].count(BLANK) == 206
assert min(o[6] for o in objects) == 0 and max(o[6] for o in objects) == 1000
for start in range(0, 268, 67):
    run = [o[5] for o in objects[289 + start:289 + start + 67]]
    assert len(set(run)) == 58 and sum(1 for m in set(run) if run.count(m) == 2) == 9
assert [objects[i][6] for i in (200, 201, 238, 239, 240, 241, 278, 279)] == [200, 400, 675, 875, 150, 225, 720, 840]
pools = {}
for key, w, t in rows:
    pools.setdefault(key, []).append((w, t))
assert len(pools) == 295 and sum(1 for p in pools.values() if len(p) == 1) == 274
totals = [sum(w for w, _ in p) for p in pools.values()]
assert totals.count(20000) == 20 and totals.count(10000) == 275
assert len({w for _, w, _ in rows}) == 24 and min(w for _, w, _ in rows) == 10
targets = {t for _, _, t in rows}
assert len(targets) == 575 and not targets & set(range(403281, 403286))
assert 403000 + 580 >= max(targets) and all(403001 <= t <= 403580 for t in targets)
assert sum(w for w, t in pools[SMALL_KEY] if t == 403162) == 900
assert sum(w for w, t in pools[graded_key(16)] if t == 403288) == 2400
assert [w for w, t in pools[graded_key(16)] if t in (403151, 403191)] == [1350, 1350]
assert [w for w, t in pools[graded_key(1)] if t in (403201, 403081, 403559)] == [5000, 6000, 10]
assert objects[403132 - 403001][6] == 45 and objects[403132 - 403001][2] == 1

# The object pools the stages name: the grade of a main stage's area, or pool 21 for 23 small ones.
GRADE_STARTS = [400001, 400009, 400014, 400019, 400024, 400036, 400045, 400055, 400064, 400074, 400084, 400094,
                400104, 400114, 400124, 400134, 400144, 400154, 400164]
SMALL_POOL_STAGES = {400002, 400005, 400007, 400015, 400021, 400027, 400035, 400058, 400066, 400075, 400077, 400079,
                     400085, 400090, 400108, 400116, 400125, 400127, 400129, 400135, 400140, 400158, 400166}


def stage_object_pool(stage_id):
    if stage_id in SMALL_POOL_STAGES:
        return SMALL_KEY
    if stage_id >= 400500:
        return graded_key(19)
    return graded_key(sum(1 for s in GRADE_STARTS if s <= stage_id))


if __name__ == "__main__":
    write("Stages", "StageObjectTable", "StageObjectRecord",
          # typeKey, specialFlag, richFlag, prefabName, rewardKind, rewardKey, rewardAmount
          ["id:i32", "no:i32", "key1:text", "flag1:i32", "flag2:i32", "key2:text", "key3:text", "key4:text",
           "value1:i32"],
          [[403000 + n, n, o[0], o[1], o[2], o[3], KIND[o[4]], o[5], o[6]] for n, o in enumerate(objects, 1)],
          docs=[("StageObjectRecord", "A stage object: its type (key1), special flag (flag1, set on one "
                                      "scenario object), rich flag (flag2: the rich variant of a pair), prefab "
                                      "name (key2) and the reward triple its pick-up brings: kind key (key3), "
                                      "key of the rewarded thing (key4) and amount (value1).")])
    write("Stages", "StageObjectPoolTable", "StageObjectPoolRecord",
          ["id:i32", "no:i32", "poolKey:text", "weight:i32", "objectId:i32"],
          [[404000 + no, no, key, w, t] for no, (key, w, t) in enumerate(rows, 1)],
          docs=[("StageObjectPoolRecord", POOL_DOC)])
