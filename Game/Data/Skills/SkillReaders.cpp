// The lookups that the unit models and skill panels make of the skill tables.
#include "Game/Data/Master/ExternalTables.h"

namespace Game
{
SkillLevelCostRecord* SkillLevelCostTable::FindLevel(int32_t level)
{
    return Find([level](SkillLevelCostRecord* r) { return r->level == level; });
}

SkillLevelCostTable::Raise SkillLevelCostTable::CheckRaise(int32_t level, int32_t cap, int32_t levelUpCounter)
{
    SkillLevelCostRecord* row = level < cap ? FindLevel(level) : nullptr;
    if (row == nullptr)
        return Raise::AtCap;
    return levelUpCounter >= row->requiredLevelUps ? Raise::Allowed : Raise::NeedsLevelUps;
}
}  // namespace Game
