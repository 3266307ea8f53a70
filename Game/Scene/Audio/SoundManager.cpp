#include "Game/Scene/Audio/SoundManager.h"

#include <string>

namespace Game
{
void SoundManager::FillPool()
{
    pool = cv::New<cv::List<VexraEngine::AudioSource*>>();
    get_gameObject()->GetComponentsInChildren<VexraEngine::AudioSource>(false, pool);
}

bool SoundManager::PlayClickSound()
{
    if (pool == nullptr)
        FillPool();
    const int32_t count = pool->get_Count() < kPoolSize ? pool->get_Count() : kPoolSize;
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::AudioSource* source = (*pool)[i];
        if (source == nullptr || source->CvEqualsNull() || source->get_isPlaying())
            continue;
        source->set_pitch(1.0f);
        source->set_loop(false);
        source->set_time(0.0f);
        source->set_volume(effectVolume);
        source->Play();
        ++clickCount;
        VexraEngine::Debug::Log(cv::Str(("SoundManager: click on source " + std::to_string(i)).c_str()));
        return true;
    }
    return false;
}

void RegisterSoundClasses(cv::Image* image) { cv::RegisterClass<SoundManager>(image); }
}  // namespace Game
