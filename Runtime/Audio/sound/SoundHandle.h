#pragma once
// Sound handles and channel references.
//
// SoundHandle is a counted reference to a SoundHandle::Instance, the sound manager's record of
// one sound the kit opened (the kit sound, or the bank it came from and the sub-sound taken out of
// it), with its load state and the channels that play it. When the last handle goes and the sound
// has finished loading, the instance is queued for disposal; the manager destroys it in a later
// update. SoundChannel is a weak reference to a SoundChannelInstance (one playback): it reads null
// once the instance is gone and never keeps one alive.
//
//     SoundHandle sound = GetSoundManager()->GetHandle(resource, -1, mode, 0, clip, false);
//     SoundChannel channel = sound.CreateChannel(true);   // paused; parameters buffer until
//     if (channel) channel->setVolume(0.5f);              // the kit channel exists
//
// Main thread only (asserted), except that counts change atomically and the sound manager's
// CreateFMODSound may run on the loading thread.
#include <cstdint>

#include "Kits/FMOD/FMOD.h"
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/WeakPtr.h"
#include "Runtime/Serialize/StreamedResource.h"

class SampleClip;
class SoundChannelInstance;
class SoundManager;

// The user data the audio code sets on kit sounds and channels: a type tag (the CRC-32 of the
// type's text), the object and the text.
struct SoundUserDataGeneric
{
    uint32_t typeTag = 0;
    void* object = nullptr;
    const char* typeText = nullptr;
};

// Reports "Function %s may only be called from main thread!" with the signature text and halts.
[[noreturn]] void FailMainThreadAssertion(const char* signature);
// Halts with that report when the caller is not the main thread.
inline void AssertIsMainThread(const char* signature)
{
    if (!CurrentThreadIsMainThread())
        FailMainThreadAssertion(signature);
}

class SoundChannel
{
public:
    using SharedData = WeakPtr<SoundChannelInstance>::SharedData;
    SoundChannel() = default;
    explicit SoundChannel(SharedData* data) : m_Ref(data) {}
    // Adds one reference to the instance's record.
    explicit SoundChannel(SoundChannelInstance* instance);

    // Allocates an instance playing the handle's sound (paused as given) and answers a reference.
    static SoundChannel Create(class SoundHandle handle, bool paused);

    // The instance, or null when the reference is empty or the instance is gone.
    SoundChannelInstance* operator->() const;
    SoundChannelInstance* Get() const { return m_Ref.Get(); }
    explicit operator bool() const { return m_Ref.Get() != nullptr; }
    bool operator==(const SoundChannel& other) const { return m_Ref.Get() == other.m_Ref.Get(); }

private:
    WeakPtr<SoundChannelInstance> m_Ref;
};

class SoundHandleAPI;

class SoundHandle
{
public:
    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateLoadingFSB = 1,
        kLoadStateLoadingSubSound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };
    class Instance;
    using SharedData = WeakPtr<Instance>::SharedData;

    SoundHandle() = default;
    SoundHandle(const SoundHandle& other);
    explicit SoundHandle(Instance* instance);
    ~SoundHandle();
    SoundHandle& operator=(const SoundHandle& other);
    void Release() { *this = SoundHandle(); }

    SoundHandleAPI* operator->() const;
    Instance* GetInstance() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    bool IsValid() const { return GetInstance() != nullptr; }
    bool IsNull() const { return m_Data == nullptr; }
    bool operator==(const SoundHandle& other) const { return m_Data == other.m_Data; }
    SoundChannel CreateChannel(bool paused);
    // The instance's figures, or 0 for no instance.
    LoadState GetLoadState() const;
    float GetLengthMS() const;
    float GetFrequency() const;

private:
    SharedData* m_Data = nullptr;
};

// What callers read of an instance through a handle (operator-> answers null for no instance).
class SoundHandleAPI
{
public:
    SoundHandle::LoadState GetLoadState() const;
    float GetLengthMS() const;
    float GetFrequency() const;
    FMOD::Sound* GetSound() const;
};

class SoundHandle::Instance : public SoundHandleAPI
{
public:
    Instance();
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void ReleaseIfNotReferenced();
    void Dispose();
    void UpdateLoadState();
    // Clears the weak record's target and drops the instance's own reference (once).
    void ClearWeakData();
    SharedData* GetWeakData() const { return m_WeakData; }
    SampleClip* GetClip() const;

    AudioListNode<Instance> m_ManagerLink;
    SoundUserDataGeneric m_UserData;
    int32_t m_SubSoundIndex = -1;
    AudioList<SoundChannelInstance> m_Channels;
    FMOD::Sound* m_FSB = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    int32_t m_LoadState = kLoadStateNone;
    FMOD_MODE m_Mode = 0;
    WeakPtr<SampleClip> m_Clip;
    uint32_t m_StreamFlags = 0;
    StreamedResource m_StreamedResource;
    AudioList<SoundChannelInstance> m_PendingChannels;
    bool m_Disposed = false;
    SharedData* m_WeakData = nullptr;

    // The type tag of instances' user data.
    static uint32_t GetTypeTag();
};
