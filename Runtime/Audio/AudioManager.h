#pragma once
// The audio manager (class 11, manager slot 3): the project's audio settings and the owner of the
// audio kit. It starts the kit from the settings with its fallbacks (no driver: the no-sound
// output; a refused rate: the device's; a refused speaker mode: stereo; a failed init: the null
// output, and when that fails too audio is disabled), builds the channel-group tree every sound
// plays through (master <- "FX_IgnoreVol" <- "FX_UseVol", master <- "NoFX_IgnoreVol" <-
// "NoFX_UseVol", with "MasterDSP" at the master's head advancing the shared clock), resets the kit
// when a setting that needs it changes, and shuts it down. Its run-time services: the frame and
// fixed-step updates, the start queue on the DSP clock, pause bookkeeping, device changes and the
// configuration-changed notification, effect definitions and the spatializer lookup, the script
// filters' sample buffers and the rolloff gain.
//
//     AudioManager& audio = *GetAudioManagerIfExists();
//     audio.AwakeFromLoad(kDidLoadFromDisk);   // starts the kit
//     audio.Update(); GetSoundManager()->Update();   // once a frame
//
// "m_DisableAudio" set (or a failed start) leaves no kit, and every audio operation returns at
// once. Main thread only, except "MasterDSPProcess" (mixer thread) and the kit's memory and file
// callbacks (its threads).
#include <algorithm>
#include <cstdint>
#include <mutex>

#include "Kits/FMOD/FMOD.h"
#include "Runtime/Audio/AudioEffectBridge.h"
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/GameManager.h"

class SoundManager;

// What the manager needs of an audio source: its links in the playing list and the start queue,
// the scheduled start time and the hooks the manager runs.
class AudioSourceHooks
{
public:
    AudioSourceHooks() : m_PlayingLink(this), m_QueueLink(this) {}
    virtual SoundChannel GetScheduledChannel() = 0;
    virtual void ApplyPlaybackAndPauseState() = 0;
    virtual void FrameUpdate() {}
    virtual void FixedUpdate() {}
    virtual void UpdatePauseState() {}
    virtual void ReleaseKitObjects() {}
    virtual void AwakeAfterReset() {}
    virtual void ReapplyEffectVirtualization() {}

    AudioListNode<AudioSourceHooks> m_PlayingLink;
    AudioListNode<AudioSourceHooks> m_QueueLink;
    double m_ScheduledTime = 0.0;
    bool m_HasScheduledStart = false;

protected:
    ~AudioSourceHooks() = default;
};

class AudioListenerHooks
{
public:
    AudioListenerHooks() : m_Link(this) {}
    virtual void FrameUpdate() {}
    virtual void FixedUpdate() {}
    virtual void ReleaseFilters() {}
    virtual void ApplyFilters() {}

    AudioListNode<AudioListenerHooks> m_Link;

protected:
    ~AudioListenerHooks() = default;
};

// Where the WAV writer records and how it runs; the path defaults to VEXRA_AUDIO_WAV.
struct AudioOutputSettings
{
    core::string wavPath;
    bool floatSamples = false;
    bool realTime = true;
};

// The script filters' sample buffers: one for PCM reads (4096 floats) and one for filters (DSP
// buffer length times the larger of the output and input channel counts), each behind its lock.
// A rebuild holds both, filter lock first; the mixer holds the filter lock only for one copy.
class AudioScriptBuffers
{
public:
    void Rebuild(FMOD::System* system);
    // The held buffer when its length is the one wanted, else a fresh one of that length.
    dynamic_array<float>& GetPCMReadBuffer(size_t length);
    dynamic_array<float>& GetFilterBuffer(size_t length);
    std::mutex& GetFilterLock() { return m_FilterLock; }
    std::mutex& GetPCMReadLock() { return m_PCMReadLock; }

private:
    std::mutex m_FilterLock, m_PCMReadLock;
    dynamic_array<float> m_PCMRead = dynamic_array<float>(MemLabel::Audio);
    dynamic_array<float> m_Filter = dynamic_array<float>(MemLabel::Audio);
    dynamic_array<float> m_ScratchPCM = dynamic_array<float>(MemLabel::Audio);
    dynamic_array<float> m_ScratchFilter = dynamic_array<float>(MemLabel::Audio);
};

class AudioManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
public:
    // Hooks the layers above set: the managed "AudioSettings" "InvokeOnAudioConfigurationChanged"
    // call, the player settings the kit's extra driver data reads, and the native plug-ins'
    // effect definitions in registry order.
    using ScriptConfigurationChanged = void (*)(bool deviceWasChanged);
    using PlayerAudioFlags = void (*)(bool* prepareForRecording, bool* muteOtherAudioSources);
    using PluginEffectDefinitions = int (*)(const AudioEffectDefinition* const** definitions);
    static void SetScriptConfigurationChangedHook(ScriptConfigurationChanged hook);
    static void SetPlayerAudioFlagsHook(PlayerAudioFlags hook);
    static void SetPluginEffectDefinitionsHook(PluginEffectDefinitions hook);
    static void SetOutputSettings(const AudioOutputSettings& settings);
    // The sources' 3D rolloff callback (installed at the kit's start; an inverse rolloff until set).
    static void SetSourceRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    static AudioOutputSettings GetOutputSettings();

    AudioManager(MemoryLabel label, ObjectCreationMode mode);
    ~AudioManager() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Kit lifecycle.
    bool InitFMOD();
    bool InitOutput();
    void CloseFMOD();
    void ResetSoundSystem();
    void RerouteSFXReverb();
    bool CheckFMODResult(FMOD_RESULT result, const char* message);

    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    const core::string& GetLastErrorText() const { return m_LastErrorText; }
    int32_t GetLastErrorCode() const { return m_LastErrorCode; }

    // Run-time services.
    void SetPause(bool pause);
    void SetListenerPause(bool pause);
    bool IsPaused(bool ignoreListenerPause) const;
    uint64_t GetDSPClock() const;
    int32_t GetNumOutputDrivers() const;
    bool SetOutputDriverByGUID(const FMOD_GUID* guid);
    // The input (recording) driver by its id (null or zeros: the default). The audio kit has no
    // recording drivers yet, so this is the least form: the id is kept as the selection that
    // recording will open, and nothing else changes.
    void SetInputDriverByGUID(const FMOD_GUID* guid);
    const FMOD_GUID& GetInputDriverGUID() const { return m_InputDriverGUID; }
    void AddPlayingSource(AudioSourceHooks& source);
    void ScheduleSourcePlay(AudioSourceHooks& source, double time);
    void RemoveSource(AudioSourceHooks& source);
    void RemoveScheduledSource(AudioSourceHooks& source);
    void AddAudioListener(AudioListenerHooks& listener);
    void RemoveAudioListener(AudioListenerHooks& listener);
    AudioListenerHooks* GetAudioListener() const;
    void Update();
    void FixedUpdate();
    void ProcessScheduledSources();
    void UpdatePauseState();
    void RaiseConfigurationChanged();
    void MarkConfigurationChanged(bool deviceWasChanged);
    static FMOD_RESULT SystemCallback(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1, void* data2);
    AudioEffectDefinitionRef* GetAudioEffectDefinitions(int* count);
    int GetSpatializerDefinitions(dynamic_array<AudioEffectDefinitionRef*>& out);
    bool HasSpatializer() const { return !m_SpatializerPlugin.empty(); }
    AudioEffectDefinitionRef* GetSpatializerDefinition();
    AudioScriptBuffers& GetScriptBuffers();
    float GetRolloffScale() const { return m_RolloffScale; }
    // The frame's kit update: the number of the current Update, and whether its kit update (the
    // rolloff callbacks into the sources) is running. A source updated earlier in that Update has
    // not moved since, so the callback can use the distance the source worked out.
    uint32_t GetFrameSerial() const { return m_FrameSerial; }
    bool InFrameKitUpdate() const { return m_InFrameKitUpdate; }
    // What every source's update in a frame reads, taken once when the frame's source updates
    // begin and kept until its kit update returns; null outside that span (a source updated at
    // any other time looks them up itself).
    struct FrameState
    {
        AudioManager* manager = nullptr;
        const AudioListenerHooks* listener = nullptr;
        float inverseDeltaTime = 0.0f;
        uint32_t serial = 0;
        bool inKitUpdate = false;
    };
    static const FrameState* GetFrameState() { return s_FrameState; }
    uint64_t GetPausedTicks() const { return m_PausedTicks; }
    uint64_t GetPauseStart() const { return m_PauseStart; }

    // The settings.
    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    uint32_t m_FrameSerial = 0;
    bool m_InFrameKitUpdate = false;
    static inline const FrameState* s_FrameState = nullptr;
    float m_DopplerFactor = 1.0f;
    int32_t m_DefaultSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    int32_t m_SampleRate = 0;
    int32_t m_DSPBufferSize = 0;
    int32_t m_VirtualVoiceCount = 512;
    int32_t m_RealVoiceCount = 32;
    core::string m_SpatializerPlugin;
    bool m_DisableAudio = false;
    bool m_VirtualizeEffects = true;

    // The configuration the running kit was started with.
    struct Configuration
    {
        int32_t speakerMode = 2;
        int32_t sampleRate = 0;
        int32_t dspBufferSize = 0;
        int32_t virtualVoices = 512;
        int32_t realVoices = 32;
        bool virtualizeEffects = false;
    };
    const Configuration& GetActiveConfiguration() const { return m_ActiveConfig; }

private:
    void CopySettingsToActive();

    float m_CurrentVolume = 1.0f;
    bool m_IsListenerPaused = false;
    bool m_IsAudioPaused = false;
    AudioList<AudioSourceHooks> m_Sources;
    AudioList<AudioListenerHooks> m_Listeners;
    AudioList<AudioSourceHooks> m_ScheduledSources;
    FMOD::System* m_FMODSystem = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    FMOD_CAPS m_DriverCaps = 0;
    FMOD_SPEAKERMODE m_DriverSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    Configuration m_ActiveConfig;
    core::string m_LastErrorText;
    int32_t m_LastErrorCode = 0;
    uint64_t m_PausedTicks = 0;
    uint64_t m_PauseStart = 0;
    bool m_PauseRecorded = false;
    int32_t m_DefaultDSPBufferLength = 0;
    SoundManager* m_SoundManager = nullptr;
    bool m_ConfigurationChangedPending = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    int32_t m_NotificationDepth = 0;
    FMOD::DSP* m_MasterDSP = nullptr;
    AudioEffectDefinitionRef m_MasterDSPDefinition;
    dynamic_array<AudioEffectDefinitionRef*> m_EffectDefinitions{MemLabel::Audio};
    FMOD_GUID m_CurrentDriverGUID{};
    FMOD_GUID m_InputDriverGUID{};
    AudioScriptBuffers* m_ScriptBuffers = nullptr;
    core::string m_OutputPath;
};

// Optional (Runtime/Objects/ManagerSlots.h): null when the global managers file has none.
AudioManager* GetAudioManagerIfExists();
// The inverse delta of the current time step; 0 without a time manager or for a zero step, so
// that a velocity of two updates in one instant is 0 rather than infinite.
float InverseDeltaTime();
FMOD::System* GetFMODSystem();
// The rolloff gain of the sources' 3D rolloff callback: mode 0 inverse, 1 linear, 2 curve (given
// as a function of the normalised distance), clamped to 0..1.
float ComputeRolloffGain(int rolloffMode, float minDistance, float maxDistance, float distance, float rolloffScale,
                         float (*curve)(const void* userData, float t) = nullptr, const void* curveUserData = nullptr);
// The same, for the callers that inline it (a source's frame update).
inline float RolloffGain(int rolloffMode, float minDistance, float maxDistance, float distance, float rolloffScale,
                         float (*curve)(const void*, float), const void* curveUserData)
{
    float gain = 1.0f;
    switch (rolloffMode)
    {
    case 0:
        if (rolloffScale != 1.0f && distance > minDistance)
            distance = minDistance + rolloffScale * (distance - minDistance);
        gain = minDistance / std::max(distance, 0.000001f);
        break;
    case 1:
        gain = maxDistance - minDistance > 0 ? (maxDistance - distance) / (maxDistance - minDistance) : 1.0f;
        break;
    case 2:
        gain = maxDistance > 0 && curve != nullptr ? curve(curveUserData, distance / maxDistance) : 1.0f;
        break;
    default: break;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    transfer.Align();
}
