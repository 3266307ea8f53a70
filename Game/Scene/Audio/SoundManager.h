#pragma once
// The game's sound manager in its least form, until the scene objects' audio is built: the
// behaviour on the tagged sound object (tag kSoundTag) with a pool of its audio sources, each
// holding the click clip, and the effect volume. PlayClickSound takes the first of the first four
// sources that is not playing, resets its pitch to 1, its loop flag to off and its play position to
// 0, sets its volume to the effect volume and plays it (logged "SoundManager: click on source N");
// when all four play, nothing is played.
// The popup sounds, channels, music and the other clips of the full manager are not built. Main
// thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class SoundManager final : public VexraEngine::MonoBehaviour
{
public:
    // The tag of the sound object the popup manager finds it on.
    static constexpr const char kSoundTag[] = "SoundManager";
    static constexpr int32_t kPoolSize = 4;

    float effectVolume = 1.0f;
    // The sources of the pool: the audio sources of the object and below (found at first use);
    // the first four play clicks. An array of components held as an object: the field's type is
    // registered wherever the game's classes are, with or without the engine's classes.
    System::Object* pool = nullptr;
    // Plays so far, for tests and logs.
    int32_t clickCount = 0;

    // True when a free source played the click.
    bool PlayClickSound();
    void SetEffectVolume(float volume) { effectVolume = volume; }

    CV_CLASS(SoundManager, VexraEngine::MonoBehaviour, CV_SERIALIZED(effectVolume), CV_NONSERIALIZED(pool, clickCount),
             CV_METHODS(PlayClickSound, SetEffectVolume));

private:
    void FillPool();
};

void RegisterSoundClasses(cv::Image* image);
}  // namespace Game
