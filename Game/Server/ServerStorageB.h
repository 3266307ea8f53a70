#pragma once
// The second server-kept storage (two lists). Its own issue fills it in; until then the
// profile's sequences call these operations.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class ServerStorageB final : public LazySingleton<ServerStorageB>
{
public:
    void SetUp() {}
    void ClearAll() {}
    void ClearAndSave() {}
    CV_CLASS(ServerStorageB, LazySingleton<ServerStorageB>);
};
}  // namespace Game
