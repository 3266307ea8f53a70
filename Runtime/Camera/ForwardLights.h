#pragma once
// Forward lights: the lights of one object graded from its per-object light list (the main
// directional light, the per-pixel lights, up to four per-vertex lights and the rest folded into
// the object's spherical harmonics), and the built-in shader constants, light keywords and light
// texture that the base pass, each additive pass and the vertex-lit path read.
//
//     dynamic_array<uint8_t> buffer;   // one per frame, a block appended per object
//     const size_t at = SelectForwardLights(buffer, pairs, pairCount, lights, object, 0, settings);
//     const ForwardLightsBlock& block = GetForwardLightsBlock(buffer, at);
//     SetupBaseLightConstants(block, state, spotCookie, pointTexture);          // the base pass
//     for (int32_t i = 0; i < block.pixelLightCount; ++i)                         // "FORWARDADD"
//         SetupAdditiveLightConstants(*block.GetLights()[i], state, ...);
//
// The grading is not "the first N lights": with a pixel-light limit of 2 and five automatic point
// lights the first two are per-pixel, the second of them (the transition light) is also the first
// vertex light, faded by how close its importance is to its neighbours', and lights 3-5 follow it
// as vertex lights. HasAdditivePasses says whether an object needs any "FORWARDADD" pass.
// Every function here is pure over its arguments; blocks point into the culling's active lights,
// which must outlive the buffer.
#include <cstddef>
#include <cstdint>

#include "Runtime/Camera/ActiveLight.h"
#include "Runtime/Camera/PerObjectLights.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"

class GfxDevice;
class ShaderKeywordSet;
class ShaderPropertySheet;
class SharedLightData;
struct BuiltinShaderParamValues;

// Selection flags, given per pass being prepared.
enum : uint32_t
{
    kForwardLightsMainAndPixelOnly = 1u << 0,   // drop every light that is neither main nor per-pixel
    kForwardLightsVertexLit = 1u << 1,          // up to 8 lights as vertex lights, nothing else
    kForwardLightsOcclusionFades = 1u << 2,     // zero the harmonics, fades from probe occlusion
    kForwardLightsNoPixelLights = 1u << 3,      // every light but the main one to the vertex/SH path
    kForwardLightsMainOnly = 1u << 4,           // only the main light
};

inline constexpr int32_t kMaxForwardVertexLights = 4;
inline constexpr int32_t kMaxVertexLitLights = 8;

// One object's forward lights. The light pointers (per-pixel lights, then vertex lights) and one
// fade per pointer follow the header in the buffer.
struct ForwardLightsBlock
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* mainLight;
    float mainLightFade;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float firstVertexLightBlend;   // 1: the first vertex light is not the transition light
    float lastVertexLightBlend;

    int32_t GetLightCount() const { return pixelLightCount + vertexLightCount; }
    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const float* GetFades() const { return reinterpret_cast<const float*>(GetLights() + GetLightCount()); }
    float* GetFades() { return const_cast<float*>(static_cast<const ForwardLightsBlock*>(this)->GetFades()); }
    const ActiveLight* const* GetVertexLights() const { return GetLights() + pixelLightCount; }
    size_t GetSize() const { return sizeof(ForwardLightsBlock) + GetLightCount() * (sizeof(void*) + sizeof(float)); }
};

// What the selection reads of the object.
struct ForwardLightsObject
{
    int32_t layer = 0;
    AABB bounds;                                  // world bounds
    uint32_t rendererFlags = 0;                   // bit 13: probe occlusion used unchanged
    const SphericalHarmonicsL2* sh = nullptr;     // the object's ambient and probes (null: zero)
    const float* probeOcclusion = nullptr;        // per occlusion index, the render loop's values
    int32_t probeOcclusionCount = 0;
};

struct ForwardLightsSettings
{
    uint32_t flags = 0;
    int32_t pixelLightLimit = 4;                  // the quality level's pixelLightCount
    bool filterOffscreen = false;
    float occlusionBias = 0.0f;
};

// Appends one block for the object to buffer (aligned to pointer size) and answers its offset.
// pairs: the object's light list, most important first (indices into lights).
size_t SelectForwardLights(dynamic_array<uint8_t>& buffer, const LightIndexAndImportance* pairs, int32_t pairCount,
                           const dynamic_array<ActiveLight>& lights, const ActiveLightSummary& summary,
                           const ForwardLightsObject& object, const ForwardLightsSettings& settings);
inline const ForwardLightsBlock& GetForwardLightsBlock(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
}
// The object needs additive ("FORWARDADD") passes: it has per-pixel lights besides the main one.
inline bool HasAdditivePasses(const ForwardLightsBlock& block) { return block.pixelLightCount > 0; }

void AddLightToSH(const AABB& objectBounds, const ActiveLight& light, SphericalHarmonicsL2& sh, float weight);
void ComputeLightOcclusionFades(ForwardLightsBlock& block, const ForwardLightsObject& object, float occlusionBias);

// Where the constants and keywords go: the device's built-in values, the enabled keywords and the
// property sheet the pass reads "_LightTexture0" from.
struct LightShaderState
{
    BuiltinShaderParamValues& builtins;
    ShaderKeywordSet& keywords;
    ShaderPropertySheet& properties;
};

// The vertex lights' constants and the main light (base pass).
void SetupBaseLightConstants(const ForwardLightsBlock& block, LightShaderState& state, const LightCookieTexture& defaultSpotCookie,
                             const LightCookieTexture& defaultPointTexture);
// One per-pixel light of an additive pass.
void SetupAdditiveLightConstants(const ActiveLight& light, LightShaderState& state, const LightCookieTexture& defaultSpotCookie,
                                 const LightCookieTexture& defaultPointTexture, float fade);
// The vertex-lit path: up to eight lights in view space.
void SetupVertexLitLights(const ForwardLightsBlock& block, LightShaderState& state);

void SetLightKeywords(const ActiveLight& light, ShaderKeywordSet& keywords);
void SetLightColorAndTexture(const ActiveLight& light, LightShaderState& state, const LightCookieTexture& defaultSpotCookie,
                             const LightCookieTexture& defaultPointTexture, float fade);
// M x the world-to-light matrix (the matrix is left as given for types without a light matrix).
void ComputeLightMatrix(const ActiveLight& light, Matrix4x4f& inOut);

// The light's rectangle for the eye (the first when not stereo), scaled to cameraRect (moved by
// its origin when offset is set), in pixels, as the device's scissor rectangle.
void SetLightScissorRect(const ActiveLight& light, int32_t eye, const Rectf& cameraRect, bool offset, GfxDevice& device);
void SetOrClearScissor(bool enable, const Rectf& pixelRect, GfxDevice& device);

// 1 / (25 x + 1), faded linearly to 0 between x = 0.64 and 1 (x = squared distance / squared range).
float LightAttenuation(float x);
// Per component 1 / (25 d^2 / r^2 + 1).
void LightAttenuation4(const float squaredDistances[4], const float squaredRanges[4], float out[4]);
// {0, 1000, -1000} for 0..2 (the shadow code's bias table).
float LightTableValue(int32_t index);
inline int32_t IsNonZero(int32_t value) { return value != 0 ? 1 : 0; }
