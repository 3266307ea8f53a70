"""The characters, their classes, growth rows and level bands.

Characters: two leader rows, 58 regular rows (skills 312101 + 3 (no - 3) onwards, six rows in
another order), five second versions 100501-100505. Base values the rows do not fix are drawn
within the bounds of their growth row by a fixed seed, with the sum kept in 101..121."""
import random

from rows import write

CLASS_OF = {
    101001: [100003, 100004, 100011], 101004: [100012, 100015, 100016, 100017], 101006: [100013, 100019, 100020],
    101007: [100014, 100024, 100025], 101008: [100008, 100010, 100058, 100059], 101009: [100018, 100026, 100027],
    101010: [100028, 100029, 100038, 100039], 101011: [100030, 100031, 100033], 101013: [100007, 100009],
    101014: [100002, 100023, 100036], 101015: [100032, 100034, 100035], 101018: [100037, 100040, 100041, 100056],
    101019: [100021, 100022], 101021: [100043, 100044, 100045], 101022: [100005, 100006, 100057],
    101024: [100046, 100047, 100048, 100049], 101025: [100042, 100050, 100051],
    101027: [100052, 100053, 100054, 100055],
}
BOARDS = [
    [100005, 100007, 100009, 100040, 100056], [100002, 100023, 100030, 100058],
    [100003, 100011, 100051, 100053, 100054], [100018, 100024, 100026, 100043, 100045],
    [100012, 100015, 100028, 100032, 100035, 100039], [100013, 100019, 100021, 100047, 100049],
    [100006, 100037, 100041, 100057, 100505], [100008, 100010, 100031, 100033, 100036, 100059],
    [100004, 100042, 100050, 100052, 100055, 100502], [100014, 100025, 100027, 100044],
    [100016, 100017, 100029, 100034, 100038], [100020, 100022, 100046, 100048, 100503], [100000, 100001, 100501],
]
REORDERED = {100008: (312121, 312120, 312119), 100017: (312147, 312146, 312148), 100018: (312151, 312150, 312149),
             100024: (312169, 312168, 312167), 100037: (312208, 312207, 312206), 100044: (312229, 312228, 312227)}
BOUNDS = {103002: ((31, 49), (36, 52), (20, 37)), 103003: ((23, 41), (42, 63), (21, 38)),
          103004: ((20, 34), (30, 46), (35, 48)), 103005: ((18, 39), (36, 52), (33, 47))}
TELLING = {100002: (29, 63, 22), 100008: (46, 44, 27)}


def board_key(character):
    for index, members in enumerate(BOARDS, 1):
        if character in members:
            return "board_%02d" % index
    return ""


def rarity_of(class_id):
    if class_id <= 101009:
        return 103002
    if class_id <= 101018:
        return 103003
    return 103005 if class_id in (101024, 101027) else 103004


def character_key(character):
    return "chara_%d" % character


def asset_key(character):
    return "chara_model_%d" % character


class_by_character = {c: k for k, members in CLASS_OF.items() for c in members}
draw = random.Random(40120)
# Categories: 28 regular rows of 0 and 30 of 1; variants: 14 of 2, 13 of 3, 18 of 4, 13 of 5.
categories = [0] * 28 + [1] * 30
variants = [2] * 14 + [3] * 13 + [4] * 18 + [5] * 13
draw.shuffle(categories)
draw.shuffle(variants)


# The rows whose category and variant other tables' rules name (the telling rows, and the characters
# of the six skins, whose own values the skin rules compare with), by index from 100002; each pin
# swaps with an unpinned row, so the counts above stay.
PINNED = {100002: (0, 2), 100007: (0, 2), 100008: (0, 5), 100017: (0, 3), 100046: (0, 4), 100050: (1, 4),
          100052: (0, 4)}


def pin(values, place, pinned):
    for character, wanted in PINNED.items():
        i = character - 100002
        if values[i] != wanted[place]:
            j = next(j for j, v in enumerate(values) if v == wanted[place] and j + 100002 not in pinned)
            values[i], values[j] = values[j], values[i]
        pinned.add(character)


pin(categories, 0, set())
pin(variants, 1, set())

rows = []
set_of = {}
# The characters of value sets 1 to 61 (set 44 has none).
SET_MEMBERS = [[100052, 100502], [100029], [100043], [100051], [100017], [100049], [100059], [100013], [100010],
               [100018], [100003], [100057, 100505], [100050], [100023], [100020, 100503], [100006], [100025],
               [100058], [100031], [100008], [100000], [100001, 100501], [100021], [100040], [100044], [100004],
               [100024], [100054], [100012], [100011], [100053], [100039], [100015], [100056], [100005], [100036],
               [100045], [100041], [100048], [100026], [100037], [100022], [100002], [], [100038], [100033],
               [100014], [100042], [100046], [100030], [100016], [100032], [100047], [100007], [100035], [100027],
               [100019], [100009], [100034], [100028, 100504], [100055]]
for s, members in enumerate(SET_MEMBERS, 1):
    for c in members:
        set_of[c] = "value_set_%02d" % s


def base_values(character, rarity):
    if character in TELLING:
        return TELLING[character]
    while True:
        values = tuple(draw.randint(low, high) for low, high in BOUNDS[rarity])
        if 101 <= sum(values) <= 121:
            return values


for no, character in ((1, 100000), (2, 100001)):
    rows.append([character, no, character_key(character), 5, 101001, no - 1, 1, 50, 50, 50, 103001, 0, 0, 0, 1,
                 asset_key(character), 100000, set_of[character], board_key(character), 0])
regular = {}
for no in range(3, 61):
    character = 99999 + no
    class_id = class_by_character[character]
    rarity = rarity_of(class_id)
    first = 312101 + 3 * (no - 3)
    skills = REORDERED.get(character, (first, first + 1, first + 2))
    values = base_values(character, rarity)
    row = [character, no, character_key(character), 0 if character == 100059 else 1, class_id, categories[no - 3], 1,
           values[0], values[1], values[2], rarity, skills[0], skills[1], skills[2], variants[no - 3],
           asset_key(character), 2000, set_of[character], board_key(character), 1]
    regular[character] = row
    rows.append(row)
SECOND = [(100501, 100001, 101001, 1, (50, 50, 50), 103001, (0, 0, 0), 1, 100000),
          (100502, 100052, 101027, 0, (42, 61, 41), 103005, (312251, 312252, 312253), 4, 3500),
          (100503, 100020, 101006, 1, (15, 107, 32), 103002, (312155, 312156, 312157), 4, 3500),
          (100504, 100028, 101010, 0, (44, 71, 24), 103003, (312179, 312180, 312181), 4, 3500),
          (100505, 100057, 101022, 1, (40, 43, 45), 103004, (312266, 312267, 312268), 3, 3500)]
for character, first, class_id, category, values, rarity, skills, variant, price in SECOND:
    rows.append([character, character - 100000, character_key(character), 0, class_id, category, 1, values[0],
                 values[1], values[2], rarity, skills[0], skills[1], skills[2], variant, asset_key(first), price,
                 set_of[first], board_key(character), 0])
write("Characters", "CharacterTable", "CharacterRecord",
      ["id:i32", "no:i32", "nameKey:text", "kind:i32", "classId:i32", "category:i32", "initialLevel:i32",
       "baseValueA:i32", "baseValueB:i32", "baseValueC:i32", "rarityId:i32", "skillIdA:i32", "skillIdB:i32",
       "skillIdC:i32", "variant:i32", "assetKey:text", "price:i32", "valueSetKey:text", "groupKey:text",
       "flag2:i32"], rows,
      docs=[("nameKey", "The character's key: the link under which profiles, presets and worn skins name it."),
            ("valueSetKey", "The character's value set key and growth board key (groupKey; empty: no board).")])

# Classes: (requiredLevel, equipment E-label, skillId, flag) per row; the family fixes the rest.
CLASSES = [(1, 1, 312001, 0), (0, 2, 312001, 1), (0, 3, 312001, 1), (1, 1, 312002, 0), (0, 1, 312001, 1),
           (5, 4, 312003, 0), (25, 5, 312004, 0), (10, 3, 312005, 0), (50, 5, 312006, 0),
           (1, 6, 312007, 0), (5, 7, 312008, 0), (0, 7, 312001, 1), (10, 7, 312009, 0), (25, 8, 312010, 0),
           (1, 6, 312011, 0), (0, 8, 312001, 1), (0, 6, 312001, 1), (50, 8, 312012, 0),
           (50, 9, 312013, 0), (0, 10, 312001, 1), (10, 9, 312014, 0), (5, 10, 312015, 0), (0, 1, 312001, 1),
           (25, 4, 312016, 0), (1, 10, 312017, 0), (0, 9, 312001, 1), (1, 3, 312018, 0)]
FAMILY_STATS = {1: (400, 500, 150), 2: (300, 600, 175), 3: (200, 700, 125)}
FAMILY_KEYS = {1: "$kFamily1", 2: "$kFamily2", 3: "$kFamily3"}
class_rows = []
for no, (level, equipment, skill, flag) in enumerate(CLASSES, 1):
    family = (no - 1) // 9 + 1
    a, b, c = FAMILY_STATS[family]
    # Slot 0 names one of equipment categories 1-10 (label 2 is category 1, which one class alone
    # names; label 1 is category 2), slots 1-3 the family's trio of categories 12-20.
    slot0 = {1: 2, 2: 1}.get(equipment, equipment)
    class_rows.append([101000 + no, no, level, "equip_cat_%02d" % slot0] +
                      ["equip_cat_%02d" % (12 + 3 * (family - 1) + k) for k in range(3)]
                      + [a, b, skill, 1, c, flag, FAMILY_KEYS[family]])
write("Characters", "CharacterClassTable", "CharacterClassRecord",
      ["id:i32", "no:i32", "requiredLevel:i32", "equipmentKey1:text", "equipmentKey2:text", "equipmentKey3:text",
       "equipmentKey4:text", "baseStatA:i32", "baseStatB:i32", "skillId:i32", "one:i32", "baseStatC:i32", "flag:i32",
       "familyKey:text"], class_rows,
      docs=[("equipmentKey1", "The equipment category keys allowed in slots 0 to 3."),
            ("flag", "1: left out of the class-change list.")])

RARITIES = [(6, 6, 4, 1), (4, 3, 2, 1), (3, 4, 2, 1), (3, 3, 3, 1), (3, 2, 4, 1)]
write("Characters", "CharacterRarityTable", "CharacterRarityRecord",
      ["id:i32", "no:i32", "growthA:i32", "growthB:i32", "growthC:i32", "bonusStep:i16"],
      [[103000 + no, no] + list(r) for no, r in enumerate(RARITIES, 1)],
      docs=[("CharacterRarityRecord", "Attributes gained per level above 1, and the growth bonus step per "
                                      "level (16-bit signed).")])

BANDS = [(21, 40, 1, 0), (41, 80, 1, 25), (81, 120, 2, 75), (121, 160, 2, 150), (161, 200, 3, 250)]
write("Characters", "LevelBandTable", "LevelBandRecord",
      ["id:i32", "no:i32", "key1:text", "capMin:i32", "capMax:i32", "skillSlots:i32", "attributeBonus:i32"],
      [[109000 + no, no, "band_%d" % no] + list(b) for no, b in enumerate(BANDS, 1)],
      directives=["extras table"],
      docs=[("capMin", "The range of a drawn level cap, the character skill slots open and the flat attribute "
                       "bonus.")])
