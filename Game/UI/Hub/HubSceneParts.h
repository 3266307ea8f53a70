#pragma once
// What the hub menu (HubMenuPanel.h) reads of the hub scene and of the models behind its badges,
// in the least form the menu needs. The hub scene's component (SceneAnimLogic03: the facility root,
// the theme colour, the two speech-bubble anchors, the notice and decoration switches), a
// facility's name key (HubFacility) keep what they are told (the scenario player, which the hub
// component hosts, is Game/UI/Scenario's); the guided introductions replace their bodies and
// keep these operations. The hub scene's behaviour (UiAnimatorBehaviour02) runs the figures, the
// touch and the paging; HubAction marks its tappable objects. The hub list and the status
// model (HubListModel, StatusModel) hold their values until the requests that fill them land; the
// prize-box tickets the hub counts are PrizeBoxData's (Game/Server). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Server/Records/PrizeBoxData.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Scene/Scenario/IScenarioHost.h"
#include "Game/UI/Scenario/SceneObjectController.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/AnimationClasses.h"

namespace Game
{
class CharacterRecord;
class CharacterUnitModel;
class HubMenuPanel;

// The hub scene: its facilities are the active children of facilityRoot, each with a HubFacility.
class SceneAnimLogic03 final : public VexraEngine::MonoBehaviour, public IScenarioHost
{
public:
    cv::Ref<VexraEngine::Transform> facilityRoot;
    cv::Ref<VexraEngine::Transform> bubbleAnchorA;
    cv::Ref<VexraEngine::Transform> bubbleAnchorB;
    ColorRGBAf themeColour = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    bool noticeActive = false;
    bool decorationVisible = true;
    // The page the scene was last set to show (ApplyPage) and the last tapped action (OnAction).
    int32_t page = 0;
    int32_t lastAction = -1;

    VexraEngine::Transform* GetFacilityRoot() { return facilityRoot.IsNull() ? nullptr : facilityRoot.Get(); }
    ColorRGBAf GetThemeColour() const { return themeColour; }
    // Anchor 0 or 1; null when the scene has none there.
    VexraEngine::Transform* GetBubbleAnchor(int32_t slot);
    void SetNoticeActive(bool on) { noticeActive = on; }
    void SetDecorationVisible(bool on) { decorationVisible = on; }
    void ApplyPage(int32_t shownPage) { page = shownPage; }
    void OnAction(int32_t actionId) { lastAction = actionId; }
    // The scenario player's host in the hub: it keeps the input lock it is told (nothing reads it
    // yet). The actors are the hub behaviour's character figures (UiAnimatorBehaviour02, found in
    // the scene): by the row's id (FindCharacterHandle; FindHandleAlt with the id as text), by the
    // row's name key (FindHandle), by spawn order (FindHandleByNumber); ReleaseCharacter removes the
    // figure of that name. The focus is the first speech-bubble anchor.
    bool inputLocked = false;
    cv::Ref<VexraEngine::MonoBehaviour> figureHost;
    void SetInputLocked(bool locked) override { inputLocked = locked; }
    void RefreshScene() override {}
    SceneObjectHandle* FindCharacterHandle(int32_t characterId) override;
    SceneObjectHandle* FindHandle(cv::Str key) override;
    SceneObjectHandle* FindHandleByNumber(int32_t number) override;
    SceneObjectHandle* FindHandleAlt(cv::Str key) override;
    void ForwardValue(System::Object*) override {}
    void ReleaseCharacter(cv::Str objectName) override;
    VexraEngine::Transform* GetFocusTransform() override { return GetBubbleAnchor(0); }
    void NotifyArrival() override {}
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(SceneAnimLogic03, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(facilityRoot, bubbleAnchorA, bubbleAnchorB, themeColour),
             CV_NONSERIALIZED(noticeActive, decorationVisible, page, lastAction, inputLocked, figureHost),
             CV_INTERFACES(IScenarioHost),
             CV_METHODS(GetFacilityRoot, GetBubbleAnchor, SetNoticeActive, SetDecorationVisible, ApplyPage, OnAction));

private:
    // The hub behaviour's character figures (null without the behaviour).
    cv::List<SceneObjectHandle*>* Figures();
};

// A facility of the hub scene: the localisation key of its name label.
class HubFacility final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str nameKey = cv::EmptyString();
    CV_CLASS(HubFacility, VexraEngine::MonoBehaviour, CV_SERIALIZED(nameKey));
};

// A tappable object of the hub scene (on the layer kHubObjectLayer, with a collider): the action
// id a tap on it runs.
class HubAction final : public VexraEngine::MonoBehaviour
{
public:
    int32_t actionId = -1;
    CV_CLASS(HubAction, VexraEngine::MonoBehaviour, CV_SERIALIZED(actionId));
};

// The 3D hub scene's behaviour (on the object tagged HubMenuPanel::kControllerTag).
//
// Figures: every unit of the roster stands as a figure on a slot of `figureSlots` (its children,
// left to right; a slot is empty when it has no child), facing the origin, with a ground shadow
// (child 1 of the figure's body copied, given `shadowMaterial`), an idle state picked at random
// every 2 to 10 seconds (kIdlePrefix + a number: 2-3 for kTwoIdleClass, else 1-4) and a random blend
// value, all from the engine's seeded random so a run repeats. A unit that cannot stand
// (deployment code below 0) gets the placeholder kPlaceholder at a random yaw. Each figure carries
// a LongTag with its unit's key: SyncFigures keeps the figures of the units still in the roster,
// removes the others and places the new units on free slots, and rebuilds the units marked for
// respawn. StartDismissAll holds the scene, plays kDismissEffect and the dismissal cue over every
// occupied slot in turn, hides the slots, lets the scene go and sends the release
// (DataRecordSet::SendRelease), whose answer refreshes the units, follows up on the entry and
// switches the scene to kModeAfterRelease.
//
// Character figures (the hub's guides, from CharacterTable rows, kept in `characterFigures`): the
// row's model name (assetKey, or the player's worn skin of the row's character) is spawned and
// named after the model; kKeeperModel stands on slot 1, the profile's two fixed models
// (UserProfile::GetFixedModelName) on slot 0, and any other model has no slot (the spawn returns
// null and the figure stays off stage). A seated figure faces the origin, gets the figure
// controller, a shadow and, unless a scenario is running, its random idles, and is wrapped in a
// SceneObjectHandle whose actor id is the row's id. Removal by id or by a part of the name
// destroys the first match.
//
// Touch (Update): a press that starts in the world (not on the interface camera's layers, no popup
// open, not locked) drags the camera along `dragAxis` per pixel; releasing after more than
// kSwipePixels to the left shows the next page, to the right the previous one; a shorter press is
// a tap: on an object of layer kHubObjectLayer it runs its HubAction id (the scene component hears
// it) and the tap marker is shown where the press hit. Escape asks to quit. StartPageSlide (the
// menu's page change, PlayPageTransition) moves the camera away for kSlideSeconds, shows the page
// on the scene component, and lets the camera ease back to its rest (a tenth of the frame time's
// way a frame). Main thread only.
class UiAnimatorBehaviour02 final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kPageSpringStrength = 14.0f;
    static constexpr int32_t kHubObjectLayer = 13;
    static constexpr float kSwipePixels = 200.0f;
    static constexpr float kUiRayLength = 30.0f;
    static constexpr float kWorldRayLength = 150.0f;
    static constexpr float kCameraEase = 10.0f;
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kSlideSpeed = 80.0f;
    static constexpr float kIdleFade = 0.2f;
    static constexpr float kIdleMinSeconds = 2.0f;
    static constexpr float kIdleMaxSeconds = 10.0f;
    static constexpr float kDismissStepSeconds = 0.2f;
    static constexpr float kShadowScale = 5.0f;
    static constexpr int32_t kEscapeKey = 27;
    static constexpr char16_t kIdlePrefix[] = u"idle";
    static constexpr char16_t kTwoIdleClass[] = u"family_blade";
    static constexpr char16_t kPlaceholder[] = u"Hub/FigurePlaceholder";
    static constexpr char16_t kTapMarker[] = u"Hub/TapMarker";
    static constexpr char16_t kDismissEffect[] = u"Hub/DismissEffect";
    static constexpr char16_t kBlendParameter[] = u"blend";
    static constexpr char16_t kShadowX[] = u"_ShadowX";
    static constexpr char16_t kShadowZ[] = u"_ShadowZ";
    // The unit item request the dismissal's answer sends for every unit.
    static constexpr char16_t kDismissItemKeyA[] = u"equipment";
    static constexpr char16_t kDismissItemKeyB[] = u"effects";
    // The scene mode the hub switches to once the dismissal's release was answered.
    static constexpr int32_t kModeAfterRelease = 1;
    // The character model that stands on slot 1.
    static constexpr char16_t kKeeperModel[] = u"hub_keeper";

    // Set in the scene.
    cv::Ref<VexraEngine::Transform> pages;
    cv::Ref<VexraEngine::Camera> uiCamera;
    cv::Ref<VexraEngine::Material> shadowMaterial;
    cv::Ref<VexraEngine::RuntimeAnimatorController> figureController;
    cv::Ref<VexraEngine::Transform> figureSlots;
    int32_t worldMask = 1 << kHubObjectLayer;
    int32_t uiMask = 1 << 5;

    // Found on Awake (hubMenu: the HubMenuPanel, read through Menu()).
    VexraEngine::MonoBehaviour* hubMenu = nullptr;
    SceneAnimLogic03* sceneObjects = nullptr;
    VexraEngine::Transform* cameraTransform = nullptr;
    Vector3f cameraRest = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f dragAxis = Vector3f(0.003f, 0.0f, -0.003f);
    // Unit keys whose figures the next sync rebuilds.
    cv::List<int64_t>* respawnOwners = nullptr;
    // The shadow material whose shared values (the blend) are set: each figure's copy of it takes
    // them, and only its own place.
    VexraEngine::Material* preparedShadow = nullptr;
    // The touch state.
    bool pressed = false;
    float pressX = 0.0f;
    float dragDelta = 0.0f;
    bool locked = true;
    bool releaseIgnored = true;
    bool pressIgnored = false;
    VexraEngine::Transform* tapMarker = nullptr;
    VexraEngine::Coroutine* slideRoutine = nullptr;
    bool sliding = false;
    // The last action a tap ran (-1: none yet) and the last transition the menu asked for.
    int32_t lastAction = -1;
    int32_t transitionPage = -1;
    int32_t transitionDirection = 0;
    int32_t transitions = 0;
    int32_t clears = 0;
    int32_t partyShows = 0;
    // The character figures spawned from table rows, in spawn order.
    cv::List<SceneObjectHandle*>* characterFigures = nullptr;

    UiAnimatorBehaviour02();
    void Awake();

    // --- Figures (HubFigures.cpp) ------------------------------------------------------------
    // Destroys at once the figure of every non-empty slot.
    void ClearFigures();
    // Nothing without a profile; else clears the slots, places every roster unit in order and
    // opens the hub to presses.
    void RebuildFigures();
    void ResetTouch(bool lock);
    void SyncFigures();
    // The first figure tagged with the key: taken off its slot and destroyed.
    void RemoveFigureOf(int64_t owner);
    void RemoveFigureOfUnit(CharacterUnitModel* unit);
    // The unit's figure on the first empty slot (none free: nothing).
    void PlaceUnitFigure(CharacterUnitModel* unit);
    // The unit's effects refreshed and its equipment attached again, on its figure (the walk stops
    // at the first empty slot).
    void RefreshFigureOf(int64_t owner);
    void MarkForRespawn(int64_t owner);
    // The figure of the first non-empty slot, or null.
    VexraEngine::Transform* GetFirstFigure();
    // The figure's unit key (0 for none).
    static int64_t OwnerOf(VexraEngine::Transform* figure);
    void StartDismissAll();
    // The menu's calls: the party views cleared (the slots emptied) and shown (rebuilt).
    void ClearUnitViews();
    void ShowPartyUnits();
    // Character figures: by the row's id or model name (nothing when no row has it), or by row.
    SceneObjectHandle* SpawnCharacterFigureById(int32_t characterId);
    SceneObjectHandle* SpawnCharacterFigureByModel(cv::Str modelName);
    SceneObjectHandle* SpawnCharacterFigure(CharacterRecord* row);
    void RemoveCharacterFigureById(int32_t characterId);
    void RemoveCharacterFigureByName(cv::Str part);
    // The figure of the unit's character removed and spawned again.
    void RespawnCharacterFigure(CharacterUnitModel* unit);
    // The event screen (popup 100, page 1) and the hub's sound (the sound manager's own source).
    static void ShowEventScreen();
    static void PlayHubSound();

    // --- Touch and paging (HubTouch.cpp) -----------------------------------------------------
    void Update();
    VexraEngine::Transform* GetTapMarker();
    void StartPageSlide(int32_t page, int32_t direction);
    bool IsSliding() const { return sliding; }
    // The menu's page change: springs `pages` home when set and slides the camera.
    void PlayPageTransition(int32_t page, int32_t direction);
    // Runs a tapped object's action (HubAction::actionId): the menu's pages 0-3 and its refresh
    // (8), the popups 5, 6, 7, 9, 10, 11 and 12 open, the sortie check (4) and the guide's replays
    // (13: track 2, 14: track 1). False when the action ends the release itself (a sortie check
    // that showed a message), true when the release's common end follows.
    bool RunTapAction(int32_t actionId);
    // The sortie check of action 4: a message key (kSortie...) when the current party cannot set
    // out; false when it showed one.
    bool RunSortieCheck();
    static constexpr int32_t kSystemRecordFirst = 600000;
    static constexpr int32_t kLeaderState = 2;
    static constexpr char16_t kSortieNoLeader[] = u"hub_sortie_no_leader";
    static constexpr char16_t kSortieNoUnit[] = u"hub_sortie_no_unit";
    static constexpr char16_t kSortieAway[] = u"hub_sortie_away";

    CV_CLASS(UiAnimatorBehaviour02, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(pages, uiCamera, shadowMaterial, figureController, figureSlots, worldMask, uiMask),
             CV_NONSERIALIZED(hubMenu, sceneObjects, cameraTransform, cameraRest, dragAxis, respawnOwners, pressed,
                              pressX, dragDelta, locked, releaseIgnored, pressIgnored, tapMarker, slideRoutine,
                              sliding, lastAction, transitionPage, transitionDirection, transitions, clears,
                              partyShows, preparedShadow, characterFigures),
             CV_METHODS(Awake, Update, ClearFigures, RebuildFigures, ResetTouch, SyncFigures, GetFirstFigure,
                        StartDismissAll, StartPageSlide, IsSliding, PlayPageTransition, ClearUnitViews,
                        ShowPartyUnits, RemoveCharacterFigureById, RemoveCharacterFigureByName, ShowEventScreen,
                        PlayHubSound));

private:
    HubMenuPanel* Menu();
    // The figure's shadow: the body's second part copied under the figure, given the shadow
    // material with the body's place; nothing without a second part.
    void AddShadow(VexraEngine::Transform* figure, VexraEngine::Transform* body, VexraEngine::Animator* animator);
    // PlaceUnitFigure with the slot search starting at firstFree (the slots before it are known to
    // be taken), which it moves to the slot it found.
    void PlaceUnitFigureFrom(CharacterUnitModel* unit, int32_t& firstFree);
    void ReleasePress();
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

void RegisterHubClasses(cv::Image* image);
}  // namespace Game
