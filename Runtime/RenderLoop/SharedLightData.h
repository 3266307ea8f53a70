#pragma once
// The rendering state of one light in one reference-counted record: every stored setting of the
// light, the values derived from them (linear final colour, spot cone terms, the shader record,
// the area light range), the light transform's matrices and the cookie texture's data. Render and
// culling jobs take a reference and read their snapshot off the main thread without locking; the
// owning light copies the record before it writes one that anybody else holds.
//
//     SharedLightData* data = VEXRA_NEW(SharedLightData, label)(label);   // count 1, reset values
//     data->Retain();                       // a culling job's reference
//     ... job reads data->finalColor, data->shaderRecord ...
//     data->Release();                      // the last holder frees the record
//
// Written on the main thread only (ResetLightData, ValidateLightData, UpdateLightTransform,
// UpdateLightCookie, PrecalcLightData); the frame's jobs are finished before the next edit.
// ValidateLightData is the clamp after loading: values set by scripts are stored unchanged.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/StreamingInfo.h"

class Texture;
class Transform;

// Light types ("m_Type").
enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

// Render modes ("m_RenderMode"): ranked by importance, always per-pixel, never per-pixel.
enum LightRenderMode : int32_t
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

// Lightmapping ("m_Lightmapping"): one of these three; an area light is always baked.
enum LightmappingMode : int32_t
{
    kLightmappingMixed = 1,
    kLightmappingBaked = 2,
    kLightmappingRealtime = 4,
};

// Bits of a lightmapping mask (GetLightmappingMask).
inline constexpr int32_t kLightmappingMaskRealtime = 0x10001;
inline constexpr int32_t kLightmappingMaskBaked = 0x20002;

// Shadow types ("m_Shadows.m_Type"): 0 casts none.
enum LightShadows : int32_t
{
    kShadowsNone = 0,
    kShadowsHard = 1,
    kShadowsSoft = 2,
};

// "ShadowSettings": the light's shadow map settings.
struct ShadowSettings
{
    int32_t m_Type = kShadowsNone;
    int32_t m_Resolution = -1;
    int32_t m_CustomResolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;

    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 28;
    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_CustomResolution, "m_CustomResolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_NormalBias, "m_NormalBias");
        transfer.Transfer(m_NearPlane, "m_NearPlane");
    }
};

// "LightBakingOutput": what baking made of the light.
struct LightBakingOutput
{
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    int32_t lightmappingMask = 0;

    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 12;
    static const char* GetTypeString() { return "LightBakingOutput"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(probeOcclusionLightIndex, "probeOcclusionLightIndex");
        transfer.Transfer(occlusionMaskChannel, "occlusionMaskChannel");
        transfer.Transfer(lightmappingMask, "lightmappingMask");
    }
};

// What the render loop binds of the cookie: the device texture and the sampler-relevant values
// (all zero without a cookie).
struct LightCookieTexture
{
    TextureID textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t dimension = 0;
    int32_t filterMode = 0;
    int32_t wrapMode = 0;
};

// The light as the light shader constants read it (16 floats): position (w 1) or, for a
// directional light, direction (w 0); spot direction; colour (the final colour, back in gamma
// space when the project renders in gamma); then range (the area range for area lights),
// attenuation factor 25 / range^2 (0 for directional), the spot angle in degrees (-1 unless a
// spot) and the light type.
struct LightShaderRecord
{
    Vector4f position;
    Vector4f spotDirection;
    ColorRGBAf color;
    float range;
    float attenuation;
    float spotAngle;
    float type;
};
static_assert(sizeof(LightShaderRecord) == 64);

// The record's values (copied whole when a writer unshares the record).
struct LightDataFields
{
    int32_t ownerInstanceID = 0;
    ColorRGBAf color;                 // "m_Color"
    BitField cullingMask;             // "m_CullingMask"
    int32_t type;                     // "m_Type", LightType
    float intensity;                  // "m_Intensity"
    float range;                      // "m_Range"
    Vector2f areaSize;                // "m_AreaSize"
    float spotAngle;                  // "m_SpotAngle", full cone in degrees
    float cookieSize;                 // "m_CookieSize"
    float cotanHalfSpotAngle;         // derived
    float invCosHalfSpotAngle;        // derived
    int32_t renderMode;               // "m_RenderMode", LightRenderMode
    LightBakingOutput bakingOutput;   // "m_BakingOutput"
    int32_t lightmapping;             // "m_Lightmapping", LightmappingMode
    bool hasCookie;                   // derived: the cookie reference resolves to a texture
    bool drawHalo;                    // "m_DrawHalo"
    PPtr<Texture> cookie;             // "m_Cookie"
    LightCookieTexture cookieTexture; // derived (UpdateLightCookie)
    float colorTemperature;           // "m_ColorTemperature", kelvin
    bool useColorTemperature;         // "m_UseColorTemperature"
    ShadowSettings shadows;           // "m_Shadows"
    LightShaderRecord shaderRecord;   // derived
    ColorRGBAf finalColor;            // derived: linear, intensity applied
    float areaRange;                  // derived
    Matrix4x4f lightToWorld;          // the light transform, rotation and position only
    Matrix4x4f worldToLight;
    float bounceIntensity;            // "m_BounceIntensity"

    // World position (the light-to-world translation) and forward direction (its third column).
    Vector3f GetWorldPosition() const;
    Vector3f GetForward() const;
};

class SharedLightData : public ThreadSharedObject, public LightDataFields
{
public:
    // Reference count 1, every field at its reset value (ResetLightData), owner id 0, identity
    // matrices, no cookie.
    explicit SharedLightData(MemoryLabel label);
    // The copy a writer makes when others hold the record (UnshareThreadSharedObject): every value,
    // a count of 1.
    SharedLightData(const SharedLightData& other) : ThreadSharedObject(other.GetMemoryLabel()), LightDataFields(other) {}
};

// The light's reset values (see the field list; a point light of range 10, intensity 1, white).
void ResetLightData(SharedLightData& data);
// The clamps after loading or editing, in order: the cookie rule (a point light keeps only a cube
// cookie, other types only a non-cube one; a spot cookie that is not square is reported as an
// error against the owner and dropped), type into 0..3, lightmapping 1, 2 or 4 (2 for area
// lights), non-negative range, intensity, area size and cookie size, spot angle into [1, 179],
// shadow bias [0, 10], normal bias [0, 3], near plane [min(range * 0.01, 0.1), 10], strength
// [0, 1], non-negative bounce intensity. A NaN counts as below every bound and takes the lower one.
void ValidateLightData(SharedLightData& data);
// Copies the transform's matrices without scale (identity for null).
void UpdateLightTransform(SharedLightData& data, const Transform* transform);
// Resolves the cookie: with a texture copies its data and sets hasCookie, else clears both.
void UpdateLightCookie(SharedLightData& data);
// Recomputes the derived values: final colour (linearIntensity: the graphics settings'
// "m_LightsUseLinearIntensity"), spot terms, the shader record (colorSpace: the active colour
// space; gamma converts the record's colour back) and the area range (0 below intensity 0.005).
void PrecalcLightData(SharedLightData& data, bool linearIntensity, int32_t colorSpace);
// 0x20002 for an area light; otherwise the baking output's mask, 0x10001 when that is 0.
int32_t GetLightmappingMask(const SharedLightData& data);
// The distance past which an area light's contribution is negligible:
// sqrt(intensity / 0.005 - 1) * max(width, height) / 2, and 0 where the root is undefined.
float CalculateAreaLightRange(float intensity, const Vector2f& areaSize);

// The global light shader properties the render settings give defaults, in registration order:
// "_LightTextureB0", "_LightTexture0", "_ShadowMapTexture", "_HaloFalloff", "_LightPos",
// "_LightDir", "_LightColor", "_LightAsQuad", "vexra_Lightmap_HDR", "vexra_DynamicLightmap_HDR".
enum LightShaderProperty : int32_t
{
    kLightPropLightTextureB0,
    kLightPropLightTexture0,
    kLightPropShadowMapTexture,
    kLightPropHaloFalloff,
    kLightPropLightPos,
    kLightPropLightDir,
    kLightPropLightColor,
    kLightPropLightAsQuad,
    kLightPropLightmapHDR,
    kLightPropDynamicLightmapHDR,
    kLightShaderPropertyCount,
};
// The id of one of them (resolved with the other static property names at start-up).
int32_t GetLightShaderPropertyID(LightShaderProperty property);
