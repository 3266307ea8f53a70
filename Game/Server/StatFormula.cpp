/*
 * Works out two grown stats for a unit; both public functions share Grow and differ only in the
 * pair of tunables they pass, each with a default of 1.
 */
#include "Game/Server/StatFormula.h"

#include "Game/Common/Conversions.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Server/ModelTable.h"

namespace Game
{
namespace
{
TunableFloat gGrowthA(&MasterTexts::kParamClassStat1Growth, 1.0f), gFactorA(&MasterTexts::kParamClassStat1Factor, 1.0f);
TunableFloat gGrowthB(&MasterTexts::kParamClassStat2Growth, 1.0f), gFactorB(&MasterTexts::kParamClassStat2Factor, 1.0f);

int32_t Grow(TunableFloat& growth, TunableFloat& factor, int32_t base, int32_t level, int32_t extra, ModelTable* store)
{
    if (store == nullptr)
        store = ModelTable::get_Instance();
    const float r = growth.Get(store);
    const float f = factor.Get(store);
    // Level 1 leaves the base unchanged. With r 0.5, base 100 and level 5 the result is (0.5 * 4 +
    // 1) * 100 = 300.
    const float grown = (r * static_cast<float>(level - 1) + 1.0f) * static_cast<float>(base);
    // Each part is clamped first and the sum is made in 64 bits, so 2147483647 + 20 saturates
    // instead of overflowing.
    return SaturateToInt32(int64_t(ClampToInt32(grown)) + ClampToInt32(f * static_cast<float>(extra)));
}
}  // namespace

int32_t StatFormula::GrowStat(int32_t base, int32_t level, int32_t extra, ModelTable* store)
{
    return Grow(gGrowthA, gFactorA, base, level, extra, store);
}

int32_t StatFormula::GrowStatB(int32_t base, int32_t level, int32_t extra, ModelTable* store)
{
    return Grow(gGrowthB, gFactorB, base, level, extra, store);
}
}  // namespace Game
