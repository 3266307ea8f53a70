#pragma once
// Test fixtures of the audio kit, made at test time: tones and clicks encoded by libsndfile, a
// two-channel tracker module, banks, the analysis of what the WAV writer recorded, and a custom
// unit that holds the mixer inside a block.
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <cstring>
#include <unistd.h>

#include "Kits/FMOD/FMOD.h"

namespace audiotest
{
// Interleaved float frames of a sine.
inline std::vector<float> Sine(double hz, int rate, int channels, double seconds, float amplitude)
{
    const size_t frames = size_t(seconds * rate);
    std::vector<float> out(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * size_t(channels) + size_t(c)] = amplitude * float(std::sin(2.0 * M_PI * hz * double(i) / rate));
    return out;
}

// Encodes frames with libsndfile (format e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16) into bytes.
inline std::vector<uint8_t> Encode(const std::vector<float>& frames, int rate, int channels, int format)
{
    char path[] = "/tmp/vexra-audio-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return {};
    close(fd);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path, SFM_WRITE, &info);
    std::vector<uint8_t> bytes;
    if (f != nullptr)
    {
        // In pieces: the Vorbis encoder takes one write's samples on the stack.
        const size_t total = frames.size() / size_t(channels);
        for (size_t at = 0; at < total; at += 4096)
            sf_writef_float(f, frames.data() + at * size_t(channels), sf_count_t(std::min<size_t>(4096, total - at)));
        sf_close(f);
        FILE* in = std::fopen(path, "rb");
        if (in != nullptr)
        {
            int c;
            while ((c = std::fgetc(in)) != EOF)
                bytes.push_back(uint8_t(c));
            std::fclose(in);
        }
    }
    std::remove(path);
    return bytes;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
}

struct Recording
{
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

inline Recording ReadWav(const std::string& path)
{
    Recording r;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return r;
    r.rate = info.samplerate;
    r.channels = info.channels;
    r.samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, r.samples.data(), info.frames);
    sf_close(f);
    return r;
}

// Frequency from the rising zero crossings of one channel over [begin, end) frames.
inline double ZeroCrossingHz(const Recording& r, int channel, size_t begin, size_t end)
{
    size_t first = 0, last = 0, count = 0;
    for (size_t i = begin + 1; i < end && i < r.Frames(); ++i)
    {
        float a = r.samples[(i - 1) * size_t(r.channels) + size_t(channel)];
        float b = r.samples[i * size_t(r.channels) + size_t(channel)];
        if (a < 0 && b >= 0)
        {
            if (count == 0)
                first = i;
            last = i;
            ++count;
        }
    }
    if (count < 2)
        return 0.0;
    return double(count - 1) * r.rate / double(last - first);
}

inline double RmsDb(const Recording& r, int channel, size_t begin, size_t end)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = begin; i < end && i < r.Frames(); ++i, ++n)
    {
        double v = r.samples[i * size_t(r.channels) + size_t(channel)];
        sum += v * v;
    }
    return n == 0 || sum == 0 ? -1000.0 : 10.0 * std::log10(sum / double(n));
}

// The first frame at or after `from` whose magnitude on a channel exceeds the threshold.
inline size_t FirstAbove(const Recording& r, int channel, size_t from, float threshold)
{
    for (size_t i = from; i < r.Frames(); ++i)
        if (std::fabs(r.samples[i * size_t(r.channels) + size_t(channel)]) > threshold)
            return i;
    return SIZE_MAX;
}

// A two-channel tracker module ("2CHN"): one looped square-wave sample played on both channels,
// its one pattern played `songLength` times (1 to 128); a slow module sets the slowest speed and tempo
// on its first row (31 ticks a row at 32 beats a minute: 155 s a pattern).
inline std::vector<uint8_t> TrackerModule(uint8_t songLength = 1, bool slow = false)
{
    std::vector<uint8_t> m(20, 0);
    std::memcpy(m.data(), "vexra test", 10);
    for (int s = 0; s < 31; ++s)
    {
        uint8_t header[30] = {};
        if (s == 0)
        {
            std::memcpy(header, "square", 6);
            header[22] = 0; header[23] = 32;  // length 32 words
            header[24] = 0;                   // finetune
            header[25] = 64;                  // volume
            header[26] = 0; header[27] = 0;   // loop start
            header[28] = 0; header[29] = 32;  // loop length 32 words
        }
        m.insert(m.end(), header, header + 30);
    }
    m.push_back(songLength);  // song length
    m.push_back(127);
    std::vector<uint8_t> orders(128, 0);
    m.insert(m.end(), orders.begin(), orders.end());
    m.insert(m.end(), {'2', 'C', 'H', 'N'});
    std::vector<uint8_t> pattern(64 * 2 * 4, 0);
    for (int c = 0; c < 2; ++c)
    {
        // Sample 1, period 428, no effect.
        uint8_t* cell = pattern.data() + c * 4;
        cell[0] = uint8_t((0 & 0xF0) | (428 >> 8));
        cell[1] = uint8_t(428 & 0xFF);
        cell[2] = uint8_t((1 & 0x0F) << 4);
        cell[3] = 0;
        if (slow)
        {
            cell[2] = uint8_t(cell[2] | 0x0F);  // set speed (below 32) or tempo
            cell[3] = c == 0 ? 31 : 32;
        }
    }
    m.insert(m.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < 64; ++i)
        m.push_back(i < 32 ? 0x60 : 0xA0);
    return m;
}
// A custom unit's read callback that, once armed, holds the mixer inside its next block until the
// test lets it go (or ten seconds pass), as a slow script filter does. Arm, WaitUntilInside, ...,
// then Release, which answers whether the unit was still held (it had not timed out).
struct HeldUnit
{
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool armed = false, inside = false, released = false, timedOut = false;

    static FMOD_RESULT Read(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int, int outch)
    {
        std::copy(in, in + size_t(length) * size_t(outch), out);
        std::unique_lock<std::mutex> guard(lock);
        if (!armed)
            return FMOD_OK;
        armed = false;
        inside = true;
        changed.notify_all();
        timedOut = !changed.wait_for(guard, std::chrono::seconds(10), [] { return released; });
        return FMOD_OK;
    }
    static bool ArmAndWaitUntilInside()
    {
        std::unique_lock<std::mutex> guard(lock);
        armed = true;
        inside = released = timedOut = false;
        return changed.wait_for(guard, std::chrono::seconds(10), [] { return inside; });
    }
    static bool Release()
    {
        bool held;
        {
            std::lock_guard<std::mutex> guard(lock);
            held = !timedOut;
            released = true;
        }
        changed.notify_all();
        return held;
    }
};
}  // namespace audiotest
