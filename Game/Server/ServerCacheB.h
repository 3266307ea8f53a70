#pragma once
// A second server-filled cache. Its own issue fills it in; the profile's reset clears it.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class ServerCacheB final : public LazySingleton<ServerCacheB>
{
public:
    void Clear() {}
    CV_CLASS(ServerCacheB, LazySingleton<ServerCacheB>);
};
}  // namespace Game
