/*
 * Plays a video clip through AVFoundation-style objects: an asset is loaded, an item and a player
 * are built on it, and a pixel buffer output and audio taps are attached once both the item and
 * its tracks are ready. Work that arrives on other threads goes through one process-wide task
 * queue, which the main thread empties with RunMediaLoaderMainQueue. Each hand-over carries a weak
 * mark of the open clip, so tasks left from a closed clip do nothing. Clips at an offset inside a
 * file are read through a data provider under a custom URL scheme, with the loader as the asset's
 * resource delegate. Close undoes all of it in a fixed order and also clears the callbacks, so
 * these have to be set again before the next open.
 */
#include "Classes/AVFoundationMediaLoader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "Classes/VideoChunkPool.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/VideoDataProvider.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// The mutex guards the tasks and the main thread's identity alike, since both are read from other
// threads.
struct MediaMainQueue
{
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    std::thread::id mainThread;
    bool mainThreadSet = false;
};

// Allocated once and not destroyed, so a late post from a platform thread during process exit
// still finds a live mutex.
MediaMainQueue& MainQueue()
{
    static MediaMainQueue* queue = new MediaMainQueue();   // lives for the process
    return *queue;
}

// Gives false on every thread until a main thread is set, by SetMediaLoaderMainThread or by the
// first loader made.
bool OnMainThread()
{
    MediaMainQueue& queue = MainQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    return queue.mainThreadSet && queue.mainThread == std::this_thread::get_id();
}

void PostToMediaMainQueue(std::function<void()> task)
{
    MediaMainQueue& queue = MainQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.tasks.push_back(std::move(task));
}

std::string Lower(std::string text)
{
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the unsigned cast.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The answer is worked out at the first call and kept. That call must come after the graphics
// device exists, or false stays for the whole run.
bool FramesForMetal()
{
    static const bool metal = IsGfxDevice() && CurrentGraphicsDevice().GetRendererType() == kGfxRendererMetal;
    return metal;
}

// Packs four characters with the first in the highest byte: "ap4h" gives 0x61703468. The array of
// 5 is four characters and the terminator, so a literal of another length doesn't compile.
constexpr uint32_t FourCC(const char (&code)[5])
{
    return static_cast<uint32_t>(code[0]) << 24 | static_cast<uint32_t>(code[1]) << 16 |
           static_cast<uint32_t>(code[2]) << 8 | static_cast<uint32_t>(code[3]);
}
}  // namespace

void PostMediaLoaderTask(std::function<void()> task) { PostToMediaMainQueue(std::move(task)); }

// Runs tasks in posting order until the queue is empty and returns how many ran. Tasks posted by a
// running task are run in the same call: one task that posts one more gives 2. A task that keeps
// posting itself would keep this from returning.
size_t RunMediaLoaderMainQueue()
{
    MediaMainQueue& queue = MainQueue();
    size_t ran = 0;
    while (true)
    {
        std::function<void()> task;
        {
            // The lock covers just the removal. The task runs without it, because tasks post to
            // this same queue and the mutex is not recursive.
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.tasks.empty())
                return ran;
            task = std::move(queue.tasks.front());
            queue.tasks.pop_front();
        }
        task();
        ++ran;
    }
}

// Replaces whatever thread a loader's constructor recorded before.
void SetMediaLoaderMainThread()
{
    MediaMainQueue& queue = MainQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.mainThread = std::this_thread::get_id();
    queue.mainThreadSet = true;
}

// --- Custom scheme ------------------------------------------------------------------------------

bool ServeVideoLoadingRequest(VideoDataFileProvider& provider, bool tracksReady, av::AVAssetResourceLoadingRequest* request)
{
    // False here means the request is not ours, and it is left without a response.
    if (!AVFoundationMediaLoader::SchemeSupported(request->url().scheme))
        return false;
    // Answers a request of the platform's loader from the provider. Before the tracks are known it
    // goes on chunk by chunk up to kVideoMaxBytesPerRequest, so that the headers arrive in few
    // requests; afterwards one chunk ends it and the platform asks again for more. Returns true
    // when the request was finished, or when it only wanted the content information.
    const uint64_t size = provider.GetSize();
    if (auto* information = request->contentInformationRequest())
    {
        information->contentType = "public.mpeg-4";
        information->contentLength = static_cast<int64_t>(size);
        information->byteRangeAccessSupported = true;
    }
    av::AVAssetResourceLoadingRequest::DataRequest* data = request->dataRequest();
    if (data == nullptr)
        return true;
    const int64_t requested = std::max<int64_t>(data->requestedLength, 0);
    int64_t remaining = requested;
    int64_t offset = data->requestedOffset;
    bool ok = true;
    while (true)
    {
        // A request reaching past the clip's end is served up to the end, then finished.
        if (offset >= 0 && static_cast<uint64_t>(offset) >= size)
            break;
        // The last chunk is cut to what remains: with a chunk size C and C + 10 bytes requested,
        // the two rounds ask for C and then 10.
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(kVideoChunkSize)));
        void* buffer = AcquireVideoChunk();
        // A negative offset reads nothing, and with bytes still wanted that counts as a failed
        // read. A request of length zero also reads nothing but counts as served.
        const size_t read = offset < 0 || chunk == 0 ? 0 : provider.ReadAt(static_cast<uint64_t>(offset), chunk, buffer);
        ok = chunk == 0 || read != 0;
        // The buffer travels without a copy; it goes back to the pool with the data's last reference.
        auto* bytes = new av::NSData(static_cast<const uint8_t*>(buffer), read, &ReleaseVideoChunk);
        if (ok)
        {
            request->respondWithData(bytes);
            remaining -= static_cast<int64_t>(read);
            offset += static_cast<int64_t>(read);
        }
        bytes->release();
        // The byte limit is tested after a chunk is sent, so a request may pass it by less than
        // one chunk.
        if (tracksReady || !ok || remaining <= 0 || request->isCancelled() ||
            requested - remaining >= static_cast<int64_t>(kVideoMaxBytesPerRequest))
            break;
    }
    // After a failed read the request is not finished; the false return reports it instead.
    if (ok)
        request->finishLoading();
    return ok;
}

// --- Loader -------------------------------------------------------------------------------------

namespace
{
// A routed track's tap: its blocks are copied interleaved, silenced on the platform and handed
// to the owner (from the platform's audio thread) until StopOutput.
struct AudioTapStorage
{
    // The owner is borrowed, not owned: finalizing the tap frees this storage and leaves the owner
    // alone.
    VideoAudioTrackOwner* client = nullptr;
    std::vector<float> samples;
    uint16_t track = 0;
    // Atomic because StopOutput sets it while the platform's audio thread may be reading it.
    std::atomic<bool> stopped{false};
};

// Runs while the tap is being created. The track number isn't known here; ConfigureAudioOutput
// writes it into the storage afterwards.
void AudioTapInit(av::MTAudioProcessingTapRef, void* clientInfo, void** tapStorageOut)
{
    auto* storage = VEXRA_NEW(AudioTapStorage, MemLabel::Video)();
    storage->client = static_cast<VideoAudioTrackOwner*>(clientInfo);
    *tapStorageOut = storage;
}

void AudioTapFinalize(av::MTAudioProcessingTapRef tap)
{
    auto* storage = static_cast<AudioTapStorage*>(av::MTAudioProcessingTapGetStorage(tap));
    VEXRA_DELETE(storage, MemLabel::Video);
}

// Sizes the buffer once, so that the processing callback doesn't allocate on the audio thread.
// 1024 frames of 2 channels make 2048 floats; a negative frame count is taken as 0.
void AudioTapPrepare(av::MTAudioProcessingTapRef tap, long maxFrames, const av::AudioStreamBasicDescription* format)
{
    auto* storage = static_cast<AudioTapStorage*>(av::MTAudioProcessingTapGetStorage(tap));
    storage->samples.assign(static_cast<size_t>(std::max(0L, maxFrames)) * format->mChannelsPerFrame, 0.0f);
}

// Takes a block from the track, keeps an interleaved copy for the engine and reports zero frames
// and zero bytes back, which silences the platform's own output. This goes on after StopOutput;
// only the delivery to the owner ends.
void AudioTapProcess(av::MTAudioProcessingTapRef tap, long numberFrames, av::MTAudioProcessingTapFlags,
                     av::AudioBufferList* bufferListInOut, long* numberFramesOut, av::MTAudioProcessingTapFlags* flagsOut)
{
    auto* storage = static_cast<AudioTapStorage*>(av::MTAudioProcessingTapGetStorage(tap));
    if (av::MTAudioProcessingTapGetSourceAudio(tap, numberFrames, bufferListInOut, flagsOut, nullptr, numberFramesOut) != av::noErr)
    {
        *numberFramesOut = 0;
        return;
    }
    // Each buffer is read as one channel of floats, so the number of buffers is the number of
    // channels.
    const size_t channels = bufferListInOut->mNumberBuffers();
    if (storage->samples.size() < channels * static_cast<size_t>(numberFrames))
        return;   // larger than prepared: the block plays on the platform unchanged
    // Sample f of channel k lands at k + f * channels: in stereo, frame 3 of the second channel
    // goes to index 1 + 3 * 2 = 7.
    for (size_t k = 0; k < channels; ++k)
    {
        av::AudioBuffer& buffer = bufferListInOut->mBuffers[k];
        const auto* data = static_cast<const float*>(buffer.mData);
        for (long f = 0; f < numberFrames; ++f)
            storage->samples[k + f * channels] = data[f];
        buffer.mDataByteSize = 0;
    }
    *numberFramesOut = 0;
    if (!storage->stopped && storage->client != nullptr)
        storage->client->ReceiveAudioSamples(storage->track, storage->samples.data(), static_cast<uint32_t>(numberFrames));
}
}  // namespace

AVFoundationMediaLoader::AVFoundationMediaLoader(void* playerPriv, bool hasSplitAlpha)
    : m_HasSplitAlpha(hasSplitAlpha), m_PlayerPriv(playerPriv)
{
    MediaMainQueue& queue = MainQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    // If no main thread was named yet, the thread that makes the first loader becomes it. A later
    // loader made elsewhere doesn't change that.
    if (!queue.mainThreadSet)
    {
        queue.mainThread = std::this_thread::get_id();
        queue.mainThreadSet = true;
    }
}

AVFoundationMediaLoader::~AVFoundationMediaLoader() { Close(); }

// Queues work for the main thread, tied to the clip that is open now. The task holds a weak
// pointer to m_Generation, which Close resets, so work posted for an earlier clip is dropped.
// Before the first open there is no generation, and a task posted then is dropped as well.
void AVFoundationMediaLoader::HandOver(std::function<void()> task)
{
    std::weak_ptr<int32_t> generation = m_Generation;
    PostToMediaMainQueue([this, generation, task = std::move(task)] {
        // The generation is tested first on purpose: the destructor closes the loader, so an
        // expired mark may mean that this is gone, and then IsTerminated must not be called.
        if (generation.expired() || IsTerminated())
            return;
        task();
    });
}

// On the main thread the callback runs before this returns; from another thread a copy of the
// message travels through the queue. The callback is looked up when the task runs, so one replaced
// in between gets the message.
void AVFoundationMediaLoader::ReportError(const std::string& message)
{
    if (OnMainThread())
    {
        if (m_ErrorCallback != nullptr)
        {
            const core::string text(message.c_str());
            m_ErrorCallback(m_ErrorCallbackTarget, &text);
        }
        return;
    }
    HandOver([this, message] {
        if (m_ErrorCallback != nullptr)
        {
            const core::string text(message.c_str());
            m_ErrorCallback(m_ErrorCallbackTarget, &text);
        }
    });
}

// Opens a clip that lies at an offset inside a file. It fails when a provider is already there,
// and a failure closes whatever the loader had open.
bool AVFoundationMediaLoader::OpenWithFile(const core::string& path, uint64_t offset, uint64_t size)
{
    bool ok = m_DataProvider == nullptr && !path.empty();
    if (ok)
    {
        m_DataProvider = VEXRA_NEW(VideoDataFileProvider, MemLabel::Video)();
        ok = m_DataProvider->Open(path, offset, size);
    }
    if (ok)
    {
        // The platform can't load this scheme by itself, so it asks the resource delegate for the
        // bytes. Escaping keeps paths with spaces or similar characters parseable as a URL.
        const std::string text = "vexravideo://" + std::string(path.c_str());
        ok = Open(av::NSURL::URLWithString(av::AddPercentEscapes(text)));
    }
    if (!ok)
    {
        // A provider made here goes with the close.
        if (m_Asset != nullptr || m_DataProvider != nullptr)
            Close();
        // Set after Close, which puts the status back to 0.
        m_Status = 2;
    }
    return ok;
}

// Takes a network URL as it is and treats anything else as a file path, with or without a file
// scheme. No provider is made, so the platform reads the data itself.
bool AVFoundationMediaLoader::OpenWithURL(const core::string& text)
{
    bool ok = !text.empty();
    if (ok)
    {
        const std::string value = text.c_str();
        const av::NSURL url = av::NSURL::URLWithString(value);
        if (url.isNetworkURL())
            ok = Open(url);
        else
        {
            std::string path = value;
            if (Lower(path.substr(0, 7)) == "file://")
                path = path.substr(7);
            const core::string resolved = ResolvePathName(core::string(path.c_str()));
            ok = Open(av::NSURL::fileURLWithPath(resolved.c_str()));
        }
    }
    if (!ok)
    {
        Close();
        m_Status = 2;
    }
    return ok;
}

// Makes the asset and starts loading its values; the rest follows later in Prepare on the main
// queue. True therefore means that loading began, not that the clip can play. It refuses while an
// asset is present, so a retry has to clear m_Asset first.
bool AVFoundationMediaLoader::Open(const av::NSURL& url)
{
    if (m_Asset != nullptr)
        return false;
    // Loaders are made and driven on the main thread here, so the asset is made where it is asked.
    m_Asset = new av::AVURLAsset(url, true);
    // Set before any value is requested, because loading can ask the delegate for bytes at once.
    if (m_DataProvider != nullptr)
        m_Asset->resourceLoader().setDelegate(this);
    m_PlayerReady = m_PlayerItemReady = m_AssetTracksReady = false;
    m_TrackWidth = m_TrackHeight = 0;
    m_Duration = 0;
    m_FrameRate = 0;
    m_SourceHasAlpha = false;
    m_Initialized = true;
    // A retry from Prepare keeps the generation it has, so hand-overs already queued for this clip
    // stay valid. After a Close a new one is made.
    if (!m_Generation)
        m_Generation = std::make_shared<int32_t>(0);
    std::vector<std::string> keys = {"tracks", "playable"};
    if (!url.isNetworkURL())
        keys.push_back("duration");
    av::AVURLAsset* asset = m_Asset;
    asset->loadValuesAsynchronouslyForKeys(keys, [this, asset, keys] {
        HandOver([this, asset, keys] {
            // A retry may have replaced the asset since this was queued; a result for the old one
            // is ignored.
            if (asset == m_Asset)
                Prepare(asset, keys);
        });
    });
    return true;
}

// Checks the loaded keys and, if all are there, builds the item and the player. A failure to load
// the tracks is retried with a fresh asset; another failed key, or too many retries, sets status 2
// and reports the error.
void AVFoundationMediaLoader::Prepare(av::AVURLAsset* asset, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        if (asset->statusOfValueForKey(key) == av::AVKeyValueStatusLoaded)
            continue;
        const av::NSURL url = asset->URL();
        // Open doesn't reset the counter, so it adds up over the retries: failures 1 to 4 open the
        // clip again and the fifth is reported. The URL was copied above because the asset is
        // about to be given up.
        if (key == "tracks" && ++m_FailedLoadTracksAttempts <= 4)
        {
            // The asset is released on the main queue later: its loading thread is the caller's.
            av::AVURLAsset* failed = m_Asset;
            m_Asset = nullptr;
            PostToMediaMainQueue([failed] { failed->release(); });
            if (Open(url))
                return;
        }
        m_Status = 2;
        char text[1024];
        std::snprintf(text, sizeof(text), "Player failed to load \"%s\"", url.absoluteString().c_str());
        ReportError(text);
        return;
    }
    m_FailedLoadTracksAttempts = 0;
    if (!asset->playable())
        WarningString("Video may not be playable.");
    m_PlayerItem = new av::AVPlayerItem(asset);
    m_PlayerItem->setDidPlayToEndObserver([this] { PlayerReachedEnd(); });
    m_PlayerItem->setPlaybackStalledObserver([this] { HandleStall(); });
    m_PlayerItem->addStatusObserver([this](av::AVPlayerItemStatus status) { ObserveItemStatus(status); });
    // The player starts without an item, so that its observer is in place before the item is set
    // and the change is seen.
    m_Player = new av::AVPlayer(nullptr);
    m_Player->addCurrentItemObserver([this](av::AVPlayerItem* item) { ObserveCurrentItem(item); });
    m_Player->replaceCurrentItemWithPlayerItem(m_PlayerItem);
}

// Records a failure, or reads size, time scale, duration and frame rate from the first video track
// when the item first becomes ready. Later ready notices skip the reading, as m_AssetTracksReady
// is already set.
void AVFoundationMediaLoader::ObserveItemStatus(av::AVPlayerItemStatus status)
{
    const bool readyBefore = m_PlayerItemReady && m_AssetTracksReady;
    if (status == av::AVPlayerItemStatusFailed)
    {
        char text[2048];
        std::snprintf(text, sizeof(text), "Error decoding %s\n%s", m_Asset->URL().absoluteString().c_str(),
                      m_PlayerItem->error().localizedDescription().c_str());
        m_Status = 2;
        ReportError(text);
    }
    else if (status == av::AVPlayerItemStatusReadyToPlay && !m_AssetTracksReady)
    {
        const std::vector<av::AVAssetTrack> tracks = m_Asset->tracksWithMediaType("vide");
        if (!tracks.empty())
        {
            const av::AVAssetTrack& track = tracks.front();
            m_TrackWidth = track.naturalSize.width;
            m_TrackHeight = track.naturalSize.height;
            m_TimeScale = track.naturalTimeScale;
            m_Duration = track.duration;
            m_FrameRate = track.nominalFrameRate;
            m_SourceHasAlpha = track.formatDepth == 32 && track.mediaSubType == FourCC("ap4h");
            m_AssetTracksReady = true;
        }
        else
        {
            char text[1024];
            std::snprintf(text, sizeof(text), "No video tracks found in %s", m_Asset->URL().absoluteString().c_str());
            // m_AssetTracksReady stays false here, so ConfigureOutput is not queued and the ready
            // callback isn't called for a clip without video.
            ReportError(text);
        }
    }
    AfterObservation(readyBefore);
}

void AVFoundationMediaLoader::ObserveCurrentItem(av::AVPlayerItem* item)
{
    const bool readyBefore = m_PlayerItemReady && m_AssetTracksReady;
    if (item != nullptr)
        m_PlayerItemReady = true;
    AfterObservation(readyBefore);
}

// The two ready flags can be set in either order. Each observer passes in the state from before
// its change, so the output is queued only by the one that completes the pair, not by later
// notices.
void AVFoundationMediaLoader::AfterObservation(bool readyBefore)
{
    if (!readyBefore && m_PlayerItemReady && m_AssetTracksReady)
        HandOver([this] { ConfigureOutput(); });
}

void AVFoundationMediaLoader::ConfigureOutput()
{
    // Also covers a second call for the same item, which would otherwise add another output.
    if (m_VideoOutput != nullptr || m_PlayerItem == nullptr)
        return;
    av::CVPixelBufferAttributes attributes;
    attributes.pixelFormat = av::kCVPixelFormatType_32BGRA;
    attributes.metalCompatibility = FramesForMetal();
    attributes.openGLESCompatibility = !FramesForMetal();
    attributes.ioSurfaceProperties = true;
    m_VideoOutput = new av::AVPlayerItemVideoOutput(attributes);
    m_PlayerItem->addOutput(m_VideoOutput);
    ConfigureAudioOutput();   // a refused track leaves the clip playing without it
    // The flag goes up before the callback, so the callback already finds the player ready. The
    // start wish is read after it, so a Play or Pause made inside the callback counts.
    m_PlayerReady = true;
    if (m_ReadyCallback != nullptr)
        m_ReadyCallback(m_ReadyCallbackTarget);
    if (m_ShouldStartPlaying)
        Play();
}

// When looping, the rewind happens here at once, while the notice goes through the queue. The
// callback is therefore called at the end of every loop, not just at the final end.
void AVFoundationMediaLoader::PlayerReachedEnd()
{
    if (m_Looping && m_PlayerItem != nullptr)
        m_PlayerItem->seekToTime(0, nullptr);
    HandOver([this] {
        if (m_ReachedEndCallback != nullptr)
            m_ReachedEndCallback(m_ReachedEndCallbackTarget);
    });
}

void AVFoundationMediaLoader::HandleStall()
{
    const double time = m_PlayerItem != nullptr ? m_PlayerItem->currentTime() : 0.0;
    char text[256];
    std::snprintf(text, sizeof(text),
                  "Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain real-time playback of clip.", time);
    WarningString(text);
    if (m_PlayerItem != nullptr)
        m_PlayerItem->seekToTime(time, nullptr);
    // The seek to where it stalled is the resume.
    if (m_Player != nullptr && m_ShouldStartPlaying)
        m_Player->setRate(m_PlaybackRate != 0 ? m_PlaybackRate : 1.0f);
}

// Takes the clip down and returns the loader to its unopened state; it also works on a loader that
// has nothing open. Observers and the delegate go first, so that the steps after them don't call
// back into a half-closed loader.
void AVFoundationMediaLoader::Close()
{
    if (m_Player != nullptr)
    {
        m_Player->pause();
        m_Player->addCurrentItemObserver(nullptr);
    }
    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->addStatusObserver(nullptr);
        m_PlayerItem->setDidPlayToEndObserver(nullptr);
        m_PlayerItem->setPlaybackStalledObserver(nullptr);
    }
    if (m_Asset != nullptr)
        m_Asset->resourceLoader().setDelegate(nullptr);
    if (m_Player != nullptr)
        m_Player->replaceCurrentItemWithPlayerItem(nullptr);
    // Pending hand-overs of this clip become void.
    m_Generation.reset();
    for (av::MTAudioProcessingTapRef& tap : m_AudioTaps)
    {
        av::CFRelease(tap);
        tap = nullptr;
    }
    av::CFRelease(m_VideoOutput);
    av::CFRelease(m_Player);
    av::CFRelease(m_PlayerItem);
    if (m_Asset != nullptr)
    {
        // Its loading thread may be inside a delegate call: stop it before the provider goes.
        m_Asset->cancelLoading();
        m_Asset->release();
    }
    m_VideoOutput = nullptr;
    m_Player = nullptr;
    m_PlayerItem = nullptr;
    m_Asset = nullptr;
    if (m_DataProvider != nullptr)
        VEXRA_DELETE(m_DataProvider, MemLabel::Video);
    // The provider goes last because the asset's loading thread reads through it; cancelLoading
    // above has ended that by now.
    m_DataProvider = nullptr;
    m_TrackWidth = m_TrackHeight = 0;
    m_Duration = 0;
    m_SourceHasAlpha = m_PlayerReady = m_PlayerItemReady = m_AssetTracksReady = false;
    m_FailedLoadTracksAttempts = 0;
    m_ShouldStartPlaying = false;
    m_Status = 0;
    m_Looping = false;
    // Callbacks are cleared together with their targets, so an owner that reopens the loader has
    // to register them again.
    m_ErrorCallback = nullptr;
    m_ReadyCallback = m_ReachedEndCallback = m_SeekCompletedCallback = nullptr;
    m_ErrorCallbackTarget = m_ReadyCallbackTarget = m_ReachedEndCallbackTarget = m_SeekCompletedCallbackTarget = nullptr;
    m_Initialized = false;
}

// Marks the storage of each tap in the current mix so that no further blocks go to the owner. The
// taps stay in place until Close releases them.
void AVFoundationMediaLoader::StopOutput()
{
    m_PlayerPriv = nullptr;
    av::AVMutableAudioMix* mix = m_PlayerItem != nullptr ? m_PlayerItem->audioMix() : nullptr;
    if (mix == nullptr)
        return;
    for (const av::AVMutableAudioMixInputParameters* parameters : mix->inputParameters())
        if (parameters->audioTapProcessor() != nullptr)
            static_cast<AudioTapStorage*>(av::MTAudioProcessingTapGetStorage(parameters->audioTapProcessor()))->stopped = true;
}

// The position in this list is the track number used by the audio methods here.
std::vector<av::AVAssetTrack> AVFoundationMediaLoader::AudioTracks() const
{
    if (m_PlayerItem == nullptr)
        return {};
    return m_PlayerItem->asset()->tracksWithMediaType("soun");
}

// Decides for each audio track whether it is off, goes to the engine through a tap, or plays
// directly. Without an owner all tracks are on and direct. False means that a routed track
// couldn't be prepared or tapped; the item then gets no mix from this call, and taps already made
// wait in m_AudioTaps for Close.
bool AVFoundationMediaLoader::ConfigureAudioOutput()
{
    const std::vector<av::AVAssetTrack> tracks = AudioTracks();
    if (tracks.empty())
        return true;
    m_AudioTaps.resize(tracks.size(), nullptr);
    std::vector<av::AVMutableAudioMixInputParameters*> parameters;
    auto releaseAll = [&parameters] {
        for (av::AVMutableAudioMixInputParameters* p : parameters)
            p->release();
    };
    bool direct = false;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto index = static_cast<uint16_t>(i);
        // The item's own tracks are matched by track ID, since their list also holds video and can
        // be ordered differently.
        const bool enabled = m_AudioOwner == nullptr || m_AudioOwner->IsAudioTrackEnabled(index);
        for (av::AVPlayerItemTrack& itemTrack : m_PlayerItem->tracks())
            if (itemTrack.assetTrack.trackID == tracks[i].trackID && itemTrack.assetTrack.mediaType == "soun")
                itemTrack.enabled = enabled;
        if (enabled && m_AudioOwner != nullptr && m_AudioOwner->IsAudioTrackRoutedToEngine(index))
        {
            const av::AudioStreamBasicDescription format = av::RichestDecodableFormat(tracks[i]);
            if (!m_AudioOwner->PrepareAudioTrack(index, static_cast<uint16_t>(format.mChannelsPerFrame),
                                                 static_cast<uint32_t>(format.mSampleRate)))
            {
                releaseAll();
                return false;
            }
            av::MTAudioProcessingTapCallbacks callbacks;
            callbacks.version = 0;
            callbacks.clientInfo = m_AudioOwner;
            callbacks.init = &AudioTapInit;
            callbacks.finalize = &AudioTapFinalize;
            callbacks.prepare = &AudioTapPrepare;
            callbacks.unprepare = nullptr;
            callbacks.process = &AudioTapProcess;
            av::MTAudioProcessingTapRef tap = nullptr;
            if (av::MTAudioProcessingTapCreate(nullptr, &callbacks, av::kMTAudioProcessingTapCreationFlag_PostEffects, &tap) !=
                    av::noErr ||
                tap == nullptr)
            {
                releaseAll();
                return false;
            }
            m_AudioTaps[i] = tap;
            // The creation callback has already made the storage, so the track number can be
            // written now, before the mix is put on the item.
            static_cast<AudioTapStorage*>(av::MTAudioProcessingTapGetStorage(tap))->track = index;
            av::AVMutableAudioMixInputParameters* p = av::AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(tracks[i]);
            p->setAudioTapProcessor(tap);
            parameters.push_back(p);
        }
        else if (enabled)
            direct = true;
    }
    // Sized for all tracks, not just the direct ones, so that a track number indexes it without a
    // mapping. With track 0 routed, 1 off and 2 direct, there is one tap and three entries.
    if (direct)
        m_DirectAudioInfos.resize(tracks.size());
    auto* mix = new av::AVMutableAudioMix();
    mix->setInputParameters(parameters);
    m_PlayerItem->setAudioMix(mix);
    // The local references are dropped once the mix is on the item; Close later releases only the
    // taps and the item.
    mix->release();
    releaseAll();
    return true;
}

core::string AVFoundationMediaLoader::GetAudioLanguageCode(uint16_t track) const
{
    const std::vector<av::AVAssetTrack> tracks = AudioTracks();
    return track < tracks.size() ? core::string(std::string_view(tracks[track].languageCode), MemLabel::Video) : core::string(MemLabel::Video);
}

// Gives 0 for a track that doesn't exist or while there is no item.
uint16_t AVFoundationMediaLoader::GetNumAudioChannels(uint16_t track) const
{
    const std::vector<av::AVAssetTrack> tracks = AudioTracks();
    return track < tracks.size() ? static_cast<uint16_t>(av::RichestDecodableFormat(tracks[track]).mChannelsPerFrame) : 0;
}

void AVFoundationMediaLoader::ApplyDirectAudio(uint16_t track, float volume)
{
    const std::vector<av::AVAssetTrack> tracks = AudioTracks();
    if (track >= tracks.size())
        return;
    av::AVMutableAudioMixInputParameters* p = av::AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(tracks[track]);
    p->setVolume(volume, 0.0);
    auto* mix = new av::AVMutableAudioMix();
    mix->setInputParameters({p});
    m_PlayerItem->setAudioMix(mix);   // replaces the mix before it
    mix->release();
    p->release();
}

// Does nothing when no track plays directly, as the list is then empty. An unchanged value returns
// early and saves building a new mix.
void AVFoundationMediaLoader::SetDirectAudioVolume(float volume, uint16_t track)
{
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].volume == volume)
        return;
    m_DirectAudioInfos[track].volume = volume;
    // While muted the volume is just stored: mute, set 0.5, then unmute, and SetDirectAudioMute
    // applies 0.5.
    if (m_DirectAudioInfos[track].mute != 0.0f)
        return;   // applies when unmuted
    ApplyDirectAudio(track, volume);
}

float AVFoundationMediaLoader::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() ? m_DirectAudioInfos[track].volume : 0.0f;
}

// Muting plays the track at volume 0 and leaves the stored volume alone, so unmuting brings it
// back.
void AVFoundationMediaLoader::SetDirectAudioMute(bool mute, uint16_t track)
{
    const float flag = mute ? 1.0f : 0.0f;
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].mute == flag)
        return;
    m_DirectAudioInfos[track].mute = flag;
    ApplyDirectAudio(track, mute ? 0.0f : m_DirectAudioInfos[track].volume);
}

bool AVFoundationMediaLoader::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() && m_DirectAudioInfos[track].mute != 0.0f;
}

// Needs both the player's real rate and the wish to play, so a clip whose rate was set to 0
// doesn't count as playing.
bool AVFoundationMediaLoader::IsPlaying() const { return IsReady() && m_Player->rate() != 0 && m_ShouldStartPlaying; }

// Before the clip is ready this only records the wish, and ConfigureOutput calls it again later. A
// stored rate of 0 becomes 1, since the player wouldn't move otherwise.
void AVFoundationMediaLoader::Play()
{
    if (IsReady())
    {
        if (m_PlaybackRate == 0)
            m_PlaybackRate = 1;
        m_Player->setRate(m_PlaybackRate);
    }
    m_ShouldStartPlaying = true;
}

// Clearing the wish also cancels a Play made before the clip was ready. The stored rate stays for
// the next Play.
void AVFoundationMediaLoader::Pause()
{
    if (m_Player != nullptr)
        m_Player->pause();
    m_ShouldStartPlaying = false;
}

void AVFoundationMediaLoader::Stop()
{
    if (IsReady())
    {
        m_Player->pause();
        m_PlayerItem->seekToTime(0, nullptr);
    }
    m_ShouldStartPlaying = false;
}

// Holds one completion callback at a time: a new seek replaces the one before it. A seek that the
// platform reports as unfinished, such as one cut short by another, doesn't call it, and without
// an item no seek is made.
void AVFoundationMediaLoader::SeekTo(double seconds, MediaLoaderCallback completion, void* target)
{
    m_SeekCompletedCallback = completion;
    m_SeekCompletedCallbackTarget = target;
    if (m_PlayerItem == nullptr)
        return;
    // The clip's time scale rounds the time (CMTimeMakeWithSeconds).
    const double scale = m_TimeScale > 0 ? m_TimeScale : 1000000000.0;
    // Snaps to the track's time grid: with a scale of 600, 1.2345 s is 740.7 units, rounds to 741
    // and becomes 1.235 s. Without a known scale the grid is one nanosecond.
    const double time = std::round(seconds * scale) / scale;
    m_PlayerItem->seekToTime(time, [this](bool finished) {
        if (!finished)
            return;
        HandOver([this] {
            if (m_SeekCompletedCallback != nullptr)
                m_SeekCompletedCallback(m_SeekCompletedCallbackTarget);
        });
    });
}

bool AVFoundationMediaLoader::CanStep() const { return m_PlayerItem != nullptr && m_PlayerItem->canStepForward(); }

void AVFoundationMediaLoader::StepForwards()
{
    if (CanStep())
        m_PlayerItem->stepByCount(1);
}

// Stored in any state but passed to the player only during playback, because setting a non-zero
// rate on a paused player would start it.
void AVFoundationMediaLoader::SetPlaybackRate(float rate)
{
    m_PlaybackRate = rate;
    if (IsReady() && m_ShouldStartPlaying)
        m_Player->setRate(rate);
}

uint32_t AVFoundationMediaLoader::GetWidth() const
{
    if (!m_AssetTracksReady)
        return 0;
    const auto width = static_cast<uint32_t>(m_TrackWidth);
    // With split alpha, colour and alpha share the frame side by side, so the picture is half as
    // wide: 3840 stored pixels give 1920. The height is unaffected.
    return m_HasSplitAlpha ? width >> 1 : width;
}

uint32_t AVFoundationMediaLoader::GetHeight() const { return m_AssetTracksReady ? static_cast<uint32_t>(m_TrackHeight) : 0; }

// 1 means frames with alpha. A split alpha clip says so from the start, while alpha in the source
// is known only after the tracks are read.
int32_t AVFoundationMediaLoader::GetPixelFormat() const
{
    if (m_HasSplitAlpha)
        return 1;
    return m_AssetTracksReady && m_SourceHasAlpha ? 1 : 0;
}

double AVFoundationMediaLoader::GetCurrentTime() const
{
    return IsReady() && m_PlayerItem != nullptr ? m_PlayerItem->currentTime() : 0.0;
}

// Ignored until the clip is ready, so call it from the ready callback or later. With looping on,
// the player must not pause at the end, because PlayerReachedEnd does the rewind and playback has
// to run on from there.
void AVFoundationMediaLoader::SetLoop(bool loop)
{
    if (!IsReady())
        return;
    m_Looping = loop;
    m_Player->setActionAtItemEnd(loop ? av::AVPlayerActionAtItemEndNone : av::AVPlayerActionAtItemEndPause);
}

void AVFoundationMediaLoader::Tick()
{
    if (m_Player != nullptr)
        m_Player->tick();
}

void AVFoundationMediaLoader::SetErrorCallback(MediaLoaderErrorCallback callback, void* target)
{
    m_ErrorCallback = callback;
    m_ErrorCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReadyCallback(MediaLoaderCallback callback, void* target)
{
    m_ReadyCallback = callback;
    m_ReadyCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReachedEndCallback(MediaLoaderCallback callback, void* target)
{
    m_ReachedEndCallback = callback;
    m_ReachedEndCallbackTarget = target;
}

bool AVFoundationMediaLoader::shouldWaitForLoadingOfRequestedResource(av::AVAssetResourceLoader*,
                                                                      av::AVAssetResourceLoadingRequest* request)
{
    // Without a provider there are no bytes to serve, and false tells the platform that this
    // delegate won't handle the request.
    if (m_DataProvider == nullptr)
        return false;
    return ServeVideoLoadingRequest(*m_DataProvider, m_AssetTracksReady, request);
}
