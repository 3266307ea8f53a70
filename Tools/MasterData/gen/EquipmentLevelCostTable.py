"""The 22 equipment level costs (250001-250022): the equipment detail screen's operation at each
equipment level, priced in units of one material by the piece's rarity and in the first currency.
Levels 1 and 5 do not offer the operation (all zeros); level 10k (k = 1-20) costs 1000k and
1 + (2k + r) // 5 units at rarity r, so the counts grow with the level and the rarity."""
from rows import write

rows = [(1, [0] * 5, 0), (5, [0] * 5, 0)]
rows += [(10 * k, [1 + (2 * k + r) // 5 for r in range(1, 6)], 1000 * k) for k in range(1, 21)]

TELLING = {250003: (10, [1, 1, 2, 2, 2], 1000), 250004: (20, [2] * 5, 2000), 250009: (70, [4] * 5, 7000),
           250014: (120, [6] * 5, 12000), 250019: (170, [8] * 5, 17000), 250021: (190, [8, 9, 9, 9, 9], 19000),
           250022: (200, [9, 9, 9, 9, 10], 20000)}
for row_id, row in TELLING.items():
    if rows[row_id - 250001] != row:
        raise SystemExit("EquipmentLevelCostTable: row %d is %r, not %r" % (row_id, rows[row_id - 250001], row))

header = ["id:i32", "no:i32", "key:text", "equipmentLevel:i32"]
header += ["materialCountRarity%d:i32" % r for r in range(1, 6)] + ["currencyCost:i32"]
write("Items", "EquipmentLevelCostTable", "EquipmentLevelCostRecord", header,
      [[250000 + no, no, "equip_level_cost_%03d" % level, level] + counts + [cost]
       for no, (level, counts, cost) in enumerate(rows, 1)],
      comment="The equipment operation's price per equipment level: material units by rarity 1-5, then\n"
              "the first currency (0 at levels 1 and 5, which do not offer the operation).",
      directives=["extras table"],
      docs=[("EquipmentLevelCostRecord", "The price, at one equipment level, of the equipment detail screen's "
                                         "operation on a piece: units of its one material by the piece's "
                                         "rarity (1-5) and the first currency's amount (0 or less: the "
                                         "operation is not offered at the level).")])
