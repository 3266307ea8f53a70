"""200 skill levels; the amount of the second reward kind rises by 100 every 50 levels."""
from rows import write

write("Skills", "SkillLevelTable", "SkillLevelRecord",
      ["id:i32", "no:i32", "level:i32", "currencyKey:text", "note:text", "amount:i32"],
      [[303000 + n, n, n, "$kKindGem", "", 50 + 100 * (n // 50)] for n in range(1, 201)],
      docs=[("SkillLevelRecord", "A skill level with its amount of the second reward kind. No registry "
                                 "property holds the table.")])
