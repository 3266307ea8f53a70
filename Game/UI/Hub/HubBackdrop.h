#pragma once
// The hub screen's 3D backdrop: one object per tab (0 to 3), made from the tab's prefab the first
// time the tab is shown and afterwards only shown or hidden; selecting a tab recolours the
// backdrop material, shows that tab's object, hides the others and places the notification
// markers over named children of the shown object (HubBackdropNames.h names them all).
//
//     backdrop->SelectTab(2);
//     backdrop->HideMarkerForCode(5);  // the player opened what marker E points at
//
// The home tab (0) carries the glowing object that fades out with a particle burst, up to two
// companions that idle or wander (each a coroutine of this behaviour; a button per companion
// whose action code says which), and the event banner that the current stage record keeps. What
// the player has unlocked is read once at start-up from the server data list: more than 0 entries
// with a positive value unlock the glow, more than 1 companion A, more than 8 companion B.
//
// A tab index outside the arrays is refused with an error before anything is hidden: the shown
// tab stays as it was. Missing children of the content end the call with a warning where the
// content is optional (the banners), and an error otherwise. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
// A backdrop button: what it says and the action code the hub panel runs when it is pressed
// (11 companion A, 12 companion B, 13 and 14 their locked forms).
class HubBackdropButton final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str actionText = cv::EmptyString();
    cv::Str lockedText = cv::EmptyString();
    int32_t actionCode = 0;
    void Set(cv::Str text, int32_t code)
    {
        actionText = text;
        actionCode = code;
    }
    CV_CLASS(HubBackdropButton, VexraEngine::MonoBehaviour, CV_SERIALIZED(actionText, lockedText, actionCode),
             CV_METHODS(Set));
};

class SceneCameraBehaviour02 final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kTabCount = 4;
    // The feature whose availability lights the glow and marker A.
    static constexpr int32_t kGlowFeature = 19;
    // Collection entries of the two companions.
    static constexpr int32_t kCompanionAEntry = 1;
    static constexpr int32_t kCompanionBEntry = 2;
    // Button action codes.
    static constexpr int32_t kCompanionACode = 11;
    static constexpr int32_t kCompanionBCode = 12;
    static constexpr int32_t kCompanionBLockedCode = 13;
    static constexpr int32_t kCompanionALockedCode = 14;
    // Unlock thresholds on the progress count (strictly above).
    static constexpr int32_t kTier1Above = 0, kTier2Above = 1, kTier3Above = 8;
    // The stage record's progress at which the event is complete.
    static constexpr int32_t kEventComplete = 100;
    static constexpr float kShadowShading = 0.02f;
    static constexpr float kGlowFadeRate = 0.5f;
    static constexpr float kGlowParticleLift = 2.5f;
    static constexpr float kFigureScale = 0.66f;

    cv::Ref<VexraEngine::Transform> mainCameraTransform;
    // The arrays of transforms are held as objects: the fields' types are registered wherever the
    // game's classes are, with or without the engine's classes (TabPrefabs() and the others give
    // the arrays).
    System::Object* tabPrefabs = cv::Array<VexraEngine::Transform*>::New(kTabCount);
    System::Object* tabInstances = cv::Array<VexraEngine::Transform*>::New(kTabCount);
    int32_t currentTab = 0;
    VexraEngine::Material* backdropMaterial = nullptr;
    VexraEngine::Material* accentMaterial = nullptr;
    cv::Array<Vector3f>* figurePositions = cv::Array<Vector3f>::New(2);
    System::Object* figureSlots = cv::Array<VexraEngine::Transform*>::New(2);
    cv::Ref<VexraEngine::GameObject> markerPrefab;
    cv::Ref<VexraEngine::Transform> markerContainer;
    cv::List<cv::Str>* dismissedMarkers = nullptr;
    bool unlockedTier1 = false;
    bool unlockedTier2 = false;
    bool unlockedTier3 = false;
    ColorRGBAf backdropColour = ColorRGBAf(0, 0, 0, 0);
    cv::Ref<VexraEngine::Transform> glowParticles;
    VexraEngine::Coroutine* glowRoutine = nullptr;
    cv::Ref<VexraEngine::Transform> companionA;
    cv::Ref<VexraEngine::Transform> companionB;
    VexraEngine::Coroutine* companionARoutine = nullptr;
    VexraEngine::Coroutine* companionBRoutine = nullptr;

    cv::Array<VexraEngine::Transform*>* TabPrefabs() const { return static_cast<cv::Array<VexraEngine::Transform*>*>(tabPrefabs); }
    cv::Array<VexraEngine::Transform*>* TabInstances() const
    {
        return static_cast<cv::Array<VexraEngine::Transform*>*>(tabInstances);
    }
    cv::Array<VexraEngine::Transform*>* FigureSlots() const { return static_cast<cv::Array<VexraEngine::Transform*>*>(figureSlots); }

    void Start();
    // The accent material goes black when the behaviour is destroyed.
    void OnDestroy() { ClearAccentColour(); }
    void ClearAccentColour();
    ColorRGBAf GetBackdropColour() const { return backdropColour; }
    void SelectTab(int32_t tab);
    void AttachCompanionA(VexraEngine::Transform* anchor);
    void AttachCompanionB(VexraEngine::Transform* anchor);
    void ShowMarkersForTab(int32_t tab);
    void SetCompanionAActive(bool active);
    void SetCompanionBActive(bool active);
    cv::Array<Vector3f>* GetFigurePositions() const { return figurePositions; }
    // The child at the path below the first active tab object (tab 0 when none is active).
    VexraEngine::Transform* FindInActiveTab(cv::Str path);
    VexraEngine::Transform* GetCurrentMarkerRoot();
    void SetMarkerContainerActive(bool active);
    // Codes 1, 2, 5, 10, 11, 12, 13 and 14 dismiss their marker; any other does nothing.
    void HideMarkerForCode(int32_t code);
    // show with a name not dismissed: a marker over that active child of the marker root; hide
    // with an empty name: every marker; hide with a name: that child's marker, and the name is
    // dismissed for good.
    void UiPanelHelper01(bool show, cv::Str name);
    // The tab's colour: known for 0 to 3 (and 99); false for any other index.
    static bool TabColour(int32_t tab, ColorRGBAf& colour);

    cv::Coroutine GlowFadeRoutine(VexraEngine::Transform* glow);
    cv::Coroutine CompanionAIdleRoutine();
    cv::Coroutine CompanionBWanderRoutine();

    CV_CLASS(SceneCameraBehaviour02, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(accentMaterial, markerPrefab, markerContainer, glowParticles),
             // The arrays held as objects are given by code (the scene format names one object a
             // field): tabPrefabs and figureSlots by the hub's scene set-up.
             CV_NONSERIALIZED(tabPrefabs, figureSlots, mainCameraTransform, tabInstances, currentTab, backdropMaterial, figurePositions,
                              dismissedMarkers, unlockedTier1, unlockedTier2, unlockedTier3, backdropColour,
                              glowRoutine, companionA, companionB, companionARoutine, companionBRoutine),
             CV_METHODS(Start, OnDestroy, ClearAccentColour, GetBackdropColour, SelectTab, AttachCompanionA,
                        AttachCompanionB, ShowMarkersForTab, SetCompanionAActive, SetCompanionBActive,
                        GetFigurePositions, FindInActiveTab, GetCurrentMarkerRoot, SetMarkerContainerActive,
                        HideMarkerForCode, UiPanelHelper01));

private:
    VexraEngine::Transform* TabChild(int32_t tab, cv::Str path);
    void SetUpHomeTab(VexraEngine::Transform* tab);
    void SetUpFigureTab(VexraEngine::Transform* tab);
    void DestroyEventContent(VexraEngine::Transform* tab);
    void OfferCompanion(VexraEngine::Transform* tab, bool unlocked, bool isA);
    bool GlowFeatureAvailable();
    bool MarkerShown(int32_t marker);
};

void RegisterHubBackdropClasses(cv::Image* image);
}  // namespace Game
