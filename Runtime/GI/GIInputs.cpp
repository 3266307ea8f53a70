/*
 * Builds the environment cube and the 128-bit hashes that show when ambient settings, materials or
 * lights have changed. Hashes grow by chaining: a value's bytes are appended to a running Hash128,
 * so the order of the calls is part of the result. ComputeEnvironmentHash and
 * RenderEnvironmentCube choose between skybox, trilight and flat with the same tests. Flat and
 * trilight faces are filled directly, while a skybox is drawn through the caller's callback, read
 * back and converted face by face. Realtime lights are picked by their lightmapping mask.
 */
#include "Runtime/GI/GIInputs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Math/SpookyHash.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// Hashes the object's raw bytes, so T must be a plain value without pointers or padding. Text goes
// through ChainText, as a char pointer here would hash its address.
template <typename T>
void Chain(Hash128& hash, const T& value)
{
    SpookyHashAppend(&value, sizeof(value), hash);
}

void ChainText(Hash128& hash, const char* text) { SpookyHashAppend(text, std::strlen(text), hash); }

// The cast cuts towards zero: 0.7071 gives 707.6 and so 707, while -1 gives -999.5 and so -999.
int32_t Quantise(float x) { return static_cast<int32_t>(x * 1000.0f + 0.5f); }

ColorRGBAf Linear(const ColorRGBAf& c) { return GammaToLinearSpace(c); }

// Skybox mode without a skybox fails this test and falls through to the flat branch, in the hash
// as in the rendering.
bool UsesSkybox(const GIAmbientInputs& a) { return a.mode == kGIAmbientSkybox && a.hasSkybox; }

void FillFace(float* face, int32_t size, const ColorRGBAf& c)
{
    for (int32_t i = 0; i < size * size; ++i)
    {
        face[i * 4 + 0] = c.r, face[i * 4 + 1] = c.g, face[i * 4 + 2] = c.b, face[i * 4 + 3] = c.a;
    }
}

// A trilight colour goes through 8 bits (clamped) and back, as a gamma-encoded face with scale 1.
ColorRGBAf TrilightTexel(const ColorRGBAf& c)
{
    // For example 0.212 becomes 54.56, is cut to 54 and returns as 54 / 255, about 0.2118, before
    // it is made linear.
    auto channel = [](float v) { return GammaToLinearSpace(static_cast<float>(static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f)) / 255.0f); };
    return {channel(c.r), channel(c.g), channel(c.b), 1.0f};
}
}  // namespace

// Only the settings of the chosen branch go in: a change of intensity counts for a skybox alone, a
// change of equator or ground for trilight alone.
Hash128 ComputeEnvironmentHash(const GIAmbientInputs& a)
{
    Hash128 hash;
    if (UsesSkybox(a))
    {
        hash = a.skyboxMaterialHash;
        const uint8_t zeros[16] = {};
        SpookyHashAppend(zeros, sizeof(zeros), hash);
        const int32_t direction[3] = {Quantise(a.sunDirection.x), Quantise(a.sunDirection.y), Quantise(a.sunDirection.z)};
        Hash128 directionHash;
        Chain(directionHash, direction);
        Chain(hash, directionHash);
        Chain(hash, a.intensity);
    }
    else if (a.mode == kGIAmbientTrilight)
    {
        Chain(hash, Linear(a.sky));
        Chain(hash, Linear(a.equator));
        Chain(hash, Linear(a.ground));
    }
    else if (a.sky.r != 0.0f || a.sky.g != 0.0f || a.sky.b != 0.0f)
    {
        // A black sky skips this, so its hash comes from the mode and the constant below; alpha is
        // not part of the test.
        Chain(hash, Linear(a.sky));
    }
    Chain(hash, a.mode);
    Chain(hash, uint32_t(0x0C02D526));
    return hash;
}

namespace
{
// Each face's view: rows right, up and forward of the face as a camera inside the cube sees it.
constexpr float kFaceAxes[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}},  {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
};
constexpr int32_t kSixPassFacePass[6] = {2, 3, 4, 5, 0, 1};
constexpr int32_t kRTFormatARGB32 = 0, kRTFormatARGBHalf = 2;

// A read-back face (rows bottom first, A, R, G, B bytes or floats) into the buffer's face, rows
// top first: linear(k x v) for gamma-encoded values, else linear(k x gamma(v)); alpha 1.
void ConvertFace(const std::vector<uint8_t>& bytes, bool floats, int32_t size, float scale, bool gammaEncoded, float* face)
{
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            // Flips the rows: with size 8, output row 0 reads source row 7, which starts at texel
            // 56.
            const size_t from = size_t(size - 1 - y) * size + x;
            float* to = face + (size_t(y) * size + x) * 4;
            for (int32_t c = 0; c < 3; ++c)
            {
                float v;
                // The + 1 steps over the leading alpha. Floats are copied out with memcpy because
                // the buffer is an array of bytes.
                if (floats)
                    std::memcpy(&v, bytes.data() + (from * 4 + 1 + c) * 4, 4);
                else
                    v = bytes[from * 4 + 1 + c] / 255.0f;
                // The scale multiplies the gamma-encoded value in both cases, so a linear v is
                // encoded first; with scale 1 it comes back as v, apart from rounding.
                to[c] = gammaEncoded ? GammaToLinearSpace(scale * v) : GammaToLinearSpace(scale * LinearToGammaSpace(v));
            }
            to[3] = 1.0f;
        }
}

// Borrows one pooled target for all six faces. When a read-back fails, the faces converted before
// it stay in texels although the result is false.
bool RenderSkyboxCube(const GIAmbientInputs& a, int32_t size, float* texels)
{
    const GISkyboxDraw& draw = a.skyboxDraw;
    if (draw.draw == nullptr || !IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // Only a frame begun here is ended here, on the early exits too; a caller's own frame stays
    // open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    RenderBufferManager& pool = GetRenderBufferManager();
    // Half float comes first because it keeps values above 1; 8 bits serve when the device lacks
    // it or the pool gives no buffer.
    bool floats = GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf];
    RenderTexture* target = floats ? pool.GetTempBuffer(size, size, 1, kRTFormatARGBHalf, 0, 1, 0, 1) : nullptr;
    if (target == nullptr)
    {
        floats = false;
        target = pool.GetTempBuffer(size, size, 1, kRTFormatARGB32, 0, 1, 0, 1);
    }
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    // Only an 8-bit target in gamma colour space holds gamma-encoded values (the target is linear).
    const bool gammaEncoded = !floats && !a.linearColorSpace;
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);

    const size_t faceFloats = size_t(size) * size_t(size) * 4;
    // A half-float target is read back as full floats, 16 bytes a texel: size 8 needs 1024 bytes,
    // against 256 for the 8-bit format.
    std::vector<uint8_t> bytes(faceFloats * (floats ? 4 : 1));
    bool ok = true;
    for (int32_t face = 0; face < 6 && ok; ++face)
    {
        Matrix4x4f view;
        view.SetIdentity();
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column)
                view.Get(row, column) = kFaceAxes[face][row][column];
        device.SetViewMatrix(view);
        device.Clear(1 | 2 | 4, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        draw.draw(face, draw.passCount == 6 ? kSixPassFacePass[face] : -1, draw.user);
        ImageReference image{floats ? kTexFormatARGBFloat : kTexFormatARGB32, size, size,
                             size * (floats ? 16 : 4), bytes.data()};
        // Each face has to be read back before the next is drawn, as the next clear wipes the
        // shared target.
        ok = device.ReadbackImage(image, 0, 0, size, size, 0, 0);
        if (ok)
            ConvertFace(bytes, floats, size, a.intensity, gammaEncoded, texels + face * faceFloats);
    }
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    // The target is unbound before it goes back to the pool, which may hand it to another user.
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    pool.ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    return ok;
}
}  // namespace

// texels must hold size x size x 24 floats, 1536 for size 8. A skybox that cannot be drawn gives
// false; the flat colour does not stand in for it.
bool RenderEnvironmentCube(const GIAmbientInputs& a, int32_t size, float* texels)
{
    if (texels == nullptr || size <= 0 || size > 1024)
        return false;
    if (UsesSkybox(a))
        return RenderSkyboxCube(a, size, texels);
    const size_t faceFloats = size_t(size) * size_t(size) * 4;
    for (int32_t face = 0; face < 6; ++face)
    {
        ColorRGBAf c = Linear(a.sky);
        // Face 2 (+Y) gets the sky, face 3 (-Y) the ground and the four sides the equator.
        if (a.mode == kGIAmbientTrilight)
            c = TrilightTexel(face == 2 ? a.sky : face == 3 ? a.ground : a.equator);
        FillFace(texels + face * faceFloats, size, c);
    }
    return true;
}

Hash128 ComputeGIMaterialHash(const GIMaterialInputs& m)
{
    std::vector<Hash128> entries;
    entries.reserve(m.properties.size());
    for (const GIMaterialProperty& p : m.properties)
    {
        // Every property gets a hash of its own, begun with its name, so that the entries can be
        // sorted before they are joined.
        Hash128 entry;
        ChainText(entry, p.name);
        switch (p.kind)
        {
        case GIMaterialProperty::kTexture:
            SpookyHashAppend(p.scaleOffset, 8, entry);
            SpookyHashAppend(p.scaleOffset + 2, 8, entry);
            if (p.hasTexture)
            {
                // The record has one wrap mode for all three axes, so it is chained once for each.
                for (int axis = 0; axis < 3; ++axis)
                    Chain(entry, p.wrapMode);
                Chain(entry, p.filterMode);
            }
            break;
        case GIMaterialProperty::kFloat:
            Chain(entry, p.value[0]);
            break;
        case GIMaterialProperty::kColor:
            Chain(entry, p.value);
            break;
        }
        entries.push_back(entry);
    }
    // Comparing both halves fixes one sequence whatever the input order; entries that tie are
    // identical, so their order does not matter.
    std::sort(entries.begin(), entries.end(),
              [](const Hash128& l, const Hash128& r) { return l.hash1 != r.hash1 ? l.hash1 < r.hash1 : l.hash2 < r.hash2; });
    Hash128 hash;
    if (!entries.empty())
        SpookyHashAppend(entries.data(), entries.size() * sizeof(Hash128), hash);
    Chain(hash, m.lightmapFlags);
    // The keywords must not be null, and they count as plain text: the same words in another order
    // give another hash.
    ChainText(hash, m.keywords);
    Chain(hash, m.colorSpace);
    Chain(hash, m.albedoBoost);
    return hash;
}

// The area type wins over a baked mask. Its 0x20002 lacks bit 0x10000, so CollectRealtimeGILights
// drops area lights, while the default 0x10001 has that bit.
uint32_t GetGILightmappingMask(const GILightInputs& light)
{
    if (light.type == kGILightArea)
        return 0x20002;
    return light.bakedLightmappingMask == 0 ? 0x10001 : light.bakedLightmappingMask;
}

// Instance id, baked mask and enabled state stay out, so two lights with equal settings hash
// alike.
Hash128 ComputeLightHash(const GILightInputs& light, const GILightSettings& settings)
{
    Hash128 hash;
    Chain(hash, light.type);
    Matrix4x4f m = light.localToWorld;
    // Clears the translation, so moving a directional light without turning it keeps its hash.
    if (light.type == kGILightDirectional)
        m.m_Data[12] = 0.0f, m.m_Data[13] = 0.0f, m.m_Data[14] = 0.0f, m.m_Data[15] = 1.0f;
    int32_t quantised[16];
    for (int i = 0; i < 16; ++i)
        quantised[i] = Quantise(m.m_Data[i]);
    Hash128 matrixHash;
    Chain(matrixHash, quantised);
    Chain(hash, matrixHash);
    Chain(hash, light.range);
    Chain(hash, light.spotAngle);
    Chain(hash, light.color);
    Chain(hash, light.intensity);
    Chain(hash, light.bounceIntensity);
    Chain(hash, light.shadowType);
    Chain(hash, light.colorTemperature);
    const uint8_t flags[2] = {uint8_t(settings.linearIntensity), uint8_t(settings.useColorTemperature)};
    Chain(hash, flags);
    const uint8_t zeros[16] = {};
    Chain(hash, zeros);
    return hash;
}

// out is appended to, not cleared, and the result counts only the new entries. The pointers refer
// to elements of lights, so they hold only while that vector is neither resized nor destroyed.
int32_t CollectRealtimeGILights(const std::vector<GILightInputs>& lights, bool realtimeEnabled,
                                std::vector<const GILightInputs*>& out)
{
    if (!realtimeEnabled)
        return 0;
    int32_t count = 0;
    for (const GILightInputs& light : lights)
    {
        // Written as !(x > 0), the test also rejects a NaN intensity.
        if (light.isPrefabAsset || !light.enabledAndActive || !(light.intensity > 0.0f) ||
            (GetGILightmappingMask(light) & 0x10000) == 0)
            continue;
        out.push_back(&light);
        ++count;
    }
    return count;
}
