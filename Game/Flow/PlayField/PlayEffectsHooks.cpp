// The play controller's hooks that other parts of the game call: the stage music, the heal
// effect at a point, the collection label's refresh and the query hook.
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Scene/Audio/SoundManager.h"

// The hooks: the stage music and the second clip (nothing while it is unset or destroyed, the
// music playing on), the heal effect moved to a point and played (a second request waits
// while one plays: one frame apart), the collection label's refresh, the query hook
// (externalQuery; nothing in the game sets it) and two hooks that do nothing.

namespace Game
{
namespace
{
void PlayMusicClip(VexraEngine::AudioClip* clip)
{
    if (SoundManager* sounds = SoundManager::FindInScene())
        sounds->PlayMusic(clip);
}

// One heal effect at a time: a request made while one plays waits for the frame after it.
cv::Coroutine HealEffectSteps(PlayController* owner, Vector3f point)
{
    while (owner->healEffectBusy)
        co_yield nullptr;
    owner->healEffectBusy = true;
    if (PlayController::IsLive(owner->healEffect))
    {
        owner->healEffect->set_position(point);
        PlayStage::PlayParticles(owner->healEffect);
        ++owner->healEffectPlays;
    }
    co_yield nullptr;
    owner->healEffectBusy = false;
}
}  // namespace

void PlayEffects::PlayStageMusic() { PlayMusicClip(play.stageMusic); }

void PlayEffects::PlayAltMusic()
{
    if (PlayController::IsLive(play.altMusic))
        PlayMusicClip(play.altMusic);
}

PlayRoutine* PlayEffects::CreateHealEffectRoutine(float x, float y, float z)
{
    return PlayRoutine::Make(HealEffectSteps(&play, Vector3f(x, y, z)));
}

void PlayEffects::PlayHealEffectAt(float x, float y, float z) { play.StartCoroutine(CreateHealEffectRoutine(x, y, z)); }

void PlayEffects::RefreshCollectionLabel()
{
    ++play.collectionLabelRefreshes;
    if (play.fieldMessages != nullptr)
        play.fieldMessages->RefreshCollectionLabel();
}

System::Object* PlayEffects::InvokeExternalQuery() { return play.externalQuery != nullptr ? play.externalQuery->Invoke() : nullptr; }
}  // namespace Game
