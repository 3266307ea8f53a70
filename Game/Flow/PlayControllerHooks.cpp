// The play controller's hooks that other parts of the game call: the stage music, the heal
// effect at a point, the collection label's refresh and the query hook.
#include "Game/Flow/PlayController.h"
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Scene/Audio/SoundManager.h"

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
        PlayController::PlayParticles(owner->healEffect);
        ++owner->healEffectPlays;
    }
    co_yield nullptr;
    owner->healEffectBusy = false;
}
}  // namespace

void PlayController::PlayStageMusic() { PlayMusicClip(stageMusic); }

void PlayController::PlayAltMusic()
{
    if (IsLive(altMusic))
        PlayMusicClip(altMusic);
}

PlayRoutine* PlayController::CreateHealEffectRoutine(float x, float y, float z)
{
    return PlayRoutine::Make(HealEffectSteps(this, Vector3f(x, y, z)));
}

void PlayController::PlayHealEffectAt(float x, float y, float z) { StartCoroutine(CreateHealEffectRoutine(x, y, z)); }

void PlayController::RefreshCollectionLabel()
{
    ++collectionLabelRefreshes;
    if (fieldMessages != nullptr)
        fieldMessages->RefreshCollectionLabel();
}

System::Object* PlayController::InvokeExternalQuery() { return externalQuery != nullptr ? externalQuery->Invoke() : nullptr; }
}  // namespace Game
