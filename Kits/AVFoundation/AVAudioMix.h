#pragma once
// The stand-in's audio processing: buffer lists, audio processing taps and the audio mix of a
// player item (per-track volume and tap). The item's platform mix (AVPlayerItem::renderAudio)
// pulls each enabled audio track's decoded samples through its tap, if the mix gives it one, and
// sums what the tap leaves at the track's volume.
//
//     MTAudioProcessingTapCallbacks callbacks{0, client, &Init, &Finalize, &Prepare, nullptr, &Process};
//     MTAudioProcessingTapRef tap = nullptr;
//     MTAudioProcessingTapCreate(nullptr, &callbacks, kMTAudioProcessingTapCreationFlag_PostEffects, &tap);
//     auto* parameters = AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(track);
//     parameters->setAudioTapProcessor(tap);
//     auto* mix = new AVMutableAudioMix();
//     mix->setInputParameters({parameters});
//     item->setAudioMix(mix);
//
// A tap's prepare and process callbacks run on the thread that renders the item's audio.
#include <cstdint>
#include <vector>

#include "Kits/AVFoundation/AVAsset.h"
#include "Kits/AVFoundation/CoreVideo.h"

namespace av
{
using OSStatus = int32_t;
constexpr OSStatus noErr = 0;
constexpr OSStatus kMTAudioProcessingTapInvalidArgument = -12780;

struct AudioStreamBasicDescription
{
    double mSampleRate = 0;
    uint32_t mFormatID = 0x6C70636D;   // 'lpcm'
    uint32_t mFormatFlags = 0x29;      // float, packed, non-interleaved
    uint32_t mBytesPerPacket = 4;
    uint32_t mFramesPerPacket = 1;
    uint32_t mBytesPerFrame = 4;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 32;
};

struct AudioBuffer
{
    uint32_t mNumberChannels = 1;
    uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};
// One buffer per channel of 32-bit float samples.
struct AudioBufferList
{
    std::vector<AudioBuffer> mBuffers;
    uint32_t mNumberBuffers() const { return static_cast<uint32_t>(mBuffers.size()); }
};

// The richest decodable format of a track's first format description (channels and rate).
AudioStreamBasicDescription RichestDecodableFormat(const AVAssetTrack& track);

// The largest block a tap is asked to process, as told to its prepare callback; the platform
// may still hand larger blocks.
constexpr uint32_t kAVAudioMaximumFramesPerSlice = 1024;

class MTAudioProcessingTap;
using MTAudioProcessingTapRef = MTAudioProcessingTap*;
using MTAudioProcessingTapFlags = uint32_t;
using MTAudioProcessingTapCreationFlags = uint32_t;
constexpr MTAudioProcessingTapCreationFlags kMTAudioProcessingTapCreationFlag_PreEffects = 1;
constexpr MTAudioProcessingTapCreationFlags kMTAudioProcessingTapCreationFlag_PostEffects = 2;

struct MTAudioProcessingTapCallbacks
{
    int32_t version = 0;
    void* clientInfo = nullptr;
    void (*init)(MTAudioProcessingTapRef tap, void* clientInfo, void** tapStorageOut) = nullptr;
    void (*finalize)(MTAudioProcessingTapRef tap) = nullptr;
    void (*prepare)(MTAudioProcessingTapRef tap, long maxFrames, const AudioStreamBasicDescription* format) = nullptr;
    void (*unprepare)(MTAudioProcessingTapRef tap) = nullptr;
    void (*process)(MTAudioProcessingTapRef tap, long numberFrames, MTAudioProcessingTapFlags flags,
                    AudioBufferList* bufferListInOut, long* numberFramesOut, MTAudioProcessingTapFlags* flagsOut) = nullptr;
};

// Calls init at once; finalize when the last reference goes. Version other than 0, a missing
// process callback or a null result pointer: kMTAudioProcessingTapInvalidArgument.
OSStatus MTAudioProcessingTapCreate(void* allocator, const MTAudioProcessingTapCallbacks* callbacks,
                                    MTAudioProcessingTapCreationFlags flags, MTAudioProcessingTapRef* tapOut);
void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef tap);
// Inside process only: fills bufferListInOut with the track's next numberFrames frames.
OSStatus MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef tap, long numberFrames,
                                            AudioBufferList* bufferListInOut, MTAudioProcessingTapFlags* flagsOut,
                                            void* timeRangeOut, long* numberFramesOut);

class MTAudioProcessingTap final : public CFObject
{
public:
    explicit MTAudioProcessingTap(const MTAudioProcessingTapCallbacks& callbacks) : m_Callbacks(callbacks) {}
    ~MTAudioProcessingTap() override;
    const MTAudioProcessingTapCallbacks& callbacks() const { return m_Callbacks; }

private:
    friend OSStatus MTAudioProcessingTapCreate(void*, const MTAudioProcessingTapCallbacks*, MTAudioProcessingTapCreationFlags,
                                               MTAudioProcessingTapRef*);
    friend void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef);
    friend OSStatus MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef, long, AudioBufferList*,
                                                       MTAudioProcessingTapFlags*, void*, long*);
    friend class AVPlayerItem;
    MTAudioProcessingTapCallbacks m_Callbacks;
    void* m_Storage = nullptr;
    bool m_Prepared = false;
    const AudioBufferList* m_Source = nullptr;   // the block being processed
};

class AVMutableAudioMixInputParameters final : public CFObject
{
public:
    // +1 (the caller releases it once a mix holds it).
    static AVMutableAudioMixInputParameters* audioMixInputParametersWithTrack(const AVAssetTrack& track);
    ~AVMutableAudioMixInputParameters() override;
    int32_t trackID() const { return m_TrackID; }
    MTAudioProcessingTapRef audioTapProcessor() const { return m_Tap; }
    void setAudioTapProcessor(MTAudioProcessingTapRef tap);   // kept
    // Only a volume from time 0 on is modelled.
    void setVolume(float volume, double atTime);
    float volume() const { return m_Volume; }

private:
    int32_t m_TrackID = 0;
    MTAudioProcessingTapRef m_Tap = nullptr;
    float m_Volume = 1.0f;
};

class AVMutableAudioMix final : public CFObject
{
public:
    ~AVMutableAudioMix() override;
    // Each kept.
    void setInputParameters(const std::vector<AVMutableAudioMixInputParameters*>& parameters);
    const std::vector<AVMutableAudioMixInputParameters*>& inputParameters() const { return m_Parameters; }

private:
    std::vector<AVMutableAudioMixInputParameters*> m_Parameters;
};

// A player item's track: the asset track and whether the item plays it.
struct AVPlayerItemTrack
{
    AVAssetTrack assetTrack;
    bool enabled = true;
};
}  // namespace av
