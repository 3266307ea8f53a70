#pragma once
// What the hub menu (HubMenuPanel.h) reads of the hub scene and of the models behind its badges,
// in the least form the menu needs. The hub scene's component (SceneAnimLogic03: the facility root,
// the theme colour, the two speech-bubble anchors, the notice and decoration switches), the page
// backdrop's animator (UiAnimatorBehaviour02: page transitions and the party shown), a facility's
// name key (HubFacility) and the scene-object controller (SceneObjectController: guided play and
// its steps) keep what they are told; the hub scene's figure slots, touch and paging and the
// guided introductions replace their bodies and keep these operations. The hub list, the status
// model and the prize-box tickets (HubListModel, StatusModel, PrizeBoxData) hold their values
// until the requests that fill them land. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
// The hub scene: its facilities are the active children of facilityRoot, each with a HubFacility.
class SceneAnimLogic03 final : public VexraEngine::MonoBehaviour
{
public:
    cv::Ref<VexraEngine::Transform> facilityRoot;
    cv::Ref<VexraEngine::Transform> bubbleAnchorA;
    cv::Ref<VexraEngine::Transform> bubbleAnchorB;
    ColorRGBAf themeColour = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    bool noticeActive = false;
    bool decorationVisible = true;
    // The page the scene was last set to show (ApplyPage).
    int32_t page = 0;

    VexraEngine::Transform* GetFacilityRoot() { return facilityRoot.IsNull() ? nullptr : facilityRoot.Get(); }
    ColorRGBAf GetThemeColour() const { return themeColour; }
    // Anchor 0 or 1; null when the scene has none there.
    VexraEngine::Transform* GetBubbleAnchor(int32_t slot);
    void SetNoticeActive(bool on) { noticeActive = on; }
    void SetDecorationVisible(bool on) { decorationVisible = on; }
    void ApplyPage(int32_t shownPage) { page = shownPage; }
    CV_CLASS(SceneAnimLogic03, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(facilityRoot, bubbleAnchorA, bubbleAnchorB, themeColour),
             CV_NONSERIALIZED(noticeActive, decorationVisible, page),
             CV_METHODS(GetFacilityRoot, GetBubbleAnchor, SetNoticeActive, SetDecorationVisible, ApplyPage));
};

// A facility of the hub scene: the localisation key of its name label.
class HubFacility final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str nameKey = cv::EmptyString();
    CV_CLASS(HubFacility, VexraEngine::MonoBehaviour, CV_SERIALIZED(nameKey));
};

// The page backdrop: the last transition played and how often the party views were cleared and
// shown. A transition springs `pages` (when set: the menu's pages root, which the menu places a
// page's width aside) back to its origin.
class UiAnimatorBehaviour02 final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kPageSpringStrength = 14.0f;
    cv::Ref<VexraEngine::Transform> pages;
    int32_t transitionPage = -1;
    int32_t transitionDirection = 0;
    int32_t transitions = 0;
    int32_t clears = 0;
    int32_t partyShows = 0;

    void PlayPageTransition(int32_t page, int32_t direction);
    void ClearUnitViews() { ++clears; }
    void ShowPartyUnits() { ++partyShows; }
    CV_CLASS(UiAnimatorBehaviour02, VexraEngine::MonoBehaviour, CV_SERIALIZED(pages),
             CV_NONSERIALIZED(transitionPage, transitionDirection, transitions, clears, partyShows),
             CV_METHODS(PlayPageTransition, ClearUnitViews, ShowPartyUnits));
};

// Guided play and its steps, as one process-wide state.
class SceneObjectController final : public LazySingleton<SceneObjectController>
{
public:
    bool guidedPlay = false;
    int32_t appliedStep = -1;
    int32_t stepRoutines = 0;
    int32_t stepObjectShows = 0;
    cv::Str loadedStep = cv::EmptyString();

    static bool IsGuidedPlay() { return get_Instance()->guidedPlay; }
    void ApplyStep(int32_t step) { appliedStep = step; }
    void StartStepRoutine() { ++stepRoutines; }
    void ShowStepObjects() { ++stepObjectShows; }
    void LoadStep(cv::Str sceneName) { loadedStep = sceneName; }
    CV_CLASS(SceneObjectController, LazySingleton<SceneObjectController>,
             CV_NONSERIALIZED(guidedPlay, appliedStep, stepRoutines, stepObjectShows, loadedStep));
};

// The hub list: its entries' count; Fetch answers its callback at once with what it holds.
class HubListModel final : public LazySingleton<HubListModel>
{
public:
    int32_t entryCount = 0;
    int32_t fetches = 0;
    int32_t GetEntryCount() const { return entryCount; }
    static cv::Str GetKey() { return CV_LIT(u"hub_list"); }
    void Fetch(cv::Str key, cv::Delegate<void()>* callback);
    CV_CLASS(HubListModel, LazySingleton<HubListModel>, CV_NONSERIALIZED(entryCount, fetches));
};

// The player's status code and the count of the profile's pending entries.
class StatusModel final : public LazySingleton<StatusModel>
{
public:
    int32_t status = 0;
    int32_t pendingCount = 0;
    int32_t GetStatus() const { return status; }
    int32_t GetPendingCount() const { return pendingCount; }
    CV_CLASS(StatusModel, LazySingleton<StatusModel>, CV_NONSERIALIZED(status, pendingCount));
};

// The player's prize-box tickets, one value per entry.
class PrizeBoxData final : public LazySingleton<PrizeBoxData>
{
public:
    cv::List<int32_t>* entries = nullptr;
    PrizeBoxData() : entries(cv::New<cv::List<int32_t>>()) {}
    int32_t CountPositiveEntries() const;
    CV_CLASS(PrizeBoxData, LazySingleton<PrizeBoxData>, CV_NONSERIALIZED(entries));
};

void RegisterHubClasses(cv::Image* image);
}  // namespace Game
