#pragma once
// Particle trails: every particle with stored trail points becomes a camera-facing ribbon through
// its current position and its points (newest first), written as one triangle strip of 24-byte
// vertices (position, colour, u, v) whose consecutive trails are joined by degenerate triangles.
// Width and colour follow the trail module's curves over the trail and its colour over the
// particle's life; gradients and curves are evaluated four points at a time.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Graphics/LineStripGeometry.h"

class ParticleStore;
struct ParticleSystemModules;

// One renderer's trail job (the render preparation fills it and holds the store for it).
struct ParticleTrailJob
{
    ParticleStore* store = nullptr;
    const ParticleSystemModules* modules = nullptr;
    Matrix4x4f pointsToViewMatrix = Matrix4x4f::identity;  // trail points to view space
    Matrix4x4f viewToOutputMatrix = Matrix4x4f::identity;  // view space to the output (world) space
    Matrix4x4f localToWorldMatrix = Matrix4x4f::identity;  // the system's transform
    Vector3f systemScale = Vector3f(1, 1, 1);
    bool sizeAffectsWidth = true;
    bool inheritParticleColor = true;
    bool meshRenderMode = false;
    bool worldSpaceTrails = false;  // trails kept in the world while the system simulates locally
};

// The salts of the trail's random values (added to the particle's seed, wrapping).
constexpr uint32_t kTrailLifetimeColorSalt = 1494990940u;
constexpr uint32_t kTrailColorSalt = 1827843104u;
constexpr uint32_t kTrailWidthSalt = static_cast<uint32_t>(-19123109);

// The vertices the store's trails take: 2 x (F + 2) for each particle with F >= 1 stored points.
size_t CountParticleTrailVertices(const ParticleStore& store);

// Writes the trails into out, at most capacity vertices (a trail that would pass it and every
// later one are left out: the reserved memory is never overrun); returns the vertices written.
size_t WriteParticleTrails(const ParticleTrailJob& job, LineStripVertex* out, size_t capacity);
