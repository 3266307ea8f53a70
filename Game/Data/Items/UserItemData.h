#pragma once
// The player's stack of one item as the server keeps it (the first list of the item and material
// answer): its unique id, the slot code where it is stored, the item id (the ItemTable row), the
// count and when it was obtained. A keyed record (ServerResponseBase): the response reader fills it
// by key in key order ("unique_id", "slot_code", "master_id", "count", "acquired_at"), the
// player-data code reads the typed members. Its JSON members are the member names.
//
//     auto* stack = cv::New<Game::UserItemData>(2, 7001, 203001, 5);   // slot 2, obtained now
//     stack->SetValue(CV_LIT(u"count"), CV_LIT(u"12"));                 // stack->count == 12
//     stack->Reset();                                                   // slot 2 kept, the rest 0
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Records/ServerResponseBase.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class UserItemData final : public ServerResponseBase
{
public:
    int64_t key = 0;   // the stack's unique id
    int32_t kind = 0;  // the slot code
    int32_t itemId = 0;
    int32_t count = 0;
    System::DateTime timeStamp;  // when it was obtained; the minimum time until set

    UserItemData() = default;
    // The given values, obtained now (the device's local time).
    UserItemData(int32_t slotCode, int64_t uniqueId, int32_t itemId_, int32_t count_);
    // Every field of the source (null raises NullReferenceException).
    explicit UserItemData(const UserItemData* source);
    static UserItemData* Copy(const UserItemData* source) { return cv::New<UserItemData>(source); }
    // The unique id, the item id and the count 0, the time the minimum; the slot code kept.
    void Reset();

    static const RecordFieldTable& Fields();
    const RecordFieldTable* FieldTable() const override { return &Fields(); }
    CV_CLASS(UserItemData, ServerResponseBase, CV_SERIALIZED(key, kind, itemId, count, timeStamp));
};
}  // namespace Game
