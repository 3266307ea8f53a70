// Fuzz target of the particle system reader: any bytes read as a ParticleSystem (both byte
// orders) on a live game object, then simulated with a restart and stepped through a few frames
// of the frame driver. Without libFuzzer its own main runs files, a corpus or random mutations of
// seed systems (FuzzSupport.h): a default system, a bursting one-shot with curves and gradients,
// and a prewarmed looping one with gravity and velocity. The system's particles are then written
// as quads by a renderer whose mode, sort mode and stream list come from the same bytes, into a
// buffer of exactly the layout's size (the sanitizers catch a write past it).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Particles/Tests/ParticleObjectModel.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
ParticleClock s_Clock;
ParticleClock FuzzClock() { return s_Clock; }
bool s_Started = false;

void Start()
{
    if (s_Started)
        return;
    s_Started = true;
    StartFuzzMainThread();
    StartParticleObjectModel();
    SetParticleClockSource(&FuzzClock);
}

ParticleSystem* MakeSystem()
{
    GameObject* go = CreateGameObject("Fuzzed");
    s_Clock.playing = false;
    ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
    s_Clock.playing = true;
    return system;
}

void WriteQuads(ParticleSystem& system, const uint8_t* data, size_t size)
{
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        AddComponent(*system.GetGameObjectPtr(), ParticleSystemRenderer::GetClassTypeStatic()));
    if (renderer == nullptr)
        return;
    const uint8_t* tail = size >= 12 ? data + size - 12 : nullptr;
    if (tail != nullptr)
    {
        renderer->m_Settings.renderMode = static_cast<uint16_t>(tail[0] % 6);
        renderer->m_Settings.sortMode = static_cast<uint16_t>(tail[1] % 4);
        renderer->m_Settings.renderAlignment = tail[2] % 4;
        renderer->m_Settings.useCustomVertexStreams = (tail[3] & 1) != 0;
        for (int i = 0; i < 8; ++i)
            renderer->m_VertexStreams.codes[i] = tail[4 + i] % 48;
        renderer->m_VertexStreams.codes[8] = kStreamListEnd;
    }
    renderer->CheckConsistency();
    renderer->UpdateVertexLayout();
    ParticleGeometryJob job;
    job.settings = renderer->m_Settings;
    job.activeStreams = renderer->activeVertexStreams;
    job.customStreamStride = renderer->customStreamStride;
    HoldParticleStore(job, system);
    const size_t quads = (system.GetStore().GetCount() + 3) & ~size_t(3);
    const size_t stride = renderer->m_Settings.useCustomVertexStreams ? renderer->vertexStride : 36;
    std::vector<uint8_t> vertices(4 * quads * stride);
    ParticleGeometryRequest request;
    request.vertices = vertices.empty() ? nullptr : vertices.data();
    RunParticleGeometryJob(request, job);
}

void ReadSystem(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    for (const TransferOptions options : {TransferOptions(kNoTransferOptions), TransferOptions(kSwapEndianess)})
    {
        ParticleSystem* system = MakeSystem();
        GameObject* go = system->GetGameObjectPtr();
        // The leading game object link stays the system's own, also over an input shorter than
        // the link (the rest of it reads as zeros).
        dynamic_array<uint8_t> bytes(MemLabel::Test);
        bytes.assign(data, data + size);
        if (bytes.size() < 4)
            bytes.resize_initialized(4, 0);
        uint32_t id = static_cast<uint32_t>(go->GetInstanceID());
        if ((options & kSwapEndianess) != 0)
            id = __builtin_bswap32(id);
        std::memcpy(bytes.data(), &id, 4);
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader;
        reader.Init(options, MemLabel::Test);
        reader.InitRead(cacher, 0, bytes.size());
        system->VirtualTransfer(reader);
        reader.EndReading();
        system->AwakeFromLoad(kDidLoadFromDisk);
        system->Simulate(ParticleSystem::kSimulateRestart | ParticleSystem::kSimulateFixedStep, 1.5f);
        system->Play();
        for (int frame = 0; frame < 3; ++frame)
        {
            s_Clock.deltaTime = 0.05f;
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
            s_Clock.time += 0.05;
        }
        WriteQuads(*system, data, size);
        DestroyGameObjectHierarchy(*go);
    }
}

std::string Write(ParticleSystem& system)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    system.VirtualTransfer(writer);
    writer.CompleteWriting();
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    for (int which = 0; which < 3; ++which)
    {
        ParticleSystem* system = MakeSystem();
        ParticleSystemModules& m = system->GetModules();
        if (which == 1)
        {
            system->GetSettings().looping = false;
            m.emission.burstCount = 3;
            m.emission.bursts[2].time = 0.5f;
            m.initial.startLifetime.SetScalarAndMode(kMinMaxCurve, 2.0f);
            m.initial.startColor.SetMode(3);
            m.size.enabled = true;
        }
        else if (which == 2)
        {
            system->GetSettings().prewarm = true;
            m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.5f);
            m.velocity.enabled = true;
            m.velocity.y.SetScalarAndMode(kMinMaxTwoCurves, 3.0f);
        }
        seeds.push_back(Write(*system));
        DestroyGameObjectHierarchy(*system->GetGameObjectPtr());
    }
    return seeds;
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    ReadSystem(data, size);
}

std::vector<std::string> StartedSeeds()
{
    Start();
    return Seeds();
}

const FuzzTarget kTarget{"particle reader", &Run, &StartedSeeds, 1000};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
