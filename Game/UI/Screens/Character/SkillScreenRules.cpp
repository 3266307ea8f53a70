#include "Game/UI/Screens/Character/SkillScreenRules.h"

#include <cstdint>

#include "Game/Common/Conversions.h"

namespace Game
{
int32_t SkillScreenRules::StepUnit(int32_t index, int32_t count, bool forward, const std::vector<bool>& isOwn)
{
    if (count <= 0)
        return -1;
    auto step = [count, forward](int32_t i) {
        if (forward)
            return i + 1 >= count ? 0 : i + 1;
        return i - 1 < 0 ? count - 1 : i - 1;
    };
    int32_t j = step(index < -1 || index >= count ? -1 : index);
    if (j < static_cast<int32_t>(isOwn.size()) && isOwn[static_cast<size_t>(j)])
        j = step(j);
    return j;
}

SkillScreenRules::InheritCost SkillScreenRules::ComputeInheritCost(double perLevel, int32_t level) noexcept
{
    InheritCost cost;
    double product = perLevel * static_cast<double>(level);
    // TruncToInt32 gives INT32_MIN for anything outside the range (NaN included).
    int32_t amount = TruncToInt32(product);
    if (amount == INT32_MIN || amount < 0)
        return cost;
    cost.valid = true;
    cost.amount = amount;
    return cost;
}
} // namespace Game
