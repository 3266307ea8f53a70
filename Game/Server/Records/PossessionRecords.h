#pragma once
// What the player owns besides units and the profile: equipment pieces, material stacks, the
// route of stages, parties and placed objects. Each is a ServerResponseBase over its field table
// (the reader fills it by key in key order; the player-data code reads the typed members).
//
//     auto* piece = cv::New<Game::UserEquipmentData>(3, 210001, 1);   // slot 3, one piece, tags [0]
//     piece->Reset();                                                  // slot 3 kept, the rest 0
//     auto* route = cv::New<Game::UserRouteData>();
//     route->SetValue(CV_LIT(u"stage_ids"), CV_LIT(u"[400001,400002]"));
//     route->Position = 2;   // route->GetCurrentStageId() == 400002
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Records/ServerResponseBase.h"
#include "Kits/Corvic/Collections.h"

#define GAME_OWNED_RECORD(Name)                                      \
    static const ::Game::RecordFieldTable& Fields();                 \
    const ::Game::RecordFieldTable* FieldTable() const override { return &Fields(); }

namespace Game
{
// One piece of equipment (1207). A copy shares the source's tag list (the list object itself).
class UserEquipmentData : public ServerResponseBase
{
public:
    static constexpr int32_t kWornSlot = 100;  // worn by the unit in OwnerUnitId
    static constexpr int32_t kIdKind = 4;

    int64_t UniqueId = 0;
    int32_t SlotCode = 0, EquipmentId = 0, Count = 0;
    System::DateTime AcquiredAt;  // the minimum time until set
    int64_t OwnerUnitId = 0;
    int32_t Stat1 = 0, Stat2 = 0, Stat3 = 0, Stat4 = 0, Stat5 = 0;
    int32_t Option1 = 0, Option2 = 0, Option3 = 0;
    cv::List<int32_t>* Tags = nullptr;  // absent until written; one entry 0 after creation or reset

    UserEquipmentData() = default;
    // A new piece: a fresh unique id of kind 4, obtained now (device time), tags [0].
    UserEquipmentData(int32_t slotCode, int32_t equipmentId, int32_t count);
    explicit UserEquipmentData(const UserEquipmentData* source);
    // Everything but SlotCode back to 0 (AcquiredAt the minimum time), then ResetTags.
    void Reset();
    // Tags made or emptied, then one entry 0.
    void ResetTags();
    GAME_OWNED_RECORD(UserEquipmentData)
    CV_CLASS(UserEquipmentData, ServerResponseBase,
             CV_SERIALIZED(UniqueId, SlotCode, EquipmentId, Count, AcquiredAt, OwnerUnitId, Stat1, Stat2, Stat3, Stat4,
                           Stat5, Option1, Option2, Option3, Tags));
};

// A material stack (1208, the second list).
class UserMaterialData : public ServerResponseBase
{
public:
    int64_t UniqueId = 0;
    int32_t SlotCode = 0, MaterialId = 0, Count = 0;
    System::DateTime AcquiredAt;

    UserMaterialData() = default;
    // The given values, obtained at the server clock's now.
    UserMaterialData(int32_t slotCode, int64_t uniqueId, int32_t materialId, int32_t count);
    explicit UserMaterialData(const UserMaterialData* source);
    // UniqueId, MaterialId and Count 0, AcquiredAt the minimum time; SlotCode kept.
    void Reset();
    GAME_OWNED_RECORD(UserMaterialData)
    CV_CLASS(UserMaterialData, ServerResponseBase, CV_SERIALIZED(UniqueId, SlotCode, MaterialId, Count, AcquiredAt));
};

// The route of stages the player is on (1209). Position is 1-based into StageIds and MapIds;
// Code 100 marks a route whose current entry is always the first.
class UserRouteData : public ServerResponseBase
{
public:
    static constexpr int32_t kFirstEntryCode = 100;

    int32_t Code = 0, Position = 0;
    cv::List<int32_t>* StageIds = nullptr;  // keyed reads give the list itself
    int32_t Property4 = 0, Property5 = 0;
    cv::Str Text1, Text2;
    cv::List<int32_t>* MapIds = nullptr;
    cv::List<int32_t>* ExtraIds = nullptr;
    int32_t Property10 = 0, Property11 = 0;

    UserRouteData() { Init(); }
    // Three new lists, two empty texts, every int 0.
    void Init();
    // The entry at Position (Code 100: the first); 0 outside the list.
    int32_t GetCurrentStageId() const;
    int32_t GetStageIdAt(int32_t position) const;
    int32_t GetCurrentMapId() const;
    int32_t GetMapIdAt(int32_t position) const;
    // Code 100: 1; else the id range kind of the current stage (1, 2, 3; 0 for none or id 0).
    int32_t GetCurrentKind() const;
    bool IsKind1Or3() const;
    bool IsKind1() const { return GetCurrentKind() == 1; }
    bool IsKind2() const { return GetCurrentKind() == 2; }
    bool IsKind3() const { return GetCurrentKind() == 3; }
    GAME_OWNED_RECORD(UserRouteData)
    CV_CLASS(UserRouteData, ServerResponseBase,
             CV_SERIALIZED(Code, Position, StageIds, Property4, Property5, Text1, Text2, MapIds, ExtraIds, Property10,
                           Property11));
};

// A party of units (1205): the member units' unique ids, 0 for an empty slot.
class UserPartyData : public ServerResponseBase
{
public:
    int32_t PartyKind = 0, PartyNumber = 0;
    cv::List<int64_t>* MemberIds = nullptr;
    int32_t IsActive = 0;

    UserPartyData() : MemberIds(cv::New<cv::List<int64_t>>()) {}
    // slotCount zeros (none below 1).
    UserPartyData(int32_t kind, int32_t number, int32_t slotCount, int32_t active);
    // Every member id 0, the count kept.
    void ClearMembers();
    GAME_OWNED_RECORD(UserPartyData)
    CV_CLASS(UserPartyData, ServerResponseBase, CV_SERIALIZED(PartyKind, PartyNumber, MemberIds, IsActive));
};

// A placed scene object (1206, the second list).
class UserPlacedObjectData : public ServerResponseBase
{
public:
    int32_t GroupId = 0, MasterId = 0, Level = 0;
    GAME_OWNED_RECORD(UserPlacedObjectData)
    CV_CLASS(UserPlacedObjectData, ServerResponseBase, CV_SERIALIZED(GroupId, MasterId, Level));
};

void RegisterPossessionRecords(cv::Image* image);
}  // namespace Game
