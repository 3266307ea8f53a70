#pragma once
// The second server-kept storage (two lists). Its own issue fills it in; until then the
// profile's sequences call these operations.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Player/ItemInventory.h"
#include "Game/Server/MessageTable.h"

namespace Game
{
class ServerStorageB final : public LazySingleton<ServerStorageB>
{
public:
    // The owned material counts go with the storage's set-up and clears.
    void SetUp() { MaterialInventory::get_Instance()->Clear(); }
    void ClearAll() { MaterialInventory::get_Instance()->Clear(); }
    void ClearAndSave() { MaterialInventory::get_Instance()->Clear(); }
    // The material records the server keeps (id first), replaced whole or merged by id.
    cv::List<ServerRecord*>* materials = nullptr;
    ServerStorageB() : materials(cv::New<cv::List<ServerRecord*>>()) {}
    void ReplaceAll(cv::List<ServerRecord*>* records);
    void MergeAll(cv::List<ServerRecord*>* records);
    CV_CLASS(ServerStorageB, LazySingleton<ServerStorageB>, CV_NONSERIALIZED(materials));
};
}  // namespace Game
