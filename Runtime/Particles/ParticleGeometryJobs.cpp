// The geometry jobs of particle renderers: one request per renderer with particles and one shared
// quad index request, each run on a job worker; the draws split a renderer's quads into pieces of
// at most 16384 that reuse the shared indices.
#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"

void SizeParticleQuadRequests(const size_t* particleCounts, size_t renderers, uint32_t* vertexCounts,
                              uint32_t& sharedIndexCount)
{
    size_t largest = 0;
    for (size_t i = 0; i < renderers; ++i)
    {
        const size_t quads = (particleCounts[i] + 3) & ~size_t(3);
        vertexCounts[i] = static_cast<uint32_t>(4 * quads);
        largest = std::max(largest, quads);
    }
    sharedIndexCount = static_cast<uint32_t>(std::min<size_t>(largest, kMaxParticleQuadsPerDraw) * 6);
}

void WriteQuadIndexPattern(uint16_t* indices, uint32_t indexCount)
{
    for (uint32_t q = 0; q < indexCount / 6; ++q)
    {
        const uint16_t base = static_cast<uint16_t>(4 * q);
        const uint16_t six[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                 base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        std::copy(six, six + 6, indices + 6 * q);
    }
}

void HoldParticleStore(ParticleGeometryJob& job, ParticleSystem& system)
{
    job.store = &system.GetStore();
    job.modules = &system.GetModules();
    job.store->AddReference();
}

void RunParticleGeometryJob(ParticleGeometryRequest& request, ParticleGeometryJob& job)
{
    if (request.vertices == nullptr && request.indices != nullptr)
        WriteQuadIndexPattern(request.indices, request.indexCount);
    else if (request.vertices != nullptr && job.store != nullptr && job.modules != nullptr)
    {
        ParticleRenderData data;
        SetupParticleGeometry(*job.modules, data, *job.store, job);
        const uint16_t mode = job.settings.renderMode;
        // Mesh particles have writers of their own; other modes write nothing.
        if (mode <= kParticleRenderVerticalBillboard)
            WriteParticleQuads(request.vertices, job, *job.modules, *job.store, data, job.store->has3DRotation);
    }
    if (job.store != nullptr)
    {
        if (job.store->Release())
        {
            VEXRA_DELETE(job.modules, MemLabel::Particles);
            VEXRA_DELETE(job.store, MemLabel::Particles);
        }
        job.modules = nullptr;
        job.store = nullptr;
    }
}

void AppendParticleQuadSubDraws(uint32_t stride, uint32_t vertexByteOffset, uint32_t indexByteOffset,
                                size_t particleCount, dynamic_array<ParticleSubDraw>& list)
{
    for (size_t before = 0; before < particleCount;)
    {
        const uint32_t quads = static_cast<uint32_t>(std::min<size_t>(particleCount - before, kMaxParticleQuadsPerDraw));
        list.push_back(ParticleSubDraw{stride, static_cast<uint32_t>(vertexByteOffset + 4 * stride * before), 4 * quads,
                                       indexByteOffset, 6 * quads});
        before += quads;
    }
}
