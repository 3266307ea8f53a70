/*
 * Plays an asset against a clock by working out the position on demand: the item stores a time,
 * the player stores the rate and the clock reading that go with it. The player keeps its item and
 * the item keeps its output, while the pointers back hold no reference and are cleared on
 * detaching. Callers pull frames and audio from the item's media source, and tick() has to be
 * called repeatedly for end and stall notifications to go out. Callbacks run inside the call that
 * causes them.
 */
#include "Kits/AVFoundation/AVPlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "Kits/AVFoundation/AVMediaSource.h"

namespace av
{
namespace
{
double SteadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// Never null, since AVSetClock turns null into SteadyNow. Anchors taken from one clock mean
// nothing on another, so the clock is to be set before a player starts.
std::atomic<AVClockFunction> s_Clock{&SteadyNow};
}  // namespace

void AVSetClock(AVClockFunction clock) { s_Clock = clock != nullptr ? clock : &SteadyNow; }
double AVClockNow() { return s_Clock.load()(); }

// --- Items -----------------------------------------------------------------------------------

AVPlayerItem::AVPlayerItem(AVURLAsset* asset) : m_Asset(CFRetain(asset))
{
    m_Source = asset->takeSource();
    if (m_Source == nullptr && asset->statusOfValueForKey("tracks") == AVKeyValueStatusLoaded)
    {
        // A second item of the asset opens the container again.
        m_Source = new AVMediaSource(asset->URL(), &asset->resourceLoader(), nullptr);
        if (!m_Source->open())
        {
            // No observer can be registered yet; addStatusObserver reports this failure later.
            fail(m_Source->error());
            return;
        }
    }
    if (m_Source != nullptr)
        for (const AVAssetTrack& track : m_Source->tracks())
            m_Tracks.push_back(AVPlayerItemTrack{track, true});
    if (m_Source == nullptr)
        fail(asset->loadError().empty() ? "the asset did not load" : asset->loadError());
    else if (!m_Source->hasVideo())
        fail("no video in " + asset->URL().absoluteString());
    else
        m_Status = AVPlayerItemStatusReadyToPlay;
}

AVPlayerItem::~AVPlayerItem()
{
    if (m_Output != nullptr)
    {
        m_Output->m_Item = nullptr;
        m_Output->release();
    }
    if (m_AudioMix != nullptr)
        m_AudioMix->release();
    // The source goes before the asset, since a reopened one was given the address of the asset's
    // resource loader.
    delete m_Source;
    m_Asset->release();
}

void AVPlayerItem::fail(const std::string& message)
{
    m_Status = AVPlayerItemStatusFailed;
    m_Error = NSError(message);
    if (m_OnStatus)
        m_OnStatus(m_Status);
}

void AVPlayerItem::setAudioMix(AVMutableAudioMix* mix)
{
    // Retained before the old mix is released, so setting the mix already in place cannot drop its
    // last reference.
    CFRetain(mix);
    if (m_AudioMix != nullptr)
        m_AudioMix->release();
    m_AudioMix = mix;
}

bool AVPlayerItem::renderAudio(uint32_t frames, uint32_t channels, std::vector<float>& out)
{
    out.assign(static_cast<size_t>(frames) * channels, 0.0f);
    if (m_Source == nullptr || m_AudioFailed)
        return false;
    if (!m_AudioDecoded)
    {
        // Set before the attempt, so decoding is tried once; after a failure later calls return
        // silence.
        m_AudioDecoded = true;
        if (!m_Source->decodeAudio(m_AudioSamples))
        {
            m_AudioFailed = true;
            return false;
        }
        for (const AVPlayerItemTrack& track : m_Tracks)
            if (track.assetTrack.mediaType == "soun" && m_AudioRate == 0)
                m_AudioRate = track.assetTrack.sampleRate;
        // At 1.5 s and 48000 Hz the first block starts at frame 72000. A seek made before this
        // point multiplied by a rate of 0, so the position is taken afresh here.
        m_AudioFrame = static_cast<size_t>(std::max(0.0, currentTime()) * m_AudioRate);
    }
    size_t audioIndex = 0;
    for (const AVPlayerItemTrack& track : m_Tracks)
    {
        if (track.assetTrack.mediaType != "soun")
            continue;
        // Counts disabled audio tracks too, because m_AudioSamples is indexed by audio track: with
        // the first of two disabled, the second still reads entry 1.
        const size_t k = audioIndex++;
        if (!track.enabled || k >= m_AudioSamples.size())
            continue;
        const auto trackChannels = static_cast<uint32_t>(track.assetTrack.channelCount);
        const std::vector<float>& samples = m_AudioSamples[k];
        // The block, one plane a channel (silence past the track's end).
        m_AudioPlanes.resize(trackChannels);
        AudioBufferList list;
        for (uint32_t c = 0; c < trackChannels; ++c)
        {
            std::vector<float>& plane = m_AudioPlanes[c];
            plane.assign(frames, 0.0f);
            for (uint32_t f = 0; f < frames; ++f)
            {
                // Interleaved position: for m_AudioFrame 100, f 2 and channel 1 of a stereo track
                // it is 102 * 2 + 1 = 205.
                const size_t at = (m_AudioFrame + f) * trackChannels + c;
                if (at < samples.size())
                    plane[f] = samples[at];
            }
            list.mBuffers.push_back(AudioBuffer{1, frames * static_cast<uint32_t>(sizeof(float)), plane.data()});
        }
        float volume = 1.0f;
        MTAudioProcessingTap* tap = nullptr;
        if (m_AudioMix != nullptr)
            for (const AVMutableAudioMixInputParameters* p : m_AudioMix->inputParameters())
                if (p->trackID() == track.assetTrack.trackID)
                {
                    volume = p->volume();
                    tap = p->audioTapProcessor();
                }
        long framesOut = frames;
        if (tap != nullptr)
        {
            if (!tap->m_Prepared)
            {
                tap->m_Prepared = true;
                if (tap->m_Callbacks.prepare != nullptr)
                {
                    const AudioStreamBasicDescription format = RichestDecodableFormat(track.assetTrack);
                    tap->m_Callbacks.prepare(tap, kAVAudioMaximumFramesPerSlice, &format);
                }
            }
            // The callback may rewrite the entries of list, so the tap sees the original ones
            // through this copy. Both point at the same planes. The copy is a local, hence
            // m_Source is cleared right after the call.
            const AudioBufferList source = list;
            tap->m_Source = &source;
            MTAudioProcessingTapFlags flags = 0;
            tap->m_Callbacks.process(tap, frames, 0, &list, &framesOut, &flags);
            tap->m_Source = nullptr;
        }
        // What the tap left: framesOut frames of each buffer that still holds bytes.
        for (uint32_t c = 0; c < list.mNumberBuffers() && c < trackChannels; ++c)
        {
            const AudioBuffer& buffer = list.mBuffers[c];
            const auto* data = static_cast<const float*>(buffer.mData);
            // Bounded by the tap's frame count and by the buffer's bytes: 512 frames out with 1024
            // bytes held gives 256.
            const long held = std::min<long>(framesOut, buffer.mDataByteSize / sizeof(float));
            // The remainder spreads the track's channels over the output: mono reaches each output
            // channel, stereo into four goes 0, 1, 0, 1, and stereo into one keeps just channel 0.
            for (long f = 0; f < held && data != nullptr; ++f)
                for (uint32_t o = 0; o < channels; ++o)
                    if (o % trackChannels == c)
                        out[f * channels + o] += data[f] * volume;
        }
    }
    // Advances even past disabled tracks, so one enabled later joins at the current position.
    m_AudioFrame += frames;
    return true;
}

double AVPlayerItem::duration() const { return m_Source != nullptr ? m_Source->duration() : 0.0; }

double AVPlayerItem::currentTime() const { return m_Player != nullptr ? m_Player->itemTime() : m_Time; }

bool AVPlayerItem::canStepForward() const { return m_Status == AVPlayerItemStatusReadyToPlay; }

void AVPlayerItem::stepByCount(int32_t count)
{
    if (!canStepForward())
        return;
    // Stopping first folds the running time into m_Time, so the position read below stands still.
    if (m_Player != nullptr)
        m_Player->setRate(0);
    double time = currentTime();
    for (int32_t i = 0; i < count; ++i)
    {
        // nextFrameTime takes no time of its own, so frameTimeAt is called first for the present
        // position. A negative result ends the stepping at the time reached so far.
        if (m_Source->frameTimeAt(time) < 0)
            break;
        time = std::min(m_Source->nextFrameTime(), duration());
    }
    if (m_Player != nullptr)
        m_Player->setItemTime(time);
    else
        m_Time = time;
}

void AVPlayerItem::seekToTime(double seconds, const std::function<void(bool)>& completion)
{
    const double time = std::clamp(seconds, 0.0, duration());
    if (m_Player != nullptr)
        m_Player->setItemTime(time);
    else
        m_Time = time;
    // Lets tick() report the end again after the seek.
    m_EndReported = false;
    m_AudioFrame = static_cast<size_t>(time * m_AudioRate);
    if (completion)
        completion(m_Status == AVPlayerItemStatusReadyToPlay);
}

void AVPlayerItem::addOutput(AVPlayerItemVideoOutput* output)
{
    if (output == nullptr || m_Output != nullptr)
        return;
    m_Output = CFRetain(output);
    output->m_Item = this;
}

void AVPlayerItem::addStatusObserver(std::function<void(AVPlayerItemStatus)> observer)
{
    m_OnStatus = std::move(observer);
    if (m_OnStatus)
        m_OnStatus(m_Status);
}

// --- Player ----------------------------------------------------------------------------------

AVPlayer::AVPlayer(AVPlayerItem* item) { replaceCurrentItemWithPlayerItem(item); }

AVPlayer::~AVPlayer() { replaceCurrentItemWithPlayerItem(nullptr); }

void AVPlayer::replaceCurrentItemWithPlayerItem(AVPlayerItem* item)
{
    if (item == m_Item)
        return;
    if (m_Item != nullptr)
    {
        // Read while the item is still attached: currentTime() falls back to m_Time once m_Player
        // is null, so the position survives the change.
        m_Item->m_Time = itemTime();
        m_Item->m_Player = nullptr;
        m_Item->release();
    }
    m_Item = CFRetain(item);
    if (m_Item != nullptr)
    {
        m_Item->m_Player = this;
        m_Anchor = AVClockNow();
    }
    if (m_OnItem)
        m_OnItem(m_Item);
}

void AVPlayer::addCurrentItemObserver(std::function<void(AVPlayerItem*)> observer)
{
    m_OnItem = std::move(observer);
    if (m_OnItem)
        m_OnItem(m_Item);
}

// m_Time is the position at m_Anchor: 2 s stored at clock 10, read at clock 13 with rate 0.5,
// gives 2 + 3 * 0.5 = 3.5 s.
double AVPlayer::itemTime() const
{
    if (m_Item == nullptr)
        return 0;
    double time = m_Item->m_Time;
    if (m_Rate != 0)
        time += (AVClockNow() - m_Anchor) * m_Rate;
    // Only a player that keeps going past the end runs on beyond it.
    if (m_ActionAtEnd != AVPlayerActionAtItemEndNone)
        time = std::min(time, m_Item->duration());
    return std::max(time, 0.0);
}

void AVPlayer::setItemTime(double seconds)
{
    if (m_Item == nullptr)
        return;
    m_Item->m_Time = seconds;
    m_Anchor = AVClockNow();
}

void AVPlayer::setRate(float rate)
{
    // Banks the time run at the old rate first. Otherwise 4 s played at rate 1 would turn into 8 s
    // on switching to rate 2.
    if (m_Item != nullptr)
        setItemTime(itemTime());
    m_Rate = rate;
}

void AVPlayer::tick()
{
    AVPlayerItem* item = m_Item;
    if (item == nullptr || item->m_Status != AVPlayerItemStatusReadyToPlay)
        return;
    // An observer may replace the item and so drop the player's reference; this one keeps it alive
    // until the end of the tick.
    CFRetain(item);
    if (item->m_StallPending)
    {
        item->m_StallPending = false;
        setRate(0);
        if (item->m_OnStall)
            item->m_OnStall();
    }
    if (m_Rate != 0 && !item->m_EndReported && itemTime() >= item->duration())
    {
        // The flag and the rate are set before the observer runs, so a seek back and a play() made
        // inside it are not undone afterwards.
        item->m_EndReported = true;
        if (m_ActionAtEnd == AVPlayerActionAtItemEndPause)
            setRate(0);
        if (item->m_OnEnd)
            item->m_OnEnd();
    }
    item->release();
}

// --- Video output ----------------------------------------------------------------------------

bool AVPlayerItemVideoOutput::hasNewPixelBufferForItemTime(double itemTime)
{
    if (m_Item == nullptr || m_Item->m_Source == nullptr || m_Item->m_Status != AVPlayerItemStatusReadyToPlay)
        return false;
    const double time = m_Item->m_Source->frameTimeAt(itemTime);
    // m_LastCopied starts at -1, which no accepted frame time equals, so the first frame counts as
    // new.
    return time >= 0 && time != m_LastCopied;
}

CVPixelBuffer* AVPlayerItemVideoOutput::copyPixelBufferForItemTime(double itemTime, double* displayTime)
{
    if (m_Item == nullptr || m_Item->m_Source == nullptr || m_Item->m_Status != AVPlayerItemStatusReadyToPlay)
        return nullptr;
    double time = -1;
    CVPixelBuffer* buffer = m_Item->m_Source->frameAt(itemTime, &time);
    if (buffer == nullptr)
    {
        // A missing buffer alone is not an error. If the source has failed, the item fails too,
        // and the check above turns away later calls.
        if (m_Item->m_Source->failed())
            m_Item->fail(m_Item->m_Source->error());
        return nullptr;
    }
    m_LastCopied = time;
    if (displayTime != nullptr)
        *displayTime = time;
    return buffer;
}
}  // namespace av
