#pragma once
// The server-kept item storage (kind 1 and kind 2 lists, two more lists). Its own issue fills in
// the entries and their storage; until then the profile's sequences call these operations.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/ItemInventory.h"
#include "Game/Server/MessageTable.h"

namespace Game
{
class ServerStorage final : public LazySingleton<ServerStorage>
{
public:
    // The owned item counts go with the storage's set-up and clears.
    void SetUp() { ItemInventory::get_Instance()->Clear(); }
    void ClearAll() { ItemInventory::get_Instance()->Clear(); }
    void ClearAndSave() { ItemInventory::get_Instance()->Clear(); }
    // The item records the server keeps (id first), replaced whole or merged by id.
    cv::List<ServerRecord*>* items = nullptr;
    ServerStorage() : items(cv::New<cv::List<ServerRecord*>>()) {}
    void ReplaceAll(cv::List<ServerRecord*>* records);
    void MergeAll(cv::List<ServerRecord*>* records);
    CV_CLASS(ServerStorage, LazySingleton<ServerStorage>, CV_NONSERIALIZED(items));
};
}  // namespace Game
