#pragma once
// The player's dispatched units. Its own issue fills in the dispatch records and their storage;
// until then the profile's sequences call these operations, which hold nothing.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class UnitDispatchManager final : public LazySingleton<UnitDispatchManager>
{
public:
    void Load() {}
    // Brings the dispatch records in line with a newly loaded roster.
    void Refresh() {}
    void Clear() {}
    CV_CLASS(UnitDispatchManager, LazySingleton<UnitDispatchManager>);
};
}  // namespace Game
