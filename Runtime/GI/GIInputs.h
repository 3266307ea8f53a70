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

// Draws the skybox into the bound face target with the face's view and a 90 degree projection
// set: pass is the pass of a six-pass skybox shader for the face ({2, 3, 4, 5, 0, 1}[face]), -1
// for any other shader (drawn whole). Drawing skybox materials belongs to the render loops, so
// the owner of the inputs hands it in.
struct GISkyboxDraw
{
    void (*draw)(int32_t face, int32_t pass, void* user) = nullptr;
    void* user = nullptr;
    int32_t passCount = 0;  // passes of the skybox shader's active subshader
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
    // Skybox mode with a skybox: the faces are rendered only with a draw; without one
    // RenderEnvironmentCube fails and the manager gives the kit no environment.
    GISkyboxDraw skyboxDraw;
    bool linearColorSpace = false;  // the project's colour space
};

Hash128 ComputeEnvironmentHash(const GIAmbientInputs& ambient);
// Six faces (+X, -X, +Y, -Y, +Z, -Z) of size x size linear float RGBA, rows top first. Flat and
// trilight fill the faces. A skybox is drawn face after face into one 2D target (half float when
// the device renders to it, else 8 bits) that is read back and converted with the intensity; the
// cube itself is built here on the CPU, as a device may not render into cube faces. False without
// a buffer, a draw, a device in a valid state or a temporary target.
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
