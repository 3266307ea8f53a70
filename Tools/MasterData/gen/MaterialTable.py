"""The 118 materials a player holds in stock, by category (M1-M20), with their amounts, caps,
description values and icons. Rows the system tables name keep their keys; the 82 category-M4
rows are the board nodes' materials; the two M20 rows are the timer boost's items, named by the
duration tiers' item keys (System/Rows/DurationTierTable.tsv), their values the tiers' durations."""
from MaterialKeys import node_material_id, node_material_key
from rows import write

NAMED = {220001: "$kMat220001", 220002: "$kMat220002", 220003: "$kMat220003", 220004: "$kMat220004",
         220005: "$kMat220005", 220006: "$kMat220006", 220007: "$kMat220007", 220008: "$kMat220008",
         220009: "$kMat220009", 220073: "$kMat220073", 220074: "$kMat220074", 220075: "$kMat220075",
         220076: "$kMat220076", 220097: "$kMat220097", 220098: "$kMat220098", 220099: "$kMat220099",
         220100: "$kMat220100", 220101: "$kMat220101", 220102: "$kMat220102", 220107: "$kMat220107",
         220109: "$kMat220109", 220110: "$kMat220110", 220112: "$kMat220112", 220113: "$kMat220113"}
for k in range(82):
    NAMED[node_material_id(k)] = node_material_key(k)
NAMED[220117] = "item_clock_s"
NAMED[220118] = "item_clock_m"
MAX = 999999
# (first id, last id, category number, values, seconds)
LAYOUT = [(220001, 220005, 1, [400, 800, 1600, 3200, 6400], [0]), (220006, 220008, 2, [15000], [0]),
          (220009, 220009, 3, [10000], [0]), (220010, 220072, 4, [MAX], [1]), (220073, 220076, 5, [MAX], [1, 2, 3, 4]),
          (220077, 220095, 4, [MAX], [1]), (220096, 220096, 6, [1], [1]), (220097, 220097, 7, [200], [30]),
          (220098, 220102, 8, [400, 800, 1600, 3200, 6400], [3600]), (220103, 220103, 9, [MAX], [3]),
          (220104, 220104, 10, [MAX], [1]), (220105, 220105, 11, [MAX], [1]), (220106, 220106, 12, [MAX], [1]),
          (220107, 220107, 13, [MAX], [1]), (220108, 220108, 14, [MAX], [1]), (220109, 220110, 15, [MAX], [1, 10]),
          (220111, 220111, 16, [MAX], [1]), (220112, 220113, 17, [MAX], [1, 10]), (220114, 220114, 18, [MAX], [1]),
          (220115, 220116, 19, [MAX], [1]), (220117, 220118, 20, [MAX], [14400, 57600])]
# Row 220103 shows the icon of item 203016.
ITEM_203016_ICON = "$kItem203016"
rows = []
for first, last, category, values, seconds in LAYOUT:
    for i, mid in enumerate(range(first, last + 1)):
        value = values[i] if len(values) > 1 else values[0]
        count = value // 50 if value not in (1, MAX) else 1
        key = NAMED.get(mid, "mat_%d" % mid)
        display = key if category in (5, 6) else ITEM_203016_ICON if mid == 220103 else "icon_" + key.lstrip("$")
        rows.append([mid, mid - 220000, key, value, count, 0, MAX, 0, "material_cat_%02d" % category, "$kBlankKey",
                     seconds[i] if len(seconds) > 1 else seconds[0], display, "$kKindMaterial"])
assert len(rows) == 118 and [r[0] for r in rows] == list(range(220001, 220119))
assert len({r[2] for r in rows}) == 118 and len({r[11] for r in rows}) == 118
assert sum(1 for r in rows if r[8] == "material_cat_04") == 82
write("Items", "MaterialTable", "MaterialRecord",
      ["id:i32", "no:i32", "nameKey:text", "value:i32", "count:i32", "flag:i32", "maxStack:i32", "flag2:i32",
       "categoryKey:text", "key2:text", "seconds:i32", "displayKey:text", "key3:text"], rows,
      directives=["extras table"],
      docs=[("MaterialRecord", "A material held in stock: its key, two amounts, the cap of the held count, its "
                               "category, the value its description shows and its icon.")])
