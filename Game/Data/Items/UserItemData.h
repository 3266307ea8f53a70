#pragma once
// The player's record of one item as the server keeps it: the server's entry key, the item's kind,
// its item id, the count and the time stamp of the last change. A new record has no key and every
// number 0; its JSON members are the field names.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class UserItemData final : public System::Object
{
public:
    cv::Str key;
    int32_t kind = 0;
    int32_t itemId = 0;
    int32_t count = 0;
    int64_t timeStamp = 0;

    UserItemData() = default;
    UserItemData(int32_t kind_, cv::Str key_, int32_t itemId_, int32_t count_)
        : key(key_), kind(kind_), itemId(itemId_), count(count_)
    {
    }
    // A copy of every field.
    static UserItemData* Copy(const UserItemData* source)
    {
        auto* copy = cv::New<UserItemData>(source->kind, source->key, source->itemId, source->count);
        copy->timeStamp = source->timeStamp;
        return copy;
    }

    CV_CLASS(UserItemData, System::Object, CV_SERIALIZED(key, kind, itemId, count, timeStamp));
};
}  // namespace Game
