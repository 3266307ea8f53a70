#pragma once
// The module operations the particle system's step calls so far: the start values of new
// particles (main module), their placement on the emitter shape, and the per-step velocity work of
// the main (gravity), velocity, inherit-velocity, force and rotation modules. Each works on a
// range of the store four particles at a time; arrays have room for whole groups, so the last
// group may write up to three scratch entries past the range. They touch only the system they
// are given and run inside its update job.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Float4.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

struct EmissionState;
struct ParticleSystemModules;
struct ParticleSystemPlayback;
struct ParticleSystemSettings;
class ParticleStore;

// Particle random salts of the start values and the per-step modules.
namespace ParticleSalt
{
inline constexpr uint32_t kStartLifetime = 0x2A1B3C4Du;
inline constexpr uint32_t kStartColor = 0x5E6F7081u;
inline constexpr uint32_t kStartSize = 0x1D2C3B4Au;
inline constexpr uint32_t kStartRotation = 0x6A5B4C3Du;
inline constexpr uint32_t kVelocity = 0xE0FBD834u;  // three draws: x, y, z
inline constexpr uint32_t kForce = 0x12460F3Bu;  // three draws: x, y, z
inline constexpr uint32_t kRotation = 0x6AED452Eu;
inline constexpr uint32_t kRotationBySpeed = 0xDEC4AEA1u;
inline constexpr uint32_t kRotationDirection = 0xFF2BB1A4u;
inline constexpr uint32_t kGravity = 0xE2B7C3C3u;
inline constexpr uint32_t kLimitVelocity = 0x13371337u;
}  // namespace ParticleSalt

// Start values of [first, end): seed, lifetime, colour, size, rotation, age 0, zero velocities,
// positions at the origin, for cycle time t.
void InitialModuleStart(ParticleSystemModules& modules, const ParticleSystemSettings& settings, ParticleStore& store,
                        size_t first, size_t end, float t);
// Starts [first, end) at the emit matrix's origin moving along its z axis (unit velocities), then,
// with the shape module enabled, places them on the shape and turns them to its directions
// (ShapeModule::ApplyToNewParticles) with the shape scale; the first rateCount are spread back
// over the step by the emission state's interval and remainder. The module's draws advance.
void ShapeModuleStart(ParticleSystemModules& modules, const ParticleSystemPlayback& playback,
                      const EmissionState& emission, size_t rateCount, const Matrix4x4f& emitMatrix,
                      ParticleStore& store, size_t first, size_t end);
// The velocity pass of one group of four particles at index i (a multiple of 4) with per-lane
// step lengths dt: the main module clears the animated velocity and applies gravity, then the
// rotation (over lifetime and by speed, added to angular velocities cleared first, turning the way
// of the particle's direction draw), velocity, inherit-velocity and force modules and the velocity limit (its magnitude
// or per-axis limits, the excess damped by 1 - (1 - dampen)^(30 x step)) when enabled. gravity is
// GetParticleGravity's, taken once per pass.
void UpdateModulesGroup(const ParticleSystemModules& modules, const ParticleSystemSettings& settings,
                        const ParticleSystemPlayback& playback, ParticleStore& store, size_t i, const Float4& dt,
                        const Vector3f& gravity);
// The velocity pass of UpdateModulesGroup over the groups from first (a multiple of 4) to end,
// all with the step dt, giving the same bits. The loop is chosen once per call: when gravity,
// velocity, force and the speed limit each have one value for all particles (constant modes, a
// gravity modifier without random), a loop made for that combination of modules runs with the
// values taken once; anything else goes group by group through UpdateModulesGroup.
void UpdateModules(const ParticleSystemModules& modules, const ParticleSystemSettings& settings,
                   const ParticleSystemPlayback& playback, ParticleStore& store, size_t first, size_t end, float dt,
                   const Vector3f& gravity);
// Whether the velocity and render-data stages may take their specialised loops (the whole-range
// four-lane loops of uniform values, the loops chosen by a gradient's or a curve's mode). Off,
// every particle takes the general path: group by group through UpdateModulesGroup, one
// evaluation per particle for the colours and sizes. Both give the same bits (the acceptance runs
// compare them). Process-wide, on by default; set it while no update job runs.
void SetParticleSpecialisedLoops(bool on);
bool GetParticleSpecialisedLoops();

// The per-particle values the geometry draws, for the count rounded up to 4.
struct ParticleRenderAttributes
{
    dynamic_array<uint32_t, 16> color = dynamic_array<uint32_t, 16>(MemLabel::TempJobAlloc);
    dynamic_array<float, 16> sizeX = dynamic_array<float, 16>(MemLabel::TempJobAlloc);
    dynamic_array<float, 16> sizeY = dynamic_array<float, 16>(MemLabel::TempJobAlloc);
    dynamic_array<float, 16> sizeZ = dynamic_array<float, 16>(MemLabel::TempJobAlloc);
};
// Copies the stored colours and sizes, then lets the colour-over-lifetime, colour-by-speed,
// size-over-lifetime and size-by-speed modules (when enabled) scale them; 8-bit channels multiply
// as (a x (b + 1)) >> 8, sizes never go below 0.
void ComputeRenderAttributes(const ParticleSystemModules& modules, ParticleStore& store, ParticleRenderAttributes& out);

// Each particle's sheet frame in [0, 1) of the texture-sheet module (times tilesX x tilesY: the
// tile index and the blend towards the next), out sized to the count rounded up to 4 (the tail
// repeats the last particle's frame): the whole sheet, or one row (random or rowIndex's).
struct UVModule;
void UpdateSheetFrames(const UVModule& module, const ParticleStore& store, dynamic_array<float, 16>& out);
// The row a random draw in [0, 1] picks of tilesY rows: floor(tilesY x random), at most the last.
float SheetRandomRow(int32_t tilesY, float random);

// (0, -9.81, 0) while no physics module is present; zero when the gravity modifier's scalar is 0.
Vector3f GetParticleGravity(const ParticleSystemModules& modules);

// The closed-form motion of a system that was only aged (ParticleSystem::CanSimulateProcedurally):
// each particle, still where it was born with its start velocity, is carried over its age a in
// seconds: x += v a + g a^2 / 2 and v += g a for gravity (a constant modifier, in the system's
// frame), the velocity module's value integrated over the age into the position and its value
// at the age as animated velocity, the force module's integrated once into the velocity and
// twice into the position, the rotation module's spin at the age and its integral added to the
// rotation (the way of the particle's direction draw). Curves take their polynomial forms.
void ApplyClosedFormMotion(const ParticleSystemModules& modules, const ParticleSystemSettings& settings,
                           const ParticleSystemPlayback& playback, ParticleStore& store, const Vector3f& gravity);
