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

namespace cv
{
struct Method;
}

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

protected:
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

    // A clip a script makes (AudioClip.Create): `lengthSamples` frames of `channels` at `frequency`,
    // named `name`, whose samples come from its managed wrapper's reader callback
    // ("InvokePCMReaderCallback_Internal", a float array to fill) and whose seeks reach its
    // position callback ("InvokePCMSetPositionCallback_Internal", a frame). A sample clip reads
    // every frame here, on the main thread, before this returns; a streamed one reads as it
    // plays, on the kit's stream thread, which attaches to the collector for each call. An
    // exception from a callback is logged against the clip and leaves that block silent. Main
    // thread. False (with an error) for a size the kit cannot hold; without audio the clip has no
    // sound and its callbacks are never called.
    bool CreateUserSound(const char* name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream);
    bool IsUserSound() const { return m_UserLengthSamples > 0; }
    int32_t GetUserLengthSamples() const { return m_UserLengthSamples; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The kit's callbacks of a user sound: the clip through the sound's instance record.
    static FMOD_RESULT ReadUserSamples(FMOD_SOUND* sound, void* data, unsigned int bytes);
    static FMOD_RESULT SetUserPosition(FMOD_SOUND* sound, int subsound, unsigned int position, FMOD_TIMEUNIT unit);
    // Calls the wrapper's callback with the array of `floats` samples (copied back into `data`) or
    // with the position; on the main thread or a thread attached for the call.
    void InvokeUserCallback(float* data, size_t floats, int32_t position);
    bool CreateUserSoundHandle();

    SoundHandle::Instance* m_PendingSound = nullptr;
    int32_t m_UserLengthSamples = 0;
    bool m_UserStream = false;
    const char* m_Domain = nullptr;
    // The two managed entry points, looked up on the main thread when the clip is made (the
    // stream thread never builds the audio module's table).
    cv::Method* m_ReadMethod = nullptr;
    cv::Method* m_SetPositionMethod = nullptr;
};
