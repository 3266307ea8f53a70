#pragma once
// The stat formulas of the unit models that read the character parameters.
//
// GrowStat(base, level, extra) = trunc((r * (level - 1) + 1) * base) + trunc(f * extra), in single
// precision, r and f the parameter-store values of the first class stat's growth rate and extra
// factor (CharacterParameterTable rows 1 and 2, defaults 1 and 1); GrowStatB the same with the
// second class stat's (rows 3 and 4). Each product saturates at the ends of 32 bits, and so does
// the sum.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class ModelTable;

class StatFormula final : public System::Object
{
public:
    // The store may be given when the caller holds it (null: the singleton).
    static int32_t GrowStat(int32_t base, int32_t level, int32_t extra, ModelTable* store = nullptr);
    static int32_t GrowStatB(int32_t base, int32_t level, int32_t extra, ModelTable* store = nullptr);
    CV_CLASS(StatFormula, System::Object);
};
}  // namespace Game
