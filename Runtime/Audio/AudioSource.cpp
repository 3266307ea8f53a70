/*
 * Plays a clip, or a script filter when there is no clip, through FMOD channels, and keeps their
 * volume, pitch, pan, reverb and spatializer data in step with the source's position relative to
 * the listener. A source holds one main channel plus a list of one-shots, and both feed a dry
 * group that runs through a wet group, or past it, into one of the manager's output groups.
 * Playback first builds these groups, then creates a paused channel, applies filters and
 * parameters, and hands the source to the audio manager. After that Update or FixedUpdate
 * recomputes the channel values, and the rolloff callback answers FMOD from the gain stored in
 * that pass. Groups and DSPs belong to one FMOD system, so code that touches them first compares
 * m_GroupSystem with the current one.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/FMODUtility.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"

#define VEXRA_AUDIO_SOURCE_FILE "Runtime/Audio/AudioSource"
namespace
{
// Set through SetFilterDSPProvider. While it is null, GatherFilterDSPs finds nothing, so a source
// without a clip has nothing to play.
AudioSource::FilterDSPProvider s_FilterProvider = nullptr;
// Set through SetRigidbodyQuery. While it is null, sources update once per frame and take their
// velocity from the change in position.
AudioSource::RigidbodyQuery s_RigidbodyQuery = nullptr;

void Warn(const char* text, int32_t instanceID) { ReportMessage(text, 0, "", 0, kLogModeWarning, instanceID); }

Keyframe MakeKey(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key;
    key.time = time;
    key.value = value;
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// A curve from stored data: non-finite keys dropped, the rest sorted by time.
void RepairCurve(AnimationCurve& curve)
{
    // The keys are copied out first, so SetKeys never reads from the storage it is replacing.
    dynamic_array<Keyframe> keys(curve.GetKeys());
    curve.SetKeys(keys.data(), keys.size());
}

// A curve with one key acts as a constant: SampleCurve returns that key's value at any distance,
// without evaluating the curve.
void SetSingleKey(AnimationCurve& curve, float value)
{
    const Keyframe key = MakeKey(0.0f, value);
    curve.Assign(&key, &key + 1);
}

// Limits constant curves only. Curves with more keys pass through unchanged, which is why
// SpatialBlendAt clamps the sampled blend and spread again.
void ClampSingleKey(AnimationCurve& curve, float lo, float hi)
{
    if (curve.GetKeyCount() != 1)
        return;
    curve.GetKey(0).value = std::clamp(curve.GetKey(0).value, lo, hi);
    // The value was written through a reference to the key, so the curve cannot notice the change
    // by itself; its cached evaluation has to be dropped here.
    curve.InvalidateCache();
}
}  // namespace

VEXRA_IMPLEMENT_OBJECT_CLASS(AudioBehaviour)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(AudioBehaviour)
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AudioSource)

namespace
{
// A component added to the game object may be a script filter: the chain is rebuilt.
template <class T>
void ApplyFiltersOnDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    // The cast holds because the callback is registered for the class T itself, so the receiver is
    // a T.
    static_cast<T*>(receiver)->ApplyFilters();
}
}  // namespace

// Shared by the source and the listener. The explicit instantiation below emits the listener's
// version here, because the template's body is visible in this file alone.
template <class T>
void RegisterAudioFilterMessages()
{
    // Registration works only in the window after the messages are set up and before the classes
    // are finished. A call outside that window does nothing and reports nothing.
    MessageHandler& handler = MessageHandler::Get();
    if (handler.AreMessagesInitialized() && !handler.AreClassesInitialized())
        handler.RegisterMessageCallback(T::GetClassTypeStatic(), kOnDidAddComponent, &ApplyFiltersOnDidAddComponent<T>,
                                        Component::GetClassTypeStatic());
}
template void RegisterAudioFilterMessages<AudioListener>();

void AudioSource::InitializeClass() { RegisterAudioFilterMessages<AudioSource>(); }
void AudioSource::CleanupClass() {}
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(AudioSource)

void AudioSource::SetFilterDSPProvider(FilterDSPProvider provider) { s_FilterProvider = provider; }
void AudioSource::SetRigidbodyQuery(RigidbodyQuery query) { s_RigidbodyQuery = query; }

// Answers 1 for an object the query reports a rigidbody on, which FixedUpdate then serves, and 2
// otherwise, which Update serves. A null object or an unset query also gives 2. The value 0 is
// never returned, since it marks a source whose mode is still undecided.
int32_t AudioSource::DetermineUpdateMode(GameObject* gameObject)
{
    return gameObject != nullptr && s_RigidbodyQuery != nullptr && s_RigidbodyQuery(*gameObject, true, nullptr) ? 1 : 2;
}

// The rolloff curve stays empty here; CheckConsistency later fills an empty one with a line from 1
// down to 0. The other three start as constants, so they can be sampled at once.
AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_PanLevelCustomCurve(label), m_ReverbZoneMixCustomCurve(label), m_SpreadCustomCurve(label),
      m_RolloffCustomCurve(label)
{
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
}

AudioSource::~AudioSource()
{
    // The links go first so that no manager list still points at this object. The channel may
    // outlive the source, so its owner is cleared to keep it from calling back into freed memory;
    // the comparison leaves alone a channel that has meanwhile gone to another owner.
    m_QueueLink.RemoveFromList();
    m_PlayingLink.RemoveFromList();
    if (SoundChannelInstance* instance = m_Channel.Get(); instance != nullptr && instance->GetOwner() == this)
        instance->SetOwner(nullptr);
    m_Channel = SoundChannel();
    ClearOneShots();
}

// Forgets the one-shots without stopping their sound; Stop silences them before it calls this. The
// loop takes the first node afresh on each pass and ends because each pass unlinks the node it
// took.
void AudioSource::ClearOneShots()
{
    while (AudioListNode<OneShot>* node = m_OneShots.First())
    {
        OneShot* shot = node->GetOwner();
        if (SoundChannelInstance* instance = shot->channel.Get(); instance != nullptr && instance->GetOwner() == this)
            instance->SetOwner(nullptr);
        node->RemoveFromList();
        VEXRA_DELETE(shot, MemLabel::Audio);
    }
}

// The order is rolloff, blend, spread, reverb mix. CheckConsistency and Reset walk 0 to 3, so a
// new curve needs both a new index here and longer loops there.
AnimationCurve& AudioSource::GetCustomCurve(int index)
{
    VEXRA_ASSERT(index >= 0 && index <= 3);
    switch (index)
    {
        case 0: return m_RolloffCustomCurve;
        case 1: return m_PanLevelCustomCurve;
        case 2: return m_SpreadCustomCurve;
        default: return m_ReverbZoneMixCustomCurve;
    }
}

// ---------------------------------------------------------------------------------------------
// Stored form

template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    // The sequence of fields and the Align calls after runs of bools define the stored layout, so
    // moving a line changes how existing data is read. Version 1 has its own shorter layout and
    // returns early.
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // Remembered for CheckConsistency, which needs the clip to decide whether an old source has to
    // become 2D.
    if (transfer.IsReading() && !transfer.IsCurrentVersion())
        m_ConvertedFromOlderVersion = true;
    if (transfer.IsStoredVersion(1))
    {
        // These three have no member of their own; they live just long enough to be baked into the
        // rolloff curve.
        float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
        transfer.Transfer(m_AudioClip, "m_audioClip");
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(m_Loop, "Loop");
        // Must follow the reading of m_Volume, because the conversion multiplies it into each key.
        // The mode then becomes custom, so that the baked curve is the one used.
        ConvertLegacyRolloff(rolloffFactor, minVolume, maxVolume);
        m_RolloffMode = kRolloffCustom;
        return;
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    // A pass that only remaps object references is done here, since the two references come first
    // and the rest is plain values and curves.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Transfer(m_SpatializePostEffects, "SpatializePostEffects");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    // Version 2 stored key times as distances, while SampleCurve looks them up as a fraction of
    // the maximum distance. With a maximum of 500 the scale is 0.002, so a key at 250 moves to
    // 0.5. A zero or non-finite maximum would give a useless scale and is skipped.
    if (transfer.IsStoredVersion(2) && m_MaxDistance > 0.0f && std::isfinite(m_MaxDistance))
    {
        const float scale = 1.0f / m_MaxDistance;
        m_RolloffCustomCurve.ScaleTime(scale);
        m_PanLevelCustomCurve.ScaleTime(scale);
        m_SpreadCustomCurve.ScaleTime(scale);
    }
}

// Turns the old formula, volume / (1 + (d - 1) * factor), into keys at 0, at 0.1 doubled
// repeatedly while below the maximum distance, and at the maximum itself. With a maximum of 1 the
// keys sit at 0, 0.1, 0.2, 0.4, 0.8 and 1.
void AudioSource::ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    // With factor 1 and volume 1, d = 4 gives a denominator of 4 and a gain of 0.25. At d = 0 the
    // denominator is 0, and a denominator that is not positive yields gain 1 instead of a division
    // by zero or a negative gain. The lower limit is applied last, so it wins if the two limits
    // cross.
    auto volumeAt = [&](float d) {
        const float denominator = (d - 1.0f) * rolloffFactor + 1.0f;
        const float g = denominator > 0.0f ? 1.0f / denominator : 1.0f;
        return std::max(minVolume, std::min(maxVolume, m_Volume * g));
    };
    AnimationCurve& curve = m_RolloffCustomCurve;
    curve.RemoveKeys(0, curve.GetKeyCount());
    curve.AddKey(MakeKey(0.0f, volumeAt(0.0f)));
    // The doubling runs on a bounded number of steps: a huge or non-finite "MaxDistance" must not
    // loop for ever.
    for (float t = 0.1f; m_MaxDistance > t && std::isfinite(t); t *= 2.0f)
    {
        // The slopes are measured over a tenth of the key's time on either side. With factor 1,
        // volume 1 and limits 0 and 1, the key at 1.6 has value 0.625, an incoming slope near
        // -0.434 and an outgoing one near -0.355.
        const float step = t / 10.0f;
        const float v = volumeAt(t);
        curve.AddKey(MakeKey(t, v, (v - volumeAt(t - step)) / step, (volumeAt(t + step) - v) / step));
    }
    if (std::isfinite(m_MaxDistance))
        curve.AddKey(MakeKey(m_MaxDistance, volumeAt(m_MaxDistance)));
}

// Brings loaded or reset values into range before anything is sent to FMOD. It works on the
// members alone and touches no channel; ApplyParameters does the sending.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN fails both comparisons and comes through this line unchanged, so the separate test
    // below is what turns it into 1.
    m_Volume = m_Volume < 0.0f ? 0.0f : std::min(m_Volume, 1.0f);
    if (std::isnan(m_Volume))
        m_Volume = 1.0f;
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_Pitch = std::isnan(m_Pitch) ? 1.0f : std::clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = std::isnan(m_DopplerLevel) ? 1.0f : m_DopplerLevel < 0.0f ? 0.0f : std::min(m_DopplerLevel, 5.0f);
    // Written as a negated comparison so that NaN is caught together with negative values and
    // becomes 0. After that only infinity can still be non-finite, and it becomes 1.
    if (!(m_MinDistance >= 0.0f))
        m_MinDistance = 0.0f;
    if (!std::isfinite(m_MinDistance))
        m_MinDistance = 1.0f;
    // Keeps the maximum at or above the minimum plus a small margin, and the negated form catches
    // NaN as well. An infinite maximum is let through.
    if (!(m_MaxDistance >= m_MinDistance + 0.000001f) || std::isnan(m_MaxDistance))
        m_MaxDistance = m_MinDistance + 0.000001f;
    if (m_RolloffMode < kRolloffLogarithmic || m_RolloffMode > kRolloffCustom)
        m_RolloffMode = kRolloffLogarithmic;

    // Stored curves may hold unsorted or non-finite keys; every gain and blend is read from them.
    for (int i = 0; i < 4; ++i)
        RepairCurve(GetCustomCurve(i));
    // An empty curve becomes a straight line from full gain at time 0 to silence at time 1.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        const Keyframe keys[2] = {MakeKey(0.0f, 1.0f), MakeKey(1.0f, 0.0f)};
        m_RolloffCustomCurve.Assign(keys, keys + 2);
    }
    else
        ClampSingleKey(m_RolloffCustomCurve, 0.0f, 1.0f);
    // Empty blend and spread curves become 0, so the source is fully 2D with no spread. This
    // differs from the constructor, which starts the blend at 1.
    for (AnimationCurve* curve : {&m_PanLevelCustomCurve, &m_SpreadCustomCurve})
    {
        if (curve->GetKeyCount() == 0)
            SetSingleKey(*curve, 0.0f);
        else
            ClampSingleKey(*curve, 0.0f, 1.0f);
    }
    // The ceiling is 1.1 rather than 1 because ReverbRoomLevel gives values between 1 and 1.1 a
    // level above zero.
    if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    else
        ClampSingleKey(m_ReverbZoneMixCustomCurve, 0.0f, 1.1f);

    // In data from an older version the clip said whether a sound was 3D. If it was not, a
    // constant blend is set to 0 and the reverb mix with it, so the sound keeps playing flat. Key
    // 0 of the reverb curve exists by now, because an empty curve was filled just above.
    if (m_ConvertedFromOlderVersion && m_PanLevelCustomCurve.GetKeyCount() == 1)
        if (AudioClip* clip = GetClip(); clip != nullptr && !clip->m_Legacy3D)
        {
            m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
            m_PanLevelCustomCurve.InvalidateCache();
            m_ReverbZoneMixCustomCurve.GetKey(0).value = 0.0f;
            m_ReverbZoneMixCustomCurve.InvalidateCache();
        }
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_Priority = 128;
    m_Loop = false;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_Mute = m_Spatialize = m_SpatializePostEffects = false;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_IgnoreListenerPause = false;
    m_PlayOnAwake = true;
    // The curves are only emptied here; the CheckConsistency call below fills them with the
    // defaults, so those defaults live in one place.
    for (int i = 0; i < 4; ++i)
        GetCustomCurve(i).RemoveKeys(0, GetCustomCurve(i).GetKeyCount());
    CheckConsistency();
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A source that is not yet with the manager has nothing to push; Play applies the parameters
    // when it starts.
    if (IsAddedToManager())
        ApplyParameters();
    // Seeds the position that velocities are measured from. Without it, a source loaded at x = 100
    // with a last position of 0 would appear to move at 6000 units per second in its first update,
    // at 60 updates per second, and the Doppler shift would follow that.
    if ((mode & (0x1 | 0x4 | 0x8)) != 0)
        m_LastPosition = WorldPosition();
    Super::AwakeFromLoad(mode);
}

void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && GetPlayingFlag())
        Play(0.0);
}

// Disabling the source gives up its groups and spatializer as well as its sound. The next playback
// builds them again in SetupGroups.
void AudioSource::RemoveFromManager()
{
    Stop(true);
    ReleaseGroups();
}

// Falls back to the origin when there is no game object or no transform, so callers need no check.
Vector3f AudioSource::WorldPosition() const
{
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

AudioClip* AudioSource::GetClip() const { return m_AudioClip.Get(); }

// ---------------------------------------------------------------------------------------------
// Channels

template <class F>
void AudioSource::ForAllChannels(F&& f)
{
    // Visits the main channel and then the one-shots, skipping handles whose channel is gone. The
    // next node is fetched before the call, because the call may end the channel, and
    // OnChannelEnded then deletes the current node.
    if (SoundChannelInstance* main = m_Channel.Get())
        f(*main);
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr;)
    {
        AudioListNode<OneShot>* next = m_OneShots.After(node);
        if (SoundChannelInstance* instance = node->GetOwner()->channel.Get())
            f(*instance);
        node = next;
    }
}

size_t AudioSource::GetOneShotCount() const { return m_OneShots.Size(); }

// Null means either that the index is past the end or that the one-shot is still listed while its
// channel is gone.
SoundChannelInstance* AudioSource::GetOneShotInstance(size_t index) const
{
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr; node = m_OneShots.After(node))
        if (index-- == 0)
            return node->GetOwner()->channel.Get();
    return nullptr;
}

// Called when a channel finishes, whether by itself or through Stop. The shared data pointer
// serves as the channel's identity. For the main channel the schedule flags are cleared too, since
// they describe that channel and would otherwise shift the next one in ApplyPauseState.
void AudioSource::OnChannelEnded(SoundChannel::SharedData* channel)
{
    if (SoundChannelInstance* main = m_Channel.Get(); main != nullptr && main->GetWeakData() == channel)
    {
        m_Channel = SoundChannel();
        m_HasScheduledStart = m_HasScheduledEnd = false;
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->RemoveScheduledSource(*this);
        return;
    }
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr;)
    {
        AudioListNode<OneShot>* next = m_OneShots.After(node);
        OneShot* shot = node->GetOwner();
        SoundChannelInstance* instance = shot->channel.Get();
        // Besides the channel that ended, this sweeps out one-shots whose handle has already gone
        // dead, since no further notice could be matched to them.
        if (instance == nullptr || instance->GetWeakData() == channel)
        {
            node->RemoveFromList();
            VEXRA_DELETE(shot, MemLabel::Audio);
        }
        node = next;
    }
}

// ---------------------------------------------------------------------------------------------
// Playback

AudioManager* AudioSource::BeginPlayback()
{
    // The common gate of Play and PlayOneShot; null tells them to do nothing. Missing or disabled
    // audio is passed over silently, while a source that is not with the manager earns a warning.
    // Groups are made here, on first playback, so a source that never plays costs FMOD nothing.
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    if (!IsAddedToManager())
    {
        Warn("Can not play a disabled audio source", GetInstanceID());
        return nullptr;
    }
    SetupGroups();
    return manager;
}

// Takes one of three ways: a paused main channel is resumed, a running one is stopped and
// replaced, and with none a new one is created. One-shots are left alone in each case.
void AudioSource::Play(double time)
{
    AudioManager* manager = BeginPlayback();
    if (manager == nullptr)
        return;
    AudioClip* clip = GetClip();
    // Asks for the load only if it was never started. Play does not wait for it: the channel can
    // exist while its sound is still pending, and IsPlaying counts that as playing.
    if (clip != nullptr && clip->GetLoadState() == SoundHandle::kLoadStateNone)
        clip->PrepareForPlayback();

    if (SoundChannelInstance* main = m_Channel.Get())
    {
        FMOD_CHECK_RESULT(main->setChannelGroup(m_dryGroup), "m_Channel->setChannelGroup(m_dryGroup)");
        if (main->m_Paused)
        {
            // A start still waiting in the queue is released at the time of the latest Play.
            if (m_QueueLink.IsInList())
                manager->ScheduleSourcePlay(*this, time);
            ApplyParameters();
            // Cleared before ApplyPauseState, which reads it. The listener's pause can still hold
            // the channel afterwards.
            m_Paused = false;
            ApplyPauseState();
            return;
        }
        // Keeps the one-shots and empties m_Channel, so the creation branch below is taken.
        Stop(false);
    }
    if (m_Channel.Get() == nullptr)
    {
        if (clip != nullptr)
        {
            m_Channel = clip->CreateChannel(true, 0);
            if (m_Channel.Get() == nullptr)
                return;
            m_Channel->SetOwner(this);
        }
        else
        {
            // Without a clip, the first script filter becomes the sound generator. With no filter
            // either, there is nothing to play.
            dynamic_array<FMOD::DSP*> dsps(MemLabel::Audio);
            if (!GatherFilterDSPs(dsps, true))
                return;
            FMOD::DSP* dsp = dsps[0];
            FMOD::Channel* fmodChannel = nullptr;
            // The DSP may still sit in the wet group from earlier use, so it is detached before it
            // is played as a sound. playDSP then starts it paused, which leaves time to set group,
            // filters and parameters before anything is heard.
            FMOD_CHECK_RESULT(dsp->remove(), "m_PlayingDSP->remove()");
            const FMOD_RESULT result = manager->GetFMODSystem()->playDSP(FMOD_CHANNEL_FREE, dsp, true, &fmodChannel);
            if (result != FMOD_OK)
            {
                if (result == 10)
                    Warn("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
                else
                {
                    core::string text = Format("Sound could not be played. FMOD Error: %s", FMODErrorText(result));
                    ReportMessage(text.c_str(), 0, "", 0, kLogModeError, GetInstanceID());
                }
                return;
            }
            // From here on ApplyFilters passes over this DSP, Play sets no start position for it,
            // and Stop detaches it.
            m_PlayingDSP = dsp;
            FMOD_CHECK_RESULT(fmodChannel->setMode(0x52), "fmodChannel->setMode(mode)");
            int samplerate = 0;
            FMOD_CHECK_RESULT(manager->GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL),
                              "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
            // The filter produces samples at the mixer's own rate, so the channel has to run at
            // that rate to keep its pitch.
            FMOD_CHECK_RESULT(fmodChannel->setFrequency(float(samplerate)), "fmodChannel->setFrequency(samplerate)");
            // Wraps the FMOD channel in a sound channel with an empty sound handle, so that pause,
            // volume and stop work on it as on a clip's channel.
            m_Channel = SoundChannel::Create(SoundHandle(), true);
            if (m_Channel.Get() == nullptr)
                return;
            m_Channel->SetFMODChannel(fmodChannel);
            m_Channel->SetOwner(this);
        }
    }
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return;
    FMOD_CHECK_RESULT(main->setChannelGroup(m_dryGroup), "m_Channel->setChannelGroup(m_dryGroup)");
    ApplyFilters();
    ApplyParameters();
    m_Paused = false;
    // A filter played as the sound has no position to start from.
    if (m_PlayingDSP == nullptr)
        main->SetPositionPCM(m_StartSamplePosition);
    // Comes last, once routing, parameters and position are in place, because the manager may
    // start the sound from this point on.
    manager->ScheduleSourcePlay(*this, time);
}

// Starts the clip on a channel of its own, so it can overlap the main sound and earlier one-shots.
// The volume scale stays with that channel, and the source's volume is applied on top by
// PushVolume.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = BeginPlayback();
    if (manager == nullptr)
        return;
    if (clip.GetLoadState() == SoundHandle::kLoadStateNone)
        clip.PrepareForPlayback();
    SoundChannel channel = clip.CreateChannel(true, 0);
    SoundChannelInstance* instance = channel.Get();
    if (instance == nullptr)
        return;
    OneShot* shot = VEXRA_NEW(OneShot, MemLabel::Audio)();
    shot->channel = channel;
    instance->SetOneShotVolume(volumeScale, instance->m_OneShotFlags | 1u);
    instance->UpdateVolume();
    // A one-shot must come to an end, because its list entry is dropped when its channel ends.
    // SetLoop holds to the same rule.
    instance->SetLoop(false);
    instance->SetOwner(this);
    ApplyFilters();
    if (m_dryGroup != nullptr)
        FMOD_CHECK_RESULT(instance->setChannelGroup(m_dryGroup), "channel->setChannelGroup(m_dryGroup)");
    const Vector3f position = WorldPosition();
    const FMOD_VECTOR pos = {position.x, position.y, position.z};
    FMOD_CHECK_RESULT(instance->set3DAttributes(&pos, nullptr), "channel->set3DAttributes(&pos, 0)");
    // Linked before ApplyParameters, so that the setters, which walk the list, reach the new
    // channel too. The channel is then looked up again through its handle rather than through the
    // earlier pointer.
    m_OneShots.PushBack(shot->link);
    ApplyParameters();
    if (SoundChannelInstance* live = shot->channel.Get())
        UpdateChannel(*live);
    manager->AddPlayingSource(*this);
    // Also releases a main channel the source had paused, since the pause flag belongs to the
    // whole source and ApplyPauseState passes over all its channels.
    m_Paused = false;
    ApplyPauseState();
}

// Ends the main channel and, if asked, the one-shots, then detaches a filter played as the sound.
// Once nothing is left, RemoveIfIdle takes the source off the manager. Calling it on a silent
// source is harmless, and ReleaseGroups relies on that.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStart = m_HasScheduledEnd = false;
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        // Stopping can lead back into OnChannelEnded, which empties m_Channel. This copy keeps the
        // channel reachable for the owner check that follows.
        SoundChannel keep = m_Channel;
        main->Stop();
        // A channel that never reached the kit ends here; its owner forgets it either way.
        if (SoundChannelInstance* still = keep.Get(); still != nullptr && still->GetOwner() == this)
            still->SetOwner(nullptr);
    }
    m_Channel = SoundChannel();
    if (stopOneShots)
    {
        // The channels are collected before any is stopped, because a stop can delete one-shot
        // nodes through OnChannelEnded and break a walk over the live list. The search keeps each
        // channel in the list once.
        dynamic_array<SoundChannel> stopList(MemLabel::Audio);
        for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr; node = m_OneShots.After(node))
        {
            const SoundChannel& channel = node->GetOwner()->channel;
            if (std::find(stopList.begin(), stopList.end(), channel) == stopList.end())
                stopList.push_back(channel);
        }
        for (SoundChannel& channel : stopList)
            if (SoundChannelInstance* instance = channel.Get())
                instance->Stop();
        // Channels that were still waiting for their sound are gone from the source as well.
        ClearOneShots();
    }
    if (m_PlayingDSP != nullptr)
    {
        FMOD_CHECK_RESULT(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
        // Reset so that ApplyFilters treats this DSP as an ordinary filter again.
        m_PlayingDSP = nullptr;
    }
    RemoveIfIdle();
}

void AudioSource::RemoveIfIdle()
{
    // One remaining one-shot is enough to keep the filters attached and the source registered.
    if (m_Channel.Get() != nullptr || !m_OneShots.IsEmpty())
        return;
    dynamic_array<FMOD::DSP*> dsps(MemLabel::Audio);
    // Asks with create off, so that no filter DSP is made just to be detached again.
    GatherFilterDSPs(dsps, false);
    for (FMOD::DSP* dsp : dsps)
        FMOD_CHECK_RESULT(dsp->remove(), "dsp->remove()");
    if (AudioManager* manager = GetAudioManagerIfExists())
        manager->RemoveSource(*this);
}

// A source waiting in the start queue or holding any one-shot counts as playing unless the source
// itself is paused. Otherwise the main channel decides, and it also counts while its sound is
// still loading.
bool AudioSource::IsPlaying() const
{
    if (m_QueueLink.IsInList() && !m_Paused)
        return true;
    if (!m_OneShots.IsEmpty() && !m_Paused)
        return true;
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr || main->m_Paused)
        return false;
    bool playing = false;
    if (main->isPlaying(&playing) == FMOD_OK && playing)
        return true;
    return main->IsPending();
}

void AudioSource::ApplyPlaybackAndPauseState()
{
    ApplyPauseState();
    UpdateAllChannels();
}

// Combines the listener's pause with the source's own and applies the result to all channels. It
// also measures how long the listener's pause lasted, so that scheduled starts and ends move by
// the same amount.
void AudioSource::ApplyPauseState()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr)
        return;
    const bool paused = manager->IsPaused(m_IgnoreListenerPause);
    // A clock of 0 means that no pause is being timed, so repeated calls during a pause keep the
    // first time. Paused at clock 48000 and released at 144000, a scheduled start moves 96000
    // ticks later.
    if (paused && m_PauseStartClock == 0)
        m_PauseStartClock = manager->GetDSPClock();
    else if (!paused && m_PauseStartClock != 0)
    {
        if (m_HasScheduledStart || m_HasScheduledEnd)
            ShiftSchedule(manager->GetDSPClock() - m_PauseStartClock);
        m_PauseStartClock = 0;
    }
    const bool held = paused || m_Paused;
    ForAllChannels([held](SoundChannelInstance& channel) {
        channel.SetPaused(held);
        channel.UpdatePauseState();
    });
}

// Only the main channel carries a schedule, so one-shots are not shifted.
void AudioSource::ShiftSchedule(uint64_t delta)
{
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return;
    auto shift = [&](FMOD_DELAYTYPE type) {
        unsigned int hi = 0, lo = 0;
        FMOD_CHECK_RESULT(main->getDelay(type, &hi, &lo), "m_Channel->getDelay(type, &hi, &lo)");
        // FMOD passes the 64-bit clock as two 32-bit halves. They are joined before adding so that
        // a carry reaches the upper half: hi 0, lo 0xFFFFFFFF plus 1 becomes hi 1, lo 0.
        const uint64_t value = ((uint64_t(hi) << 32) | lo) + delta;
        FMOD_CHECK_RESULT(main->setDelay(type, unsigned(value >> 32), unsigned(value)), "m_Channel->setDelay(type, hi, lo)");
    };
    if (m_HasScheduledStart)
        shift(FMOD_DELAYTYPE_DSPCLOCK_START);
    if (m_HasScheduledEnd)
        shift(FMOD_DELAYTYPE_DSPCLOCK_END);
}

// ---------------------------------------------------------------------------------------------
// Properties

void AudioSource::ApplyParameters()
{
    // Routing comes first, so that the values below go to channels whose groups are already
    // connected. The stored values then pass through the ordinary setters, which also apply their
    // own limits.
    AssignParentGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    // Minimum before maximum, because SetMaxDistance raises the maximum to the minimum: stored
    // values of 10 and 5 end as 10 and 10.
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    // The pan has no setter call here; it is clamped in place and sent by the UpdateAllChannels
    // call that follows.
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    UpdateAllChannels();
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    SetSpatialize(m_Spatialize);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = volume < 0.0f ? 0.0f : std::min(volume, 1.0f);
    PushVolume(false);
}

// With onlyIfChanged the channel and the dry group skip values they already hold, as suits a
// repeated update. Without it everything is sent again, as after SetVolume.
void AudioSource::PushVolume(bool onlyIfChanged)
{
    float audibilityFactor = 1.0f;
    const float v = ChannelVolume(&audibilityFactor);
    SendAudibility(audibilityFactor, onlyIfChanged);
    ForAllChannels([v, onlyIfChanged](SoundChannelInstance& channel) {
        channel.SetChannelVolume(v);
        if (onlyIfChanged)
            channel.UpdateVolumeIfChanged();
        else
            channel.UpdateVolume();
    });
}

// Without a spatializer this is just the source's volume, and the distance rolloff reaches FMOD
// through RolloffCallback. With one, GetRolloffGain answers 1 and the attenuation is applied here
// instead, so it never counts twice.
inline float AudioSource::ChannelVolume(float* audibilityFactor)
{
    float v = m_Volume;
    *audibilityFactor = 1.0f;
    if (m_SpatializerData != nullptr && m_SpatializerDSP != nullptr)
    {
        // The attenuation travels in the channel volume, or (spatializing after the effects) at the
        // spatializer's input in the wet group.
        const float a = (GetAttenuation() - 1.0f) * m_SpatializerData->spatialBlend + 1.0f;
        if (!m_SpatializePostEffects || m_BypassEffects)
        {
            SetSpatializerInputGain(1.0f);
            v *= a;
        }
        else
        {
            SetSpatializerInputGain(a);
            *audibilityFactor = a;
        }
    }
    return v;
}

// The factor tells the dry group about attenuation the channel volume does not contain. A group
// from another FMOD system is never touched.
inline void AudioSource::SendAudibility(float audibilityFactor, bool onlyIfChanged)
{
    if ((!onlyIfChanged || m_AudibilityGroup != m_dryGroup || m_SentAudibility != audibilityFactor) && m_dryGroup != nullptr &&
        m_GroupSystem == GetFMODSystem())
    {
        const FMOD_RESULT result = m_dryGroup->setAudibilityFactor(audibilityFactor);
        FMOD_CHECK_RESULT(result, "m_dryGroup->setAudibilityFactor(audibilityFactor)");
        // A failed call leaves no group recorded, so the next update sends the factor again even
        // if it has not changed.
        m_AudibilityGroup = result == FMOD_OK ? m_dryGroup : nullptr;
        m_SentAudibility = audibilityFactor;
    }
}

// A refused value leaves the earlier pitch in force and logs a warning. Negative pitch plays
// backwards, which is refused when the clip is both compressed and not decompressed at load;
// without a clip it is accepted.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        Warn("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        Warn("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    // Both fields have to be non-zero for a refusal: an uncompressed clip passes with any load
    // type, and so does a compressed one with load type 0.
    if (pitch < 0.0f)
        if (AudioClip* clip = GetClip(); clip != nullptr && clip->m_CompressionFormat != 0 && clip->m_LoadType != 0)
        {
            Warn("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for "
                 "AudioClips which are stored in an uncompressed format or will be decompressed at load time.",
                 GetInstanceID());
            return;
        }
    m_Pitch = pitch;
    ForAllChannels([pitch](SoundChannelInstance& channel) {
        channel.m_Pitch = pitch;
        channel.UpdatePitch();
    });
}

void AudioSource::SetPriority(int32_t priority)
{
    m_Priority = std::clamp(priority, 0, 256);
    const int32_t p = m_Priority;
    ForAllChannels([p](SoundChannelInstance& channel) { FMOD_CHECK_RESULT(channel.setPriority(p), "channel->setPriority(priority)"); });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (SoundChannelInstance* main = m_Channel.Get())
        FMOD_CHECK_RESULT(main->SetLoop(loop), "m_Channel->SetLoop(loop)");
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr; node = m_OneShots.After(node))
        if (SoundChannelInstance* instance = node->GetOwner()->channel.Get())
            FMOD_CHECK_RESULT(instance->SetLoop(false), "(*it)->channel->SetLoop(false)");
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForAllChannels([mute](SoundChannelInstance& channel) { FMOD_CHECK_RESULT(channel.setMute(mute), "channel->setMute(mute)"); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = level < 0.0f ? 0.0f : std::min(level, 5.0f);
    const float l = m_DopplerLevel;
    ForAllChannels([l](SoundChannelInstance& channel) {
        FMOD_CHECK_RESULT(channel.set3DDopplerLevel(l), "channel->set3DDopplerLevel(dopplerLevel)");
    });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    const float mn = m_MinDistance, mx = m_MaxDistance;
    ForAllChannels([mn, mx](SoundChannelInstance& channel) {
        FMOD_CHECK_RESULT(channel.set3DMinMaxDistance(mn, mx), "channel->set3DMinMaxDistance(minDistance, maxDistance)");
    });
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(distance, m_MinDistance);
    const float mn = m_MinDistance, mx = m_MaxDistance;
    ForAllChannels([mn, mx](SoundChannelInstance& channel) {
        FMOD_CHECK_RESULT(channel.set3DMinMaxDistance(mn, mx), "channel->set3DMinMaxDistance(minDistance, maxDistance)");
    });
}

void AudioSource::SetSpatialize(bool spatialize)
{
    const bool changed = m_Spatialize != spatialize;
    m_Spatialize = spatialize;
    // Compares the wish with whether a spatializer exists, not with the old flag. An earlier
    // attempt that failed is therefore tried again even when the flag stays the same. Without
    // groups the flag is merely stored, and the next playback acts on it.
    if (spatialize != (m_SpatializerDSP != nullptr))
    {
        // Only a source with its groups (one that played) has a spatializer to make or release.
        if (m_dryGroup != nullptr && m_GroupSystem == GetFMODSystem())
            SetupGroups();
        RefreshConeOrientation();
    }
    else if (changed)
        RefreshConeOrientation();
}

// Writes each channel's cone orientation back as it was read, so no value changes. Errors are
// reported under the file name given here.
void AudioSource::RefreshConeOrientation()
{
    constexpr const char* kCallbacksFile = "Runtime/Audio/AudioSource.Callbacks";
    FMOD_VECTOR vec{};
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr; node = m_OneShots.After(node))
        if (SoundChannelInstance* instance = node->GetOwner()->channel.Get())
        {
            CheckFMODCall(instance->get3DConeOrientation(&vec), kCallbacksFile, __LINE__, "(*it)->channel->get3DConeOrientation(&vec)");
            CheckFMODCall(instance->set3DConeOrientation(&vec), kCallbacksFile, __LINE__, "(*it)->channel->set3DConeOrientation(&vec)");
        }
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        CheckFMODCall(main->get3DConeOrientation(&vec), kCallbacksFile, __LINE__, "m_Channel->get3DConeOrientation(&vec)");
        CheckFMODCall(main->set3DConeOrientation(&vec), kCallbacksFile, __LINE__, "m_Channel->set3DConeOrientation(&vec)");
    }
}

// Only the routing changes: the dry group moves between the wet group and the output, and the
// ApplyFilters call inside AssignParentGroups moves the spatializer with it.
void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    AssignParentGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    AssignParentGroups();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    m_IgnoreListenerVolume = ignore;
    AssignParentGroups();
}

void AudioSource::SetTime(float seconds)
{
    AudioClip* clip = GetClip();
    if (clip == nullptr)
    {
        m_StartSamplePosition = 0;
        return;
    }
    const float position = float(clip->GetFrequency()) * seconds;
    // 4294967040 is the largest float below 2^32; capping there keeps the conversion to uint32_t
    // defined.
    m_StartSamplePosition = position > 0.0f && std::isfinite(position) ? uint32_t(std::min(position, 4294967040.0f)) : 0;
    if (SoundChannelInstance* main = m_Channel.Get())
        main->SetPositionPCM(m_StartSamplePosition);
}

// Compares instance ids, so setting the same clip again does not interrupt it. A different clip
// stops everything, one-shots included, before the reference changes.
void AudioSource::SetClip(AudioClip* clip)
{
    const int32_t id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop(true);
    m_AudioClip.SetInstanceID(id);
}

// ---------------------------------------------------------------------------------------------
// Routing

FMOD::ChannelGroup* AudioSource::GetOutputGroup() const
{
    // Two independent flags choose among four manager groups: with or without the listener's
    // effects, and following or ignoring the listener's volume.
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    if (m_BypassListenerEffects)
        return m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume();
    return m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume();
}

// Brings groups and spatializer in line with the current FMOD system and the m_Spatialize flag. It
// creates only what is missing, so each playback can call it.
void AudioSource::SetupGroups()
{
    FMOD::System* system = GetFMODSystem();
    if (system == nullptr)
        return;
    // Handles from another FMOD system are dropped without being released, since they mean nothing
    // to the current one.
    if (m_GroupSystem != system)
    {
        m_dryGroup = m_wetGroup = nullptr;
        m_SpatializerDSP = nullptr;
        m_SpatializerData = nullptr;
    }
    m_GroupSystem = system;
    if (m_dryGroup == nullptr)
    {
        m_AudibilityGroup = nullptr;   // a new group holds no factor sent to an earlier one
        FMOD_CHECK_RESULT(system->createChannelGroup("ASrcDryGroup", &m_dryGroup),
                          "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
    }
    if (m_wetGroup == nullptr)
        FMOD_CHECK_RESULT(system->createChannelGroup("ASrcWetGroup", &m_wetGroup),
                          "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
    if (!m_Spatialize)
    {
        // The data pointer was handed out together with the DSP by CreateDSP, so it is cleared
        // before the DSP is released.
        m_SpatializerData = nullptr;
        if (m_SpatializerDSP != nullptr)
            FMOD_CHECK_RESULT(m_SpatializerDSP->release(), "m_SpatializerDSP->release()");
        m_SpatializerDSP = nullptr;
    }
    else if (m_SpatializerDSP == nullptr)
    {
        // If the spatializer cannot be made, a warning is logged and the source plays without it.
        // The DSP stays null, so the next call tries again.
        AudioManager* manager = GetAudioManagerIfExists();
        if (manager != nullptr && manager->HasSpatializer())
        {
            if (AudioEffectDefinitionRef* definition = manager->GetSpatializerDefinition())
            {
                void* data = nullptr;
                m_SpatializerDSP = definition->CreateDSP(system, nullptr, nullptr, &data);
                m_SpatializerData = m_SpatializerDSP != nullptr ? static_cast<SpatializerSourceData*>(data) : nullptr;
                if (m_SpatializerDSP != nullptr)
                    ApplyFilters();
                else
                    Warn("Audio source failed to initialize audio spatializer. Please check that the project audio "
                         "settings and make sure that the selected spatializer is compatible with the target.",
                         GetInstanceID());
            }
            else
                Warn("Audio source failed to initialize audio spatializer. An audio spatializer is specified in the "
                     "audio project settings, but the associated plugin was not found or initialized properly. Please "
                     "make sure that the selected spatializer is compatible with the target.",
                     GetInstanceID());
        }
    }
    AssignParentGroups();
    UpdateAllChannels();
}

// Builds the chain dry to wet to output, or dry straight to output when effects are bypassed.
// Script filters sit on the wet group, so the direct path avoids them. Before both groups exist,
// or with groups from another system, it does nothing.
void AudioSource::AssignParentGroups()
{
    if (m_dryGroup == nullptr || m_wetGroup == nullptr || m_GroupSystem != GetFMODSystem())
        return;
    FMOD::ChannelGroup* output = GetOutputGroup();
    if (output == nullptr)
        return;
    FMOD::ChannelGroup* parentGroup = nullptr;
    FMOD_CHECK_RESULT(m_dryGroup->getParentGroup(&parentGroup), "m_dryGroup->getParentGroup(&parentGroup)");
    FMOD::ChannelGroup* dryParent = m_BypassEffects ? output : m_wetGroup;
    // A group is moved only if its parent really differs, because this runs with every
    // ApplyParameters.
    if (parentGroup != dryParent)
    {
        if (m_BypassEffects)
            FMOD_CHECK_RESULT(output->addGroup(m_dryGroup), "newParentGroup->addGroup(m_dryGroup)");
        else
            FMOD_CHECK_RESULT(m_wetGroup->addGroup(m_dryGroup), "m_wetGroup->addGroup(m_dryGroup)");
    }
    parentGroup = nullptr;
    FMOD_CHECK_RESULT(m_wetGroup->getParentGroup(&parentGroup), "m_wetGroup->getParentGroup(&parentGroup)");
    if (parentGroup != output)
        FMOD_CHECK_RESULT(output->addGroup(m_wetGroup), "newParentGroup->addGroup(m_wetGroup)");
    ApplyFilters();
    SetEffectsActive(false);
}

// With create set, the provider may make DSPs that do not exist yet; without it, only existing
// ones are wanted. False means the object has none.
bool AudioSource::GatherFilterDSPs(dynamic_array<FMOD::DSP*>& out, bool create) const
{
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && s_FilterProvider != nullptr)
        s_FilterProvider(*go, create, out);
    return !out.empty();
}

void AudioSource::ApplyFilters()
{
    if (m_wetGroup == nullptr || m_GroupSystem != GetFMODSystem())
        return;
    dynamic_array<FMOD::DSP*> dsps(MemLabel::Audio);
    GatherFilterDSPs(dsps, true);
    for (FMOD::DSP* dsp : dsps)
    {
        // This DSP is the sound itself; removing it here would cut it off.
        if (dsp == m_PlayingDSP)
            continue;
        // Removed before it is added, so that repeated calls leave each filter in the chain once.
        FMOD_CHECK_RESULT(dsp->remove(), "dsp->remove()");
        FMOD_CHECK_RESULT(m_wetGroup->addDSP(dsp, 0), "m_wetGroup->addDSP(dsp, 0)");
    }
    if (m_SpatializerDSP != nullptr)
    {
        FMOD_CHECK_RESULT(m_SpatializerDSP->remove(), "m_SpatializerDSP->remove()");
        // On the dry group the spatializer works before the script filters, on the wet group
        // together with them. With effects bypassed the wet group is out of the signal path, so
        // the dry group is the only place where it would be heard.
        if (m_BypassEffects || !m_SpatializePostEffects)
            FMOD_CHECK_RESULT(m_dryGroup->addDSP(m_SpatializerDSP, NULL), "m_dryGroup->addDSP(m_SpatializerDSP, NULL)");
        else
            FMOD_CHECK_RESULT(m_wetGroup->addDSP(m_SpatializerDSP, NULL), "m_wetGroup->addDSP(m_SpatializerDSP, NULL)");
    }
}

// Has an effect only when forced or when the manager virtualizes effects. In the latter case the
// spatializer is switched off while all channels are virtual, which saves its processing for
// inaudible sounds.
void AudioSource::SetEffectsActive(bool force)
{
    AudioManager* manager = GetAudioManagerIfExists();
    const bool virtualize = manager != nullptr && manager->m_VirtualizeEffects;
    if (!force && !virtualize)
        return;
    const bool active = virtualize ? !AllChannelsVirtual() : true;
    if (m_SpatializerDSP != nullptr)
        FMOD_CHECK_RESULT(m_SpatializerDSP->setActive(active), "m_SpatializerDSP->setActive(active)");
}

bool AudioSource::AllChannelsVirtual() const
{
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return true;
    bool isVirtual = false;
    // A failed query counts as audible, so an error keeps the spatializer running instead of
    // silencing it.
    if (main->isVirtual(&isVirtual) != FMOD_OK || !isVirtual)
        return false;
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr; node = m_OneShots.After(node))
        if (SoundChannelInstance* instance = node->GetOwner()->channel.Get())
            if (instance->isVirtual(&isVirtual) != FMOD_OK || !isVirtual)
                return false;
    return true;
}

void AudioSource::SetSpatializerInputGain(float gain)
{
    if (m_SpatializerDSP == nullptr)
        return;
    // The gain sits on the connection feeding the spatializer, so it scales what enters the
    // plug-in and not its output. With nothing connected yet there is no connection to set.
    FMOD::DSPConnection* dspCon = nullptr;
    FMOD_CHECK_RESULT(m_SpatializerDSP->getInput(0, NULL, &dspCon), "m_SpatializerDSP->getInput(0, NULL, &dspCon)");
    if (dspCon != nullptr)
        FMOD_CHECK_RESULT(dspCon->setMix(gain), "dspCon->setMix(gain)");
}

void AudioSource::ReleaseKitObjects() { ReleaseGroups(); }

// Works from the sound outwards: channels stop, script filters let go of their DSPs, then the
// spatializer and at last the two groups are released. The handles end as null, so a second call
// finds nothing to release.
void AudioSource::ReleaseGroups()
{
    Stop(true);
    // The script filters of the game object release their DSPs with the groups; one the listener
    // on the same object holds stays with it.
    if (GameObject* go = GetGameObjectPtr())
    {
        dynamic_array<AudioCustomFilter*> filters(MemLabel::TempAlloc);
        GatherAudioCustomFilters(*go, false, filters);
        for (AudioCustomFilter* filter : filters)
            if (filter->m_Listener == nullptr)
                filter->Cleanup();
    }
    // Objects of another FMOD system are forgotten rather than released, so the release calls
    // below see null and are skipped.
    if (m_GroupSystem != GetFMODSystem())
        {
        m_dryGroup = m_wetGroup = nullptr;
        m_SpatializerDSP = nullptr;
    }
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
        FMOD_CHECK_RESULT(m_SpatializerDSP->release(), "m_SpatializerDSP->release()");
    m_SpatializerDSP = nullptr;
    if (m_dryGroup != nullptr)
        FMOD_CHECK_RESULT(m_dryGroup->release(), "m_dryGroup->release()");
    m_dryGroup = nullptr;
    if (m_wetGroup != nullptr)
        FMOD_CHECK_RESULT(m_wetGroup->release(), "m_wetGroup->release()");
    m_wetGroup = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The spatial update

void AudioSource::DecideVelocityUpdateMode()
{
    // Decided on the first update and then kept, so the rigidbody query for the mode is not
    // repeated each frame.
    if (m_VelocityUpdateMode != 0)
        return;
    m_VelocityUpdateMode = DetermineUpdateMode(GetGameObjectPtr());
}

// Update and FixedUpdate test for different modes, so a source is moved by just one of them. One
// with a rigidbody follows the fixed step, in which physics moves it.
void AudioSource::Update()
{
    DecideVelocityUpdateMode();
    if (m_VelocityUpdateMode == 2 && IsAddedToManager())
        UpdateAllChannels();
}

void AudioSource::FixedUpdate()
{
    DecideVelocityUpdateMode();
    if (m_VelocityUpdateMode == 1 && IsAddedToManager())
        UpdateAllChannels();
}

void AudioSource::UpdateAllChannels()
{
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr;)
    {
        AudioListNode<OneShot>* next = m_OneShots.After(node);
        if (SoundChannelInstance* instance = node->GetOwner()->channel.Get())
            UpdateChannel(*instance);
        node = next;
    }
    if (SoundChannelInstance* main = m_Channel.Get())
        UpdateChannel(*main);
}

// An empty curve reads as 0 and a single key as a constant. Otherwise the distance is taken as a
// fraction of the maximum: 125 out of 500 reads the curve at 0.25. A maximum of 0 falls back to
// the first key, which avoids the division.
float AudioSource::SampleCurve(const AnimationCurve& curve, float distance) const
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (m_MaxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / m_MaxDistance);
    return curve.GetKey(0).value;
}

static const AudioListener* CurrentListener()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? static_cast<const AudioListener*>(manager->GetAudioListener()) : nullptr;
}

void AudioSource::UpdateChannel(SoundChannelInstance& channel)
{
    // The spatializer's values are set before the volume is known: a channel whose kit handle went
    // away leaves them as they were.
    if (m_SpatializerData != nullptr)
    {
        bool playing = false;
        if (channel.isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
            return;
    }
    const Vector3f position = WorldPosition();
    Vector3f velocity(0, 0, 0);
    GameObject* go = GetGameObjectPtr();
    // In the frame's update the manager, listener and time step are the frame's.
    const AudioManager::FrameState* frame = AudioManager::GetFrameState();
    // The rigidbody's own velocity is preferred. Otherwise the move since the last update is
    // divided by the time step: 0.5 units at 60 updates per second gives 30 units per second.
    if (go == nullptr || s_RigidbodyQuery == nullptr || !s_RigidbodyQuery(*go, false, &velocity))
        velocity = (position - m_LastPosition) * (frame != nullptr ? frame->inverseDeltaTime : InverseDeltaTime());
    AudioManager* manager = frame != nullptr ? frame->manager : GetAudioManagerIfExists();
    const AudioListenerHooks* ear = frame != nullptr ? frame->listener : manager != nullptr ? manager->GetAudioListener() : nullptr;
    const AudioListener* listener = static_cast<const AudioListener*>(ear);
    // Without a listener the distance is 0, so the source is treated as if it stood right at the
    // ear.
    const float distance = listener != nullptr ? Magnitude(position - listener->GetLastPosition()) : 0.0f;
    // Everything is computed first and then sent in one pass; the pass leaves out what the kit
    // channel already holds (a source at rest, a blend curve read at the same value).
    SoundChannelInstance::FrameValues values;
    values.pos = {position.x, position.y, position.z};
    values.vel = {velocity.x, velocity.y, velocity.z};
    // Has to run before ChannelVolume, which reads the spatial blend that this call stores in the
    // spatializer's data.
    const float blend = SpatialBlendAt(distance, values);
    values.reverbRoom = ReverbRoomAt(distance);
    values.dopplerPitch =
        DopplerFactor(listener, manager != nullptr ? manager->m_DopplerFactor : 1.0f, blend, position, velocity, distance);
    float audibilityFactor = 1.0f;
    values.volume = ChannelVolume(&audibilityFactor);
    const SoundChannelInstance::FrameResults sent = channel.UpdateFrame(values);
    // A channel that has ended takes no further part: distance, matrices and last position stay as
    // they were.
    if (sent.playing == FMOD_ERR_INVALID_HANDLE)
        return;
    // (FMOD_OK is 0: one test sees that every call went through.)
    static_assert(FMOD_OK == 0);
    if ((sent.attributes | sent.panLevel | sent.spread | sent.pan | sent.getReverb | sent.setReverb) != FMOD_OK)
    {
        FMOD_CHECK_RESULT(sent.attributes, "channel->set3DAttributes(&pos, &vel)");
        FMOD_CHECK_RESULT(sent.panLevel, "channel->set3DPanLevel(spatialBlendLevel)");
        FMOD_CHECK_RESULT(sent.spread, "channel->set3DSpread(spread * 360.0f)");
        FMOD_CHECK_RESULT(sent.pan, "channel->setPan(stereoPan)");
        FMOD_CHECK_RESULT(sent.getReverb, "channel->getReverbProperties(&props)");
        FMOD_CHECK_RESULT(sent.setReverb, "channel->setReverbProperties(&props)");
    }
    if (manager != nullptr)
    {
        m_FrameDistance = distance;
        // The serial marks the frame this distance belongs to. GetRolloffGain uses the stored
        // distance only while the serials match, so a value from an earlier frame is never
        // mistaken for a current one.
        m_FrameDistanceSerial = manager->GetFrameSerial();
        // The kit's rolloff callback in this frame's kit update answers this gain (without a
        // spatializer, AttenuationAt is the rolloff alone).
        channel.SetFrameRolloffGain(m_SpatializerDSP != nullptr ? 1.0f : RolloffAttenuationAt(distance, manager->GetRolloffScale()),
                                    m_FrameDistanceSerial);
    }
    UpdateSpatializerMatrices();
    m_LastPosition = position;
    SendAudibility(audibilityFactor, true);
    // The source's other channels take the same volume.
    if (m_OneShots.IsEmpty() && m_Channel.Get() == &channel)
        return;
    ForAllChannels([&channel, v = values.volume](SoundChannelInstance& other) {
        if (&other == &channel)
            return;
        other.SetChannelVolume(v);
        other.UpdateVolumeIfChanged();
    });
}

// Fills the pan values of the channel and, where present, the spatializer's data, and returns the
// blend for the Doppler step. Spread is kept as a fraction and sent in degrees: 0.25 becomes 90.
inline float AudioSource::SpatialBlendAt(float distance, SoundChannelInstance::FrameValues& values)
{
    const float blend = Clamp01(SampleCurve(m_PanLevelCustomCurve, distance));
    const float spread = Clamp01(SampleCurve(m_SpreadCustomCurve, distance));
    const float stereoPan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    // With a spatializer the plug-in does the panning.
    values.panLevel = m_SpatializerDSP != nullptr ? 0.0f : blend;
    values.pan = m_SpatializerDSP != nullptr ? 0.0f : stereoPan;
    values.spread = spread * 360.0f;
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->spatialBlend = blend;
        m_SpatializerData->spread = spread * 360.0f;
        m_SpatializerData->stereoPan = stereoPan;
    }
    return blend;
}

// Converts a linear mix to FMOD's room level in hundredths of a decibel. A mix of 0.5 gives -602,
// 1 gives 0, 1.0625 gives 625, and anything above 1.1 is held at about 1000. Zero, negative and
// NaN input gives -10000, which is silence.
int32_t AudioSource::ReverbRoomLevel(float c)
{
    if (!(c > 0.0f))
        return -10000;
    if (c > 1.1f)
        return int32_t((1.1f - 1.0f) * 10000.0f);
    if (c > 1.0f)
        return int32_t((c - 1.0f) * 10000.0f);
    return int32_t(std::log10(c) * 2000.0f);
}

inline int32_t AudioSource::ReverbRoomAt(float distance)
{
    // A spatialized source or one that bypasses reverb zones gets the silent level, whatever its
    // curve says.
    if (m_SpatializerData != nullptr || m_BypassReverbZones)
        return -10000;
    const float mix = SampleCurve(m_ReverbZoneMixCustomCurve, distance);
    // Keeps the last mix with its level, so the logarithm is taken only when the curve's value
    // changes. The two must be written together.
    if (mix != m_LastReverbMix)
    {
        m_LastReverbMix = mix;
        m_LastReverbRoom = ReverbRoomLevel(mix);
    }
    return m_LastReverbRoom;
}

// DopplerPitch's computation, inlined into the frame update, which passes the listener distance
// it worked out already as n (the length of r = p - l).
static inline float DopplerRatio(float blend, float dopplerLevel, float dopplerFactor, const Vector3f& p, const Vector3f& v,
                                 const Vector3f& l, const Vector3f& w, float n)
{
    // The radial part is positive when source and listener move apart. At 34 units per second
    // apart, with both factors 1, k is 0.9, and at 34 towards each other it is 1.1. A blend of 0.5
    // halves the effect, so 0.9 becomes 0.95. At zero distance there is no direction and k stays
    // 1.
    const Vector3f r = p - l;
    const float radial = n > 0.0f ? Dot(v - w, r) / n : 0.0f;
    float k = (340.0f - dopplerFactor * dopplerLevel * radial) / 340.0f;
    // Holds the ratio above zero when the two part at 340 or faster, and the negated test catches
    // NaN too.
    if (!(k >= 0.000001f))
        k = 0.000001f;
    return 1.0f - blend + blend * k;
}

// Answers 1, meaning no shift, without a listener, for a fully 2D source or with a Doppler level
// of 0.
inline float AudioSource::DopplerFactor(const AudioListener* listener, float dopplerFactor, float blend, const Vector3f& position,
                                 const Vector3f& velocity, float distance) const
{
    if (listener != nullptr && blend > 0.0f && m_DopplerLevel > 0.0f)
        return DopplerRatio(blend, m_DopplerLevel, dopplerFactor, position, velocity, listener->GetLastPosition(),
                            listener->GetVelocity(), distance);
    return 1.0f;
}

float AudioSource::DopplerPitch(float blend, float dopplerLevel, float dopplerFactor, const Vector3f& p, const Vector3f& v,
                                const Vector3f& l, const Vector3f& w)
{
    return DopplerRatio(blend, dopplerLevel, dopplerFactor, p, v, l, w, Magnitude(p - l));
}

float AudioSource::GetRolloffGain()
{
    // ChannelVolume has already applied the attenuation for the spatializer, so FMOD must not
    // apply it again.
    if (m_SpatializerDSP != nullptr)
        return 1.0f;
    // In the frame's kit update, a source updated in the same frame is where it was then (the
    // listeners were updated before it, nothing moves in between).
    const AudioManager* manager = GetAudioManagerIfExists();
    if (manager != nullptr && manager->InFrameKitUpdate() && m_FrameDistanceSerial == manager->GetFrameSerial())
        return AttenuationAt(m_FrameDistance, manager->GetRolloffScale());
    return GetAttenuation();
}

float AudioSource::GetAttenuation() const
{
    const AudioListener* listener = CurrentListener();
    return GetAttenuationAt(listener != nullptr ? Magnitude(WorldPosition() - listener->GetLastPosition()) : 0.0f);
}

float AudioSource::GetAttenuationAt(float distance) const
{
    AudioManager* manager = GetAudioManagerIfExists();
    return AttenuationAt(distance, manager != nullptr ? manager->GetRolloffScale() : 1.0f);
}

inline float AudioSource::RolloffGainAt(float distance, float scale) const
{
    // The curve reader captures nothing and gets the source as an untyped pointer, passed as the
    // last argument of RolloffGain. A single key is returned directly, as in SampleCurve.
    auto curve = [](const void* self, float t) {
        const AudioSource& source = *static_cast<const AudioSource*>(self);
        return source.m_RolloffCustomCurve.GetKeyCount() == 1 ? source.m_RolloffCustomCurve.GetKey(0).value
                                                              : source.m_RolloffCustomCurve.Evaluate(t);
    };
    return RolloffGain(m_RolloffMode, m_MinDistance, m_MaxDistance, distance, scale, curve, this);
}

// A gain that is not finite becomes silence, so that no NaN or infinity reaches the mixer.
inline float AudioSource::RolloffAttenuationAt(float distance, float scale) const
{
    const float gain = RolloffGainAt(distance, scale);
    return std::isfinite(gain) ? gain : 0.0f;
}

// Starts from the source's own rolloff, which a spatializer plug-in may replace through its
// callback. The plug-in's answer counts only if its state could be fetched and it returned 0;
// otherwise the curve's gain stands.
float AudioSource::AttenuationAt(float distance, float scale) const
{
    if (m_SpatializerDSP == nullptr)
        return RolloffAttenuationAt(distance, scale);
    float gain = RolloffGainAt(distance, scale);
    if (m_SpatializerData != nullptr && m_SpatializerData->distanceAttenuationCallback != nullptr)
    {
        void* state = nullptr;
        if (m_SpatializerDSP->getUserData(&state) == FMOD_OK && state != nullptr)
        {
            float out = 0.0f;
            if (m_SpatializerData->distanceAttenuationCallback(static_cast<AudioEffectState*>(state), distance, gain, &out) == 0)
                gain = out;
        }
    }
    return std::isfinite(gain) ? gain : 0.0f;
}

// Hands the plug-in the current transforms of source and listener, and does nothing without a
// spatializer or a transform. With no listener, the source's own matrix fills the listener's
// place.
void AudioSource::UpdateSpatializerMatrices()
{
    if (m_SpatializerDSP == nullptr || m_SpatializerData == nullptr)
        return;
    GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
    if (transform == nullptr)
        return;
    const Matrix4x4f source = transform->GetLocalToWorldMatrix();
    const AudioListener* listener = CurrentListener();
    const Matrix4x4f& ear = listener != nullptr ? listener->GetWorldToLocal() : source;
    std::memcpy(m_SpatializerData->sourceMatrix, source.GetPtr(), sizeof(m_SpatializerData->sourceMatrix));
    std::memcpy(m_SpatializerData->listenerMatrix, ear.GetPtr(), sizeof(m_SpatializerData->listenerMatrix));
}

// FMOD calls this for a channel's distance gain and passes only the raw channel, so the source is
// found through the channel's user data. The type tag is checked before the cast. If any link is
// missing, the answer is 1, which leaves the volume unattenuated.
float AudioSource::RolloffCallback(FMOD_CHANNEL* channel, float)
{
    SoundUserDataGeneric* userData = nullptr;
    if (reinterpret_cast<FMOD::Channel*>(channel)->getUserData((void**)&userData) != FMOD_OK || userData == nullptr ||
        userData->typeTag != SoundChannelInstance::GetTypeTag() || userData->object == nullptr)
        return 1.0f;
    const SoundChannelInstance* instance = static_cast<SoundChannelInstance*>(userData->object);
    SoundChannelOwner* owner = instance->GetOwner();
    if (owner == nullptr)
        return 1.0f;
    // In the frame's kit update a channel updated in the same frame has its gain computed already
    // (the listeners were updated before it, nothing moves in between).
    const AudioManager::FrameState* frame = AudioManager::GetFrameState();
    float gain = 1.0f;
    if (frame != nullptr && frame->inKitUpdate && instance->GetFrameRolloffGain(frame->serial, &gain))
        return gain;
    return owner->GetRolloffGain();
}

#undef VEXRA_AUDIO_SOURCE_FILE
