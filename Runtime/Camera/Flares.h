#pragma once
// Lens flares: the process-wide flare list lights keep their flare in, with a visibility per flare
// and camera that fades in and out; and the pieces of a flare's geometry: the element image
// rectangles of a flare texture layout and the flare's gamma brightness; the flare asset (class
// 121) and the flare layer (class 124) a camera needs to draw flares; the flare's quads and the
// drawing of every visible flare.
//
//     FlareManager& flares = GetFlareManager();
//     const int32_t index = flares.AddFlare();
//     flares.UpdateFlare(index, flare);                      // the light, each frame it changes
//     const float target = FlareVisibilityTarget(viewport, directional, farClip, false);   // per flare and camera
//     flares.Visibility(camera)[index] = StepFlareVisibility(current, target, fadeSpeed, deltaTime);
//
// Main thread, except the visibility step, which jobs may run for their own flares.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Camera/Halos.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class Texture;

// One sprite of a flare (32 bytes): the image of the texture layout, where it sits on the line from
// the flare (0) through the view axis (1), its size, colour and how the light drives it.
struct FlareElement
{
    uint32_t imageIndex = 0;
    float position = 0.0f;
    float size = 10.0f;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    bool useLightColor = true;
    bool rotate = false;
    bool zoom = false;
    bool fade = true;
    static const char* GetTypeString() { return "FlareElement"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 32;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(imageIndex, "m_ImageIndex");
        transfer.Transfer(position, "m_Position");
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(color, "m_Color");
        transfer.Transfer(useLightColor, "m_UseLightColor");
        transfer.Transfer(rotate, "m_Rotate");
        transfer.Transfer(zoom, "m_Zoom");
        transfer.Transfer(fade, "m_Fade");
    }
};
static_assert(sizeof(FlareElement) == 32);

// The lens flare asset lights name: a texture cut into images by its layout, the elements, and
// whether fog dims the flare.
class Flare : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(Flare, NamedObject)
public:
    Flare(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Elements(MemLabel::Default) {}
    static ClassID GetClassIDStatic() { return 121; }

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int32_t GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int32_t layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }
    const dynamic_array<FlareElement>& GetElements() const { return m_Elements; }
    void SetElements(const FlareElement* elements, size_t count) { m_Elements.assign(elements, elements + count); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_FlareTexture, "m_FlareTexture");
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_TextureLayout, "m_TextureLayout");
        transfer.Transfer(m_Elements, "m_Elements");
        transfer.Transfer(m_UseFog, "m_UseFog");
        transfer.Align();
    }

private:
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    dynamic_array<FlareElement> m_Elements;
    bool m_UseFog = true;
};

// The component that lets the camera on its game object draw lens flares while it is enabled.
class FlareLayer : public Vexra::Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(FlareLayer, Vexra::Behaviour)
public:
    FlareLayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static ClassID GetClassIDStatic() { return 124; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

struct FlareEntry
{
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);   // the direction for directional flares
    int32_t flareAsset = 0;                  // instance id of the flare asset
    int32_t layer = -1;
    int32_t ignoredLayers = -1;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool inUse = true;
};

class FlareManager
{
public:
    // Reuses the first entry not in use (its visibility 0 for every camera), else appends one.
    int32_t AddFlare();
    // Stores every field; the entry is in use afterwards. An index outside the list is ignored.
    void UpdateFlare(int32_t index, const FlareEntry& entry);
    void RemoveFlare(int32_t index);
    const std::vector<FlareEntry>& Flares() const { return m_Flares; }
    // The camera's visibility per flare (0 invisible, 1 fully visible), made on first use.
    std::vector<float>& Visibility(int32_t cameraInstanceID);
    void RemoveCamera(int32_t cameraInstanceID) { m_Visibility.erase(cameraInstanceID); }
    size_t CameraCount() const { return m_Visibility.size(); }
    void Clear();

private:
    std::vector<FlareEntry> m_Flares;
    std::map<int32_t, std::vector<float>> m_Visibility;
};

FlareManager& GetFlareManager();

// Whether a ray can hide a flare: the raycast module slot is set. While it is empty (no physics)
// nothing occludes a flare.
bool FlareOcclusionAvailable();
// 1 when the flare is in view (directional, or nearer than the far clip plane, and strictly inside
// the viewport) and not occluded; else 0.
float FlareVisibilityTarget(const Vector3f& viewportPoint, bool directional, float farClip, bool occluded);

// Towards the target by fadeSpeed x deltaTime (1 while not playing): up at full speed, down at half.
float StepFlareVisibility(float current, float target, float fadeSpeed, float deltaTime);

// Image m of a flare texture with the layout value, in fractions from the top-left corner, with the
// half-texel insets hx, hy: (ua, va) - (ub, vb).
struct FlareImageRect
{
    float ua, va, ub, vb;
};
FlareImageRect GetFlareImageRect(int32_t layout, int32_t image, float hx, float hy);

// The brightness as a gamma-space factor: 0 at or below 0, linear to gamma above.
float FlareGammaBrightness(float brightness);

// Whether something on a layer outside ignoredLayers lies on the ray from the camera towards the
// flare (directional flares: along the reversed direction over 10000 units). False while the
// raycast slot is empty.
bool IsFlareOccluded(const FlareEntry& flare, const Vector3f& cameraPosition);

// The camera's visibility of every flare in use stepped towards its target (the viewport test and
// the occlusion ray) by the fade speed times the frame's delta time (1 while not playing).
void UpdateFlareVisibility(FlareManager& flares, Camera& camera);

using FlareVertex = HaloVertex;

// What the quads of one flare are built from.
struct FlareQuadSource
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);   // the direction for directional flares
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float brightness = 1.0f;                 // brightness x visibility
    float fogDensity = 0.0f;                 // 0 without fog
    float nearClipTwice = 0.6f;
    float halfTexelX = 0.0f, halfTexelY = 0.0f;
    int32_t layout = 0;
    bool directional = false;
    bool useFog = false;
    bool stereo = false;
    const FlareElement* elements = nullptr;
    int32_t elementCount = 0;
};

// Writes 4 vertices per element (view space for mono cameras, world space facing the camera for
// stereo ones), each quad's corners in the order its two triangles (0 1 2, 0 2 3) take them.
void BuildFlareQuads(const FlareQuadSource& source, bool linearColorSpace, FlareVertex* out);

// The flares the camera sees (in use, visible, with an asset whose texture resolves) drawn with the
// "m_LensFlare" material's first pass, one indexed draw per run of flares sharing a texture, bound
// as "_FlareTexture". Nothing without a material or such a flare.
void RenderFlares(Camera& camera, const Matrix4x4f& worldToCamera);
// Destroys the flare material (the camera class's clean-up).
void ForgetFlareMaterial();
