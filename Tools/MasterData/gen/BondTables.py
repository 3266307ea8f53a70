"""Bond levels and their point totals, promotion points, the five count stages, the 88 bonus
definitions and each regular character's five bond rewards.

Rewards other than the telling rows are dealt in turn from the 68 definitions the rows name (the
own-scope and global ones to any character, a family's to the characters of that family), so every
one of them is named; amounts come from the usual ones in turn."""
import itertools

from rows import write

# The characters' classes, in character order (as CharacterTable holds them).
import CharacterTables as chars  # noqa: E402  (writes the character sources again, unchanged)

KINDS = ["$kStat%02d" % k for k in range(4, 22)]  # K1-K18
TOTAL, NOTHING = "$kBondTotal", "bond_nothing"
OWN, GLOBAL, FAMILY = "$kScopeOwn", "$kScopeGlobal", "$kScopeFamily"
W = "$kFamilyNone"
FAMILIES = ["$kFamily1", "$kFamily2", "$kFamily3"]

write("Characters", "ThresholdTableB", "ThresholdRecordB", ["id:i32", "no:i32", "level:i32", "key1:text", "points:i32"],
      [[131999 + n, n, n, "bond_level_%d" % n, p] for n, p in enumerate([1, 1000, 2500, 5000, 10000], 1)],
      directives=["extras table"],
      docs=[("ThresholdRecordB", "A bond level and the point total that reaches it; the last total caps the "
                                 "points.")])
write("Characters", "ThresholdTableA", "ThresholdRecordA", ["id:i32", "no:i32", "key1:text", "points:i32"],
      [[135999 + n, n, "promotion_points_%d" % n, p] for n, p in enumerate([1, 10, 50, 300, 2000], 1)],
      docs=[("ThresholdRecordA", "The bond points a promotion into the band (the number) grants.")])

texts = []
for k in range(17):
    texts.append((KINDS[k], OWN, W))
texts.append((KINDS[17], OWN, W))
for kind in KINDS[:4] + [TOTAL] + KINDS[4:6] + [NOTHING] + KINDS[6:17]:
    texts.append((kind, GLOBAL, W))
for family in FAMILIES:
    for k in range(17):
        texts.append((KINDS[k], FAMILY, family))
assert len(texts) == 88
write("Characters", "CharacterTextTable", "CharacterTextRecord",
      ["id:i32", "no:i32", "bonusKey:text", "bonusKind:text", "scope:text", "familyKey:text"],
      [[130000 + n, n, "bond_bonus_%03d" % n] + list(t) for n, t in enumerate(texts, 1)],
      docs=[("CharacterTextRecord", "A bond bonus definition: the bonus kind it raises in the bonus record of "
                                    "its scope (and family).")])
stage_kind = "bond_bonus_018"
write("Characters", "CharacterStageTable", "CharacterStageRecord",
      ["id:i32", "no:i32", "key1:text", "countMin:i32", "countMax:i32", "bonusKind:text", "bonusAmount:i32"],
      [[137000 + n, n, "count_stage_%d" % n, lo, hi, stage_kind, amount]
       for n, (lo, hi, amount) in enumerate([(1, 1, 25), (2, 3, 20), (4, 5, 15), (6, 10, 10), (11, 30, 5)], 1)],
      directives=["extras table"],
      docs=[("CharacterStageRecord", "A count stage and the bonus it adds to the character's own bonus record.")])

UNNAMED = {130018, 130024, 130029, 130041, 130045, 130048, 130058, 130060, 130061, 130063, 130064, 130065, 130069,
           130070, 130071, 130073, 130074, 130077, 130082, 130085}
named = lambda first, last: [i for i in range(first, last + 1) if i not in UNNAMED]  # noqa: E731
plain = itertools.cycle(named(130001, 130037))
family = [itertools.cycle(named(130038, 130054)), itertools.cycle(named(130055, 130071)),
          itertools.cycle(named(130072, 130088))]
amounts = itertools.cycle([300, 10, 20, 75, 30, 4, 60, 300, 10, 20, 75, 30, 4, 60, 150, 40, 8, 600, 1250, 1])
TELLING = {100002: [(130021, 4), (130006, 8), (130067, 150), (130068, 150), (130014, 600)],
           100003: [(130012, 10), (130052, 7), (130019, 10), (130044, 40), (130005, 10)],
           100052: [(130002, 20), (130081, 75), (130012, 75), (130016, 600), (130010, 1250)]}
rows = []
for n in range(1, 59):
    character = 100001 + n
    class_id = chars.class_by_character[character]
    f = (class_id - 101001) // 9
    rewards = TELLING.get(character)
    if rewards is None:
        picks = [next(plain), next(family[f]), next(plain), next(family[f]), next(plain)]
        rewards = [(p, next(amounts)) for p in picks]
    row = [134000 + n, n, character, chars.character_key(character), class_id]
    for definition, amount in rewards:
        row += ["bond_bonus_%03d" % (definition - 130000), amount]
    rows.append(row)
used = {int(r[c][-3:]) + 130000 for r in rows for c in range(5, 15, 2)}
assert len(used) == 68 and not used & UNNAMED, len(used)
write("Characters", "CharacterProfileTable", "CharacterProfileRecord",
      ["id:i32", "no:i32", "characterId:i32", "nameKey:text", "classId:i32"] +
      sum([["rewardKey%d:text" % i, "rewardAmount%d:i32" % i] for i in range(1, 6)], []), rows,
      docs=[("CharacterProfileRecord", "A regular character's five bond rewards: the bonus definition "
                                       "(CharacterTextTable bonusKey) and amount granted when the bond reaches "
                                       "each level.")])
