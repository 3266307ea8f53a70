#pragma once
// Two small scene behaviours: SceneOverlayCloser hides the scene overlay when its scene starts
// (the game/scene manager's overlay with the empty name and fraction 1) and then waits one frame
// in a coroutine; TextHolder only holds a text set in the scene; TouchSceneChange asks the manager
// for its scene at the first touch that begins; ScenarioSession marks the server session signed in
// as a player (the login's answer does that in the game) for a scripted scenario without a
// server. Main thread only.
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

class TouchSceneChange final : public VexraEngine::MonoBehaviour
{
public:
    // The scene the first began touch changes to (through the fade, as a screen's button does).
    cv::Str scene = cv::EmptyString();
    bool changed = false;
    void Update();
    CV_CLASS(TouchSceneChange, VexraEngine::MonoBehaviour, CV_SERIALIZED(scene), CV_NONSERIALIZED(changed),
             CV_METHODS(Update));
};

class ScenarioSession final : public VexraEngine::MonoBehaviour
{
public:
    // The player id the session takes when it has none (0: the behaviour does nothing).
    int32_t playerId = 0;
    void Awake();
    CV_CLASS(ScenarioSession, VexraEngine::MonoBehaviour, CV_SERIALIZED(playerId), CV_METHODS(Awake));
};
}  // namespace Game
