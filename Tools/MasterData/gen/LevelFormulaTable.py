"""The feed value of a unit by level and band: band b of level n gives b*b*n + 125*2**b."""
from rows import write

rows = [[106000 + n, n, n] + [b * b * n + 125 * 2 ** b for b in range(1, 6)] for n in range(1, 201)]
write("Characters", "LevelFormulaTable", "LevelFormulaRecord",
      ["id:i32", "no:i32", "level:i32"] + ["value%d:i32" % b for b in range(1, 6)], rows,
      directives=["extras table"],
      docs=[("LevelFormulaRecord", "The feed value of a unit of the level, one column per level band 1 to 5.")])
