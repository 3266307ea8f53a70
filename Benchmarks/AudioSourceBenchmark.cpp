// The frame audio stage with 256 playing 3D sources and one listener (the source updates: 3D
// attributes, spatial blend, spread, pan, reverb send, Doppler pitch, volume; the kit's update
// with its rolloff callback into every source; the sound manager's update), against a plain loop
// computing the same attenuation, pan and Doppler values for the same positions. The kit mixes in
// real time on its own thread, as in the player (nothing is written), so the stage's figure is
// the main thread's work: what the sources compute and the kit calls they make.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Kits/FMOD/Tests/AudioFixtures.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constexpr int kSources = 256;
constexpr int kRate = 48000;

struct Scene
{
    AudioManager* manager = nullptr;
    std::vector<AudioSource*> sources;
    std::vector<Transform*> transforms;
    std::string root;
};

Scene& GetScene()
{
    static Scene scene = [] {
        Scene s;
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterAudioClasses(*GetTypeRegistry());
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        CreateFileSystem();
        s.root = (std::filesystem::temp_directory_path() / "vexra-audio-source-bench").string();
        std::filesystem::create_directories(s.root);
        AudioOutputSettings output;
        output.realTime = true;
        AudioManager::SetOutputSettings(output);
        InitializeAudioModule();
        s.manager = Object::Produce<AudioManager>();
        s.manager->Reset();
        s.manager->m_SampleRate = kRate;
        s.manager->m_DSPBufferSize = 1024;
        s.manager->m_RealVoiceCount = kSources;
        s.manager->m_VirtualVoiceCount = kSources * 2;
        SetGameManager(kAudioManager, s.manager);
        s.manager->AwakeFromLoad(kDidLoadFromDisk);
        const std::string wav = s.root + "/tone.wav";
        audiotest::WriteFile(wav, audiotest::Encode(audiotest::Sine(440, kRate, 1, 1.0, 0.1f), kRate, 1,
                                                    SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        AudioClip* clip = Object::Produce<AudioClip>();
        clip->m_Resource.m_Source = wav.c_str();
        clip->m_Resource.m_Size = std::filesystem::file_size(wav);
        clip->m_Channels = 1;
        clip->m_Frequency = kRate;
        clip->m_Length = 1.0f;
        clip->LoadAudioData();
        CreateGameObjectWithComponents("Ear", {"Transform", "AudioListener"});
        for (int i = 0; i < kSources; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Source", {"Transform", "AudioSource"});
            AudioSource* source = go->QueryComponent<AudioSource>();
            source->m_PanLevelCustomCurve.GetKey(0).value = 1.0f;
            source->m_PanLevelCustomCurve.InvalidateCache();
            source->SetClip(clip);
            source->SetLoop(true);
            source->Play();
            s.sources.push_back(source);
            s.transforms.push_back(static_cast<Transform*>(go->GetTransform()));
        }
        return s;
    }();
    return scene;
}

Vector3f PositionOf(int i, int frame)
{
    const float a = 0.1f * float(i) + 0.01f * float(frame);
    return Vector3f(20.0f * std::cos(a), 0.0f, 5.0f + 20.0f * std::sin(a));
}

void BM_FrameAudioStage(benchmark::State& state)
{
    Scene& s = GetScene();
    int frame = 0;
    for (auto _ : state)
    {
        // Moving the objects is the scene's work, not the stage's.
        state.PauseTiming();
        for (int i = 0; i < kSources; ++i)
            s.transforms[size_t(i)]->SetPosition(PositionOf(i, frame));
        state.ResumeTiming();
        AudioUpdateStage();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kSources);
}
BENCHMARK(BM_FrameAudioStage)->Unit(benchmark::kMicrosecond);

// The same values computed directly: inverse-distance gain, the pan against the listener's
// right, and the Doppler ratio from the positions' change.
void BM_PlainSpatialLoop(benchmark::State& state)
{
    std::vector<Vector3f> last(kSources);
    for (int i = 0; i < kSources; ++i)
        last[size_t(i)] = PositionOf(i, 0);
    std::vector<float> gain(kSources), pan(kSources), pitch(kSources);
    const float inverseDelta = float(kRate) / 1024.0f;
    int frame = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kSources; ++i)
        {
            const Vector3f p = PositionOf(i, frame);
            const Vector3f v = (p - last[size_t(i)]) * inverseDelta;
            const float d = Magnitude(p);
            gain[size_t(i)] = ComputeRolloffGain(0, 1.0f, 500.0f, d, 1.0f);
            pan[size_t(i)] = d > 0 ? p.x / d : 0.0f;
            pitch[size_t(i)] = AudioSource::DopplerPitch(1.0f, 1.0f, 1.0f, p, v, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
            last[size_t(i)] = p;
        }
        benchmark::DoNotOptimize(gain.data());
        benchmark::DoNotOptimize(pan.data());
        benchmark::DoNotOptimize(pitch.data());
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kSources);
}
BENCHMARK(BM_PlainSpatialLoop)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) { return RunEngineBenchmarks(argc, argv); }
