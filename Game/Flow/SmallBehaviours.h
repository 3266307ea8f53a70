#pragma once
// Two small scene behaviours: SceneOverlayCloser hides the scene overlay when its scene starts
// (the game/scene manager's overlay with the empty name and fraction 1) and then waits one frame
// in a coroutine; TextHolder only holds a text set in the scene; TouchSceneChange asks the manager
// for its scene at the first touch that begins; ScenarioSession marks the server session signed in
// as a registered player (the login's answer does that in the game; a profile at progress 0 counts
// its first step, the hub's ticket notice counts as seen) for a scripted scenario without a server; ConnectionRun runs the connection of a scripted player run against the loopback
// servers (Tools/LoopbackServer). Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"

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

// The connection of a scripted run, once a process: at its start it gives the request manager
// the account server's address (`account`, "http://host:port/path"), the environment, a stored
// device account when none is stored and, with `engineClock` set, the engine's real time as the
// request layer's clock (the manual display mode makes it the frames' time, so the connection's
// periods are counted in frames); the player's progress for the play time is `progress`. It then
// reconnects, starts from the title once the login is accepted (state 3), logs every state
// change ("ConnectionRun: state N") and, once `claimAt` seconds of play time have passed, sends
// the tracked request `claimCode` (0: none), logging its answer or failure. A later start (the
// title loaded again) only logs "ConnectionRun: back on the title".
//
//     + Game.ConnectionRun account="http://127.0.0.1:40123/account" environment=501 claimCode=1303 claimAt=70
class ConnectionRun final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str account = cv::EmptyString();
    int32_t environment = 1;
    int32_t progress = 2;
    int32_t engineClock = 1;
    int32_t claimCode = 0;
    int32_t claimAt = 0;
    bool startedFromTitle = false, claimed = false;
    void Start();
    void Update();
    CV_CLASS(ConnectionRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(account, environment, progress, engineClock, claimCode, claimAt),
             CV_NONSERIALIZED(startedFromTitle, claimed), CV_METHODS(Start, Update));
};
}  // namespace Game
