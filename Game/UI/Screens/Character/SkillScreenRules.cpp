/*
 * Works out what the skill popups show or refuse, without touching a widget: where the unit arrows
 * land, what an inheritance costs and whether it may go ahead, and which cost row and label belong
 * to a level. Nothing is kept between calls. A cost from ComputeInheritCost goes into
 * CheckInherit, while ViewOfLevel and RequirementText both ask RequirementShort, so the flag and
 * the label's colour agree.
 */
#include "Game/UI/Screens/Character/SkillScreenRules.h"

#include <cstdint>
#include <string>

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
    // An index outside the list counts as -1, from which forward gives 0 and back gives count - 1.
    int32_t j = step(index < -1 || index >= count ? -1 : index);
    // One extra step at most, so this cannot loop: with 3 units and the own one at 0, forward from
    // 2 gives 0, then 1.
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
SkillScreenRules::InheritRefusal SkillScreenRules::CheckInherit(const EquippedSlot (&equipped)[4], int32_t targetSlot,
                                                                int32_t activeSlot, int32_t skillId, int32_t level,
                                                                bool skillActive, const InheritCost& cost,
                                                                int64_t balance) noexcept
{
    bool held = false;
    for (const EquippedSlot& slot : equipped)
    {
        // Id 0 marks an empty slot and must not match a candidate.
        if (slot.skillId != 0 && slot.skillId == skillId)
        {
            held = true;
            if (slot.level >= level)
                return InheritRefusal::AlreadyLearnt;
        }
    }
    // Raising a skill that is already held adds no second active one, so held skills pass this
    // check.
    if (!held && skillActive)
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            if (i != targetSlot && equipped[i].skillId != 0 && equipped[i].active && targetSlot != activeSlot)
                return InheritRefusal::OneActiveSkill;
        }
    }
    if (!Affordable(balance, cost))
        return InheritRefusal::Shortage;
    return InheritRefusal::None;
}
SkillScreenRules::LevelCostView SkillScreenRules::ViewOfLevel(const std::vector<LevelCostRow>& rows, int32_t level,
                                                             int32_t skillPoints)
{
    LevelCostView view;
    view.currentLevel = level;
    // Stays at INT32_MAX, where adding 1 would overflow.
    view.nextLevel = level < INT32_MAX ? level + 1 : level;
    for (const LevelCostRow& row : rows)
    {
        if (row.level != level)
            continue;
        view.found = true;
        view.row = row;
        view.requirementShort = RequirementShort(skillPoints, row.need);
        break;
    }
    return view;
}

std::u16string SkillScreenRules::RequirementText(int32_t skillPoints, int32_t need)
{
    // to_string yields only ASCII digits and a minus sign, so widening char by char is enough.
    auto number = [](int32_t v) {
        std::string digits = std::to_string(v);
        return std::u16string(digits.begin(), digits.end());
    };
    std::u16string text = RequirementShort(skillPoints, need) ? kShortColour : kEnoughColour;
    text += number(skillPoints);
    text += kRequirementSeparator;
    text += number(need);
    return text;
}
} // namespace Game
