/*
 * Keeps one running sum per statistic kind: the row's stat text picks the slot, and the row's
 * value at the level is added to it.
 */
#include "Game/Server/Records/PlacedObjectData.h"

#include <algorithm>

#include "Game/Data/Master/ExternalTables.h"

namespace Game
{
void StatBonusTotals::Reset()
{
    for (int32_t& total : *totals)
        total = 0;
}

bool StatBonusTotals::Add(SceneObjectRecord* row, int32_t level)
{
    if (row == nullptr || level < 1)
        return false;
    const int32_t kind = SceneObjectTable::StatCode(row->statKey);
    if (kind == 0)
        return false;
    int32_t& total = (*totals)[kind - 1];
    // Summed in 64 bits, so 2147483647 plus 5 clamps to 2147483647.
    const int64_t sum = int64_t(total) + SceneObjectTable::ValueAt(row, level);
    total = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    return true;
}
}  // namespace Game
