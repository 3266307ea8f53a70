#include "Runtime/Particles/ParticleCollision.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Utilities/ParticleCollisionCache.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Physics2DInterface.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
bool SimulatesInWorld(const ParticleUpdateContext& context) { return context.settings->moveWithTransform == 1; }

Vector3f Position(const ParticleStore& s, size_t i) { return Vector3f(s.positionX[i], s.positionY[i], s.positionZ[i]); }
Vector3f Velocity(const ParticleStore& s, size_t i) { return Vector3f(s.velocityX[i], s.velocityY[i], s.velocityZ[i]); }
Vector3f AnimatedVelocity(const ParticleStore& s, size_t i)
{
    return Vector3f(s.animatedVelocityX[i], s.animatedVelocityY[i], s.animatedVelocityZ[i]);
}

float CollisionSize(const ParticleStore& s, size_t i)
{
    return s.has3DSize ? std::max(s.sizeX[i], std::max(s.sizeY[i], s.sizeZ[i])) : s.sizeX[i];
}

// The rotation of a matrix without its scale (for normals coming back from world space).
void RotationAxes(const Matrix4x4f& m, Vector3f axes[3])
{
    const Vector3f c0(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
    const Vector3f c1(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
    const float l0 = Magnitude(c0);
    const Vector3f x = l0 > 1e-30f ? c0 / l0 : Vector3f(1, 0, 0);
    const Vector3f y0 = c1 - x * Dot(x, c1);
    const float l1 = Magnitude(y0);
    if (!(l0 > 1e-30f) || !(l1 > 1e-30f))
    {
        axes[0] = Vector3f(1, 0, 0);
        axes[1] = Vector3f(0, 1, 0);
        axes[2] = Vector3f(0, 0, 1);
        return;
    }
    axes[0] = x;
    axes[1] = y0 / l1;
    axes[2] = Cross(axes[0], axes[1]);
}

struct StepParameters
{
    CollisionModule* module;
    ParticleCollisionCache* cache;  // world collision at Medium or Low only
    float radiusFactor;
    float voxelSize;
    float dt;
};

float LookAhead(const StepParameters& sp) { return 4.0f * sp.voxelSize; }

// The rays of particles start..end in world space as packets of four; the free entries of the
// last packet copy its first ray with the index `end`, which the queries skip.
// With a list, the rays of the listed particles instead (start 0, end the list's length), the free
// entries carrying `skip`.
void BuildRays(const ParticleUpdateContext& context, const StepParameters& sp, size_t start, size_t end,
               dynamic_array<ParticleCollisionPacket>& packets, const int32_t* list = nullptr, size_t skip = 0)
{
    const ParticleStore& store = context.system->GetStore();
    const bool toWorld = !SimulatesInWorld(context);
    const Matrix4x4f& localToWorld = context.playback->localToWorld;
    const size_t n = end - start;
    packets.resize_uninitialized((n + 3) / 4);
    for (size_t k = 0; k < n; ++k)
    {
        const size_t i = list != nullptr ? static_cast<size_t>(list[k]) : start + k;
        const Vector3f p = Position(store, i);
        const Vector3f a = p - (Velocity(store, i) + AnimatedVelocity(store, i)) * sp.dt;
        Vector3f e = p;
        if (sp.cache != nullptr)
        {
            // Cached qualities look a fixed length ahead; a resting particle casts a zero-length ray.
            const Vector3f d = p - a;
            const float q = SqrMagnitude(d);
            e = q > 0.00001f ? a + d * (LookAhead(sp) / std::sqrt(q)) : a;
        }
        Vector3f from = a;
        if (toWorld)
        {
            from = localToWorld.MultiplyPoint3(a);
            e = localToWorld.MultiplyPoint3(e);
        }
        ParticleCollisionPacket& packet = packets[k / 4];
        const size_t lane = k % 4;
        packet.index[lane] = static_cast<int32_t>(i);
        packet.startX[lane] = from.x;
        packet.startY[lane] = from.y;
        packet.startZ[lane] = from.z;
        packet.endX[lane] = e.x;
        packet.endY[lane] = e.y;
        packet.endZ[lane] = e.z;
        packet.radius[lane] = CollisionSize(store, i) * sp.radiusFactor;
    }
    if (n % 4 != 0)
    {
        ParticleCollisionPacket& last = packets[n / 4];
        for (size_t lane = n % 4; lane < 4; ++lane)
        {
            last.index[lane] = static_cast<int32_t>(list != nullptr ? skip : end);
            last.startX[lane] = last.startX[0];
            last.startY[lane] = last.startY[0];
            last.startZ[lane] = last.startZ[0];
            last.endX[lane] = last.endX[0];
            last.endY[lane] = last.endY[0];
            last.endZ[lane] = last.endZ[0];
            last.radius[lane] = last.radius[0];
        }
    }
}

// A hit found in world space into the simulation space (and into the cache).
void AddWorldHit(const ParticleUpdateContext& context, const StepParameters& sp, int32_t index, const Vector3f& start,
                 const Vector3f& direction, Vector3f normal, Vector3f point, int32_t colliderID, int32_t bodyID,
                 dynamic_array<ParticleCollisionHit>& hits)
{
    // The cell keeps the plane under the axis a particle must travel along to meet it (against its
    // world normal), not the axis of the ray that found it: a particle sliding along the floor
    // towards a wall finds the floor under -y and the wall under +z, instead of one overwriting the
    // other in its +z entry. A degenerate normal keeps the ray's axis.
    const Vector3f against = SqrMagnitude(normal) > 0.0f ? -normal : direction;
    const Vector3f worldPoint = point;
    if (!SimulatesInWorld(context))
    {
        const Matrix4x4f& worldToLocal = context.playback->worldToLocal;
        point = worldToLocal.MultiplyPoint3(point);
        Vector3f axes[3];
        RotationAxes(worldToLocal, axes);
        normal = axes[0] * normal.x + axes[1] * normal.y + axes[2] * normal.z;
    }
    if (sp.cache != nullptr)
    {
        // The plane is also lent to the cell it was met in and the cells beside that one, so a
        // cell no window has cast from yet (a budget one frame in five, particles thrown wide)
        // still finds the floor its neighbours found. Lent first: the cell's own hit then
        // replaces what was lent to it.
        sp.cache->StoreNearby(worldPoint, against, point, normal, colliderID, bodyID, sp.voxelSize);
        sp.cache->Store(start, against, point, normal, colliderID, bodyID, sp.voxelSize);
    }
    hits.push_back(ParticleCollisionHit{index, start, direction, normal, point, colliderID, bodyID});
}

// Appends the cached planes of particles from..end; lists in `behind` the particles that start a
// step behind a plane kept for their cell and axis (by more than a hundredth of their radius) (a cell four voxels tall keeps the top of a low
// wall above the floor next to it), whose planes the cache cannot answer.
void QueryCache(const ParticleUpdateContext& context, const StepParameters& sp, size_t from, size_t end,
                dynamic_array<ParticleCollisionHit>& hits, dynamic_array<int32_t>* behind = nullptr)
{
    const ParticleStore& store = context.system->GetStore();
    const bool toWorld = !SimulatesInWorld(context);
    const Matrix4x4f& localToWorld = context.playback->localToWorld;
    for (size_t i = from; i < end; ++i)
    {
        Vector3f p = Position(store, i);
        Vector3f a = p - (Velocity(store, i) + AnimatedVelocity(store, i)) * sp.dt;
        const Vector3f simulationStart = a;
        if (toWorld)
        {
            p = localToWorld.MultiplyPoint3(p);
            a = localToWorld.MultiplyPoint3(a);
        }
        // Every plane of the cell on an axis the particle moves along, the dominant axis's first
        // (applied last); the response keeps only those the step's path crosses from the front,
        // tested after the particle's other planes have turned it (a floor's response can bring
        // the wall ahead into this step's path).
        ParticleCollisionCache::Record found[3];
        const int n = sp.cache->FindAlongMotion(a, p - a, sp.voxelSize, found);
        bool answered = true;
        const float radius = CollisionSize(store, i) * sp.radiusFactor;
        for (int k = 0; k < n; ++k)
        {
            hits.push_back(ParticleCollisionHit{static_cast<int32_t>(i), a, p - a, found[k].normal, found[k].point,
                                                found[k].wordA, found[k].wordB});
            answered = answered && Dot(found[k].normal, simulationStart - found[k].point) >= -0.01f * radius;
        }
        if (!answered && behind != nullptr)
            behind->push_back(static_cast<int32_t>(i));
    }
}

// Asks the physics for the rays of packets and keeps the records of particles start..end (the
// query skips indices from end on).
void QueryWorld(ParticleUpdateContext& context, const StepParameters& sp, IRaycast* raycast, IPhysics2D* physics2D,
                const dynamic_array<ParticleCollisionPacket>& packets, size_t start, size_t end,
                dynamic_array<ParticleCollisionHit>& hits)
{
    const CollisionModule& module = *sp.module;
    const uint32_t mask = module.collidesWith.m_Bits;
    if (raycast != nullptr)
    {
        std::vector<ParticleCollisionRecord> records;
        // Dynamic colliders only at High: the cache would keep the planes of moving bodies.
        const bool includeDynamic = sp.cache == nullptr && module.collidesWithDynamic;
        raycast->BatchParticleCollision(packets.data(), packets.size(), end, records, mask, includeDynamic,
                                        module.maxCollisionShapes, 0, module.interiorCollisions);
        for (const ParticleCollisionRecord& r : records)
            if (r.particleIndex >= static_cast<int32_t>(start) && r.particleIndex < static_cast<int32_t>(end))
                AddWorldHit(context, sp, r.particleIndex, r.start, r.direction, r.normal, r.center, r.colliderID,
                            r.rigidbodyID, hits);
    }
    else
    {
        static_assert(sizeof(ParticleBlock2D) == sizeof(ParticleCollisionPacket), "the 2D block is the packet");
        dynamic_array<ParticleBlock2D> blocks(MemLabel::TempJobAlloc);
        blocks.resize_uninitialized(packets.size());
        for (size_t k = 0; k < packets.size(); ++k)
        {
            const ParticleCollisionPacket& from4 = packets[k];
            ParticleBlock2D& to = blocks[k];
            std::copy_n(from4.index, 4, to.index);
            std::copy_n(from4.startX, 4, to.previousX);
            std::copy_n(from4.startY, 4, to.previousY);
            std::copy_n(from4.startZ, 4, to.previousZ);
            std::copy_n(from4.endX, 4, to.currentX);
            std::copy_n(from4.endY, 4, to.currentY);
            std::copy_n(from4.endZ, 4, to.currentZ);
            std::copy_n(from4.radius, 4, to.radius);
        }
        std::vector<ParticleCollision2D> records;
        physics2D->IntersectParticles(blocks.data(), blocks.size(), static_cast<uint32_t>(end), records,
                                      static_cast<int32_t>(mask), module.maxCollisionShapes);
        for (const ParticleCollision2D& r : records)
            if (r.particleIndex >= static_cast<int32_t>(start) && r.particleIndex < static_cast<int32_t>(end))
                AddWorldHit(context, sp, r.particleIndex, r.start, r.direction, r.normal,
                            Vector3f(r.contact.x, r.contact.y, r.contactZ), r.colliderID, r.bodyID, hits);
    }
}

void CastRays(ParticleUpdateContext& context, const StepParameters& sp, size_t from,
              dynamic_array<ParticleCollisionHit>& hits)
{
    const CollisionModule& module = *sp.module;
    ParticleSystemPlayback& p = *context.playback;
    const size_t count = context.system->GetStore().GetCount();
    size_t start = from, end = count;
    uint64_t fallbackAllowance = 0;
    if (sp.cache != nullptr)
    {
        // The window within the budget; the cursor sweeps over the particles and wraps.
        const size_t cursor = static_cast<size_t>(std::max(p.collisionRaycastCursor, 0));
        start = cursor >= count ? from : std::max(from, cursor);
        // The rays cast outside the last windows come off this one.
        const uint64_t debt = std::min(p.collisionRaycastDebt, p.collisionBudget);
        p.collisionRaycastDebt -= debt;
        fallbackAllowance = p.collisionBudget;
        const uint64_t budget = p.collisionBudget - debt;
        end = static_cast<size_t>(std::min<uint64_t>(count, start + budget));
        p.collisionRaycastCursor = static_cast<int32_t>(std::min<uint64_t>(start + budget, INT32_MAX));
        const uint64_t left = budget - (end - start);
        p.collisionBudget = left > 0 ? (left + 3) & ~uint64_t(3) : 0;
    }
    const bool is2D = module.collisionMode == 1;
    IRaycast* raycast = is2D ? nullptr : GetRaycastInterface();
    IPhysics2D* physics2D = is2D ? GetIPhysics2D() : nullptr;
    if (start < end && module.maxCollisionShapes > 0 && (raycast != nullptr || physics2D != nullptr))
    {
        dynamic_array<ParticleCollisionPacket> packets(MemLabel::TempJobAlloc);
        BuildRays(context, sp, start, end, packets);
        QueryWorld(context, sp, raycast, physics2D, packets, start, end, hits);
    }
    if (sp.cache != nullptr)
    {
        dynamic_array<int32_t> behind(MemLabel::TempJobAlloc);
        QueryCache(context, sp, from, std::max(from, std::min(start, count)), hits, &behind);
        QueryCache(context, sp, std::max(end, from), count, hits, &behind);
        // The window's own particles too: a look-ahead ray answers only its nearest plane (the
        // floor a sliding particle touches), and the cell's other planes (the wall ahead) must
        // still turn it in this step.
        QueryCache(context, sp, std::max(from, std::min(start, count)), std::max(end, from), hits);
        // A particle behind its cell's plane casts a ray of its own in this step, within this
        // step's budget again; the next windows pay for them.
        if (behind.size() > fallbackAllowance)
            behind.resize_uninitialized(static_cast<size_t>(fallbackAllowance));
        if (!behind.empty() && module.maxCollisionShapes > 0 && (raycast != nullptr || physics2D != nullptr))
        {
            p.collisionRaycastDebt += behind.size();
            // In runs of neighbouring particles: one query gathers the colliders of the box around
            // all its rays, and the box around scattered particles holds every collider.
            constexpr size_t kRun = 64;
            dynamic_array<ParticleCollisionPacket> packets(MemLabel::TempJobAlloc);
            for (size_t first = 0; first < behind.size(); first += kRun)
            {
                const size_t n = std::min(kRun, behind.size() - first);
                BuildRays(context, sp, 0, n, packets, behind.data() + first, count);
                QueryWorld(context, sp, raycast, physics2D, packets, 0, count, hits);
            }
        }
    }
}

// Reflects o about the plane of n and applies the dampen and bounce factors:
// x' = (1 - dampen) (x_t - bounce x_n).
inline Vector3f Respond(const Vector3f& o, const Vector3f& n, float dampenFactor, float bounceFactor)
{
    Vector3f w = o - n * (2.0f * Dot(o, n));
    w = w * dampenFactor;
    return w - n * (bounceFactor * Dot(n, w));
}

void ApplyCollisions(ParticleUpdateContext& context, const StepParameters& sp,
                     const dynamic_array<ParticleCollisionHit>& hits)
{
    CollisionModule& module = *sp.module;
    ParticleStore& store = context.system->GetStore();
    const size_t count = store.GetCount();
    const size_t n = hits.size();
    const size_t padded = (n + 3) & ~size_t(3);
    dynamic_array<float> factors(MemLabel::TempJobAlloc);
    factors.resize_uninitialized(padded * 3);
    float* bounceFactor = factors.data();
    float* lossFactor = bounceFactor + padded;
    float* dampenFactor = lossFactor + padded;
    const float times[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (size_t k = 0; k < padded; k += 4)
    {
        float r[4];
        module.random.GetFloat(r);
        module.bounce.EvaluateFour(times, r, bounceFactor + k);
        module.random.GetFloat(r);
        module.energyLossOnCollision.EvaluateFour(times, r, lossFactor + k);
        module.random.GetFloat(r);
        module.dampen.EvaluateFour(times, r, dampenFactor + k);
        for (size_t j = k; j < k + 4; ++j)
        {
            bounceFactor[j] = 1.0f - bounceFactor[j];
            dampenFactor[j] = 1.0f - dampenFactor[j];
        }
    }
    const float minKill2 = module.minKillSpeed * module.minKillSpeed;
    const float maxKill2 = module.maxKillSpeed * module.maxKillSpeed;
    const bool local = !SimulatesInWorld(context);
    const Matrix4x4f& localToWorld = context.playback->localToWorld;
    for (size_t k = n; k-- > 0;)
    {
        const ParticleCollisionHit& hit = hits[k];
        const size_t i = static_cast<size_t>(hit.index);
        VEXRA_ASSERT(i < count);
        const Vector3f& nrm = hit.normal;
        const Vector3f p = Position(store, i);
        const Vector3f a = AnimatedVelocity(store, i);
        const Vector3f v = Velocity(store, i) + a;
        Vector3f h = hit.point;
        if (sp.cache != nullptr)
        {
            // A cached plane may lie far from this particle: respond only where the step's path
            // crosses it from the front.
            const Vector3f m = v * sp.dt;
            const float s = Dot(nrm, m);
            if (s >= 0.0f || std::fabs(s) < 1.1920929e-07f)
                continue;
            const float f = -(Dot(nrm, p - m) - Dot(nrm, h)) / s;
            if (f < 0.0f || f > 1.0f)
                continue;
            h = p - m + m * f;
        }
        float& age = store.agePercent[i];
        age += lossFactor[k] * 100.0f;
        const float speed2 = SqrMagnitude(v);
        if (age > 100.0f || speed2 < minKill2 || speed2 > maxKill2)
            age = ParticleSystem::kMaxAgePercent;
        const Vector3f position = h + Respond(p - h, nrm, dampenFactor[k], bounceFactor[k]);
        const Vector3f velocity = Respond(v, nrm, dampenFactor[k], bounceFactor[k]) - a;
        store.positionX[i] = position.x;
        store.positionY[i] = position.y;
        store.positionZ[i] = position.z;
        store.velocityX[i] = velocity.x;
        store.velocityY[i] = velocity.y;
        store.velocityZ[i] = velocity.z;
        if (context.collisionCount > 0)
            ParticleSystem::EmitSubEmitterCollisions(context, i);
        if (store.recordCollisionEvents && hit.colliderID != 0)
        {
            Vector3f worldPoint = h, worldNormal = nrm, worldVelocity = v;
            if (local)
            {
                worldPoint = localToWorld.MultiplyPoint3(h);
                worldNormal = localToWorld.MultiplyVector3(nrm);
                worldVelocity = localToWorld.MultiplyVector3(v);
            }
            ParticleCollisionEvent event;
            event.intersection[0] = worldPoint.x;
            event.intersection[1] = worldPoint.y;
            event.intersection[2] = worldPoint.z;
            event.normal[0] = worldNormal.x;
            event.normal[1] = worldNormal.y;
            event.normal[2] = worldNormal.z;
            event.velocity[0] = worldVelocity.x;
            event.velocity[1] = worldVelocity.y;
            event.velocity[2] = worldVelocity.z;
            event.colliderInstanceID = hit.colliderID;
            event.componentInstanceID = hit.bodyID;
            store.collisionEvents.push_back(event);
        }
    }
    // Spawning into children never changes this system's particles.
    VEXRA_ASSERT(store.GetCount() == count);
}
}  // namespace

void PrepareCollisionPlanes(ParticleSystem& system, ParticleUpdateContext& context)
{
    context.collisionPlanes.clear();
    CollisionModule& module = system.GetModules().collision;
    if (!module.enabled)
        return;
    if (module.type == 1 && module.quality >= 1)
        module.cache.GetOrCreate();
    if (module.type != 0)
        return;
    for (const PPtr<Transform>& reference : module.planes)
    {
        const Transform* transform = reference.GetIfLoaded();
        if (transform == nullptr)
            continue;
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        Vector3f normal = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
        float distance = -Dot(normal, position);
        const float length = Magnitude(normal);
        normal = normal / length;
        distance /= length;
        context.collisionPlanes.push_back(ParticleCollisionPlane{normal, distance, transform->GetInstanceID()});
    }
}

void CollisionPlanesToSimulationSpace(ParticleUpdateContext& context)
{
    const CollisionModule& module = context.system->GetModules().collision;
    if (module.type != 0 || SimulatesInWorld(context))
        return;
    const Matrix4x4f& m = context.playback->worldToLocal;
    for (ParticleCollisionPlane& plane : context.collisionPlanes)
    {
        Vector3f n = m.MultiplyVector3(plane.normal);
        const Vector3f q = m.MultiplyPoint3(plane.normal * -plane.distance);
        const float length = Magnitude(n);
        n = length > 0.00001f ? n / length : Vector3f(0, 0, 1);
        float d = -Dot(n, q);
        const float again = Magnitude(n);
        plane.normal = n / again;
        plane.distance = d / again;
    }
}

namespace
{
// The record of particle i against the plane (collides: within its radius and not moving along it).
void AddPlaneHit(const ParticleStore& store, size_t i, const ParticleCollisionPlane& plane, float r,
                 dynamic_array<ParticleCollisionHit>& out)
{
    const Vector3f p = Position(store, i);
    const Vector3f v = Velocity(store, i) + AnimatedVelocity(store, i);
    const float dist = Dot(plane.normal, p) + plane.distance;
    const float vn = Dot(plane.normal, v);
    out.push_back(ParticleCollisionHit{static_cast<int32_t>(i), p, v, plane.normal, p + v * (-(dist - r) / vn), plane.id,
                                       plane.id});
}

void CollideOneWithPlanes(const ParticleStore& store, const ParticleCollisionPlane* planes, size_t planeCount, size_t i,
                          float radiusFactor, dynamic_array<ParticleCollisionHit>& out)
{
    const Vector3f p = Position(store, i);
    const Vector3f v = Velocity(store, i) + AnimatedVelocity(store, i);
    const float r = CollisionSize(store, i) * radiusFactor;
    for (size_t k = 0; k < planeCount; ++k)
    {
        const ParticleCollisionPlane& plane = planes[k];
        if (Dot(plane.normal, p) + plane.distance > r || Dot(plane.normal, v) == 0.0f)
            continue;
        AddPlaneHit(store, i, plane, r, out);
        return;
    }
}
}  // namespace

void CollideParticlesWithPlanes(const ParticleStore& store, const ParticleCollisionPlane* planes, size_t planeCount,
                                size_t from, float radiusFactor, dynamic_array<ParticleCollisionHit>& out)
{
    const size_t count = store.GetCount();
    size_t i = from;
#if defined(__SSE2__)
    // Four particles at a time from the first whole group (the arrays hold whole groups of four):
    // each plane tested for the lanes that have not collided yet, the first plane kept per lane.
    if (!store.has3DSize && planeCount > 0)
    {
        for (; i < count && (i & 3) != 0; ++i)
            CollideOneWithPlanes(store, planes, planeCount, i, radiusFactor, out);
        const __m128 factor = _mm_set1_ps(radiusFactor);
        const __m128 zero = _mm_setzero_ps();
        const __m128 laneIndex = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
        for (; i < count; i += 4)
        {
            const __m128 px = _mm_load_ps(store.positionX.data() + i);
            const __m128 py = _mm_load_ps(store.positionY.data() + i);
            const __m128 pz = _mm_load_ps(store.positionZ.data() + i);
            const __m128 vx = _mm_add_ps(_mm_load_ps(store.velocityX.data() + i), _mm_load_ps(store.animatedVelocityX.data() + i));
            const __m128 vy = _mm_add_ps(_mm_load_ps(store.velocityY.data() + i), _mm_load_ps(store.animatedVelocityY.data() + i));
            const __m128 vz = _mm_add_ps(_mm_load_ps(store.velocityZ.data() + i), _mm_load_ps(store.animatedVelocityZ.data() + i));
            const __m128 r = _mm_mul_ps(_mm_load_ps(store.sizeX.data() + i), factor);
            // Lanes past the count never collide.
            __m128 open = _mm_cmplt_ps(laneIndex, _mm_set1_ps(static_cast<float>(count - i)));
            int32_t first[4] = {-1, -1, -1, -1};
            for (size_t k = 0; k < planeCount && _mm_movemask_ps(open) != 0; ++k)
            {
                const ParticleCollisionPlane& plane = planes[k];
                const __m128 nx = _mm_set1_ps(plane.normal.x), ny = _mm_set1_ps(plane.normal.y), nz = _mm_set1_ps(plane.normal.z);
                const __m128 dist = _mm_add_ps(
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, px), _mm_mul_ps(ny, py)), _mm_mul_ps(nz, pz)), _mm_set1_ps(plane.distance));
                const __m128 vn = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, vx), _mm_mul_ps(ny, vy)), _mm_mul_ps(nz, vz));
                const __m128 hit = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(dist, r), _mm_cmpneq_ps(vn, zero)), open);
                const int lanes = _mm_movemask_ps(hit);
                if (lanes == 0)
                    continue;
                for (int l = 0; l < 4; ++l)
                    if ((lanes >> l) & 1)
                        first[l] = static_cast<int32_t>(k);
                open = _mm_andnot_ps(hit, open);
            }
            for (int l = 0; l < 4; ++l)
                if (first[l] >= 0)
                    AddPlaneHit(store, i + l, planes[first[l]], store.sizeX[i + l] * radiusFactor, out);
        }
        return;
    }
#endif
    for (; i < count; ++i)
        CollideOneWithPlanes(store, planes, planeCount, i, radiusFactor, out);
}

namespace
{
#if defined(__SSE2__)
inline __m128 Dot3(__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
}

// Plane collision in one pass, four particles at a time, for the common case: constant response
// curves, no collision children, no events, one size per particle. The same first-plane test and
// response as the record path, lane by lane under masks; the module's generator advances as the
// record path's draws would (three per group of four records). Answers the number of collisions.
size_t CollidePlanesFourWide(ParticleUpdateContext& context, const CollisionModule& module, size_t from,
                             float radiusFactor)
{
    ParticleStore& store = context.system->GetStore();
    const ParticleCollisionPlane* planes = context.collisionPlanes.data();
    const size_t count = store.GetCount();
    const __m128 bounce = _mm_set1_ps(1.0f - module.bounce.scalar);
    const __m128 dampen = _mm_set1_ps(1.0f - module.dampen.scalar);
    const __m128 loss = _mm_set1_ps(module.energyLossOnCollision.scalar * 100.0f);
    const __m128 minKill2 = _mm_set1_ps(module.minKillSpeed * module.minKillSpeed);
    const __m128 maxKill2 = _mm_set1_ps(module.maxKillSpeed * module.maxKillSpeed);
    const __m128 hundred = _mm_set1_ps(100.0f), dead = _mm_set1_ps(ParticleSystem::kMaxAgePercent);
    const __m128 two = _mm_set1_ps(2.0f), zero = _mm_setzero_ps(), factor = _mm_set1_ps(radiusFactor);
    const __m128 laneIndex = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    // The planes' normals and distances in all four lanes, once per call.
    __m128 planeX[CollisionModule::kPlaneCount], planeY[CollisionModule::kPlaneCount],
        planeZ[CollisionModule::kPlaneCount], planeD[CollisionModule::kPlaneCount];
    const size_t planeCount = std::min<size_t>(context.collisionPlanes.size(), CollisionModule::kPlaneCount);
    for (size_t k = 0; k < planeCount; ++k)
    {
        planeX[k] = _mm_set1_ps(planes[k].normal.x);
        planeY[k] = _mm_set1_ps(planes[k].normal.y);
        planeZ[k] = _mm_set1_ps(planes[k].normal.z);
        planeD[k] = _mm_set1_ps(planes[k].distance);
    }
    size_t hits = 0;
    for (size_t i = from & ~size_t(3); i < count; i += 4)
    {
        float* px_ = store.positionX.data() + i;
        float* py_ = store.positionY.data() + i;
        float* pz_ = store.positionZ.data() + i;
        const __m128 px = _mm_load_ps(px_), py = _mm_load_ps(py_), pz = _mm_load_ps(pz_);
        const __m128 r = _mm_mul_ps(_mm_load_ps(store.sizeX.data() + i), factor);
        // Lanes before from or past the count never collide.
        const float first = static_cast<float>(i < from ? from - i : 0);
        __m128 open = _mm_and_ps(_mm_cmplt_ps(laneIndex, _mm_set1_ps(static_cast<float>(count - i))),
                                 _mm_cmpge_ps(laneIndex, _mm_set1_ps(first)));
        // The distances first: a group within no plane's reach reads no velocity.
        __m128 distances[CollisionModule::kPlaneCount];
        __m128 reached = zero;
        for (size_t k = 0; k < planeCount; ++k)
        {
            distances[k] = _mm_add_ps(Dot3(planeX[k], planeY[k], planeZ[k], px, py, pz), planeD[k]);
            reached = _mm_or_ps(reached, _mm_cmple_ps(distances[k], r));
        }
        if (_mm_movemask_ps(_mm_and_ps(reached, open)) == 0)
            continue;
        float* vx_ = store.velocityX.data() + i;
        float* vy_ = store.velocityY.data() + i;
        float* vz_ = store.velocityZ.data() + i;
        const __m128 ax = _mm_load_ps(store.animatedVelocityX.data() + i);
        const __m128 ay = _mm_load_ps(store.animatedVelocityY.data() + i);
        const __m128 az = _mm_load_ps(store.animatedVelocityZ.data() + i);
        const __m128 sx = _mm_load_ps(vx_), sy = _mm_load_ps(vy_), sz = _mm_load_ps(vz_);
        const __m128 vx = _mm_add_ps(sx, ax), vy = _mm_add_ps(sy, ay), vz = _mm_add_ps(sz, az);
        __m128 nx = zero, ny = zero, nz = zero, dist = zero, vn = zero;
        for (size_t k = 0; k < planeCount && _mm_movemask_ps(open) != 0; ++k)
        {
            const __m128 kx = planeX[k], ky = planeY[k], kz = planeZ[k];
            const __m128 d = distances[k];
            const __m128 hit0 = _mm_and_ps(_mm_cmple_ps(d, r), open);
            if (_mm_movemask_ps(hit0) == 0)
                continue;
            const __m128 n = Dot3(kx, ky, kz, vx, vy, vz);
            const __m128 hit = _mm_and_ps(hit0, _mm_cmpneq_ps(n, zero));
            if (_mm_movemask_ps(hit) == 0)
                continue;
            nx = _mm_or_ps(nx, _mm_and_ps(hit, kx));
            ny = _mm_or_ps(ny, _mm_and_ps(hit, ky));
            nz = _mm_or_ps(nz, _mm_and_ps(hit, kz));
            dist = _mm_or_ps(dist, _mm_and_ps(hit, d));
            vn = _mm_or_ps(vn, _mm_and_ps(hit, n));
            open = _mm_andnot_ps(hit, open);
        }
        const __m128 hit = _mm_cmpneq_ps(vn, zero);
        const int lanes = _mm_movemask_ps(hit);
        if (lanes == 0)
            continue;
        hits += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(lanes)));
        // Contact centre back along the path, then the reflected offset and velocity.
        const __m128 t = _mm_div_ps(_mm_sub_ps(r, dist), _mm_or_ps(vn, _mm_andnot_ps(hit, _mm_set1_ps(1.0f))));
        const __m128 hx = _mm_add_ps(px, _mm_mul_ps(vx, t)), hy = _mm_add_ps(py, _mm_mul_ps(vy, t)),
                     hz = _mm_add_ps(pz, _mm_mul_ps(vz, t));
        const auto respond = [&](__m128 x, __m128 y, __m128 z, __m128& ox, __m128& oy, __m128& oz) {
            const __m128 s = _mm_mul_ps(two, Dot3(x, y, z, nx, ny, nz));
            x = _mm_mul_ps(_mm_sub_ps(x, _mm_mul_ps(nx, s)), dampen);
            y = _mm_mul_ps(_mm_sub_ps(y, _mm_mul_ps(ny, s)), dampen);
            z = _mm_mul_ps(_mm_sub_ps(z, _mm_mul_ps(nz, s)), dampen);
            const __m128 b = _mm_mul_ps(bounce, Dot3(nx, ny, nz, x, y, z));
            ox = _mm_sub_ps(x, _mm_mul_ps(nx, b));
            oy = _mm_sub_ps(y, _mm_mul_ps(ny, b));
            oz = _mm_sub_ps(z, _mm_mul_ps(nz, b));
        };
        __m128 ox, oy, oz, wx, wy, wz;
        respond(_mm_sub_ps(px, hx), _mm_sub_ps(py, hy), _mm_sub_ps(pz, hz), ox, oy, oz);
        respond(vx, vy, vz, wx, wy, wz);
        const auto select = [&](__m128 on, __m128 off) { return _mm_or_ps(_mm_and_ps(hit, on), _mm_andnot_ps(hit, off)); };
        _mm_store_ps(px_, select(_mm_add_ps(hx, ox), px));
        _mm_store_ps(py_, select(_mm_add_ps(hy, oy), py));
        _mm_store_ps(pz_, select(_mm_add_ps(hz, oz), pz));
        _mm_store_ps(vx_, select(_mm_sub_ps(wx, ax), sx));
        _mm_store_ps(vy_, select(_mm_sub_ps(wy, ay), sy));
        _mm_store_ps(vz_, select(_mm_sub_ps(wz, az), sz));
        float* age_ = store.agePercent.data() + i;
        const __m128 age = _mm_add_ps(_mm_load_ps(age_), loss);
        const __m128 speed2 = Dot3(vx, vy, vz, vx, vy, vz);
        const __m128 killed = _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(age, hundred), _mm_cmplt_ps(speed2, minKill2)),
                                        _mm_cmpgt_ps(speed2, maxKill2));
        const __m128 aged = _mm_or_ps(_mm_and_ps(killed, dead), _mm_andnot_ps(killed, age));
        _mm_store_ps(age_, select(aged, _mm_load_ps(age_)));
    }
    return hits;
}
#endif

// Whether the four-wide plane path gives the record path's result for this step.
bool TakesFourWidePlanePath(const ParticleUpdateContext& context, const CollisionModule& module)
{
#if defined(__SSE2__)
    const ParticleStore& store = context.system->GetStore();
    return GetParticleSpecialisedLoops() && module.type == 0 && !store.has3DSize && !store.recordCollisionEvents &&
           context.collisionCount == 0 && module.bounce.GetMode() == kMinMaxConstant &&
           module.dampen.GetMode() == kMinMaxConstant && module.energyLossOnCollision.GetMode() == kMinMaxConstant;
#else
    (void)context;
    (void)module;
    return false;
#endif
}
}  // namespace

void UpdateParticleCollisions(ParticleUpdateContext& context, size_t from, float dt)
{
    ParticleSystem& system = *context.system;
    ParticleStore& store = system.GetStore();
    CollisionModule& module = system.GetModules().collision;
    const size_t count = store.GetCount();
    if (from >= count)
        return;
    store.SetCollisionEventsEnabled(module.collisionMessages);
    StepParameters sp;
    sp.module = &module;
    sp.cache = module.type == 1 && module.quality >= 1 ? &module.cache.GetOrCreate() : nullptr;
    sp.radiusFactor = module.radiusScale * 0.5f;
    // A script may store any voxel size; the cache divides by it.
    sp.voxelSize = module.voxelSize >= CollisionModule::kMinVoxelSize ? module.voxelSize : CollisionModule::kMinVoxelSize;
    sp.dt = dt;
#if defined(__SSE2__)
    if (TakesFourWidePlanePath(context, module))
    {
        const size_t hits = CollidePlanesFourWide(context, module, from, sp.radiusFactor);
        // The record path draws three numbers per group of four records.
        for (size_t k = 0; k < (hits + 3) / 4 * 3; ++k)
        {
            uint32_t skipped[4];
            module.random.Get(skipped);
        }
        return;
    }
#endif
    // The records of a step in a per-thread array kept between steps (no allocation once grown);
    // a collision child's spawn runs its own stage inside this one, one level deeper.
    struct Scratch
    {
        dynamic_array<ParticleCollisionHit> hits{MemLabel::Particles};
    };
    constexpr int kScratchLevels = 4;
    thread_local Scratch scratch[kScratchLevels];
    thread_local int depth = 0;
    dynamic_array<ParticleCollisionHit> own(MemLabel::TempJobAlloc);
    dynamic_array<ParticleCollisionHit>& hits = depth < kScratchLevels ? scratch[depth].hits : own;
    hits.clear();
    hits.reserve(std::min<size_t>(32, count));
    struct Level
    {
        int& depth;
        explicit Level(int& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(depth);
    if (module.type == 0)
        CollideParticlesWithPlanes(store, context.collisionPlanes.data(), context.collisionPlanes.size(), from,
                                   sp.radiusFactor, hits);
    else
        CastRays(context, sp, from, hits);
    if (hits.empty())
        return;
    ApplyCollisions(context, sp, hits);
    if (store.recordCollisionEvents)
        std::sort(store.collisionEvents.begin(), store.collisionEvents.end(),
                  [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
                      return a.componentInstanceID < b.componentInstanceID;
                  });
}

void SendParticleCollisionMessages(ParticleSystem& system)
{
    // Each delivery may destroy objects or change the events: the list is copied and every object
    // looked up again before each send.
    const dynamic_array<ParticleCollisionEvent>& events = system.GetStore().collisionEvents;
    if (events.empty())
        return;
    std::vector<int32_t> bodies;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].componentInstanceID != 0 && (bodies.empty() || bodies.back() != events[i].componentInstanceID))
            bodies.push_back(events[i].componentInstanceID);
    const int32_t systemID = system.GetInstanceID();
    for (int32_t body : bodies)
    {
        const auto resolve = [](int32_t id) -> GameObject* {
            const Vexra::Component* component = dynamic_cast<const Vexra::Component*>(Object::IDToPointer(id));
            return component != nullptr ? component->GetGameObjectPtr() : nullptr;
        };
        GameObject* own = resolve(systemID);
        GameObject* other = resolve(body);
        if (own == nullptr || other == nullptr)
            continue;
        MessageData toSystem;
        toSystem.SetObject(other, kOnParticleCollision.parameterType);
        own->SendMessage(kOnParticleCollision, toSystem);
        own = resolve(systemID);
        other = resolve(body);
        if (own == nullptr || other == nullptr)
            continue;
        MessageData toOther;
        toOther.SetObject(own, kOnParticleCollision.parameterType);
        other->SendMessage(kOnParticleCollision, toOther);
    }
}
