#pragma once
// AudioSource (class 82) and its abstract base AudioBehaviour (class 180): the component through
// which everything in the game is heard. A source owns at most one main channel, any number of
// one-shot channels (oldest first) and two channel groups of its own: channels feed the dry
// group, the dry group feeds the wet group (or, with "BypassEffects", the output group), and the
// wet group feeds one of the audio manager's four output groups.
//
//     source->SetClip(clip);
//     source->Play(0.0);           // queued: IsPlaying() is true, the channel starts paused
//     audio.Update();              // the start queue releases it
//     source->PlayOneShot(*click, 0.5f);
//
// Setters store a value only when it differs and then push it to every live channel, the main
// channel first and then the one-shots, oldest first. Every 3D channel's position, velocity,
// spatial blend, spread, pan, reverb level and Doppler pitch are kept current once a frame (or
// once a fixed step under a rigid body); its distance gain comes from the kit's rolloff callback,
// which the kit enters from its update on the main thread.
//
// Main thread only. The script filters of the game object reach the source through a provider
// that the scripting layer installs (GetFilterDSPs below); without one a source has no filters.
#include <cstdint>

#include "Kits/FMOD/FMOD.h"
#include "Runtime/Audio/AudioEffectBridge.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class AudioListener;

// The output mixer group a source stores: serialized and remapped, but no class of this engine
// is one, so it never resolves and the source always routes into the audio manager's groups.
struct AudioMixerGroup
{
    static constexpr const char* kPPtrTypeName = "PPtr<AudioMixerGroup>";
};

class AudioClip;

// Registers T's "OnDidAddComponent" handler, which runs T::ApplyFilters (the source's and the
// listener's class start-up).
template <class T>
void RegisterAudioFilterMessages();

class AudioBehaviour : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Registered abstract: only its two subclasses are ever made.
    void AddToManager() override {}
    void RemoveFromManager() override {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

class AudioSource : public AudioBehaviour, public AudioSourceHooks, public SoundChannelOwner
{
    VEXRA_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
public:
    enum RolloffMode : int32_t { kRolloffLogarithmic = 0, kRolloffLinear = 1, kRolloffCustom = 2 };

    // The script filter DSPs of a game object's behaviour scripts in component order; `create`
    // makes the missing ones. Installed by the scripting layer; none without it.
    using FilterDSPProvider = void (*)(GameObject& gameObject, bool create, dynamic_array<FMOD::DSP*>& out);
    static void SetFilterDSPProvider(FilterDSPProvider provider);
    // Whether a transform's game object or one of its parents carries a rigid body (chooses the
    // fixed-step update), and that body's velocity; installed by the physics layer.
    using RigidbodyQuery = bool (*)(GameObject& gameObject, bool searchParents, Vector3f* velocity);
    static void SetRigidbodyQuery(RigidbodyQuery query);
    // 1 (fixed step) when the game object or a transform parent's has a rigid body, else 2.
    static int32_t DetermineUpdateMode(GameObject* gameObject);
    // The kit's 3D rolloff callback (AudioManager::SetSourceRolloffCallback installs it).
    static float RolloffCallback(FMOD_CHANNEL* channel, float distance);

    // Registers the "OnDidAddComponent" handler that rebuilds the filter chain.
    static void InitializeClass();
    static void CleanupClass();

    AudioSource(MemoryLabel label, ObjectCreationMode mode);
    ~AudioSource() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Playback.
    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0f);
    void Stop(bool stopOneShots);
    bool IsPlaying() const;
    void ApplyPauseState();
    void ApplyParameters();
    void RemoveIfIdle();

    // Properties.
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetDopplerLevel(float level);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetPan(float pan) { m_Pan2D = pan; }
    void SetSpatialize(bool spatialize);
    void SetBypassEffects(bool bypass);
    void SetBypassListenerEffects(bool bypass);
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }
    void SetIgnoreListenerVolume(bool ignore);
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    void SetRolloffMode(int32_t mode) { m_RolloffMode = mode; }
    int32_t GetRolloffMode() const { return m_RolloffMode; }
    void SetTime(float seconds);
    uint32_t GetStartSamplePosition() const { return m_StartSamplePosition; }
    void SetClip(AudioClip* clip);
    AudioClip* GetClip() const;

    // Routing.
    void SetupGroups();
    void AssignParentGroups();
    void ApplyFilters();
    void ReleaseGroups();
    bool GatherFilterDSPs(dynamic_array<FMOD::DSP*>& out, bool create) const;
    FMOD::ChannelGroup* GetOutputGroup() const;
    FMOD::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_wetGroup; }
    // The DSP the source plays as its sound (a script filter used as the source), or null.
    FMOD::DSP* GetPlayingDSP() const { return m_PlayingDSP; }

    // The spatializer plug-in: a DSP of the configured spatializer while "Spatialize" is set, in
    // the dry group (or the wet group, after the filters, with "SpatializePostEffects"), and the
    // record the source writes its matrices, blend, spread and pan into every update.
    FMOD::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    SpatializerSourceData* GetSpatializerData() const { return m_SpatializerData; }
    // With "m_VirtualizeEffects" (or force), the spatializer runs only while a channel is audible.
    void SetEffectsActive(bool force);
    bool AllChannelsVirtual() const;
    void SetSpatializerInputGain(float gain);
    void RefreshConeOrientation();
    void UpdateSpatializerMatrices();

    // The spatial update.
    void UpdateAllChannels();
    void UpdateChannel(SoundChannelInstance& channel);
    float GetAttenuation() const;
    float GetAttenuationAt(float distance) const;
    // The same under the given rolloff scale.
    float AttenuationAt(float distance, float scale) const;
    // A curve's value at a distance: evaluated at distance / "MaxDistance" when "MaxDistance" is
    // positive and the curve has other than one key; else its first key's value.
    float SampleCurve(const AnimationCurve& curve, float distance) const;
    static int32_t ReverbRoomLevel(float mix);
    // The Doppler pitch factor of a source at p moving at v heard by a listener at l moving at w:
    // 1 - blend + blend * (340 - dopplerFactor * dopplerLevel * radial speed) / 340, the ratio kept
    // at least 0.000001.
    static float DopplerPitch(float blend, float dopplerLevel, float dopplerFactor, const Vector3f& p, const Vector3f& v,
                              const Vector3f& l, const Vector3f& w);

    // Channels (for the tests and the other audio code).
    const SoundChannel& GetMainChannel() const { return m_Channel; }
    size_t GetOneShotCount() const;
    SoundChannelInstance* GetOneShotInstance(size_t index) const;
    bool WasConvertedFromOlderVersion() const { return m_ConvertedFromOlderVersion; }
    void ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume);

    AnimationCurve& GetCustomCurve(int index);

    // The stored settings (the curves are at the end: the frame's update reads the other settings
    // with the fields after them).
    int32_t m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    float m_Pitch = 1.0f;
    float m_Volume = 1.0f;
    int32_t m_RolloffMode = kRolloffLogarithmic;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_Spatialize = false;
    bool m_SpatializePostEffects = false;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    bool m_IgnoreListenerPause = false;
    bool m_IgnoreListenerVolume = false;
    bool m_PlayOnAwake = true;
    PPtr<AudioClip> m_AudioClip;
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;

private:
    struct OneShot
    {
        OneShot() : link(this) {}
        SoundChannel channel;
        AudioListNode<OneShot> link;
    };

    // AudioSourceHooks.
    SoundChannel GetScheduledChannel() override { return m_Channel; }
    void ApplyPlaybackAndPauseState() override;
    void FrameUpdate() override { Update(); }
    void UpdatePauseState() override { ApplyPauseState(); }
    void ReleaseKitObjects() override;
    // SoundChannelOwner.
    void OnChannelEnded(SoundChannel::SharedData* channel) override;
    void UpdateSpatializerActivity() override { SetEffectsActive(false); }
    float GetRolloffGain() override;

    // The checks every playback starts with (audio on, source added) and the groups; the
    // manager, or null when nothing is to be played.
    AudioManager* BeginPlayback();
    template <class F>
    void ForAllChannels(F&& f);
    bool HasClipWithChannels() const;
    void ShiftSchedule(uint64_t delta);
    void DecideVelocityUpdateMode();
    Vector3f WorldPosition() const;
    // Sends the volume (and the spatializer's attenuation) to the dry group and every channel;
    // the frame's update leaves out what the kit already holds.
    void PushVolume(bool onlyIfChanged);
    // The channels' volume, and the dry group's audibility factor (the spatializer's attenuation
    // when it is applied after the effects).
    float ChannelVolume(float* audibilityFactor);
    void SendAudibility(float audibilityFactor, bool onlyIfChanged);
    // The frame's values at a listener distance: pan level, spread and pan (answers the spatial
    // blend), the reverb room level, the Doppler pitch factor.
    float SpatialBlendAt(float distance, SoundChannelInstance::FrameValues& values);
    int32_t ReverbRoomAt(float distance);
    // The rolloff mode's gain alone (what AttenuationAt answers without a spatializer), and the
    // same kept finite.
    float RolloffGainAt(float distance, float scale) const;
    float RolloffAttenuationAt(float distance, float scale) const;
    // (`distance`: the source's listener distance, worked out by the caller.)
    float DopplerFactor(const AudioListener* listener, float dopplerFactor, float blend, const Vector3f& position,
                        const Vector3f& velocity, float distance) const;
    void ClearOneShots();

    // What the frame's update reads, together after the settings it reads.
    AudioList<OneShot> m_OneShots;
    SoundChannel m_Channel;
    FMOD::ChannelGroup* m_dryGroup = nullptr;
    FMOD::DSP* m_SpatializerDSP = nullptr;
    SpatializerSourceData* m_SpatializerData = nullptr;
    int32_t m_VelocityUpdateMode = 0;
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    // The listener distance of the last channel update and the manager's frame it was made in.
    float m_FrameDistance = 0.0f;
    uint32_t m_FrameDistanceSerial = 0;
    // The last reverb mix and its room level (the level is a logarithm; the mix rarely changes).
    float m_LastReverbMix = -1.0f;
    int32_t m_LastReverbRoom = -10000;
    // The audibility factor last sent to the dry group, and the group it went to (null: none).
    float m_SentAudibility = 1.0f;
    FMOD::ChannelGroup* m_AudibilityGroup = nullptr;

    FMOD::ChannelGroup* m_wetGroup = nullptr;
    // The kit system the groups were made on: after the kit closed (or was reset) they are gone
    // with it, and the source only forgets them.
    FMOD::System* m_GroupSystem = nullptr;
    FMOD::DSP* m_PlayingDSP = nullptr;
    uint64_t m_PauseStartClock = 0;
    uint32_t m_StartSamplePosition = 0;
    bool m_HasScheduledEnd = false;
    bool m_Paused = true;
    bool m_ConvertedFromOlderVersion = false;

public:
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
};

