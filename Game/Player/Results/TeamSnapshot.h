#pragma once
// Another player's team as the server describes it, or a made-up one with a random name when there
// is no such player: identity and display texts, the units in slot order, the equipment they wear,
// per-unit value lists and stat bonuses at three levels (every unit, one of four slots, and keyed
// sets for an element code 2 to 4 or a class id). The weekly event builds it; the unit models ask
// it for each unit's bonus, values and worn pieces.
//
//     TeamSnapshot* team = TeamSnapshot::CreateRandom(0);   // fresh id of kind 0, random name
//     team->get_Units()->Add(unit);
//     team->AddSlotBonusByCharacter(unit->characterId, 12, 50.0f);
//     StatBlock* bonus = team->GetUnitBonus(0);              // total + slot 0 + element + class
//
// Stat codes are the bonus kinds (StatBlock::ElementOfKind); a code that selects no element adds
// nothing. The random name is FlowLink::MakeRandomName of 3 to 7 pieces (the empty text while the
// flow is not linked). Main thread only.
#include <cstdint>

#include "Game/Data/Model/StatBlock.h"
#include "Game/Server/Records/PossessionRecords.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class TeamUnitEntry final : public System::Object
{
public:
    int64_t unitId = 0;
    cv::List<int32_t>* values = nullptr;
    CV_CLASS(TeamUnitEntry, System::Object, CV_SERIALIZED(unitId, values));
};

class TeamSnapshot final : public System::Object
{
public:
    static constexpr int32_t kSlotCount = 4;
    // The kind of the unique ids of made-up teams.
    static constexpr int32_t kIdKind = 0;
    static constexpr const char16_t IconPrefix[] = u"icon_team_";

    int64_t Id = 0;
    cv::Str Name = cv::EmptyString();
    cv::Str Comment = cv::EmptyString();
    int32_t ValueA = 0, ValueB = 0;
    cv::List<UserUnitData*>* Units = nullptr;
    cv::List<int32_t>* UnitCodes = nullptr;
    StatBlock* TotalBonus = nullptr;
    cv::Dictionary<int32_t, StatBlock*>* KeyBonuses = nullptr;
    cv::Array<StatBlock*>* SlotBonuses = nullptr;  // a slot's set made on its first bonus
    int32_t IconIndex = 0;
    cv::Str IconName = cv::EmptyString();
    System::Object* Extra = nullptr;
    cv::List<TeamUnitEntry*>* UnitEntries = nullptr;
    cv::List<UserEquipmentData*>* Equipment = nullptr;
    int32_t TagA = 0, TagB = 0;

    TeamSnapshot();
    // Id (a fresh id of kind 0 for 0), a random name of 3 to 7 pieces, icon 1 to 5 with its name.
    static TeamSnapshot* CreateRandom(int64_t id);
    // The given name, no icon (index 0, empty icon name).
    static TeamSnapshot* Create(int64_t id, cv::Str name);

    cv::Str get_IconName() const { return IconName; }
    int32_t get_IconIndex() const { return IconIndex; }
    cv::List<UserUnitData*>* get_Units() const { return Units; }

    // Id 0, no units or unit entries, the empty icon name.
    void Clear();
    // False (nothing changes) when the unit has an entry; else a copy of the values is kept.
    bool AddUnitEntry(int64_t unitId, cv::List<int32_t>* values);
    // A copy of the unit's values, four zeros without an entry.
    cv::List<int32_t>* GetUnitValues(int64_t unitId) const;
    // A copy of the worn piece with slot code 100.
    void AddEquipment(const UserEquipmentData* worn);
    cv::List<UserEquipmentData*>* GetEquipmentOf(int64_t unitId) const;
    void AddTotalBonus(int32_t statCode, float amount);
    // The slot of the first unit whose character id (ByCharacter) or unit key (ByUnit) matches, slot
    // 0 when none does.
    void AddSlotBonusByCharacter(int32_t characterId, int32_t statCode, float amount);
    void AddSlotBonusByUnit(int64_t unitId, int32_t statCode, float amount);
    void AddKeyBonus(int32_t key, int32_t statCode, float amount);
    void AddKeyBonusB(int32_t key, int32_t statCode, float amount) { AddKeyBonus(key, statCode, amount); }
    // A new set: empty past the last unit; else the total, the slot's set, the element's keyed set
    // (codes 2 to 4) and the class's keyed set.
    StatBlock* GetUnitBonus(int32_t slotIndex) const;

    // Adds the amount to the element the stat code selects; nothing for another code.
    static void AddStat(StatBlock* block, int32_t statCode, float amount);

    CV_CLASS(TeamSnapshot, System::Object,
             CV_NONSERIALIZED(Id, Name, Comment, ValueA, ValueB, Units, UnitCodes, TotalBonus, KeyBonuses, SlotBonuses,
                              IconIndex, IconName, Extra, UnitEntries, Equipment, TagA, TagB));

private:
    void AddSlotBonus(int32_t slot, int32_t statCode, float amount);
};
}  // namespace Game
