#pragma once
// The cut-in: a short full-screen presentation over the user profile's current results. The field
// fades, the main burst plays, the player's leader unit's model (made once with the unit-figure
// registry and kept) shows and fades in while its animator starts slowly (speed 0.02 for 0.5 s,
// then 1), and the main burst's start size grows from 0.2 toward 0.6 (fewer than two results) or
// 1.2 (two or more) at one unit a second; 3 s later the cut-in hides itself and opens popup 28.
// The model's clip events (`ModelEventRelay`, on the model's body, calling `OnModelEvent` with
// the event's value) drive the rest: 0 plays the flash and the voice on the sound manager, 1
// swaps the main burst for the trail and plays one coloured burst a frame per result (grades 1
// and 2 cyan with the low-grade child, 3 to 5 yellow with the high-grade child); every value
// shakes the camera holder (the effect's first child: rate 30, 8 swings, (0, 0.2, 0), -0.5).
//
// `SetActiveState` (the unit-figure registry's call) shows the object and starts the sequence; a
// second call while one runs stops the running sequence first, so one sequence runs and popup 28
// opens once. `Finish` hides the object, opens popup 28, stops the sequence and clears the
// popup manager's back-key target. Shown and hidden, the object tells the player-tagged object
// (kPlayerMessage with true or false, no receiver required). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/ModelEventRelay.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/AudioClasses.h"
#include "ScriptingAPI/ParticleSystemClasses.h"

namespace Game
{
class CutInEffect final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kNextPopup = 28;
    static constexpr const char kPlayerTag[] = "Player";
    static constexpr const char16_t kPlayerMessage[] = u"OnCutInShown";
    static constexpr const char kStageTag[] = "SceneMessage";
    static constexpr const char16_t kStageMessage[] = u"OnCutInStarted";
    static constexpr const char16_t kStateName[] = u"CutIn";
    static constexpr const char16_t kModelPartName[] = u"Body";
    static constexpr const char16_t kFadeProperty[] = u"_Fade";
    static constexpr const char16_t kTextureProperty[] = u"_CutInTex";
    static constexpr float kStartSize = 0.4f;
    static constexpr float kGrowFrom = 0.2f;
    static constexpr float kFewResultsSize = 0.6f;
    static constexpr float kManyResultsSize = 1.2f;
    static constexpr float kGrowSeconds = 3.0f;
    static constexpr float kSlowSpeed = 0.02f;

    VexraEngine::Transform* effectRoot = nullptr;
    VexraEngine::ParticleSystem* burstEffect = nullptr;
    VexraEngine::ParticleSystem* trailEffect = nullptr;
    VexraEngine::Texture* modelTexture = nullptr;
    VexraEngine::Component* overlay = nullptr;
    VexraEngine::Transform* unitModel = nullptr;
    VexraEngine::Coroutine* sequenceRoutine = nullptr;
    VexraEngine::ParticleSystem* flashEffect = nullptr;
    VexraEngine::AudioClip* voiceClip = nullptr;
    VexraEngine::ParticleSystem* resultEffect = nullptr;
    // The main burst's start size as last set; the sequences started and the popup 28 openings.
    float burstSize = 0.0f;
    int32_t sequencesStarted = 0;
    int32_t finishes = 0;

    void Awake() { Initialize(); }
    void OnEnable() { OnShown(); }
    void OnDisable() { OnHidden(); }
    void Initialize();
    void OnShown();
    void OnHidden();
    void SetActiveState();
    void Finish();
    void OnModelEvent(int32_t value);

    CV_CLASS(CutInEffect, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(burstEffect, trailEffect, modelTexture, overlay, flashEffect, voiceClip, resultEffect),
             CV_NONSERIALIZED(effectRoot, unitModel, sequenceRoutine, burstSize, sequencesStarted, finishes),
             CV_METHODS(Awake, OnEnable, OnDisable, Initialize, OnShown, OnHidden, SetActiveState, Finish,
                        OnModelEvent));

    // The coroutines' steps.
    class Steps
    {
    public:
        static cv::Coroutine Sequence(CutInEffect* effect);
        static cv::Coroutine ResultBursts(CutInEffect* effect);
        static cv::Coroutine TweenFieldOfView(CutInEffect* effect, int32_t speed, float delay, float from, float to);
    };

private:
    void ShowModel();
};

void RegisterCutInClasses(cv::Image* image);
}  // namespace Game
