#pragma once
// The trail module's step: after every simulation step each particle's ring of trail points
// (ParticleStore::trailPoints; x, y, z and the trail clock's stamp) loses the points older than
// the trail lifetime and takes the particle's position once it moved farther than
// "minVertexDistance" from the newest point. A full ring doubles every ring up to the module's
// maxPointsPerTrail; beyond it the oldest point is dropped. The trail geometry
// (ParticleTrailGeometry.h) draws the rings.
#include <cstddef>
#include <cstdint>

class ParticleStore;
struct ParticleUpdateContext;
struct TrailModule;

// The stage for the particles from..count after a step of dt (the clock advances for the whole
// system's step only, from 0).
void UpdateParticleTrails(ParticleUpdateContext& context, size_t from, float dt);
// 2 x points + 4 summed over the particles with at least one point.
uint64_t CountTrailVertices(const ParticleStore& store);
// Whether a dead particle stays (still, without new points) until its trail is empty.
bool KeepsDeadParticleForItsTrail(const TrailModule& module, const ParticleStore& store, size_t index);
