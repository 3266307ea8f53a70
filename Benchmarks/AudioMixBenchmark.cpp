// The audio kit's software mixer and stream path, each against a plain peer in the same run:
// - 32 stereo voices recorded at 44.1 kHz, with volume and pan, mixed for 10 s of 48 kHz audio
//   through the kit (non-real-time, one DSP block per update, mixed on the kit's mixer thread),
//   against a loop that resamples the same decoded buffers (linear interpolation, looping) and sums
//   them with the same gains. The CPU time is the whole process's (the kit's threads included);
//   before timing, the kit's recorded output is compared with the loop's, sample by sample;
// - a 60 s Vorbis clip played through the kit's stream path (decoded on the stream thread, mixed),
//   against libsndfile reading the same bytes directly (wall time).
// The main prints the median ratios of each pair, CPU and real, with the load average.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Kits/FMOD/FMOD.h"
#include "Kits/FMOD/Tests/AudioFixtures.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
constexpr int kRate = 48000;
constexpr int kSourceRate = 44100;
constexpr unsigned kBlock = 1024;
constexpr int kVoices = 32;
constexpr double kMixSeconds = 10.0;
constexpr int kMixBlocks = int(kMixSeconds * kRate / kBlock);

struct Voices
{
    std::vector<std::vector<float>> pcm;  // interleaved stereo, one second each
    // The peer's copies: each followed by its first frame, the right neighbour of its last.
    std::vector<std::vector<float>> guarded;
    std::vector<std::vector<uint8_t>> wav;
    float volume[kVoices];
    float pan[kVoices];
};

const Voices& GetVoices()
{
    static Voices v = [] {
        Voices out;
        for (int i = 0; i < kVoices; ++i)
        {
            out.pcm.push_back(audiotest::Sine(200.0 + 23.0 * i, kSourceRate, 2, 1.0, 0.02f));
            out.guarded.push_back(out.pcm.back());
            out.guarded.back().insert(out.guarded.back().end(), out.pcm.back().begin(), out.pcm.back().begin() + 2);
            out.wav.push_back(audiotest::Encode(out.pcm.back(), kSourceRate, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
            out.volume[i] = 0.5f + 0.01f * float(i);
            out.pan[i] = -1.0f + 2.0f * float(i) / (kVoices - 1);
        }
        return out;
    }();
    return v;
}

const std::vector<uint8_t>& GetLongVorbis()
{
    static std::vector<uint8_t> bytes =
        audiotest::Encode(audiotest::Sine(440, 44100, 2, 60.0, 0.3f), 44100, 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    return bytes;
}

FMOD::System* StartKit(FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_NOSOUND_NRT)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(output);
    system->setSoftwareFormat(kRate, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, FMOD_DSP_RESAMPLER_LINEAR);
    system->setDSPBufferSize(kBlock, 4);
    system->setSoftwareChannels(kVoices);
    system->init(64, FMOD_INIT_NORMAL, nullptr);
    return system;
}

FMOD::Sound* FromMemory(FMOD::System* system, const std::vector<uint8_t>& bytes, FMOD_MODE mode)
{
    FMOD_CREATESOUNDEXINFO ex{};
    ex.cbsize = sizeof(ex);
    ex.length = unsigned(bytes.size());
    FMOD::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | FMOD_OPENMEMORY_POINT, &ex, &sound);
    return sound;
}

// The kit with the 32 voices playing.
FMOD::System* StartVoices(FMOD_OUTPUTTYPE output)
{
    const Voices& v = GetVoices();
    FMOD::System* system = StartKit(output);
    for (int i = 0; i < kVoices; ++i)
    {
        FMOD::Sound* sound = FromMemory(system, v.wav[size_t(i)], FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL);
        FMOD::Channel* c = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &c);
        c->setVolume(v.volume[i]);
        c->setPan(v.pan[i]);
        c->setPaused(false);
    }
    return system;
}

// The peer: each voice's position in its own frames, stepped by the ratio of the rates.
struct PlainMixer
{
    double position[kVoices] = {};

    // One block of every voice into `out` (kBlock stereo frames).
    void MixBlock(const Voices& v, float* out)
    {
        std::fill(out, out + kBlock * 2, 0.0f);
        const double step = double(kSourceRate) / double(kRate);
        for (int i = 0; i < kVoices; ++i)
        {
            const float* src = v.guarded[size_t(i)].data();
            const size_t length = v.pcm[size_t(i)].size() / 2;
            const float left = v.volume[i] * std::min(1.0f, 1.0f - v.pan[i]);
            const float right = v.volume[i] * std::min(1.0f, 1.0f + v.pan[i]);
            double p = position[i];
            for (unsigned f = 0; f < kBlock; ++f, p += step)
            {
                if (p >= double(length))
                    p = std::fmod(p, double(length));
                const size_t i0 = size_t(p);
                const float t = float(p - double(i0));
                const float* a = src + 2 * i0;
                out[2 * f] += (a[0] + (a[2] - a[0]) * t) * left;
                out[2 * f + 1] += (a[1] + (a[3] - a[1]) * t) * right;
            }
            position[i] = p;
        }
    }
};

// The kit's 10 s recorded by the WAV writer against the peer's: an empty text when every sample
// agrees to within a few float steps (the kit applies a voice's gain and pan in one product or
// two, as the block allows).
std::string CompareKitWithPeer()
{
    const std::string path = "/tmp/vexra-audiomix-" + std::to_string(getpid()) + ".wav";
    FMOD_WAVWRITER_DEVICE device;
    device.path = path.c_str();
    device.floatSamples = true;
    FMOD::SetWavWriterDevice(device);
    FMOD::System* system = StartVoices(FMOD_OUTPUTTYPE_WAVWRITER_NRT);
    for (int b = 0; b < kMixBlocks; ++b)
        system->update();
    system->release();
    FMOD::SetWavWriterDevice(FMOD_WAVWRITER_DEVICE());
    const audiotest::Recording kit = audiotest::ReadWav(path);
    std::remove(path.c_str());
    if (kit.channels != 2 || kit.Frames() != size_t(kMixBlocks) * kBlock)
        return "the kit recorded " + std::to_string(kit.Frames()) + " frames";
    PlainMixer peer;
    std::vector<float> block(kBlock * 2);
    for (int b = 0; b < kMixBlocks; ++b)
    {
        peer.MixBlock(GetVoices(), block.data());
        for (size_t i = 0; i < block.size(); ++i)
        {
            const float k = kit.samples[size_t(b) * kBlock * 2 + i];
            if (!(std::fabs(k - block[i]) <= 1e-6f))
                return "sample " + std::to_string(size_t(b) * kBlock * 2 + i) + ": kit " + std::to_string(k) + ", peer " +
                       std::to_string(block[i]);
        }
    }
    return {};
}

void BM_KitMix32Voices(benchmark::State& state)
{
    static const std::string mismatch = CompareKitWithPeer();
    if (!mismatch.empty())
    {
        state.SkipWithError(("the kit's mix differs from the peer's: " + mismatch).c_str());
        return;
    }
    FMOD::System* system = StartVoices(FMOD_OUTPUTTYPE_NOSOUND_NRT);
    for (auto _ : state)
        for (int b = 0; b < kMixBlocks; ++b)
            system->update();
    system->release();
}
BENCHMARK(BM_KitMix32Voices)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainMix32Voices(benchmark::State& state)
{
    const Voices& v = GetVoices();
    PlainMixer peer;
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
        for (int b = 0; b < kMixBlocks; ++b)
        {
            peer.MixBlock(v, out.data());
            benchmark::DoNotOptimize(out.data());
        }
}
BENCHMARK(BM_PlainMix32Voices)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_KitStream60sVorbis(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = GetLongVorbis();
    FMOD::System* system = StartKit();
    // The whole clip, resampled to the 48 kHz output as it plays.
    for (auto _ : state)
    {
        FMOD::Sound* sound = FromMemory(system, bytes, FMOD_SOFTWARE | FMOD_CREATESTREAM | FMOD_LOOP_OFF);
        FMOD::Channel* c = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, false, &c);
        bool playing = true;
        while (playing)
        {
            system->update();
            if (c->isPlaying(&playing) != FMOD_OK)
                playing = false;
        }
        sound->release();
    }
    system->release();
}
BENCHMARK(BM_KitStream60sVorbis)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

struct MemoryFile
{
    const std::vector<uint8_t>* bytes;
    sf_count_t position;
};

void BM_SndfileRead60sVorbis(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = GetLongVorbis();
    SF_VIRTUAL_IO io = {
        [](void* u) { return sf_count_t(static_cast<MemoryFile*>(u)->bytes->size()); },
        [](sf_count_t offset, int whence, void* u) {
            MemoryFile* m = static_cast<MemoryFile*>(u);
            sf_count_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? sf_count_t(m->bytes->size()) : 0;
            m->position = base + offset;
            return m->position;
        },
        [](void* ptr, sf_count_t count, void* u) {
            MemoryFile* m = static_cast<MemoryFile*>(u);
            sf_count_t n = std::min<sf_count_t>(count, sf_count_t(m->bytes->size()) - m->position);
            if (n <= 0)
                return sf_count_t(0);
            std::memcpy(ptr, m->bytes->data() + m->position, size_t(n));
            m->position += n;
            return n;
        },
        [](const void*, sf_count_t, void*) { return sf_count_t(0); },
        [](void* u) { return static_cast<MemoryFile*>(u)->position; },
    };
    std::vector<float> buffer(4096 * 2);
    for (auto _ : state)
    {
        MemoryFile m{&bytes, 0};
        SF_INFO info{};
        SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &m);
        sf_count_t total = 0, n;
        while ((n = sf_readf_float(f, buffer.data(), 4096)) > 0)
            total += n;
        sf_close(f);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SndfileRead60sVorbis)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    const int result = RunInterleavedComparisons("AudioMixBenchmark", argc, argv,
                                                 {{"BM_KitMix32Voices", "BM_PlainMix32Voices"},
                                                  {"BM_KitStream60sVorbis", "BM_SndfileRead60sVorbis"}});
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
