"""The 87 items (203001-203087): key, two amounts, flags, category, reference key, the amount the
description shows, icon and use kind. The second amount is 20 + value / 50, value / 50 in
category 10, and fixed by category where the value is 999999."""
from rows import write

MAX = 999999
NAMED = {i: "$kItem%d" % i for i in list(range(203001, 203032)) + [203034, 203081, 203082, 203083]}
CATEGORY = {n: "item_category_%02d" % n for n in range(1, 13)}
CATEGORY[8], CATEGORY[9] = "$kKindEventD", "$kKindMaterialBox"  # reward-kind names 104 and 54
BLANK, K1, K2 = "$kBlankKey", "item_use", "item_open"
N = ["item_level_%d" % n for n in (1, 2, 3, 4, 5)]
RARITY = {208001: "$kRarityRoll100", 208002: "$kRarityRoll101", 208003: "rarity_rate_high"}
RARITY.update({208003 + n: "rarity_rate_fixed_%d" % n for n in range(1, 6)})
POOL, EXCHANGE = "material_pool_225022", ["material_exchange_a", "material_exchange_b"]
SHARED_ICON = "icon_item_token"

spec = []  # (category, value, flag, labelNo, key2, amount, valueB or None)


def series(category, values, flag, label, keys, amounts, value_b=None):
    for i, (v, a) in enumerate(zip(values, amounts)):
        spec.append((category, v, flag, label, keys[i] if isinstance(keys, list) else keys, a, value_b))


FIVE = [200, 400, 800, 1600, 3200]
series(1, FIVE, 1, 9, BLANK, [100, 200, 400, 1000, 2000])
series(2, FIVE, 1, 9, BLANK, [50, 100, 200, 500, 1000])
series(3, FIVE, 0, 9, N, [250, 500, 1000, 2500, 5000])
series(4, [1000, 2000], 1, 0, BLANK, [150, 300])
series(5, [MAX], 0, 0, BLANK, [10000], 10000)
series(6, [1000], 0, 1, BLANK, [0])
series(3, [400, 800, 1600, 3200, 6400], 0, 9, N, [500, 1000, 2500, 5000, 10000])
series(7, [MAX], 0, 9, RARITY[208002], [1], 1)
series(7, [MAX], 0, 9, RARITY[208001], [1], 1)
series(8, [500], 1, 1, BLANK, [200])
series(9, [MAX], 0, 9, POOL, [1], 1)
series(7, [MAX] * 5, 0, 9, [RARITY[i] for i in range(208004, 208009)], [1] * 5, 1)
series(7, [MAX], 0, 9, RARITY[208003], [1], 1)
G = ["item_grade_%d" % n for n in range(1, 22)]
series(10, [12500, 25000, 37500, 50000], 0, 9, G[0], [2, 4, 6, 8])
series(10, [12500, 25000], 0, 9, G[1], [3, 5])
series(10, [12500, 25000], 0, 9, G[2], [3, 5])
series(10, [12500] * 18, 0, 9, G[3:], [3] * 18)
series(11, [MAX] * 21, 0, 9, BLANK, [1000] * 21, 0)
series(8, [1000], 1, 1, BLANK, [400])
series(5, [MAX], 0, 0, BLANK, [100000], 100000)
series(9, [MAX], 0, 9, POOL, [10], 1)
series(11, [MAX], 0, 9, BLANK, [1000], 0)
series(12, [MAX], 0, 9, EXCHANGE[0], [1], 0)
series(12, [MAX], 0, 9, EXCHANGE[1], [1], 0)

assert len(spec) == 87, len(spec)
rows = []
for no, (category, value, flag, label, key2, amount, value_b) in enumerate(spec, 1):
    item = 203000 + no
    if value_b is None:
        value_b = value // 50 if category == 10 else 20 + value // 50
    key = NAMED.get(item, "item_%d" % item)
    icon = SHARED_ICON if category == 11 else key if item == 203016 else "icon_item_%d" % item
    refers = category in (7, 9)
    rows.append([item, no, key, value, value_b, flag, 1, label, CATEGORY[category], key2, amount, icon,
                 K2 if refers else K1])

assert [r[4] for r in rows[:5]] == [24, 28, 36, 52, 84] and rows[23][4] == 148 and rows[37][4] == 1000
assert sorted(r[0] for r in rows if r[5] == 1) == list(range(203001, 203011)) + [203016, 203017, 203027, 203082]
assert len({r[2] for r in rows}) == 87 and len({r[11] for r in rows}) == 66
assert len({r[8] for r in rows}) == 12
write("Items", "ItemTable", "ItemRecord",
      ["id:i32", "no:i32", "nameKey:text", "value:i32", "valueB:i32", "flag:i32", "one:i32", "labelNo:i32",
       "categoryKey:text", "key2:text", "amount:i32", "displayKey:text", "key3:text"], rows,
      docs=[("ItemRecord", "An item: the key rewards name it by, its two amounts (valueB 0: it cannot be "
                           "offered in a selection), its flags and label number, its category, the key its "
                           "category reads, the number its description shows, its icon and its use kind.")])
