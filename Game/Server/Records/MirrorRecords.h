#pragma once
// The server side's form of the player's own records: each mirror has exactly the keys, in the same
// order, of one class the player keeps (the key texts are taken from that class's rows), with the
// storage of the server (times as Unix milliseconds, lists as JSON text). Nothing constructs them
// in the game; they exist so that stored server data and keyed uploads can be read back in the
// server's form.
//
//     auto* mirror = cv::New<Game::UserUnitRecord>();
//     mirror->SetValue(CV_LIT(u"acquired_at"), cv::BoxValue<int64_t>(1500000000000));   // kept as ms
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Server/Records/DataResponseRecords.h"

namespace Game
{
// UserRouteData's keys.
class UserRouteRecord : public ServerRecord
{
public:
    int32_t Code = 0, Position = 0;
    cv::Str StageIds = cv::EmptyString();
    int32_t Property4 = 0, Property5 = 0;
    cv::Str Text1 = cv::EmptyString(), Text2 = cv::EmptyString();
    cv::Str MapIds = cv::EmptyString(), ExtraIds = cv::EmptyString();
    int32_t Property10 = 0, Property11 = 0;
    GAME_KEYED_RECORD(UserRouteRecord)
    CV_CLASS(UserRouteRecord, ServerRecord,
             CV_SERIALIZED(Code, Position, StageIds, Property4, Property5, Text1, Text2, MapIds, ExtraIds, Property10,
                           Property11));
};

// UserEquipmentData's keys.
class UserEquipmentRecord : public ServerRecord
{
public:
    int64_t UniqueId = 0;
    int32_t SlotCode = 0, MasterId = 0, Count = 0;
    int64_t AcquiredAt = 0;
    int64_t OwnerUnitId = 0;
    int32_t Stat1 = 0, Stat2 = 0, Stat3 = 0, Stat4 = 0, Stat5 = 0, Option1 = 0, Option2 = 0, Option3 = 0;
    cv::Str Tags = cv::EmptyString();
    GAME_KEYED_RECORD(UserEquipmentRecord)
    CV_CLASS(UserEquipmentRecord, ServerRecord,
             CV_SERIALIZED(UniqueId, SlotCode, MasterId, Count, AcquiredAt, OwnerUnitId, Stat1, Stat2, Stat3, Stat4,
                           Stat5, Option1, Option2, Option3, Tags));
};

// The stack keys (UserMaterialData's, which item stacks share).
class UserStackRecord : public ServerRecord
{
public:
    int64_t UniqueId = 0;
    int32_t SlotCode = 0, MasterId = 0, Count = 0;
    int64_t AcquiredAt = 0;
    GAME_KEYED_RECORD(UserStackRecord)
    CV_CLASS(UserStackRecord, ServerRecord, CV_SERIALIZED(UniqueId, SlotCode, MasterId, Count, AcquiredAt));
};

// UserPartyData's keys.
class UserPartyRecord : public ServerRecord
{
public:
    int32_t PartyKind = 0, PartyNumber = 0;
    cv::Str MemberIds = cv::EmptyString();
    int32_t IsActive = 0;
    GAME_KEYED_RECORD(UserPartyRecord)
    CV_CLASS(UserPartyRecord, ServerRecord, CV_SERIALIZED(PartyKind, PartyNumber, MemberIds, IsActive));
};

// UserUnitData's keys; the level, band and level cap start at 1.
class UserUnitRecord : public ServerRecord
{
public:
    int64_t UnitKey = 0;
    int32_t Category = 0, CharacterId = 0, State = 0, Level = 1, StatA = 0, StatB = 0, Xp = 0, Band = 1,
            LevelCap = 1, Allocated1 = 0, Allocated2 = 0, Allocated3 = 0, GrowthPoints = 0, SkillPoints = 0;
    cv::Str SkillLevels = cv::EmptyString();
    int32_t Condition = 0, Property18 = 0;
    int64_t CreatedAt = 0;
    int32_t CustomFlag = 0;
    cv::Str CustomText = cv::EmptyString();
    cv::Str FlagList = cv::EmptyString();
    int64_t SecondTime = 0;
    GAME_KEYED_RECORD(UserUnitRecord)
    CV_CLASS(UserUnitRecord, ServerRecord,
             CV_SERIALIZED(UnitKey, Category, CharacterId, State, Level, StatA, StatB, Xp, Band, LevelCap, Allocated1,
                           Allocated2, Allocated3, GrowthPoints, SkillPoints, SkillLevels, Condition, Property18,
                           CreatedAt, CustomFlag, CustomText, FlagList, SecondTime));
};

// UserPlacedObjectData's keys.
class UserPlacedObjectRecord : public ServerRecord
{
public:
    int32_t GroupId = 0, MasterId = 0, Level = 0;
    GAME_KEYED_RECORD(UserPlacedObjectRecord)
    CV_CLASS(UserPlacedObjectRecord, ServerRecord, CV_SERIALIZED(GroupId, MasterId, Level));
};

void RegisterMirrorRecords(cv::Image* image);
}  // namespace Game
