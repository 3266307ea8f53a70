#pragma once
// The second server-kept storage (two lists). Its own issue fills it in; until then the
// profile's sequences call these operations.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Server/Records/PossessionRecords.h"

namespace Game
{
class ServerStorageB final : public LazySingleton<ServerStorageB>
{
public:
    // The owned material counts go with the storage's set-up and clears.
    void SetUp() { MaterialInventory::get_Instance()->Clear(); }
    void ClearAll() { MaterialInventory::get_Instance()->Clear(); }
    // The profile's manager reset (an area's entry) empties the materials received in the play
    // just left and saves the empty log; the player's materials stay.
    void ClearAndSave() { MaterialInventory::get_Instance()->ClearReceivedLog(); }
    // The material stacks the server keeps, replaced whole or merged by unique id.
    cv::List<UserMaterialData*>* materials = nullptr;
    ServerStorageB() : materials(cv::New<cv::List<UserMaterialData*>>()) {}
    void ReplaceAll(cv::List<UserMaterialData*>* records);
    void MergeAll(cv::List<UserMaterialData*>* records);
    CV_CLASS(ServerStorageB, LazySingleton<ServerStorageB>, CV_NONSERIALIZED(materials));
};
}  // namespace Game
