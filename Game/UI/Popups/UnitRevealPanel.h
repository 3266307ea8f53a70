#pragma once
// Popup 34, shown after a result that raised the leader's level and brought new units: an intro
// with the leader's model and the first new unit's model (the leader's gauge fills and its level
// counts up at the model's hit moment), then the units revealed one slot at a time, then the close
// group; the close button opens the unit list on page 2.
//
//     panel->Setup(flags, unitKeys, result);   // "SceneEffectPanel.Setup" from the opener
//
// Children of the root: 0 the slot row, 1 the close group, 2 the level group (child 0 the gauge,
// child 1 the level label). The intro effect is a copy of `effectPrefab` (child 0 the camera and
// bounce target, child 1 the effect target, child 3 the hit particles), made on Awake. A slot:
// child 0 the portrait renderer, child 1 the card (its panel; child 0 the name label, 1 the rank
// sprite, 2 the level group with its particle system at child 0, 3 a tween object), child 2 the
// outer glow. Slot i of n sits at CenteredRowOffset(n, i, 380 - 30 n).
//
// A second Setup while a routine runs stops the old intro (and the reveal) first. A unit key the
// roster does not know is skipped (no slot; the index still advances), counted and logged once a
// reveal; a reveal shows at most kMaxSlots units, the rest logged once as not shown. Without a
// leader or a known first unit the intro is skipped and the reveal starts at once. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/AudioClasses.h"
#include "ScriptingAPI/ParticleSystemClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class UnitRevealPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 34;
    static constexpr int32_t kUnitListPage = 2;
    static constexpr const char16_t kSetupCall[] = u"SceneEffectPanel.Setup";
    static constexpr const char16_t kOwnSetupCall[] = u"UnitRevealPanel.Setup";
    // The most units one reveal shows (a server list beyond it is cut, logged once).
    static constexpr int32_t kMaxSlots = 20;
    // The fixed names of the scene and the models.
    static constexpr const char16_t kCoverMessage[] = u"OnRevealCover";
    static constexpr const char16_t kOwnerMessage[] = u"OnRevealUnitOwner";
    static constexpr const char16_t kFollowPointName[] = u"FollowPoint";
    static constexpr const char16_t kDissolveRendererName[] = u"Body";
    static constexpr const char16_t kLeaderState[] = u"LevelUp";
    static constexpr const char16_t kUnitState[] = u"Appear";
    static constexpr const char16_t kRankSpritePrefix[] = u"rank_";
    static constexpr float kSlotStep = 0.2f;
    static constexpr float kSlotHold = 0.4f;

    // The routines' steps, each holding what its steps use between frames.
    class IntroSteps final : public PlayRoutine
    {
    public:
        UnitRevealPanel* panel = nullptr;
        cv::List<int32_t>* flags = nullptr;
        cv::List<int64_t>* units = nullptr;
        CharacterUnitModel* unit = nullptr;
        VexraEngine::Transform* followPoint = nullptr;
        VexraEngine::Animator* leaderAnimator = nullptr;
        VexraEngine::Animator* unitAnimator = nullptr;
        VexraEngine::Material* dissolveMaterial = nullptr;
        void Start(cv::Coroutine steps) { Bind(std::move(steps)); }
        CV_CLASS(IntroSteps, PlayRoutine,
                 CV_NONSERIALIZED(panel, flags, units, unit, followPoint, leaderAnimator, unitAnimator,
                                  dissolveMaterial));
    };
    class RevealListSteps final : public PlayRoutine
    {
    public:
        UnitRevealPanel* panel = nullptr;
        cv::List<int32_t>* flags = nullptr;
        cv::List<int64_t>* units = nullptr;
        void Start(cv::Coroutine steps) { Bind(std::move(steps)); }
        CV_CLASS(RevealListSteps, PlayRoutine, CV_NONSERIALIZED(panel, flags, units));
    };
    class SlotSteps final : public PlayRoutine
    {
    public:
        UnitRevealPanel* panel = nullptr;
        CharacterUnitModel* unit = nullptr;
        VexraEngine::Transform* slot = nullptr;
        VexraEngine::Material* portrait = nullptr;
        NGUI::UILabel* nameLabel = nullptr;
        int32_t flag = 1;
        void Start(cv::Coroutine steps) { Bind(std::move(steps)); }
        CV_CLASS(SlotSteps, PlayRoutine, CV_NONSERIALIZED(panel, unit, slot, portrait, nameLabel, flag));
    };

    VexraEngine::Transform* selfTransform = nullptr;
    VexraEngine::Transform* slotRow = nullptr;
    VexraEngine::WaitForSeconds* slotStep = nullptr;
    VexraEngine::WaitForSeconds* slotHold = nullptr;
    VexraEngine::GameObject* slotPrefab = nullptr;
    VexraEngine::Transform* effectTarget = nullptr;
    VexraEngine::GameObject* effectPrefab = nullptr;
    VexraEngine::Transform* effectInstance = nullptr;
    VexraEngine::Transform* closeGroup = nullptr;
    VexraEngine::Transform* levelGroup = nullptr;
    VexraEngine::ParticleSystem* hitParticles = nullptr;
    VexraEngine::AudioClip* hitSound = nullptr;
    VexraEngine::AudioClip* slotSound = nullptr;
    float oldProgress = 0.0f;
    float newProgress = 0.0f;
    int32_t oldLevel = 1;
    int32_t newLevel = 1;
    int32_t levelUps = 0;
    IntroSteps* introRoutine = nullptr;
    RevealListSteps* revealRoutine = nullptr;
    cv::Delegate<void()>* onIntroDone = nullptr;
    VexraEngine::Transform* leaderModel = nullptr;
    VexraEngine::Transform* unitModel = nullptr;
    // The two name colours of a slot (from the dim colour to the bright one).
    ColorRGBAf colourA = ColorRGBAf(0.6f, 0.6f, 0.6f, 1.0f);
    ColorRGBAf colourB = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool awoken = false;

    void Awake();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    // flags: one a unit (a missing one counts 1); units: the unit keys; result: the leader's four
    // progress values (level, XP, growth points, skill points as the record orders them).
    void Setup(cv::List<int32_t>* flags, cv::List<int64_t>* units, cv::List<int32_t>* result);
    void ShowResults(cv::List<int32_t>* flags, cv::List<int64_t>* units);
    void OnCloseClick();
    void ResetView();
    void DestroyModels();
    void OnModelHit();
    // The leader model's clip events (its body's `ModelEventRelay`): the hit event runs the hit
    // moment; the other (the landing) leaves the intro as it is, so the hit runs once a clip.
    static constexpr int32_t kHitEvent = 0;
    void OnModelEvent(int32_t value);
    // Puts the relay on a model's body (reused when the body has one) with `OnModelEvent` as its
    // listener.
    void RelayModelEvents(VexraEngine::Transform* body);
    void SetLevelLabel(int32_t pending);
    void FinishIntro();
    // Slot i of n.
    static Vector3f SlotPlace(int32_t n, int32_t i);
    VexraEngine::Coroutine* StartCameraZoom();

    CV_CLASS(UnitRevealPanel, PopupScreenComponent, CV_SERIALIZED(slotPrefab, effectPrefab, hitSound, slotSound),
             CV_NONSERIALIZED(selfTransform, slotRow, slotStep, slotHold, effectTarget, effectInstance, closeGroup,
                              levelGroup, hitParticles, oldProgress, newProgress, oldLevel, newLevel, levelUps,
                              introRoutine, revealRoutine, onIntroDone, leaderModel, unitModel, colourA, colourB,
                              awoken),
             CV_METHODS(Awake, OnCloseClick, ResetView, DestroyModels, OnModelHit, OnModelEvent, SetLevelLabel, FinishIntro,
                        StartCameraZoom));

private:
    static cv::Coroutine IntroRoutine(IntroSteps* steps);
    static cv::Coroutine RevealListRoutine(RevealListSteps* steps);
    static cv::Coroutine SlotRevealRoutine(SlotSteps* steps);
    static cv::Coroutine CameraZoomRoutine(VexraEngine::Camera* camera);
    VexraEngine::Transform* MakeModel(CharacterUnitModel* unit, bool relayHits);
    void SendCover(bool covered);
    void StopRoutines();
};

void RegisterUnitRevealClasses(cv::Image* image);
}  // namespace Game
