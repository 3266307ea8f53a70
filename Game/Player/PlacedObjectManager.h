#pragma once
// The objects the player placed in the field scene. Its own issue fills in the list and its
// storage; until then the operations the profile's sequences call keep an empty list.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class PlacedObjectManager final : public LazySingleton<PlacedObjectManager>
{
public:
    void Load() {}
    void Clear() {}
    CV_CLASS(PlacedObjectManager, LazySingleton<PlacedObjectManager>);
};
}  // namespace Game
