#pragma once
// The data record of one owned unit, as the server sends it, the roster stores it and the unit
// models keep it, and the weighted pick the unit creation draws band numbers with.
//
// The numbered properties, in order (defaults in brackets): 1 unitKey, 64-bit [0]; 2 category (0
// roster, 11 reserve, 12 guest) [0]; 3 characterId [0]; 4 state (2 the player's own unit, 0 usual,
// -1 and -2 away; positive states use the second XP curve and state 1 never gains a level) [0];
// 5 level [1]; 6, 7 current stats A and B [0]; 8 xp [0]; 9 band [1]; 10 levelCap [1]; 11-13 the
// points allocated to parameters 1-3 [0]; 14 unspent growthPoints [0]; 15 skillPoints [0]; 16 the
// four skill levels [empty]; 17 condition gauge [0]; 18 property18 [0]; 19 createdAt [2000-01-01];
// 20 customFlag [0]; 21 customText [empty]; 22 flagList [empty]; 23 secondTime [2000-01-01].
// dispatchStart is the time the unit was last sent away. The member names are the stored JSON's
// and never change; the key is written as an exact JSON integer. GetValue/SetValue address the
// numbered properties by their key texts (the field table in the .cpp).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Items/PoolDraws.h"
#include "Game/Data/Records/ServerResponseBase.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class UserUnitData final : public ServerResponseBase
{
public:
    int64_t unitKey = 0;
    int32_t category = 0, characterId = 0, state = 0, level = 1, statA = 0, statB = 0, xp = 0, band = 1,
            levelCap = 1;
    int32_t allocated1 = 0, allocated2 = 0, allocated3 = 0, growthPoints = 0, skillPoints = 0;
    cv::List<int32_t>* skillLevels = nullptr;
    int32_t condition = 0, property18 = 0;
    System::DateTime createdAt = DefaultTime();
    int32_t customFlag = 0;
    cv::Str customText = cv::EmptyString();
    cv::List<int32_t>* flagList = nullptr;
    System::DateTime secondTime = DefaultTime();
    System::DateTime dispatchStart = DefaultTime();

    UserUnitData();
    // The 23 keyed fields in property order (the key texts of the server; dispatchStart is none).
    static const RecordFieldTable& Fields();
    const RecordFieldTable* FieldTable() const override { return &Fields(); }
    // The fixed date-time of a record that was never given one.
    static System::DateTime DefaultTime() { return System::DateTime(2000, 1, 1); }

    int64_t get_UnitKey() const { return unitKey; }
    void set_UnitKey(int64_t value) { unitKey = value; }
    int32_t get_Category() const { return category; }
    void set_Category(int32_t value) { category = value; }
    int32_t get_CharacterId() const { return characterId; }
    void set_CharacterId(int32_t value) { characterId = value; }
    int32_t get_State() const { return state; }
    void set_State(int32_t value) { state = value; }
    int32_t get_Level() const { return level; }
    void set_Level(int32_t value) { level = value; }
    int32_t get_Property6() const { return statA; }
    // The growth bonus the HUD's growth marker shows: the unspent growth points.
    int32_t get_GrowthBonus() const { return growthPoints; }
    int32_t get_StatA() const { return statA; }
    void set_StatA(int32_t value) { statA = value; }
    int32_t get_StatB() const { return statB; }
    void set_StatB(int32_t value) { statB = value; }
    int32_t get_Xp() const { return xp; }
    void set_Xp(int32_t value) { xp = value; }
    int32_t get_Band() const { return band; }
    void set_Band(int32_t value) { band = value; }
    int32_t get_LevelCap() const { return levelCap; }
    void set_LevelCap(int32_t value) { levelCap = value; }
    int32_t get_GrowthPoints() const { return growthPoints; }
    void set_GrowthPoints(int32_t value) { growthPoints = value; }
    int32_t get_SkillPoints() const { return skillPoints; }
    void set_SkillPoints(int32_t value) { skillPoints = value; }
    int32_t get_Property17() const { return condition; }
    int32_t get_Condition() const { return condition; }
    void set_Condition(int32_t value) { condition = value; }
    int32_t get_Property18() const { return property18; }
    void set_Property18(int32_t value) { property18 = value; }
    int32_t get_CustomFlag() const { return customFlag; }
    cv::Str get_CustomText() const { return customText; }
    // The skill level list (a missing one is made anew as 1, 1, 1, 1).
    cv::List<int32_t>* SkillLevels();
    // The flag list (a missing one becomes a new empty list).
    cv::List<int32_t>* FlagList();
    // The value stored under a member name, boxed (a list as itself); null for an unknown name.
    System::Object* GetEntryValue(cv::Str name);
    // The record itself, or an owned-unit record of a server answer (its 23 values in property
    // order; the skill levels and the flag list as JSON lists, the two times as Unix seconds);
    // null for null. InvalidCastException for anything else or a mistyped value.
    static UserUnitData* From(System::Object* source);

    CV_CLASS(UserUnitData, ServerResponseBase,
             CV_SERIALIZED(unitKey, category, characterId, state, level, statA, statB, xp, band, levelCap,
                           allocated1, allocated2, allocated3, growthPoints, skillPoints, skillLevels, condition,
                           property18, createdAt, customFlag, customText, flagList, secondTime, dispatchStart));
};
}  // namespace Game
