#pragma once
// The server's record of a unit it has given the player: the unit's 64-bit key, the level-cap
// preset and the two values the per-character best-value store keeps (read from JSON).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class ObtainedUnitRecord final : public System::Object
{
public:
    int64_t unitKey = 0;
    int32_t capPreset = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
    CV_CLASS(ObtainedUnitRecord, System::Object, CV_SERIALIZED(unitKey, capPreset, valueA, valueB));
};
}  // namespace Game
