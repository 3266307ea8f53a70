#pragma once
// Light halos: the process-wide list lights keep their halo in, the per-camera batching of the
// visible halos (at most 64 a batch) and the vertex builder of one batch, a triangle strip of 21
// vertices per halo (the centre alternating with eight ring points, the doubled centre at both
// ends joining the halos of a batch into one strip).
//
//     dynamic_array<HaloBatch> batches(MemLabel::TempJobAlloc);
//     CollectHaloBatches(GetHalos().data(), GetHalos().size(), worldToCamera, cullingMask, cameraPos, stereo, batches);
//     for (const HaloBatch& batch : batches)          // a geometry job item each, on a worker
//         BuildHaloVertices(batch, linearColorSpace, vertices + first), first += batch.VertexCount();
//
// The list is changed on the main thread only; the builder reads only its batch.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

struct HaloEntry
{
    Vector3f position = Vector3f(0, 0, 0);       // world space
    Vector3f viewPosition = Vector3f(0, 0, 0);   // filled when a camera batches it
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
    float radius = 1.0f;
    int32_t handle = 0;
    int32_t layers = 1;                          // layer bits tested against the culling mask
};
static_assert(sizeof(HaloEntry) == 40);

// The process-wide list, in the order halos were added.
dynamic_array<HaloEntry>& GetHalos();
// Appends an entry at the origin (colour (0, 0, 0, 1), radius 1, layers 1); its handle is the last
// entry's plus one, or 1 for an empty list.
int32_t AddHalo();
// Removes the entry with that handle, keeping the others' order; unknown handles change nothing.
void RemoveHalo(int32_t handle);
// The entry with that handle, or null.
HaloEntry* FindHalo(int32_t handle);

enum { kHalosPerBatch = 64, kHaloVertexCount = 21 };

struct HaloBatch
{
    HaloEntry halos[kHalosPerBatch];
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    bool stereo = false;
    int32_t count = 0;
    int32_t VertexCount() const { return count * kHaloVertexCount; }
};

// 24 bytes: position, packed colour, texture coordinate.
struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(HaloVertex) == 24);

struct VertexChannelLayout;
// The layout of HaloVertex (also the flares' quads) and its channel mask.
VertexChannelLayout HaloVertexLayout();
uint32_t HaloVertexChannels();

// Every halo in front of the camera (view z <= -radius) whose layers meet the culling mask, in list
// order, 64 to a batch. Returns the summed vertex count.
int32_t CollectHaloBatches(const HaloEntry* halos, size_t count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                           const Vector3f& cameraPosition, bool stereo, dynamic_array<HaloBatch>& batches);

// The colour of a halo at view depth z: faded towards the camera inside twice its radius
// (channels times k / 256, k from 256 at z = -2r to 1 at z = -r), then R, G, B taken to linear
// space when the colour space is linear.
ColorRGBA32 HaloColor(ColorRGBA32 color, float viewZ, float radius, bool linearColorSpace);

// The look rotation's axes (z along forward); false (identity axes) when forward or up x forward is
// degenerate.
bool LookRotationAxes(const Vector3f& forward, const Vector3f& up, Vector3f& x, Vector3f& y, Vector3f& z);

// Writes batch.VertexCount() vertices: view space for mono cameras (the centre a third of the radius
// towards the camera), world space facing the camera for stereo ones.
void BuildHaloVertices(const HaloBatch& batch, bool linearColorSpace, HaloVertex* out);

class Camera;
class Material;

// The material of a graphics-settings built-in shader (kBuiltinShader...), made on first use into
// materialID's slot (hidden, never saved) and re-pointed when the setting's shader changes; null
// when the setting names no shader, and with "This custom render path shader needs to have at
// least %i passes." (against the shader) when its active sub-shader has fewer than minPasses.
Material* GetBuiltinShaderMaterial(int32_t settingType, int32_t& materialID, int32_t minPasses);

// Draws the halos the camera sees with the "m_LightHalo" material's first pass, in view space
// (the device's view set to identity, put back afterwards): one triangle strip through the
// device's dynamic vertex buffer. Nothing without halos, material or the render settings' halo
// texture.
void RenderHalos(Camera& camera, const Matrix4x4f& worldToCamera);
// The cameras' halo-and-flare pass (CameraHalosAndFlaresHook): halos unless the camera renders
// with a replacement shader.
void RenderCameraHalosAndFlares(Camera& camera);
// Destroys the halo material (the camera class's clean-up).
void ForgetHaloMaterial();
