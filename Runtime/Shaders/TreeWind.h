#pragma once
// Terrain, detail and tree shader globals and the tree wind that drives the "_ST_Wind..." vectors.
// No terrain, detail or tree renderer exists in this system: the names are registered for shaders
// and materials, nothing adds wind zones or winds, and the manager's per-frame update runs over
// empty lists. A wind (LocalWind) is complete on its own: target, gusts and the 15 output vectors.
//
//     WindManager& wind = GetWindManager();
//     wind.Update(now);   // once a frame, with the time manager's time
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

// The registered property ids of the terrain and tree shaders (start-up resolves them).
struct TerrainShaderNames
{
    int32_t detail[8];        // "_MainTex" ... "_CameraUp"
    int32_t splat[27];        // "_Control" ... "_MainTex"
    int32_t terrainWind[3];   // "_Wind", "_WindQuality", "_WindEnabled"
    int32_t treeWind[17];     // "_ST_WindVector" ... "_ST_WindAnimation", "_WindEnabled"
    int32_t treeLighting[8];  // "_WindQuality" ... "_TreeBillboardDistances"
    uint32_t fullWindLayoutHash;      // the layout of all 16 wind values
    uint32_t reducedWindLayoutHash;   // "_WindEnabled", "_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranchAdherences"
};
const TerrainShaderNames& GetTerrainShaderNames();
void InitializeTerrainShaderNames();

// One wind zone as the wind reads it: mode 0 directional (forward), otherwise spherical (position,
// radius); its main strength.
struct WindZoneRecord
{
    Vector3f position;
    Vector3f forward;
    int32_t mode = 0;
    float radius = 0.0f;
    float strength = 0.0f;
};
// The sum of direction x strength over the zones of one mode at a point.
Vector3f SumWindZones(const std::vector<WindZoneRecord>& zones, int32_t mode, const Vector3f& point, float height);

enum WindOutput : int32_t
{
    kWindVector = 0, kWindGlobal, kWindBranch, kWindBranchTwitch, kWindBranchWhip, kWindBranchAnchor,
    kWindBranchAdherences, kWindTurbulences, kWindLeaf1Ripple, kWindLeaf1Tumble, kWindLeaf1Twitch,
    kWindLeaf2Ripple, kWindLeaf2Tumble, kWindLeaf2Twitch, kWindFrondRipple, kWindOutputCount,
};

struct WindParameters
{
    double strengthResponse = 1.0, directionResponse = 1.0;
    float gustFrequency = 0.0f, gustStrengthMin = 0.0f, gustStrengthMax = 0.0f;
    float gustDurationMin = 0.0f, gustDurationMax = 0.0f, gustRiseScalar = 1.0f, gustFallScalar = 1.0f;
    float anchorOffset[3] = {0, 0, 0};
    float anchorLift = 0.0f, anchorDistance = 0.0f, anchorScale = 1.0f;
    float speedFactor = 1.0f;
    float leafTwitch[2] = {0.0f, 0.0f};     // the two leaf groups' twitch scalars
    float oscillators[10][10] = {};         // frequency curves over the strength 0..1
};

class LocalWind
{
public:
    WindParameters parameters;
    float strength = 0.0f;
    Vector3f direction = Vector3f(1, 0, 0);
    double lastUpdate = -1.0;
    bool gusting = true;
    float gustStrength = 0.0f;
    Vector4f outputs[kWindOutputCount] = {};

    void SetTarget(const Vector3f& direction, float strength, double now);
    void Advance(bool enabled, double now);
    void UpdateGusts(double now, double elapsed);
    const Vector3f& TargetDirection() const { return m_TargetDirection; }
    float TargetStrength() const { return m_TargetStrength; }

private:
    float Curve(int32_t oscillator, float strength) const;
    double m_GustTarget = 0.0, m_GustStart = 0.0, m_GustStartStrength = 0.0;
    double m_GustRiseEnd = 0.0, m_GustFallStart = 0.0, m_GustFallEnd = -1.0;
    float m_TargetStrength = 0.0f, m_StartStrength = 0.0f;
    double m_StrengthStart = 0.0, m_StrengthEnd = 0.0;
    Vector3f m_TargetDirection = Vector3f(1, 0, 0), m_MidDirection = Vector3f(1, 0, 0), m_StartDirection = Vector3f(1, 0, 0);
    double m_DirectionStart = 0.0, m_DirectionEnd = 0.0;
    double m_Offset[2] = {0.0, 0.0};
    float m_Phases[10] = {};
};

// The gusts' process-wide xorshift128 draw in [0, 1).
float GustRandom();

class WindManager
{
public:
    struct Entry
    {
        LocalWind* wind;
        bool dirty;
        Vector3f position;   // tree winds: where the spherical zones are summed
    };
    std::vector<WindZoneRecord> zones;
    std::vector<Entry> localWinds;
    std::vector<Entry> treeWinds;

    void Update(double now);
    const Vector3f& GlobalWind() const { return m_Global; }

private:
    void UpdateOne(Entry& entry, const Vector3f& wind, double now);
    Vector3f m_Global = Vector3f(0, 0, 0);
    double m_GlobalTime = -1.0;
    double m_LastUpdate = 0.0;
};
WindManager& GetWindManager();
