/*
 * Turns audio clips into FMOD sounds and channels, for samples stored in data files and for
 * samples produced by scripts. A stored clip that preloads can be opened in two steps:
 * PostReadHook creates a raw sound in m_PendingSound, then AwakeFromLoad hands it to the sound
 * manager and keeps the resulting handle in m_Sound. Other clips get their handle through
 * LoadAudioData, PrepareForPlayback or the first CreateChannel. Script clips start in
 * CreateUserSound, and FMOD then calls back into managed code for samples and seeks, possibly on
 * its stream thread. Loading and playback both work through m_Sound, so whatever replaces or
 * releases it affects later channels.
 */
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/FMODUtility.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ModuleScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(SampleClip)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(SampleClip)
VEXRA_IMPLEMENT_OBJECT_CLASS(AudioClip)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(AudioClip)

#define VEXRA_AUDIO_SOURCE_FILE "Runtime/Audio/AudioClip.cpp"

namespace
{
bool AudioDisabled()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && manager->IsAudioDisabled();
}

// Not the opposite of AudioDisabled: with no manager at all, both return false. Code that goes on
// to use the sound manager needs this test, since it also covers a manager that has no sound
// manager yet.
bool AudioRunning()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && !manager->IsAudioDisabled() && manager->GetSoundManager() != nullptr;
}
}  // namespace

SampleClip::SampleClip(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_WeakTarget(MemLabel::Audio), m_ModifiedLink(this)
{
    // The weak record exists from the start: the loading thread may hand it out while reading.
    m_WeakTarget.GetWeakPtr(this);
}

SampleClip::~SampleClip()
{
    m_WeakTarget.Clear();
    m_Sound.Release();
}

void SampleClip::MainThreadCleanup()
{
    // The list node is a member of the clip, so it has to leave the list before the clip's memory
    // goes.
    m_ModifiedLink.RemoveFromList();
    m_WeakTarget.Clear();
    Super::MainThreadCleanup();
}

FMOD_MODE SampleClip::GetFMODMode() const { return ComputeFMODMode(true); }

// Builds the open mode from the stored settings. The two base values share 0x12 and differ in one
// bit, 0x20 against 0x40, chosen by compression format. The load type is adjusted in a local copy,
// so m_LoadType keeps its stored value.
FMOD_MODE SampleClip::ComputeFMODMode(bool report) const
{
    FMOD_MODE mode = (m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8) ? 0x32u : 0x52u;
    if (m_IsTrackerFormat)
    {
        // This branch leaves out FMOD_NONBLOCKING even when background loading is asked for, so
        // the open blocks. Callers passing false for report, such as GetStreamFlags, can ask for
        // the mode without logging the message again.
        mode |= FMOD_ACCURATETIME;
        if (m_LoadInBackground && report)
            ReportMessage("At present background loading of tracked music files is not supported and will therefore block "
                          "the system. Consider changing the load type of the AudioClip such that it is loaded when the "
                          "scene is initialized.",
                          0, "", 0, kLogModeError, GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;
    int32_t loadType = m_LoadType;
    if (m_Channels >= 3)
    {
        // From three channels up, compressed data with a nonzero format is streamed instead. Below
        // that, a stream shorter than half a second is held in memory: a stereo clip of 0.4 s set
        // to kStreaming ends with FMOD_CREATECOMPRESSEDSAMPLE, while a six-channel one of the same
        // length stays a stream.
        if (loadType == kCompressedInMemory && m_CompressionFormat != 0)
            loadType = kStreaming;
    }
    else if (loadType == kStreaming && m_Length < 0.5f)
        loadType = kCompressedInMemory;
    if (loadType == kStreaming)
        mode |= FMOD_CREATESTREAM;
    else if (loadType == kCompressedInMemory)
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    else if (loadType == kDecompressOnLoad)
        mode |= FMOD_CREATESAMPLE;
    return mode;
}

uint32_t SampleClip::GetStreamFlags() const
{
    // The conditional binds loosest, so the whole "or" selects between 2 and 0. The computed mode
    // is tested rather than m_LoadType, so the adjustments made in ComputeFMODMode count here too.
    return (ComputeFMODMode(false) & FMOD_CREATESTREAM) != 0 || (m_IsTrackerFormat && m_LoadType == kCompressedInMemory) ? 2u : 0u;
}

void SampleClip::CreateSoundHandle()
{
    if (!AudioRunning() || m_Resource.m_Source.empty())
        return;
    m_Sound = GetSoundManager()->GetHandle(m_Resource, m_SubsoundIndex, GetFMODMode(), GetStreamFlags(), this, false);
}

bool SampleClip::PrepareForPlayback()
{
    if (!AudioRunning())
        return true;
    CreateSoundHandle();
    // Registers a clip that gains a sound although it does not preload. UnloadForReset registers
    // the reverse case, a preloading clip that loses its sound.
    if (!m_PreloadAudioData)
        GetSoundManager()->RegisterModifiedClip(this);
    return true;
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (!AudioRunning())
        return SoundChannel();
    if (!m_Sound.IsValid())
        CreateSoundHandle();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (channel && startTime != 0)
    {
        // FMOD takes the 64-bit DSP clock as two 32-bit halves, high first: 0x100000005 is passed
        // as 1 and 5. A start time of zero means no delay is set.
        FMOD_RESULT result = channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(startTime >> 32), unsigned(startTime));
        FMOD_CHECK_RESULT(result, "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Vexra_HiWord(startTime), Vexra_LoWord(startTime))");
    }
    return channel;
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (AudioDisabled())
        return SoundHandle::kLoadStateNone;
    return m_Sound.GetLoadState();
}

bool SampleClip::UnloadForReset()
{
    if (!AudioRunning())
        return true;
    // The state is read before UnloadClip, while the handle still describes the load in progress.
    // Loaded and failed are both final states, so neither triggers the warning.
    const SoundHandle::LoadState state = m_Sound.GetLoadState();
    if (m_Sound.IsValid() && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        ReportMessage("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some "
                      "scripts may be doing too many dynamic load/unload operations which will negatively affect performance.",
                      0, "", 0, kLogModeWarning, GetInstanceID());
    GetSoundManager()->UnloadClip(this);
    if (m_PreloadAudioData)
        GetSoundManager()->RegisterModifiedClip(this);
    return true;
}

void SampleClip::ReleaseSoundIfHandleOf(SoundHandle::Instance* instance)
{
    // Comparing instances keeps a newer sound alive when the notice concerns one the clip has
    // already replaced.
    if (m_Sound.GetInstance() == instance)
        m_Sound.Release();
}

void SampleClip::ReloadFromStoredFile()
{
    if (!IsPersistent())
        return;
    if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
        manager->ReloadFromDisk(*this);
}

// --- AudioClip -----------------------------------------------------------------------------------

AudioClip::AudioClip(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

AudioClip::~AudioClip()
{
    // Until AwakeFromLoad takes it over, the pending sound belongs to the clip alone, with no
    // handle to release it.
    if (m_PendingSound != nullptr)
        DestroySoundInstance(m_PendingSound);
}

void AudioClip::MainThreadCleanup()
{
    // Unloading comes first, while the clip's list link and weak target are still in place; the
    // base cleanup takes both down.
    UnloadAudioData();
    Super::MainThreadCleanup();
}

// The order of these calls is the stored layout, so moving, adding or removing one changes how
// existing data is read. Align follows each run of bools to put the next field back on its
// boundary. The sound handle and the script clip's fields are not stored.
template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}

void AudioClip::PostReadHook()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if ((manager != nullptr && manager->IsAudioDisabled()) || !m_PreloadAudioData || m_LoadType == kStreaming ||
        m_Resource.m_Source.empty())
        return;
    if (manager == nullptr || manager->GetSoundManager() == nullptr)
        return;
    // A clip read again before it was awakened still holds the earlier sound, which would
    // otherwise leak.
    if (m_PendingSound != nullptr)
        DestroySoundInstance(m_PendingSound);
    // Cleared before the call, so that a creation that writes nothing leaves null and not a
    // pointer to the destroyed sound.
    m_PendingSound = nullptr;
    manager->GetSoundManager()->CreateFMODSound(&m_PendingSound, m_Resource.m_Source.c_str(), GetFMODMode(), this,
                                                m_Resource.m_Size, m_Resource.m_Offset, nullptr);
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // With bit 2 set, the sound from PostReadHook is adopted; if there is none, nothing is loaded
    // here. Without that bit, a preloading clip that is not a stream is loaded directly.
    if ((mode & 2) != 0 && m_PendingSound != nullptr)
    {
        if (AudioRunning())
            m_Sound = GetSoundManager()->IntegrateFMODSound(m_PendingSound, m_Resource, GetStreamFlags(), m_SubsoundIndex,
                                                            SoundHandle::kLoadStateLoadingFSB);
        else
            DestroySoundInstance(m_PendingSound);
        // Either the sound manager or DestroySoundInstance has dealt with the sound by now;
        // keeping the pointer would make the destructor destroy it a second time.
        m_PendingSound = nullptr;
        return;
    }
    if ((mode & 2) == 0 && m_PreloadAudioData && m_LoadType != kStreaming)
        LoadAudioData();
}

bool AudioClip::LoadAudioData()
{
    if (AudioDisabled() || !AudioRunning())
        return false;
    UnloadAudioData();
    m_Sound = CreateSound();
    // A valid handle means the sound was created, not that it has finished loading: with
    // FMOD_NONBLOCKING the open continues in the background.
    return m_Sound.IsValid();
}

void AudioClip::UnloadAudioData()
{
    if (AudioDisabled())
        return;
    m_Sound.Release();
    // A script clip's sound goes at once, not at the next update: the kit's release waits for a
    // stream read in progress, so no callback reaches the clip once it is gone.
    AudioManager* manager = GetAudioManagerIfExists();
    // A script clip may have an empty source and still own a sound, hence the second test. The
    // manager is checked again because AudioDisabled is also false when there is no manager.
    if ((!m_Resource.m_Source.empty() || IsUserSound()) && manager != nullptr && manager->GetSoundManager() != nullptr)
        manager->GetSoundManager()->UnloadClip(this);
}

SoundHandle AudioClip::CreateSound()
{
    if (IsUserSound())
        CreateUserSoundHandle();
    else
        CreateSoundHandle();
    return m_Sound;
}

// --- Clips made by scripts -----------------------------------------------------------------------

bool AudioClip::CreateUserSound(const char* name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream)
{
    VEXRA_ASSERT(name != nullptr);
    VEXRA_ASSERT_MSG(lengthSamples > 0 && channels > 0 && frequency > 0, "the managed side checks the sizes");
    SetName(name);
    m_Sound.Release();
    m_Channels = channels;
    m_Frequency = frequency;
    m_BitsPerSample = 32;
    // Divided in double because a float cannot hold every 32-bit frame count exactly; 22050 frames
    // at 44100 Hz give 0.5 s.
    m_Length = static_cast<float>(static_cast<double>(lengthSamples) / static_cast<double>(frequency));
    m_LoadType = stream ? kStreaming : kDecompressOnLoad;
    m_UserLengthSamples = lengthSamples;
    m_UserStream = stream;
    m_Domain = Scripting::GetDomain();
    const AudioScriptingClasses& classes = GetAudioScriptingClasses();
    m_ReadMethod = classes.audioClip_InvokePCMReaderCallback_Internal;
    m_SetPositionMethod = classes.audioClip_InvokePCMSetPositionCallback_Internal;
    // The kit counts a sound's bytes in 32 bits, and mixes at most eight channels.
    if (channels > 8 || uint64_t(lengthSamples) * uint64_t(channels) * sizeof(float) > 0xFFFFFFFFu)
    {
        ReportMessage(Format("An audio clip of %d samples of %d channels cannot be created: at most 8 channels and 4 GB of "
                             "samples",
                             lengthSamples, channels)
                          .c_str(),
                      0, "", 0, kLogModeError, GetInstanceID());
        // Zero makes IsUserSound false, so a later CreateSound does not try to build the refused
        // size.
        m_UserLengthSamples = 0;
        return false;
    }
    // Without audio the clip still counts as made: its settings are kept, and LoadAudioData can
    // create the sound later.
    if (!AudioRunning())
        return true;
    return CreateUserSoundHandle();
}

bool AudioClip::CreateUserSoundHandle()
{
    if (!AudioRunning())
        return false;
    FMOD_CREATESOUNDEXINFO ex;
    std::memset(&ex, 0, sizeof(ex));
    ex.cbsize = sizeof(ex);
    // Length is in bytes, not frames: 44100 stereo frames take 44100 * 2 * 4 = 352800. The product
    // is formed in 64 bits, and the size check in CreateUserSound ensures that the cast to 32 bits
    // loses nothing.
    ex.length = unsigned(uint64_t(m_UserLengthSamples) * uint64_t(m_Channels) * sizeof(float));
    ex.numchannels = m_Channels;
    ex.defaultfrequency = m_Frequency;
    ex.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    ex.pcmreadcallback = reinterpret_cast<void*>(&AudioClip::ReadUserSamples);
    ex.pcmsetposcallback = reinterpret_cast<void*>(&AudioClip::SetUserPosition);
    // The stored clips' mode (3D, so that sources set their distances), read from the callbacks;
    // a short stream stays a stream.
    const FMOD_MODE mode = (ComputeFMODMode(false) & ~(FMOD_CREATESTREAM | FMOD_CREATESAMPLE | FMOD_CREATECOMPRESSEDSAMPLE |
                                                       FMOD_NONBLOCKING)) |
                           FMOD_OPENUSER | (m_UserStream ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE);
    return GetSoundManager()->CreateSoundInternal("", mode, &ex, m_Sound, m_UserStream ? 2u : 0u, this) == FMOD_OK;
}

namespace
{
AudioClip* UserClipOfSound(FMOD_SOUND* sound)
{
    void* data = nullptr;
    if (sound == nullptr || reinterpret_cast<FMOD::Sound*>(sound)->getUserData(&data) != FMOD_OK || data == nullptr)
        return nullptr;
    const SoundUserDataGeneric& user = *static_cast<const SoundUserDataGeneric*>(data);
    // The user data is an untyped record, so the tag must match before its object is cast to an
    // instance. The clip's class is checked likewise before the downcast.
    if (user.typeTag != SoundHandle::Instance::GetTypeTag())
        return nullptr;
    SampleClip* clip = static_cast<SoundHandle::Instance*>(user.object)->GetClip();
    return clip != nullptr && clip->Is<AudioClip>() ? static_cast<AudioClip*>(clip) : nullptr;
}
}  // namespace

FMOD_RESULT AudioClip::ReadUserSamples(FMOD_SOUND* sound, void* data, unsigned int bytes)
{
    // The kit hands over a zeroed block: without a clip or a callback it stays silent.
    if (AudioClip* clip = UserClipOfSound(sound))
        clip->InvokeUserCallback(static_cast<float*>(data), bytes / sizeof(float), -1);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::SetUserPosition(FMOD_SOUND* sound, int, unsigned int position, FMOD_TIMEUNIT)
{
    // The position is capped before the signed cast; 0x80000000 would otherwise become negative.
    if (AudioClip* clip = UserClipOfSound(sound))
        clip->InvokeUserCallback(nullptr, 0, static_cast<int32_t>(std::min(position, 0x7FFFFFFFu)));
    return FMOD_OK;
}

// A non-null data block selects the reader callback, a null one the position callback. The
// argument that does not apply is ignored.
void AudioClip::InvokeUserCallback(float* data, size_t floats, int32_t position)
{
    ScriptingObject* wrapper = static_cast<ScriptingObject*>(GetCachedScriptingObject());
    ScriptingMethodPtr method = data != nullptr ? m_ReadMethod : m_SetPositionMethod;
    if (wrapper == nullptr || method == nullptr)
        return;
    // Remembers whether this call has to attach the thread, so that an attachment made elsewhere
    // is not undone at the end.
    const bool wasAttached = Scripting::IsThreadAttached() || CurrentThreadIsMainThread();
    cv::Thread* attached = wasAttached ? nullptr : Scripting::AttachThread(m_Domain);
    {
        // The enclosing block destroys the invocation before the thread is detached.
        ScriptingInvocation invocation(method);
        invocation.target = wrapper;
        invocation.instanceID = GetInstanceID();
        // The exception is collected and logged below against this clip, so the invocation must
        // not log it as well.
        invocation.logException = false;
        ScriptingArrayPtr array = nullptr;
        if (data != nullptr)
        {
            const CommonScriptingClasses& common = GetMonoScriptCache();
            ScriptingClassPtr single = common.floatSingle != nullptr ? common.floatSingle : cv::corlib::Single();
            array = ScriptingArray::New(single, sizeof(float), static_cast<int32_t>(floats));
            invocation.AddArray(array);
        }
        else
            invocation.AddInt(position);
        ScriptingExceptionPtr exception = nullptr;
        // If the array could not be allocated, the reader is not called and the block stays as
        // FMOD supplied it.
        if (data == nullptr || array != nullptr)
            invocation.Invoke(&exception);
        // Samples are copied back only after a call without an exception, so a half-filled array
        // never reaches the output.
        if (exception != nullptr)
            Scripting::LogException(exception, GetInstanceID(), nullptr);
        else if (array != nullptr)
            std::memcpy(data, ScriptingArray::ElementAddress(array, 0, sizeof(float)), floats * sizeof(float));
    }
    if (attached != nullptr)
        Scripting::DetachThread(attached);
}

#undef VEXRA_AUDIO_SOURCE_FILE
