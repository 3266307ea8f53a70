/*
 * Sorts an object's lights into a main light, per-pixel lights, vertex lights and a spherical
 * harmonics remainder, then turns that result into shader constants, keywords and a light texture.
 * SelectForwardLights appends one variable-length block to a byte buffer, and the setup functions
 * read the block back for the base pass or the vertex-lit path, while the additive setup takes one
 * light at a time. The setup functions share a table of built-in slots resolved on first use and
 * write into the caller's LightShaderState, where values persist from one light to the next.
 * Scissor rectangles and distance attenuation are handled by small independent helpers at the end.
 */
#include "Runtime/Camera/ForwardLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/RenderLoop/SharedLightData.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The built-in slots written here, looked up by name once.
struct LightParamSlots
{
    // Only element 0 of each array is looked up; the setup code reaches light i by adding i to the
    // slot, so the eight vectors must stay adjacent in the built-in table.
    int32_t lightColor0, lightPosition0, spotDirection0, lightAtten0;   // 8 each, consecutive
    int32_t vertexLightParams, worldSpaceLightPos0, lightColor, fourPosX, fourPosY, fourPosZ, fourAtten;
    int32_t lightMatrix0;
    // Unlike the fields above, this indexes the property sheet and not the built-in values.
    int32_t lightTexture0;   // a property id
};

int32_t VectorSlot(const char* name)
{
    int32_t index = -1;
    const bool found = GetBuiltinVectorParamIndex(name, index);
    VEXRA_ASSERT(found);
    return index;
}

const LightParamSlots& GetSlots()
{
    // A function-local static is initialised once, on the first call and thread-safely, and is not
    // looked up again. The built-in names must therefore already resolve when the first light is
    // set up.
    static const LightParamSlots slots = [] {
        LightParamSlots s{};
        s.lightColor0 = VectorSlot("vexra_LightColor0");
        s.lightPosition0 = VectorSlot("vexra_LightPosition0");
        s.spotDirection0 = VectorSlot("vexra_SpotDirection0");
        s.lightAtten0 = VectorSlot("vexra_LightAtten0");
        s.vertexLightParams = VectorSlot("vexra_VertexLightParams");
        s.worldSpaceLightPos0 = VectorSlot("_WorldSpaceLightPos0");
        s.lightColor = VectorSlot("_LightColor0");
        s.fourPosX = VectorSlot("vexra_4LightPosX0");
        s.fourPosY = VectorSlot("vexra_4LightPosY0");
        s.fourPosZ = VectorSlot("vexra_4LightPosZ0");
        s.fourAtten = VectorSlot("vexra_4LightAtten0");
        const bool matrix = GetBuiltinMatrixParamIndex("_LightMatrix0", s.lightMatrix0);
        VEXRA_ASSERT(matrix);
        s.lightTexture0 = GetLightShaderPropertyID(kLightPropLightTexture0);
        return s;
    }();
    return slots;
}

// The scale applies to alpha as well, so a faded light has all four components reduced.
Vector4f ColorToVector(const ColorRGBAf& c, float scale) { return Vector4f(c.r * scale, c.g * scale, c.b * scale, c.a * scale); }

// The blend of the light at list position e between its neighbours' scores: 1 when it is as
// important as the one before it, 0 when as unimportant as the one after; 1 across gaps of 1000 or
// more (the render-mode biases) and at the ends of the list.
float TransitionBlend(const LightIndexAndImportance* pairs, int32_t count, int32_t e)
{
    // An end of the list has no neighbour on one side, so this test also keeps the two reads below
    // inside the array.
    if (e <= 0 || e >= count - 1)
        return 1.0f;
    const float before = pairs[e - 1].importance;
    const float after = pairs[e + 1].importance;
    // Written as a negated less-than so that a NaN difference, such as infinity minus infinity,
    // also gives 1.
    if (!(before - after < 1000.0f))
        return 1.0f;
    // The small term avoids 0 / 0 when both neighbours score the same. Scores of 10, 6 and 2 give
    // (6 - 2) / 8.001, about 0.5.
    return std::clamp((pairs[e].importance - after) / (before - after + 0.001f), 0.0f, 1.0f);
}

// Answers a reference into the array, and its address is what ends up in the blocks. Growing or
// reordering lights while a block is in use would leave those pointers stale.
const ActiveLight& RecordOf(const dynamic_array<ActiveLight>& lights, const LightIndexAndImportance& pair)
{
    return lights[static_cast<size_t>(pair.index)];
}

void SetCookieTexture(ShaderPropertySheet& properties, int32_t id, const LightCookieTexture& texture)
{
    properties.SetTexture(id, texture.textureID, texture.dimension);
}

float SquaredRange(const ActiveLight& light) { return light.range * light.range; }
}  // namespace

// --- selection ---

size_t SelectForwardLights(dynamic_array<uint8_t>& buffer, const LightIndexAndImportance* pairs, int32_t pairCount,
                           const dynamic_array<ActiveLight>& lights, const ActiveLightSummary& summary,
                           const ForwardLightsObject& object, const ForwardLightsSettings& settings)
{
    const uint32_t flags = settings.flags;
    // The list without off-screen lights, when asked.
    dynamic_array<LightIndexAndImportance> filtered(MemLabel::TempAlloc);
    // The vertex-lit path keeps off-screen lights even when filtering is asked for.
    if (settings.filterOffscreen && (flags & kForwardLightsVertexLit) == 0)
    {
        for (int32_t i = 0; i < pairCount; ++i)
            if (!RecordOf(lights, pairs[i]).offScreen)
                filtered.push_back(pairs[i]);
        // From here pairs points into filtered, which lives until the function returns. Order is
        // kept, and the blends below compare neighbours of the filtered list, not of the caller's.
        pairs = filtered.data();
        pairCount = static_cast<int32_t>(filtered.size());
    }

    // Built on the stack first, because the block's size depends on the light counts, which are
    // known only after grading.
    ForwardLightsBlock header;
    header.sh.SetZero();
    header.mainLight = nullptr;
    header.mainLightFade = 1.0f;
    header.pixelLightCount = 0;
    header.vertexLightCount = 0;
    header.firstVertexLightBlend = 1.0f;
    header.lastVertexLightBlend = 1.0f;
    const ActiveLight* pixel[64];
    dynamic_array<const ActiveLight*> extraPixel(MemLabel::TempAlloc);   // past 64 important lights
    const ActiveLight* vertex[kMaxVertexLitLights];
    // Lights past the 64th go to extraPixel, yet pixelLightCount counts them all; the copy loop at
    // the end relies on that split at 64.
    auto addPixel = [&](const ActiveLight* light) {
        if (header.pixelLightCount < 64)
            pixel[header.pixelLightCount] = light;
        else
            extraPixel.push_back(light);
        ++header.pixelLightCount;
    };

    if ((flags & kForwardLightsVertexLit) != 0)
    {
        // The first eight entries are taken as they come: no main light is chosen and the
        // harmonics stay zero.
        header.vertexLightCount = std::min(pairCount, kMaxVertexLitLights);
        for (int32_t i = 0; i < header.vertexLightCount; ++i)
            vertex[i] = &RecordOf(lights, pairs[i]);
    }
    else
    {
        // The mask keeps the shift below 32, beyond which it would be undefined.
        const uint32_t layerBit = 1u << (object.layer & 31);
        // When the summary reports a main light it sits at lights[0]. It is refused here if its
        // culling mask leaves out the object's layer or if it has a cookie, and the loop below may
        // then pick another directional light.
        if (summary.hasMainLight && !lights.empty() && (lights[0].cullingMask & layerBit) != 0 && !lights[0].hasCookie)
            header.mainLight = &lights[0];
        // With occlusion fades the object's own harmonics are left out, but lights folded in
        // further down still add to the zeroed set.
        if ((flags & kForwardLightsOcclusionFades) == 0 && object.sh != nullptr)
            header.sh = *object.sh;

        int32_t transition = -1;       // list position of the automatic light that took the last pixel slot
        if ((flags & kForwardLightsMainOnly) == 0)
        {
            for (int32_t e = 0; e < pairCount; ++e)
            {
                // The light taken from lights[0] before the loop may also be in the object's list;
                // grading it again would light the object twice.
                if (pairs[e].index == 0 && summary.hasMainLight && header.mainLight != nullptr)
                    continue;
                const ActiveLight& light = RecordOf(lights, pairs[e]);
                // With no main light yet, the first directional light in the list that has no
                // cookie and is not marked unimportant takes the role. Later directional lights
                // are graded like the others.
                if (header.mainLight == nullptr && light.lightType == kLightDirectional && !light.hasCookie &&
                    light.renderMode != kLightRenderModeNotImportant)
                {
                    header.mainLight = &light;
                    continue;
                }
                // Important lights are per-pixel whatever the limit, but they use up slots. With a
                // limit of 2 and two important lights ahead in the list, no automatic light
                // becomes per-pixel.
                const bool pixelLit = (flags & kForwardLightsNoPixelLights) == 0 &&
                                      (light.renderMode == kLightRenderModeImportant ||
                                       (light.renderMode == kLightRenderModeAuto && header.pixelLightCount < settings.pixelLightLimit));
                if (pixelLit)
                {
                    addPixel(&light);
                    // Only an automatic light that brings the count exactly to the limit is a
                    // transition light. With a limit of 4 and three automatic lights nothing was
                    // cut off, so there is no transition.
                    if (light.renderMode == kLightRenderModeAuto && header.pixelLightCount == settings.pixelLightLimit)
                        transition = e;
                    continue;
                }
                if ((flags & kForwardLightsMainAndPixelOnly) != 0)
                    continue;
                // Vertex lights are passed on as positions, which a directional light lacks, so it
                // goes to the harmonics, as does each light arriving after the four vertex slots
                // are full.
                if (light.lightType == kLightDirectional || header.vertexLightCount == kMaxForwardVertexLights)
                    AddLightToSH(object.bounds, light, header.sh, 1.0f);
                else
                    vertex[header.vertexLightCount++] = &light;
            }

            // The transition light fades between its per-pixel and its vertex or harmonics part.
            const int32_t pixelBefore = header.pixelLightCount;
            // Both counts are taken before the transition light is inserted a second time, so that
            // the position worked out below counts it once.
            const int32_t vertexBefore = header.vertexLightCount;
            bool overflowed = false;
            if (transition >= 0)
            {
                const float u = TransitionBlend(pairs, pairCount, transition);
                header.firstVertexLightBlend = u;
                // With u = 1 the light is wholly per-pixel: giving it to the vertex path as well
                // would light the object with it twice.
                if (u < 1.0f && (flags & kForwardLightsMainAndPixelOnly) == 0)
                {
                    const ActiveLight& light = RecordOf(lights, pairs[transition]);
                    if (light.lightType == kLightDirectional)
                        AddLightToSH(object.bounds, light, header.sh, 1.0f - u);
                    else
                    {
                        if (header.vertexLightCount == kMaxForwardVertexLights)
                        {
                            // The last vertex light falls out of the four: into the harmonics.
                            AddLightToSH(object.bounds, *vertex[kMaxForwardVertexLights - 1], header.sh, 1.0f);
                            --header.vertexLightCount;
                            overflowed = true;
                        }
                        // Shifts from the back so that each pointer is copied before it is
                        // overwritten. At most three lights are present here, so the highest index
                        // written is 3.
                        for (int32_t i = header.vertexLightCount; i > 0; --i)
                            vertex[i] = vertex[i - 1];
                        vertex[0] = &light;
                        ++header.vertexLightCount;
                    }
                }
                else
                    header.firstVertexLightBlend = 1.0f;
            }
            if (header.vertexLightCount > 0)
            {
                // Position of the last remaining vertex light. With a limit of 2 and seven point
                // lights, 2 are per-pixel, 4 are vertex lights and 1 is in the harmonics; if the
                // transition light pushes one out, k = 2 + 4 - 1 - 1 = 4, the fifth light.
                const int32_t k = pixelBefore + vertexBefore - 1 - (overflowed ? 1 : 0);
                header.lastVertexLightBlend = TransitionBlend(pairs, pairCount, k);
            }
        }
    }

    const int32_t lightCount = header.pixelLightCount + header.vertexLightCount;
    // Each light adds one pointer and one float after the header. Two per-pixel and three vertex
    // lights add 5 x (8 + 4) = 60 bytes with 8-byte pointers. This must agree with GetSize and
    // with the layout that GetLights and GetFades assume.
    const size_t size = sizeof(ForwardLightsBlock) + static_cast<size_t>(lightCount) * (sizeof(void*) + sizeof(float));
    // Rounds up to the block's alignment, which is a power of two: with 8, a buffer of 13 bytes
    // puts the block at 16. It aligns the offset, not the address.
    const size_t offset = (buffer.size() + alignof(ForwardLightsBlock) - 1) & ~(alignof(ForwardLightsBlock) - 1);
    // The new bytes (alignment padding and the block) zeroed with one memset.
    const size_t previous = buffer.size();
    // Growing may move the storage, so references to earlier blocks do not survive this call. That
    // is why callers get an offset and not a pointer.
    buffer.resize(offset + size);
    std::memset(buffer.data() + previous, 0, offset + size - previous);
    ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(buffer.data() + offset);
    // The counts must be in place before GetFades is called, since it finds the fades behind the
    // last pointer.
    block = header;
    const ActiveLight** pointers = const_cast<const ActiveLight**>(block.GetLights());
    for (int32_t i = 0; i < header.pixelLightCount; ++i)
        pointers[i] = i < 64 ? pixel[i] : extraPixel[static_cast<size_t>(i - 64)];
    for (int32_t i = 0; i < header.vertexLightCount; ++i)
        pointers[header.pixelLightCount + i] = vertex[i];
    float* fades = block.GetFades();
    for (int32_t i = 0; i < lightCount; ++i)
        fades[i] = 1.0f;
    // Runs last because it reads the light pointers just written and replaces the fades of 1.
    if ((flags & kForwardLightsOcclusionFades) != 0)
        ComputeLightOcclusionFades(block, object, settings.occlusionBias);
    return offset;
}

// Approximates a light as a directional one seen from the centre of the object's bounds, with a
// single attenuation for the whole object. The weight lets the transition light contribute only
// its share.
void AddLightToSH(const AABB& objectBounds, const ActiveLight& light, SphericalHarmonicsL2& sh, float weight)
{
    const SharedLightData& data = *light.light;
    ColorRGBAf color = data.finalColor;
    Vector3f direction;
    if (light.lightType == kLightDirectional)
        direction = -data.GetForward();
    else
    {
        const Vector3f toLight = light.position - objectBounds.GetCenter();
        const float d2 = SqrMagnitude(toLight);
        // A light at the centre has no usable direction, and normalising would divide by almost
        // zero, so the direction becomes the zero vector.
        direction = d2 > 0.00001f ? toLight / std::sqrt(d2) : Vector3f(0, 0, 0);
        const float r2 = SquaredRange(light);
        const float h2 = SqrMagnitude(objectBounds.GetExtent());
        // Taking the larger of distance and extent stops a light inside a big object from counting
        // at full strength. For range 10, distance 5 and a small object, a = 1 / (25 / 100 x 25 +
        // 1), about 0.14.
        float a = 1.0f / (25.0f / r2 * std::max(d2, h2) + 1.0f);
        // A light whose range is smaller than the object's extent reaches only part of it, so it
        // is dimmed further: squared range 1 against squared extent 4 leaves a quarter.
        if (r2 < h2)
            a *= r2 / h2;
        color = ColorRGBAf(color.r * a, color.g * a, color.b * a, color.a * a);
    }
    sh.AddDirectionalLight(direction, ColorRGBAf(color.r * weight, color.g * weight, color.b * weight, color.a * weight));
}

// Overwrites the fade of each listed light and that of the main light. The block's counts and
// pointers must already be filled in.
void ComputeLightOcclusionFades(ForwardLightsBlock& block, const ForwardLightsObject& object, float occlusionBias)
{
    auto fadeOf = [&](const ActiveLight& light) {
        const int32_t index = light.probeOcclusionLightIndex;
        // A light without an occlusion index, or an object without a value for it, counts as
        // unoccluded.
        if (index < 0 || object.probeOcclusion == nullptr || index >= object.probeOcclusionCount)
            return 1.0f;
        const float value = object.probeOcclusion[index];
        // With this bit the probe value is used raw, with neither bias nor clamp. Otherwise a
        // value of 0.3 with a bias of 0.1 gives 0.4.
        if ((object.rendererFlags & 0x2000u) != 0)
            return value;
        return std::clamp(value + occlusionBias, 0.0f, 1.0f);
    };
    const ActiveLight* const* lights = block.GetLights();
    float* fades = block.GetFades();
    for (int32_t i = 0; i < block.GetLightCount(); ++i)
        fades[i] = fadeOf(*lights[i]);
    if (block.mainLight != nullptr)
        block.mainLightFade = fadeOf(*block.mainLight);
}

// --- constants ---

void SetLightKeywords(const ActiveLight& light, ShaderKeywordSet& keywords)
{
    // Clears the whole keyword range first, so the previous light's keyword cannot stay on beside
    // the new one. The loop depends on these keywords having consecutive values.
    for (int32_t k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        keywords.Disable(k);
    switch (light.lightType)
    {
        case kLightPoint: keywords.Enable(light.hasCookie ? kKeywordPointCookie : kKeywordPoint); break;
        case kLightDirectional: keywords.Enable(light.hasCookie ? kKeywordDirectionalCookie : kKeywordDirectional); break;
        // Spot lights have no separate cookie keyword, because SetLightColorAndTexture binds a
        // default cookie when the light has none of its own.
        case kLightSpot: keywords.Enable(kKeywordSpot); break;
        default: break;
    }
}

// A directional light without a cookie leaves the texture property as it was.
void SetLightColorAndTexture(const ActiveLight& light, LightShaderState& state, const LightCookieTexture& defaultSpotCookie,
                             const LightCookieTexture& defaultPointTexture, float fade)
{
    const LightParamSlots& slots = GetSlots();
    state.builtins.SetVector(slots.lightColor, ColorToVector(light.light->shaderRecord.color, fade));
    if (light.hasCookie)
        SetCookieTexture(state.properties, slots.lightTexture0, light.cookie);
    else if (light.lightType == kLightPoint)
        SetCookieTexture(state.properties, slots.lightTexture0, defaultPointTexture);
    else if (light.lightType == kLightSpot)
        SetCookieTexture(state.properties, slots.lightTexture0, defaultSpotCookie);
}

void ComputeLightMatrix(const ActiveLight& light, Matrix4x4f& inOut)
{
    const SharedLightData& data = *light.light;
    Matrix4x4f m;
    switch (light.lightType)
    {
        case kLightPoint:
            // Scales light space so that the range becomes length 1: with range 10, a point 5 away
            // ends up at length 0.5.
            m.SetScale(Vector3f(1.0f / data.range, 1.0f / data.range, 1.0f / data.range));
            break;
        case kLightSpot:
        {
            Matrix4x4f w = Matrix4x4f::identity;
            w.Get(3, 0) = 0.0f;
            w.Get(3, 1) = 0.0f;
            // Puts a multiple of z into w, so dividing by w projects along the cone. With
            // cotanHalfSpotAngle 1, w = 2z, and a point at x = z lands on 0.5.
            w.Get(3, 2) = 2.0f / data.cotanHalfSpotAngle;
            w.Get(3, 3) = 0.0f;
            Matrix4x4f scale;
            scale.SetScale(Vector3f(1.0f / data.range, 1.0f / data.range, 1.0f / data.range));
            m = w * scale;
            break;
        }
        case kLightDirectional:
        {
            if (!light.hasCookie)
                return;
            // A cookie size of 0 gives scale 0, which maps every point to the cookie's centre
            // instead of dividing by zero.
            const float inv = data.cookieSize != 0.0f ? 1.0f / data.cookieSize : 0.0f;
            Matrix4x4f translate;
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            Matrix4x4f scale;
            scale.SetScale(Vector3f(inv, inv, 0.0f));
            // The scale acts first, then the shift. For a cookie size of 10, light-space x from -5
            // to 5 becomes 0 to 1, while z is flattened to 0.
            m = translate * scale;
            break;
        }
        default:
            return;
    }
    inOut = m * data.worldToLight;
}

void SetupBaseLightConstants(const ForwardLightsBlock& block, LightShaderState& state, const LightCookieTexture& defaultSpotCookie,
                             const LightCookieTexture& defaultPointTexture)
{
    const LightParamSlots& slots = GetSlots();
    BuiltinShaderParamValues& builtins = state.builtins;
    // A block selected for the vertex-lit path can hold eight vertex lights, but the packed
    // vectors below have room for four.
    const int32_t count = std::min(block.vertexLightCount, kMaxForwardVertexLights);
    const ActiveLight* const* vertex = block.GetVertexLights();
    const float* fades = block.GetFades() + block.pixelLightCount;
    float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0}, atten[4] = {1, 1, 1, 1};
    // Writes all four slots so that nothing from the previous object remains; unused ones are
    // black with attenuation 1.
    for (int32_t i = 0; i < 4; ++i)
    {
        Vector4f color(0, 0, 0, 0);
        if (i < count)
        {
            const ActiveLight& light = *vertex[i];
            x[i] = light.position.x;
            y[i] = light.position.y;
            z[i] = light.position.z;
            // Squared distance times this value gives the 25 d^2 / r^2 term of the attenuation:
            // 0.25 for range 10, 1 for range 5.
            atten[i] = 25.0f / SquaredRange(light);
            float blend = 1.0f;
            // The transition light is also drawn per-pixel, so its vertex copy gets the
            // complement: a blend of 0.7 leaves 0.3 here. This case comes first, so a transition
            // light that is the only vertex light does not use the last-light blend.
            if (i == 0 && block.firstVertexLightBlend != 1.0f)
                blend = 1.0f - block.firstVertexLightBlend;
            else if (i == count - 1)
                blend = block.lastVertexLightBlend;
            color = ColorToVector(light.light->shaderRecord.color, fades[i] * blend);
        }
        builtins.SetVector(slots.lightColor0 + i, color);
    }
    builtins.SetVector(slots.fourPosX, Vector4f(x[0], x[1], x[2], x[3]));
    builtins.SetVector(slots.fourPosY, Vector4f(y[0], y[1], y[2], y[3]));
    builtins.SetVector(slots.fourPosZ, Vector4f(z[0], z[1], z[2], z[3]));
    builtins.SetVector(slots.fourAtten, Vector4f(atten[0], atten[1], atten[2], atten[3]));
    if (count > 0)
        state.keywords.Enable(kKeywordVertexLightOn);
    else
        state.keywords.Disable(kKeywordVertexLightOn);

    if (block.mainLight != nullptr)
    {
        const ActiveLight& main = *block.mainLight;
        const Vector3f toLight = -main.light->GetForward();
        // w = 0 marks a direction towards the light; the additive setup stores a position with w =
        // 1 for other light types.
        builtins.SetVector(slots.worldSpaceLightPos0, Vector4f(toLight.x, toLight.y, toLight.z, 0.0f));
        ComputeLightMatrix(main, builtins.matrices[slots.lightMatrix0]);
        SetLightKeywords(main, state.keywords);
        SetLightColorAndTexture(main, state, defaultSpotCookie, defaultPointTexture, block.mainLightFade);
    }
    else
    {
        builtins.SetVector(slots.worldSpaceLightPos0, Vector4f(0, 0, 0, 0));
        builtins.SetVector(slots.lightColor, Vector4f(0, 0, 0, 0));
    }
}

// Sets everything for one light and reads no block, so the caller passes the fade that belongs to
// this light, found at the same index in the block's fades.
void SetupAdditiveLightConstants(const ActiveLight& light, LightShaderState& state, const LightCookieTexture& defaultSpotCookie,
                                 const LightCookieTexture& defaultPointTexture, float fade)
{
    const LightParamSlots& slots = GetSlots();
    if (light.lightType == kLightDirectional)
    {
        const Vector3f toLight = -light.light->GetForward();
        state.builtins.SetVector(slots.worldSpaceLightPos0, Vector4f(toLight.x, toLight.y, toLight.z, 0.0f));
    }
    else
    {
        const Vector3f p = light.light->GetWorldPosition();
        state.builtins.SetVector(slots.worldSpaceLightPos0, Vector4f(p.x, p.y, p.z, 1.0f));
    }
    ComputeLightMatrix(light, state.builtins.matrices[slots.lightMatrix0]);
    SetLightKeywords(light, state.keywords);
    SetLightColorAndTexture(light, state, defaultSpotCookie, defaultPointTexture, fade);
}

void SetupVertexLitLights(const ForwardLightsBlock& block, LightShaderState& state)
{
    const LightParamSlots& slots = GetSlots();
    BuiltinShaderParamValues& builtins = state.builtins;
    // The view matrix is read from the built-in values, so it must be set for the camera before
    // this call.
    const Matrix4x4f& view = builtins.matrices[kShaderMatView];
    const int32_t count = std::min(block.GetLightCount(), kMaxVertexLitLights);
    const ActiveLight* const* lights = block.GetLights();
    const float* fades = block.GetFades();
    bool anySpot = false;
    bool anyLocal = false;
    for (int32_t i = 0; i < kMaxVertexLitLights; ++i)
    {
        if (i >= count)
        {
            builtins.SetVector(slots.lightColor0 + i, Vector4f(0, 0, 0, 0));
            builtins.SetVector(slots.lightPosition0 + i, Vector4f(0, 0, 1, 0));
            continue;
        }
        const ActiveLight& light = *lights[i];
        const LightShaderRecord& record = light.light->shaderRecord;
        const float scale = light.weight * fades[i];
        builtins.SetVector(slots.lightColor0 + i,
                           Vector4f(record.color.r * scale, record.color.g * scale, record.color.b * scale, 1.0f));
        const Vector3f p(record.position.x, record.position.y, record.position.z);
        if (light.lightType == kLightDirectional)
        {
            // For directional lights the record's position is used as a vector: only the view's
            // rotation applies, and the negated result is stored with w = 0.
            const Vector3f d = -view.MultiplyVector3(p);
            builtins.SetVector(slots.lightPosition0 + i, Vector4f(d.x, d.y, d.z, 0.0f));
        }
        else
        {
            const Vector3f v = view.MultiplyPoint3(p);
            builtins.SetVector(slots.lightPosition0 + i, Vector4f(v.x, v.y, v.z, 1.0f));
            anyLocal = true;
        }
        const float range2 = record.range * record.range;
        if (light.lightType == kLightSpot)
        {
            anySpot = true;
            const Vector3f s = -view.MultiplyVector3(Vector3f(record.spotDirection.x, record.spotDirection.y, record.spotDirection.z));
            builtins.SetVector(slots.spotDirection0 + i, Vector4f(s.x, s.y, s.z, 0.0f));
            const float angle = record.spotAngle * 3.14159265f / 180.0f;
            const float cosHalf = std::cos(angle * 0.5f);
            // The cone's falloff runs between a quarter and half of the full angle. For 60
            // degrees, cos 15 - cos 30 is about 0.1, so the stored reciprocal is about 10; an
            // angle of 0 gives no difference and falls back to 1.
            const float difference = std::cos(angle * 0.25f) - cosHalf;
            builtins.SetVector(slots.lightAtten0 + i,
                               Vector4f(cosHalf, difference != 0.0f ? 1.0f / difference : 1.0f, record.attenuation, range2));
        }
        else
        {
            builtins.SetVector(slots.spotDirection0 + i, Vector4f(0, 0, 1, 0));
            // No direction has a cosine below -1, so this stands for a cone that covers the full
            // sphere.
            builtins.SetVector(slots.lightAtten0 + i, Vector4f(-1.0f, 1.0f, record.attenuation, range2));
        }
    }
    builtins.SetVector(slots.vertexLightParams, Vector4f(static_cast<float>(count), 0, 1, 0));
    for (int32_t k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        state.keywords.Disable(k);
    // One keyword serves the whole set of lights: a single spot light selects the spot variant for
    // all, and a set of only directional lights leaves every light keyword off.
    if (anySpot)
        state.keywords.Enable(kKeywordSpot);
    else if (anyLocal)
        state.keywords.Enable(kKeywordPoint);
}

// --- scissor ---

void SetLightScissorRect(const ActiveLight& light, int32_t eye, const Rectf& cameraRect, bool offset, GfxDevice& device)
{
    // The stored rectangles are fractions of the camera rectangle: x = 0.25 with a width of 1920
    // gives pixel 480.
    const Rectf& r = light.screenRects[light.stereo ? eye : 0];
    Rectf pixels{r.x * cameraRect.width, r.y * cameraRect.height, r.width * cameraRect.width, r.height * cameraRect.height};
    if (offset)
    {
        pixels.x += cameraRect.x;
        pixels.y += cameraRect.y;
    }
    SetOrClearScissor(true, pixels, device);
}

void SetOrClearScissor(bool enable, const Rectf& pixelRect, GfxDevice& device)
{
    if (!enable)
    {
        device.DisableScissor();
        return;
    }
    // Edges are rounded outwards so that no partly covered pixel is cut off. Floor also rounds
    // negative edges down, where a plain cast would move them towards zero.
    const int32_t x = static_cast<int32_t>(std::floor(pixelRect.x));
    const int32_t y = static_cast<int32_t>(std::floor(pixelRect.y));
    const int32_t right = static_cast<int32_t>(std::ceil(pixelRect.x + pixelRect.width));
    const int32_t top = static_cast<int32_t>(std::ceil(pixelRect.y + pixelRect.height));
    // The size comes from the rounded edges, not the rounded width. For x = 10.9 and width 5.2 the
    // edges are 10 and 17, so the width is 7; rounding 5.2 up to 6 would end at 16 and lose the
    // last column.
    device.SetScissorRect(RectInt{x, y, right - x, top - y});
}

// --- attenuation ---

float LightAttenuation(float x)
{
    const float a = 1.0f / (25.0f * x + 1.0f);
    if (x < 0.64000005f)
        return a;
    if (x > 1.0f)
        return 0.0f;
    // The factor is 1 at the lower bound and 0 at x = 1, so the curve has no jump at either end.
    // At x = 0.82 the factor is 0.5 and a is about 0.047, giving about 0.023.
    return a * ((x - 0.64000005f) / -0.35999995f + 1.0f);
}

// Has no fade to zero, unlike LightAttenuation: at the range itself the result is still 1 / 26,
// about 0.04. Squared ranges must not be zero, since 0 / 0 would give NaN.
void LightAttenuation4(const float squaredDistances[4], const float squaredRanges[4], float out[4])
{
    for (int32_t i = 0; i < 4; ++i)
        out[i] = 1.0f / (25.0f * squaredDistances[i] / squaredRanges[i] + 1.0f);
}

float LightTableValue(int32_t index)
{
    static const float kTable[3] = {0.0f, 1000.0f, -1000.0f};
    VEXRA_ASSERT(index >= 0 && index < 3);
    return kTable[index];
}
