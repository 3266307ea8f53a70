#pragma once
// The base of the battle unit's collaborators (BattleUnitStats, BattleUnitSkills): the reference
// back to the unit that owns them and whose fields they work on. A collaborator is a member of its
// unit: it is neither copied nor moved, and it holds no managed reference of its own (what it
// works on is the unit's fields, which the unit's managed object keeps and registers).
namespace Game
{
class BattleUnit;

class BattleUnitPart
{
public:
    BattleUnitPart(const BattleUnitPart&) = delete;
    BattleUnitPart& operator=(const BattleUnitPart&) = delete;

protected:
    explicit BattleUnitPart(BattleUnit& owner) : unit(owner) {}
    ~BattleUnitPart() = default;

    BattleUnit& unit;
};
}  // namespace Game
