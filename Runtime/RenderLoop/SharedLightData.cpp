/*
 * Turns a light's source values into the derived ones that rendering reads: final colour, spot
 * cone terms, area range, cookie description and shader record. All functions work on one
 * SharedLightData passed by the caller. ValidateLightData brings the source values into range,
 * UpdateLightTransform and UpdateLightCookie copy from the transform and the texture, and
 * PrecalcLightData computes the rest. Validation and transform must come before PrecalcLightData,
 * which divides by terms of the spot angle and copies the position and forward axis into the
 * record.
 */
#include "Runtime/RenderLoop/SharedLightData.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Clamps of loaded values: a NaN counts as below every bound and takes the lower one.
float AtLeast(float value, float lower) { return value >= lower ? value : lower; }
// Uses >= because a comparison with NaN is false, which selects the lower bound. Within(200, 1,
// 179) gives 179.
float Within(float value, float lower, float upper) { return value >= lower ? std::min(value, upper) : lower; }

constexpr float kPi = 3.1415927f;
}  // namespace

SharedLightData::SharedLightData(MemoryLabel label) : ThreadSharedObject(label)
{
    ResetLightData(*this);
    // Set apart from ResetLightData, which does not touch the matrices, so resetting an existing
    // light keeps its placement.
    lightToWorld.SetIdentity();
    worldToLight.SetIdentity();
}

Vector3f LightDataFields::GetWorldPosition() const { return lightToWorld.GetPosition(); }
Vector3f LightDataFields::GetForward() const { return lightToWorld.GetAxisZ(); }

// Restores the defaults together with derived values that match them, so the data is consistent
// before PrecalcLightData has run. A changed default needs its derived literals changed as well.
void ResetLightData(SharedLightData& data)
{
    data.renderMode = kLightRenderModeAuto;
    data.drawHalo = false;
    data.shadows = ShadowSettings();
    data.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    data.type = kLightPoint;
    data.intensity = 1.0f;
    data.range = 10.0f;
    data.areaSize = Vector2f(1.0f, 1.0f);
    data.spotAngle = 30.0f;
    data.cookieSize = 10.0f;
    // The cotangent of 15 degrees, half the default spot angle; the next value is 1 / cos of the
    // same angle.
    data.cotanHalfSpotAngle = 3.7320508f;
    data.invCosHalfSpotAngle = 1.0352762f;
    data.lightmapping = kLightmappingRealtime;
    data.bakingOutput = LightBakingOutput();
    data.hasCookie = false;
    data.cookie = PPtr<Texture>();
    data.cookieTexture = LightCookieTexture();
    data.cullingMask.m_Bits = 0xFFFFFFFFu;
    data.colorTemperature = 6570.0f;
    data.useColorTemperature = false;
    data.finalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Intensity 1 gives 1 / 0.005 - 1 = 199, whose root of about 14.1 times half the side gives
    // about 7.05.
    data.areaRange = CalculateAreaLightRange(1.0f, Vector2f(1.0f, 1.0f));
    // The 0.25 is the attenuation that PrecalcLightData finds for range 10: 25 / (10 * 10).
    data.shaderRecord = LightShaderRecord{Vector4f(0, 0, 0, 1), Vector4f(1, 0, 0, 0), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                                          10.0f, 0.25f, -1.0f, static_cast<float>(kLightPoint)};
    data.bounceIntensity = 1.0f;
}

// Corrects source values only. The cookie description and the precalculated values still reflect
// the old input until UpdateLightCookie and PrecalcLightData run.
void ValidateLightData(SharedLightData& data)
{
    // 1. The cookie's kind must suit the type; a spot cookie must be square.
    if (Texture* texture = data.cookie.Get())
    {
        const bool cube = texture->GetDimension() == kTexDimCube;
        // A cube texture goes with a point light and no other type; either mismatch drops the
        // cookie without a message.
        if (cube != (data.type == kLightPoint))
            data.cookie = PPtr<Texture>();
        else if (data.type == kLightSpot && texture->GetDataWidth() != texture->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", data.ownerInstanceID);
            data.cookie = PPtr<Texture>();
        }
    }
    // 2.-3. Type and lightmapping.
    data.type = std::clamp(data.type, static_cast<int32_t>(kLightSpot), static_cast<int32_t>(kLightArea));
    if (data.lightmapping != kLightmappingMixed && data.lightmapping != kLightmappingBaked &&
        data.lightmapping != kLightmappingRealtime)
        data.lightmapping = kLightmappingRealtime;
    // Comes after the type clamp, so a type that was clamped down to area is forced to baked too.
    if (data.type == kLightArea)
        data.lightmapping = kLightmappingBaked;
    // 4.-6. Sizes and angles.
    data.range = AtLeast(data.range, 0.0f);
    data.intensity = AtLeast(data.intensity, 0.0f);
    data.areaSize.x = AtLeast(data.areaSize.x, 0.0f);
    data.areaSize.y = AtLeast(data.areaSize.y, 0.0f);
    // Keeps half the angle between 0.5 and 89.5 degrees, so neither the sine nor the cosine that
    // PrecalcLightData divides by reaches zero.
    data.spotAngle = Within(data.spotAngle, 1.0f, 179.0f);
    data.cookieSize = AtLeast(data.cookieSize, 0.0f);
    // 7. Shadows: the near plane's lower bound follows the range.
    ShadowSettings& s = data.shadows;
    s.m_Bias = Within(s.m_Bias, 0.0f, 10.0f);
    s.m_NormalBias = Within(s.m_NormalBias, 0.0f, 3.0f);
    // Needs the range clamped above: range 5 gives a lower bound of 0.05, and from range 10
    // upwards it stays at 0.1.
    s.m_NearPlane = Within(s.m_NearPlane, std::min(data.range * 0.01f, 0.1f), 10.0f);
    s.m_Strength = Within(s.m_Strength, 0.0f, 1.0f);
    // 8.
    data.bounceIntensity = AtLeast(data.bounceIntensity, 0.0f);
}

// The matrices leave out scale, so a scaled object does not stretch the forward axis that goes
// into the shader record. Without a transform the light sits at the origin.
void UpdateLightTransform(SharedLightData& data, const Transform* transform)
{
    if (transform == nullptr)
    {
        data.lightToWorld.SetIdentity();
        data.worldToLight.SetIdentity();
        return;
    }
    data.lightToWorld = transform->GetLocalToWorldMatrixNoScale();
    data.worldToLight = transform->GetWorldToLocalMatrixNoScale();
}

void UpdateLightCookie(SharedLightData& data)
{
    Texture* texture = data.cookie.Get();
    data.hasCookie = texture != nullptr;
    // Cleared before the null test, so a removed cookie leaves no old texture id behind. The
    // fields below are a copy: run this again when the texture changes.
    data.cookieTexture = LightCookieTexture();
    if (texture == nullptr)
        return;
    data.cookieTexture.textureID = texture->GetTextureID();
    data.cookieTexture.width = texture->GetDataWidth();
    data.cookieTexture.height = texture->GetDataHeight();
    data.cookieTexture.dimension = texture->GetDimension();
    data.cookieTexture.filterMode = texture->GetFilterMode();
    data.cookieTexture.wrapMode = texture->GetWrapMode();
}

float CalculateAreaLightRange(float intensity, const Vector2f& areaSize)
{
    // Below intensity 0.005 the root is undefined: such a light reaches nothing.
    const float squared = intensity / 0.005f - 1.0f;
    // With intensity 1 and size 2 by 1 the root is about 14.1 and half the longer side is 1, so
    // the range is about 14.1. A side of zero matters only if the other is zero too.
    const float root = squared > 0.0f ? std::sqrt(squared) : 0.0f;
    return root * (std::max(areaSize.x, areaSize.y) * 0.5f);
}

void PrecalcLightData(SharedLightData& data, bool linearIntensity, int32_t colorSpace)
{
    // Final colour, linear with the intensity applied.
    const ColorRGBAf& c = data.color;
    const float I = data.intensity;
    // The order of conversion and intensity differs between the branches. For a channel of 0.5 at
    // intensity 2, this one gives twice the linear value of 0.5, the other the linear value of 1.
    // Colour temperature counts only here.
    if (linearIntensity)
    {
        ColorRGBAf filter(1.0f, 1.0f, 1.0f, 1.0f);
        if (data.useColorTemperature)
            filter = CorrelatedColorTemperatureToRGB(data.colorTemperature);
        data.finalColor = ColorRGBAf(GammaToLinearSpace(c.r) * I * filter.r, GammaToLinearSpace(c.g) * I * filter.g,
                                     GammaToLinearSpace(c.b) * I * filter.b, c.a * I * filter.a);
    }
    else
        data.finalColor = ColorRGBAf(GammaToLinearSpace(c.r * I), GammaToLinearSpace(c.g * I), GammaToLinearSpace(c.b * I),
                                     c.a * I);

    // Spot cone terms from half the angle.
    const float half = data.spotAngle * 0.5f / 360.0f * 2.0f * kPi;
    data.cotanHalfSpotAngle = std::cos(half) / std::sin(half);
    data.invCosHalfSpotAngle = 1.0f / std::cos(half);

    // The area range before the shader record, which carries it for area lights.
    data.areaRange = CalculateAreaLightRange(I, data.areaSize);

    LightShaderRecord& record = data.shaderRecord;
    record.type = static_cast<float>(data.type);
    // Falls with the square of the range, 0.25 at range 10 and 0.0625 at range 20; range 0 gives 0
    // instead of a division by zero.
    const float attenuation = data.range != 0.0f ? 25.0f / (data.range * data.range) : 0.0f;
    switch (data.type)
    {
        case kLightSpot:
            record.position = Vector4f(data.GetWorldPosition(), 1.0f);
            record.spotDirection = Vector4f(data.GetForward(), 0.0f);
            record.spotAngle = data.spotAngle;
            record.attenuation = attenuation;
            break;
        case kLightDirectional:
            // A w of 0 marks a direction, where point and spot lights store a position with w = 1.
            record.position = Vector4f(data.GetForward(), 0.0f);
            record.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            record.attenuation = 0.0f;
            // Cannot be a real cone angle, so it marks the light as having no cone.
            record.spotAngle = -1.0f;
            break;
        case kLightPoint:
            record.position = Vector4f(data.GetWorldPosition(), 1.0f);
            record.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            record.attenuation = attenuation;
            record.spotAngle = -1.0f;
            break;
        // Area lights leave position, direction, angle and attenuation as they were; type, colour
        // and range are still written.
        case kLightArea:
            break;
        default:
            ErrorStringObject("Unsupported light type", data.ownerInstanceID);
            break;
    }
    record.color = data.finalColor;
    // Only the record's copy is converted; data.finalColor stays linear, and alpha is left alone.
    if (colorSpace != kLinearColorSpace)
    {
        record.color.r = LinearToGammaSpace(record.color.r);
        record.color.g = LinearToGammaSpace(record.color.g);
        record.color.b = LinearToGammaSpace(record.color.b);
    }
    record.range = data.type == kLightArea ? data.areaRange : data.range;
}

int32_t GetLightmappingMask(const SharedLightData& data)
{
    if (data.type == kLightArea)
        return kLightmappingMaskBaked;
    // A mask of zero means no baking result has been set, so the light counts as realtime.
    return data.bakingOutput.lightmappingMask != 0 ? data.bakingOutput.lightmappingMask : kLightmappingMaskRealtime;
}

namespace
{
// Recorded at static initialisation and resolved, in this order, when the name registry starts.
FastPropertyName gLightShaderProperties[kLightShaderPropertyCount] = {
    "_LightTextureB0", "_LightTexture0", "_ShadowMapTexture", "_HaloFalloff", "_LightPos",
    "_LightDir", "_LightColor", "_LightAsQuad", "vexra_Lightmap_HDR", "vexra_DynamicLightmap_HDR",
};
}  // namespace

// The enum value is used directly as the index, so the names above must keep the enum's order. The
// id is usable only once the name registry has started.
int32_t GetLightShaderPropertyID(LightShaderProperty property) { return gLightShaderProperties[property].index; }
