#pragma once
// The second server-kept storage (two lists). Its own issue fills it in; until then the
// profile's sequences call these operations.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/ItemInventory.h"

namespace Game
{
class ServerStorageB final : public LazySingleton<ServerStorageB>
{
public:
    // The owned material counts go with the storage's set-up and clears.
    void SetUp() { MaterialInventory::get_Instance()->Clear(); }
    void ClearAll() { MaterialInventory::get_Instance()->Clear(); }
    void ClearAndSave() { MaterialInventory::get_Instance()->Clear(); }
    CV_CLASS(ServerStorageB, LazySingleton<ServerStorageB>);
};
}  // namespace Game
