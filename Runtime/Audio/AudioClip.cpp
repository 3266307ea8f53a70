#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/FMODUtility.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Startup/Log.h"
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
    m_ModifiedLink.RemoveFromList();
    m_WeakTarget.Clear();
    Super::MainThreadCleanup();
}

FMOD_MODE SampleClip::GetFMODMode() const { return ComputeFMODMode(true); }

FMOD_MODE SampleClip::ComputeFMODMode(bool report) const
{
    FMOD_MODE mode = (m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8) ? 0x32u : 0x52u;
    if (m_IsTrackerFormat)
    {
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
    if (m_PendingSound != nullptr)
        DestroySoundInstance(m_PendingSound);
}

void AudioClip::MainThreadCleanup()
{
    UnloadAudioData();
    Super::MainThreadCleanup();
}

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
    if (m_PendingSound != nullptr)
        DestroySoundInstance(m_PendingSound);
    m_PendingSound = nullptr;
    manager->GetSoundManager()->CreateFMODSound(&m_PendingSound, m_Resource.m_Source.c_str(), GetFMODMode(), this,
                                                m_Resource.m_Size, m_Resource.m_Offset, nullptr);
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & 2) != 0 && m_PendingSound != nullptr)
    {
        if (AudioRunning())
            m_Sound = GetSoundManager()->IntegrateFMODSound(m_PendingSound, m_Resource, GetStreamFlags(), m_SubsoundIndex,
                                                            SoundHandle::kLoadStateLoadingFSB);
        else
            DestroySoundInstance(m_PendingSound);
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
    return m_Sound.IsValid();
}

void AudioClip::UnloadAudioData()
{
    if (AudioDisabled())
        return;
    m_Sound.Release();
    AudioManager* manager = GetAudioManagerIfExists();
    if (!m_Resource.m_Source.empty() && manager != nullptr && manager->GetSoundManager() != nullptr)
        manager->GetSoundManager()->UnloadClip(this);
}

SoundHandle AudioClip::CreateSound()
{
    CreateSoundHandle();
    return m_Sound;
}

#undef VEXRA_AUDIO_SOURCE_FILE
