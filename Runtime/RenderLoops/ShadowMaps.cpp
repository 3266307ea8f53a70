/*
 * Sizes, shapes and fits the shadow map of one light and publishes the result to shaders. For a
 * directional light the split fractions come first. FitDirectionalCascades scales them by
 * CascadeDepthFraction, builds a light camera per cascade and places each in the atlas given by
 * the map shape. The caster masks and the shader values are then derived from that result, so they
 * must follow the fit. Spot and point lights skip the cascades and get their matrices directly.
 * The only state kept between calls is the table of shader slots, filled on first use.
 */
#include "Runtime/RenderLoops/ShadowMaps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/FrustumClipping.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/QualitySettings.h"

ShadowMapSizeLimits ShadowMapSizeLimits::FromDevice(const GraphicsCaps& caps, int32_t videoMemoryMB)
{
    ShadowMapSizeLimits limits;
    limits.maxRenderBufferSize = caps.maxRenderTextureSize;
    limits.maxCubeMapSize = caps.maxCubeMapSize;
    limits.videoMemoryMB = videoMemoryMB;
    return limits;
}

// The edge is a multiple of the light's pixel extent, rounded up to a power of two, shifted down
// by quality and capped. A directional light in a 1920 pixel wide view gives 3.8 * 1920 = 7296,
// then 8192. Shift 0 with large memory caps that at 4096, while shift 3 gives 1024, below its cap
// of 2048.
int32_t CalculateShadowMapSize(const ShadowMapSizeInputs& in, const ShadowMapSizeLimits& limits)
{
    const bool largeMemory = limits.videoMemoryMB >= 480;
    // Kept within 0 to 30 because shifting a 32-bit value by a negative count or by 32 and more is
    // undefined.
    const int32_t shift = std::clamp(in.resolutionShift, 0, 30);
    // A custom resolution replaces the computed edge (no shift); the limits still apply.
    auto computed = [&](float edge) {
        if (in.customResolution > 0)
            return NextPowerOfTwo(in.customResolution);
        // NaN or huge screen values saturate instead of overflowing the conversion.
        const float safe = std::isfinite(edge) ? std::clamp(edge, 0.0f, float(1 << 30)) : 0.0f;
        // The clamp to 2^30 leaves room for the rounding: the next power of two still fits a
        // signed 32-bit integer. A zero edge ends up at the floor of the light's case below.
        return NextPowerOfTwo(int32_t(safe)) >> shift;
    };
    switch (in.lightType)
    {
        case kShadowLightDirectional:
        {
            const float viewport = float(int32_t(std::max(in.viewportWidth, in.viewportHeight)));
            const int32_t value = computed(3.8f * viewport);
            // The cap depends on the shift even for a custom resolution, which is not shifted
            // itself: a custom 4096 at shift 1 with large memory comes out as 2048.
            const int32_t limit = std::min(limits.maxRenderBufferSize,
                                           largeMemory ? (shift == 0 ? 4096 : 2048) : (shift == 0 ? 2048 : 1024));
            // The floor is returned without consulting the limit, so a tiny or zero edge still
            // yields a usable map.
            return value < 32 ? 32 : std::min(value, limit);
        }
        case kShadowLightSpot:
        {
            const float w = in.lightScreenWidth * in.viewportWidth, h = in.lightScreenHeight * in.viewportHeight;
            // Twice the larger screen extent: a light covering half of a 1920 pixel width gives
            // 960 * 2 = 1920, rounded up to 2048.
            const int32_t value = computed(2.0f * std::max(w, h));
            const int32_t limit = std::min(limits.maxRenderBufferSize, largeMemory ? 2048 : 1024);
            return value < 16 ? 16 : std::min(value, limit);
        }
        case kShadowLightPoint:
        {
            const float w = in.lightScreenWidth * in.viewportWidth, h = in.lightScreenHeight * in.viewportHeight;
            // No doubling here, as this is the edge of a single cube face and the map holds six of
            // them. The same 960 pixel light gets 1024, or 512 with less memory.
            const int32_t value = computed(std::max(w, h));
            const int32_t limit = std::min(limits.maxCubeMapSize, largeMemory ? 1024 : 512);
            return value < 16 ? 16 : std::min(value, limit);
        }
        default:
            return 128;
    }
}

int32_t ShadowResolutionShift(int32_t lightResolution, int32_t qualityResolution)
{
    const int32_t level = lightResolution == -1 ? qualityResolution : lightResolution;
    // Level 3 is the full size (shift 0) and level 0 an eighth of it (shift 3). Levels outside 0
    // to 3, from either source, are clamped first.
    return 3 - std::clamp(level, 0, 3);
}

ShadowCascadeSplitInputs CascadeSplitInputsFromQuality(const QualitySetting& quality, bool tierUsesCascades,
                                                       int32_t lightType, bool orthographic, float nearClip,
                                                       float shadowDistance)
{
    ShadowCascadeSplitInputs in;
    in.lightType = lightType;
    in.orthographic = orthographic;
    in.tierUsesCascades = tierUsesCascades;
    in.qualityCascades = quality.shadowCascades;
    in.cascade2Split = quality.shadowCascade2Split;
    in.cascade4Split = quality.shadowCascade4Split;
    in.nearClip = nearClip;
    in.shadowDistance = shadowDistance;
    return in;
}

bool DeviceSupportsShadows(const GraphicsCaps& caps)
{
    return caps.hasNativeShadowMap && caps.hasRenderToCubemap && caps.npotRenderTextureSupport > 0;
}

bool AreShadowsEnabled(const GraphicsCaps& caps, const QualitySetting& quality, bool requireDistance)
{
    return DeviceSupportsShadows(caps) && quality.shadows != 0 && (!requireDistance || quality.shadowDistance > 0.0f);
}

// Fractions are relative to the range from near clip to shadow distance. With near 0.3, distance
// 100 and splits 0.067, 0.2 and 0.467, the inner distances are about 6.98, 20.24 and 46.86.
void CalculateCascadeSplits(const ShadowCascadeSplitInputs& in, ShadowCascadeSplits& out)
{
    out = ShadowCascadeSplits();
    int32_t count = 1;
    // Cascades need a perspective camera, a directional light and the tier flag. A quality value
    // other than 2 or 4, such as 3, falls back to a single cascade.
    if (in.lightType == kShadowLightDirectional && !in.orthographic && in.tierUsesCascades)
        count = in.qualityCascades == 4 ? 4 : (in.qualityCascades == 2 ? 2 : 1);
    out.count = count;
    out.fractions[0] = 0.0f;
    out.fractions[count] = 1.0f;
    if (count == 4)
    {
        out.fractions[1] = in.cascade4Split.x;
        out.fractions[2] = in.cascade4Split.y;
        out.fractions[3] = in.cascade4Split.z;
    }
    else if (count == 2)
    {
        out.fractions[1] = in.cascade2Split;
    }
    out.distances[0] = in.nearClip;
    out.distances[count] = in.shadowDistance;
    for (int32_t k = 1; k < count; ++k)
        out.distances[k] = in.nearClip + (in.shadowDistance - in.nearClip) * out.fractions[k];
    // Each entry builds on the one before it, so the end entries at index count must already be
    // set. One cascade reaching 100 continues with 101, 102.01 and about 103.03.
    for (int32_t k = count + 1; k <= kMaxShadowCascades; ++k)
    {
        out.distances[k] = out.distances[k - 1] * 1.01f;
        out.fractions[k] = out.fractions[k - 1] * 1.01f;
    }
}

// A 2048 map with two cascades becomes 2048 x 1024 and with four stays 2048 x 2048 in a 2 x 2
// grid; the viewports are 1024 square in both. A point light ignores the cascade count.
ShadowMapShape GetShadowMapShape(int32_t lightType, int32_t size, int32_t cascadeCount)
{
    ShadowMapShape shape;
    shape.width = shape.height = size;
    if (lightType == kShadowLightPoint)
    {
        shape.cube = true;
        return shape;
    }
    if (cascadeCount == 2)
    {
        shape.height = size / 2;
        shape.columns = 2;
    }
    else if (cascadeCount == 4)
    {
        shape.columns = shape.rows = 2;
    }
    return shape;
}

// The support query is called only for point lights on devices that render to cube maps. The other
// light types choose between two fixed formats from the caps alone.
int32_t ChooseShadowMapFormat(int32_t lightType, const GraphicsCaps& caps, bool colorEncodedCubeShadows,
                              ShadowFormatSupportQuery supported, const void* userData)
{
    if (lightType != kShadowLightPoint)
        return caps.hasNativeShadowMap ? kShadowFormatShadowMap : kShadowFormatDepthFallback;
    if (!caps.hasRenderToCubemap)
        return -1;
    if (colorEncodedCubeShadows)
        return supported(kShadowFormatColorEncodedCube, userData) ? kShadowFormatColorEncodedCube : -1;
    // The order is the preference: the first format the device supports wins.
    for (const int32_t format : {14, 12, 15})
        if (supported(format, userData))
            return format;
    return -1;
}

float LocalShadowNearPlane(float lightNearPlane, float range)
{
    // The range term is 0.05 for a range of 5 and stops at 0.1 from a range of 10 upwards. The
    // light's own near plane wins whenever it is larger.
    return std::max(lightNearPlane, std::min(range * 0.01f, 0.1f));
}

void BuildPointShadowFaces(const Vector3f& lightPosition, float range, float lightNearPlane,
                           ShadowCubeFace faces[kShadowCubeFaceCount])
{
    const float zNear = LocalShadowNearPlane(lightNearPlane, range);
    for (int32_t face = 0; face < kShadowCubeFaceCount; ++face)
    {
        // The camera's cube-face table: the face looks along the negated third row.
        const Matrix4x4f rotation = Camera::GetCubeFaceRotation(face);
        Matrix4x4f translation;
        translation.SetTranslate(-lightPosition);
        // The translation applies first and brings the light to the origin, so the rotation turns
        // the world about the light. Swapping the factors would rotate about the world origin
        // instead.
        faces[face].view = rotation * translation;
        faces[face].forward = -Vector3f(rotation.Get(2, 0), rotation.Get(2, 1), rotation.Get(2, 2));
        // 90 degrees at aspect 1 makes the six faces meet without gaps or overlap. The far plane
        // lies 1% past the range, so geometry right at the range is not clipped.
        faces[face].projection.SetPerspective(90.0f, 1.0f, zNear, range * 1.01f);
    }
}

Matrix4x4f ShadowTextureBiasMatrix()
{
    Matrix4x4f bias;
    bias.SetIdentity();
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        // Maps clip coordinates from -1..1 to 0..1: -1 * 0.5 + 0.5 = 0 and 1 * 0.5 + 0.5 = 1.
        bias.Get(axis, axis) = 0.5f;
        bias.Get(axis, 3) = 0.5f;
    }
    return bias;
}

void BuildSpotShadowMatrices(const Matrix4x4f& worldToLocal, float cotanHalfSpotAngle, float range,
                             float lightNearPlane, bool reversedDepth, SpotShadowMatrices& out)
{
    out.view = worldToLocal;
    // The light looks along its local +z while a view matrix looks along -z, hence the negated
    // row.
    for (int32_t column = 0; column < 4; ++column)
        out.view.Get(2, column) = -out.view.Get(2, column);
    out.projection.SetPerspectiveCotan(cotanHalfSpotAngle, LocalShadowNearPlane(lightNearPlane, range), range);
    // The flip works on a copy, so out.projection keeps the ordinary depth direction and only
    // worldToShadow is reversed. After the bias, the negated row turns a depth d into 1 - d.
    Matrix4x4f projection = out.projection;
    if (reversedDepth)
        for (int32_t column = 0; column < 4; ++column)
            projection.Get(2, column) = -projection.Get(2, column);
    out.worldToShadow = ShadowTextureBiasMatrix() * projection * out.view;
}

void ClearWorldToShadowMatrices(Matrix4x4f matrices[kMaxShadowCascades], bool reversedDepth)
{
    for (int32_t k = 0; k < kMaxShadowCascades; ++k)
    {
        matrices[k].SetZero();
        if (reversedDepth)
            matrices[k].Get(2, 3) = 1.0f;
    }
}

void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, bool stableFit,
                       bool screenSpace, bool softAllowed)
{
    // Switching off matters as much as switching on: the set may still hold the keywords of the
    // light handled before.
    auto set = [&](int32_t keyword, bool on) { on ? keywords.Enable(keyword) : keywords.Disable(keyword); };
    set(kKeywordShadowsSoft, shadowType == 2 && softAllowed);
    set(kKeywordShadowsSplitSpheres, stableFit && shadowType != 0 && lightType == kShadowLightDirectional);
    // Screen-space collection takes precedence over the light type, so a point light collected
    // that way gets the screen keyword and not the cube one.
    const int32_t kind = screenSpace ? kKeywordShadowsScreen
                                     : (lightType == kShadowLightPoint ? kKeywordShadowsCube : kKeywordShadowsDepth);
    for (const int32_t keyword : {kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsDepth})
        set(keyword, keyword == kind);
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    for (const int32_t keyword : {kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube, kKeywordShadowsSoft,
                                  kKeywordShadowsSplitSpheres, kKeywordShadowsSingleCascade})
        keywords.Disable(keyword);
}

namespace
{
int32_t VectorSlot(const char* name)
{
    // A lookup that leaves the index untouched yields -1.
    int32_t index = -1;
    GetBuiltinVectorParamIndex(name, index);
    return index;
}

int32_t MatrixSlot(const char* name)
{
    int32_t index = -1;
    GetBuiltinMatrixParamIndex(name, index);
    return index;
}

struct CascadeSlots
{
    int32_t worldToShadow[kMaxShadowCascades];
    int32_t splitsNear, splitsFar, spheres[kMaxShadowCascades], sqRadii, scales;
};

const CascadeSlots& GetCascadeSlots()
{
    // A function-local static is initialised once, even when threads race to the first call, so
    // the name lookups are not repeated for each light.
    static const CascadeSlots slots = [] {
        CascadeSlots s{};
        const char* const matrices[] = {"vexra_WorldToShadow0", "vexra_WorldToShadow1", "vexra_WorldToShadow2",
                                        "vexra_WorldToShadow3"};
        const char* const spheres[] = {"vexra_ShadowSplitSpheres0", "vexra_ShadowSplitSpheres1",
                                       "vexra_ShadowSplitSpheres2", "vexra_ShadowSplitSpheres3"};
        for (int32_t k = 0; k < kMaxShadowCascades; ++k)
        {
            s.worldToShadow[k] = MatrixSlot(matrices[k]);
            s.spheres[k] = VectorSlot(spheres[k]);
        }
        s.splitsNear = VectorSlot("_LightSplitsNear");
        s.splitsFar = VectorSlot("_LightSplitsFar");
        s.sqRadii = VectorSlot("vexra_ShadowSplitSqRadii");
        s.scales = VectorSlot("vexra_ShadowCascadeScales");
        return s;
    }();
    return slots;
}
}  // namespace

void SetShadowCascadeShaderParams(BuiltinShaderParamValues& values, const Matrix4x4f worldToShadow[kMaxShadowCascades],
                                  int32_t cascadeCount, const float splits[kMaxShadowCascades + 1],
                                  const Vector4f splitSpheres[kMaxShadowCascades], ShaderKeywordSet& keywords)
{
    const CascadeSlots& slots = GetCascadeSlots();
    float scale[kMaxShadowCascades];
    for (int32_t k = 0; k < kMaxShadowCascades; ++k)
    {
        const Vector4f column = worldToShadow[k].GetColumn(0);
        // The length of the first column tells how far shadow coordinates move per world unit
        // along x. The small addend keeps the divisions below finite for cascades whose matrix is
        // all zero.
        scale[k] = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z + column.w * column.w) + 1e-6f;
    }
    // Starts at 1: the matrix of cascade 0 is not written by this function.
    for (int32_t k = 1; k < kMaxShadowCascades; ++k)
        values.SetMatrix(slots.worldToShadow[k], worldToShadow[k]);
    // Near and far hold the same five distances offset by one, so component k of the pair brackets
    // cascade k.
    values.SetVector(slots.splitsNear, Vector4f(splits[0], splits[1], splits[2], splits[3]));
    values.SetVector(slots.splitsFar, Vector4f(splits[1], splits[2], splits[3], splits[4]));
    for (int32_t k = 0; k < kMaxShadowCascades; ++k)
        values.SetVector(slots.spheres[k], splitSpheres[k]);
    values.SetVector(slots.sqRadii, Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    // Ratios are relative to cascade 0, whose own entry is 1. If the lengths are 0.1 for cascade 0
    // and 0.05 for cascade 1, the second entry is about 2.
    values.SetVector(slots.scales, Vector4f(1.0f, scale[0] / scale[1], scale[0] / scale[2], scale[0] / scale[3]));
    if (cascadeCount < 2)
        keywords.Enable(kKeywordShadowsSingleCascade);
    else
        keywords.Disable(kKeywordShadowsSingleCascade);
}

// For the close fit this is simply where the shadow distance falls in the depth range: near 0.3,
// far 1000 and distance 100 give 99.7 / 999.7, about 0.1. The result is not clamped: it goes
// negative when the scaled distance lies before the near plane, and FitDirectionalCascades then
// leaves the cascades off.
float CascadeDepthFraction(const DirectionalCascadeInput& in)
{
    const float P = in.projectionNear, F = in.projectionFar, D = in.shadowDistance;
    // Written as a negated comparison so that NaN planes also return 0.
    if (!(F - P > 0.0f))
        return 0.0f;
    float scale = 1.0f;
    if (in.projectionMode == kShadowProjectionStableFit)
    {
        Matrix4x4f inverseProjection;
        // Starting at zero means a projection that cannot be inverted fails the w test below and
        // keeps the scale at 1.
        Vector4f corner(0, 0, 0, 0);
        if (Matrix4x4f::Invert(in.cameraProjection, inverseProjection))
            corner = inverseProjection.MultiplyVector4(Vector4f(1, 1, 1, 1));
        if (std::fabs(corner.w) > 1e-7f)
        {
            const Vector3f eye = corner.xyz() / corner.w;
            const float r = Magnitude(eye) / F;
            const float h = in.orthographic ? 0.4f : 0.4f * std::clamp(1.0f - in.fieldOfView / 180.0f, 0.0f, 1.0f);
            // In perspective, this is the depth, in units of D, at which the frustum's corner ray
            // leaves a sphere centred on the view axis at h * D with radius (1 - h) * D. That
            // sphere reaches no further than D from the camera. For 60 degrees h is 0.267; with r
            // = 1.2 the scale is about 0.78, so a distance of 100 covers 78 units of depth.
            if (r > 0.0f)
                scale = (h + std::sqrt(std::max(0.0f, h * h + (1 - h) * (1 - h) * r * r - h * h * r * r))) / (r * r);
        }
    }
    return (D * scale - P) / (F - P);
}

namespace
{
void SetDefaultCascadeProjection(ShadowCascadeInfo& cascade)
{
    // Set before any early exit of the fit, so a cascade that stays off still carries a valid
    // projection.
    cascade.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
}

Matrix4x4f AtlasMatrix(int32_t cascade, const ShadowMapShape& shape)
{
    // Cascades fill the grid row by row. In a 2 x 2 grid cascade 3 has column 1 and row 1, so its
    // 0..1 coordinates land in 0.5..1 on both axes.
    const int32_t column = cascade % shape.columns, row = cascade / shape.columns;
    Matrix4x4f atlas;
    atlas.SetIdentity();
    atlas.Get(0, 0) = 1.0f / float(shape.columns);
    atlas.Get(1, 1) = 1.0f / float(shape.rows);
    atlas.Get(0, 3) = float(column) / float(shape.columns);
    atlas.Get(1, 3) = float(row) / float(shape.rows);
    return atlas;
}

// The light-space box of the cascade: close fit over the clipped points, stable fit the sphere.
bool CascadeLightExtents(const DirectionalCascadeInput& in, const Vector3f slice[8], const Vector3f& eye,
                         ShadowCascadeInfo& cascade, MinMaxAABB& extents)
{
    // Extents are measured from eye along the light's axes. The caller turns them back into a
    // world position with the same axes, so these must be orthonormal.
    const Vector3f axes[3] = {in.lightRight, in.lightUp, in.lightForward};
    auto lightSpace = [&](const Vector3f& p) {
        const Vector3f d = p - eye;
        return Vector3f(Dot(d, axes[0]), Dot(d, axes[1]), Dot(d, axes[2]));
    };
    if (in.projectionMode == kShadowProjectionStableFit)
    {
        // The sphere of the slice in camera space, its far distance capped at the shadow distance.
        Matrix4x4f worldToCamera;
        if (!Matrix4x4f::InvertAffine(in.cameraToWorld, worldToCamera))
            return false;
        Vector3f local[8];
        // Working in camera space ties the sphere to the shape of the slice, so its radius, and
        // with it the texel size, does not change as the camera moves or turns.
        for (int32_t i = 0; i < 8; ++i)
            local[i] = worldToCamera.MultiplyPoint3(slice[i]);
        Vector3f centre;
        float radius = 0.0f;
        FrustumCornersBoundingSphere(local, centre, radius);
        // Replaces the split distance the caller stored with the far depth of the sphere;
        // CalculateCasterCascadeMasks later places its far plane there.
        cascade.splitFar = std::min(radius + std::fabs(centre.z), in.shadowDistance);
        cascade.sphereCentre = in.cameraToWorld.MultiplyPoint3(centre);
        cascade.sphereRadius = radius;
        const Vector3f c = lightSpace(cascade.sphereCentre);
        extents = MinMaxAABB(c - Vector3f(radius, radius, radius), c + Vector3f(radius, radius, radius));
        return true;
    }
    dynamic_array<Vector3f> points(MemLabel::TempAlloc);
    CalculateLightFocusHull(slice, in.lightForward, in.receiverBounds, points);
    // An empty hull means no receiver lies in this slice, and the cascade stays off.
    if (points.empty())
        return false;
    extents.Init();
    for (const Vector3f& p : points)
        extents.Encapsulate(lightSpace(p));
    return true;
}
}  // namespace

DirectionalCascadeResult::DirectionalCascadeResult()
{
    ClearWorldToShadowMatrices(worldToShadow, false);
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
}

void FitDirectionalCascades(const DirectionalCascadeInput& in, DirectionalCascadeResult& out)
{
    out = DirectionalCascadeResult();
    // The constructor cleared the matrices for ordinary depth; this repeats it with the device's
    // actual direction.
    ClearWorldToShadowMatrices(out.worldToShadow, in.reversedDepth);
    const float P = in.projectionNear, F = in.projectionFar;
    const float t = CascadeDepthFraction(in);
    const int32_t count = std::clamp(in.splits.count, 1, int32_t(kMaxShadowCascades));
    Vector3f corners[8];
    Matrix4x4f worldToCamera, inverseClip;
    // Inverting projection * view takes the clip cube straight to world space, so the corners and
    // the slices cut from them are world positions.
    const bool haveCorners = Matrix4x4f::InvertAffine(in.cameraToWorld, worldToCamera) &&
                             Matrix4x4f::Invert(in.cameraProjection * worldToCamera, inverseClip);
    if (haveCorners)
        ExtractFrustumCorners(inverseClip, corners);
    const float viewportWidth = float(std::max(in.shape.ViewportWidth(), 1));
    const float viewportHeight = float(std::max(in.shape.ViewportHeight(), 1));
    const Matrix4x4f bias = ShadowTextureBiasMatrix();
    for (int32_t k = 0; k < count; ++k)
    {
        ShadowCascadeInfo& cascade = out.cascades[k];
        SetDefaultCascadeProjection(cascade);
        // The negated test on t also rejects NaN.
        if (!in.casterBounds.IsValid() || !haveCorners || !(t > 1e-5f))
            continue;
        // The fractions span only the covered share t of the range. With t = 0.1, planes 0.3 and
        // 1000 and a fraction of 0.067, the split lies at 0.3 + 999.7 * 0.0067, about 7.
        cascade.splitNear = P + (F - P) * t * in.splits.fractions[k];
        cascade.splitFar = P + (F - P) * t * in.splits.fractions[k + 1];
        Vector3f slice[8];
        InterpolateFrustumCorners(corners, t * in.splits.fractions[k], t * in.splits.fractions[k + 1], slice);

        const Vector3f casterCentre = in.casterBounds.GetCenter();
        const float casterRadius = Magnitude(in.casterBounds.GetExtent());
        // Only a reference point for measuring the extents; the final eye is computed further down
        // from their centre.
        const Vector3f provisionalEye = casterCentre - in.lightForward * (1.2f * casterRadius);
        MinMaxAABB extents;
        if (!CascadeLightExtents(in, slice, provisionalEye, cascade, extents))
            continue;

        float w = extents.m_Max.x - extents.m_Min.x, h = extents.m_Max.y - extents.m_Min.y;
        const float depth = extents.m_Max.z - extents.m_Min.z;
        // Several cascades share one texture, so the box grows by ten texels, five on each side,
        // to keep its content away from the neighbouring viewport. A width of 100 over 1024 texels
        // becomes about 100.98.
        if (count > 1)
        {
            w += w / viewportWidth * 10.0f;
            h += h / viewportHeight * 10.0f;
        }
        // Taken after the widening, because the snapping below must use the texel size that is
        // really rendered.
        cascade.texelSizeX = w / viewportWidth;
        cascade.texelSizeY = h / viewportHeight;
        const Vector3f middle = extents.GetCenter();
        const Vector3f centre = provisionalEye + in.lightRight * middle.x + in.lightUp * middle.y + in.lightForward * middle.z;
        // Whole texels: the light camera moves with the world grid, so still geometry does not crawl.
        const double remainderX = cascade.texelSizeX > 0 ? std::fmod(double(Dot(centre, in.lightRight)), double(cascade.texelSizeX)) : 0.0;
        const double remainderY = cascade.texelSizeY > 0 ? std::fmod(double(Dot(centre, in.lightUp)), double(cascade.texelSizeY)) : 0.0;
        // Removing the remainder puts the eye on a texel multiple: 12.34 with a texel of 0.1
        // becomes 12.3. It also moves back by 0.6 of the depth, so for a depth of 100 the box
        // spans 10 to 110 in front of it.
        const Vector3f eye = centre - in.lightRight * float(remainderX) - in.lightUp * float(remainderY) -
                             in.lightForward * (depth * 0.5f * 1.2f);
        cascade.lightMatrix.SetPositionAndOrthoNormalBasis(eye, in.lightRight, in.lightUp, in.lightForward);
        // For that depth of 100 the planes are 5 and 115, a margin of 5 at both ends. A positive
        // offset pulls the near plane towards the light by ten times its value and may make it
        // negative, which an orthographic projection allows.
        cascade.orthoNear = 0.1f * depth * 0.5f - 10.0f * std::max(in.nearPlaneOffset, 0.0f);
        cascade.orthoFar = 2.3f * depth * 0.5f;
        cascade.projection.SetOrtho(-w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, cascade.orthoNear, cascade.orthoFar);

        // lightMatrix keeps +z as the light's direction; the copy's z axis is negated because the
        // view space looks along -z. The translation column is left alone.
        Matrix4x4f flipped = cascade.lightMatrix;
        for (int32_t row = 0; row < 3; ++row)
            flipped.Get(row, 2) = -flipped.Get(row, 2);
        if (!Matrix4x4f::InvertAffine(flipped, cascade.worldToView))
            continue;
        Matrix4x4f projection = cascade.projection;
        if (in.reversedDepth)
            for (int32_t column = 0; column < 4; ++column)
                projection.Get(2, column) = -projection.Get(2, column);
        cascade.viewProjection = projection * cascade.worldToView;
        cascade.worldToShadow = bias * cascade.viewProjection;
        // The flag, the mask bit, the atlas matrix and the sphere are set together after the last
        // possible failure, so a cascade skipped earlier remains off in all of them.
        cascade.enabled = true;
        out.enabledMask |= 1 << k;
        out.worldToShadow[k] = AtlasMatrix(k, in.shape) * cascade.worldToShadow;
        out.splitSpheres[k] = Vector4f(cascade.sphereCentre, cascade.sphereRadius * cascade.sphereRadius);
    }
}

void CalculateCasterCascadeMasks(const CasterCascadeMaskInput& in, const DirectionalCascadeResult& cascades,
                                 int32_t cascadeCount, const AABB* casterBounds, size_t casterCount, int32_t* masks)
{
    // Unlike the fit, a count of 0 is accepted here and gives each caster an empty mask.
    const int32_t count = std::clamp(cascadeCount, 0, int32_t(kMaxShadowCascades));
    int32_t enabledCount = 0, lastEnabled = -1, firstEnabled = -1;
    for (int32_t k = 0; k < count; ++k)
    {
        if (!cascades.cascades[k].enabled)
            continue;
        ++enabledCount;
        lastEnabled = k;
        if (firstEnabled < 0)
            firstEnabled = k;
    }
    Vector2f sphereCentres[kMaxShadowCascades];
    ShadowCasterPlanes planes[kMaxShadowCascades];
    for (int32_t k = 0; k < count; ++k)
    {
        const ShadowCascadeInfo& cascade = cascades.cascades[k];
        if (!cascade.enabled)
            continue;
        // Shadows travel along the light direction, so only the position in the plane across it
        // matters for the sphere test.
        sphereCentres[k] = Vector2f(Dot(cascade.sphereCentre, in.lightRight), Dot(cascade.sphereCentre, in.lightUp));
        // The planes are built only with two or more enabled cascades. The caster loop checks the
        // same condition before reading them, and the two must stay in step.
        if (enabledCount < 2)
            continue;
        ShadowCasterPlaneInput planeInput = in.camera;
        planeInput.directional = true;
        // Shifts the camera's near and far planes to this cascade's slice. From a near clip of 0.3
        // to a split at 7 the near distance drops by 6.7; from 100 to a far split at 20 the far
        // one drops by 80.
        planeInput.cameraPlanes[kShadowPlaneNear].distance -= cascade.splitNear - in.nearClip;
        planeInput.cameraPlanes[kShadowPlaneFar].distance += cascade.splitFar - in.shadowDistance;
        planeInput.nearFactor = cascade.splitNear / in.projectionNear;
        planeInput.farFactor = cascade.splitFar / in.projectionFar;
        for (const int32_t side : {kShadowPlaneLeft, kShadowPlaneRight, kShadowPlaneBottom, kShadowPlaneTop})
            planeInput.planeDisabled[side] = true;
        // The first enabled cascade has no near plane test and the last no far plane test, so the
        // planes only separate neighbouring cascades and do not cut the outer ends of the range.
        planeInput.planeDisabled[kShadowPlaneNear] = k == firstEnabled;
        planeInput.planeDisabled[kShadowPlaneFar] = k == lastEnabled;
        CalculateShadowCasterCullPlanes(planeInput, planes[k]);
    }
    for (size_t i = 0; i < casterCount; ++i)
    {
        // Starts from the enabled cascades below count; the tests that follow can only clear bits.
        int32_t mask = cascades.enabledMask & ((1 << count) - 1);
        const AABB& box = casterBounds[i];
        for (int32_t k = 0; k < count; ++k)
        {
            const ShadowCascadeInfo& cascade = cascades.cascades[k];
            if (!cascade.enabled)
                continue;
            if (in.projectionMode == kShadowProjectionStableFit)
            {
                const Vector2f centre(Dot(box.GetCenter(), in.lightRight), Dot(box.GetCenter(), in.lightUp));
                const float dx = centre.x - sphereCentres[k].x, dy = centre.y - sphereCentres[k].y;
                // Compares the box's bounding sphere with the cascade's. Radii of 5 and 20 at a
                // distance of 26 do not touch, so the bit is cleared; at 25 it stays.
                if (std::sqrt(dx * dx + dy * dy) > Magnitude(box.GetExtent()) + cascade.sphereRadius)
                    mask &= ~(1 << k);
            }
            // The plane test is skipped when the sphere test has already cleared the bit.
            if (enabledCount > 1 && (mask >> k & 1) != 0 && !IntersectAABBPlanes(box, planes[k].planes, planes[k].count))
                mask &= ~(1 << k);
        }
        masks[i] = mask;
    }
}
