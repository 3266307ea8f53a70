#pragma once
// A render node: one renderer's draw as the render loop hands it to its renderer type's batch
// callback, in runs of nodes that share a material pass.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"

struct MeshRenderingData;
class ShaderPropertySheet;
struct RenderNode;

enum RenderNodeRendererType : int32_t
{
    kRendererTypeMesh = 1,
    kRendererTypeSprite = 8,
    kRendererTypeMeshBased = 9,   // this and later types draw meshes
};

// Renderer flag bits.
enum : uint32_t { kRenderNodeDynamicBatchingDisabled = 4 };

using RenderNodeDrawCallback = void (*)(const RenderNode& node, void* context);

struct RenderNode
{
    const MeshRenderingData* mesh = nullptr;
    int32_t subMeshIndex = 0;
    int32_t rendererType = kRendererTypeMesh;
    int32_t staticBatchIndex = -1;
    bool staticallyBatched = false;
    uint32_t rendererFlags = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    uint32_t transformType = 0;   // bit 2: odd negative scale
    const ShaderPropertySheet* propertyBlock = nullptr;
    uint32_t propertyHash = 0;
    uint32_t secondKey = 0;
    float lodFade = 0.0f;
    ColorRGBAf spriteColor{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t flipX = 0, flipY = 0;
    RenderNodeDrawCallback draw = nullptr;
};
