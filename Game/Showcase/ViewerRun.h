#pragma once
// The viewers' scripted run (Tools/LoopbackServer/viewers-run-test.sh): fills the viewers' prefab
// lists from the children of catalogue objects at Awake (a scene lists no arrays of objects), plays
// them one after another (the effect browser, then the preview cycler from `cyclerFrame`, then the
// showcase strip and its orbit camera from `stripFrame`: each phase's object on, the others off,
// as their strips share the screen's top left) and logs what they show every `reportEvery`
// frames: "ViewerRun: frame N ...". Then, from `widgetFrame`, the widget object (inactive until
// then; its clip plays when it is switched on) and its widget's alpha, colour and size; from
// `popupFrame`, popup 78 for an owned piece of the equipment row `pieceRow` at `pieceLevel` gone up (its
// stats and options rolled with `rollPiece`, from the game's generator seeded `rollSeed`),
// its labels logged once (a line break written "\n"); from `adsFrame`, the ads service started
// (its sandbox file) and a rewarded video shown on each of the next three frames, then on the
// fourth the service started anew on the sandbox file `brokenAdsFile` (Library/, through
// VEXRA_ADS_SCRIPT) and shown once more, each callback logged. Main thread only.
#include <cstdint>

#include "Game/Scene/Effects/EffectViewers.h"
#include "Game/Showcase/ShowcaseBrowser.h"
#include "Game/Showcase/ShowcaseNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Showcase
{
class ViewerRun final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* effects = nullptr;
    VexraEngine::Transform* models = nullptr;
    VexraEngine::Transform* showcase = nullptr;
    VexraEngine::Transform* alternates = nullptr;
    Game::EffectSpawner* browser = nullptr;
    Game::EffectPreviewCycler* cycler = nullptr;
    ScriptObjectSpawner* strip = nullptr;
    MouseOrbitCamera* orbit = nullptr;
    int32_t cyclerFrame = 0;
    int32_t stripFrame = 0;
    int32_t reportEvery = 10;
    VexraEngine::GameObject* widget = nullptr;
    int32_t widgetFrame = 0;
    int32_t popupFrame = 0;
    int32_t pieceRow = 0;
    int32_t pieceLevel = 3;
    bool rollPiece = false;
    int32_t rollSeed = 1;
    int32_t adsFrame = 0;
    cv::Str brokenAdsFile;
    int32_t phase = 0;
    bool popupLogged = false;

    void Awake();
    void Update();
    // The children of `parent` in order (an empty array without one).
    static cv::Array<VexraEngine::GameObject*>* Children(VexraEngine::Transform* parent);

    CV_CLASS(ViewerRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(effects, models, showcase, alternates, browser, cycler, strip, orbit, cyclerFrame, stripFrame,
                           reportEvery, widget, widgetFrame, popupFrame, pieceRow, pieceLevel, rollPiece, rollSeed, adsFrame, brokenAdsFile),
             CV_NONSERIALIZED(phase, popupLogged), CV_METHODS(Awake, Update));

private:
    void Enter(int32_t next);
    void Report(int32_t frame);
    void ShowPopup();
    void LogPopup(int32_t frame);
    void ShowAd(int32_t step);
};
}  // namespace Showcase
