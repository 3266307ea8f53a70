#pragma once
// The reward operations' state of the player: the point count and the charge count the server
// reports. Its own issue fills in the rest; until then the profile's reset clears these.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/UI/MessageBoxManager.h"

namespace Game
{
class PlayerStateManager final : public LazySingleton<PlayerStateManager>
{
public:
    int32_t points = 0;
    int32_t charges = 0;

    static cv::Str PointsShortageKey() { return CV_LIT(u"msg_points_insufficient"); }
    // True when the points plus the amount are at least 0; else the shortage message, false.
    bool CanChangePoints(int32_t amount)
    {
        if (int64_t{points} + amount >= 0)
            return true;
        MessageBoxManager::ShowMessageKey(PointsShortageKey());
        return false;
    }
    // True when the charges plus the amount are at least 0 (no message).
    bool CanChangeCharges(int32_t amount) const { return int64_t{charges} + amount >= 0; }
    void SetPoints(int32_t value) { points = value; }
    void SetCharges(int32_t value) { charges = value; }
    int32_t GetPoints() const { return points; }
    int32_t GetCharges() const { return charges; }
    void Clear()
    {
        points = 0;
        charges = 0;
    }
    CV_CLASS(PlayerStateManager, LazySingleton<PlayerStateManager>, CV_NONSERIALIZED(points, charges));
};
}  // namespace Game
