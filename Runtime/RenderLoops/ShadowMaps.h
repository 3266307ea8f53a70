#pragma once
// The shadow map of one light: its size and shape, the split of a directional light's view depth
// into cascades, the cube faces of a point light, the spot light's matrices and the shader values
// and keywords the lighting passes read the map through.
//
//     ShadowMapSizeLimits limits = ShadowMapSizeLimits::FromDevice(caps, GetVideoMemoryMB());
//     ShadowCascadeSplits splits;
//     CalculateCascadeSplits(splitInputs, splits);
//     const int size = CalculateShadowMapSize(sizeInputs, limits);
//     const ShadowMapShape shape = GetShadowMapShape(lightType, size, splits.count);
//
// Everything here is a pure function of its arguments: the setup job on a worker calls the matrix
// builders, the main thread the rest.
#include <cstdint>

#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

struct BuiltinShaderParamValues;
struct GraphicsCaps;
struct QualitySetting;
class ShaderKeywordSet;

// Light types as the light data stores them.
enum ShadowLightType : int32_t
{
    kShadowLightSpot = 0,
    kShadowLightDirectional = 1,
    kShadowLightPoint = 2,
    kShadowLightArea = 3,
};

enum { kMaxShadowCascades = 4, kShadowCubeFaceCount = 6 };

// The device limits a shadow map's edge is clamped to.
struct ShadowMapSizeLimits
{
    int32_t maxRenderBufferSize = 256;
    int32_t maxCubeMapSize = 256;
    int32_t videoMemoryMB = 0;

    static ShadowMapSizeLimits FromDevice(const GraphicsCaps& caps, int32_t videoMemoryMB);
};

struct ShadowMapSizeInputs
{
    int32_t lightType = kShadowLightDirectional;
    float viewportWidth = 0.0f;          // the camera's pixel viewport
    float viewportHeight = 0.0f;
    float lightScreenWidth = 0.0f;       // the light's screen-space extent (0..1 of the viewport)
    float lightScreenHeight = 0.0f;
    int32_t resolutionShift = 0;         // 3 - resolution level
    int32_t customResolution = 0;        // > 0 replaces the computed edge (rounded up to a power of two)
};

// The edge length of the light's shadow map: directional 32 at least, spot and point 16 at least,
// each below its device limit; any other light type 128.
int32_t CalculateShadowMapSize(const ShadowMapSizeInputs& inputs, const ShadowMapSizeLimits& limits);

// The resolution shift of a light: its own level, or the quality level's when it asks for it (-1).
int32_t ShadowResolutionShift(int32_t lightResolution, int32_t qualityResolution);

struct ShadowCascadeSplitInputs
{
    int32_t lightType = kShadowLightDirectional;
    bool orthographic = false;
    bool tierUsesCascades = false;       // the graphics tier's "useCascadedShadowMaps"
    int32_t qualityCascades = 1;         // quality "shadowCascades": 1, 2 or 4
    float cascade2Split = 0.33f;         // quality "shadowCascade2Split"
    Vector3f cascade4Split = Vector3f(0.067f, 0.2f, 0.467f);
    float nearClip = 0.3f;
    float shadowDistance = 0.0f;         // min(far clip, quality shadow distance)
};

// The split inputs of a light from the quality level ("shadowCascades", "shadowCascade2Split",
// "shadowCascade4Split") and the graphics tier's cascade flag.
ShadowCascadeSplitInputs CascadeSplitInputsFromQuality(const QualitySetting& quality, bool tierUsesCascades,
                                                       int32_t lightType, bool orthographic, float nearClip,
                                                       float shadowDistance);

// Native shadow-map sampling, cube-map and non-power-of-two render textures.
bool DeviceSupportsShadows(const GraphicsCaps& caps);
// The device supports shadows, the quality level's "shadows" is not 0 and, when asked (as every
// caller does), its shadow distance is above 0.
bool AreShadowsEnabled(const GraphicsCaps& caps, const QualitySetting& quality, bool requireDistance);

// Split distances and fractions of the cascades; entries beyond the count grow by 1.01 per step so
// that the shader's comparisons never select a missing cascade.
struct ShadowCascadeSplits
{
    int32_t count = 1;
    float distances[kMaxShadowCascades + 1] = {};
    float fractions[kMaxShadowCascades + 1] = {};
};

void CalculateCascadeSplits(const ShadowCascadeSplitInputs& inputs, ShadowCascadeSplits& out);

// The map's texture shape: cascades sit in a grid of square viewports (two side by side halve the
// height); a point light's map is a cube.
struct ShadowMapShape
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t columns = 1;
    int32_t rows = 1;
    bool cube = false;
    int32_t ViewportWidth() const { return width / columns; }
    int32_t ViewportHeight() const { return height / rows; }
};

ShadowMapShape GetShadowMapShape(int32_t lightType, int32_t size, int32_t cascadeCount);

// Render-texture formats of the shadow map (the device's render-texture format codes).
enum : int32_t
{
    kShadowFormatColorEncodedCube = 0,
    kShadowFormatDepthFallback = 1,
    kShadowFormatShadowMap = 3,
};

// The render-texture format of the light's map, or -1 when the device cannot hold one (a point
// light without cube rendering or without any of its formats). supported(format) answers whether
// the device renders into that render-texture format.
using ShadowFormatSupportQuery = bool (*)(int32_t format, const void* userData);
int32_t ChooseShadowMapFormat(int32_t lightType, const GraphicsCaps& caps, bool colorEncodedCubeShadows,
                              ShadowFormatSupportQuery supported, const void* userData);

// The six faces of a point light's cube map: view (face rotation with the translation by -light
// position), projection (90 degrees, aspect 1) and the face's forward vector.
struct ShadowCubeFace
{
    Matrix4x4f view;
    Matrix4x4f projection;
    Vector3f forward;
};

// The near plane of local lights: max(light near plane, min(range * 0.01, 0.1)).
float LocalShadowNearPlane(float lightNearPlane, float range);
void BuildPointShadowFaces(const Vector3f& lightPosition, float range, float lightNearPlane,
                           ShadowCubeFace faces[kShadowCubeFaceCount]);

// The texture-space bias: x, y, z scaled by 0.5 and moved by 0.5.
Matrix4x4f ShadowTextureBiasMatrix();

struct SpotShadowMatrices
{
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f worldToShadow;
};

// View = the light's world-to-local matrix with z negated; projection from the cotangent of half
// the spot angle; world-to-shadow = bias * projection (depth row negated on reversed-depth
// devices) * view.
void BuildSpotShadowMatrices(const Matrix4x4f& worldToLocal, float cotanHalfSpotAngle, float range,
                             float lightNearPlane, bool reversedDepth, SpotShadowMatrices& out);

// The four world-to-shadow matrices cleared to zero; on a reversed-depth device element (2, 3) is 1
// so that an unused cascade compares as unshadowed.
void ClearWorldToShadowMatrices(Matrix4x4f matrices[kMaxShadowCascades], bool reversedDepth);

// "SHADOWS_SOFT" for shadow type 2 when soft shadows are allowed; "SHADOWS_SPLIT_SPHERES" for a
// stable-fit directional light with shadows; then exactly one of "SHADOWS_SCREEN" (screen-space
// collection), "SHADOWS_CUBE" (point light) or "SHADOWS_DEPTH".
void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, bool stableFit,
                       bool screenSpace, bool softAllowed);
// Clears the six shadow keywords ("SHADOWS_SINGLE_CASCADE" belongs to the cascade values).
void ClearShadowKeywords(ShaderKeywordSet& keywords);

// "vexra_WorldToShadow1".."3", "_LightSplitsNear" / "_LightSplitsFar", the split spheres with their
// squared radii and "vexra_ShadowCascadeScales"; "SHADOWS_SINGLE_CASCADE" when fewer than two
// cascades.
void SetShadowCascadeShaderParams(BuiltinShaderParamValues& values, const Matrix4x4f worldToShadow[kMaxShadowCascades],
                                  int32_t cascadeCount, const float splitDistances[kMaxShadowCascades + 1],
                                  const Vector4f splitSpheres[kMaxShadowCascades], ShaderKeywordSet& keywords);

// One cascade of a directional light's map.
struct ShadowCascadeInfo
{
    bool enabled = false;
    Matrix4x4f lightMatrix = Matrix4x4f::identity;   // light-to-world of the cascade's light camera
    Matrix4x4f worldToView = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    Matrix4x4f viewProjection = Matrix4x4f::identity;
    Matrix4x4f worldToShadow = Matrix4x4f::identity;  // texture space of the cascade alone
    Vector3f sphereCentre = Vector3f(0, 0, 0);
    float sphereRadius = -1e9f;
    float texelSizeX = 0.0f, texelSizeY = 0.0f;
    float splitNear = 0.0f, splitFar = 0.0f;
    float orthoNear = 0.0f, orthoFar = 0.0f;
};

enum { kShadowProjectionCloseFit = 0, kShadowProjectionStableFit = 1 };

struct DirectionalCascadeInput
{
    int32_t projectionMode = kShadowProjectionCloseFit;
    Matrix4x4f cameraProjection = Matrix4x4f::identity;   // rebuilt with the projection near and far
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    float projectionNear = 0.3f, projectionFar = 1000.0f;
    float shadowDistance = 0.0f;
    float fieldOfView = 60.0f;
    bool orthographic = false;
    ShadowCascadeSplits splits;
    MinMaxAABB casterBounds;       // empty: nothing to fit, every cascade stays off
    MinMaxAABB receiverBounds;
    Vector3f lightRight = Vector3f(1, 0, 0), lightUp = Vector3f(0, 1, 0), lightForward = Vector3f(0, 0, 1);
    ShadowMapShape shape;
    float nearPlaneOffset = 0.0f;
    bool reversedDepth = false;
};

struct DirectionalCascadeResult
{
    ShadowCascadeInfo cascades[kMaxShadowCascades];
    Matrix4x4f worldToShadow[kMaxShadowCascades];   // atlas space; zero for cascades that are off
    Vector4f splitSpheres[kMaxShadowCascades];      // (centre, radius squared); radius -inf when off
    int32_t enabledMask = 0;

    // Every cascade off: zero matrices, spheres at the origin with radius -inf.
    DirectionalCascadeResult();
};

// The share of the camera's depth range [projection near, far] the cascades cover: the shadow
// distance, widened for the stable fit so that its spheres reach the distance.
float CascadeDepthFraction(const DirectionalCascadeInput& input);

// Fits every cascade: the camera's slice of each split clipped to the receivers (close fit) or its
// bounding sphere (stable fit), the light camera around it snapped to whole texels, the matrices
// and the atlas placement. A cascade that cannot be fitted stays off with a zero matrix.
void FitDirectionalCascades(const DirectionalCascadeInput& input, DirectionalCascadeResult& out);

struct CasterCascadeMaskInput
{
    int32_t projectionMode = kShadowProjectionCloseFit;
    // The camera's culling planes (near at the near clip, far at the shadow distance), its inverse
    // shadow view-projection, position and orthographic flag; the light vector is the light's
    // direction.
    ShadowCasterPlaneInput camera;
    float nearClip = 0.3f, shadowDistance = 0.0f;
    float projectionNear = 0.3f, projectionFar = 1000.0f;
    Vector3f lightRight = Vector3f(1, 0, 0), lightUp = Vector3f(0, 1, 0);
};

// Per caster box, the bits of the enabled cascades it can throw a shadow into: with the stable fit
// those whose sphere it reaches in the light's plane, and with more than one cascade those whose
// slice of the camera's caster planes it meets.
void CalculateCasterCascadeMasks(const CasterCascadeMaskInput& input, const DirectionalCascadeResult& cascades,
                                 int32_t cascadeCount, const AABB* casterBounds, size_t casterCount, int32_t* masks);
