#pragma once
// Two small scene behaviours: SceneOverlayCloser hides the scene overlay when its scene starts
// (the game/scene manager's overlay with the empty name and fraction 1) and then waits one frame
// in a coroutine; TextHolder only holds a text set in the scene. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class SceneOverlayCloser final : public VexraEngine::MonoBehaviour
{
public:
    // The engine's start of the behaviour runs Begin.
    void Start() { Begin(); }
    // Hides the overlay (without a game/scene manager: a null-reference exception), then starts
    // WaitFrame.
    void Begin();
    // Yields once, then ends; resetting it raises NotSupportedException.
    cv::Coroutine WaitFrame();
    CV_CLASS(SceneOverlayCloser, VexraEngine::MonoBehaviour, CV_METHODS(Begin, WaitFrame));
};

class TextHolder final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str text = cv::EmptyString();
    CV_CLASS(TextHolder, VexraEngine::MonoBehaviour, CV_SERIALIZED(text));
};
}  // namespace Game
