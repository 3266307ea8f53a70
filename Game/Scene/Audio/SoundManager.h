#pragma once
// The game's sound manager in its least form, until the scene objects' audio is built: the
// behaviour on the tagged sound object (tag kSoundTag) with a pool of its audio sources (those of
// its object and below, in order) and the effect volume. PlayClickSound takes the first of the
// first four sources that is not playing, resets its pitch to 1, its loop flag to off and its play
// position to 0, sets its volume to the effect volume and plays it (logged "SoundManager: click on
// source N"); when all four play, nothing is played. Each popup sound has a source of its own,
// holding its clip, named by its place in the pool (`popupOpenSource`, `popupCloseSource`: the
// sources cannot switch clips yet): the same resets, played from the start even when it still
// plays (logged "SoundManager: popup open on source N", "... popup close ..."); a place outside the
// pool plays nothing.
//
//     Sound                       (tagged "SoundManager")
//     + Game.SoundManager effectVolume=0.8 popupOpenSource=4 popupCloseSource=5
//     + AudioSource clip="click.tone" playOnAwake=0      (four of them: sources 0 to 3)
//     + AudioSource clip="open.tone" playOnAwake=0       (source 4)
//     + AudioSource clip="close.tone" playOnAwake=0      (source 5)
//
// Channels, music and the other clips of the full manager are not built. Main thread only.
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
    // The pool's places of the popups' sources.
    int32_t popupOpenSource = kPoolSize;
    int32_t popupCloseSource = kPoolSize + 1;
    // The sources of the pool: the audio sources of the object and below (found at first use);
    // the first four play clicks. An array of components held as an object: the field's type is
    // registered wherever the game's classes are, with or without the engine's classes.
    System::Object* pool = nullptr;
    // Plays so far, for tests and logs.
    int32_t clickCount = 0;
    int32_t popupOpenCount = 0;
    int32_t popupCloseCount = 0;

    // True when a free source played the click.
    bool PlayClickSound();
    // True when the popup sound's source played it.
    bool PlayPopupOpenSound();
    bool PlayPopupCloseSound();
    void SetEffectVolume(float volume) { effectVolume = volume; }

    CV_CLASS(SoundManager, VexraEngine::MonoBehaviour, CV_SERIALIZED(effectVolume, popupOpenSource, popupCloseSource),
             CV_NONSERIALIZED(pool, clickCount, popupOpenCount, popupCloseCount),
             CV_METHODS(PlayClickSound, PlayPopupOpenSound, PlayPopupCloseSound, SetEffectVolume));

private:
    void FillPool();
    // The pool's sources (filled at first use) and their count.
    cv::Array<VexraEngine::Component*>* Sources(int32_t& count);
    // Resets the source (pitch 1, no loop, from the start, the effect volume) and plays it.
    void PlayFromStart(VexraEngine::AudioSource* source);
    bool PlayPopupSound(int32_t place, const char* what, int32_t& plays);
};

void RegisterSoundClasses(cv::Image* image);
}  // namespace Game
