#pragma once
// The GI kit's inputs besides surfaces: the environment cube from the scene's ambient settings,
// the realtime lights that take part, and the 128-bit hashes (SpookyHash chains) by which the
// runtime manager notices that one of them changed.
//
//     Hash128 state = ComputeEnvironmentHash(ambient);      // cheap: settings only
//     if (state != last) RenderEnvironmentCube(ambient, 8, texels);
//
// Inputs are plain records, filled from the render settings, the lights and the graphics settings
// by their owners; directions and matrices are quantised to 1/1000 before hashing, so float noise
// never changes a hash. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Hash128.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

enum GIAmbientMode : int32_t
{
    kGIAmbientSkybox = 0,
    kGIAmbientTrilight = 1,
    kGIAmbientFlat = 3,  // any other value is flat
};

struct GIAmbientInputs
{
    int32_t mode = kGIAmbientSkybox;
    ColorRGBAf sky{0.212f, 0.227f, 0.259f, 1.0f};  // gamma space
    ColorRGBAf equator{0.114f, 0.125f, 0.133f, 1.0f};
    ColorRGBAf ground{0.047f, 0.043f, 0.035f, 1.0f};
    float intensity = 1.0f;
    // The skybox material's hash (ComputeGIMaterialHash); absent: skybox mode behaves as flat.
    bool hasSkybox = false;
    Hash128 skyboxMaterialHash;
    Vector3f sunDirection{0.0f, 0.0f, -1.0f};
};

Hash128 ComputeEnvironmentHash(const GIAmbientInputs& ambient);
// Six faces (+X, -X, +Y, -Y, +Z, -Z) of size x size linear float RGBA. Flat and trilight fill
// the faces; a skybox material must be drawn by the device, which is not done here: false.
bool RenderEnvironmentCube(const GIAmbientInputs& ambient, int32_t size, float* texels);

// One saved property of a material, as the hash reads it.
struct GIMaterialProperty
{
    enum Kind : int32_t { kTexture, kFloat, kColor };
    const char* name = "";
    Kind kind = kFloat;
    float value[4] = {};          // float: [0]; colour: all four
    float scaleOffset[4] = {1, 1, 0, 0};
    bool hasTexture = false;
    int32_t wrapMode = 0, filterMode = 0;
};

struct GIMaterialInputs
{
    std::vector<GIMaterialProperty> properties;
    uint32_t lightmapFlags = 0;
    const char* keywords = "";
    int32_t colorSpace = 0;
    float albedoBoost = 1.0f;
};

// Independent of the order of the properties.
Hash128 ComputeGIMaterialHash(const GIMaterialInputs& material);

enum GILightType : int32_t
{
    kGILightSpot = 0,
    kGILightDirectional = 1,
    kGILightPoint = 2,
    kGILightArea = 3,
};

struct GILightInputs
{
    int32_t instanceID = 0;
    int32_t type = kGILightPoint;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    float range = 10.0f, spotAngle = 30.0f;
    ColorRGBAf color{1, 1, 1, 1};
    float intensity = 1.0f, bounceIntensity = 1.0f;
    int32_t shadowType = 0;
    float colorTemperature = 6570.0f;
    uint32_t bakedLightmappingMask = 0;
    bool enabledAndActive = true;
    bool isPrefabAsset = false;
};

struct GILightSettings
{
    bool linearIntensity = false;
    bool useColorTemperature = false;
};

// 0x20002 for area lights, 0x10001 for a light without a baked mask, else that mask.
uint32_t GetGILightmappingMask(const GILightInputs& light);
Hash128 ComputeLightHash(const GILightInputs& light, const GILightSettings& settings);
// Appends the lights that take part in realtime GI (none when realtime is off); their count.
int32_t CollectRealtimeGILights(const std::vector<GILightInputs>& lights, bool realtimeEnabled,
                                std::vector<const GILightInputs*>& out);
