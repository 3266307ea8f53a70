// What the play HUD's collection entry buttons read of the collection model.
#include "Game/Player/Profile/UserCollectionModel.h"

#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"

namespace Game
{
bool UserCollectionModel::IsEnabled(int32_t value) const
{
    if (DataRecordSet::get_Instance()->CheckFirstValueLimit())
        return false;
    if (value == -1)
        return UserProfile::get_Instance()->GetModeCode() == 1;
    return value == 1;
}
}  // namespace Game
