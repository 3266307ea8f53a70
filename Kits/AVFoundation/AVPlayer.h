#pragma once
// The stand-in's playback: player items over an asset's container, the player on the shell's
// clock, and the video output that hands out the frame of a given item time as a BGRA pixel
// buffer.
//
//     av::AVSetClock(&ManualNow);                       // the shell's clock (seconds)
//     auto* item = new av::AVPlayerItem(asset);
//     item->addStatusObserver([](av::AVPlayerItemStatus s) { ... });   // called at once, then on changes
//     auto* player = new av::AVPlayer(item);
//     auto* output = new av::AVPlayerItemVideoOutput(attributes);
//     item->addOutput(output);
//     player->setRate(1);
//     ... each frame: player->tick();                   // the end and stall notifications
//     if (output->hasNewPixelBufferForItemTime(item->currentTime()))
//         pixels = output->copyPixelBufferForItemTime(item->currentTime(), nullptr);   // +1
//
// Observers and notifications run on the thread that causes them (tick, seek, the status
// observer's registration); the owner hands them over to its own thread if it needs.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "Kits/AVFoundation/AVAsset.h"
#include "Kits/AVFoundation/AVAudioMix.h"
#include "Kits/AVFoundation/CoreVideo.h"

namespace av
{
class AVMediaSource;

// The clock players run on: seconds, monotonic (the system's steady clock unless set).
using AVClockFunction = double (*)();
void AVSetClock(AVClockFunction clock);
double AVClockNow();

enum AVPlayerItemStatus : int32_t
{
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2
};
enum AVPlayerActionAtItemEnd : int32_t
{
    AVPlayerActionAtItemEndAdvance = 0,
    AVPlayerActionAtItemEndPause = 1,
    AVPlayerActionAtItemEndNone = 2
};

class AVPlayerItemVideoOutput;
class AVPlayer;

class AVPlayerItem final : public CFObject
{
public:
    // Takes the container the asset's loading opened (or opens it again).
    explicit AVPlayerItem(AVURLAsset* asset);
    ~AVPlayerItem() override;

    AVURLAsset* asset() const { return m_Asset; }
    AVPlayerItemStatus status() const { return m_Status; }
    const NSError& error() const { return m_Error; }
    double duration() const;
    double currentTime() const;
    bool canStepForward() const;
    // Moves to the start of the frame after the shown one (the player pauses).
    void stepByCount(int32_t count);
    // Moves to seconds (clamped to the clip) and calls completion(finished) before returning.
    void seekToTime(double seconds, const std::function<void(bool)>& completion);
    void addOutput(AVPlayerItemVideoOutput* output);

    void addStatusObserver(std::function<void(AVPlayerItemStatus)> observer);
    void setDidPlayToEndObserver(std::function<void()> observer) { m_OnEnd = std::move(observer); }
    void setPlaybackStalledObserver(std::function<void()> observer) { m_OnStall = std::move(observer); }
    // The item's tracks (the asset's, all enabled at first).
    std::vector<AVPlayerItemTrack>& tracks() { return m_Tracks; }
    // Kept; replaces the mix before it (null: every track at volume 1, no taps).
    void setAudioMix(AVMutableAudioMix* mix);
    AVMutableAudioMix* audioMix() const { return m_AudioMix; }
    // The platform's audio render: the next frames of every enabled audio track (decoded at the
    // first call), each through its tap when the mix gives it one, summed at its volume into out
    // (frames x channels interleaved; a track's channel k goes to out channel k, mono to all).
    // False when the audio cannot be decoded (out is silence then).
    bool renderAudio(uint32_t frames, uint32_t channels, std::vector<float>& out);

    // Tests: the next tick reports a stall at the current time (the player stops there).
    void simulateStall() { m_StallPending = true; }

private:
    friend class AVPlayer;
    friend class AVPlayerItemVideoOutput;
    void fail(const std::string& message);

    AVURLAsset* m_Asset;   // kept
    AVMediaSource* m_Source = nullptr;
    AVPlayer* m_Player = nullptr;
    AVPlayerItemVideoOutput* m_Output = nullptr;   // kept
    AVPlayerItemStatus m_Status = AVPlayerItemStatusUnknown;
    NSError m_Error;
    std::function<void(AVPlayerItemStatus)> m_OnStatus;
    std::function<void()> m_OnEnd, m_OnStall;
    std::vector<AVPlayerItemTrack> m_Tracks;
    AVMutableAudioMix* m_AudioMix = nullptr;   // kept
    std::vector<std::vector<float>> m_AudioSamples;   // per audio track, interleaved
    std::vector<AudioBufferList> m_AudioBlocks;      // per audio track, the block being rendered
    std::vector<std::vector<float>> m_AudioPlanes;
    size_t m_AudioFrame = 0;   // the next frame rendered (the tracks share the first one's rate)
    int32_t m_AudioRate = 0;
    bool m_AudioDecoded = false, m_AudioFailed = false;
    double m_Time = 0;   // item time while paused, or at the anchor while playing
    bool m_EndReported = false, m_StallPending = false;
};

class AVPlayer final : public CFObject
{
public:
    explicit AVPlayer(AVPlayerItem* item);
    ~AVPlayer() override;
    AVPlayerItem* currentItem() const { return m_Item; }
    void replaceCurrentItemWithPlayerItem(AVPlayerItem* item);
    void addCurrentItemObserver(std::function<void(AVPlayerItem*)> observer);
    float rate() const { return m_Rate; }
    void setRate(float rate);
    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    void setActionAtItemEnd(AVPlayerActionAtItemEnd action) { m_ActionAtEnd = action; }
    AVPlayerActionAtItemEnd actionAtItemEnd() const { return m_ActionAtEnd; }
    // Reports the item's end (once per pass over it) and pending stalls.
    void tick();

private:
    friend class AVPlayerItem;
    double itemTime() const;
    void setItemTime(double seconds);

    AVPlayerItem* m_Item = nullptr;   // kept
    std::function<void(AVPlayerItem*)> m_OnItem;
    float m_Rate = 0;
    double m_Anchor = 0;
    AVPlayerActionAtItemEnd m_ActionAtEnd = AVPlayerActionAtItemEndPause;
};

class AVPlayerItemVideoOutput final : public CFObject
{
public:
    explicit AVPlayerItemVideoOutput(const CVPixelBufferAttributes& attributes) : m_Attributes(attributes) {}
    const CVPixelBufferAttributes& attributes() const { return m_Attributes; }
    // True when the frame shown at itemTime is not the one last copied.
    bool hasNewPixelBufferForItemTime(double itemTime);
    // The frame shown at itemTime (+1), its start through displayTime; null without one.
    CVPixelBuffer* copyPixelBufferForItemTime(double itemTime, double* displayTime);

private:
    friend class AVPlayerItem;
    AVPlayerItem* m_Item = nullptr;   // not kept: the item keeps the output
    CVPixelBufferAttributes m_Attributes;
    double m_LastCopied = -1;
};
}  // namespace av
