#pragma once
// The audio module: `IAudio`, the one road by which the rest of the engine reaches audio (the
// player's pause, shut-down and scene loading, the behaviour scripts' filters, the VR device
// layer), and the three audio stages of the player loop. The module object forwards to the audio
// manager, the sound manager and the script filter class; every caller fetches it with
// GetIAudio() and does nothing while it is null.
//
//     InitializeAudioModule();                    // publishes the interface
//     PlayerLoopSlots[72] = &AudioUpdateStage;     // the player installs the stages
//     if (IAudio* audio = GetIAudio()) audio->SetPause(true);
//
// The stage functions read the player's frame state through queries the player sets
// (SetAudioStageQueries), since the player loop sits above audio. Main thread only.
#include <cstdint>

#include "Kits/FMOD/FMOD.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

class AudioCustomFilter;
namespace Vexra
{
class Behaviour;
}
using Vexra::Behaviour;

// The operations in slot order; no data, no virtual destructor.
class IAudio
{
public:
    virtual void SetListenerPause(bool pause) = 0;
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void NotifyVideoPlayersQuit() = 0;
    virtual void UpdateVideoPlayers() = 0;
    virtual void NotifyVideoPlayersSceneLoaded() = 0;
    virtual void VideoPlayerHook4() = 0;
    virtual void VideoPlayerHook5() = 0;
    virtual void* CreateStreamedClip() = 0;
    virtual bool IsPlayableExtension(const char* fileName) = 0;
    virtual FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateCustomFilter(Behaviour* behaviour) = 0;
    virtual void DestroyCustomFilter(AudioCustomFilter* filter) = 0;
    virtual FMOD::DSP* GetExistingCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual FMOD_RESULT SetDSPBypass(FMOD::DSP* dsp, bool bypass) = 0;
    virtual void AwakeAudioManager(int32_t mode) = 0;
    virtual bool SetOutputDriverByGUID(const FMOD_GUID* guid) = 0;
    virtual void SetPendingDriverGUID(const FMOD_GUID* guid) = 0;
    virtual int32_t GetNumOutputDrivers() = 0;
    virtual bool IsAudioDisabled() = 0;

protected:
    ~IAudio() = default;
};

// What a video player offers the audio module; none is registered in this engine, so the
// video-player operations walk an empty registry.
class AudioVideoPlayer
{
public:
    virtual void OnQuit() {}
    virtual void OnSceneLoaded() {}
    virtual bool HasPendingFrame() const { return false; }
    virtual void OnFrame() {}
    bool m_FrameFlag = false;

protected:
    ~AudioVideoPlayer() = default;
};
void RegisterAudioVideoPlayer(AudioVideoPlayer& player);
void UnregisterAudioVideoPlayer(AudioVideoPlayer& player);

// The script filter object of a behaviour (AudioCustomFilter) as the scripting side sees it: the
// audio module creates, answers and destroys these through hooks until script filters land.
struct AudioCustomFilterServices
{
    AudioCustomFilter* (*create)(Behaviour* behaviour) = nullptr;
    void (*destroy)(AudioCustomFilter* filter) = nullptr;
    FMOD::DSP* (*getDSP)(AudioCustomFilter* filter, bool create) = nullptr;
};
void SetAudioCustomFilterServices(const AudioCustomFilterServices& services);

// The player's frame state the stages read (null: playing, and the device ready).
void SetAudioStageQueries(bool (*framePlaying)(), bool (*deviceReady)());

// Registers the audio classes with their ids: the manager (11), the clips (271, 83), the
// abstract behaviour (180), the source (82) and the listener (81).
class TypeRegistry;
void RegisterAudioClasses(TypeRegistry& registry);

// Creates and publishes the module and installs the sources' rolloff callback; the clean-up
// unpublishes and frees it.
void InitializeAudioModule();
void CleanupAudioModule();

// The stages (player-loop slots 36, 72 and 86).
void AudioFixedUpdateStage();
void AudioUpdateStage();
void VideoAudioStage();
inline constexpr int32_t kAudioFixedUpdateStageSlot = 36;
inline constexpr int32_t kAudioUpdateStageSlot = 72;
inline constexpr int32_t kVideoAudioStageSlot = 86;
