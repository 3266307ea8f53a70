#pragma once
// Audio clips: assets that name a stretch of encoded audio inside one of the application's data
// files ("m_Resource") and know how the kit must open it. `SampleClip` (class 271) holds the
// settings and the sound handle; `AudioClip` (class 83) adds the stored form and the load steps.
// Clips never decode audio themselves: the sound manager opens and owns the kit sounds; the clip
// decides the kit mode, when to load and when to unload, and hands out channels.
//
//     clip->PrepareForPlayback();
//     SoundChannel channel = clip->CreateChannel(true, startSample);  // paused, DSP-clock start
//
// Main thread only, except the after-read step (PostReadHook), which may run on the loading
// thread and touches only the clip and the sound manager's sound creation.
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Core/Utilities/WeakPtr.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/StreamedResource.h"

class SampleClip : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(SampleClip, NamedObject)
public:
    enum LoadType : int32_t { kDecompressOnLoad = 0, kCompressedInMemory = 1, kStreaming = 2 };

    SampleClip(MemoryLabel label, ObjectCreationMode mode);
    ~SampleClip() override;
    void MainThreadCleanup() override;

    FMOD_MODE GetFMODMode() const;
    uint32_t GetStreamFlags() const;
    void CreateSoundHandle();
    bool PrepareForPlayback();
    SoundChannel CreateChannel(bool paused, uint64_t startTime);
    virtual SoundHandle::LoadState GetLoadState() const;
    bool UnloadForReset();
    // Drops the clip's handle when it refers to this instance (a finished stream).
    void ReleaseSoundIfHandleOf(SoundHandle::Instance* instance);
    // A clip stored in a serialized file is read again from it (its sound is made anew).
    void ReloadFromStoredFile();

    WeakPtr<SampleClip> GetWeakPtr() { return m_WeakTarget.GetWeakPtr(this); }
    const StreamedResource& GetResource() const { return m_Resource; }
    int32_t GetCompressionFormat() const { return m_CompressionFormat; }
    float GetLength() const { return m_Length; }
    int32_t GetFrequency() const { return m_Frequency; }
    int32_t GetChannels() const { return m_Channels; }
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    const SoundHandle& GetSound() const { return m_Sound; }

    // A sample clip stores only its name.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    // Settings (the stored fields; set by loading or by tests and tools).
    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    float m_Length = 0.0f;
    int32_t m_LoadType = 0;
    SoundHandle m_Sound;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;
    WeakPtrTarget<SampleClip> m_WeakTarget;
    AudioListNode<SampleClip> m_ModifiedLink;

private:
    // The mode; `report` logs the tracker background-loading conflict.
    FMOD_MODE ComputeFMODMode(bool report) const;
};

class AudioClip : public SampleClip
{
    VEXRA_DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
public:
    AudioClip(MemoryLabel label, ObjectCreationMode mode);
    ~AudioClip() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PostReadHook() override;
    bool HasPersistentData() const override { return true; }

    bool LoadAudioData();
    void UnloadAudioData();
    SoundHandle CreateSound();
    float GetLengthSeconds() const { return m_Length; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    SoundHandle::Instance* m_PendingSound = nullptr;
};
