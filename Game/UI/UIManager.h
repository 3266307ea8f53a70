#pragma once
// The screens' manager as far as the player's data reaches it: the notices that a unit's current
// stat A or B changed. Until the screens exist it keeps the unit keys it was told, in order, for
// whatever shows them.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class UIManager final : public LazySingleton<UIManager>
{
public:
    cv::List<int64_t>* statAChanged = nullptr;
    cv::List<int64_t>* statBChanged = nullptr;

    UIManager() : statAChanged(cv::New<cv::List<int64_t>>()), statBChanged(cv::New<cv::List<int64_t>>()) {}
    static UIManager* GetInstance() { return get_Instance(); }
    void OnStatAChanged(int64_t unitKey) { statAChanged->Add(unitKey); }
    void OnStatBChanged(int64_t unitKey) { statBChanged->Add(unitKey); }
    CV_CLASS(UIManager, LazySingleton<UIManager>, CV_NONSERIALIZED(statAChanged, statBChanged));
};
}  // namespace Game
