#pragma once
// The player's own record as it is stored on the device and sent by the server (UserProfileData),
// and the wrapper that derives the three capacities from its levels (PlayerLevelInfo).
//
//     auto* info = cv::New<Game::PlayerLevelInfo>();             // a fresh record, capacities computed
//     info->record->LevelC = 3;
//     info->Recompute();                                          // CapacityC from LevelCostTableC row 3
//     System::Object* value = info->record->GetMember(CV_LIT(u"Stamina"));   // a boxed int32
//
// The record's JSON members are its field names (stored profiles and server answers depend on
// them: they never change). Members are read and written by name through one table: an int64
// member takes an int64 or (widened) an int32, an int32 member exactly an int32, a text member a
// text (or null), a date-time member a date-time; a name that is not a member reads as null and
// takes nothing. The capacities change only in Recompute; the bonus setters do not recompute.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Server/Messages/MessageTable.h"
#include "Game/Data/Records/ServerResponseBase.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

// Every member of the record, in declaration order, with its kind (Long, Int, Text, Date).
#define GAME_PROFILE_MEMBERS(X)                                                                      \
    X(PlayerId, Long) X(Name, Text) X(ProfileNumber, Int) X(CurrencyA, Int) X(CurrencyB, Int)      \
    X(Counter6, Int) X(Counter7, Int) X(Counter8, Int) X(Counter9, Int) X(LevelC, Int)             \
    X(LevelA, Int) X(ModeCode, Int) X(CreatedAt, Date) X(StateCode, Int) X(ProgressStep, Int)      \
    X(LevelB, Int) X(Stamina, Int) X(StaminaTime, Date) X(Counter19, Int) X(DateStamp, Date)       \
    X(Counter21, Int) X(TagText, Text) X(Counter23, Int) X(Counter24, Int)

namespace Game
{
class UserProfileData final : public ServerResponseBase
{
public:
    int64_t PlayerId = 0;
    cv::Str Name = cv::EmptyString();
    int32_t ProfileNumber = 0;
    int32_t CurrencyA = 0;
    int32_t CurrencyB = 0;
    int32_t Counter6 = 0, Counter7 = 0, Counter8 = 0, Counter9 = 0;
    int32_t LevelC = 1;
    int32_t LevelA = 1;
    int32_t ModeCode = 0;
    System::DateTime CreatedAt;
    int32_t StateCode = 0;
    int32_t ProgressStep = 0;
    int32_t LevelB = 1;
    int32_t Stamina = 0;
    // The minimum date-time: never set.
    System::DateTime StaminaTime;
    int32_t Counter19 = 0;
    System::DateTime DateStamp;
    int32_t Counter21 = 0;
    cv::Str TagText = cv::EmptyString();
    int32_t Counter23 = 0, Counter24 = 0;

    // The 24 keyed fields in declaration order under the server's key texts (GetValue/SetValue
    // convert as the field kinds say; GetMember/SetMember below take member names and exact types).
    static const RecordFieldTable& Fields();
    const RecordFieldTable* FieldTable() const override { return &Fields(); }
    // The 24 member names in declaration order (one list for the process).
    static cv::List<cv::Str>* MemberNames();
    // The member's current value, boxed (a text as itself); null for a name that is no member.
    System::Object* GetMember(cv::Str name);
    // Whether the value may be written into the member (see the header); false for no member.
    static bool Accepts(cv::Str name, System::Object* value);
    // Writes the value when Accepts; returns whether it wrote.
    bool SetMember(cv::Str name, System::Object* value);
    // The profile's progress value (the count the name entry sets to 3 at registration).
    int32_t get_Count() const { return ProgressStep; }
    void set_Count(int32_t value) { ProgressStep = value; }

    CV_CLASS(UserProfileData, ServerResponseBase,
             CV_SERIALIZED(PlayerId, Name, ProfileNumber, CurrencyA, CurrencyB, Counter6, Counter7, Counter8,
                           Counter9, LevelC, LevelA, ModeCode, CreatedAt, StateCode, ProgressStep, LevelB, Stamina,
                           StaminaTime, Counter19, DateStamp, Counter21, TagText, Counter23, Counter24));
};

// The server side's form of the profile: UserProfileData's keys in their order, the date-times as
// Unix milliseconds (field 20 read back as its milliseconds, the others as date-times); fields 10,
// 11 and 16 start at 1. Nothing in the game constructs it.
class UserProfileRecord final : public ServerRecord
{
public:
    int64_t PlayerId = 0;
    cv::Str Name = cv::EmptyString();
    int32_t ProfileNumber = 0, CurrencyA = 0, CurrencyB = 0, Counter6 = 0, Counter7 = 0, Counter8 = 0,
            Counter9 = 0, LevelC = 1, LevelA = 1, ModeCode = 0;
    int64_t CreatedAt = 0;
    int32_t StateCode = 0, ProgressStep = 0, LevelB = 1, Stamina = 0;
    int64_t StaminaTime = 0;
    int32_t Counter19 = 0;
    int64_t DateStamp = 0;
    int32_t Counter21 = 0;
    cv::Str TagText = cv::EmptyString();
    int32_t Counter23 = 0, Counter24 = 0;
    UserProfileRecord() : ServerRecord(Typed{}) {}
    static const RecordFieldTable& Fields();
    const RecordFieldTable* FieldTable() const override { return &Fields(); }
    CV_CLASS(UserProfileRecord, ServerRecord,
             CV_SERIALIZED(PlayerId, Name, ProfileNumber, CurrencyA, CurrencyB, Counter6, Counter7, Counter8, Counter9,
                           LevelC, LevelA, ModeCode, CreatedAt, StateCode, ProgressStep, LevelB, Stamina, StaminaTime,
                           Counter19, DateStamp, Counter21, TagText, Counter23, Counter24));
};

class PlayerLevelInfo final : public System::Object
{
public:
    static constexpr int32_t kDefaultStorageCapacity = 16;
    static constexpr int32_t kDefaultUnitCapacity = 100;

    UserProfileData* record = nullptr;
    int32_t CapacityC = 0, CapacityB = 0, CapacityA = 0;
    int32_t bonusC1 = 0, bonusB1 = 0, bonusC2 = 0, bonusB2 = 0, bonusA = 0;
    bool flag1 = false, flag2 = false, flag3 = false, flag4 = false;
    System::DateTime createdAt;
    // The number of dispatch slots bought beyond the first (set by the slot purchase's answer).
    int32_t dispatchSlots = 0;

    // A fresh record.
    PlayerLevelInfo();
    // Adopts the record (a fresh one for null).
    explicit PlayerLevelInfo(UserProfileData* adopted);
    // Capacity C: LevelCostTableC's row numbered LevelC (capacity + bonus C1 + bonus C2); B
    // likewise with LevelB and B1, B2; A with LevelA and bonus A. A missing row gives the table's
    // first row's capacity without bonus; an empty table 16 (C, B) or 100 (A).
    void Recompute();
    // The same as Recompute (the name the profile's writers of a level call).
    void Recalculate() { Recompute(); }
    UserProfileData* get_ProfileData() const { return record; }
    // Adopts the record (a fresh one for null) without recomputing: the capacities stay those of
    // the record before until Recalculate.
    void set_ProfileData(UserProfileData* value) { record = value != nullptr ? value : cv::New<UserProfileData>(); }

    CV_CLASS(PlayerLevelInfo, System::Object,
             CV_NONSERIALIZED(record, CapacityC, CapacityB, CapacityA, bonusC1, bonusB1, bonusC2, bonusB2, bonusA,
                              flag1, flag2, flag3, flag4, createdAt, dispatchSlots));
};
}  // namespace Game
