#pragma once
// The video back end of one clip over the media kit: opens a file, a byte range inside a file
// (served through the custom scheme "vexravideo" from a VideoDataFileProvider and the chunk pool)
// or a URL, drives play, pause, stop, seeks, steps, the rate and looping, answers the clip's
// properties and tells its owner about readiness, errors, the end and finished seeks through
// plain callbacks. Frames come from GetPlayerOutput's video output (BGRA pixel buffers).
//
//     AVFoundationMediaLoader loader(&playerPriv, false);
//     loader.SetReadyCallback(&OnReady, owner);
//     loader.OpenWithFile("Data/clip.mp4", offset, size);   // or OpenWithURL("https://...")
//     loader.Play();                                        // kept until the clip is ready
//     ... each frame, main thread: RunMediaLoaderMainQueue(); loader.Tick(); frames from GetPlayerOutput()
//     loader.StopOutput(); loader.Close();
//
// Completions of the kit's loading thread and of the resource loader go through the shell's
// media main queue (RunMediaLoaderMainQueue, on the main thread), which skips them once the
// loader is terminated (StopOutput) or closed. Audio tracks play directly (with a volume and mute
// per track) or, when the audio-track owner routes them, go through a tap into the owner's sink.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kits/AVFoundation/AVAsset.h"
#include "Kits/AVFoundation/AVPlayer.h"
#include "Runtime/Core/Containers/String.h"

class VideoDataFileProvider;

// The owner's audio-track table (the engine's playback object answers it).
class VideoAudioTrackOwner
{
public:
    virtual ~VideoAudioTrackOwner() = default;
    virtual bool IsAudioTrackEnabled(uint16_t track) = 0;
    virtual bool IsAudioTrackRoutedToEngine(uint16_t track) = 0;
    // False refuses the routed track.
    virtual bool PrepareAudioTrack(uint16_t track, uint16_t channels, uint32_t sampleRate) = 0;
    // The platform's audio thread: interleaved 32-bit float samples of a routed track.
    virtual void ReceiveAudioSamples(uint16_t track, const float* interleaved, uint32_t frames) = 0;
};

using MediaLoaderErrorCallback = void (*)(void* target, const core::string* message);
using MediaLoaderCallback = void (*)(void* target);

// Runs the hand-overs queued by loaders' background work (main thread); the number run.
size_t RunMediaLoaderMainQueue();
// Any thread: task runs at the next RunMediaLoaderMainQueue.
void PostMediaLoaderTask(std::function<void()> task);
// Tests: the thread taken as the main thread (the first loader's creating thread otherwise).
void SetMediaLoaderMainThread();

// Serves one loading request of the custom scheme from provider through pooled chunks: content
// information, then the requested range in 128 KiB chunks (one chunk once the tracks are read, at
// most 8 MiB a call). A request reaching past the clip's end is served up to the end and finished.
// NO for another scheme, or when a read yields nothing although bytes were asked for.
bool ServeVideoLoadingRequest(VideoDataFileProvider& provider, bool tracksReady, av::AVAssetResourceLoadingRequest* request);

class AVFoundationMediaLoader final : public av::AVAssetResourceLoaderDelegate
{
public:
    AVFoundationMediaLoader(void* playerPriv, bool hasSplitAlpha);
    ~AVFoundationMediaLoader() override;
    AVFoundationMediaLoader(const AVFoundationMediaLoader&) = delete;
    AVFoundationMediaLoader& operator=(const AVFoundationMediaLoader&) = delete;

    bool OpenWithFile(const core::string& path, uint64_t offset, uint64_t size);
    bool OpenWithURL(const core::string& text);
    bool Open(const av::NSURL& url);
    void Close();
    void StopOutput();

    bool IsReady() const { return m_Player != nullptr && m_PlayerReady; }
    bool IsPlaying() const;
    bool IsTerminated() const { return m_PlayerPriv == nullptr; }
    void Play();
    void Pause();
    void Stop();
    void SeekTo(double seconds, MediaLoaderCallback completion, void* target);
    bool CanStep() const;
    void StepForwards();
    void SetPlaybackRate(float rate);
    float GetPlaybackRate() const { return m_PlaybackRate; }
    double GetFrameRate() const { return m_AssetTracksReady ? m_FrameRate : 0.0; }
    int32_t GetTimeScale() const { return m_AssetTracksReady ? m_TimeScale : 1000000000; }
    double GetDuration() const { return m_AssetTracksReady ? m_Duration : 0.0; }
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    int32_t GetPixelFormat() const;
    bool HasSplitAlpha() const { return m_HasSplitAlpha; }
    double GetCurrentTime() const;
    bool GetLoop() const { return m_Looping; }
    void SetLoop(bool loop);
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }
    av::AVPlayerItemVideoOutput* GetPlayerOutput() const { return m_VideoOutput; }
    static bool SchemeSupported(const std::string& scheme) { return scheme == "vexravideo"; }
    // The audio tracks' owner (none: every track enabled and played directly); set before Open.
    void SetAudioTrackOwner(VideoAudioTrackOwner* owner) { m_AudioOwner = owner; }
    uint16_t GetNumAudioTracks() const { return static_cast<uint16_t>(m_AudioTaps.size()); }
    core::string GetAudioLanguageCode(uint16_t track) const;
    uint16_t GetNumAudioChannels(uint16_t track) const;
    void SetDirectAudioVolume(float volume, uint16_t track);
    float GetDirectAudioVolume(uint16_t track) const;
    void SetDirectAudioMute(bool mute, uint16_t track);
    bool GetDirectAudioMute(uint16_t track) const;
    av::MTAudioProcessingTapRef GetAudioTap(uint16_t track) const { return track < m_AudioTaps.size() ? m_AudioTaps[track] : nullptr; }

    // Each frame: the player's end and stall notifications.
    void Tick();

    void SetErrorCallback(MediaLoaderErrorCallback callback, void* target);
    void SetReadyCallback(MediaLoaderCallback callback, void* target);
    void SetReachedEndCallback(MediaLoaderCallback callback, void* target);

    // The resource loader's delegate (the custom scheme).
    bool shouldWaitForLoadingOfRequestedResource(av::AVAssetResourceLoader* loader,
                                                 av::AVAssetResourceLoadingRequest* request) override;

    // The state a test reads.
    int32_t GetFailedLoadTracksAttempts() const { return m_FailedLoadTracksAttempts; }
    av::AVURLAsset* GetAsset() const { return m_Asset; }
    av::AVPlayerItem* GetPlayerItem() const { return m_PlayerItem; }

private:
    void ReportError(const std::string& message);
    void Prepare(av::AVURLAsset* asset, const std::vector<std::string>& keys);
    void ObserveItemStatus(av::AVPlayerItemStatus status);
    void ObserveCurrentItem(av::AVPlayerItem* item);
    void AfterObservation(bool readyBefore);
    void ConfigureOutput();
    bool ConfigureAudioOutput();
    std::vector<av::AVAssetTrack> AudioTracks() const;
    void ApplyDirectAudio(uint16_t track, float volume);
    void PlayerReachedEnd();
    void HandleStall();
    // Runs task on the main queue unless the loader is terminated or reopened by then.
    void HandOver(std::function<void()> task);

    av::AVURLAsset* m_Asset = nullptr;
    av::AVPlayerItem* m_PlayerItem = nullptr;
    av::AVPlayer* m_Player = nullptr;
    av::AVPlayerItemVideoOutput* m_VideoOutput = nullptr;
    VideoDataFileProvider* m_DataProvider = nullptr;
    bool m_Initialized = false;
    bool m_PlayerReady = false;
    bool m_PlayerItemReady = false;
    std::atomic<bool> m_AssetTracksReady{false};   // read by the resource loader's thread
    int32_t m_FailedLoadTracksAttempts = 0;
    bool m_ShouldStartPlaying = false;
    double m_TrackWidth = 0, m_TrackHeight = 0;
    int32_t m_TimeScale = 0;
    double m_Duration = 0;
    float m_PlaybackRate = 0;
    double m_FrameRate = 0;
    bool m_SourceHasAlpha = false;
    bool m_HasSplitAlpha;
    int32_t m_Status = 0;
    MediaLoaderErrorCallback m_ErrorCallback = nullptr;
    MediaLoaderCallback m_ReadyCallback = nullptr, m_ReachedEndCallback = nullptr, m_SeekCompletedCallback = nullptr;
    void* m_ErrorCallbackTarget = nullptr;
    void* m_ReadyCallbackTarget = nullptr;
    void* m_ReachedEndCallbackTarget = nullptr;
    void* m_SeekCompletedCallbackTarget = nullptr;
    bool m_Looping = false;
    void* m_PlayerPriv;
    VideoAudioTrackOwner* m_AudioOwner = nullptr;
    std::vector<av::MTAudioProcessingTapRef> m_AudioTaps;   // one slot per audio track
    struct DirectAudioInfo
    {
        float volume = 1.0f;
        float mute = 0.0f;
    };
    std::vector<DirectAudioInfo> m_DirectAudioInfos;
    // Hand-overs check it: a close or a new open makes older ones void.
    std::shared_ptr<int32_t> m_Generation;
};
