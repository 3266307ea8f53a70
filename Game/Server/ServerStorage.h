#pragma once
// The server-kept item storage (kind 1 and kind 2 lists, two more lists). Its own issue fills in
// the entries and their storage; until then the profile's sequences call these operations.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/ItemInventory.h"

namespace Game
{
class ServerStorage final : public LazySingleton<ServerStorage>
{
public:
    // The owned item counts go with the storage's set-up and clears.
    void SetUp() { ItemInventory::get_Instance()->Clear(); }
    void ClearAll() { ItemInventory::get_Instance()->Clear(); }
    void ClearAndSave() { ItemInventory::get_Instance()->Clear(); }
    CV_CLASS(ServerStorage, LazySingleton<ServerStorage>);
};
}  // namespace Game
