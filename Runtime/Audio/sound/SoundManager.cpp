/*
 * Opens kit sounds, follows each through loading, playing and disposal, and starts channels on
 * them. Once integrated, an instance hangs by its one manager link on the loading, the loaded or
 * the disposed list. `Update` polls the loading sounds, starts the channels that waited for them
 * and destroys disposed sounds, so it has to run regularly together with the kit's own update.
 * Handles share one counted record per instance; when the last handle goes, a finished sound is
 * queued for disposal and not destroyed on the spot, so code further up the call stack can still
 * use the instance.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/FMODUtility.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CRC32.h"

#define VEXRA_AUDIO_SOURCE_FILE "Runtime/Audio/sound/SoundManager.cpp"
namespace
{
// The type tag in the user data is the CRC-32 of exactly these characters, so editing the text
// changes the tag.
constexpr const char* kInstanceTypeText =
    "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
// Set by `SetSoundManager` and put back to null by the destructor of the manager it points to.
// Code reached from handles and callbacks therefore tests it before use.
constinit SoundManager* s_SoundManager = nullptr;

// Answers 0 when no clip was set or the clip is gone, since the instance refers to it only weakly.
int32_t ClipInstanceID(const SoundHandle::Instance* instance)
{
    SampleClip* clip = instance->GetClip();
    return clip != nullptr ? clip->GetInstanceID() : 0;
}

void WarnForClip(const char* text, int32_t instanceID) { ReportMessage(text, 0, "", 0, kLogModeWarning, instanceID); }
void Error(const char* text, int32_t instanceID) { ReportMessage(text, 0, "", 0, kLogModeError, instanceID); }
}  // namespace

// Reports to the log and to stderr, then aborts, so no caller continues on the wrong thread.
void FailMainThreadAssertion(const char* signature)
{
    core::string text = Format("Function %s may only be called from main thread!", signature);
    ReportMessage(text.c_str(), 0, "", 0, kLogModeError, 0);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
}

// The thread check comes before the pointer is read, so even a null test of the manager halts off
// the main thread. Code on the loading thread needs a manager pointer obtained beforehand to call
// `CreateFMODSound`, which makes no such check.
SoundManager* GetSoundManager()
{
    AssertIsMainThread("SoundManager *GetSoundManager()");
    return s_SoundManager;
}

void SetSoundManager(SoundManager* manager) { s_SoundManager = manager; }

// --- Handles -------------------------------------------------------------------------------------

SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->Retain();
}

// After `ClearWeakData` an instance has no record, so a handle made from it is null and cannot
// revive a disposed sound.
SoundHandle::SoundHandle(Instance* instance) : m_Data(instance != nullptr ? instance->GetWeakData() : nullptr)
{
    if (m_Data != nullptr)
        m_Data->Retain();
}

// The instance is read before the reference is dropped, because dropping it may free the record.
// `ReleaseIfNotReferenced` has to come after the drop, since it looks at the count that is left. A
// handle whose instance is already gone skips the thread check and only lowers the count.
SoundHandle::~SoundHandle()
{
    if (m_Data == nullptr)
        return;
    Instance* instance = m_Data->GetTarget();
    if (instance != nullptr)
        AssertIsMainThread("SoundHandle::~SoundHandle()");
    m_Data->Release();
    m_Data = nullptr;
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

// Handles on the same record, self-assignment included, return at once with the count untouched.
// Otherwise the old instance gets the same check as in the destructor, so assigning an empty
// handle, as `Release` does, can queue a sound for disposal.
SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (m_Data == other.m_Data)
        return *this;
    SharedData* old = m_Data;
    m_Data = other.m_Data;
    if (m_Data != nullptr)
        m_Data->Retain();
    if (old != nullptr)
    {
        Instance* instance = old->GetTarget();
        if (instance != nullptr)
            AssertIsMainThread("SoundHandle &SoundHandle::operator=(const SoundHandle &)");
        old->Release();
        if (instance != nullptr)
            instance->ReleaseIfNotReferenced();
    }
    return *this;
}

SoundHandleAPI* SoundHandle::operator->() const { return GetInstance(); }

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == kLoadStateFailed)
        return SoundChannel();
    // This handle goes in by reference and may be changed: when the sound is a stream that already
    // has a channel, the call points the handle at a newly opened instance.
    return instance->CreateChannel(*this, paused);
}

SoundHandle::LoadState SoundHandleAPI::GetLoadState() const
{
    // The cast relies on every `SoundHandleAPI` object being the base of a
    // `SoundHandle::Instance`; the base has no data of its own.
    return SoundHandle::LoadState(static_cast<const SoundHandle::Instance*>(this)->m_LoadState);
}

SoundHandle::LoadState SoundHandle::GetLoadState() const
{
    const Instance* instance = GetInstance();
    return instance != nullptr ? instance->GetLoadState() : kLoadStateNone;
}
float SoundHandle::GetLengthMS() const
{
    const Instance* instance = GetInstance();
    return instance != nullptr ? instance->GetLengthMS() : 0.0f;
}
float SoundHandle::GetFrequency() const
{
    const Instance* instance = GetInstance();
    return instance != nullptr ? instance->GetFrequency() : 0.0f;
}

float SoundHandleAPI::GetLengthMS() const
{
    const SoundHandle::Instance* instance = static_cast<const SoundHandle::Instance*>(this);
    if (instance->m_LoadState != SoundHandle::kLoadStateLoaded || instance->m_Sound == nullptr)
        return 0.0f;
    unsigned int length = 0;
    if (!FMOD_CHECK_RESULT(instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_MS),
                           "instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_MS)"))
        return 0.0f;
    return float(length);
}

float SoundHandleAPI::GetFrequency() const
{
    const SoundHandle::Instance* instance = static_cast<const SoundHandle::Instance*>(this);
    if (instance->m_LoadState != SoundHandle::kLoadStateLoaded || instance->m_Sound == nullptr)
        return 0.0f;
    float frequency = 0.0f;
    if (!FMOD_CHECK_RESULT(instance->m_Sound->getDefaults(&frequency, NULL, NULL, NULL),
                           "instance->m_Sound->getDefaults(&frequency, NULL, NULL, NULL)"))
        return 0.0f;
    return frequency;
}

FMOD::Sound* SoundHandleAPI::GetSound() const { return static_cast<const SoundHandle::Instance*>(this)->m_Sound; }

// --- Instances -----------------------------------------------------------------------------------

uint32_t SoundHandle::Instance::GetTypeTag()
{
    // Computed on first use. The initialisation of a local static is thread safe, which matters
    // because `CreateFMODSound` may construct instances on the loading thread.
    static const uint32_t tag = CRC32::Compute(kInstanceTypeText, std::strlen(kInstanceTypeText));
    return tag;
}

SoundHandle::Instance::Instance() : m_ManagerLink(this)
{
    // The user data points back at this object and the kit keeps the address of `m_UserData`, so
    // an instance must not move while a kit sound carries it.
    m_UserData.typeTag = GetTypeTag();
    m_UserData.object = this;
    m_UserData.typeText = kInstanceTypeText;
    // The record starts with the instance's own reference, which `ClearWeakData` drops.
    // `ReleaseIfNotReferenced` depends on this when it compares the count with 1.
    m_WeakData = VEXRA_NEW(SharedData, MemLabel::Audio)(this, MemLabel::Audio);
}

SampleClip* SoundHandle::Instance::GetClip() const { return m_Clip.Get(); }

void SoundHandle::Instance::ClearWeakData()
{
    // The null test makes a second call harmless: `Dispose` clears the record early and the
    // destructor calls this again. Handles still held elsewhere keep the record alive, but read no
    // instance from it once the target is cleared.
    if (m_WeakData == nullptr)
        return;
    m_WeakData->ClearTarget();
    m_WeakData->Release();
    m_WeakData = nullptr;
}

SoundHandle::Instance::~Instance()
{
    // Channels go first: playing ones end through the kit's callback inside stop(), pending ones
    // become stopped and are destroyed on the next pass.
    while (AudioListNode<SoundChannelInstance>* node = m_Channels.First())
    {
        SoundChannelInstance* channel = node->GetOwner();
        if (channel->IsStopped())
        {
            SoundChannelInstance::Destroy(channel);
            continue;
        }
        // Stopping may destroy the channel inside the call. Afterwards `node` is therefore only
        // compared as an address, and `channel` is touched only if that node still heads the list.
        channel->Stop();
        // A channel that neither ended in stop() nor became stopped has no kit channel left.
        if (m_Channels.First() == node && !channel->IsStopped())
            SoundChannelInstance::Destroy(channel);
    }
    ClearWeakData();
    // Releasing a bank also frees the sub-sounds taken from it, so `m_Sound` must not be released
    // as well. It is released by itself only when there is no separate bank, that is, when it is
    // the opened sound.
    if (m_FSB != nullptr)
        FMOD_CHECK_RESULT(m_FSB->release(), "m_FSB->release()");
    else if (m_Sound != nullptr)
        FMOD_CHECK_RESULT(m_Sound->release(), "m_Sound->release()");
    m_ManagerLink.RemoveFromList();
    m_Channels.Clear();
    m_PendingChannels.Clear();
}

// Counterpart of the placement new in `CreateFMODSound`: the destructor is run by hand and the
// memory goes back under the same label.
void DestroySoundInstance(SoundHandle::Instance* instance)
{
    if (instance == nullptr)
        return;
    instance->~Instance();
    VEXRA_FREE(MemLabel::Audio, instance);
}

// A count of 1 is the instance's own reference, so no handle is left. With two handles the count
// is 3; dropping one leaves 2 and nothing happens, dropping the other leaves 1 and the sound is
// queued. A sound that is still loading is not queued here, and neither is one whose record has
// been cleared.
void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    AssertIsMainThread("void SoundHandle::Instance::ReleaseIfNotReferenced()");
    if (m_WeakData != nullptr && m_WeakData->GetRefCount() == 1 &&
        (m_LoadState == kLoadStateLoaded || m_LoadState == kLoadStateFailed))
        if (SoundManager* manager = GetSoundManager())
            manager->DisposeSound(this);
}

// Retires the sound even while handles to it exist: its channels are stopped, the handles turn
// invalid and the instance is queued. Destruction itself is left to `Update`.
void SoundHandle::Instance::Dispose()
{
    AssertIsMainThread("void SoundHandle::Instance::Dispose()");
    // Channels that end below drop their own handles. This extra reference keeps the count above 1
    // meanwhile, so the sound is not queued halfway through the loop.
    SoundHandle hold(this);
    for (AudioListNode<SoundChannelInstance>* node = m_Channels.First(); node != nullptr;)
    {
        // Read before the stop, which may destroy the channel together with its node.
        AudioListNode<SoundChannelInstance>* next = m_Channels.After(node);
        node->GetOwner()->Stop();
        node = next;
    }
    // Once the target is cleared, the destructor of `hold` finds no instance and only lowers the
    // count.
    ClearWeakData();
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

// Moves on by at most one state per call, so a bank with a sub-sound needs at least two calls:
// first the bank is ready and the sub-sound is fetched, then the sub-sound is ready. If the kit
// does not answer the query, the state stays as it was and the next call asks again.
void SoundHandle::Instance::UpdateLoadState()
{
    AssertIsMainThread("void SoundHandle::Instance::UpdateLoadState()");
    FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
    if (m_LoadState == kLoadStateLoadingFSB)
    {
        if (m_FSB == nullptr || m_FSB->getOpenState(&state, nullptr, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_READY)
        {
            m_Sound = GetFMODSubSound(m_FSB, m_SubSoundIndex);
            if (m_Sound != nullptr)
                m_LoadState = kLoadStateLoadingSubSound;
            else
            {
                // Without a sub-sound the opened sound is itself the one to play. It moves to
                // `m_Sound` and `m_FSB` becomes null, which keeps the destructor from releasing it
                // as a bank.
                m_Sound = m_FSB;
                m_FSB = nullptr;
                m_LoadState = kLoadStateLoaded;
                FMOD_CHECK_RESULT(m_Sound->setUserData(&m_UserData), "m_Sound->setUserData(&m_UserData)");
            }
        }
        else if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = kLoadStateFailed;
    }
    else if (m_LoadState == kLoadStateLoadingSubSound)
    {
        if (m_Sound == nullptr || m_Sound->getOpenState(&state, nullptr, nullptr, nullptr) != FMOD_OK)
            return;
        if (state == FMOD_OPENSTATE_READY)
        {
            // The sub-sound is a kit object of its own, so it gets the user data separately from
            // the bank, which received it when it was created.
            FMOD_CHECK_RESULT(m_Sound->setUserData(&m_UserData), "m_Sound->setUserData(&m_UserData)");
            m_LoadState = kLoadStateLoaded;
        }
        else if (state == FMOD_OPENSTATE_ERROR)
            m_LoadState = kLoadStateFailed;
    }
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    AssertIsMainThread("SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle &, bool)");
    if (m_LoadState == kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        Error("Error: Trying to play disposed sound!\n", ClipInstanceID(this));
        return SoundChannel();
    }
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return SoundChannel();
    // Bit 2 of the flags marks a stream, which plays for one channel at a time here. With no
    // channel on the list, this instance is used directly.
    if ((m_StreamFlags & 2) != 0 && !m_Channels.IsEmpty())
    {
        // A stream already playing: this playback gets an instance of its own.
        SoundHandle fresh = manager->GetHandle(m_StreamedResource, m_SubSoundIndex, m_Mode, m_StreamFlags, GetClip(), true);
        Instance* instance = fresh.GetInstance();
        if (instance == nullptr)
            return SoundChannel();
        if (instance->m_LoadState == kLoadStateFailed)
        {
            manager->DisposeSound(instance);
            return SoundChannel();
        }
        // Rebinds the caller's handle, so that what it does with the handle next concerns the
        // instance that is really playing.
        handle = fresh;
        // The recursion is one level deep: the new instance has no channels yet, so the stream
        // branch above is not taken again.
        if (instance->m_LoadState == kLoadStateLoaded)
            return instance->CreateChannel(handle, paused);
        // Still loading, so the channel joins two lists: the pending list, from which `Update`
        // starts it, and the channel list, through which disposal finds and stops it.
        SoundChannel channel = SoundChannel::Create(fresh, paused);
        instance->m_PendingChannels.PushBack(channel.Get()->m_PendingLink);
        instance->m_Channels.PushBack(channel.Get()->m_InstanceLink);
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    SoundChannelInstance* ci = channel.Get();
    if (m_LoadState == kLoadStateLoaded)
    {
        FMOD_RESULT result = manager->PlayNow(this, ci);
        if (result == FMOD_OK)
        {
            m_Channels.PushBack(ci->m_InstanceLink);
            return channel;
        }
        if (result == FMOD_ERR_NOTREADY)
        {
            m_PendingChannels.PushBack(ci->m_PendingLink);
            m_Channels.PushBack(ci->m_InstanceLink);
            return channel;
        }
        // No kit channel was attached and the channel is on neither list, so nothing else would
        // free it. The caller gets an empty reference.
        SoundChannelInstance::Destroy(ci);
        return SoundChannel();
    }
    m_PendingChannels.PushBack(ci->m_PendingLink);
    m_Channels.PushBack(ci->m_InstanceLink);
    return channel;
}

// --- Manager -------------------------------------------------------------------------------------

FMOD::Sound* GetFMODSubSound(FMOD::Sound* sound, int index)
{
    int numSubSounds = 0;
    // A null answer means that the sound has no usable sub-sound; callers then play the sound
    // itself.
    if (!FMOD_CHECK_RESULT(sound->getNumSubSounds(&numSubSounds), "sound->getNumSubSounds(&numSubSounds)") ||
        numSubSounds == 0)
        return nullptr;
    FMOD::Sound* sub = nullptr;
    if (sound->getSubSound(index, &sub) != FMOD_OK)
        return nullptr;
    return sub;
}

void SetClipLoopPoints(SampleClip* clip, FMOD::Sound* sound)
{
    // Both points lie 2112 samples later than the clip's own range. A clip of 2 seconds at 44100
    // Hz loops from 2112 to 2 * 44100 + 2112 = 90312. Clips whose format is not 7 keep the loop
    // points they have.
    if (clip == nullptr || sound == nullptr || clip->GetCompressionFormat() != 7)
        return;
    const unsigned int end = unsigned(clip->GetLength() * float(clip->GetFrequency()) + 2112.0f);
    sound->setLoopPoints(2112, FMOD_TIMEUNIT_PCM, end, FMOD_TIMEUNIT_PCM);
}

SoundManager::SoundManager(FMOD::System* system) : m_System(system)
{
    GetGlobalCallbackArrays().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    // Unregistered first, so the play mode callback no longer comes in while the lists are taken
    // apart.
    GetGlobalCallbackArrays().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    // Sounds still opening are polled to their end, each moving to the loaded or the disposed
    // list. The kit system is updated here and in the flush below, so it has to outlive the
    // manager.
    while (!m_LoadingSounds.IsEmpty())
    {
        Update();
        m_System->update();
        if (!m_LoadingSounds.IsEmpty())
            Thread::Sleep(0.001);
    }
    for (AudioListNode<SoundHandle::Instance>* node = m_LoadedSounds.First(); node != nullptr;)
    {
        // Read first, because `DisposeSound` moves this node to another list.
        AudioListNode<SoundHandle::Instance>* next = m_LoadedSounds.After(node);
        DisposeSound(node->GetOwner());
        node = next;
    }
    FlushDisposedSounds();
    m_AllChannels.Clear();
    m_PositionRetries.Clear();
    m_ModifiedClips.Clear();
    // Cleared last, since handles released during the flush still look the manager up. A manager
    // set in the meantime is left in place.
    if (s_SoundManager == this)
        s_SoundManager = nullptr;
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode,
                                    uint32_t streamFlags, SampleClip* clip, bool forceNew)
{
    AssertIsMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, SampleClip *, bool)");
    // Only loaded sounds with flag bit 1 are shared, and resource, sub-sound and mode must all
    // match. Two requests made while the first is still loading therefore open two instances.
    if (!forceNew)
        for (AudioListNode<SoundHandle::Instance>* node = m_LoadedSounds.First(); node != nullptr; node = m_LoadedSounds.After(node))
        {
            SoundHandle::Instance* instance = node->GetOwner();
            if (instance->m_StreamedResource == resource && instance->m_SubSoundIndex == subSoundIndex &&
                instance->m_Mode == mode && (instance->m_StreamFlags & 1) != 0)
                return SoundHandle(instance);
        }
    SoundHandle::Instance* instance = nullptr;
    if (CreateFMODSound(&instance, resource.m_Source.c_str(), mode, clip, resource.m_Size, resource.m_Offset, nullptr) != FMOD_OK)
        return SoundHandle();
    return IntegrateFMODSound(instance, resource, streamFlags, subSoundIndex, SoundHandle::kLoadStateLoadingFSB);
}

// Opens the kit sound and wraps it in an instance that is on no list yet; `IntegrateFMODSound` has
// to add it on the main thread. On success the sound is in `m_FSB`, whether it is a bank or not.
// Past the null check of `out`, a failure leaves `*out` null and nothing allocated.
FMOD_RESULT SoundManager::CreateFMODSound(SoundHandle::Instance** out, const char* path, FMOD_MODE mode, SampleClip* clip,
                                          uint64_t length, uint64_t fileOffset, FMOD_CREATESOUNDEXINFO* info)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_CREATESOUNDEXINFO local;
    // A caller's own `info` is used in place: `length` and `fileOffset` are then ignored, and its
    // user data and possibly its suggested type are overwritten below.
    FMOD_CREATESOUNDEXINFO* ex = info;
    if (ex == nullptr)
    {
        std::memset(&local, 0, sizeof(local));
        local.cbsize = 216;
        // The kit takes 32-bit ranges: a larger stored range cannot be opened.
        if (length > 0xFFFFFFFFu || fileOffset > 0xFFFFFFFFu)
        {
            *out = nullptr;
            core::string text = Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", path,
                                       FMODErrorText(FMOD_ERR_INVALID_PARAM));
            Error(text.c_str(), 0);
            return FMOD_ERR_INVALID_PARAM;
        }
        // The narrowing loses nothing after the check above: 0xFFFFFFFF still passes, 0x100000000
        // has been refused.
        local.length = unsigned(length);
        local.fileoffset = unsigned(fileOffset);
        if ((mode & FMOD_NONBLOCKING) == 0)
            local.suggestedsoundtype = FMOD_SOUND_TYPE_BANK;
        ex = &local;
    }
    void* memory = VEXRA_MALLOC_ALIGNED(MemLabel::Audio, sizeof(SoundHandle::Instance), 16);
    SoundHandle::Instance* instance = new (memory) SoundHandle::Instance();
    *out = instance;
    // A provisional state. `IntegrateFMODSound` overwrites it with the state its caller asks for,
    // or with loaded for a blocking open.
    instance->m_LoadState = (mode & FMOD_NONBLOCKING) != 0 ? SoundHandle::kLoadStateLoadingFSB : SoundHandle::kLoadStateLoadingSubSound;
    instance->m_Mode = mode;
    if (clip != nullptr)
        instance->m_Clip = clip->GetWeakPtr();
    ex->userdata = &instance->m_UserData;
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = m_System->createSound(path, mode, ex, &sound);
    if (result == FMOD_ERR_FORMAT)
    {
        // The suggested type did not fit the data. Unknown makes the kit try its formats in turn,
        // at the cost of a second open.
        ex->suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
        result = m_System->createSound(path, mode, ex, &sound);
    }
    if (result != FMOD_OK)
    {
        core::string text = Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", path, FMODErrorText(result));
        Error(text.c_str(), 0);
        DestroySoundInstance(instance);
        *out = nullptr;
        return result;
    }
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return FMOD_OK;
}

SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource,
                                             uint32_t streamFlags, int subSoundIndex, SoundHandle::LoadState loadState)
{
    AssertIsMainThread("SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance *, const StreamedResource &, UInt32, int, SoundHandle::LoadState)");
    // A blocking open has finished by now, so the sub-sound is taken at once and the sound skips
    // the loading list. A non-blocking one keeps its state and is carried on by `UpdateLoadState`.
    if (loadState == SoundHandle::kLoadStateLoadingFSB && (instance->m_Mode & FMOD_NONBLOCKING) == 0)
    {
        instance->m_Sound = GetFMODSubSound(instance->m_FSB, subSoundIndex);
        if (instance->m_Sound == nullptr)
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        loadState = SoundHandle::kLoadStateLoaded;
    }
    instance->m_StreamFlags = streamFlags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = loadState;
    instance->m_StreamedResource = resource;
    if (instance->m_Sound != nullptr)
        FMOD_CHECK_RESULT(instance->m_Sound->setUserData(&instance->m_UserData), "instance->m_Sound->setUserData(&instance->m_UserData)");
    if (loadState == SoundHandle::kLoadStateLoaded)
        m_LoadedSounds.PushFront(instance->m_ManagerLink);
    else
        m_LoadingSounds.PushFront(instance->m_ManagerLink);
    // The points are set on the bank where there is one, otherwise on the sound itself.
    if (instance->m_FSB != nullptr || instance->m_Sound != nullptr)
        SetClipLoopPoints(instance->GetClip(), instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound);
    return SoundHandle(instance);
}

// Second half of an open begun with `CreateFMODSound`. If a loaded instance already plays the same
// kit sound, that one is answered; otherwise the sound is put in `m_FSB`, where the integration
// expects it.
SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t streamFlags, SampleClip* clip)
{
    AssertIsMainThread("SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance *, UInt32, SampleClip *)");
    (void)clip;
    if (instance == nullptr)
        return SoundHandle();
    FMOD::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    if (sound == nullptr)
        return SoundHandle();
    for (AudioListNode<SoundHandle::Instance>* node = m_LoadedSounds.First(); node != nullptr; node = m_LoadedSounds.After(node))
        if (node->GetOwner()->m_Sound == sound)
            return SoundHandle(node->GetOwner());
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return IntegrateFMODSound(instance, StreamedResource(), streamFlags, -1, SoundHandle::kLoadStateLoadingFSB);
}

FMOD_RESULT SoundManager::CreateSoundInternal(const char* path, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info,
                                              SoundHandle& out, uint32_t streamFlags, SampleClip* clip)
{
    AssertIsMainThread("FMOD_RESULT SoundManager::CreateSoundInternal(const char *, FMOD_MODE, FMOD_CREATESOUNDEXINFO *, SoundHandle &, UInt32, SampleClip *)");
    SoundHandle::Instance* instance = nullptr;
    FMOD_RESULT result = CreateFMODSound(&instance, path, mode, clip, 0, 0, info);
    if (result != FMOD_OK)
    {
        out.Release();
        return result;
    }
    // The opened sound is played as it is, without a search for sub-sounds, so it moves straight
    // to `m_Sound` and is integrated as loaded.
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    out = IntegrateFMODSound(instance, StreamedResource(), streamFlags, -1, SoundHandle::kLoadStateLoaded);
    return FMOD_OK;
}

FMOD_RESULT SoundManager::PlayNow(SoundHandle::Instance* instance, SoundChannelInstance* channel)
{
    VEXRA_ASSERT(instance != nullptr && channel != nullptr);
    FMOD::Channel* fmodChannel = nullptr;
    // Started paused, so the channel's stored parameters can reach the kit before anything is
    // heard.
    FMOD_RESULT result = m_System->playSound(FMOD_CHANNEL_FREE, instance->m_Sound, true, &fmodChannel);
    if (result == FMOD_OK && fmodChannel != nullptr)
    {
        channel->SetFMODChannel(fmodChannel);
        return FMOD_OK;
    }
    const int32_t id = ClipInstanceID(instance);
    if (result == FMOD_ERR_CHANNEL_ALLOC)
        WarnForClip("Ran out of virtual channels. Sound will not be played.", id);
    else if (result == FMOD_ERR_NOTREADY)
    {
        core::string text = Format("Streaming system overload -- deferring playback. FMOD Error: %s", FMODErrorText(result));
        WarnForClip(text.c_str(), id);
    }
    else
    {
        core::string text = Format("Sound could not be played. FMOD Error: %s", FMODErrorText(result));
        Error(text.c_str(), id);
    }
    // An OK without a channel becomes an error, because `CreateChannel` takes FMOD_OK as proof
    // that a kit channel is attached.
    return result == FMOD_OK ? FMOD_ERR_INTERNAL : result;
}

void SoundManager::UpdateChannels()
{
    AssertIsMainThread("void SoundManager::UpdateChannels()");
    // Only a start position the kit was not ready for is left to do (a channel without a kit
    // channel has its position sent when one is attached).
    for (AudioListNode<SoundChannelInstance>* node = m_PositionRetries.First(); node != nullptr;)
    {
        // Read first, since a channel whose position is accepted may leave the list during its
        // update.
        AudioListNode<SoundChannelInstance>* next = m_PositionRetries.After(node);
        node->GetOwner()->Update();
        node = next;
    }
}

void SoundManager::Update()
{
    AssertIsMainThread("void SoundManager::Update()");
    // The order of the passes matters: a sound that the loading pass gives up goes to the disposed
    // list and is destroyed by the last pass of the same call.
    UpdateChannels();
    for (AudioListNode<SoundHandle::Instance>* node = m_LoadingSounds.First(); node != nullptr;)
    {
        AudioListNode<SoundHandle::Instance>* next = m_LoadingSounds.After(node);
        SoundHandle::Instance* instance = node->GetOwner();
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        {
            // Tells "nobody waited" from "all who waited have stopped". With no pending channel
            // the sound is kept as loaded; with two pending and both stopped it is disposed; with
            // one of the two still wanted it is kept.
            const bool hadPending = !instance->m_PendingChannels.IsEmpty();
            bool allStopped = hadPending;
            for (AudioListNode<SoundChannelInstance>* p = instance->m_PendingChannels.First(); p != nullptr;)
            {
                AudioListNode<SoundChannelInstance>* pnext = instance->m_PendingChannels.After(p);
                SoundChannelInstance* channel = p->GetOwner();
                if (channel->IsStopped())
                    p->RemoveFromList();
                else
                {
                    // Set before the start is tried, so a start that fails does not get the sound
                    // disposed.
                    allStopped = false;
                    FMOD::Channel* fmodChannel = nullptr;
                    FMOD_RESULT result = m_System->playSound(FMOD_CHANNEL_FREE, instance->m_Sound, true, &fmodChannel);
                    if (result == FMOD_OK && fmodChannel != nullptr)
                    {
                        channel->SetFMODChannel(fmodChannel);
                        p->RemoveFromList();
                    }
                    else
                    {
                        const int32_t id = ClipInstanceID(instance);
                        if (result == FMOD_ERR_CHANNEL_ALLOC)
                            WarnForClip("Ran out of virtual channels. Sound will not be played.", id);
                        else if (result == FMOD_ERR_NOTREADY)
                            WarnForClip(Format("Streaming system overload -- deferring playback. FMOD Error: %s", FMODErrorText(result)).c_str(), id);
                        else
                            Error(Format("Sound could not be played. FMOD Error: %s", FMODErrorText(result)).c_str(), id);
                    }
                }
                p = pnext;
            }
            if (hadPending && allStopped)
                DisposeSound(instance);
            else
                m_LoadedSounds.PushFront(instance->m_ManagerLink);
        }
        else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
            DisposeSound(instance);
        node = next;
    }
    for (AudioListNode<SoundHandle::Instance>* node = m_DisposedSounds.First(); node != nullptr;)
    {
        AudioListNode<SoundHandle::Instance>* next = m_DisposedSounds.After(node);
        SoundHandle::Instance* instance = node->GetOwner();
        // A sound disposed while opening is polled until it is loaded or failed, and destroyed one
        // pass later. If each query finds it ready, a bank with a sub-sound takes three passes:
        // sub-sound fetched, loaded, destroyed.
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded || instance->m_LoadState == SoundHandle::kLoadStateFailed)
            DestroySoundInstance(instance);
        else
            instance->UpdateLoadState();
        node = next;
    }
}

// Blocks the main thread until the disposed list is empty. Finished sounds go in the first
// `Update` without any sleep; the loop serves those still opening.
void SoundManager::FlushDisposedSounds()
{
    AssertIsMainThread("void SoundManager::FlushDisposedSounds()");
    if (m_DisposedSounds.IsEmpty())
        return;
    Update();
    m_System->update();
    while (!m_DisposedSounds.IsEmpty())
    {
        Thread::Sleep(0.01);
        Update();
        m_System->update();
    }
}

void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    AssertIsMainThread("void SoundManager::DisposeSound(SoundHandle::Instance *)");
    VEXRA_ASSERT(instance != nullptr);
    // Several paths may dispose the same sound, for example `Dispose` and the release of its last
    // handle, so repeated calls do nothing. The flag also makes `CreateChannel` refuse the sound
    // until it is destroyed.
    if (instance->m_Disposed)
        return;
    m_DisposedSounds.PushFront(instance->m_ManagerLink);
    instance->m_Disposed = true;
}

void SoundManager::RegisterModifiedClip(SampleClip* clip)
{
    AssertIsMainThread("void SoundManager::RegisterModifiedClip(SampleClip *)");
    VEXRA_ASSERT(clip != nullptr);
    m_ModifiedClips.PushFront(clip->m_ModifiedLink);
}

void SoundManager::UnloadClip(SampleClip* clip)
{
    AssertIsMainThread("void SoundManager::UnloadClip(SampleClip *)");
    VEXRA_ASSERT(clip != nullptr);
    AudioList<SoundHandle::Instance>* lists[2] = {&m_LoadingSounds, &m_LoadedSounds};
    for (AudioList<SoundHandle::Instance>* list : lists)
        for (AudioListNode<SoundHandle::Instance>* node = list->First(); node != nullptr;)
        {
            AudioListNode<SoundHandle::Instance>* next = list->After(node);
            SoundHandle::Instance* instance = node->GetOwner();
            SampleClip* owner = instance->GetClip();
            // The resource is compared only when the instance's clip is gone. A sound that belongs
            // to another living clip is left alone even if both use the same resource.
            if (owner == clip || (owner == nullptr && instance->m_StreamedResource == clip->GetResource()))
                instance->Dispose();
            node = next != nullptr && next->IsInList() ? next : nullptr;
        }
    // Waits for the whole disposed list, so sounds queued earlier for other clips are destroyed
    // here as well.
    FlushDisposedSounds();
    clip->m_ModifiedLink.RemoveFromList();
}

void SoundManager::OnExitPlayModeStatic()
{
    // Looked up when the callback fires, because it carries no object and there may be no manager
    // at that moment.
    if (SoundManager* manager = GetSoundManager())
        manager->OnExitPlayMode();
}

void SoundManager::OnExitPlayMode()
{
    AssertIsMainThread("void SoundManager::OnExitPlayMode()");
    for (AudioListNode<SampleClip>* node = m_ModifiedClips.First(); node != nullptr;)
    {
        AudioListNode<SampleClip>* next = m_ModifiedClips.After(node);
        SampleClip* clip = node->GetOwner();
        if (clip->GetPreloadAudioData())
        {
            // Removed before the reload, so a registration made while the clip reloads would not
            // be lost.
            node->RemoveFromList();
            clip->ReloadFromStoredFile();
        }
        else
            clip->UnloadForReset();
        node = next != nullptr && next->IsInList() ? next : nullptr;
    }
}

#undef VEXRA_AUDIO_SOURCE_FILE
