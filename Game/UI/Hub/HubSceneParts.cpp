#include "Game/UI/Hub/HubSceneParts.h"

#include "Game/UI/Hub/HubSwipeInput.h"

namespace Game
{
VexraEngine::Transform* SceneAnimLogic03::GetBubbleAnchor(int32_t slot)
{
    cv::Ref<VexraEngine::Transform>& anchor = slot == 0 ? bubbleAnchorA : bubbleAnchorB;
    return anchor.IsNull() ? nullptr : anchor.Get();
}

void HubListModel::Fetch(cv::Str, cv::Delegate<void()>* callback)
{
    ++fetches;
    if (callback != nullptr)
        callback->Invoke();
}

void RegisterHubClasses(cv::Image* image)
{
    cv::RegisterClass<SceneAnimLogic03>(image);
    cv::RegisterClass<HubFacility>(image);
    cv::RegisterClass<UiAnimatorBehaviour02>(image);
    cv::RegisterClass<HubAction>(image);
    cv::RegisterClass<HubSwipeInput>(image);
    RegisterScenarioClasses(image);
    cv::RegisterClass<LazySingleton<HubListModel>>(image);
    cv::RegisterClass<HubListModel>(image);
    cv::RegisterClass<LazySingleton<StatusModel>>(image);
    cv::RegisterClass<StatusModel>(image);
    RegisterPrizeBoxClasses(image);
}
}  // namespace Game
