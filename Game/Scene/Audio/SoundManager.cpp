#include "Game/Scene/Audio/SoundManager.h"

#include <string>

namespace Game
{
void SoundManager::FillPool()
{
    pool = get_gameObject()->GetComponentsInChildren(cv::TypeObjectForClass(VexraEngine::AudioSource::StaticClass()), false);
}

bool SoundManager::PlayClickSound()
{
    if (pool == nullptr)
        FillPool();
    auto* sources = static_cast<cv::Array<VexraEngine::Component*>*>(pool);
    const int32_t found = sources != nullptr ? sources->Length() : 0;
    const int32_t count = found < kPoolSize ? found : kPoolSize;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* source = static_cast<VexraEngine::AudioSource*>(sources->Elements()[i]);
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
