#include "Game/Server/StatFormula.h"

#include "Game/Common/Conversions.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Server/ModelTable.h"

namespace Game
{
namespace
{
int32_t Grow(const System::String* growthName, const System::String* factorName, int32_t base, int32_t level,
             int32_t extra)
{
    ModelTable* store = ModelTable::get_Instance();
    const float r = store->GetFloat(RowText(growthName), 1.0f);
    const float f = store->GetFloat(RowText(factorName), 1.0f);
    const float grown = (r * static_cast<float>(level - 1) + 1.0f) * static_cast<float>(base);
    return SaturateToInt32(int64_t(ClampToInt32(grown)) + ClampToInt32(f * static_cast<float>(extra)));
}
}  // namespace

int32_t StatFormula::GrowStat(int32_t base, int32_t level, int32_t extra)
{
    return Grow(&MasterTexts::kParamClassStat1Growth, &MasterTexts::kParamClassStat1Factor, base, level, extra);
}

int32_t StatFormula::GrowStatB(int32_t base, int32_t level, int32_t extra)
{
    return Grow(&MasterTexts::kParamClassStat2Growth, &MasterTexts::kParamClassStat2Factor, base, level, extra);
}
}  // namespace Game
