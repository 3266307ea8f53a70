#pragma once
// The small steps the presentation popups share: a particle play that skips a missing system, the
// popup manager's sound manager, a part shown or hidden, and the shake of a transform started on a
// host behaviour through the scene manager (skipped without one). The result popups' routines are
// step classes (PlayRoutine) the screen keeps a handle of: a new run stops the one before through
// StopSteps (the engine's coroutine stopped, the steps disposed so that their end runs now; nothing
// for a null handle). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "ScriptingAPI/ParticleSystemClasses.h"

namespace Game::PopupSteps
{
inline SoundManager* Sounds() { return PopupManager::GetInstance()->GetSoundManager(); }

inline void Play(VexraEngine::ParticleSystem* particles)
{
    if (ScreenParts::IsLive(particles))
        particles->Play();
}

// The particle system on child `index` of the part.
inline void PlayChild(VexraEngine::Component* part, int32_t index)
{
    if (ScreenParts::IsLive(part))
        Play(ScreenParts::PartOf<VexraEngine::ParticleSystem>(ScreenParts::ChildAt(part->get_transform(), index)));
}

inline void Show(VexraEngine::Component* part, bool shown)
{
    if (ScreenParts::IsLive(part))
        part->get_gameObject()->SetActive(shown);
}

// The scene manager's shake of the target (no callback, no input lock), run on the host.
inline void Shake(VexraEngine::MonoBehaviour* host, VexraEngine::Transform* target, int32_t rate, int32_t count,
                  Vector3f offset, float damping)
{
    GameSceneManager* scene = GameSceneManager::GetInstance();
    if (scene == nullptr || !ScreenParts::IsLive(target))
        return;
    host->StartCoroutine(scene->CreateShakeRoutine(target, rate, count, nullptr, false, offset, damping));
}
}  // namespace Game::PopupSteps

namespace Game
{
inline void StopSteps(VexraEngine::MonoBehaviour* host, PlayRoutine* running)
{
    if (running == nullptr)
        return;
    host->StopCoroutine(running);
    running->Dispose();
}
}  // namespace Game
