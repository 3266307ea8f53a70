/*
 * Carries decoded samples from the video side to a ring buffer that the audio side drains.
 * SetupTrack asks the installed output for a sample provider, and PushSamples then writes into
 * that provider's ring. Until a provider exists, or once it is stopped, pushes are refused. Writer
 * and reader share only the buffer and two positions, each side advancing its own after its copy
 * is done.
 */
#include "Runtime/Core/Utilities/VideoAudioTracks.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
constinit const VideoAudioOutput* s_Output = nullptr;
}

// Only the pointer is kept, so the table must outlive its use here.
void SetVideoAudioOutput(const VideoAudioOutput* output) { s_Output = output; }
const VideoAudioOutput* GetVideoAudioOutput() { return s_Output; }

uint32_t AudioSampleRingBuffer::GetFreeBytes() const
{
    // The unsigned difference stays right when the counters wrap: write 0x10 minus read 0xFFFFFFF0
    // is 0x20 bytes in use.
    return capacity - (writePosition.load(std::memory_order_acquire) - readPosition.load(std::memory_order_acquire));
}

uint32_t AudioSampleRingBuffer::Write(const float* samples, uint32_t sampleCount, uint32_t channelCount)
{
    if (capacity == 0 || channelCount == 0)
        return 0;
    const uint32_t frameBytes = 4u * channelCount;
    const uint64_t dataBytes = 4ull * sampleCount;
    // Whole frames only: the stream the reader sees never holds a partial frame, whatever the
    // channel count. A frame that reaches the end of the buffer continues at its start.
    const uint64_t room = std::min<uint64_t>(GetFreeBytes(), dataBytes);
    // With 20 bytes free and stereo frames of 8 bytes, 16 bytes are written and 4 stay free.
    const uint32_t bytes = static_cast<uint32_t>(room - room % frameBytes);
    if (bytes == 0)
        return 0;
    // Relaxed is enough, as the writer is the only one to change this position.
    const uint32_t write = writePosition.load(std::memory_order_relaxed);
    const uint32_t offset = write & (capacity - 1);
    // With capacity 16, offset 12 and 8 bytes to write, 4 go to the end of the buffer and 4 to its
    // start. Without a wrap the second copy has length 0.
    const uint32_t first = std::min(bytes, capacity - offset);
    const uint8_t* source = reinterpret_cast<const uint8_t*>(samples);
    std::memcpy(buffer + offset, source, first);
    std::memcpy(buffer, source + first, bytes - first);
    // Advanced only after both copies: the reader's acquire load of this position then also sees
    // the sample data.
    writePosition.fetch_add(bytes, std::memory_order_seq_cst);
    return bytes / 4u;
}

uint32_t AudioSampleRingBuffer::Read(float* samples, uint32_t sampleCount)
{
    if (capacity == 0)
        return 0;
    const uint32_t read = readPosition.load(std::memory_order_relaxed);
    const uint32_t available = writePosition.load(std::memory_order_acquire) - read;
    // The mask keeps the count to whole 4-byte samples; the reader knows nothing of channels, so
    // it may stop inside a frame.
    const uint32_t bytes = std::min<uint32_t>(available, sampleCount * 4u) & ~3u;
    const uint32_t offset = read & (capacity - 1);
    const uint32_t first = std::min(bytes, capacity - offset);
    uint8_t* out = reinterpret_cast<uint8_t*>(samples);
    std::memcpy(out, buffer + offset, first);
    std::memcpy(out + first, buffer, bytes - first);
    // Gives the room back to the writer, so it must follow the copies out of the buffer.
    readPosition.fetch_add(bytes, std::memory_order_seq_cst);
    return bytes / 4u;
}

bool VideoAudioTracks::HasAudioSource(uint32_t index) const
{
    if (index >= m_Tracks.size())
        return false;
    const int32_t source = m_Tracks[index].audioSource;
    // With no output installed, no source counts as existing.
    return source != 0 && s_Output != nullptr && s_Output->audioSourceExists != nullptr &&
           s_Output->audioSourceExists(source);
}

bool VideoAudioTracks::IsTrackEnabled(uint32_t index) const
{
    return index < m_Tracks.size() && m_Tracks[index].enabled != 0;
}

bool VideoAudioTracks::SetupTrack(uint32_t index, uint16_t channelCount, uint32_t sampleRate)
{
    if (channelCount == 0 || sampleRate == 0)
        return true;
    if (index >= m_Tracks.size())
        return true;
    Track& track = m_Tracks[index];
    track.channelCount = channelCount;
    // HasAudioSource has already established that s_Output is not null. If the condition fails,
    // the track keeps the provider it had.
    if (HasAudioSource(index) && s_Output->createSampleProvider != nullptr)
        track.provider = s_Output->createSampleProvider(track.audioSource, channelCount, sampleRate);
    return true;
}

bool VideoAudioTracks::PushSamples(uint32_t index, const float* samples, uint32_t frameCount)
{
    if (index >= m_Tracks.size())
        return false;
    const Track& track = m_Tracks[index];
    // The acquire load sees a stop requested from another thread; false tells the caller that
    // nothing was taken.
    if (track.provider == nullptr || track.provider->stopped.load(std::memory_order_acquire))
        return false;
    const uint32_t n = frameCount * track.channelCount;
    if (n == 0)
        return true;
    const uint32_t written = track.provider->ring.Write(samples, n, track.channelCount);
    if (written < n)
    {
        const core::string message =
            Format("VideoPlayback audio buffer overflow.  %u sample frames discarded.", n - written);
        ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, 0);
    }
    return true;
}
