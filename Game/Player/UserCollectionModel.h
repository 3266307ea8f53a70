#pragma once
// The player's collection. Its own issue fills it in; until then the profile's reset clears
// nothing.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class UserCollectionModel final : public LazySingleton<UserCollectionModel>
{
public:
    void Clear() {}
    CV_CLASS(UserCollectionModel, LazySingleton<UserCollectionModel>);
};
}  // namespace Game
