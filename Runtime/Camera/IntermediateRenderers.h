#pragma once
// Renderers that live one frame: an immediate draw request makes one, adds it to a list, culling
// reads the list like any other renderer source, and clearing the list deletes it. Each camera owns
// one list (drawn by that camera only); the renderer scene owns the global one (every camera).
//
//     IntermediateRenderer* r = VEXRA_NEW(IntermediateRenderer, MemLabel::Renderer)();
//     r->Initialize(matrix, localBounds, material, layer, shadowCastingMode, receiveShadows);
//     camera.GetIntermediateRenderers().Add(r);      // the list owns it from here on
//     ...                                            // culled and drawn this frame
//     camera.GetIntermediateRenderers().Clear(0);    // the render manager, after the camera
//
// Ownership: the list deletes its renderers (made with VEXRA_NEW under MemLabel::Renderer) when
// cleared or destroyed. Growth: two arrays at the same index, grown on Add. Main thread only; no
// locks (the renderer scene's lock forbids changes while culling reads the list).
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererCullingTypes.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class IntermediateRenderers
{
public:
    IntermediateRenderers();
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Appends a node {renderer, layer, shadow-casting mode in the flags} and the world bounds;
    // answers its index.
    int32_t Add(BaseRenderer* renderer, int32_t layer, const AABB& worldBounds);
    // Adds with the renderer's own layer and world bounds.
    int32_t Add(BaseRenderer* renderer);
    // Deletes every renderer at index >= from and shortens both arrays to from (0 empties it).
    void Clear(size_t from);
    size_t GetCount() const { return m_Nodes.size(); }
    BaseRenderer* GetRenderer(size_t index) const { return m_Nodes[index].renderer; }
    const AABB& GetWorldBounds(size_t index) const { return m_Bounds[index]; }
    // What culling reads (valid until the next change).
    RendererCullingSource GetSource() const;

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};

// A renderer without a component: one material, a layer (0..31; anything else becomes 0), a
// world matrix and bounds given at initialisation.
class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // Stores material and layer, the shadow flags (casting mode in bits 6-7, receive in bit 8),
    // the matrix, its scale kind, the local and world bounds; then the renderer is visible.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material, int32_t layer,
                    int32_t shadowCastingMode, bool receiveShadows);

    int32_t GetLayer() const override { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return m_Material; }
    int32_t GetSubMeshIndex(int32_t) const override { return 0; }

private:
    PPtr<Material> m_Material;
    int32_t m_Layer = 0;
};
