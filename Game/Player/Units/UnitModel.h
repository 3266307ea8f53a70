#pragma once
// The common base of the units a battle can hold: character units (kind 1, CharacterUnitModel)
// and enemy units (kind 2), each a battle unit's controller (IUnitController). It keeps the
// unit's key, its own stat bonus set (51 floats, made all-zero by Init), the battle side's three
// parameter adjustments, the skill ids and rows of the four slots, the unit's data and
// extra-state records and its character row, and the battle-time values a battle unit keeps in it
// (skill countdown, action block, battle flag).
//
//     unit->Init(unit->GetUnitKey());   // a relink: the key again and a fresh all-zero bonus set
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/UnitController.h"
#include "Game/Player/Units/UnitExtraState.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{

class UnitModel : public System::Object, public IUnitController
{
public:
    static constexpr int32_t kCharacterKind = 1;
    static constexpr int32_t kEnemyKind = 2;
    static constexpr int32_t kSlotCount = 4;

    int32_t kind = 0;
    int64_t unitKey = 0;
    StatBlock* bonuses = nullptr;
    int32_t battleAdjust1 = 0, battleAdjust2 = 0, battleAdjust3 = 0;
    cv::List<int32_t>* skillIds = nullptr;
    // The skill row of each slot, null where the slot's id is 0.
    cv::Array<SkillRecord*>* skills = nullptr;
    bool baseFlag = false;
    UserUnitData* data = nullptr;
    UnitExtraState* extraState = nullptr;
    // The character row (the master row) of the unit.
    CharacterRecord* character = nullptr;
    // Battle-time values a battle unit keeps in its model: the turns until the active skill is
    // ready, the block on acting (1: the model may not act) and the flag its side passes in.
    int32_t skillCountdown = 0;
    int32_t actionBlock = 0;
    int32_t battleFlag = 0;

    UnitModel() = default;
    // A new empty skill id list and four-slot row array, the kind, then Init (key).
    UnitModel(int32_t unitKind, int64_t key);

    // The key, a fresh all-zero bonus set and a cleared base flag.
    void Init(int64_t key);

    int32_t get_Kind() const { return kind; }
    void set_Kind(int32_t value) { kind = value; }
    StatBlock* get_Bonuses() const { return bonuses; }
    void set_Bonuses(StatBlock* value) { bonuses = value; }
    bool get_BaseFlag() const { return baseFlag; }
    void set_BaseFlag(bool value) { baseFlag = value; }
    bool get_IsBase() const { return baseFlag; }
    void set_IsBase(bool value) { baseFlag = value; }
    UserUnitData* get_UnitData() const { return data; }
    UnitExtraState* get_ExtraState() const { return extraState; }
    CharacterRecord* get_Master() const { return character; }
    void set_Master(CharacterRecord* value) { character = value; }
    // The unit's own flag: for a character unit, whether it is another player's (remote) unit.
    virtual bool get_Flag() const { return false; }

    // The controller's operations every model answers alike; each model answers the rest.
    int64_t GetKey() override { return unitKey; }
    int32_t GetCountdown() override { return skillCountdown; }
    void SetCountdown(int32_t value) override { skillCountdown = value; }
    int32_t GetActionBlock() override { return actionBlock; }
    void SetBattleFlag(int32_t value) override { battleFlag = value; }
    bool SuppressesPassiveSkills() override { return false; }
    // The totals are recomputed on every read.
    void RecalculateStats(bool) override {}
    // The special slot (-1: none) and the active slot are battle-time values as well; the models'
    // rows carry no numbered stat slots yet, so each reads 0.
    int32_t specialSlot = -1;
    int32_t activeSlot = -1;
    bool IsSpecialSlot(int32_t slot) override { return slot >= 0 && slot == specialSlot; }
    void SetActiveSlot(int32_t slot) override { activeSlot = slot; }
    int32_t GetStatSlot(int32_t) override { return 0; }
    System::Object* CvObject() noexcept override { return this; }

    CV_CLASS(UnitModel, System::Object, CV_INTERFACES(IUnitController),
             CV_NONSERIALIZED(kind, unitKey, bonuses, battleAdjust1, battleAdjust2, battleAdjust3, skillIds, skills,
                              baseFlag, data, extraState, character, skillCountdown, actionBlock, battleFlag, specialSlot,
                              activeSlot));
};
}  // namespace Game
