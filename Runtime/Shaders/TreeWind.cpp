/*
 * Resolves the terrain and tree shader names to property ids and layout hashes, and turns wind
 * zones into the vectors the tree shaders read. WindManager::Update sums the zones and gives each
 * dirty wind a target through SetTarget; Advance then eases direction and strength towards it,
 * adds the gust, moves the phases and fills the outputs. Transitions are stored as absolute start
 * and end times, so their progress is worked out anew at each call, while phases and offsets
 * accumulate. Gust draws from all winds share one generator state.
 */
#include "Runtime/Shaders/TreeWind.h"

#include <algorithm>
#include <cmath>

#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
constinit TerrainShaderNames s_Names = {};

// A name's position is the index callers use, as in names.detail[0], so reordering a table changes
// which property an index means.
const char* const kDetailNames[8] = {"_MainTex", "_Cutoff", "_maxDistanceSqr", "_CameraPosition",
                                     "_WaveAndDistance", "_WavingTint", "_CameraRight", "_CameraUp"};
const char* const kSplatNames[27] = {
    "_Control", "_SpecColor", "_Shininess", "_Smoothness", "_SpecularTex", "_MetallicTex", "_Splat0", "_Splat1",
    "_Splat2", "_Splat3", "_Normal0", "_Normal1", "_Normal2", "_Normal3", "_Specular0", "_Specular1", "_Specular2",
    "_Specular3", "_Metallic0", "_Metallic1", "_Metallic2", "_Metallic3", "_Smoothness0", "_Smoothness1",
    "_Smoothness2", "_Smoothness3", "_MainTex"};
const char* const kTerrainWindNames[3] = {"_Wind", "_WindQuality", "_WindEnabled"};
// The first fifteen are the outputs, in WindOutput order.
const char* const kTreeWindNames[17] = {
    "_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranch", "_ST_WindBranchTwitch", "_ST_WindBranchWhip",
    "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple",
    "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch", "_ST_WindLeaf2Ripple", "_ST_WindLeaf2Tumble",
    "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple", "_ST_WindAnimation", "_WindEnabled"};
const char* const kTreeLightingNames[8] = {
    "_WindQuality", "_TerrainTreeLightDirections", "_TerrainTreeLightColors", "_TreeBillboardCameraRight",
    "_TreeBillboardCameraUp", "_TreeBillboardCameraFront", "_TreeBillboardCameraPos", "_TreeBillboardDistances"};

// One N is deduced for both arrays, so a table whose declared length differs from its id array
// does not compile.
template <size_t N>
void Resolve(int32_t (&ids)[N], const char* const (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
        ids[i] = ShaderPropertyName::Find(names[i]);
}

// Builds a throwaway sheet holding the enabled float and the given vectors, and keeps just its
// layout hash. The values are zero because they do not enter that hash. treeWind must be resolved
// before the call.
uint32_t TemplateLayoutHash(const int32_t* vectors, size_t count)
{
    ShaderPropertySheet sheet(MemLabel::Shader);
    sheet.Clear();
    sheet.SetFloat(s_Names.treeWind[16], 0.0f);
    for (size_t i = 0; i < count; ++i)
        sheet.SetVector(vectors[i], Vector4f(0, 0, 0, 0));
    sheet.ComputeHash();
    return sheet.GetLayoutHash();
}

float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A zero vector stays zero instead of being divided by its length.
Vector3f Normalized(const Vector3f& v)
{
    const float length = Length(v);
    return length > 0.0f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0, 0, 0);
}

Vector3f Blend(const Vector3f& a, const Vector3f& b, float t)
{
    return Vector3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

double Clamp01(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// A draw of 0 gives b and a draw near 1 gives almost a: with a = 2, b = 4 and a draw of 0.25 the
// result is 3.5.
double Rand(double a, double b)
{
    const double r = GustRandom();
    return a * r + b * (1.0 - r);
}

// Runs from half the response for no change to the full response for an amount of 1. A response of
// 2 and an amount of 0.25 give 0.5 + 0.75 = 1.25.
double TransitionTime(double response, double amount)
{
    return response * amount + 0.5 * response * (1.0 - amount);
}

// The seed is fixed, so the same order of draws gives the same gusts in each run. The four words
// must not all be zero, since xorshift never leaves that state.
constinit uint32_t s_Gust[4] = {0, 1, 1812433254u, 1900727103u};
}  // namespace

const TerrainShaderNames& GetTerrainShaderNames()
{
    return s_Names;
}

void InitializeTerrainShaderNames()
{
    Resolve(s_Names.detail, kDetailNames);
    Resolve(s_Names.splat, kSplatNames);
    Resolve(s_Names.terrainWind, kTerrainWindNames);
    Resolve(s_Names.treeWind, kTreeWindNames);
    Resolve(s_Names.treeLighting, kTreeLightingNames);
    int32_t full[15];
    // Entry 15, "_ST_WindAnimation", is left out of the layout, and entry 16 is added by
    // TemplateLayoutHash itself.
    for (int32_t i = 0; i < 15; ++i)
        full[i] = s_Names.treeWind[i];
    s_Names.fullWindLayoutHash = TemplateLayoutHash(full, 15);
    const int32_t reduced[3] = {s_Names.treeWind[kWindVector], s_Names.treeWind[kWindGlobal],
                                s_Names.treeWind[kWindBranchAdherences]};
    s_Names.reducedWindLayoutHash = TemplateLayoutHash(reduced, 3);
}

Vector3f SumWindZones(const std::vector<WindZoneRecord>& zones, int32_t mode, const Vector3f& point, float height)
{
    Vector3f sum(0, 0, 0);
    for (const WindZoneRecord& zone : zones)
    {
        // Modes other than 0 all count as spherical, on both sides of the comparison.
        if ((zone.mode == 0) != (mode == 0))
            continue;
        Vector3f direction;
        if (zone.mode == 0)
            direction = Normalized(zone.forward);
        else
        {
            // The sphere is a gate and not a falloff: inside it the zone acts at full strength, on
            // its edge or beyond not at all. Radius 5 and distance 2 give 1 - 4 / 25 = 0.84, so
            // the zone counts.
            const Vector3f to(point.x - zone.position.x, point.y - zone.position.y, point.z - zone.position.z);
            if (zone.radius <= 0.0f || 1.0f - Dot(to, to) / (zone.radius * zone.radius) <= 0.0f)
                continue;
            // The lift by half the height comes after the range test and so bends the direction
            // without changing the reach. At the exact centre with height 0 the direction is zero
            // and nothing is added.
            direction = Normalized(Vector3f(to.x, to.y + 0.5f * height, to.z));
        }
        sum = Vector3f(sum.x + direction.x * zone.strength, sum.y + direction.y * zone.strength,
                       sum.z + direction.z * zone.strength);
    }
    return sum;
}

float GustRandom()
{
    const uint32_t t = s_Gust[0] ^ (s_Gust[0] << 11);
    // The words move down one place, which is why t was taken from the oldest word first.
    s_Gust[0] = s_Gust[1];
    s_Gust[1] = s_Gust[2];
    s_Gust[2] = s_Gust[3];
    s_Gust[3] = s_Gust[3] ^ (s_Gust[3] >> 19) ^ t ^ (t >> 8);
    return static_cast<float>(s_Gust[3] & 0x7FFFFFu) * 1.1920930e-7f;
}

// Direction and strength ease separately, each from its current value, so a new target causes no
// jump. A repeated target leaves a running transition alone; restarting it on every update would
// keep it from finishing.
void LocalWind::SetTarget(const Vector3f& target, float targetStrength, double now)
{
    const WindParameters& p = parameters;
    if (target.x != m_TargetDirection.x || target.y != m_TargetDirection.y || target.z != m_TargetDirection.z)
    {
        // 0 for the same direction, 0.5 at a right angle and 1 for the opposite one, so a wider
        // turn takes longer.
        const double e = 1.0 - (Dot(direction, target) + 1.0) / 2.0;
        m_DirectionStart = now;
        m_DirectionEnd = now + TransitionTime(p.directionResponse, e);
        m_StartDirection = direction;
        // Advance blends from start to middle and then from middle to target, which turns at a
        // steadier rate than one straight blend.
        m_MidDirection = Normalized(Vector3f((direction.x + target.x) / 2, (direction.y + target.y) / 2,
                                             (direction.z + target.z) / 2));
        m_TargetDirection = target;
    }
    if (targetStrength != m_TargetStrength)
    {
        const double a = std::fabs(targetStrength - strength);
        m_StrengthStart = now;
        m_StrengthEnd = now + TransitionTime(p.strengthResponse, a);
        m_StartStrength = strength;
        m_TargetStrength = targetStrength;
    }
}

// Reads ten samples spread evenly over 0 to 1, with linear blending: at 0.5 the position is 4.5,
// halfway between samples 4 and 5. The test for 9 keeps i + 1 inside the row when the input is 1.
float LocalWind::Curve(int32_t oscillator, float at) const
{
    const float f = 9.0f * at;
    const int32_t i = static_cast<int32_t>(f);
    const float* samples = parameters.oscillators[oscillator];
    if (i >= 9)
        return samples[9];
    if (i < 0)
        return samples[0];
    const float fraction = f - static_cast<float>(i);
    return samples[i] * (1.0f - fraction) + samples[i + 1] * fraction;
}

void LocalWind::UpdateGusts(double now, double elapsed)
{
    const WindParameters& p = parameters;
    // A new gust may start when the last one has ended or while it holds its level, but not during
    // its rise or fall. The initial fall end of -1 lets the first gust start at time 0.
    const bool eligible = m_GustFallEnd < now || (m_GustRiseEnd < now && now < m_GustFallStart);
    // Elapsed time stands on both sides, so the chance per eligible call is about gustFrequency
    // percent whatever the step. With no time elapsed the test is 0 < 0 and no gust starts.
    if (eligible && (1.0 - GustRandom()) * elapsed < p.gustFrequency * elapsed * 0.01)
    {
        m_GustStart = now;
        m_GustStartStrength = gustStrength;
        // The cap leaves room for the base strength: at strength 0.6 a draw of 0.9 becomes 0.4.
        m_GustTarget = std::min(Rand(p.gustStrengthMin, p.gustStrengthMax), 1.0 - strength);
        const double a = std::fabs(m_GustTarget - strength);
        const double k = TransitionTime(p.strengthResponse, a);
        // A gust started during a hold can aim below the current level, and then its first leg is
        // really a fall.
        const double scalar = m_GustTarget > gustStrength ? p.gustRiseScalar : p.gustFallScalar;
        m_GustRiseEnd = now + scalar * Rand(k, 2.0 * k);
        m_GustFallStart = m_GustRiseEnd + Rand(p.gustDurationMin, p.gustDurationMax);
        m_GustFallEnd = m_GustFallStart + p.gustFallScalar * Rand(2.0 * k, 3.0 * k);
    }
    double g = gustStrength;
    if (m_GustRiseEnd > now)
    {
        const double span = m_GustRiseEnd - m_GustStart;
        const double progress = span > 0.0 ? (now - m_GustStart) / span : 1.0;
        // The logistic runs from about 0.0025 to 0.9975, so the rise begins and ends almost
        // exactly on its two levels.
        const double s = 1.0 / (1.0 + std::exp(-(6.0 * progress - 6.0 * (1.0 - progress))));
        g = m_GustStartStrength * (1.0 - s) + m_GustTarget * s;
    }
    else if (m_GustFallStart < now && m_GustFallEnd > 0.0 && m_GustFallEnd > m_GustFallStart)
    {
        const double progress = (now - m_GustFallStart) / (m_GustFallEnd - m_GustFallStart);
        const double s = 0.5 * progress + 0.5 / (1.0 + std::exp(-(6.0 * progress - 6.0 * (1.0 - progress))));
        g = m_GustTarget * (1.0 - s);
    }
    // Between rise and fall neither branch runs and the level holds. Past the end of the fall
    // progress goes on above 1 and g turns negative, so this clamp is what keeps the gust at 0.
    gustStrength = static_cast<float>(Clamp01(g));
}

void LocalWind::Advance(bool enabled, double now)
{
    // The twitch, whip, adherence and turbulence vectors are not written below and stay zero
    // through this reset.
    for (Vector4f& output : outputs)
        output = Vector4f(0, 0, 0, 0);
    if (!enabled)
    {
        // The clock moves on while disabled, so the phases do not leap over the gap when the wind
        // is enabled again.
        lastUpdate = now;
        outputs[kWindVector] = Vector4f(1, 0, 0, 0);
        outputs[kWindGlobal] = Vector4f(0, 0, 1, 1);
        outputs[kWindFrondRipple] = Vector4f(0, 0, 0, 1);
        outputs[kWindLeaf1Ripple].z = 1.0f;
        outputs[kWindLeaf2Ripple].z = 1.0f;
        return;
    }
    // A negative lastUpdate marks a wind that has not been advanced yet.
    const double dt = lastUpdate < 0.0 ? 0.0 : now - lastUpdate;
    lastUpdate = now;
    // Gusts are sized against the strength of the previous advance, because the new one is
    // computed further down.
    if (gusting)
        UpdateGusts(now, dt);

    const double directionSpan = m_DirectionEnd - m_DirectionStart;
    const float u = directionSpan > 0.0 ? static_cast<float>(Clamp01((now - m_DirectionStart) / directionSpan)) : 1.0f;
    // The mean of a linear ramp and a smoothstep: u = 0.25 gives (0.25 + 0.15625) / 2 = 0.203125.
    const float h = 0.5f * u + 0.5f * u * u * (3.0f - 2.0f * u);
    direction = Normalized(h < 0.5f ? Blend(m_StartDirection, m_MidDirection, 2.0f * h)
                                    : Blend(m_MidDirection, m_TargetDirection, 2.0f * (h - 0.5f)));
    const double strengthSpan = m_StrengthEnd - m_StrengthStart;
    const float w = strengthSpan > 0.0 ? static_cast<float>(Clamp01((now - m_StrengthStart) / strengthSpan)) : 0.0f;
    const float s = w * w * (3.0f - 2.0f * w);
    strength = m_TargetStrength * s + m_StartStrength * (1.0f - s);

    const float c = static_cast<float>(Clamp01(strength + gustStrength));
    // Offsets and phases are integrated, so a change of strength alters their speed and not their
    // position.
    m_Offset[0] += dt * parameters.speedFactor * direction.x * c;
    m_Offset[1] += dt * parameters.speedFactor * direction.y * c;
    for (int32_t i = 0; i < 10; ++i)
        m_Phases[i] += static_cast<float>(dt) * Curve(i, c);

    outputs[kWindVector] = Vector4f(direction.x, direction.y, direction.z, c);
    // The anchor is the offset plus the lifted wind direction times the reach. It is written as a
    // unit direction with its length in w.
    const Vector3f lifted = Normalized(Vector3f(direction.x, direction.y + parameters.anchorLift, direction.z));
    const float reach = parameters.anchorScale * parameters.anchorDistance;
    const Vector3f anchor(parameters.anchorOffset[0] + lifted.x * reach, parameters.anchorOffset[1] + lifted.y * reach,
                          parameters.anchorOffset[2] + lifted.z * reach);
    const Vector3f anchorDirection = Normalized(anchor);
    outputs[kWindBranchAnchor] = Vector4f(anchorDirection.x, anchorDirection.y, anchorDirection.z, Length(anchor));
    outputs[kWindGlobal].x = m_Phases[0];
    outputs[kWindGlobal].y = static_cast<float>(m_Offset[0]);
    outputs[kWindGlobal].z = static_cast<float>(m_Offset[1]);
    outputs[kWindBranch].x = m_Phases[1];
    outputs[kWindBranch].z = m_Phases[2];
    outputs[kWindLeaf1Ripple].x = m_Phases[3];
    outputs[kWindLeaf1Tumble].x = m_Phases[4];
    outputs[kWindLeaf1Twitch].z = m_Phases[5];
    outputs[kWindLeaf2Ripple].x = m_Phases[6];
    outputs[kWindLeaf2Tumble].x = m_Phases[7];
    outputs[kWindLeaf2Twitch].z = m_Phases[8];
    outputs[kWindFrondRipple].x = m_Phases[9];
    const float twitch1 = Curve(5, c), twitch2 = Curve(8, c);
    // A curve value near zero gives 0 here instead of a division by it.
    outputs[kWindLeaf1Twitch].y = twitch1 < 1.1920929e-7f ? 0.0f : 10.0f * parameters.leafTwitch[0] / twitch1;
    outputs[kWindLeaf2Twitch].y = twitch2 < 1.1920929e-7f ? 0.0f : 10.0f * parameters.leafTwitch[1] / twitch2;
}

void WindManager::UpdateOne(Entry& entry, const Vector3f& wind, double now)
{
    LocalWind& local = *entry.wind;
    // Without the flag the wind stands still but its clock runs on. The flag is cleared after one
    // advance, so a caller sets it again for each update in which the wind should move.
    if (!entry.dirty)
    {
        local.lastUpdate = now;
        return;
    }
    const float magnitude = Length(wind);
    // A calm keeps the last direction and eases the strength to 0, since a near-zero vector has no
    // usable direction.
    if (magnitude <= 1e-6f)
        local.SetTarget(local.TargetDirection(), 0.0f, now);
    else
        local.SetTarget(Vector3f(wind.x / magnitude, wind.y / magnitude, wind.z / magnitude), magnitude, now);
    local.Advance(true, now);
    entry.dirty = false;
}

void WindManager::Update(double now)
{
    // The sum is tagged with the time of the update before it. Three updates in a row at time 1
    // therefore sum twice, and the third reuses the result.
    if (m_LastUpdate != m_GlobalTime)
    {
        m_Global = SumWindZones(zones, 0, Vector3f(0, 0, 0), 0.0f);
        m_GlobalTime = m_LastUpdate;
    }
    for (Entry& entry : localWinds)
        UpdateOne(entry, m_Global, now);
    for (Entry& entry : treeWinds)
    {
        const Vector3f local = SumWindZones(zones, 1, entry.position, 0.0f);
        UpdateOne(entry, Vector3f(m_Global.x + local.x, m_Global.y + local.y, m_Global.z + local.z), now);
    }
    m_LastUpdate = now;
}

WindManager& GetWindManager()
{
    static WindManager s_Manager;
    return s_Manager;
}
