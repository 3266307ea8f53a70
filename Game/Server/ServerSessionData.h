#pragma once
// The session's device information sent with the player data. Its own issue fills it in; the
// profile's reset forgets it.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class ServerSessionData final : public LazySingleton<ServerSessionData>
{
public:
    static void ResetDeviceInfo() {}
    CV_CLASS(ServerSessionData, LazySingleton<ServerSessionData>);
};
}  // namespace Game
