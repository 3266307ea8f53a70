// The geometry jobs of particle renderers: one request per renderer with particles and one shared
// quad index request, each run on a job worker; the draws split a renderer's quads into pieces of
// at most 16384 that reuse the shared indices.
#include <algorithm>
#include <cmath>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"

void SizeParticleQuadRequests(const size_t* particleCounts, size_t renderers, uint32_t* vertexCounts,
                              uint32_t& sharedIndexCount)
{
    size_t largest = 0;
    for (size_t i = 0; i < renderers; ++i)
    {
        // Rounds up to a multiple of 4 because the quad writer fills whole groups of four: 5
        // particles become 8 quads and 32 vertices, and 0 stays 0.
        const size_t quads = (particleCounts[i] + 3) & ~size_t(3);
        vertexCounts[i] = static_cast<uint32_t>(4 * quads);
        largest = std::max(largest, quads);
    }
    // Larger renderers reuse the same indices draw by draw, so the block stops growing at the cap:
    // 20000 quads still need only 16384 x 6 = 98304 indices.
    sharedIndexCount = static_cast<uint32_t>(std::min<size_t>(largest, kMaxParticleQuadsPerDraw) * 6);
}

void WriteQuadIndexPattern(uint16_t* indices, uint32_t indexCount)
{
    for (uint32_t q = 0; q < indexCount / 6; ++q)
    {
        // With at most 16384 quads the last base is 4 x 16383 = 65532, so base + 3 is 65535 and
        // just fits 16 bits. A higher cap would wrap.
        const uint16_t base = static_cast<uint16_t>(4 * q);
        const uint16_t six[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                 base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        std::copy(six, six + 6, indices + 6 * q);
    }
}

// Only the store is counted. The module set lives under the same count, and RunParticleGeometryJob
// deletes both when the last reference goes, so each call here needs exactly one run of the job to
// balance it.
void HoldParticleStore(ParticleGeometryJob& job, ParticleSystem& system)
{
    job.store = &system.GetStore();
    job.modules = &system.GetModules();
    job.store->AddReference();
}

// The request's pointers and the job's fields choose the work. A request with missing memory or
// too little room writes nothing, yet control still reaches the releases at the end, so the mesh
// references and the store hold are dropped on every path.
void RunParticleGeometryJob(ParticleGeometryRequest& request, ParticleGeometryJob& job)
{
    // The shared index request reserves no vertices, so a null vertex pointer beside a valid index
    // pointer identifies it. Its job holds no store.
    if (request.vertices == nullptr && request.indices != nullptr)
        WriteQuadIndexPattern(request.indices, request.indexCount);
    else if (job.writesTrails)
    {
        // A strip of n vertices makes n - 2 triangles of three indices. The test for 3 vertices
        // comes first so that the unsigned subtraction cannot wrap.
        if (request.vertices != nullptr && request.indices != nullptr && job.store != nullptr && job.modules != nullptr &&
            request.vertexCount >= 3 && request.indexCount >= 3 * (request.vertexCount - 2))
        {
            // The trail job borrows these pointers without a reference of its own; they stay valid
            // because the job's hold is released only after the writing.
            job.trail.store = job.store;
            job.trail.modules = job.modules;
            LineStripVertex* out = reinterpret_cast<LineStripVertex*>(request.vertices);
            const size_t written = WriteParticleTrails(job.trail, out, request.vertexCount);
            // Vertices the writer left out repeat its last one: degenerate triangles, nothing unset.
            const LineStripVertex last = written > 0 ? out[written - 1] : LineStripVertex{};
            std::fill(out + written, out + request.vertexCount, last);
            WriteTrailStripIndices(request.indices, request.vertexCount);
        }
    }
    else if (request.vertices != nullptr && job.store != nullptr && job.modules != nullptr)
    {
        ParticleRenderData data;
        // Must precede both writers: it fills data and finishes the job's constants, which they
        // take as input.
        SetupParticleGeometry(*job.modules, data, *job.store, job);
        const uint16_t mode = job.settings.renderMode;
        // Every mode numbered up to the vertical billboard goes to the quad writer, so a new
        // mode's place in the numbering decides whether it is drawn as quads.
        if (mode <= kParticleRenderVerticalBillboard)
            WriteParticleQuads(request.vertices, job, *job.modules, *job.store, data, job.store->has3DRotation);
        else if (mode == kParticleRenderMesh && request.indices != nullptr &&
                 request.vertexCount >= job.meshBatches.TotalVertices() &&
                 request.indexCount >= job.meshBatches.TotalIndices())
            GenerateMeshParticleGeometry(job.meshBatches, job, *job.store, data, request.vertices, request.indices);
    }
    ReleaseMeshParticleBatches(job.meshBatches);
    if (job.store != nullptr)
    {
        // Release returns true for the last reference. The system may have gone while the job was
        // waiting, and then this job has to delete the module set and the store.
        if (job.store->Release())
        {
            VEXRA_DELETE(job.modules, MemLabel::Particles);
            VEXRA_DELETE(job.store, MemLabel::Particles);
        }
        // Cleared so that the record no longer points at a store it does not hold; running it
        // again would not release twice.
        job.modules = nullptr;
        job.store = nullptr;
    }
}

// Each piece moves the vertex offset on but starts at the same index offset, because the indices
// are relative to the piece's first vertex. With 20000 particles and a 36-byte stride, the draws
// cover 16384 and 3616 quads, the second starting 2359296 bytes further. The count is the real
// one, so the quads added by rounding up to 4 are not drawn.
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

// The stored ends are running totals, so a batch spans from the previous end to its own. Vertex
// ends 100 and 250 with index ends 300 and 900 give the second batch 150 vertices and 600 indices.
void AppendParticleMeshSubDraws(const ParticleNodeData& data, dynamic_array<ParticleSubDraw>& list)
{
    const ParticleMeshDrawRanges& b = data.meshBatches;
    uint32_t vertexStart = 0, indexStart = 0;
    for (uint32_t i = 0; i < std::min<uint32_t>(b.count, 8); ++i)
    {
        // An end below the previous one would wrap the unsigned differences into huge counts, so
        // the list stops there.
        if (b.vertexEnd[i] < vertexStart || b.indexEnd[i] < indexStart)
            break;
        // A batch without indices adds no draw, but the starts below still advance past its
        // vertices.
        if (b.indexEnd[i] > indexStart)
            list.push_back(ParticleSubDraw{data.vertexStride, data.vertexByteOffset + data.vertexStride * vertexStart,
                                           b.vertexEnd[i] - vertexStart,
                                           static_cast<uint32_t>(data.indexByteOffset + sizeof(uint16_t) * indexStart),
                                           b.indexEnd[i] - indexStart});
        vertexStart = b.vertexEnd[i];
        indexStart = b.indexEnd[i];
    }
}

void WriteTrailStripIndices(uint16_t* indices, uint32_t vertexCount)
{
    constexpr uint32_t kStep = kMaxParticleTrailVerticesPerDraw - 2;
    // Written as k + 2 so that fewer than 3 vertices give no triangles; vertexCount - 2 would
    // wrap.
    for (uint32_t k = 0; k + 2 < vertexCount; ++k)
    {
        // Indices restart every 65533 triangles, where the next draw's window begins. The largest
        // r is 65532, so r + 2 is at most 65534 and fits 16 bits.
        const uint16_t r = static_cast<uint16_t>(k % kStep);
        // Odd triangles swap their first two corners to keep the strip's winding: k = 0 gives 0,
        // 1, 2 and k = 1 gives 2, 1, 3. Parity comes from k, not r, because the step is odd: the
        // second window starts at k = 65533 with 1, 0, 2.
        const bool odd = (k & 1u) != 0;
        indices[3 * k] = odd ? static_cast<uint16_t>(r + 1) : r;
        indices[3 * k + 1] = odd ? r : static_cast<uint16_t>(r + 1);
        indices[3 * k + 2] = static_cast<uint16_t>(r + 2);
    }
}

void AppendParticleTrailSubDraws(const ParticleNodeData& data, dynamic_array<ParticleSubDraw>& list)
{
    // Must equal the step in WriteTrailStripIndices, or the windows would not match the points
    // where the indices restart.
    constexpr uint32_t kStep = kMaxParticleTrailVerticesPerDraw - 2;
    const uint32_t stride = static_cast<uint32_t>(sizeof(LineStripVertex));
    const uint32_t n = data.trailVertexCount;
    for (uint32_t start = 0; start + 2 < n; start += kStep)
    {
        // With 70000 vertices the first window has 65535 vertices and 196599 indices. The second
        // starts at vertex 65533 with 4467 vertices and 13395 indices, together the strip's 3 x
        // 69998.
        const uint32_t window = std::min(n - start, kMaxParticleTrailVerticesPerDraw);
        list.push_back(ParticleSubDraw{stride, data.trailVertexByteOffset + stride * start, window,
                                       static_cast<uint32_t>(data.trailIndexByteOffset + sizeof(uint16_t) * 3 * start),
                                       3 * (window - 2)});
    }
}

void FillParticleTrailJob(const ParticleSystem& system, const ParticleGeometryJob& filled, ParticleTrailJob& trail)
{
    const TrailModule& module = system.GetModules().trail;
    // A system that already simulates in world space needs no separate world-space trails, so the
    // flag is set only for the other spaces.
    trail.worldSpaceTrails = module.worldSpace && system.GetSettings().moveWithTransform != 1;
    trail.localToWorldMatrix = system.GetPlayback().localToWorld;
    // For a world-space simulation localToViewMatrix was built with an identity
    // localToWorldMatrix, so it equals the view matrix and the second choice is right there too.
    trail.pointsToViewMatrix = trail.worldSpaceTrails ? filled.viewMatrix : filled.localToViewMatrix;
    trail.viewToOutputMatrix = filled.inverseViewMatrix;
    trail.systemScale = filled.systemScale;
    trail.sizeAffectsWidth = module.sizeAffectsWidth;
    trail.inheritParticleColor = module.inheritParticleColor;
    trail.meshRenderMode = filled.settings.renderMode == kParticleRenderMesh;
}

void FillParticleGeometryJob(const ParticleSystemRenderer& renderer, const ParticleSystem& system,
                             const ParticleCameraView& camera, ParticleGeometryJob& job)
{
    const ParticleSystemPlayback& p = system.GetPlayback();
    const bool world = system.GetSettings().moveWithTransform == 1;
    // Particles of a world-space simulation are already in world space, so their matrix is the
    // identity. The depth plane and localToViewMatrix below are built from this field and must
    // come after it.
    job.localToWorldMatrix = world ? Matrix4x4f::identity : p.localToWorld;
    job.localSimulation = !world;
    Matrix4x4f rotation(p.localRotation);
    job.systemRotationMatrix = rotation;
    Matrix4x4f depth;
    MultiplyMatrices3x4(camera.worldToCamera, job.localToWorldMatrix, depth);
    for (int c = 0; c < 4; ++c)
        job.depthPlane[c] = depth.Get(2, c);
    const ParticleRendererSettings& s = renderer.m_Settings;
    job.minSizeSlope = job.maxSizeSlope = job.minSizeOffset = job.maxSizeOffset = 0.0f;
    if (camera.orthographic)
    {
        // An orthographic view is equally wide at every depth, so the limits are constant and the
        // slopes stay 0.
        job.minSizeOffset = s.minParticleSize * camera.viewWidth;
        job.maxSizeOffset = s.maxParticleSize * camera.viewWidth;
    }
    else
    {
        // In perspective the visible width grows with distance, so the limit is a slope to
        // multiply by view z. Size 0.5, viewWidth 2000 and farClip 1000 give -1, which at z = -10
        // makes a limit of 10.
        job.minSizeSlope = s.minParticleSize * -camera.viewWidth / camera.farClip;
        job.maxSizeSlope = s.maxParticleSize * -camera.viewWidth / camera.farClip;
    }
    // A farClip of 0 makes the slopes infinite or NaN. Such a minimum becomes 0 and such a maximum
    // becomes -1, so no non-finite number reaches the writers.
    for (float* minimum : {&job.minSizeSlope, &job.minSizeOffset})
        if (!std::isfinite(*minimum))
            *minimum = 0.0f;
    for (float* maximum : {&job.maxSizeSlope, &job.maxSizeOffset})
        if (!std::isfinite(*maximum))
            *maximum = -1.0f;
    job.viewMatrix = camera.worldToCamera;
    // A view matrix that cannot be inverted, such as one with a zero scale, leaves the identity as
    // its inverse.
    if (!Matrix4x4f::InvertAffine(job.viewMatrix, job.inverseViewMatrix))
        job.inverseViewMatrix = Matrix4x4f::identity;
    MultiplyMatrices3x4(job.viewMatrix, job.localToWorldMatrix, job.localToViewMatrix);
    // Stored as the camera gives it; SetupParticleGeometry later rotates it into view space in
    // place, so each record needs its own fresh copy.
    job.cameraVelocity = camera.velocity;
    job.systemScale = p.systemScale;
    const UVModule& uv = system.GetModules().uv;
    const uint32_t tilesX = uv.enabled ? static_cast<uint32_t>(uv.tilesX) & kGeometryTilesXMask : 1u;
    const uint32_t tilesY = uv.enabled ? static_cast<uint32_t>(uv.tilesY) & kGeometryTilesXMask : 1u;
    // Keeps the top eight bits and replaces both tile counts. Masking can turn a count into 0
    // (4096 does), so each is raised to at least 1, which the divisions in SetupParticleGeometry
    // rely on. A 4 x 2 sheet packs as 4 | (2 << 12) = 8196.
    job.geometryFlags = (job.geometryFlags & 0xFF000000u) | std::max(tilesX, 1u) | (std::max(tilesY, 1u) << kGeometryTilesYShift);
    job.settings = s;
    // Changes only the job's copy, after it is taken, so the renderer's own settings keep their
    // alignment.
    if (system.GetModules().shape.enabled && system.GetModules().shape.alignToDirection)
        job.settings.renderAlignment = 2;
    // Copies the layout the renderer has at this moment, which is why PlanParticleGeometry updates
    // the layout before filling a particle job.
    job.activeStreams = renderer.activeVertexStreams;
    job.customStreamStride = renderer.customStreamStride;
    job.uvChannelCount = renderer.uvChannelCount;
    job.vertexStride = renderer.vertexStride;
}

namespace
{
// A system's trail request (when its trail module is on and it has stored points): its own job
// holding the store, 24-byte vertices and the strip's triangle-list indices.
void PlanParticleTrails(const ParticleSystemRenderer& r, ParticleSystem& system, const ParticleCameraView& camera,
                        dynamic_array<ParticleGeometryJob>& jobs, dynamic_array<ParticleGeometryRequest>& requests,
                        ParticleDrawPlacement& place, uint64_t& vertexBytes, uint64_t& ownIndices)
{
    if (!system.GetModules().trail.enabled)
        return;
    const size_t vertices = CountParticleTrailVertices(system.GetStore());
    // Under 3 vertices there is no triangle, and the upper bound keeps 3 x (vertices - 2) within
    // 32 bits.
    if (vertices < 3 || vertices > 0x3FFFFFFFu)
        return;
    ParticleGeometryJob& job = jobs.emplace_back();
    HoldParticleStore(job, system);
    FillParticleGeometryJob(r, system, camera, job);
    job.writesTrails = true;
    // Reads the matrices, scale and settings that FillParticleGeometryJob has just put in this
    // same job, so the order matters.
    FillParticleTrailJob(system, job, job.trail);
    const uint64_t stride = sizeof(LineStripVertex);
    // Rounds up to a whole number of vertices: 100 bytes used and a stride of 24 give offset 120.
    const uint64_t offset = (vertexBytes + stride - 1) / stride * stride;
    ParticleGeometryRequest request;
    request.vertexStride = static_cast<uint32_t>(stride);
    request.vertexCount = static_cast<uint32_t>(vertices);
    request.indexCount = static_cast<uint32_t>(3 * (vertices - 2));
    requests.push_back(request);
    // The job and its request are appended together, so one index serves both lists.
    // ScheduleParticleGeometry depends on that pairing.
    place.trailJob = static_cast<int32_t>(jobs.size() - 1);
    place.trailVertexByteOffset = static_cast<uint32_t>(offset);
    place.trailVertexCount = request.vertexCount;
    place.trailIndexByteOffset = static_cast<uint32_t>(ownIndices * sizeof(uint16_t));
    ownIndices += request.indexCount;
    vertexBytes = offset + stride * vertices;
}
}  // namespace

void PlanParticleGeometry(ParticleSystemRenderer* const* renderers, size_t count, const ParticleCameraView& camera,
                          dynamic_array<ParticleGeometryJob>& jobs, dynamic_array<ParticleGeometryRequest>& requests,
                          ParticleDrawPlacement* placements)
{
    jobs.clear();
    requests.clear();
    uint64_t vertexBytes = 0;
    uint64_t ownIndices = 0;  // the mesh and trail requests' indices, ahead of the shared ones
    size_t largest = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& r = *renderers[i];
        ParticleDrawPlacement& place = placements[i];
        // Resetting first leaves both job indices at -1 for a renderer skipped by any of the exits
        // below.
        place = ParticleDrawPlacement();
        const GameObject* go = r.GetGameObjectPtr();
        ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
        if (system == nullptr)
            continue;
        // Comes before the count and the store are read, as the sizes planned here must match what
        // the job later writes.
        system->SyncJobs(false);
        const size_t particles = system->GetStore().GetCount();
        place.particleCount = static_cast<uint32_t>(particles);
        if (particles == 0)
            continue;
        // Planned before the render mode is tested, so a renderer in mode None can still get a
        // trail job.
        PlanParticleTrails(r, *system, camera, jobs, requests, place, vertexBytes, ownIndices);
        if (r.m_Settings.renderMode == kParticleRenderNone)
            continue;
        // Must run before vertexStride is read, both here and in FillParticleGeometryJob.
        r.UpdateVertexLayout();
        const bool mesh = r.m_Settings.renderMode == kParticleRenderMesh;
        MeshParticleBatches batches;
        if (mesh)
        {
            PrepareMeshParticleBatches(r, batches, *system);
            if (batches.TotalVertices() == 0 || batches.TotalIndices() == 0)
            {
                // No job will take these batches over, so their references are dropped here.
                ReleaseMeshParticleBatches(batches);
                continue;
            }
        }
        place.vertexStride = r.vertexStride;
        ParticleGeometryJob& job = jobs.emplace_back();
        HoldParticleStore(job, *system);
        FillParticleGeometryJob(r, *system, camera, job);
        // The job takes over the batches' references and RunParticleGeometryJob releases them; the
        // local copy must not be released as well.
        job.meshBatches = batches;
        // At least 1, so that the rounding below cannot divide by zero.
        const uint64_t stride = std::max<uint32_t>(r.vertexStride, 1);
        const uint64_t offset = (vertexBytes + stride - 1) / stride * stride;
        const size_t quads = (particles + 3) & ~size_t(3);
        ParticleGeometryRequest request;
        request.vertexStride = r.vertexStride;
        if (mesh)
        {
            request.vertexCount = batches.TotalVertices();
            request.indexCount = batches.TotalIndices();
            place.indexByteOffset = static_cast<uint32_t>(ownIndices * sizeof(uint16_t));
            place.meshBatches.count = batches.batchCount;
            std::copy(batches.batchVertexEnd, batches.batchVertexEnd + batches.batchCount, place.meshBatches.vertexEnd);
            std::copy(batches.batchIndexEnd, batches.batchIndexEnd + batches.batchCount, place.meshBatches.indexEnd);
            ownIndices += request.indexCount;
        }
        else
        {
            request.vertexCount = static_cast<uint32_t>(4 * quads);
            largest = std::max(largest, quads);
        }
        place.vertexByteOffset = static_cast<uint32_t>(offset);
        place.vertexCount = request.vertexCount;
        place.job = static_cast<int32_t>(jobs.size() - 1);
        requests.push_back(request);
        vertexBytes = offset + stride * request.vertexCount;
    }
    // The shared quad indices follow the mesh renderers' own.
    for (size_t i = 0; i < count; ++i)
        if (placements[i].job >= 0 && placements[i].meshBatches.count == 0)
            placements[i].indexByteOffset = static_cast<uint32_t>(ownIndices * sizeof(uint16_t));
    // Added last because the placements put the shared indices after all mesh and trail indices.
    // The job stays empty and the request has no vertices, which leads RunParticleGeometryJob to
    // the index pattern.
    if (largest > 0)
    {
        jobs.emplace_back();
        ParticleGeometryRequest indices;
        indices.indexCount = static_cast<uint32_t>(std::min<size_t>(largest, kMaxParticleQuadsPerDraw) * 6);
        indices.vertexStride = 1;
        requests.push_back(indices);
    }
}

namespace
{
// Keeps the jobs and their tasks alive until the device has run them all; a task finds its job
// through userValue.
struct ScheduledParticleGeometry
{
    dynamic_array<ParticleGeometryJob> jobs{MemLabel::TempJobAlloc};
    dynamic_array<DynamicVBOGeometryJobTask> tasks{MemLabel::TempJobAlloc};
};

// Rebuilds the request from the memory the device reserved for the task. Each task uses only its
// own job entry, so tasks can run at the same time on different workers.
void RunScheduledParticleJob(DynamicVBOGeometryJobTask* task, void* userData)
{
    ScheduledParticleGeometry& batch = *static_cast<ScheduledParticleGeometry*>(userData);
    ParticleGeometryRequest request;
    request.vertices = static_cast<uint8_t*>(task->vertexData);
    request.indices = task->indexData;
    request.vertexCount = task->vertexCount;
    request.indexCount = task->indexCount;
    request.vertexStride = task->vertexStride;
    RunParticleGeometryJob(request, batch.jobs[task->userValue]);
}

// The device's fence of the quad jobs, kept for the next update's wait.
void KeepParticleGeometryFence(const JobFence& fence, void*)
{
    if (LiveParticleSystems* live = GetLiveParticleSystems())
        live->fences[0] = fence;
}

void FreeScheduledParticleGeometry(void* userData)
{
    ScheduledParticleGeometry* batch = static_cast<ScheduledParticleGeometry*>(userData);
    VEXRA_DELETE(batch, MemLabel::TempJobAlloc);
}
}  // namespace

void ScheduleParticleGeometry(GfxDevice& device, dynamic_array<ParticleGeometryJob>& jobs,
                              const dynamic_array<ParticleGeometryRequest>& requests, DynamicVBOChunkHandle* chunk)
{
    VEXRA_ASSERT(jobs.size() == requests.size());
    if (jobs.empty())
        return;
    // Allocated on the heap because the tasks run after this function has returned.
    ScheduledParticleGeometry* batch = VEXRA_NEW(ScheduledParticleGeometry, MemLabel::TempJobAlloc)();
    // The copies carry the store pointers without adding references, and clearing the source
    // releases none, so each hold still has one owner.
    batch->jobs.assign(jobs.begin(), jobs.end());
    jobs.clear();
    batch->tasks.resize_initialized(requests.size(), DynamicVBOGeometryJobTask{});
    for (size_t i = 0; i < requests.size(); ++i)
    {
        DynamicVBOGeometryJobTask& task = batch->tasks[i];
        task.vertexCount = requests[i].vertexCount;
        task.indexCount = requests[i].indexCount;
        task.vertexStride = requests[i].vertexStride;
        task.userValue = static_cast<uint32_t>(i);
    }
    // From here the batch belongs to the device, which frees it through
    // FreeScheduledParticleGeometry, so it must not be touched after this call.
    device.ScheduleDynamicVBOGeometryJobs(&RunScheduledParticleJob, &FreeScheduledParticleGeometry, batch,
                                          &KeepParticleGeometryFence, batch->tasks.data(),
                                          static_cast<int32_t>(batch->tasks.size()), kPrimitiveTriangles, chunk);
    if (LiveParticleSystems* live = GetLiveParticleSystems())
    {
        // Inserted after the jobs are scheduled, so that the fence stands behind them in the
        // device's order; the pending flag marks it as still to be waited for.
        live->graphicsFences[0] = device.InsertCPUFence();
        live->graphicsFencesPending[0] = true;
    }
}
