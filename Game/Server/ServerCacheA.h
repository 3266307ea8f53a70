#pragma once
// A server-filled cache; the profile reads its timed base value (seconds added to a timed
// material's duration). Its own issue fills in the rest.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class ServerCacheA final : public LazySingleton<ServerCacheA>
{
public:
    int32_t timedBase = 0;
    void Clear() { timedBase = 0; }
    CV_CLASS(ServerCacheA, LazySingleton<ServerCacheA>, CV_NONSERIALIZED(timedBase));
};
}  // namespace Game
