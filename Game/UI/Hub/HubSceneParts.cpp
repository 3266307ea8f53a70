/*
 * Gives the scenario player access to the hub's character figures and registers the hub's classes
 * with an image. The lookups and the release all go through Figures, which finds the behaviour
 * holding the list and keeps it until it is no longer live. Searches by id or key return the first
 * match whose root is still live, and null when there is none.
 */
#include "Game/UI/Hub/HubSceneParts.h"

#include "Game/Scene/SceneObjects.h"
#include "Game/UI/Hub/HubSwipeInput.h"

namespace Game
{
VexraEngine::Transform* SceneAnimLogic03::GetBubbleAnchor(int32_t slot)
{
    // Every slot other than 0 gives the second anchor.
    cv::Ref<VexraEngine::Transform>& anchor = slot == 0 ? bubbleAnchorA : bubbleAnchorB;
    return anchor.IsNull() ? nullptr : anchor.Get();
}

cv::List<SceneObjectHandle*>* SceneAnimLogic03::Figures()
{
    // Searches the scene only when the kept behaviour is gone, for instance destroyed with its
    // scene.
    if (!IsLiveObject(figureHost.Get()))
        figureHost = VexraEngine::Object::FindObjectOfType<UiAnimatorBehaviour02>();
    auto* hub = cv::As<UiAnimatorBehaviour02>(figureHost.Get());
    return IsLiveObject(hub) ? hub->characterFigures : nullptr;
}

SceneObjectHandle* SceneAnimLogic03::FindCharacterHandle(int32_t characterId)
{
    cv::List<SceneObjectHandle*>* figures = Figures();
    // Id 0 stands for no character, so it never matches a figure.
    if (figures == nullptr || characterId == 0)
        return nullptr;
    for (SceneObjectHandle* figure : *figures)
        if (figure->actorId == characterId && IsLiveObject(figure->root))
            return figure;
    return nullptr;
}

SceneObjectHandle* SceneAnimLogic03::FindHandle(cv::Str key)
{
    cv::List<SceneObjectHandle*>* figures = Figures();
    if (figures == nullptr || cv::Str::IsNullOrEmpty(key))
        return nullptr;
    for (SceneObjectHandle* figure : *figures)
        if (!figure->actorKey.IsNull() && figure->actorKey == key && IsLiveObject(figure->root))
            return figure;
    return nullptr;
}

SceneObjectHandle* SceneAnimLogic03::FindHandleByNumber(int32_t number)
{
    cv::List<SceneObjectHandle*>* figures = Figures();
    // The number is a position in the list, so it shifts when an earlier figure is removed.
    return figures != nullptr && number >= 0 && number < figures->get_Count() ? figures->get_Item(number) : nullptr;
}

SceneObjectHandle* SceneAnimLogic03::FindHandleAlt(cv::Str key)
{
    return FindCharacterHandle(ScenarioKeyNumber(key));
}

void SceneAnimLogic03::ReleaseCharacter(cv::Str objectName)
{
    // Calling Figures first also renews figureHost, which the next line relies on.
    if (Figures() != nullptr)
        cv::As<UiAnimatorBehaviour02>(figureHost.Get())->RemoveCharacterFigureByName(objectName);
}

void HubListModel::Fetch(cv::Str, cv::Delegate<void()>* callback)
{
    // The callback runs before Fetch returns, so callers must be ready for it by then. The key is
    // ignored.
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
