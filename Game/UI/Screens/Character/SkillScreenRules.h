#pragma once
// The skill screens' rules that need no widgets: the unit arrows of the skill list (wrap at both
// ends, skip the player's own character, ignored by a unit whose data property 2 is not 0), the
// requirement colour of a level-up (skill points below the cost row's need draw the shortage
// colour) and the inheritance cost (cost per level times the level, truncated; a product outside
// the currency range refuses, and a balance equal to the cost is enough).
//
//     int32_t j = SkillScreenRules::StepUnit(i, count, true, isOwn);   // -1: stay
//     SkillScreenRules::InheritCost cost = SkillScreenRules::ComputeInheritCost(2000.0, 3);
//
// Pure functions; any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace Game
{
struct SkillScreenRules final
{
    // The next (forward) or previous index of a unit list of `count` entries from `index` (−1 when
    // the unit is not in the list), wrapping at both ends; an entry marked in `isOwn` (the
    // player's own character) is stepped over once more the same way. −1 for an empty list.
    static int32_t StepUnit(int32_t index, int32_t count, bool forward, const std::vector<bool>& isOwn);

    // Whether the unit arrows move: only for a unit whose data property 2 is 0.
    static bool ArrowsMove(int32_t unitProperty2) noexcept { return unitProperty2 == 0; }

    // Whether a level-up's requirement draws the shortage colour: the unit's skill points
    // (data property 15) below the cost row's need.
    static bool RequirementShort(int32_t skillPoints, int32_t need) noexcept { return skillPoints < need; }

    struct InheritCost
    {
        // False when the product lies outside the currency range (NaN included): the
        // inheritance refuses with the shortage message.
        bool valid = false;
        int32_t amount = 0;
    };
    // perLevel × level through TruncToInt32; a negative product is invalid as well.
    static InheritCost ComputeInheritCost(double perLevel, int32_t level) noexcept;

    // Whether the cost draws the affordable (green) colour: a balance at least the cost.
    static bool Affordable(int64_t balance, const InheritCost& cost) noexcept
    {
        return cost.valid && balance >= cost.amount;
    }

    // The candidate slots of an inheritance into `targetSlot`: slot 0 alone for the class skill,
    // slots 1 to 3 for the others.
    static int32_t FirstCandidateSlot(int32_t targetSlot) noexcept { return targetSlot == 0 ? 0 : 1; }
    static int32_t LastCandidateSlot(int32_t targetSlot) noexcept { return targetSlot == 0 ? 0 : 3; }

    // What the own character holds in its four slots: the skill id (0 for none), its level and
    // whether it is of the active kind (value1 of 1).
    struct EquippedSlot
    {
        int32_t skillId = 0;
        int32_t level = 0;
        bool active = false;
    };
    enum class InheritRefusal
    {
        None,
        AlreadyLearnt,   // the skill is held at the candidate's level or higher
        OneActiveSkill,  // an active-kind skill is held in another slot than the target
        Shortage,        // the cost is out of range or above the balance
    };
    // The client checks of a chosen candidate, in order. A held skill at a lower level goes on to
    // the cost check; an active-kind candidate may replace the active skill in that skill's own
    // slot (`activeSlot`, the unit's active skill slot).
    static InheritRefusal CheckInherit(const EquippedSlot (&equipped)[4], int32_t targetSlot, int32_t activeSlot,
                                       int32_t skillId, int32_t level, bool skillActive, const InheritCost& cost,
                                       int64_t balance) noexcept;

    // One row of the level cost table as the skill list reads it.
    struct LevelCostRow
    {
        int32_t level = 0;
        int32_t need = 0;  // skill points (unit data property 15) a level-up needs
        int32_t cost = 0;  // currency of reward kind 1
        int32_t rate = 0;  // shown only: the server decides the outcome
    };
    // What the skill list shows of a slot at `level`: the first row of that level in row order
    // (found false when none), whether the requirement draws the shortage colour, and the levels
    // of the two level rows (the current one and the next, also past the top level).
    struct LevelCostView
    {
        bool found = false;
        LevelCostRow row;
        bool requirementShort = false;
        int32_t currentLevel = 0;
        int32_t nextLevel = 0;
    };
    static LevelCostView ViewOfLevel(const std::vector<LevelCostRow>& rows, int32_t level, int32_t skillPoints);

    // The requirement label: the colour prefix (shortage or enough), the points, the separator
    // and the need.
    static constexpr char16_t kShortColour[] = u"[ff5050]";
    static constexpr char16_t kEnoughColour[] = u"[ffffff]";
    static constexpr char16_t kRequirementSeparator[] = u" / ";
    static std::u16string RequirementText(int32_t skillPoints, int32_t need);
};
} // namespace Game
