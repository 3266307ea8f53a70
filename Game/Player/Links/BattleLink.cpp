/*
 * Passes calls from the player's models up to the battle layer through one file-local table of
 * function pointers. Set fills the table, and each static method then checks its own pointer and
 * either forwards its arguments unchanged or returns a neutral result. The pointers are tested one
 * by one, so a partly filled table works for the entries it has.
 */
#include "Game/Player/Links/BattleLink.h"

namespace Game
{
namespace
{
// Function pointers set once at registration: plain static storage.
BattleLink installedBattleLink;
}  // namespace

// Copies the whole struct, so the caller's may be a temporary. A second call replaces every entry,
// and a pointer left null there switches off the one set before.
void BattleLink::Set(const BattleLink& link) { installedBattleLink = link; }

// A 0 can be a real result or mean that no function is set; the caller can't tell which.
float BattleLink::EffectValue(IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block)
{
    return installedBattleLink.effectValue != nullptr ? installedBattleLink.effectValue(unit, skill, level, block) : 0;
}

int32_t BattleLink::EffectValueInt(IBattleController* unit, SkillRecord* skill, int32_t level, int32_t block)
{
    return installedBattleLink.effectValueInt != nullptr ? installedBattleLink.effectValueInt(unit, skill, level, block)
                                                         : 0;
}

int32_t BattleLink::BaseValue(SkillRecord* skill, int32_t level, int32_t block)
{
    return installedBattleLink.baseValue != nullptr ? installedBattleLink.baseValue(skill, level, block) : 0;
}

int32_t BattleLink::KindByName(SkillRecord* skill)
{
    return installedBattleLink.kindByName != nullptr ? installedBattleLink.kindByName(skill) : 0;
}

void BattleLink::Apply(SkillRecord* skill, UnitModel* unit, int32_t level)
{
    if (installedBattleLink.apply != nullptr)
        installedBattleLink.apply(skill, unit, level);
}

void BattleLink::ApplyPartySkill(SkillRecord* skill, CharacterUnitModel* model, int32_t level)
{
    if (installedBattleLink.applyPartySkill != nullptr)
        installedBattleLink.applyPartySkill(skill, model, level);
}

void BattleLink::ApplySelfSkill(SkillRecord* skill, CharacterUnitModel* model, int32_t level)
{
    if (installedBattleLink.applySelfSkill != nullptr)
        installedBattleLink.applySelfSkill(skill, model, level);
}

void BattleLink::ResetBonusSets()
{
    if (installedBattleLink.resetBonusSets != nullptr)
        installedBattleLink.resetBonusSets();
}

// The array reference accepts only arrays of exactly five pointers. With no function set the array
// isn't written, so the caller must go by the returned 0 before reading an entry.
int32_t BattleLink::BonusSetsOf(CharacterUnitModel* unit, StatBlock* (&sets)[5], int32_t element)
{
    return installedBattleLink.bonusSetsOf != nullptr ? installedBattleLink.bonusSetsOf(unit, sets, element) : 0;
}

bool BattleLink::RefreshBattleUnit(int64_t unitKey)
{
    // The null test comes first and short-circuits the call, so an unset function reads the same
    // as a unit in no battle.
    return installedBattleLink.refreshBattleUnit != nullptr && installedBattleLink.refreshBattleUnit(unitKey);
}

bool BattleLink::RestoreUnit(int64_t unitKey, bool valueA, int32_t amount)
{
    return installedBattleLink.restoreUnit != nullptr && installedBattleLink.restoreUnit(unitKey, valueA, amount);
}

void BattleLink::RestorePercentA(int32_t percent)
{
    if (installedBattleLink.restorePercentA != nullptr)
        installedBattleLink.restorePercentA(percent);
}

void BattleLink::RestorePercentB(int32_t percent)
{
    if (installedBattleLink.restorePercentB != nullptr)
        installedBattleLink.restorePercentB(percent);
}

void BattleLink::ClearBattleUnits()
{
    if (installedBattleLink.clearBattleUnits != nullptr)
        installedBattleLink.clearBattleUnits();
}
}  // namespace Game
