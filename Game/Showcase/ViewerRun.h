#pragma once
// The viewers' scripted run (Tools/LoopbackServer/viewers-run-test.sh): fills the viewers' prefab
// lists from the children of catalogue objects at Awake (a scene lists no arrays of objects), plays
// them one after another (the effect browser, then the preview cycler from `cyclerFrame`, then the
// showcase strip and its orbit camera from `stripFrame`: each phase's object on, the others off,
// as their strips share the screen's top left) and logs what they show every `reportEvery`
// frames: "ViewerRun: frame N ...". Main thread only.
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
    int32_t phase = 0;

    void Awake();
    void Update();
    // The children of `parent` in order (an empty array without one).
    static cv::Array<VexraEngine::GameObject*>* Children(VexraEngine::Transform* parent);

    CV_CLASS(ViewerRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(effects, models, showcase, alternates, browser, cycler, strip, orbit, cyclerFrame, stripFrame,
                           reportEvery),
             CV_NONSERIALIZED(phase), CV_METHODS(Awake, Update));

private:
    void Enter(int32_t next);
    void Report(int32_t frame);
};
}  // namespace Showcase
