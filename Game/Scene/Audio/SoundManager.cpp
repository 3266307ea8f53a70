#include "Game/Scene/Audio/SoundManager.h"

#include <string>

namespace Game
{
void SoundManager::FillPool()
{
    pool = get_gameObject()->GetComponentsInChildren(cv::TypeObjectForClass(VexraEngine::AudioSource::StaticClass()), false);
}

cv::Array<VexraEngine::Component*>* SoundManager::Sources(int32_t& count)
{
    if (pool == nullptr)
        FillPool();
    auto* sources = static_cast<cv::Array<VexraEngine::Component*>*>(pool);
    count = sources != nullptr ? sources->Length() : 0;
    return sources;
}

void SoundManager::PlayFromStart(VexraEngine::AudioSource* source)
{
    source->set_pitch(1.0f);
    source->set_loop(false);
    source->set_time(0.0f);
    source->set_volume(effectVolume);
    source->Play();
}

bool SoundManager::PlayClickSound()
{
    int32_t found = 0;
    cv::Array<VexraEngine::Component*>* sources = Sources(found);
    const int32_t count = found < kPoolSize ? found : kPoolSize;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* source = static_cast<VexraEngine::AudioSource*>(sources->Elements()[i]);
        if (source == nullptr || source->CvEqualsNull() || source->get_isPlaying())
            continue;
        PlayFromStart(source);
        ++clickCount;
        VexraEngine::Debug::Log(cv::Str(("SoundManager: click on source " + std::to_string(i)).c_str()));
        return true;
    }
    return false;
}

bool SoundManager::PlayPopupSound(int32_t place, const char* what, int32_t& plays)
{
    int32_t count = 0;
    cv::Array<VexraEngine::Component*>* sources = Sources(count);
    if (place < 0 || place >= count)
        return false;
    auto* source = static_cast<VexraEngine::AudioSource*>(sources->Elements()[place]);
    if (source == nullptr || source->CvEqualsNull())
        return false;
    PlayFromStart(source);
    ++plays;
    VexraEngine::Debug::Log(cv::Str(("SoundManager: " + std::string(what) + " on source " + std::to_string(place)).c_str()));
    return true;
}

bool SoundManager::PlayPopupOpenSound() { return PlayPopupSound(popupOpenSource, "popup open", popupOpenCount); }
bool SoundManager::PlayPopupCloseSound() { return PlayPopupSound(popupCloseSource, "popup close", popupCloseCount); }

void RegisterSoundClasses(cv::Image* image) { cv::RegisterClass<SoundManager>(image); }
}  // namespace Game
