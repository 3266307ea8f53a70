/*
 * Lists the item record's members by key in one field table, which serves both the keyed reading
 * and the copy constructor, so a member left out of the table is neither filled by key nor copied.
 */
#include "Game/Data/Items/UserItemData.h"

#include "Game/Data/Records/RecordKeys.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
const RecordField kItemRows[] = {
    GAME_RECORD_FIELD(UserItemData, key, Long, RecordKeys::uniqueId),
    GAME_RECORD_FIELD(UserItemData, kind, Int, RecordKeys::slotCode),
    GAME_RECORD_FIELD(UserItemData, itemId, Int, RecordKeys::masterId),
    GAME_RECORD_FIELD(UserItemData, count, Int, RecordKeys::count),
    GAME_RECORD_FIELD(UserItemData, timeStamp, Date, RecordKeys::acquiredAt),
};
}  // namespace

const RecordFieldTable& UserItemData::Fields()
{
    static const RecordFieldTable table(kItemRows);
    return table;
}

UserItemData::UserItemData(int32_t slotCode, int64_t uniqueId, int32_t itemId_, int32_t count_)
    : key(uniqueId), kind(slotCode), itemId(itemId_), count(count_), timeStamp(System::DateTime::get_Now())
{
}

UserItemData::UserItemData(const UserItemData* source)
{
    if (source == nullptr)
        cv::ThrowNullReference();
    // The members already hold their defaults here, such as key 0 and the minimum time, and the
    // table's rows overwrite them.
    Fields().CopyRows(this, const_cast<UserItemData*>(source));
}

void UserItemData::Reset()
{
    key = 0;
    itemId = count = 0;
    timeStamp = System::DateTime();
}
}  // namespace Game
