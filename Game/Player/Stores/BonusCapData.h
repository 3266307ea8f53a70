#pragma once
// The cap of the result bonus, in percent of the base value: the model-table value kCapKey (0 when
// missing). Least form over the model table until the bonus records' own cap is stored.
//
//     const int32_t cap = Game::BonusCapData::GetCapPercent();
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
class BonusCapData final
{
public:
    static constexpr const char16_t kCapKey[] = u"result_bonus_cap_percent";
    static int32_t GetCapPercent();
};
}  // namespace Game
