#pragma once
// The shell's own small movie player over the media kit: loads a clip, tells its delegate when it
// is ready, finished or failed, and plays into a view (the caller shows the player) or into a
// texture: the clip's frames are read in step with the player's clock and the current one turned
// into a texture of the running interface through a pixel-buffer texture cache (local files only).
//
//     VideoPlayer player;
//     player.delegate = &delegate;
//     player.LoadVideo(av::NSURL::fileURLWithPath(path));
//     ... main thread: RunMediaLoaderMainQueue() until onPlayerReady, then player.PlayToTexture();
//     each frame: uintptr_t texture = player.CurFrameTexture();   // 0: none yet
//     player.UnloadPlayer();
//
// Main thread only; the asset's loading hands over through the media main queue.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kits/AVFoundation/AVAsset.h"
#include "Kits/AVFoundation/AVAssetReader.h"
#include "Kits/AVFoundation/AVPlayer.h"

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // Null for errors described by text.
    virtual void onPlayerError(const av::NSError* error) = 0;
};

// A view that shows a player (its layer is the player's layer).
class VideoPlayerView
{
public:
    ~VideoPlayerView() { setPlayer(nullptr); }
    av::AVPlayer* player() const { return m_Player; }
    void setPlayer(av::AVPlayer* player);

private:
    av::AVPlayer* m_Player = nullptr;   // kept
};

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const av::NSURL& url) { return url.isFileURL(); }
    static bool CheckScalingModeAspectFill(double videoW, double videoH, double screenW, double screenH);

    bool LoadVideo(const av::NSURL& url);
    bool ReadyToPlay() const { return m_PlayerReady; }
    av::CGSize VideoSize() const { return m_VideoSize; }
    double Duration() const { return m_Duration; }
    float DurationSeconds() const { return m_Duration > 0 ? static_cast<float>(m_Duration) : 0.0f; }
    bool PlayToView(VideoPlayerView* view);
    bool PlayToTexture();
    bool PlayVideoPlayer();
    bool IsPlaying() const;
    void Pause();
    void Resume();
    void Rewind() { SeekToTimestamp(0); }
    // Whole-second precision: 2.7 seeks to 3.
    void SeekTo(float seconds);
    void SeekToTimestamp(double seconds);
    // The texture of the frame at the player's time (0 when none): the GL name or the Metal texture.
    uintptr_t CurFrameTexture();
    bool SetAudioVolume(float volume);
    void UnloadPlayer();
    av::AVPlayer* player() const { return m_Player; }
    // Each frame: the player's end notification.
    void Tick();

    VideoPlayerDelegate* delegate = nullptr;

    // Sets the process-wide route-changed flag (an audio route change of any player).
    static void AudioRouteChanged();

private:
    void PrepareAsset(av::AVURLAsset* asset);
    void BecomeReadyIfBoth();
    // Stops observing the item and drops it.
    void DropItem();
    // Cancels the reader and drops it with its output.
    void DropReader();
    bool Play(bool (VideoPlayer::*prepare)(VideoPlayerView*), VideoPlayerView* view);
    bool PrepareView(VideoPlayerView* view);
    bool PrepareReaderStep(VideoPlayerView*) { return PrepareReader(); }
    bool NoPreparation(VideoPlayerView*) { return true; }
    bool PrepareReader();
    uintptr_t MakeTexture();
    void ReleaseFrame();
    void ReportError(const av::NSError& error, const char* category);
    void ReportErrorWithString(const char* text, const char* category);

    av::AVURLAsset* m_Asset = nullptr;
    av::AVPlayerItem* m_PlayerItem = nullptr;
    av::AVPlayer* m_Player = nullptr;
    av::AVAssetReader* m_Reader = nullptr;
    av::AVAssetReaderTrackOutput* m_VideoOut = nullptr;
    av::CMSampleBuffer* m_SampleBuffer = nullptr;
    av::CFObject* m_TextureCache = nullptr;
    av::CFObject* m_CacheTexture = nullptr;
    av::CVPixelBuffer* m_ImageBuffer = nullptr;
    double m_Duration = 0, m_CurTime = 0, m_CurFrameTimestamp = 0, m_LastFrameTimestamp = 0;
    av::CGSize m_VideoSize;
    bool m_PlayerReady = false, m_AssetReady = false, m_ItemReady = false;
    std::shared_ptr<int32_t> m_Generation;
};
