#pragma once
// The sound manager: owns every sound the kit opened for the engine, as SoundHandle::Instance
// records in three lists (loading, loaded, disposed), every live channel instance, and the clips
// whose data was loaded or unloaded against their preload setting. Once a frame (after the audio
// manager's update) it advances asynchronous loads, starts the channels created while their sound
// loaded and destroys disposed instances whose loading has ended.
//
// The audio manager creates it when the kit starts and destroys it when the kit closes;
// GetSoundManager() answers it. Main thread only (asserted), except CreateFMODSound, which a clip
// may call on the loading thread: it touches only the new instance, the clip's weak record and
// the kit; the instance reaches the lists through IntegrateFMODSound on the main thread.
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"

class SoundManager
{
public:
    explicit SoundManager(FMOD::System* system);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t streamFlags,
                          SampleClip* clip, bool forceNew);
    FMOD_RESULT CreateFMODSound(SoundHandle::Instance** out, const char* path, FMOD_MODE mode, SampleClip* clip,
                                uint64_t length, uint64_t fileOffset, FMOD_CREATESOUNDEXINFO* info);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t streamFlags,
                                   int subSoundIndex, SoundHandle::LoadState loadState);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t streamFlags, SampleClip* clip);
    FMOD_RESULT CreateSoundInternal(const char* path, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, SoundHandle& out,
                                    uint32_t streamFlags, SampleClip* clip);

    void Update();
    void UpdateChannels();
    void FlushDisposedSounds();
    void DisposeSound(SoundHandle::Instance* instance);
    void RegisterModifiedClip(SampleClip* clip);
    void UnloadClip(SampleClip* clip);
    static void OnExitPlayModeStatic();
    void OnExitPlayMode();

    FMOD::System* GetSystem() const { return m_System; }
    // The start of one playback of a loaded instance; answers the kit's result.
    FMOD_RESULT PlayNow(SoundHandle::Instance* instance, SoundChannelInstance* channel);

    AudioList<SoundChannelInstance> m_AllChannels;
    // The channels whose start position the kit was not ready for; the update tries again.
    AudioList<SoundChannelInstance> m_PositionRetries;
    AudioList<SoundHandle::Instance> m_LoadingSounds;
    AudioList<SoundHandle::Instance> m_LoadedSounds;
    AudioList<SoundHandle::Instance> m_DisposedSounds;
    AudioList<SampleClip> m_ModifiedClips;

private:
    FMOD::System* m_System;
};

// The sub-sound of a bank, or null when the sound has none or the kit refuses the index.
FMOD::Sound* GetFMODSubSound(FMOD::Sound* sound, int index);
// Loop points for clips whose compression format needs them.
void SetClipLoopPoints(SampleClip* clip, FMOD::Sound* sound);
// Destroys an instance made by CreateFMODSound.
void DestroySoundInstance(SoundHandle::Instance* instance);

// The sound manager of the running kit, or null (asserts the main thread).
SoundManager* GetSoundManager();
// Set by the audio manager when it creates and destroys the sound manager.
void SetSoundManager(SoundManager* manager);
