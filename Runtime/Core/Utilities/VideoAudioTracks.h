#pragma once
// Decoded audio of a playing video on its way to the audio sources that play it.
//
// Each track pushes interleaved float samples into the ring buffer of a sample provider that the
// track's audio source created (the audio area installs the two functions of VideoAudioOutput).
// The ring buffer has one writer (the thread decoding the video) and one reader (the mixer); its
// read and write positions are free-running byte counters changed only by atomic adds, and the
// offset into the buffer is position AND (capacity - 1).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

struct AudioSampleRingBuffer
{
    uint8_t* buffer = nullptr;
    uint32_t capacity = 0;  // bytes, a power of two
    std::atomic<uint32_t> readPosition{0};
    std::atomic<uint32_t> writePosition{0};

    // Writes whole frames of channelCount samples (4 bytes each) while there is room; returns the
    // samples taken. Frames may wrap around the end of the buffer; no partial frame is written.
    uint32_t Write(const float* samples, uint32_t sampleCount, uint32_t channelCount);
    // Reads up to sampleCount samples (the mixer side); returns the samples read.
    uint32_t Read(float* samples, uint32_t sampleCount);
    uint32_t GetFreeBytes() const;
};

// What the audio area's video sample provider holds of interest here.
struct AudioSampleProvider
{
    AudioSampleRingBuffer ring;
    std::atomic<bool> stopped{false};
};

// Services of the audio area: whether an audio source instance id resolves to an object, and the
// creation of a video sample provider on it (null when no channel can be created).
struct VideoAudioOutput
{
    bool (*audioSourceExists)(int32_t audioSourceID);
    AudioSampleProvider* (*createSampleProvider)(int32_t audioSourceID, uint16_t channelCount, uint32_t sampleRate);
};
void SetVideoAudioOutput(const VideoAudioOutput* output);
const VideoAudioOutput* GetVideoAudioOutput();

class VideoAudioTracks
{
public:
    struct Track
    {
        int32_t audioSource = 0;  // instance id of the audio source (a persistent pointer)
        AudioSampleProvider* provider = nullptr;
        uint16_t channelCount = 0;
        uint8_t enabled = 0;
    };

    explicit VideoAudioTracks(MemoryLabel label = MemLabel::Video) : m_Tracks(label) {}

    void SetTrackCount(uint32_t count) { m_Tracks.resize_initialized(count, Track()); }
    uint32_t GetTrackCount() const { return static_cast<uint32_t>(m_Tracks.size()); }
    Track& GetTrack(uint32_t index) { return m_Tracks[index]; }

    bool HasAudioSource(uint32_t index) const;
    bool IsTrackEnabled(uint32_t index) const;
    // Nothing changes (and true) when either number is 0.
    bool SetupTrack(uint32_t index, uint16_t channelCount, uint32_t sampleRate);
    // Pushes frameCount frames; the frames that do not fit are dropped with the warning
    // "VideoPlayback audio buffer overflow.  %u sample frames discarded.".
    bool PushSamples(uint32_t index, const float* samples, uint32_t frameCount);

private:
    dynamic_array<Track> m_Tracks;
};
