"""The stage table's own 248 stages (148 of the main areas 1-20 within 400001-400173, 100 of area
100 at 400500-400599), the 268 extra stages of table A (430001-430268), the 8 stages of the
special areas in table B (610001-610008) and the 20 extra-stage pools (120 rows 435001-435120).

The registry appends B, then A, to the stage table at start-up. The stages name the pools that
StageMapTables.py, StageObjectTables.py, EnemySpawnPoolTable.py and EnemyPickPoolTable.py write;
their reward keys name item pools, equipment drop pools and material pools."""
from rows import write, POOL_DOC
from StageKeys import column, distinct
import StageMapTables as maps
import StageObjectTables as objects

ABSENT = "$kAbsent"
COST_KEY = "stage_cost_common"
ITEM_POOLS = distinct(column("Items", "ItemPoolTable", "poolKey"))
DROP = distinct(column("Items", "EquipmentDropPoolTable", "poolKey"))
MATERIAL_POOLS = objects.MATERIAL_POOLS
SPAWN_KEYS = set(column("Enemies", "EnemySpawnPoolTable", "poolKey"))
PICK_KEYS = set(column("Enemies", "EnemyPickPoolTable", "poolKey"))


def rule_key(area):
    return "stage_rule_%02d" % area


def spawn_main(k):
    return "spawn_main_%03d" % k


def pick(k):
    return "enemy_pick_%03d" % k


# --- the main areas ---------------------------------------------------------------------------
def ranges(text):
    return [tuple(int(v) for v in r.split("-")) for r in text.split(", ")]


def chances(text, n):
    """'35, 0, ...' as written, or '35 with 0 at 4, 100 at 10' for the areas of ten stages."""
    if "with" not in text:
        return [int(v) for v in text.split(", ")]
    zeros = text.split("with 0 at ")[1].split(", 100")[0]
    zero = {int(v) for v in zeros.split(", ")}
    return [100 if p == n else 0 if p in zero else 35 for p in range(1, n + 1)]


AREAS = [  # area, ids, objects, pickChance, enemies, pieces, stageChance (value, positions)
    (1, [400001, 400002, 400003], "6-7, 2-3, 8-9", "0, 35, 35", "16-18, 8-10, 20-25", "14, 4, 14", (0, [])),
    (2, list(range(400004, 400009)), "9-10, 2-3, 9-10, 2-3, 10-11", "35, 35, 35, 0, 100",
     "28-33, 12-14, 30-34, 12-14, 38-42", "18, 4, 18, 4, 24", (25, [3])),
    (3, list(range(400009, 400014)), "9-10, 8-9, 2-3, 9-10, 10-11", "35, 35, 0, 35, 100",
     "37-39, 30-33, 17-19, 37-39, 42-46", "24, 18, 4, 24, 24", (25, [3])),
    (4, list(range(400014, 400019)), "9-10, 2-3, 10-11, 8-9, 10-11", "35, 0, 35, 35, 100",
     "38-42, 14-17, 45-49, 32-34, 45-49", "24, 4, 24, 18, 24", (25, [3])),
    (5, list(range(400019, 400024)), "9-10, 10-11, 2-3, 10-11, 10-11", "35, 35, 0, 35, 100",
     "42-46, 48-53, 18-20, 48-53, 48-53", "24, 24, 4, 24, 24", (25, [2])),
    (6, [400024, 400027, 400028, 400032, 400033], "8-9, 2-3, 9-10, 9-10, 10-11", "35, 0, 35, 35, 100",
     "22-24, 12-14, 30-33, 30-33, 36-41", "24, 4, 24, 24, 25", (25, [3])),
    (7, [400035, 400036, 400041, 400042, 400043], "2-3, 9-10, 9-10, 9-10, 10-11", "0, 35, 35, 35, 100",
     "12-15, 32-37, 32-37, 32-37, 40-46", "4, 24, 24, 24, 25", (25, [4])),
    (8, [400045, 400047, 400050, 400052, 400053], "8-9, 2-3, 8-9, 9-10, 10-11", "35, 0, 35, 35, 100",
     "30-33, 17-19, 30-33, 36-41, 44-49", "24, 4, 24, 24, 25", (25, [2])),
    (9, [400055, 400058, 400059, 400062, 400063], "8-9, 2-3, 10-11, 9-10, 10-11", "35, 0, 35, 35, 100",
     "32-37, 14-18, 47-54, 40-45, 47-54", "24, 4, 25, 25, 25", (25, [3])),
    (10, [400064, 400066, 400069, 400071, 400073], "9-10, 2-3, 10-11, 9-10, 10-11", "35, 0, 35, 35, 100",
     "44-49, 18-20, 50-59, 44-49, 50-58", "25, 4, 25, 25, 26", (25, [4])),
    (11, None, "8-9, 2-3, 8-9, 2-3, 9-10, 2-3, 9-10, 8-9, 9-10, 10-11", "35, 0, 35, 0, 35, 0, 35, 35, 35, 100",
     "22-24, 12-14, 22-24, 12-14, 30-33, 12-14, 30-33, 22-24, 30-33, 36-42", "25, 4, 25, 4, 25, 4, 25, 25, 25, 26",
     (30, [2, 4, 8])),
    (12, None, "9-10, 2-3, 9-10, 8-9, 10-11, 9-10, 2-3, 9-10, 9-10, 10-11", "35, 0, 35, 35, 35, 35, 0, 35, 35, 100",
     "36-37, 13-15, 36-37, 26-28, 40-47, 36-37, 13-15, 36-37, 36-37, 40-47", "25, 4, 25, 25, 26, 25, 4, 25, 25, 26",
     (30, [3, 6, 9])),
    (13, None, "9-10, 8-9, 9-10, 2-3, 9-10, 10-11, 8-9, 9-10, 9-10, 10-11", "35 with 0 at 4, 100 at 10",
     "36-42, 30-33, 36-42, 17-21, 36-42, 44-51, 30-33, 36-41, 36-41, 44-51", "26, 25, 26, 4, 26, 26, 25, 26, 26, 26",
     (30, [2, 4, 8])),
    (14, None, "9-10, 8-9, 9-10, 8-9, 2-3, 10-11, 8-9, 9-10, 9-10, 10-11", "35 with 0 at 5, 100 at 10",
     "40-46, 35-37, 40-46, 35-37, 17-19, 48-54, 35-37, 40-46, 40-46, 48-54", "26, 25, 26, 25, 4, 26, 25, 26, 26, 26",
     (30, [3, 6, 9])),
    (15, None, "9-10, 10-11, 2-3, 9-10, 8-9, 10-11, 8-9, 9-10, 10-11, 10-11", "35 with 0 at 3, 100 at 10",
     "44-50, 52-60, 17-19, 44-50, 36-41, 52-59, 36-41, 44-50, 52-59, 52-59", "26, 26, 4, 26, 26, 26, 26, 26, 26, 26",
     (30, [2, 4, 8])),
    (16, None, "8-9, 2-3, 8-9, 2-3, 9-10, 2-3, 9-10, 8-9, 9-10, 10-11", "35 with 0 at 2, 4, 6, 100 at 10",
     "22-25, 12-15, 22-25, 12-14, 30-34, 12-14, 30-34, 22-25, 30-33, 38-44", "26, 4, 26, 4, 26, 4, 26, 26, 26, 27",
     (30, [2, 4, 8])),
    (17, None, "9-10, 2-3, 9-10, 8-9, 10-11, 9-10, 2-3, 9-10, 9-10, 10-11", "35 with 0 at 2, 7, 100 at 10",
     "34-39, 12-14, 33-39, 25-29, 41-48, 33-39, 12-14, 33-39, 33-39, 41-48", "26, 4, 26, 26, 27, 26, 4, 26, 26, 27",
     (30, [3, 6, 9])),
    (18, None, "9-10, 8-9, 9-10, 2-3, 9-10, 10-11, 8-9, 9-10, 9-10, 10-11", "35 with 0 at 4, 100 at 10",
     "38-43, 30-33, 38-43, 17-21, 38-43, 46-52, 30-33, 38-43, 38-43, 45-52", "26, 26, 26, 4, 26, 27, 26, 26, 26, 27",
     (30, [2, 4, 8])),
    (19, None, "9-10, 8-9, 9-10, 8-9, 2-3, 10-11, 8-9, 9-10, 9-10, 10-11", "35 with 0 at 5, 100 at 10",
     "41-47, 33-38, 41-47, 33-38, 17-19, 48-56, 33-38, 41-47, 41-47, 48-56", "27, 26, 27, 26, 4, 27, 26, 27, 27, 27",
     (30, [3, 6, 9])),
    (20, None, "9-10, 10-11, 2-3, 9-10, 8-9, 10-11, 8-9, 9-10, 10-11, 10-11", "35 with 0 at 3, 100 at 10",
     "45-52, 52-61, 18-21, 45-51, 37-42, 52-61, 37-42, 45-51, 52-61, 52-61", "27, 27, 4, 27, 26, 27, 26, 27, 27, 28",
     (30, [2, 4, 8])),
]
# The main-block spawn pools (and the pick pools of the same positions) no stage names.
UNNAMED = set(range(7, 42, 2)) | set(range(43, 48)) | {49} | set(range(51, 58)) | {59, 61} | set(range(64, 68))
UNNAMED |= {71, 73, 75, 76, 78, 81, 83, 84, 87, 88, 92, 94, 95, 97, 99}
assert len(UNNAMED) == 52
MAIN_POOLS = [k for k in range(1, 101) if k not in UNNAMED] + list(range(101, 201))
REWARD_KINDS = ("$kKindEquipmentBox", "$kKindEquipmentPool", "$kKindMaterialBox")


def reward_keys(area, stage_id):
    drop = DROP[area - 1] if area < 6 or (area == 6 and stage_id < 400030) else DROP[area]
    return ITEM_POOLS[area - 1], drop, MATERIAL_POOLS[6 + area - 1]


stages = []  # the 26 fields of each own stage, in row order
next_id = 400074
for area, ids, obj, pc, enemy, pieces, (chance, at) in AREAS:
    obj, enemy, pieces = ranges(obj), ranges(enemy), [int(v) for v in pieces.split(", ")]
    n = len(obj)
    if ids is None:
        ids, next_id = list(range(next_id, next_id + n)), next_id + n
    pcs = chances(pc, n)
    assert len(ids) == len(pcs) == len(enemy) == len(pieces) == n
    for p, sid in enumerate(ids, 1):
        k = MAIN_POOLS[len(stages)]
        r1, r2, r3 = reward_keys(area, sid)
        stages.append([sid, sid - 400000, maps.stage_map_pool(sid), objects.stage_object_pool(sid), obj[p - 1][0],
                       obj[p - 1][1], spawn_main(k), pick(k), pcs[p - 1], enemy[p - 1][0], enemy[p - 1][1],
                       chance if p in at else 0, rule_key(area), area, p, COST_KEY, pieces[p - 1],
                       REWARD_KINDS[0], r1, 1, REWARD_KINDS[1], r2, 1, REWARD_KINDS[2], r3, 1])
assert next_id == 400174 and len(stages) == 148

SMALL = [1, 3, 5, 8, 9, 11, 14, 17, 19, 22, 24, 27, 31, 32, 35, 38, 40, 43, 46, 51, 53, 55, 58, 59, 61, 64, 67, 69, 72,
         74, 77, 81, 82, 85, 88, 90, 93, 96]
LARGE_FEWER = {2, 4, 6, 7, 10, 12, 13, 18, 21, 28, 34, 36, 52, 54, 56, 57, 60, 62, 63, 68, 71, 78, 84, 86}


def high_enemies(p, small, fewer):
    if p <= 20:
        return (12, 15) if small else (25, 30)
    if p <= 30:
        return (15, 17) if small else (27, 30)
    if p <= 40:
        return (17, 20) if small else (20, 35) if fewer else (30, 35)
    if p <= 60:
        return (20, 25) if small else (35, 40)
    return (20, 25) if small else (35, 45)


for p in range(1, 101):
    sid, small = 400499 + p, p in SMALL
    objs = (3, 5) if small else (8, 11) if p in LARGE_FEWER else (9, 12)
    lo, hi = high_enemies(p, small, p in LARGE_FEWER)
    stages.append([sid, sid - 400000, maps.stage_map_pool(sid), objects.stage_object_pool(sid), objs[0], objs[1],
                   "spawn_high_%02d" % ((p - 1) // 10 + 1), pick(200), 0, lo, hi, 0, rule_key(20), 100, p,
                   COST_KEY, 5 if small else 25, ABSENT, ABSENT, 1, ABSENT, ABSENT, 1, ABSENT, ABSENT, 1])

# --- the figures the stage table must show ----------------------------------------------------
assert len(stages) == 248 and [s[0] for s in stages] == sorted(s[0] for s in stages)
assert all(s[0] == 400000 + s[1] for s in stages)
main = stages[:148]
by_id = {s[0]: s for s in stages}
small = [s for s in main if (s[4], s[5]) == (2, 3)]
assert len(small) == 27 and all(s[16] == 4 for s in small) and [s[16] for s in main].count(4) == 27
assert sorted(s[0] for s in small if s[8] != 0) == [400002, 400005]
assert sorted(s[0] for s in main if s[8] == 0 and s not in small) == [400001]
for area in range(1, 21):
    rows = [s for s in main if s[13] == area]
    assert [s[14] for s in rows] == list(range(1, len(rows) + 1))
    last = rows[-1]
    assert last[12] == rule_key(area) and last[11] == 0
    assert (last[8], last[4], last[5]) == ((35, 8, 9) if area == 1 else (100, 10, 11))
assert all(s[4] <= s[5] and s[9] <= s[10] for s in stages)
for column_at, count in [(2, 150), (3, 20), (6, 158), (7, 148), (12, 20), (15, 1)]:
    assert len({s[column_at] for s in stages}) == count, column_at
assert len({s[18] for s in main}) == 20 and len({s[21] for s in main}) == 21 and len({s[24] for s in main}) == 20
assert all(s[2] in {r[0] for r in maps.rows} for s in stages)
assert all(s[6] in SPAWN_KEYS and s[7] in PICK_KEYS for s in stages)
assert {s[3] for s in stages} <= {key for key, _, _ in objects.rows}
# The twenty pick pools of rows 10, 20, ... 200 belong to the stages that end an area (and 400028).
tens = sorted(s[0] for s in main if int(s[7][-3:]) % 10 == 0)
assert tens == [400008, 400013, 400018, 400023, 400028, 400033, 400043, 400053, 400063, 400073, 400083, 400093,
                400103, 400113, 400123, 400133, 400143, 400153, 400163, 400173]
assert [by_id[t][8] for t in tens].count(100) == 19 and by_id[400028][8] == 35
assert by_id[400001][3:12] == [objects.graded_key(1), 6, 7, spawn_main(1), pick(1), 0, 16, 18, 0]
assert by_id[400173][4:12] == [10, 11, spawn_main(200), pick(200), 100, 52, 61, 0] and by_id[400173][16] == 28
assert by_id[400500][4:6] == [3, 5] and by_id[400500][9:11] == [12, 15] and by_id[400500][16] == 5
assert by_id[400501][4:6] == [8, 11] and by_id[400501][9:11] == [25, 30] and by_id[400501][16] == 25
assert by_id[400006][11] == 25 and by_id[400006][16] == 18

# --- table A, table B and the extra-stage pools -----------------------------------------------
ZERO = ["0"] * 9


def extra_a_enemies(k):
    return (3, 6) if k <= 14 else (4, 8) if k <= 67 else (8, 12) if k <= 134 else (12, 16) if k <= 201 else (16, 20)


extra_a = [[430000 + k, k, maps.EXTRA_A_MAP_POOL, objects.EXTRA_A_OBJECT_POOL[k], 1, 1, "spawn_extra_a_%03d" % k,
            pick(1), 0, *extra_a_enemies(k), 0, rule_key(1), 0, 0, COST_KEY, 0] + ZERO for k in range(1, 269)]
B = [  # objects, spawn pool, enemies, pickChance, area, position
    ((1, 1), "spawn_extra_b_1", (0, 0), 0, 1001, 1), ((1, 1), "spawn_extra_b_1", (0, 0), 0, 1001, 2),
    ((0, 0), "spawn_extra_b_1", (3, 3), 100, 1001, 3), ((0, 0), "spawn_extra_b_1", (0, 0), 0, 1001, 4),
    ((0, 0), "spawn_extra_b_3", (0, 0), 0, 1002, 1), ((2, 2), "spawn_extra_b_3", (15, 15), 0, 1002, 2),
    ((1, 1), "spawn_extra_b_4", (15, 15), 0, 2001, 1), ((1, 1), "spawn_extra_b_5", (15, 15), 0, 2002, 1),
]
extra_b = [[610001 + i, 10001 + i, maps.EXTRA_B_MAP_POOLS[i], objects.EXTRA_B_OBJECT_POOLS[i], o[0], o[1], spawn,
            pick(201), chance, e[0], e[1], 0, rule_key(1), area, pos, COST_KEY, 0] + ZERO
           for i, (o, spawn, e, chance, area, pos) in enumerate(B)]
extra_pool = [[435000 + n, n, "extra_pool_%02d" % ((n - 1) // 6 + 1), 1000, 430000 + n] for n in range(1, 121)]

assert len(extra_a) == 268 and len(extra_b) == 8 and len(extra_pool) == 120
assert all(r[6] in SPAWN_KEYS for r in extra_a + extra_b) and len({r[6] for r in extra_a}) == 268
assert len({r[3] for r in extra_a}) == 268 and len({r[3] for r in extra_b}) == 5
assert len({r[6] for r in extra_b}) == 4
assert [extra_a[k - 1][9:11] for k in (1, 14, 15, 68, 268)] == [[3, 6], [3, 6], [4, 8], [8, 12], [16, 20]]
# No spawn key is named from two columns of different tables.
assert not ({s[6] for s in stages} & {r[6] for r in extra_a + extra_b})

# The pools no stage names: 54 map pools (214 rows), 2 object pools, 53 pick pools, and 69 spawn
# pools besides the entry catalogue's (its rows 2998-3117).
everything = stages + extra_a + extra_b
map_rows = {}
for key, _, _ in maps.rows:
    map_rows[key] = map_rows.get(key, 0) + 1
unnamed_maps = set(map_rows) - {s[2] for s in everything}
assert len(unnamed_maps) == 54 and sum(map_rows[k] for k in unnamed_maps) == 214
assert {k for k, _, _ in objects.rows} - {s[3] for s in everything} == {objects.graded_key(20), "object_pool_618"}
assert len(PICK_KEYS - {s[7] for s in everything}) == 53
spawn_column = column("Enemies", "EnemySpawnPoolTable", "poolKey")
catalogue = set(spawn_column[2997:3117])
unnamed_spawn = SPAWN_KEYS - catalogue - {s[6] for s in everything}
assert len(unnamed_spawn) == 69 and sum(1 for k in spawn_column if k in unnamed_spawn) == 551

if __name__ == "__main__":
    fields = ["id:i32", "no:i32", "mapPoolKey:text", "objectPoolKey:text", "objectCountMin:i32", "objectCountMax:i32",
              "spawnPoolKey:text", "pickPoolKey:text", "pickChance:i32", "enemyCountMin:i32", "enemyCountMax:i32",
              "stageChance:i32", "ruleKey:text", "areaNumber:i32", "positionInArea:i32", "costGroupKey:text",
              "scenePieceCount:i32"]
    rewards = ["rewardKind1:text", "rewardKey1:text", "rewardAmount1:i32", "rewardKind2:text", "rewardKey2:text",
               "rewardAmount2:i32", "rewardKind3:text", "rewardKey3:text", "rewardAmount3:i32"]
    texts = [f.replace("rewardAmount", "rewardAmountText").replace(":i32", ":text") for f in rewards]
    write("Stages", "StageTable", "StageRecord", fields + rewards, stages,
          docs=[("StageRecord", "A stage: the pools its map, objects, enemies and extra enemy are drawn from "
                                "with the count ranges (both ends included) and the extra enemy's percent "
                                "chance, the rule and cost groups, the area and position, the scene pieces, "
                                "and three reward triples. The extra stage tables share its first 17 fields."),
                ("StageTable", "The stages: 248 of their own, then (MasterDataRegistry::MergeStageTables) the "
                               "rows of the two extra stage tables, appended through AddRow (the 26 fields in "
                               "order).")])
    write("Stages", "StageExtraTableA", "StageRecordA", fields + texts, extra_a,
          docs=[("StageRecordA", "An extra stage: the stage layout with the three reward amounts as decimal "
                                 "texts."),
                ("StageExtraTableA", "The 268 extra stages, 430001-430268.")])
    write("Stages", "StageExtraTableB", "StageRecordB", fields + texts, extra_b,
          docs=[("StageRecordB", "A stage of a special area: the stage layout with the three reward amounts as "
                                 "decimal texts."),
                ("StageExtraTableB", "The 8 stages of the special areas, 610001-610008.")])
    write("Stages", "StageExtraPoolTable", "StageExtraPoolRecord",
          ["id:i32", "no:i32", "poolKey:text", "weight:i32", "stageId:i32"], extra_pool,
          docs=[("StageExtraPoolRecord", POOL_DOC),
                ("StageExtraPoolTable", "The extra-stage pools of the main areas, six stages of "
                                        "StageExtraTableA each.")])
