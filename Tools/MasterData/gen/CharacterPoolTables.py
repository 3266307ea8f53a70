"""Promotion prices per family and band, the four weighted character pools and the material a unit
of each band yields."""
from rows import write

FAMILIES = ["$kFamily1", "$kFamily2", "$kFamily3"]
RANK_MATERIALS = ["$kMat220006", "$kMat220007", "$kMat220008"]
BAND_MATERIALS = ["$kMat22000%d" % b for b in range(1, 6)]
PRICES = [(1000, 1), (5000, 5), (25000, 20), (150000, 60), (300000, 120)]
rank = []
for band, (price, count) in enumerate(PRICES, 1):
    for f in range(3):
        no = len(rank) + 1
        rank.append([112000 + no, no, "promotion_%02d" % no, band, FAMILIES[f], price, "$kKindMaterial",
                     RANK_MATERIALS[f], count])
write("Characters", "CharacterRankTable", "CharacterRankRecord",
      ["id:i32", "no:i32", "nameKey:text", "band:i32", "familyKey:text", "price:i32", "materialKind:text",
       "materialKey:text", "materialCount:i32"], rank,
      directives=["extras table"],
      docs=[("CharacterRankRecord", "The price of promoting a unit of the class family out of the band.")])

POOLS = [
    ("$kCharacterPool1", [(100001 + k, 290 if k in (41, 47, 49) else 166) for k in range(1, 59)]),
    ("$kCharacterPool2", [(c, 526) for c in [100003, 100004, 100011, 100012, 100015, 100016, 100017, 100013, 100019,
                                             100020, 100014, 100024, 100025, 100008, 100010, 100058, 100018, 100026,
                                             100027]]),
    ("$kCharacterPool3", [(c, 526) for c in [100028, 100029, 100038, 100039, 100030, 100031, 100033, 100007, 100009,
                                             100002, 100023, 100036, 100032, 100034, 100035, 100037, 100040, 100041,
                                             100056]]),
    ("$kCharacterPool4", [(c, 526) for c in [100021, 100022, 100043, 100044, 100045, 100005, 100006, 100057, 100046,
                                             100047, 100048, 100049, 100042, 100050, 100051, 100052, 100053, 100054,
                                             100055]]),
]
links = []
for key, members in POOLS:
    for character, weight in members:
        no = len(links) + 1
        links.append([107000 + no, no, key, weight, character])
write("Characters", "CharacterLinkTable", "CharacterLinkRecord",
      ["id:i32", "no:i32", "poolKey:text", "weight:i32", "characterId:i32"], links,
      directives=["extras table"],
      docs=[("poolKey", "A row of the weighted character pool named poolKey; rows of weight 0 or less take no "
                        "part.")])

write("Characters", "CharacterSettingTable", "CharacterSettingRecord",
      ["id:i32", "no:i32", "nameKey:text", "band:i32", "materialKind:text", "materialKey:text", "materialCount:i32"],
      [[108000 + n, n, "band_material_%d" % n, n, "$kKindMaterial", BAND_MATERIALS[n - 1], 2] for n in range(1, 6)],
      directives=["extras table"],
      docs=[("CharacterSettingRecord", "The material a unit of the band yields.")])
