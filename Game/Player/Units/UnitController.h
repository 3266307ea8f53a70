#pragma once
// What a battle unit asks of its unit model: the model's kind (1 a character, 2 an enemy) and key,
// its level, hit points and skill points with their maxima, the combat totals, its slot skills and
// their values, the three stats skills scale with, its own stat bonus record, its skill countdown,
// its side and its battle flag. CharacterUnitModel and EnemyUnitModel implement it; a battle unit
// holds one as its controller.
//
//     Game::IUnitController* controller = unit->get_Controller();
//     controller->ChangeHp(false, -12.0f);          // the model clamps within 0 ... its maximum
//     bool enemySide = controller->GetTeam();
//
// The combat totals by model:
//
//     operation            character              enemy
//     GetHp / GetMaxHp     current / full stat A  life / max life
//     GetSp / GetMaxSp     current / full stat B  gauge / max gauge
//     GetAttack            derived 1              secondary 1
//     GetDefense           derived 2              secondary 2
//     GetMagicDefense      derived 3              secondary 3
//     GetStatusPower       derived 4              secondary 6
//     GetStatusResistance  derived 5              secondary 7
//     GetCriticalRate      derived 6              secondary 4
//     GetCriticalDamage    class stat             secondary 5
//
// The countdown, the action block and the battle flag are battle-time values of the model
// (UnitModel); the totals are recomputed from the model's rows and bonuses on each read, so
// RecalculateStats has nothing to do. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class SkillRecord;
class StatBlock;

class IUnitController : public System::Interface
{
public:
    virtual int32_t GetKind() const = 0;
    // The key the roster (kind 1) or the enemy manager (kind 2) stores the model under.
    virtual int64_t GetKey() = 0;
    virtual int32_t GetLevel() const = 0;
    virtual int32_t GetHp() = 0;
    virtual void SetHp(int32_t value) = 0;
    virtual int32_t GetSp() = 0;
    virtual void SetSp(int32_t value) = 0;
    virtual int32_t GetAttack() = 0;
    virtual int32_t GetDefense() = 0;
    virtual int32_t GetMaxHp() = 0;
    virtual int32_t GetMaxSp() = 0;
    virtual int32_t GetMagicDefense() = 0;
    virtual int32_t GetStatusPower() = 0;
    virtual int32_t GetStatusResistance() = 0;
    virtual int32_t GetCriticalRate() = 0;
    virtual int32_t GetCriticalDamage() = 0;
    virtual int32_t GetModelId() = 0;
    virtual int32_t GetSkillLevel(int32_t slot) = 0;
    // The slot's skill row (0 ... 3); null for an empty slot.
    virtual SkillRecord* GetSkill(int32_t slot) const = 0;
    // The level-scaled value of the slot's skill; value kind 1 is its power.
    virtual int32_t GetSkillValue(int32_t slot, int32_t valueKind) = 0;
    virtual int32_t GetScalingStat1() = 0;
    virtual int32_t GetScalingStat2() = 0;
    virtual int32_t GetSpeed() = 0;
    // 1 while the model may not act.
    virtual int32_t GetActionBlock() = 0;
    // The model follows its battle unit's cell.
    virtual void MoveTo(GridCell cell, bool save) = 0;
    virtual StatBlock* GetBonuses() = 0;
    virtual void AddBonuses(StatBlock* bonuses) = 0;
    virtual int32_t GetCountdown() = 0;
    virtual void SetCountdown(int32_t value) = 0;
    // Adds the amount (negative for damage) within 0 ... the maximum; with save the change is stored.
    virtual void ChangeHp(bool save, float amount) = 0;
    virtual void ChangeSp(bool save, float amount) = 0;
    // True for the enemy side.
    virtual bool GetTeam() = 0;
    virtual void SetBattleFlag(int32_t value) = 0;
    // True: the model's slots build no passive skill effect.
    virtual bool SuppressesPassiveSkills() = 0;
    virtual void RecalculateStats(bool save) = 0;
    virtual void RefreshModel() = 0;
    // The slot's skill is special (a unit whose current slot is special and that holds no entries
    // waits its turn out); the slot the unit's last skill use ran from.
    virtual bool IsSpecialSlot(int32_t slot) = 0;
    virtual void SetActiveSlot(int32_t slot) = 0;
    // The value of a numbered stat slot (9: the value change a unit takes as its turn ends a lost
    // play, 10: the value of the event it raises then); 0 for a slot the model does not carry.
    virtual int32_t GetStatSlot(int32_t slot) = 0;

    CV_INTERFACE(IUnitController, CV_METHODS(GetKind, GetKey, GetLevel, GetHp, SetHp, GetSp, SetSp, GetTeam));

protected:
    ~IUnitController() = default;
};
}  // namespace Game
