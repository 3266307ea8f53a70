#pragma once
// The server-kept item storage (kind 1 and kind 2 lists, two more lists). Its own issue fills in
// the entries and their storage; until then the profile's sequences call these operations.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class ServerStorage final : public LazySingleton<ServerStorage>
{
public:
    void SetUp() {}
    void ClearAll() {}
    void ClearAndSave() {}
    CV_CLASS(ServerStorage, LazySingleton<ServerStorage>);
};
}  // namespace Game
