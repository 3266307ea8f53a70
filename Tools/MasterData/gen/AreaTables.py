"""The 39 areas (490001-490020, 490100, 490101, 491001-491017) and the areas' reward boxes (288
prizes 455001-455288: one run per main area in area order, then the appended material prizes).

An area names its stages by number (StageTable areaNumber), its reward box by areaKey, its rule
group (StageRuleTables.py) by ruleKey and its extra-stage pool (StageTables.py) by extraPoolKey.
The prizes name items and materials by the keys of their rows and characters by their decimal ids
(the characters of the first character link pool, in its row order)."""
from rows import write
from StageKeys import column
import StageTables as stages

BLANK = "$kBlankKey"
COIN, GEM, CHARACTER, ITEM, MATERIAL = "$kKindCoin", "$kKindGem", "$kKindCharacter4", "$kKindItem", "$kKindMaterial"
ITEM_KEYS = dict(zip((int(v) for v in column("Items", "ItemTable", "id")), column("Items", "ItemTable", "nameKey")))
MATERIAL_KEYS = dict(zip((int(v) for v in column("Items", "MaterialTable", "id")),
                         column("Items", "MaterialTable", "nameKey")))
LINK_POOLS = column("Characters", "CharacterLinkTable", "poolKey")
CHARACTERS = [int(c) for k, c in zip(LINK_POOLS, column("Characters", "CharacterLinkTable", "characterId"))
              if k == "$kCharacterPool1"]
CHARACTER_IDS = {int(v) for v in column("Characters", "CharacterTable", "id")}
assert len(CHARACTERS) == len(set(CHARACTERS)) == 58 and set(CHARACTERS) <= CHARACTER_IDS


def box_key(n):
    return "area_box_%02d" % n


def group_key(n):
    return "area_group_%d" % n


def extra_pool_key(n):
    return "extra_pool_%02d" % n


# --- the areas ---------------------------------------------------------------------------------
LEVELS = [1, 2, 3, 5, 7, 10, 13, 16, 19, 22, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100]
EXTRA = [0, 15, 20, 20, 20] + [25] * 5 + [30] * 5 + [35] * 5
MATERIAL_220103 = MATERIAL_KEYS[220103]
areas = []  # id, number, areaNumber, areaKey, awardCount, areaKind, requiredAreaNumber, requiredLevel, groupNameKey,
#             subNumber, partySizeLimit, ruleChance, ruleKey, extraStageChance, extraPoolKey, itemKey, itemCount
for n in range(1, 21):
    areas.append([490000 + n, n, n, box_key(n), 1 if n <= 10 else 2, 1, n - 1, LEVELS[n - 1],
                  group_key((n - 1) // 5 + 1), (n - 1) % 5 + 1, 4, 0 if n == 1 else 25, stages.rule_key(n),
                  EXTRA[n - 1], extra_pool_key(n), BLANK, 0])
areas.append([490100, 100, 100, box_key(20), 0, 5, 20, 100, group_key(100), 6, 4, 10, stages.rule_key(20), 20,
              extra_pool_key(20), BLANK, 0])
areas.append([490101, 101, 101, box_key(1), 0, 6, 0, 20, group_key(101), 1, 0, 0, stages.rule_key(1), 0,
              extra_pool_key(1), BLANK, 0])
for k in range(1, 16):
    n = 1000 + k
    areas.append([490000 + n, n, n, box_key(1), 0, 4, 0 if k == 1 else n - 1, 1 if k == 1 else 10 if k == 2 else 20,
                  group_key(1000), n, 1, 0, stages.rule_key(k), 0, extra_pool_key(1),
                  MATERIAL_220103 if k >= 3 else BLANK, k - 2 if k >= 3 else 0])
for i, n in enumerate((2001, 2002)):
    areas.append([491016 + i, n, n, box_key(1), 0, 7, 0, 1, group_key(2000), n, 4, 0, stages.rule_key(15), 0,
                  extra_pool_key(1), BLANK, 0])

# --- the reward boxes --------------------------------------------------------------------------
def coin(n):
    return 500 if n == 1 else 1000 + 500 * (n - 2)


def template(n):
    """The main run of area n as (weight, stock, kind, key, amount); 'C' stands for a character."""
    def item(i):
        return (ITEM, ITEM_KEYS[i])

    def mat(m):
        return (MATERIAL, MATERIAL_KEYS[m])

    if n == 1:
        return [(2500, 10, *item(203011), 1), (2500, 10, *mat(220097), 10), (2500, 35, COIN, BLANK, coin(1)),
                (2500, 35, *item(203001), 1)]
    if n <= 5:
        return [(100, 1, "C", None, 1)] * 3 + [
            (300, 3, GEM, BLANK, 50), (300, 3, *mat(220009), 2), (500, 5, *item(203028), 1),
            (1000, 7, *mat(220097), 20), (1000, 7, *mat(220098), 1), (1650, 20, *item(203011), 1),
            (1650, 20, *item(203026), 1), (1650, 20, COIN, BLANK, coin(n)), (1650, 20, *item(203001), 1)]
    if n <= 10:
        return [(50, 1, *item(203025), 1)] + [(150, 1, "C", None, 1)] * 3 + [
            (300, 3, GEM, BLANK, 100), (300, 3, *mat(220009), 3), (500, 5, *item(203028), 1),
            (1000, 7, *mat(220097), 30), (1000, 7, *item(203012), 1), (1600, 15, *mat(220099), 1),
            (1600, 15, *item(203026), 1), (1600, 15, COIN, BLANK, coin(n)), (1600, 15, *item(203002), 1)]
    if n <= 15:
        s = 8 if n == 15 else 10
        return [(50, 1, *item(203025), 1), (50, 1, *item(203031), 1)] + [(150, 1, "C", None, 1)] * 3 + [
            (300, 3, GEM, BLANK, 150), (250, 3, *mat(220009), 4), (500, 5, *item(203028), 1),
            (1000, 7, *mat(220097), 40), (1000, 7, *item(203013), 1), (1600, s, *mat(220100), 1),
            (1600, s, *item(203026), 1), (1600, s, COIN, BLANK, coin(n)), (1600, s, *item(203003), 1)]
    return [(50, 1, *item(203025), 1), (50, 1, *item(203032), 1)] + [(100, 1, "C", None, 1)] * (4 if n == 20 else 3) + [
        (300, 3, GEM, BLANK, 200), (300, 3, *mat(220009), 5), (500, 5, *item(203028), 1), (500, 5, *item(203015), 1),
        (1000, 7, *mat(220097), 50), (1000, 7, *item(203014), 1), (1500, 8, *mat(220102), 1),
        (1500, 8, *item(203026), 1), (1500, 8, COIN, BLANK, coin(n)),
        (1500, 8, *item(203005 if n == 20 else 203004), 1)]


prizes = []  # areaKey, weight, stock, kind, key, amount
characters = iter(CHARACTERS)
for n in range(1, 21):
    for w, s, kind, key, amount in template(n):
        if kind == "C":
            kind, key = CHARACTER, str(next(characters))
        prizes.append([box_key(n), w, s, kind, key, amount])
assert next(characters, None) is None and len(prizes) == 263
prizes += [[box_key(n), 750, 3, MATERIAL, MATERIAL_KEYS[220112], 2 if n <= 10 else 3 if n <= 15 else 4]
           for n in range(6, 21)]
prizes += [[box_key(n), 750, 3, MATERIAL, MATERIAL_KEYS[220109], 3 if n <= 15 else 4] for n in range(11, 21)]
boxes = [[455000 + i, i] + p for i, p in enumerate(prizes, 1)]

# --- the figures the two tables must show -----------------------------------------------------
assert len(areas) == 39 and len({a[0] for a in areas}) == 39 and len({a[1] for a in areas}) == 39
assert [a[0] for a in areas] == sorted(a[0] for a in areas)
assert all(a[0] == 490000 + a[1] for a in areas[:37]) and [a[0] for a in areas[37:]] == [491016, 491017]
assert len({a[3] for a in areas}) == 20 and sum(a[3] == box_key(1) for a in areas) == 19
assert len({a[12] for a in areas}) == 20 and len({a[14] for a in areas}) == 20
assert {a[8]: sum(b[8] == a[8] for b in areas) for a in areas} == {
    group_key(1): 5, group_key(2): 5, group_key(3): 5, group_key(4): 5, group_key(100): 1, group_key(101): 1,
    group_key(1000): 15, group_key(2000): 2}
numbers = {a[1] for a in areas}
assert all(a[6] == 0 or a[6] in numbers for a in areas)
assert [a[16] for a in areas if a[15] != BLANK] == list(range(1, 14))
assert [a[0] for a in areas if a[15] != BLANK] == list(range(491003, 491016))
# Every rule key is a stage's, and every extra pool key has six pool rows.
stage_rule_keys = {s[12] for s in stages.stages}
assert {a[12] for a in areas} == stage_rule_keys
pool_keys = [r[2] for r in stages.extra_pool]
assert all(pool_keys.count(a[14]) == 6 for a in areas)

assert len(boxes) == 288 and boxes[-1][0] == 455288
kinds = [b[5] for b in boxes]
assert (kinds.count(COIN), kinds.count(GEM), kinds.count(CHARACTER), kinds.count(ITEM), kinds.count(MATERIAL)) == (
    20, 19, 58, 108, 83)
assert len({b[6] for b in boxes if b[5] == ITEM}) == 15 and len({b[6] for b in boxes if b[5] == MATERIAL}) == 8
assert all(b[6] == BLANK for b in boxes if b[5] in (COIN, GEM))
assert all(1 <= b[4] <= 35 and 1 <= b[7] <= 10000 for b in boxes)
STOCK = [90] + [108] * 4 + [92] * 5 + [76] * 4 + [68] + [73] * 4 + [74]
for n in range(1, 21):
    rows = [b for b in boxes if b[2] == box_key(n)]
    main_weight = sum(b[3] for b in rows if b[0] <= 455263)
    assert main_weight == (10100 if n == 20 else 10000), n
    assert sum(b[4] for b in rows) == STOCK[n - 1], (n, sum(b[4] for b in rows))
    ids = [b[0] for b in rows]
    assert ids == sorted(ids) and ids[:len(template(n))] == list(range(ids[0], ids[0] + len(template(n))))
by_id = {b[0]: b for b in boxes}
assert by_id[455001][2:] == [box_key(1), 2500, 10, ITEM, ITEM_KEYS[203011], 1]
assert by_id[455015][2:] == [box_key(2), 1650, 20, COIN, BLANK, 1000]
assert by_id[455253][2:] == [box_key(20), 100, 1, CHARACTER, str(CHARACTERS[57]), 1]
assert by_id[455262][2:] == [box_key(20), 1500, 8, COIN, BLANK, 10000]
assert by_id[455288][2:] == [box_key(20), 750, 3, MATERIAL, MATERIAL_KEYS[220109], 4]
assert [b[0] for b in boxes if b[2] == box_key(6)] == list(range(455053, 455066)) + [455264]
assert [b[0] for b in boxes if b[2] == box_key(20)] == list(range(455248, 455264)) + [455278, 455288]

if __name__ == "__main__":
    write("Stages", "AreaTable", "AreaRecord",
          ["id:i32", "number:i32", "areaNumber:i32", "areaKey:text", "awardCount:i32", "areaKind:i32",
           "requiredAreaNumber:i32", "requiredLevel:i32", "groupNameKey:text", "subNumber:i32", "partySizeLimit:i32",
           "ruleChance:i32", "ruleKey:text", "extraStageChance:i32", "extraPoolKey:text", "itemKey:text",
           "itemCount:i16"], areas, number="number",
          docs=[("AreaRecord", "An area: its number (areaNumber equals it), its reward box (areaKey), kind, "
                               "entry requirements, group name key and number within the group, party size "
                               "limit, the rule group and extra-stage pool of its runs with their percent "
                               "chances, and an item key with a 16-bit count.")])
    write("Stages", "StageRewardPoolTable", "StageRewardPoolRecord",
          ["id:i32", "number:i32", "areaKey:text", "weight:i32", "stock:i32", "rewardKind:text", "rewardKey:text",
           "rewardAmount:i32"], boxes, number="number",
          docs=[("StageRewardPoolRecord", "A prize of an area's reward box: the area's key, its draw weight, "
                                          "the copies the box holds and the reward triple one copy pays.")])
