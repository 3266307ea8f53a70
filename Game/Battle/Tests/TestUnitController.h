/*
 * Backs both unit interfaces with one set of plain fields, read afresh on every call, so a test
 * can change a value between two steps and the next query sees it. Setters store what they are
 * given, while `ChangeHp` and `ChangeSp` clamp; only the hit point changes leave a list behind.
 * Nothing is derived: adding bonuses or recalculating leaves the attack, defence and other stats
 * as the test set them.
 */
#pragma once
// A unit model for the battle's tests: every answer a field the test sets; hit point and skill
// point changes clamp within 0 ... the maximum and are recorded in order. Every slot holds `skill`
// at `level` 1 unless `slotSkills` and `slotLevels` give each slot its own; the skill formulas'
// three stats are the attack, the defence and the speed.
#include <cstdint>

#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/BattleController.h"
#include "Game/Player/Units/UnitController.h"
#include "Kits/Corvic/Collections.h"

namespace GameTests
{
class TestUnitController final : public System::Object, public Game::IUnitController, public Game::IBattleController
{
public:
    int32_t kind = 1;
    int64_t key = 0;
    // The maxima start at 0, and the clamp uses them: with `maxSp` still 0, a gain of 5 skill
    // points ends at 0. Set the maximum before testing a gain.
    int32_t level = 1, hp = 0, maxHp = 0, sp = 0, maxSp = 0;
    int32_t attack = 0, defense = 0, magicDefense = 0, statusPower = 0, statusResistance = 0, criticalRate = 0,
            criticalDamage = 0;
    int32_t skillValue = 0, speed = 0, countdown = 0, actionBlock = 0, battleFlag = 0;
    // The special slot (-1 none), the slot recorded as active (-1 none) and stat slots 9 and 10.
    int32_t specialSlot = -1, activeSlot = -1, statSlot9 = 0, statSlot10 = 0;
    bool team = false;
    Game::SkillRecord* skill = nullptr;
    cv::Array<Game::SkillRecord*>* slotSkills = nullptr;
    cv::Array<int32_t>* slotLevels = nullptr;
    // Replaced by a sum in `AddBonuses`, so ask `GetBonuses` again after adding instead of holding
    // on to an earlier pointer.
    Game::StatBlock* bonuses = nullptr;
    cv::List<float>* hpChanges = nullptr;
    // How often bonuses were added and the stats recomputed.
    int32_t bonusesAdded = 0, recalculations = 0;

    TestUnitController() : bonuses(cv::New<Game::StatBlock>()), hpChanges(cv::New<cv::List<float>>()) {}
    // Takes `hp` as given, without clamping it to `maxHp`; fields not passed here keep their
    // defaults, so skill points and stats are 0 and the level is 1.
    static TestUnitController* Make(int32_t kind, int64_t key, int32_t hp, int32_t maxHp)
    {
        auto* made = cv::New<TestUnitController>();
        made->kind = kind, made->key = key, made->hp = hp, made->maxHp = maxHp;
        return made;
    }

    int32_t GetKind() const override { return kind; }
    int64_t GetKey() override { return key; }
    int32_t GetLevel() const override { return level; }
    int32_t GetHp() override { return hp; }
    void SetHp(int32_t value) override { hp = value; }
    int32_t GetSp() override { return sp; }
    void SetSp(int32_t value) override { sp = value; }
    int32_t GetAttack() override { return attack; }
    int32_t GetDefense() override { return defense; }
    int32_t GetMaxHp() override { return maxHp; }
    int32_t GetMaxSp() override { return maxSp; }
    int32_t GetMagicDefense() override { return magicDefense; }
    int32_t GetStatusPower() override { return statusPower; }
    int32_t GetStatusResistance() override { return statusResistance; }
    int32_t GetCriticalRate() override { return criticalRate; }
    int32_t GetCriticalDamage() override { return criticalDamage; }
    // Narrowed to 32 bits, so two keys that differ only in their upper half give the same model
    // id.
    int32_t GetModelId() override { return int32_t(key); }
    int32_t GetSkillLevel(int32_t slot) override
    {
        // A slot outside the array falls back to level 1: with levels {3, 5}, slot 1 gives 5 and
        // slot 2 gives 1.
        return slotLevels != nullptr && slot >= 0 && slot < slotLevels->Length() ? (*slotLevels)[slot] : 1;
    }
    Game::SkillRecord* GetSkill(int32_t slot) const override
    {
        if (slotSkills == nullptr)
            return skill;
        // Once `slotSkills` is set, the shared `skill` is no longer consulted, and a slot outside
        // the array has no skill (null), though it still reports a level.
        return slot >= 0 && slot < slotSkills->Length() ? (*slotSkills)[slot] : nullptr;
    }
    int32_t GetSkillValue(int32_t, int32_t) override { return skillValue; }
    // Shares its field with `GetAttack` and `GetStatA`, so setting `attack` moves all three
    // together.
    int32_t GetScalingStat1() override { return attack; }
    int32_t GetScalingStat2() override { return defense; }
    int32_t GetSpeed() override { return speed; }
    int32_t GetActionBlock() override { return actionBlock; }
    void MoveTo(Game::GridCell, bool) override {}
    Game::StatBlock* GetBonuses() override { return bonuses; }
    void AddBonuses(Game::StatBlock* block) override
    {
        ++bonusesAdded;
        bonuses = Game::StatBlock::Sum(bonuses, block);
    }
    int32_t GetCountdown() override { return countdown; }
    void SetCountdown(int32_t value) override { countdown = value; }
    void ChangeHp(bool, float amount) override
    {
        // The requested amount is recorded before clamping: at 30 hit points, a change of -50 is
        // listed as -50 although only 30 are lost.
        hpChanges->Add(amount);
        // The cast drops the fraction towards zero, so -7.9 takes 7 points. The sum is made in 64
        // bits so that a large gain reaches the clamp instead of overflowing.
        const int64_t next = int64_t(hp) + int64_t(amount);
        hp = next < 0 ? 0 : next > maxHp ? maxHp : int32_t(next);
    }
    void ChangeSp(bool, float amount) override
    {
        const int64_t next = int64_t(sp) + int64_t(amount);
        sp = next < 0 ? 0 : next > maxSp ? maxSp : int32_t(next);
    }
    bool GetTeam() override { return team; }
    void SetBattleFlag(int32_t value) override { battleFlag = value; }
    bool SuppressesPassiveSkills() override { return false; }
    void RecalculateStats(bool) override { ++recalculations; }
    void RefreshModel() override {}
    // The check for a negative slot keeps -1 from matching a `specialSlot` of -1, which means
    // there is none.
    bool IsSpecialSlot(int32_t slot) override { return slot >= 0 && slot == specialSlot; }
    void SetActiveSlot(int32_t slot) override { activeSlot = slot; }
    int32_t GetStatSlot(int32_t slot) override { return slot == 9 ? statSlot9 : slot == 10 ? statSlot10 : 0; }
    int32_t GetStatA() override { return attack; }
    int32_t GetStatB() override { return defense; }
    int32_t GetStatC() override { return speed; }
    System::Object* CvObject() noexcept override { return this; }

    CV_CLASS(TestUnitController, System::Object, CV_INTERFACES(Game::IUnitController, Game::IBattleController),
             CV_NONSERIALIZED(kind, key, level, hp, maxHp, sp, maxSp, attack, defense, magicDefense, statusPower,
                              statusResistance, criticalRate, criticalDamage, skillValue, speed, countdown, actionBlock,
                              battleFlag, team, skill, slotSkills, slotLevels, bonuses, hpChanges, bonusesAdded, recalculations,
                              specialSlot, activeSlot, statSlot9, statSlot10));
};
}  // namespace GameTests
