// The audio kit's software mixer and stream path, each against a plain peer in the same run:
// - 32 stereo 48 kHz voices with volume and pan mixed for 10 s of audio through the kit
//   (non-real-time, one DSP block per update, mixed on the kit's mixer thread), against a loop
//   that sums the same decoded buffers with the same gains;
// - a 60 s Vorbis clip played through the kit's stream path (decoded on the stream thread, mixed),
//   against libsndfile reading the same bytes directly.
// Wall time: the kit's work runs on its own threads.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Kits/FMOD/FMOD.h"
#include "Kits/FMOD/Tests/AudioFixtures.h"

namespace
{
constexpr int kRate = 48000;
constexpr unsigned kBlock = 1024;
constexpr int kVoices = 32;
constexpr double kMixSeconds = 10.0;

struct Voices
{
    std::vector<std::vector<float>> pcm;  // interleaved stereo, one second each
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
            out.pcm.push_back(audiotest::Sine(200.0 + 23.0 * i, kRate, 2, 1.0, 0.02f));
            out.wav.push_back(audiotest::Encode(out.pcm.back(), kRate, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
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

FMOD::System* StartKit()
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT);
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

void BM_KitMix32Voices(benchmark::State& state)
{
    const Voices& v = GetVoices();
    FMOD::System* system = StartKit();
    std::vector<FMOD::Sound*> sounds;
    for (int i = 0; i < kVoices; ++i)
        sounds.push_back(FromMemory(system, v.wav[size_t(i)], FMOD_SOFTWARE | FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL));
    for (int i = 0; i < kVoices; ++i)
    {
        FMOD::Channel* c = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sounds[size_t(i)], true, &c);
        c->setVolume(v.volume[i]);
        c->setPan(v.pan[i]);
        c->setPaused(false);
    }
    const int blocks = int(kMixSeconds * kRate / kBlock);
    for (auto _ : state)
        for (int b = 0; b < blocks; ++b)
            system->update();
    system->release();
}
BENCHMARK(BM_KitMix32Voices)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainMix32Voices(benchmark::State& state)
{
    const Voices& v = GetVoices();
    const size_t frames = size_t(kMixSeconds * kRate);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        size_t position = 0;
        for (size_t done = 0; done < frames; done += kBlock)
        {
            std::fill(out.begin(), out.end(), 0.0f);
            for (int i = 0; i < kVoices; ++i)
            {
                const float* src = v.pcm[size_t(i)].data();
                const size_t length = v.pcm[size_t(i)].size() / 2;
                const float left = v.volume[i] * std::min(1.0f, 1.0f - v.pan[i]);
                const float right = v.volume[i] * std::min(1.0f, 1.0f + v.pan[i]);
                for (unsigned f = 0; f < kBlock; ++f)
                {
                    const size_t at = (position + f) % length;
                    out[2 * f] += src[2 * at] * left;
                    out[2 * f + 1] += src[2 * at + 1] * right;
                }
            }
            position += kBlock;
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_PlainMix32Voices)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(BM_KitStream60sVorbis)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(BM_SndfileRead60sVorbis)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) { return RunEngineBenchmarks(argc, argv); }
