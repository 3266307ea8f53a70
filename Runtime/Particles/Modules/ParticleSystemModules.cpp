/*
 * Keeps the settings of a particle system's modules: their default values, the ranges they are
 * held to and the layout they are stored in. A module's Transfer names its fields in one fixed
 * sequence shared by all transfer kinds, so the order of the calls is the stored layout, and while
 * reading it also converts older layouts. Transfer does not call CheckConsistency, so values just
 * read may still be out of range until the owner runs that check on the modules that have one.
 * ParticleSystemModules resets the modules as a set and restarts their random generators. The
 * Transfer bodies are templates, instantiated at the end for each supported transfer type.
 */
#include "Runtime/Particles/Modules/ParticleSystemModules.h"

#include <cmath>
#include <limits>
#include <cstdio>

#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// Common ceiling for magnitudes in the checks below. Emission rates, velocity limits, light
// multipliers and trail width use the much larger 1e30 instead.
constexpr float kMaxValue = 100000.0f;

// Limits v to [lo, hi] and gives fallback for not-a-number. The fallback need not be an end of the
// range: an angle of 120 in the shape module becomes 90, while a not-a-number angle becomes 25.
float ClampFloat(float v, float lo, float hi, float fallback)
{
    // This test has to come first: both comparisons below are false for not-a-number, which would
    // then pass through as if it were in range. Infinities need no test, since they compare
    // normally and end at lo or hi.
    if (std::isnan(v))
        return fallback;
    return v < lo ? lo : (v > hi ? hi : v);
}

// Expects lo <= hi. A caller whose upper bound is itself a setting must therefore repair that
// setting first, as the sheet's tilesY is before rowIndex.
int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Sets the mode along with the value, so a curve that was in another mode is constant again after
// a reset.
void SetConstant(MinMaxCurve& curve, float value) { curve.SetScalarAndMode(kMinMaxConstant, value); }

// The straight line from (0, -1) to (1, 1), times 1.
void SetRemapLine(MinMaxCurve& curve)
{
    // The scalar multiplies the keys, so 1 leaves the line's values as they are written.
    curve.SetScalarAndMode(kMinMaxCurve, 1.0f);
    // Both tangents equal the slope of the segment, (1 - (-1)) / (1 - 0) = 2, which makes the
    // cubic between the keys a straight line: at 0.25 it gives -0.5, at 0.5 it gives 0. Changing a
    // key's value without its tangents would bend it.
    const Keyframe keys[2] = {Keyframe(0.0f, -1.0f, 2.0f, 2.0f), Keyframe(1.0f, 1.0f, 2.0f, 2.0f)};
    curve.GetMaxCurve().Assign(keys, keys + 2);
    // The keys were written directly through GetMaxCurve, so the optimized form has to be built
    // again from them. The same call follows the places below that assign a curve's scalar member
    // directly.
    curve.BuildOptimizedCurves();
}

// The switch that opens a module's data. It is aligned on its own, so the fields after it start on
// a boundary and don't share padding with later bools.
template <class TransferFunction>
void TransferEnabled(TransferFunction& transfer, ParticleSystemModule& module)
{
    transfer.Transfer(module.enabled, "enabled");
    transfer.Align();
}

// Does not align, so bools in a row are stored next to each other and the caller aligns once after
// the last. A new bool added after that Align, or an Align left out, would shift the fields that
// follow.
template <class TransferFunction>
void TransferBool(TransferFunction& transfer, bool& value, const char* name)
{
    transfer.Transfer(value, name);
}

// Three curves in a row, as most over-lifetime modules store them.
template <class TransferFunction>
void TransferCurves(TransferFunction& transfer, MinMaxCurve& a, const char* an, MinMaxCurve& b, const char* bn,
                    MinMaxCurve& c, const char* cn)
{
    // The argument order is the stored order. Callers differ in which curve comes first, so the
    // names travel with the curves and are not derived here.
    transfer.Transfer(a, an);
    transfer.Transfer(b, bn);
    transfer.Transfer(c, cn);
}

// Gives the three axes the same constant, so a module starts out uniform whether or not it later
// treats the axes separately.
void SetConstants(MinMaxCurve& a, MinMaxCurve& b, MinMaxCurve& c, float value)
{
    SetConstant(a, value);
    SetConstant(b, value);
    SetConstant(c, value);
}

void SetRamps(MinMaxCurve& a, MinMaxCurve& b, MinMaxCurve& c)
{
    // Selects curve mode with a multiplier of 1 but supplies no keys, unlike SetRemapLine, which
    // assigns its own.
    a.SetScalarAndMode(kMinMaxCurve, 1.0f);
    b.SetScalarAndMode(kMinMaxCurve, 1.0f);
    c.SetScalarAndMode(kMinMaxCurve, 1.0f);
}
}  // namespace

// ---- Initial --------------------------------------------------------------------------------

void InitialModule::ResetDefaults()
{
    // Overrides of the start values are dropped too, so none outlives the defaults set below.
    startOverrides = StartOverrides();
    SetConstant(startLifetime, 5.0f);
    SetConstant(startSpeed, 5.0f);
    startColor.Initialize(0);
    SetConstant(startSize, 1.0f);
    SetConstant(startSizeY, 1.0f);
    SetConstant(startSizeZ, 1.0f);
    SetConstant(startRotationX, 0.0f);
    SetConstant(startRotationY, 0.0f);
    SetConstant(startRotation, 0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = false;
    rotation3D = false;
    SetConstant(gravityModifier, 0.0f);
    inheritVelocity = 0.0f;
    // This is the one reset here that touches enabled. The other modules' resets leave their
    // switch as it was, so resetting the set does not turn optional modules on or off.
    enabled = true;
}

// Start speed, rotation and gravity are limited on both sides of zero, so negative values remain
// usable. Sizes stop at 0 and lifetime at 0.05, which keeps a particle's lifetime above zero.
void InitialModule::CheckConsistency()
{
    startLifetime.ClampScalars(0.05f, kMaxValue, 5.0f);
    startSpeed.ClampScalars(-kMaxValue, kMaxValue, 5.0f);
    startSize.ClampScalars(0.0f, kMaxValue, 1.0f);
    startSizeY.ClampScalars(0.0f, kMaxValue, 1.0f);
    startSizeZ.ClampScalars(0.0f, kMaxValue, 1.0f);
    startRotationX.ClampScalars(-kMaxValue, kMaxValue, 0.0f);
    startRotationY.ClampScalars(-kMaxValue, kMaxValue, 0.0f);
    startRotation.ClampScalars(-kMaxValue, kMaxValue, 0.0f);
    randomizeRotationDirection = ClampFloat(randomizeRotationDirection, 0.0f, 1.0f, 0.0f);
    // Only negative counts are corrected. Zero is a valid limit, and no upper bound is applied
    // here.
    if (maxNumParticles < 0)
        maxNumParticles = 0;
    gravityModifier.ClampScalars(-kMaxValue, kMaxValue, 0.0f);
}

template <class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    // The main module can't be switched off. Setting the flag before the transfer makes a write
    // store true; setting it again afterwards overrides a false that was read from data.
    enabled = true;
    TransferEnabled(transfer, *this);
    enabled = true;
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startSizeY, "startSizeY");
    transfer.Transfer(startSizeZ, "startSizeZ");
    transfer.Transfer(startRotationX, "startRotationX");
    transfer.Transfer(startRotationY, "startRotationY");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
    TransferBool(transfer, size3D, "size3D");
    TransferBool(transfer, rotation3D, "rotation3D");
    transfer.Align();
    // The stored type of this field changed while its name stayed the same, so the stored version
    // decides how to read it. Writing takes the else branch whatever the version, so data saved
    // again has the curve form.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(2))
    {
        // A plain float then (absent: no gravity).
        float gravity = 0.0f;
        transfer.Transfer(gravity, "gravityModifier");
        gravityModifier.SetScalarAndMode(kMinMaxConstant, gravity);
    }
    else
        transfer.Transfer(gravityModifier, "gravityModifier");
    // Only version 1 data carries this number. For later data, and when writing, it is not
    // transferred and the member keeps what it held before.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
        transfer.Transfer(inheritVelocity, "inheritVelocity");
}

// ---- Shape ----------------------------------------------------------------------------------

template <class TransferFunction>
void MultiModeParameter::Transfer(TransferFunction& transfer)
{
    // The field names here are part of the stored layout of both radius and arc, which share this
    // type; renaming one changes how both are found in data.
    transfer.Transfer(value, "value");
    transfer.Transfer(mode, "mode");
    transfer.Transfer(spread, "spread");
    transfer.Transfer(speed, "speed");
}

// Besides the settings, this clears state that belongs to a running shape: the cached mesh with
// its bounds and area, and the phases of radius and arc. Leaving the cache in place would keep
// values of a mesh the module no longer refers to.
void ShapeModule::ResetDefaults()
{
    cachedMesh = nullptr;
    cachedBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    totalArea = 0.0f;
    type = 4;
    angle = 25.0f;
    length = 5.0f;
    boxX = boxY = boxZ = 1.0f;
    radius.value = 1.0f;
    arc.value = 360.0f;
    for (MultiModeParameter* p : {&radius, &arc})
    {
        p->mode = 0;
        p->spread = 0.0f;
        SetConstant(p->speed, 1.0f);
    }
    placementMode = 0;
    mesh = PPtr<Mesh>();
    meshRenderer = PPtr<MeshRenderer>();
    skinnedMeshRenderer = PPtr<SkinnedMeshRenderer>();
    meshMaterialIndex = 0;
    meshNormalOffset = 0.0f;
    meshScale = 1.0f;
    useMeshMaterialIndex = false;
    useMeshColors = true;
    alignToDirection = false;
    randomDirectionAmount = 0.0f;
    sphericalDirectionAmount = 0.0f;
    // The current and previous phases are reset together, so no stretch of movement is left
    // between them for the next step to cover.
    radiusPhase = previousRadiusPhase = arcPhase = previousArcPhase = 0.0f;
}

void ShapeModule::CheckConsistency()
{
    type = ClampInt(type, 0, 16);
    angle = ClampFloat(angle, 0.0f, 90.0f, 25.0f);
    length = ClampFloat(length, 0.0f, kMaxValue, 5.0f);
    boxX = ClampFloat(boxX, 0.0f, kMaxValue, 1.0f);
    boxY = ClampFloat(boxY, 0.0f, kMaxValue, 1.0f);
    boxZ = ClampFloat(boxZ, 0.0f, kMaxValue, 1.0f);
    // Radius keeps a minimum of 0.01 and so never collapses to a point, while an arc of 0 is
    // allowed.
    radius.value = ClampFloat(radius.value, 0.01f, kMaxValue, 1.0f);
    arc.value = ClampFloat(arc.value, 0.0f, 360.0f, 360.0f);
    // Only the mode, spread and speed are common to radius and arc. Their values have different
    // ranges and are limited separately above.
    for (MultiModeParameter* p : {&radius, &arc})
    {
        p->mode = ClampInt(p->mode, 0, 3);
        p->spread = ClampFloat(p->spread, 0.0f, 1.0f, 0.0f);
        p->speed.ClampScalars(-kMaxValue, kMaxValue, 1.0f);
    }
    placementMode = ClampInt(placementMode, 0, 2);
    randomDirectionAmount = ClampFloat(randomDirectionAmount, 0.0f, 1.0f, 0.0f);
    sphericalDirectionAmount = ClampFloat(sphericalDirectionAmount, 0.0f, 1.0f, 0.0f);
    // The number of submeshes is known only while a mesh is cached; without one the index stays as
    // stored. With 3 submeshes an index of 5 becomes 2. The outer max matters for a mesh with no
    // submeshes, where the upper bound is -1 and the result must still be 0.
    if (cachedMesh != nullptr)
        meshMaterialIndex = std::max(std::min(meshMaterialIndex, cachedMesh->GetSubMeshCount() - 1), 0);
}

template <class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    TransferEnabled(transfer, *this);
    transfer.Transfer(type, "type");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    // The two locals start at the defaults, so a field missing from the data yields radius 1 and
    // arc 360 and not a leftover value.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(3))
    {
        // Radius and arc were plain numbers.
        float storedRadius = 1.0f, storedArc = 360.0f;
        transfer.Transfer(storedRadius, "radius");
        transfer.Transfer(storedArc, "arc");
        radius.value = storedRadius;
        arc.value = storedArc;
        // Those versions hold no mode, spread or speed. They are set to the same values as in
        // ResetDefaults, so an instance that is read into again doesn't keep the earlier ones.
        for (MultiModeParameter* p : {&radius, &arc})
        {
            p->mode = 0;
            p->spread = 0.0f;
            SetConstant(p->speed, 1.0f);
        }
    }
    else
    {
        transfer.Transfer(radius, "radius");
        transfer.Transfer(arc, "arc");
    }
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(mesh, "m_Mesh");
    transfer.Transfer(meshRenderer, "m_MeshRenderer");
    transfer.Transfer(skinnedMeshRenderer, "m_SkinnedMeshRenderer");
    transfer.Transfer(meshMaterialIndex, "m_MeshMaterialIndex");
    transfer.Transfer(meshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(meshScale, "m_MeshScale");
    TransferBool(transfer, useMeshMaterialIndex, "m_UseMeshMaterialIndex");
    TransferBool(transfer, useMeshColors, "m_UseMeshColors");
    TransferBool(transfer, alignToDirection, "alignToDirection");
    transfer.Align();
    // Independent of the radius and arc conversion above: version 3 data needs that one but
    // already stores the amount as a number, while versions 1 and 2 need both.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(2))
    {
        // A switch stood for the amount.
        bool randomDirection = false;
        TransferBool(transfer, randomDirection, "randomDirection");
        randomDirectionAmount = randomDirection ? 1.0f : 0.0f;
    }
    else
        transfer.Transfer(randomDirectionAmount, "randomDirectionAmount");
    transfer.Transfer(sphericalDirectionAmount, "sphericalDirectionAmount");
}

// ---- Emission -------------------------------------------------------------------------------

void EmissionModule::ResetDefaults()
{
    SetConstant(rateOverTime, 10.0f);
    SetConstant(rateOverDistance, 0.0f);
    // A count of 0 is what turns bursts off; clearing the slots as well keeps old entries from
    // showing up again when the count is raised.
    burstCount = 0;
    for (ParticleSystemEmissionBurst& burst : bursts)
        burst = ParticleSystemEmissionBurst();
    burstsTruncated = false;
}

// Needs the system's length, because a burst can't be timed after the end of the cycle: with a
// length of 5, a time of 7 becomes 5. The length is used as an upper bound and must not be
// negative.
void EmissionModule::CheckConsistency(float lengthInSec)
{
    rateOverTime.ClampScalars(0.0f, 1e30f, 0.0f);
    rateOverDistance.ClampScalars(0.0f, 1e30f, 0.0f);
    // The count is limited before the loop, since the loop indexes the fixed array with it. Slots
    // from burstCount on are not examined.
    burstCount = ClampInt(burstCount, 0, kMaxBursts);
    for (int i = 0; i < burstCount; ++i)
    {
        ParticleSystemEmissionBurst& burst = bursts[i];
        burst.time = ClampFloat(burst.time, 0.0f, lengthInSec, 0.0f);
        // The counts are compared as signed numbers, so a huge unsigned value that reads as
        // negative becomes 0. The minimum is repaired first because the maximum is measured
        // against it: 10 to 5 becomes 10 to 10, and a negative maximum is raised to the minimum as
        // well.
        if (static_cast<int32_t>(burst.minCount) < 0)
            burst.minCount = 0;
        if (static_cast<int32_t>(burst.maxCount) < static_cast<int32_t>(burst.minCount))
            burst.maxCount = burst.minCount;
        if (static_cast<int32_t>(burst.cycleCount) < 0)
            burst.cycleCount = 0;
        // Written as a negated comparison so that not-a-number, for which every ordered comparison
        // is false, also ends at 0.01. Zero and negative intervals do too, so repeats always
        // advance in time.
        if (!(burst.repeatInterval >= 0.01f))
            burst.repeatInterval = 0.01f;
    }
}

// Upgrades emission data that has just been read. The version tests are cumulative: version 3 data
// runs only the burst block, version 2 the rate and burst blocks, version 1 all three. The blocks
// must keep this order, because the last one uses the minimum counts that the burst block reads.
template <class TransferFunction>
void EmissionModule::ReadOlderEmission(TransferFunction& transfer)
{
    if (transfer.IsStoredVersionAtMost(2))
    {
        // One rate then, over time (type 0, or no type) or over distance.
        int32_t type = 0;
        transfer.Transfer(type, "m_Type");
        // The single stored rate goes to one of the two curves and the other is silenced by a zero
        // scalar. Data emitting over distance also loses its bursts: the block below may still
        // fill the slots, but with a count of 0 they are not used.
        if (type == 0)
        {
            transfer.Transfer(rateOverTime, "rate");
            rateOverDistance.scalar = 0.0f;
        }
        else
        {
            transfer.Transfer(rateOverDistance, "rate");
            rateOverTime.scalar = 0.0f;
            burstCount = 0;
        }
        // The scalars were assigned directly, so both curves are rebuilt, including the one that
        // was only zeroed.
        rateOverTime.BuildOptimizedCurves();
        rateOverDistance.BuildOptimizedCurves();
    }
    if (transfer.IsStoredVersionAtMost(3))
    {
        // Four bursts then, as separate fields; an absent one leaves its slot as it was.
        for (int slot = 0; slot < 4; ++slot)
        {
            // Room for the longest name, "cntmax3", with its terminator. The names run from cnt0,
            // cntmax0 and time0 to cnt3, cntmax3 and time3.
            char name[16];
            std::snprintf(name, sizeof(name), "cnt%d", slot);
            transfer.Transfer(bursts[slot].minCount, name);
            std::snprintf(name, sizeof(name), "cntmax%d", slot);
            transfer.Transfer(bursts[slot].maxCount, name);
            std::snprintf(name, sizeof(name), "time%d", slot);
            transfer.Transfer(bursts[slot].time, name);
        }
    }
    // Version 1 bursts had one count and no range. Making the maximum equal to the minimum for
    // each slot keeps the number emitted exactly as stored.
    if (transfer.IsStoredVersionAtMost(1))
    {
        for (ParticleSystemEmissionBurst& burst : bursts)
            burst.maxCount = burst.minCount;
    }
}

// Reading and writing take different paths for the bursts, because they are stored as a list of
// variable length but held in a fixed array. Either way a temporary list stands between the two.
template <class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    TransferEnabled(transfer, *this);
    transfer.Transfer(rateOverTime, "rateOverTime");
    transfer.Transfer(rateOverDistance, "rateOverDistance");
    transfer.Transfer(burstCount, "m_BurstCount");
    transfer.Align();
    if (transfer.IsReading())
    {
        // The stored list goes into the eight slots in place: a count or list beyond them is cut.
        dynamic_array<ParticleSystemEmissionBurst> stored(MemLabel::TempAlloc);
        transfer.Transfer(stored, "m_Bursts");
        // Has to be worked out before the count is clamped, which would hide the evidence. A count
        // of 12 with 12 entries sets the flag and keeps 8; a count of 3 with 5 entries sets it and
        // keeps 3. A count of 5 with 3 entries does not set it, as nothing stored is lost.
        burstsTruncated = burstCount > kMaxBursts || burstCount < 0 || stored.size() > static_cast<size_t>(kMaxBursts) ||
                          (burstCount >= 0 && stored.size() > static_cast<size_t>(burstCount));
        burstCount = ClampInt(burstCount, 0, kMaxBursts);
        // The smaller of list and count, so neither the stored list nor the slots are overrun. If
        // the list is shorter than the count, the remaining slots keep what they held before the
        // read.
        const size_t used = std::min(stored.size(), static_cast<size_t>(burstCount));
        for (size_t i = 0; i < used; ++i)
            bursts[i] = stored[i];
        // Comes last, because for old data it overwrites slots and may set the burst count,
        // already clamped above, to 0.
        ReadOlderEmission(transfer);
    }
    else
    {
        // The list is built from a clamped count so that the copy stays inside the array even if
        // CheckConsistency has not run.
        const int32_t count = ClampInt(burstCount, 0, kMaxBursts);
        dynamic_array<ParticleSystemEmissionBurst> written(MemLabel::TempAlloc);
        written.assign(bursts, bursts + count);
        transfer.Transfer(written, "m_Bursts");
    }
}

// ---- Over-lifetime modules --------------------------------------------------------------------

void SizeModule::ResetDefaults()
{
    SetRamps(curve, y, z);
    separateAxes = false;
}

template <class TransferFunction>
void SizeModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    // Here "curve" stands in the first place, before y and z, and so is the x axis. In the
    // rotation modules the same name comes after x and y and is the z axis.
    TransferCurves(transfer, curve, "curve", y, "y", z, "z");
    TransferBool(transfer, separateAxes, "separateAxes");
    transfer.Align();
}

void RotationModule::ResetDefaults()
{
    SetConstant(x, 0.0f);
    SetConstant(y, 0.0f);
    // 0.7853982 is pi/4, an eighth of a full turn. Only this axis turns by default; x and y stay
    // at 0.
    SetConstant(curve, 0.7853982f);
    separateAxes = false;
}

template <class TransferFunction>
void RotationModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    TransferCurves(transfer, x, "x", y, "y", curve, "curve");
    TransferBool(transfer, separateAxes, "separateAxes");
    transfer.Align();
}

void ColorModule::ResetDefaults() { gradient.Initialize(1); }

template <class TransferFunction>
void ColorModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    transfer.Transfer(gradient, "gradient");
}

void UVModule::ResetDefaults()
{
    frameOverTime.SetScalarAndMode(kMinMaxCurve, 0.9999f);
    SetConstant(startFrame, 0.0f);
    tilesX = tilesY = 1;
    animationType = 0;
    rowIndex = 0;
    cycles = 1.0f;
    // -1 has every bit set, so no channel is left out of the mask.
    uvChannelMask = -1;
    flipU = flipV = 0.0f;
    randomRow = true;
}

void UVModule::CheckConsistency()
{
    // Frames are fractions of the sheet that must stay below 1. On 16 tiles 0.9999 gives 15.9984,
    // which is still tile 15, whereas 1 would give 16, one past the last.
    frameOverTime.ClampScalars(0.0f, 0.9999f, 0.9999f);
    startFrame.ClampScalars(0.0f, 0.9999f, 0.0f);
    // The renderer packs a tile count into 12 bits.
    tilesX = ClampInt(tilesX, 1, kMaxSheetTiles);
    tilesY = ClampInt(tilesY, 1, kMaxSheetTiles);
    animationType = ClampInt(animationType, 0, 1);
    // Relies on tilesY having been limited just above: it is at least 1, so the upper bound is
    // never negative. With 4 rows, a row index of 9 becomes 3.
    rowIndex = ClampInt(rowIndex, 0, tilesY - 1);
    // Cycles are kept as a whole number of at least 1 although stored as a float: 2.7 becomes 2,
    // and 0.4 is cut to 0 and then raised to 1. Not-a-number is handled separately, because fmin
    // would return the other operand and turn it into the largest value.
    cycles = std::isnan(cycles) ? 1.0f : std::fmax(std::trunc(std::fmin(cycles, kMaxValue)), 1.0f);
    flipU = ClampFloat(flipU, 0.0f, 1.0f, 0.0f);
    flipV = ClampFloat(flipV, 0.0f, 1.0f, 0.0f);
}

template <class TransferFunction>
void UVModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    transfer.Transfer(frameOverTime, "frameOverTime");
    transfer.Transfer(startFrame, "startFrame");
    transfer.Transfer(tilesX, "tilesX");
    transfer.Transfer(tilesY, "tilesY");
    transfer.Transfer(animationType, "animationType");
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    transfer.Transfer(uvChannelMask, "uvChannelMask");
    transfer.Transfer(flipU, "flipU");
    transfer.Transfer(flipV, "flipV");
    TransferBool(transfer, randomRow, "randomRow");
    transfer.Align();
}

void VelocityModule::ResetDefaults()
{
    SetConstants(x, y, z, 0.0f);
    inWorldSpace = false;
}

template <class TransferFunction>
void VelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    TransferCurves(transfer, x, "x", y, "y", z, "z");
    TransferBool(transfer, inWorldSpace, "inWorldSpace");
    transfer.Align();
}

void InheritVelocityModule::ResetDefaults()
{
    mode = 0;
    SetConstant(curve, 0.0f);
}

// The limit is the same on both sides of zero, so a particle may also take on velocity against the
// emitter's motion.
void InheritVelocityModule::CheckConsistency() { curve.ClampScalars(-kMaxValue, kMaxValue, 0.0f); }

template <class TransferFunction>
void InheritVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    transfer.Transfer(mode, "m_Mode");
    transfer.Transfer(curve, "m_Curve");
}

void ForceModule::ResetDefaults()
{
    SetConstants(x, y, z, 0.0f);
    inWorldSpace = false;
    randomizePerFrame = false;
}

template <class TransferFunction>
void ForceModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    TransferCurves(transfer, x, "x", y, "y", z, "z");
    TransferBool(transfer, inWorldSpace, "inWorldSpace");
    TransferBool(transfer, randomizePerFrame, "randomizePerFrame");
    transfer.Align();
}

void ExternalForcesModule::ResetDefaults() { multiplier = 1.0f; }

template <class TransferFunction>
void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    transfer.Transfer(multiplier, "multiplier");
}

void ClampVelocityModule::ResetDefaults()
{
    // The four limit curves keep what they hold (constant 1 from construction).
    separateAxis = false;
    inWorldSpace = false;
    dampen = 1.0f;
}

// Limits are compared with speeds, so they can't go below 0. dampen has to stay in 0..1 because
// the velocity limit raises (1 - dampen) to a power that depends on the step: above 1 the base
// would be negative and a fractional power not a number. At 1 the whole excess is removed, at 0
// none of it.
void ClampVelocityModule::CheckConsistency()
{
    x.ClampScalars(0.0f, 1e30f, 1.0f);
    y.ClampScalars(0.0f, 1e30f, 1.0f);
    z.ClampScalars(0.0f, 1e30f, 1.0f);
    magnitude.ClampScalars(0.0f, 1e30f, 1.0f);
    dampen = ClampFloat(dampen, 0.0f, 1.0f, 1.0f);
}

template <class TransferFunction>
void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    TransferCurves(transfer, x, "x", y, "y", z, "z");
    transfer.Transfer(magnitude, "magnitude");
    TransferBool(transfer, separateAxis, "separateAxis");
    TransferBool(transfer, inWorldSpace, "inWorldSpace");
    transfer.Align();
    transfer.Transfer(dampen, "dampen");
}

void NoiseModule::ResetDefaults()
{
    SetConstants(strength, strengthY, strengthZ, 1.0f);
    separateAxes = false;
    frequency = 0.5f;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    SetConstant(scrollSpeed, 0.0f);
    SetRemapLine(remap);
    SetRemapLine(remapY);
    SetRemapLine(remapZ);
    remapEnabled = false;
}

// Strength, scroll speed and remap may be negative and are limited evenly around zero. Frequency
// must stay above 0, and octaveScale is at least 1, so a further octave is never coarser than the
// one before.
void NoiseModule::CheckConsistency()
{
    strength.ClampScalars(-kMaxValue, kMaxValue, 1.0f);
    strengthY.ClampScalars(-kMaxValue, kMaxValue, 1.0f);
    strengthZ.ClampScalars(-kMaxValue, kMaxValue, 1.0f);
    frequency = ClampFloat(frequency, 0.0001f, kMaxValue, 0.5f);
    octaves = ClampInt(octaves, 1, 4);
    octaveMultiplier = ClampFloat(octaveMultiplier, 0.0f, 1.0f, 0.5f);
    octaveScale = ClampFloat(octaveScale, 1.0f, 4.0f, 2.0f);
    quality = ClampInt(quality, 0, 2);
    scrollSpeed.ClampScalars(-kMaxValue, kMaxValue, 0.0f);
    remap.ClampScalars(-kMaxValue, kMaxValue, 1.0f);
    remapY.ClampScalars(-kMaxValue, kMaxValue, 1.0f);
    remapZ.ClampScalars(-kMaxValue, kMaxValue, 1.0f);
}

// The two switches among the first fields are not neighbours in the layout, so each is followed by
// its own Align. Bringing them together, or merging the two calls, would change the layout.
template <class TransferFunction>
void NoiseModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    TransferCurves(transfer, strength, "strength", strengthY, "strengthY", strengthZ, "strengthZ");
    TransferBool(transfer, separateAxes, "separateAxes");
    transfer.Align();
    transfer.Transfer(frequency, "frequency");
    TransferBool(transfer, damping, "damping");
    transfer.Align();
    transfer.Transfer(octaves, "octaves");
    transfer.Transfer(octaveMultiplier, "octaveMultiplier");
    transfer.Transfer(octaveScale, "octaveScale");
    transfer.Transfer(quality, "quality");
    transfer.Transfer(scrollSpeed, "scrollSpeed");
    TransferCurves(transfer, remap, "remap", remapY, "remapY", remapZ, "remapZ");
    TransferBool(transfer, remapEnabled, "remapEnabled");
    transfer.Align();
}

// ---- By-speed modules -------------------------------------------------------------------------

namespace
{
// Speed ranges that map to 0..1: x kept at least 0.001 below y (not a number: the default).
void LowerRangeStart(Vector2f& range)
{
    // Must precede the comparison below, which is false for not-a-number and would let it through.
    // One bad end discards both, since the other has no meaning without it.
    if (std::isnan(range.x) || std::isnan(range.y))
        range = Vector2f(0.0f, 1.0f);
    // The upper end is kept and the lower one gives way: (3, 1) becomes (0.999, 1). The gap is
    // there because mapping a speed to 0..1 divides by the width of the range.
    if (range.y - 0.001f < range.x)
        range.x = range.y - 0.001f;
}
}  // namespace

void SizeBySpeedModule::ResetDefaults()
{
    SetRamps(curve, y, z);
    range = Vector2f(0.0f, 1.0f);
    separateAxes = false;
}

void SizeBySpeedModule::CheckConsistency()
{
    curve.ClampScalars(0.0f, kMaxValue, 1.0f);
    y.ClampScalars(0.0f, kMaxValue, 1.0f);
    z.ClampScalars(0.0f, kMaxValue, 1.0f);
    LowerRangeStart(range);
}

// The range is stored before the switch here, but after it in RotationBySpeedModule. The two
// sequences belong to their own data and can't be made alike without a version step.
template <class TransferFunction>
void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    TransferCurves(transfer, curve, "curve", y, "y", z, "z");
    transfer.Transfer(range, "range");
    TransferBool(transfer, separateAxes, "separateAxes");
    transfer.Align();
}

void RotationBySpeedModule::ResetDefaults()
{
    SetConstant(x, 0.0f);
    SetConstant(y, 0.0f);
    SetConstant(curve, 0.7853982f);
    separateAxes = false;
    range = Vector2f(0.0f, 1.0f);
}

// Keeps the lower end and raises the upper one, the opposite of LowerRangeStart: (3, 1) becomes
// (3, 3.001) here and (0.999, 1) there. Sharing the helper would change which speeds a reversed
// range covers.
void RotationBySpeedModule::CheckConsistency()
{
    if (std::isnan(range.x) || std::isnan(range.y))
        range = Vector2f(0.0f, 1.0f);
    if (!(range.x + 0.001f < range.y))
        range.y = range.x + 0.001f;
}

template <class TransferFunction>
void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    TransferCurves(transfer, x, "x", y, "y", curve, "curve");
    TransferBool(transfer, separateAxes, "separateAxes");
    transfer.Align();
    transfer.Transfer(range, "range");
}

void ColorBySpeedModule::ResetDefaults()
{
    gradient.Initialize(1);
    range = Vector2f(0.0f, 1.0f);
}

void ColorBySpeedModule::CheckConsistency() { LowerRangeStart(range); }

template <class TransferFunction>
void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    transfer.Transfer(gradient, "gradient");
    transfer.Transfer(range, "range");
}

// ---- Collision, trigger, sub-emitters, lights, trails, custom data ----------------------------

void CollisionModule::ResetDefaults()
{
    type = 0;
    collisionMode = 0;
    for (PPtr<Transform>& plane : planes)
        plane = PPtr<Transform>();
    SetConstant(dampen, 0.0f);
    SetConstant(bounce, 1.0f);
    SetConstant(energyLossOnCollision, 0.0f);
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    // All 32 bits are set, so no layer is filtered out by default.
    collidesWith.m_Bits = 0xFFFFFFFFu;
    maxCollisionShapes = 256;
    quality = 0;
    voxelSize = 0.5f;
    collisionMessages = false;
    collidesWithDynamic = true;
    interiorCollisions = true;
}

void CollisionModule::CheckConsistency()
{
    dampen.ClampScalars(0.0f, 1.0f, 0.0f);
    bounce.ClampScalars(0.0f, 2.0f, 1.0f);
    energyLossOnCollision.ClampScalars(0.0f, 1.0f, 0.0f);
    // The maximum is settled first, because the minimum is then compared with it. A pair of 20 and
    // 10 becomes 10 and 10; a negative or not-a-number maximum becomes 0, and a minimum above 0
    // follows it down.
    if (std::isnan(maxKillSpeed) || maxKillSpeed < 0.0f)
        maxKillSpeed = 0.0f;
    if (std::isnan(minKillSpeed) || minKillSpeed > maxKillSpeed)
        minKillSpeed = maxKillSpeed;
    // The negated test also catches not-a-number, for which "less than 0.01" would be false and
    // leave it in place. The voxel size below is tested the same way.
    if (!(radiusScale >= 0.01f))
        radiusScale = 0.01f;
    if (maxCollisionShapes < 0)
        maxCollisionShapes = 0;
    // The cache divides by the voxel size.
    if (!(voxelSize >= kMinVoxelSize))
        voxelSize = kMinVoxelSize;
}

template <class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    // Each plane is a field of its own in the layout and not an element of a list, so the table
    // needs one name per plane, in index order. Raising kPlaneCount without adding names would
    // leave null entries.
    static const char* const kPlaneNames[kPlaneCount] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    transfer.SetVersion(3);
    TransferEnabled(transfer, *this);
    transfer.Transfer(type, "type");
    transfer.Transfer(collisionMode, "collisionMode");
    for (int i = 0; i < kPlaneCount; ++i)
        transfer.Transfer(planes[i], kPlaneNames[i]);
    transfer.Transfer(dampen, "m_Dampen");
    transfer.Transfer(bounce, "m_Bounce");
    transfer.Transfer(energyLossOnCollision, "m_EnergyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(maxKillSpeed, "maxKillSpeed");
    transfer.Transfer(radiusScale, "radiusScale");
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
    transfer.Transfer(quality, "quality");
    transfer.Transfer(voxelSize, "voxelSize");
    TransferBool(transfer, collisionMessages, "collisionMessages");
    TransferBool(transfer, collidesWithDynamic, "collidesWithDynamic");
    TransferBool(transfer, interiorCollisions, "interiorCollisions");
    transfer.Align();
    // The curves have already been read under their m_ names, which version 1 data lacks; this
    // pass looks for the same settings under the names without the prefix.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
    {
        // Plain floats then; an absent one leaves its curve as read.
        MinMaxCurve* const curves[3] = {&dampen, &bounce, &energyLossOnCollision};
        static const char* const kOldNames[3] = {"dampen", "bounce", "energyLossOnCollision"};
        for (int k = 0; k < 3; ++k)
        {
            // Not-a-number marks "not found". A start value of 0 could not be told from a stored
            // 0, which is a legitimate setting for all three.
            float value = std::numeric_limits<float>::quiet_NaN();
            transfer.Transfer(value, kOldNames[k]);
            if (!std::isnan(value))
            {
                // Only the scalar is replaced, the mode stays; the direct write is why the curve
                // is rebuilt afterwards.
                curves[k]->scalar = value;
                curves[k]->BuildOptimizedCurves();
            }
        }
    }
    // Has to follow the reading of type, collisionMode and radiusScale, since it tests the first
    // two and replaces the third. For data of versions 1 and 2 with this combination, the stored
    // radius scale is ignored.
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(2) && type == 1 && collisionMode == 0)
        radiusScale = 0.01f;
}

void TriggerModule::ResetDefaults()
{
    for (PPtr<Component>& shape : collisionShapes)
        shape = PPtr<Component>();
    // Only inside starts at a nonzero value; the other three conditions start at 0.
    inside = 1;
    outside = enter = exit = 0;
    radiusScale = 1.0f;
}

void TriggerModule::CheckConsistency()
{
    if (!(radiusScale >= 0.01f))
        radiusScale = 0.01f;
}

template <class TransferFunction>
void TriggerModule::Transfer(TransferFunction& transfer)
{
    // As with the collision planes, each shape has its own named field, so the table must grow
    // together with kShapeCount.
    static const char* const kShapeNames[kShapeCount] = {"collisionShape0", "collisionShape1", "collisionShape2",
                                                         "collisionShape3", "collisionShape4", "collisionShape5"};
    TransferEnabled(transfer, *this);
    for (int i = 0; i < kShapeCount; ++i)
        transfer.Transfer(collisionShapes[i], kShapeNames[i]);
    transfer.Transfer(inside, "inside");
    transfer.Transfer(outside, "outside");
    transfer.Transfer(enter, "enter");
    transfer.Transfer(exit, "exit");
    transfer.Transfer(radiusScale, "radiusScale");
}

template <class TransferFunction>
void SubEmitterData::Transfer(TransferFunction& transfer)
{
    // Stored once per list entry. The conversion of old data in SubModule builds entries by
    // position as emitter, type, properties, so reordering the members would break it.
    transfer.Transfer(emitter, "emitter");
    transfer.Transfer(type, "type");
    transfer.Transfer(properties, "properties");
}

void SubModule::ResetDefaults() { subEmitters.clear(); }

template <class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferEnabled(transfer, *this);
    transfer.Transfer(subEmitters, "subEmitters");
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
    {
        // Two references per type then; an absent or empty one adds nothing.
        static const char* const kOldNames[6] = {"subEmitterBirth",     "subEmitterBirth1", "subEmitterCollision",
                                                 "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1"};
        // Starts from an empty list, so reading old data into a module already in use does not
        // append to its previous entries.
        subEmitters.clear();
        for (int k = 0; k < 6; ++k)
        {
            PPtr<ParticleSystem> emitter;
            transfer.Transfer(emitter, kOldNames[k]);
            // Instance ID 0 is the empty reference. Names come in pairs per type, so k / 2 gives
            // the type: 0 for both birth names, 1 for collision (k = 2 and 3) and 2 for death (k =
            // 4 and 5).
            if (emitter.GetInstanceID() != 0)
                subEmitters.push_back(SubEmitterData{emitter, k / 2, 0});
        }
        // Converted data ends up with at least one entry, if only an empty one of type 0.
        // ResetDefaults, in contrast, leaves the list empty.
        if (subEmitters.empty())
            subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(), 0, 0});
    }
}

void LightsModule::ResetDefaults()
{
    ratio = 0.0f;
    light = PPtr<Light>();
    randomDistribution = color = range = intensity = true;
    SetConstant(rangeCurve, 1.0f);
    SetConstant(intensityCurve, 1.0f);
    maxLights = 20;
}

// ratio is a share of the particles and stays in 0..1. A light limit of 0 is valid and means no
// lights; only negative limits are raised to it.
void LightsModule::CheckConsistency()
{
    ratio = ClampFloat(ratio, 0.0f, 1.0f, 0.0f);
    rangeCurve.ClampScalars(0.0f, 1e30f, 1.0f);
    intensityCurve.ClampScalars(0.0f, 1e30f, 1.0f);
    if (maxLights < 0)
        maxLights = 0;
}

template <class TransferFunction>
void LightsModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    transfer.Transfer(ratio, "ratio");
    transfer.Transfer(light, "light");
    TransferBool(transfer, randomDistribution, "randomDistribution");
    TransferBool(transfer, color, "color");
    TransferBool(transfer, range, "range");
    TransferBool(transfer, intensity, "intensity");
    transfer.Align();
    transfer.Transfer(rangeCurve, "rangeCurve");
    transfer.Transfer(intensityCurve, "intensityCurve");
    transfer.Transfer(maxLights, "maxLights");
}

void TrailModule::ResetDefaults()
{
    ratio = 1.0f;
    SetConstant(lifetime, 1.0f);
    minVertexDistance = 0.2f;
    textureMode = 0;
    worldSpace = false;
    dieWithParticles = true;
    sizeAffectsWidth = true;
    sizeAffectsLifetime = false;
    inheritParticleColor = true;
    colorOverLifetime.Initialize(0);
    SetConstant(widthOverTrail, 1.0f);
    colorOverTrail.Initialize(0);
}

void TrailModule::CheckConsistency()
{
    ratio = ClampFloat(ratio, 0.0f, 1.0f, 1.0f);
    lifetime.ClampScalars(0.0f, 1.0f, 1.0f);
    // Zero is allowed and puts no lower limit on the distance between trail vertices. Negative
    // values and not-a-number both become 0.
    if (!(minVertexDistance >= 0.0f))
        minVertexDistance = 0.0f;
    widthOverTrail.ClampScalars(0.0f, 1e30f, 1.0f);
}

// The five switches are stored side by side and share the Align after the last one; a further
// switch belongs inside that run, with a version step for data already stored.
template <class TransferFunction>
void TrailModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer, *this);
    transfer.Transfer(ratio, "ratio");
    transfer.Transfer(lifetime, "lifetime");
    transfer.Transfer(minVertexDistance, "minVertexDistance");
    transfer.Transfer(textureMode, "textureMode");
    TransferBool(transfer, worldSpace, "worldSpace");
    TransferBool(transfer, dieWithParticles, "dieWithParticles");
    TransferBool(transfer, sizeAffectsWidth, "sizeAffectsWidth");
    TransferBool(transfer, sizeAffectsLifetime, "sizeAffectsLifetime");
    TransferBool(transfer, inheritParticleColor, "inheritParticleColor");
    transfer.Align();
    transfer.Transfer(colorOverLifetime, "colorOverLifetime");
    transfer.Transfer(widthOverTrail, "widthOverTrail");
    transfer.Transfer(colorOverTrail, "colorOverTrail");
}

void CustomDataModule::ResetDefaults()
{
    for (int s = 0; s < 2; ++s)
    {
        mode[s] = 0;
        // All four components count by default, each a constant 0.
        vectorComponentCount[s] = 4;
        color[s].Initialize(0);
        for (MinMaxCurve& v : vectors[s])
            SetConstant(v, 0.0f);
    }
}

// Each stream has four component curves, so a count above 4 would lead a reader of the count past
// the end of them.
void CustomDataModule::CheckConsistency()
{
    for (int s = 0; s < 2; ++s)
        vectorComponentCount[s] = ClampInt(vectorComponentCount[s], 1, 4);
}

template <class TransferFunction>
void CustomDataModule::Transfer(TransferFunction& transfer)
{
    static const char* const kModes[2] = {"mode0", "mode1"};
    static const char* const kCounts[2] = {"vectorComponentCount0", "vectorComponentCount1"};
    static const char* const kColors[2] = {"color0", "color1"};
    // The first digit is the stream and the second the component, matching the indices of
    // vectors[s][c].
    static const char* const kVectors[2][4] = {{"vector0_0", "vector0_1", "vector0_2", "vector0_3"},
                                               {"vector1_0", "vector1_1", "vector1_2", "vector1_3"}};
    TransferEnabled(transfer, *this);
    for (int s = 0; s < 2; ++s)
    {
        transfer.Transfer(mode[s], kModes[s]);
        transfer.Transfer(vectorComponentCount[s], kCounts[s]);
        transfer.Transfer(color[s], kColors[s]);
        // All four components are stored whatever the component count, so lowering the count and
        // raising it again after a save loses nothing.
        for (int c = 0; c < 4; ++c)
            transfer.Transfer(vectors[s][c], kVectors[s][c]);
    }
}

// ---- The set ----------------------------------------------------------------------------------

void ParticleSystemModules::ResetDefaults()
{
    // Restores settings only. The random generators, the lights' ratio accumulator and the noise
    // scroll offset are not touched by these resets; Reseed handles those. A module added to the
    // set needs a line here.
    initial.ResetDefaults();
    shape.ResetDefaults();
    emission.ResetDefaults();
    size.ResetDefaults();
    rotation.ResetDefaults();
    color.ResetDefaults();
    uv.ResetDefaults();
    velocity.ResetDefaults();
    inheritVelocity.ResetDefaults();
    force.ResetDefaults();
    externalForces.ResetDefaults();
    clampVelocity.ResetDefaults();
    noise.ResetDefaults();
    sizeBySpeed.ResetDefaults();
    rotationBySpeed.ResetDefaults();
    colorBySpeed.ResetDefaults();
    collision.ResetDefaults();
    trail.ResetDefaults();
    trigger.ResetDefaults();
    sub.ResetDefaults();
    lights.ResetDefaults();
    customData.ResetDefaults();
}

void ParticleSystemModules::Reseed(uint32_t seed)
{
    // Generators given the same seed repeat the same draws, which makes a restarted system replay
    // the same way. The modules share one seed but draw from separate generators, so extra draws
    // in one do not shift the results of another.
    initial.random.SetSeed(seed);
    shape.ResetRandom(seed);
    collision.random.SetSeed(seed);
    lights.random.SetSeed(seed);
    // The accumulator and the noise scroll offset carry over from step to step. Left as they were,
    // they would make a replay with the same seed differ from the first run.
    lights.ratioAccumulator = 0.0f;
    force.random.SetSeed(seed);
    noise.scrollOffset = 0.0f;
}

// The Transfer templates are defined in this source file, so other translation units can link only
// to the versions instantiated here. A new transfer kind needs a line in the macro and a new
// module a line in the list, or the link fails. MultiModeParameter, SubEmitterData and
// ReadOlderEmission are not listed because the modules that use them bring them in.
#define VEXRA_INSTANTIATE_MODULE_TRANSFER(Type)                   \
    template void Type::Transfer(StreamedBinaryWrite&);           \
    template void Type::Transfer(StreamedBinaryRead&);            \
    template void Type::Transfer(RemapPPtrTransfer&);             \
    template void Type::Transfer(TypeTreeBuilder&);               \
    template void Type::Transfer(CheckedBinaryReader&);
VEXRA_INSTANTIATE_MODULE_TRANSFER(InitialModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(ShapeModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(EmissionModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(SizeModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(RotationModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(ColorModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(UVModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(VelocityModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(InheritVelocityModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(ForceModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(ExternalForcesModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(ClampVelocityModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(NoiseModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(SizeBySpeedModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(RotationBySpeedModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(ColorBySpeedModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(CollisionModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(TriggerModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(SubModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(LightsModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(TrailModule)
VEXRA_INSTANTIATE_MODULE_TRANSFER(CustomDataModule)
#undef VEXRA_INSTANTIATE_MODULE_TRANSFER
