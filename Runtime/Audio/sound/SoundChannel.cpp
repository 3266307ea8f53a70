/*
 * Lets a sound channel be configured before FMOD has a channel for it: the setters store values in
 * a buffer and either mark them as waiting or pass them on at once. SetFMODChannel attaches the
 * FMOD channel and flushes what waited, then volume, pitch and pause follow from members of their
 * own. After that, UpdateFrame sends per frame only what differs or what the kit channel is not
 * known to hold. The FMOD end callback destroys the instance, while SoundChannel objects refer to
 * it through shared weak data. All of this state is unlocked and belongs to the main thread.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/FMODUtility.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"

// Every kit call of the channels below is checked, and a failed one is logged with this file's
// name and the line of the check ("<file>(<line>) : Error executing <call> (<error text>)", the
// form that FMODUtility.h describes).
#define VEXRA_AUDIO_SOURCE_FILE "Runtime/Audio/sound/SoundChannel.cpp"

// Refers to the instance through its weak data and does not own it. A null instance gives an empty
// reference.
SoundChannel::SoundChannel(SoundChannelInstance* instance)
    : m_Ref(instance != nullptr ? instance->GetWeakData() : nullptr)
{
}

// The instance is built by placement new in memory from the audio label, so it must end through
// Destroy, which undoes both steps; a plain delete would not match the allocation.
SoundChannel SoundChannel::Create(SoundHandle handle, bool paused)
{
    AssertIsMainThread("static SoundChannel SoundChannel::Create(SoundHandle, bool)");
    void* memory = VEXRA_MALLOC_ALIGNED(MemLabel::Audio, sizeof(SoundChannelInstance), 16);
    SoundChannelInstance* instance = new (memory) SoundChannelInstance(handle, paused);
    return SoundChannel(instance->GetWeakData());
}

// Looks the instance up again on each use. Do not keep the raw pointer across a call that can end
// the channel, such as Stop, because the end callback frees the instance.
SoundChannelInstance* SoundChannel::operator->() const
{
    AssertIsMainThread("SoundChannelInstance *SoundChannel::operator->() const");
    return m_Ref.Get();
}

// Counterpart of Create: runs the destructor, then frees under the same memory label. Null is
// accepted and ignored.
void SoundChannelInstance::Destroy(SoundChannelInstance* instance)
{
    if (instance == nullptr)
        return;
    instance->~SoundChannelInstance();
    VEXRA_FREE(MemLabel::Audio, instance);
}

SoundChannelInstance::SoundChannelInstance(SoundHandle handle, bool paused)
    : m_Handle(handle), m_InstanceLink(this), m_PendingLink(this), m_ManagerLink(this), m_RetryLink(this), m_Paused(paused)
{
    AssertIsMainThread("SoundChannelInstance::SoundChannelInstance(SoundHandle, bool)");
    // This record is what the FMOD callback gets back as user data. The tag lets it check the type
    // before it casts the object pointer, and the record lives inside the instance, so it must be
    // detached from the FMOD channel before the instance goes.
    m_UserData.typeTag = GetTypeTag();
    m_UserData.object = this;
    m_UserData.typeText = kTypeText;
    // The instance keeps its own reference to the weak data until the destructor releases it.
    m_WeakData = VEXRA_NEW(SoundChannel::SharedData, MemLabel::Audio)(this, MemLabel::Audio);
    if (SoundManager* manager = GetSoundManager())
        manager->m_AllChannels.PushFront(m_ManagerLink);
}

// Tells the owner first, while the weak data still points here and the handle is still held, then
// leaves the lists, and only then cuts the weak data. Moving the owner call further down would
// hand it a channel that is already half taken apart.
SoundChannelInstance::~SoundChannelInstance()
{
    AssertIsMainThread("virtual SoundChannelInstance::~SoundChannelInstance()");
    if (m_Owner != nullptr)
    {
        SoundChannelOwner* owner = m_Owner;
        // Cleared before the call so that nothing the owner does in OnChannelEnded can lead to a
        // second notification through this member.
        m_Owner = nullptr;
        owner->OnChannelEnded(m_WeakData);
    }
    m_InstanceLink.RemoveFromList();
    m_PendingLink.RemoveFromList();
    m_ManagerLink.RemoveFromList();
    m_RetryLink.RemoveFromList();
    // Other references may outlive this object, so the target is cleared before this instance
    // gives up its own share.
    m_WeakData->ClearTarget();
    m_WeakData->Release();
    m_WeakData = nullptr;
    m_Handle.Release();
}

// Call this after storing a value in the buffer. Without a kit channel the value is marked as
// waiting, together with kAny, which Apply tests first. With one, the caller is about to send the
// value itself, so an older mark is dropped and a later Apply will not send it again.
inline void SoundChannelInstance::Mark(uint32_t mark)
{
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.marks |= mark | ParameterBuffer::kAny;
    }
    else
        m_Buffer.marks &= ~mark;
}

// Attaches a kit channel, or detaches with null. Nothing is known about what a new channel holds,
// so the held marks are reset in both cases.
void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    AssertIsMainThread("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)");
    m_FMODChannel = channel;
    m_HeldMarks = 0;
    if (channel == nullptr)
        return;
    FMOD::Channel* fmodchannel = channel;
    // User data goes in before the callback is registered, since the callback finds its instance
    // only through it.
    FMOD_CHECK_RESULT(fmodchannel->setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    FMOD_CHECK_RESULT(fmodchannel->setCallback(FMODChannelCallback), "fmodchannel->setCallback(FMODChannelCallback)");
    // The base frequency must be read before the buffer is applied: UpdatePitch multiplies by it
    // and then overwrites the channel's frequency, so a later read would return an already scaled
    // value.
    FMOD_CHECK_RESULT(fmodchannel->getFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

// Sends the waiting values, then volume and pitch without comparing, and the pause state after
// them. With this order a channel that arrives paused starts to sound only once its other settings
// are in place.
void SoundChannelInstance::ApplyBufferedParameters()
{
    AssertIsMainThread("void SoundChannelInstance::ApplyBufferedParameters()");
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
    if (m_Owner != nullptr)
        m_Owner->UpdateSpatializerActivity();
}

// Sends each waiting value once and clears its mark whether or not the call succeeds. It does not
// record the values as held by the kit channel, so the first UpdateFrame after attaching sends its
// spatial values again even if they are equal.
void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    AssertIsMainThread("void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel *)");
    if ((marks & kAny) == 0)
        return;
    marks &= ~kAny;
    // Tests and clears one mark in a single step, so each block below runs at most once per stored
    // value.
    auto take = [this](uint32_t mark) {
        const bool set = (marks & mark) != 0;
        marks &= ~mark;
        return set;
    };
    if (take(kMute))
        FMOD_CHECK_RESULT(channel->setMute(mute), "channel->setMute(mute)");
    if (take(kLoop))
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    if (take(kPositionPCM))
        FMOD_CHECK_RESULT(channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM), "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
    if (take(kGroup))
        FMOD_CHECK_RESULT(channel->setChannelGroup(group), "channel->setChannelGroup(group)");
    if (take(kPriority))
        FMOD_CHECK_RESULT(channel->setPriority(priority), "channel->setPriority(priority)");
    if (take(kReverb))
        FMOD_CHECK_RESULT(channel->setReverbProperties(&reverbproperties), "channel->setReverbProperties(&reverbproperties)");
    static const char* const kDelayTexts[FMOD_DELAYTYPE_MAX] = {
        nullptr,
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])",
        "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])",
    };
    // Delays have their own marks per type instead of a bit in the marks word. setDelay writes 3
    // there, and bit 0 is the one tested here.
    for (int type = FMOD_DELAYTYPE_DSPCLOCK_START; type <= FMOD_DELAYTYPE_DSPCLOCK_PAUSE; ++type)
        if ((delayMarks[type] & 1) != 0)
        {
            delayMarks[type] = 0;
            FMOD_CHECK_RESULT(channel->setDelay(type, delayhi[type], delaylo[type]), kDelayTexts[type]);
        }
    if (take(kPan))
        FMOD_CHECK_RESULT(channel->setPan(pan), "channel->setPan(pan)");
    if (take(kPos))
    {
        // Position and velocity travel in one call, so a waiting velocity is covered by it and
        // needs no send of its own.
        marks &= ~kVel;
        FMOD_CHECK_RESULT(channel->set3DAttributes(&pos, &vel), "channel->set3DAttributes(&pos, &vel)");
    }
    if (take(kOrientation))
        FMOD_CHECK_RESULT(channel->set3DConeOrientation(&orientation), "channel->set3DConeOrientation(&orientation)");
    if (take(kDopplerLevel))
        FMOD_CHECK_RESULT(channel->set3DDopplerLevel(dopplerlevel), "channel->set3DDopplerLevel(dopplerlevel)");
    if (take(kDistances))
        FMOD_CHECK_RESULT(channel->set3DMinMaxDistance(minDist, maxDist), "channel->set3DMinMaxDistance(minDist, maxDist)");
    if (take(kPanLevel))
        FMOD_CHECK_RESULT(channel->set3DPanLevel(panlevel), "channel->set3DPanLevel(panlevel)");
    if (take(kSpread))
        FMOD_CHECK_RESULT(channel->set3DSpread(spread), "channel->set3DSpread(spread)");
}

void SoundChannelInstance::UpdateVolume()
{
    AssertIsMainThread("void SoundChannelInstance::UpdateVolume()");
    SendVolume(false);
}

// For repeated calls: skips the FMOD call when the same volume was sent before and accepted.
// UpdateVolume sends regardless, which a freshly attached channel needs.
void SoundChannelInstance::UpdateVolumeIfChanged()
{
    AssertIsMainThread("void SoundChannelInstance::UpdateVolumeIfChanged()");
    SendVolume(true);
}

inline void SoundChannelInstance::SendVolume(bool onlyIfChanged)
{
    if (m_FMODChannel == nullptr)
        return;
    float mixVolume = m_ChannelVolume;
    // The one-shot volume counts only while bit 0 of the flags is set. A channel volume of 0.5
    // with a one-shot volume of 0.5 then sends 0.25; with the bit clear it sends 0.5.
    if ((m_OneShotFlags & 1) != 0)
        mixVolume *= m_OneShotVolume;
    if (onlyIfChanged && KitHolds(kHeldVolume) && m_SentVolume == mixVolume)
        return;
    const FMOD_RESULT result = m_FMODChannel->setVolume(mixVolume);
    FMOD_CHECK_RESULT(result, "m_FMODChannel->setVolume(mixVolume)");
    m_SentVolume = mixVolume;
    // A failed call leaves the volume marked as not held, so the next UpdateVolumeIfChanged tries
    // again although m_SentVolume already equals the new value.
    Hold(kHeldVolume, result == FMOD_OK);
}

void SoundChannelInstance::UpdatePitch()
{
    AssertIsMainThread("void SoundChannelInstance::UpdatePitch()");
    SendPitch(false);
}

void SoundChannelInstance::UpdatePitchIfChanged()
{
    AssertIsMainThread("void SoundChannelInstance::UpdatePitchIfChanged()");
    SendPitch(true);
}

inline void SoundChannelInstance::SendPitch(bool onlyIfChanged)
{
    if (m_FMODChannel == nullptr)
        return;
    // Pitch and Doppler are factors on the sound's own rate: a pitch of 1.5, a Doppler factor of 1
    // and a base of 44100 give 66150. The product starts from the base each time, so repeated
    // updates do not accumulate.
    const float frequency = m_Pitch * m_DopplerPitch * m_BaseFrequency;
    if (onlyIfChanged && KitHolds(kHeldFrequency) && m_SentFrequency == frequency)
        return;
    const FMOD_RESULT result = m_FMODChannel->setFrequency(frequency);
    FMOD_CHECK_RESULT(result, "m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency)");
    m_SentFrequency = frequency;
    Hold(kHeldFrequency, result == FMOD_OK);
}

void SoundChannelInstance::UpdatePauseState()
{
    AssertIsMainThread("void SoundChannelInstance::UpdatePauseState()");
    if (m_FMODChannel == nullptr)
        return;
    const bool paused = m_Paused;
    FMOD_CHECK_RESULT(m_FMODChannel->setPaused(paused), "m_FMODChannel->setPaused(paused)");
}

// Ends the channel in either stage. While it is still in the pending list there may be no FMOD
// callback to report the end, so the owner is told here and m_Stopped is set on the instance,
// which stays in the list.
void SoundChannelInstance::Stop()
{
    AssertIsMainThread("void SoundChannelInstance::Stop()");
    if (m_PendingLink.IsInList())
    {
        if (m_Owner != nullptr)
        {
            SoundChannelOwner* owner = m_Owner;
            // With the owner cleared, the destructor will not report the same end again.
            m_Owner = nullptr;
            owner->OnChannelEnded(m_WeakData);
        }
        m_Stopped = true;
    }
    // Keep this as the last step: stopping can run the end callback, which destroys this instance,
    // so no member may be touched afterwards.
    if (m_FMODChannel != nullptr)
        FMOD_CHECK_RESULT(m_FMODChannel->stop(), "m_FMODChannel->stop()");
}

// Retries a seek that SetPositionPCM could not complete because the channel was not ready. The
// instance stays in the retry list as long as the seek fails, and leaves it once the seek succeeds
// or the kit channel is gone.
void SoundChannelInstance::Update()
{
    AssertIsMainThread("void SoundChannelInstance::Update()");
    if (m_FMODChannel != nullptr && (m_Buffer.marks & ParameterBuffer::kPositionPCM) != 0)
        if (m_FMODChannel->setPosition(m_Buffer.position_pcm, FMOD_TIMEUNIT_PCM) == FMOD_OK)
            m_Buffer.marks &= ~ParameterBuffer::kPositionPCM;
    if (m_FMODChannel == nullptr || (m_Buffer.marks & ParameterBuffer::kPositionPCM) == 0)
        m_RetryLink.RemoveFromList();
}

// Entry point for FMOD's channel events. A voice turning virtual or real only refreshes the
// owner's spatializer; the end event takes the instance apart. Channels without user data, or with
// user data of another type, are ignored.
FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    AssertIsMainThread("static FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL *, FMOD_CHANNEL_CALLBACKTYPE, void *, void *)");
    FMOD::Channel* fmodchannel = reinterpret_cast<FMOD::Channel*>(channel);
    SoundUserDataGeneric* userData = nullptr;
    FMOD_CHECK_RESULT(fmodchannel->getUserData((void**)&userData), "fmodchannel->getUserData((void**)&userData)");
    if (userData == nullptr || userData->typeTag != GetTypeTag() || userData->object == nullptr)
        return FMOD_OK;
    SoundChannelInstance* instance = static_cast<SoundChannelInstance*>(userData->object);
    if (type == FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE)
    {
        if (instance->m_Owner != nullptr)
            instance->m_Owner->UpdateSpatializerActivity();
        return FMOD_OK;
    }
    if (type != FMOD_CHANNEL_CALLBACKTYPE_END)
        return FMOD_OK;
    if (instance->m_Owner != nullptr)
        instance->m_Owner->UpdateSpatializerActivity();
    // Detaches the record before its memory is freed, so that a further callback on this channel
    // returns at the check above.
    FMOD_CHECK_RESULT(fmodchannel->setUserData(NULL), "fmodchannel->setUserData(NULL)");
    // A finished stream lets its clip drop the handle, so that the stream can be released.
    SoundHandle::Instance* sound = instance->m_Handle.GetInstance();
    // The sound is reached through the instance's handle, so this must happen before Destroy
    // releases that handle. Sounds that are not streams, or whose streamed resource has size 0,
    // are left alone.
    if (sound != nullptr && (sound->m_Mode & FMOD_CREATESTREAM) != 0 && sound->m_StreamedResource.m_Size != 0)
        if (SampleClip* clip = sound->GetClip())
            clip->ReleaseSoundIfHandleOf(sound);
    // Cleared before Destroy so that the owner, which the destructor notifies, sees a channel
    // without a kit channel and its calls do not reach the ended one.
    instance->m_FMODChannel = nullptr;
    Destroy(instance);
    return FMOD_OK;
}

// --- Parameter operations ------------------------------------------------------------------------

FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE type, unsigned int* hi, unsigned int* lo)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *)");
    if (type < 0 || type >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    if (hi)
        *hi = m_Buffer.delayhi[type];
    if (lo)
        *lo = m_Buffer.delaylo[type];
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::isPlaying(bool *)");
    return ReadPlaying(playing);
}

// Shared by isPlaying and UpdateFrame. Without a kit channel the answer is false with FMOD_OK, so
// a channel still waiting to start does not look like an error; FMOD's own errors are passed
// through.
inline FMOD_RESULT SoundChannelInstance::ReadPlaying(bool* playing)
{
    if (m_FMODChannel == nullptr)
    {
        *playing = false;
        return FMOD_OK;
    }
    FMOD_RESULT result = m_FMODChannel->isPlaying(playing);
    FMOD_CHECK_RESULT(result, "m_FMODChannel->isPlaying(playing)");
    return result;
}

// Ends a setter or getter. It always returns, so it must be the last statement, after the value
// has been stored or copied. Without a kit channel the result is FMOD_OK, because the buffer has
// the value.
#define SEND(call, text)                         \
    if (m_FMODChannel == nullptr)                \
        return FMOD_OK;                          \
    FMOD_RESULT result = m_FMODChannel->call;    \
    FMOD_CHECK_RESULT(result, text);             \
    return result

// The same for a value the kit channel then holds when the call succeeds.
#define SEND_HELD(marks, call, text)             \
    if (m_FMODChannel == nullptr)                \
        return FMOD_OK;                          \
    FMOD_RESULT result = m_FMODChannel->call;    \
    FMOD_CHECK_RESULT(result, text);             \
    Hold(marks, result == FMOD_OK);              \
    return result

FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)");
    return Store3DAttributes(pos, vel);
}

// A null pointer leaves that half unchanged in the buffer and claims nothing about it. With only
// pos given, just kPos is recorded as held, so UpdateFrame still sends both if kVel was not held.
inline FMOD_RESULT SoundChannelInstance::Store3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    if (pos)
    {
        m_Buffer.pos = *pos;
        Mark(ParameterBuffer::kPos);
    }
    if (vel)
    {
        m_Buffer.vel = *vel;
        Mark(ParameterBuffer::kVel);
    }
    SEND_HELD((pos ? uint32_t(ParameterBuffer::kPos) : 0u) | (vel ? uint32_t(ParameterBuffer::kVel) : 0u), set3DAttributes(pos, vel),
              "m_FMODChannel->set3DAttributes(pos, vel)");
}

FMOD_RESULT SoundChannelInstance::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::set3DConeOrientation(FMOD_VECTOR *)");
    if (orientation)
    {
        m_Buffer.orientation = *orientation;
        Mark(ParameterBuffer::kOrientation);
    }
    SEND(set3DConeOrientation(orientation), "m_FMODChannel->set3DConeOrientation(orientation)");
}

// The buffered value is written first, so the output is filled even without a kit channel; with
// one, FMOD's answer then replaces it.
FMOD_RESULT SoundChannelInstance::get3DConeOrientation(FMOD_VECTOR* orientation)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::get3DConeOrientation(FMOD_VECTOR *)");
    if (orientation)
        *orientation = m_Buffer.orientation;
    SEND(get3DConeOrientation(orientation), "m_FMODChannel->get3DConeOrientation(orientation)");
}

FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float dopplerlevel)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float)");
    m_Buffer.dopplerlevel = dopplerlevel;
    Mark(ParameterBuffer::kDopplerLevel);
    SEND(set3DDopplerLevel(dopplerlevel), "m_FMODChannel->set3DDopplerLevel(dopplerlevel)");
}

FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)");
    m_Buffer.minDist = minDist;
    m_Buffer.maxDist = maxDist;
    Mark(ParameterBuffer::kDistances);
    // The buffer keeps the distances as given, while this send uses a minimum of at least 0 and a
    // maximum no smaller than the minimum: (-1, 500) goes out as (0, 500), and (10, 5) as (10,
    // 10).
    const float m = minDist > 0 ? minDist : 0.0f;
    const float M = m < maxDist ? maxDist : m;
    SEND(set3DMinMaxDistance(m, M), "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
}

FMOD_RESULT SoundChannelInstance::set3DPanLevel(float panlevel)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)");
    return StorePanLevel(panlevel);
}

// Stores the level unclamped but sends it limited to 0 to 1. UpdateFrame compares against the
// stored value, so a steady 1.2 is sent once as 1; had the clamped 1 been stored, the comparison
// would fail and resend every frame.
FMOD_RESULT SoundChannelInstance::StorePanLevel(float panlevel)
{
    m_Buffer.panlevel = panlevel;
    Mark(ParameterBuffer::kPanLevel);
    SEND_HELD(ParameterBuffer::kPanLevel, set3DPanLevel(std::max(0.0f, std::min(panlevel, 1.0f))), "m_FMODChannel->set3DPanLevel(panlevel)");
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float spread)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::set3DSpread(float)");
    return StoreSpread(spread);
}

// As with the pan level, the raw value is stored and the limited one sent: 400 is kept as 400 and
// goes out as 360.
FMOD_RESULT SoundChannelInstance::StoreSpread(float spread)
{
    m_Buffer.spread = spread;
    Mark(ParameterBuffer::kSpread);
    SEND_HELD(ParameterBuffer::kSpread, set3DSpread(std::max(0.0f, std::min(spread, 360.0f))), "m_FMODChannel->set3DSpread(spread)");
}

FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)");
    m_Buffer.group = group;
    Mark(ParameterBuffer::kGroup);
    SEND(setChannelGroup(group), "m_FMODChannel->setChannelGroup(group)");
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)");
    if (delaytype < 0 || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    m_Buffer.delayhi[delaytype] = delayhi;
    m_Buffer.delaylo[delaytype] = delaylo;
    // Does by hand what Mark does, since delays are marked per type. kAny is still needed, or
    // Apply would return before it reaches the delays.
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.delayMarks[delaytype] = 3;
        m_Buffer.marks |= ParameterBuffer::kAny;
    }
    else
        m_Buffer.delayMarks[delaytype] = 0;
    SEND(setDelay(delaytype, delayhi, delaylo), "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::setMute(bool)");
    m_Buffer.mute = mute;
    Mark(ParameterBuffer::kMute);
    SEND(setMute(mute), "m_FMODChannel->setMute(mute)");
}

FMOD_RESULT SoundChannelInstance::setPan(float pan)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::setPan(float)");
    return StorePan(pan);
}

FMOD_RESULT SoundChannelInstance::StorePan(float pan)
{
    m_Buffer.pan = pan;
    Mark(ParameterBuffer::kPan);
    SEND_HELD(ParameterBuffer::kPan, setPan(pan), "m_FMODChannel->setPan(pan)");
}

FMOD_RESULT SoundChannelInstance::setPriority(int priority)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::setPriority(int)");
    m_Buffer.priority = priority;
    Mark(ParameterBuffer::kPriority);
    SEND(setPriority(priority), "m_FMODChannel->setPriority(priority)");
}

FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::setReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)");
    return StoreReverbProperties(reverbproperties);
}

FMOD_RESULT SoundChannelInstance::StoreReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    // Null stores nothing and marks nothing as held, though the pointer is still passed on to an
    // attached kit channel.
    if (reverbproperties)
    {
        m_Buffer.reverbproperties = *reverbproperties;
        Mark(ParameterBuffer::kReverb);
    }
    SEND_HELD(reverbproperties ? uint32_t(ParameterBuffer::kReverb) : 0u, setReverbProperties(reverbproperties), "m_FMODChannel->setReverbProperties(reverbproperties)");
}

FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)");
    return ReadReverbProperties(reverbproperties);
}

FMOD_RESULT SoundChannelInstance::ReadReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    if (reverbproperties)
        *reverbproperties = m_Buffer.reverbproperties;
    SEND(getReverbProperties(reverbproperties), "m_FMODChannel->getReverbProperties(reverbproperties)");
}

// A channel without a kit channel counts as virtual.
FMOD_RESULT SoundChannelInstance::isVirtual(bool* isVirtual)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::isVirtual(bool *)");
    if (m_FMODChannel == nullptr)
    {
        *isVirtual = true;
        return FMOD_OK;
    }
    FMOD_RESULT result = m_FMODChannel->isVirtual(isVirtual);
    FMOD_CHECK_RESULT(result, "m_FMODChannel->isVirtual(isVirtual)");
    return result;
}

// Seeks to a position in PCM samples. It returns FMOD_OK even when the seek fails: a channel that
// is not ready gets a retry, and other errors are only logged. A newer call replaces the stored
// position, so the retry uses the latest one.
FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int position)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int)");
    m_Buffer.position_pcm = position;
    Mark(ParameterBuffer::kPositionPCM);
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    FMOD_RESULT result = m_FMODChannel->setPosition(position, FMOD_TIMEUNIT_PCM);
    if (result == FMOD_ERR_NOTREADY)
    {
        // Mark has just cleared this bit because a kit channel exists, so it is set again to show
        // that the seek is still open.
        m_Buffer.marks |= ParameterBuffer::kPositionPCM | ParameterBuffer::kAny;  // retried by Update
        // The link can be in only one place, so a second seek that is not ready keeps the existing
        // entry.
        if (SoundManager* manager = GetSoundManager(); manager != nullptr && !m_RetryLink.IsInList())
            manager->m_PositionRetries.PushBack(m_RetryLink);
    }
    else
        FMOD_CHECK_RESULT(result, "result");
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    AssertIsMainThread("FMOD_RESULT SoundChannelInstance::SetLoop(bool)");
    m_Buffer.loop = loop;
    Mark(ParameterBuffer::kLoop);
    SEND(setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF), "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
}

// --- The frame's spatial update ------------------------------------------------------------------

static bool SameVector(const FMOD_VECTOR& a, const FMOD_VECTOR& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Applies one frame's spatial values and reports the result of each call separately; results of
// skipped sends keep their initial values. An invalid handle stops the update before anything is
// stored or sent.
SoundChannelInstance::FrameResults SoundChannelInstance::UpdateFrame(const FrameValues& values)
{
    AssertIsMainThread("FrameResults SoundChannelInstance::UpdateFrame(const FrameValues &)");
    FrameResults results;
    bool playing = false;
    results.playing = ReadPlaying(&playing);
    if (results.playing == FMOD_ERR_INVALID_HANDLE)
        return results;
    using Buffer = ParameterBuffer;
    // (Each send below changes only its own marks.)
    const uint32_t held = m_FMODChannel != nullptr ? m_HeldMarks : 0u;
    // True unless all the given marks are held. If only kPos is held, asking for kPos and kVel
    // gives true and both are sent. Without a kit channel held is 0, so every value passes through
    // the store methods and waits in the buffer.
    const auto lacks = [held](uint32_t marks) { return (held & marks) != marks; };
    if (lacks(Buffer::kPos | Buffer::kVel) || !SameVector(m_Buffer.pos, values.pos) || !SameVector(m_Buffer.vel, values.vel))
        results.attributes = Store3DAttributes(&values.pos, &values.vel);
    if (lacks(Buffer::kPanLevel) || m_Buffer.panlevel != values.panLevel)
        results.panLevel = StorePanLevel(values.panLevel);
    if (lacks(Buffer::kSpread) || m_Buffer.spread != values.spread)
        results.spread = StoreSpread(values.spread);
    if (lacks(Buffer::kPan) || m_Buffer.pan != values.pan)
        results.pan = StorePan(values.pan);
    // The kit channel's other reverb properties are kept: read, change the room level, write back.
    if (lacks(Buffer::kReverb) || m_Buffer.reverbproperties.Room != values.reverbRoom)
    {
        FMOD_REVERB_CHANNELPROPERTIES props{};
        // Without a kit channel this yields the buffered properties, so the write-back below
        // changes only the room level there too.
        results.getReverb = ReadReverbProperties(&props);
        props.Room = values.reverbRoom;
        results.setReverb = StoreReverbProperties(&props);
    }
    // The factor is stored before SendPitch, which computes the frequency from the member; the
    // channel volume below follows the same order. Both skip the FMOD call if the product has not
    // changed.
    m_DopplerPitch = values.dopplerPitch;
    SendPitch(true);
    m_ChannelVolume = values.volume;
    SendVolume(true);
    return results;
}

#undef VEXRA_AUDIO_SOURCE_FILE
