/*
 * Loads a video asset, plays it and, on request, decodes its frames into textures. LoadVideo
 * starts an asynchronous load whose completion is posted as a task and leads to PrepareAsset,
 * which builds the item and the player. Their observers report two separate conditions, and once
 * both hold the delegate hears that the player is ready; the play calls fail before that. For
 * texture output a separate reader walks the file, and CurFrameTexture keeps it in step with the
 * player's clock. The media objects are reference counted by hand, and UnloadPlayer gives them up
 * and invalidates tasks still waiting.
 */
#include "Classes/VideoPlayer.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "Classes/AVFoundationMediaLoader.h"
#include "Classes/CVTextureCache.h"

namespace
{
// Shared by all players in the process and atomic, so the route change may be signalled from
// another thread.
std::atomic<bool> s_AudioRouteChanged{false};
}  // namespace

void VideoPlayerView::setPlayer(av::AVPlayer* player)
{
    av::AVPlayer* previous = m_Player;
    // The new player is retained before the old one is released, so setting the same player again
    // cannot destroy it in between.
    m_Player = av::CFRetain(player);
    av::CFRelease(previous);
}

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { UnloadPlayer(); }

void VideoPlayer::AudioRouteChanged() { s_AudioRouteChanged = true; }

bool VideoPlayer::CheckScalingModeAspectFill(double videoW, double videoH, double screenW, double screenH)
{
    // These three values end up as divisors below, directly or through the screen's aspect ratio.
    if (videoH == 0 || screenH == 0 || screenW == 0)
        return false;
    const double a = videoW / videoH, s = screenW / screenH;
    // True when scaling by the ratio of the two aspects leaves the video size as it was. For
    // 1920x1080 on 1280x720 the ratio is 1 and the answer true; for 640x480 it is 0.75, giving 480
    // instead of 640, so false. Narrowing to float drops tiny excesses that ceil would otherwise
    // push up to the next integer.
    return videoW == std::ceil(static_cast<float>(videoW * a / s)) && videoH == std::ceil(static_cast<float>(videoH * a / s));
}

void VideoPlayer::ReportError(const av::NSError& error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error.localizedDescription().c_str());
    std::fflush(stdout);
    if (delegate != nullptr)
        delegate->onPlayerError(&error);
}

void VideoPlayer::ReportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
    std::fflush(stdout);
    if (delegate != nullptr)
        delegate->onPlayerError(nullptr);
}

// True means that loading has begun, not that it worked; the outcome arrives later through the
// delegate.
bool VideoPlayer::LoadVideo(const av::NSURL& url)
{
    if (url.empty())
        return false;
    av::AVURLAsset* asset = new av::AVURLAsset(url, false);
    // The counter's value is not used, just its lifetime: UnloadPlayer drops it, and tasks holding
    // a weak pointer then know that this player must not be touched.
    if (!m_Generation)
        m_Generation = std::make_shared<int32_t>(0);
    std::weak_ptr<int32_t> generation = m_Generation;
    asset->loadValuesAsynchronouslyForKeys({"tracks", "playable"}, [this, asset, generation] {
        PostMediaLoaderTask([this, asset, generation] {
            // Checked inside the posted task, because the player may be unloaded or destroyed
            // between the load finishing and the task running.
            if (!generation.expired())
                PrepareAsset(asset);
            // Balances the new in LoadVideo on both paths; PrepareAsset takes a reference of its
            // own.
            asset->release();
        });
    });
    return true;
}

void VideoPlayer::PrepareAsset(av::AVURLAsset* asset)
{
    // Both keys are checked before anything is replaced, so a failed load leaves the previous item
    // and asset in place.
    for (const char* key : {"tracks", "playable"})
    {
        av::NSError error;
        if (asset->statusOfValueForKey(key, &error) == av::AVKeyValueStatusFailed)
        {
            ReportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->playable())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    DropItem();
    av::CFRelease(m_Asset);
    m_Asset = av::CFRetain(asset);
    m_PlayerItem = new av::AVPlayerItem(asset);
    // The end reaches the delegate from the main queue, never from inside the player's tick (the
    // delegate may unload this player).
    std::weak_ptr<int32_t> generation = m_Generation;
    m_PlayerItem->setDidPlayToEndObserver([this, generation] {
        PostMediaLoaderTask([this, generation] {
            if (!generation.expired() && delegate != nullptr)
                delegate->onPlayerDidFinishPlayingVideo();
        });
    });
    // This observer supplies the first half of readiness, and the one on the player's current item
    // the second. Either may come first, so both end in BecomeReadyIfBoth.
    m_PlayerItem->addStatusObserver([this](av::AVPlayerItemStatus status) {
        if (status == av::AVPlayerItemStatusReadyToPlay)
        {
            const std::vector<av::AVAssetTrack> video = m_Asset->tracksWithMediaType("vide");
            // A first estimate from the track; MakeTexture replaces it with the pixel size of the
            // decoded frame.
            if (!video.empty())
                m_VideoSize = video.front().naturalSize;
            m_Duration = m_PlayerItem->duration();
            m_AssetReady = true;
            BecomeReadyIfBoth();
        }
        else if (status == av::AVPlayerItemStatusFailed)
            ReportError(m_PlayerItem->error(), "prepareAsset");
    });
    if (m_Player == nullptr)
    {
        m_Player = new av::AVPlayer(m_PlayerItem);
        m_Player->addCurrentItemObserver([this](av::AVPlayerItem* item) {
            if (item != nullptr)
            {
                m_ItemReady = true;
                BecomeReadyIfBoth();
            }
        });
    }
    else if (m_Player->currentItem() == m_PlayerItem)
        m_PlayerItem->seekToTime(0, nullptr);
    else
        m_Player->replaceCurrentItemWithPlayerItem(m_PlayerItem);
}

void VideoPlayer::DropItem()
{
    if (m_PlayerItem == nullptr)
        return;
    // The observers hold a raw pointer to this player, so they are taken off before the item is
    // released, as something else may still keep the item alive.
    m_PlayerItem->addStatusObserver(nullptr);
    m_PlayerItem->setDidPlayToEndObserver(nullptr);
    av::CFRelease(m_PlayerItem);
    m_PlayerItem = nullptr;
}

void VideoPlayer::DropReader()
{
    if (m_Reader != nullptr)
        m_Reader->cancelReading();
    av::CFRelease(m_VideoOut);
    av::CFRelease(m_Reader);
    m_VideoOut = nullptr;
    m_Reader = nullptr;
}

void VideoPlayer::BecomeReadyIfBoth()
{
    if (m_PlayerReady || !m_AssetReady || !m_ItemReady)
        return;
    // Set before the delegate is called, so that it can start playback from inside onPlayerReady.
    // It also keeps the call from repeating until UnloadPlayer clears the flags.
    m_PlayerReady = true;
    if (delegate != nullptr)
        delegate->onPlayerReady();
}

// The shared start of the three play modes, which differ in the preparation step passed in. That
// step does not run before the player is ready, and if it fails the timestamps and playback stay
// as they were.
bool VideoPlayer::Play(bool (VideoPlayer::*prepare)(VideoPlayerView*), VideoPlayerView* view)
{
    if (!m_PlayerReady || !(this->*prepare)(view))
        return false;
    m_CurFrameTimestamp = m_LastFrameTimestamp = 0;
    m_Player->play();
    return true;
}

bool VideoPlayer::PrepareView(VideoPlayerView* view)
{
    if (view == nullptr)
        return false;
    view->setPlayer(m_Player);
    return true;
}

bool VideoPlayer::PlayToView(VideoPlayerView* view) { return Play(&VideoPlayer::PrepareView, view); }
bool VideoPlayer::PlayToTexture() { return Play(&VideoPlayer::PrepareReaderStep, nullptr); }
bool VideoPlayer::PlayVideoPlayer() { return Play(&VideoPlayer::NoPreparation, nullptr); }

// Readiness is tested first because it implies that m_Player exists: the item-ready flag is set by
// that player's observer, and UnloadPlayer clears both together.
bool VideoPlayer::IsPlaying() const { return m_PlayerReady && m_Player->rate() != 0; }

void VideoPlayer::Pause()
{
    if (IsPlaying())
        m_Player->pause();
}

void VideoPlayer::Resume()
{
    if (m_PlayerReady && m_Player->rate() == 0)
        m_Player->play();
}

// Rounds to whole seconds, halves away from zero: 2.4 seeks to 2 and 2.5 to 3. SeekToTimestamp
// keeps the fraction.
void VideoPlayer::SeekTo(float seconds) { SeekToTimestamp(std::round(static_cast<double>(seconds))); }

void VideoPlayer::SeekToTimestamp(double seconds)
{
    if (m_PlayerItem != nullptr)
        m_PlayerItem->seekToTime(seconds, nullptr);
    m_CurFrameTimestamp = m_LastFrameTimestamp = seconds;
}

bool VideoPlayer::PrepareReader()
{
    if (!m_PlayerReady)
        return false;
    DropReader();
    // The reader decodes from local files, so a streamed asset can be played but not turned into
    // textures.
    if (!m_Asset->URL().isFileURL())
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    av::NSError error;
    m_Reader = new av::AVAssetReader(m_Asset, &error);
    if (!error.localizedDescription().empty())
        ReportError(error, "prepareReader");
    m_Reader->setTimeRange(0, m_Duration);
    const std::vector<av::AVAssetTrack> video = m_Asset->tracksWithMediaType("vide");
    av::CVPixelBufferAttributes attributes;
    attributes.pixelFormat = av::kCVPixelFormatType_32BGRA;
    m_VideoOut = video.empty() ? nullptr : new av::AVAssetReaderTrackOutput(video.front(), attributes);
    if (m_VideoOut != nullptr)
        m_VideoOut->setAlwaysCopiesSampleData(false);
    if (!m_Reader->canAddOutput(m_VideoOut))
    {
        ReportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    m_Reader->addOutput(m_VideoOut);
    if (!m_Reader->startReading())
    {
        ReportError(m_Reader->error(), "prepareReader");
        return false;
    }
    // The old frame's texture came from the old cache, so it is released before the cache is
    // replaced.
    ReleaseFrame();
    av::CFRelease(m_TextureCache);
    m_TextureCache = CreateVideoTextureCache();
    return true;
}

void VideoPlayer::ReleaseFrame()
{
    av::CFRelease(m_CacheTexture);
    av::CFRelease(m_ImageBuffer);
    av::CFRelease(m_SampleBuffer);
    m_CacheTexture = nullptr;
    m_ImageBuffer = nullptr;
    m_SampleBuffer = nullptr;
}

uintptr_t VideoPlayer::CurFrameTexture()
{
    if (m_Reader == nullptr)
        return 0;
    // The current texture is the answer while no newer frame is due; a new frame or the end of the
    // stream overrides it.
    uintptr_t result = m_CacheTexture != nullptr ? GetNativeTextureFromCVTextureCache(m_CacheTexture) : 0;
    const double now = m_Player != nullptr ? m_Player->currentItem() != nullptr ? m_Player->currentItem()->currentTime() : 0.0 : 0.0;
    if (s_AudioRouteChanged && m_Player != nullptr && m_Player->rate() == 0)
        m_Player->setRate(1.0f);
    if (now != m_CurTime && m_Reader->status() == av::AVAssetReaderStatusReading)
    {
        m_CurTime = now;
        // Reads on until a sample lies beyond the player's time, passing over late ones. At time
        // 0.10 with frames at 0, 0.04, 0.08 and 0.12, four samples are read and the last is shown;
        // a call at 0.11 then reads nothing.
        while (m_Reader->status() == av::AVAssetReaderStatusReading && m_CurFrameTimestamp <= m_CurTime)
        {
            av::CFRelease(m_SampleBuffer);
            m_SampleBuffer = m_VideoOut->copyNextSampleBuffer();
            // No further sample: the last picture is dropped and 0 tells the caller that there is
            // no texture.
            if (m_SampleBuffer == nullptr)
            {
                av::CFRelease(m_CacheTexture);
                av::CFRelease(m_ImageBuffer);
                m_CacheTexture = nullptr;
                m_ImageBuffer = nullptr;
                return 0;
            }
            m_CurFrameTimestamp = m_SampleBuffer->presentationTime();
        }
        // One texture is made per call at most, from the last sample read, and not again for a
        // timestamp already shown.
        if (m_LastFrameTimestamp < m_CurFrameTimestamp)
        {
            m_LastFrameTimestamp = m_CurFrameTimestamp;
            result = MakeTexture();
        }
    }
    return result;
}

uintptr_t VideoPlayer::MakeTexture()
{
    av::CFRelease(m_ImageBuffer);
    // The image needs its own reference, since the sample it came from is released when the next
    // one is read.
    m_ImageBuffer = av::CFRetain(m_SampleBuffer->imageBuffer());
    const auto w = static_cast<int32_t>(m_ImageBuffer->width()), h = static_cast<int32_t>(m_ImageBuffer->height());
    if (m_CacheTexture != nullptr)
    {
        // The old texture has to be released before the flush, which can recycle just those
        // textures that nobody holds any longer.
        av::CFRelease(m_CacheTexture);
        m_CacheTexture = nullptr;
        FlushVideoTextureCache(m_TextureCache);
    }
    m_CacheTexture = CreateVideoCacheTexture(m_TextureCache, m_ImageBuffer, w, h);
    m_VideoSize = av::CGSize{static_cast<double>(w), static_cast<double>(h)};
    // The GL texture's filters and wrap modes are set by the cache's upload.
    return m_CacheTexture != nullptr ? GetNativeTextureFromCVTextureCache(m_CacheTexture) : 0;
}

bool VideoPlayer::SetAudioVolume(float)
{
    // No audio is played by the media kit yet: the volume has nothing to reach.
    return m_PlayerReady;
}

void VideoPlayer::Tick()
{
    if (m_Player != nullptr)
        m_Player->tick();
}

// Returns the player to its unloaded state, from which LoadVideo can start again with a new
// generation. Pointers are nulled after release, so the destructor can follow an explicit unload
// without releasing anything twice.
void VideoPlayer::UnloadPlayer()
{
    // Comes first, so that load and end-of-play tasks already queued find their generation
    // expired.
    m_Generation.reset();
    ReleaseFrame();
    av::CFRelease(m_TextureCache);
    m_TextureCache = nullptr;
    DropReader();
    if (m_Player != nullptr)
    {
        // This observer captures the player object too, so it is detached before the pause and
        // release that follow.
        m_Player->addCurrentItemObserver(nullptr);
        m_Player->pause();
        av::CFRelease(m_Player);
        m_Player = nullptr;
    }
    DropItem();
    av::CFRelease(m_Asset);
    m_Asset = nullptr;
    m_VideoSize = av::CGSize{};
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = 0;
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}
