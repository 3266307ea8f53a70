#pragma once
// SpriteRenderer (class 212, renderer type 3): draws a Sprite on its game object. Simple mode
// (draw mode 0) draws the sprite's own geometry; sliced (1) and tiled (2) draw geometry generated
// for "m_Size" into the renderer's own render data (SpriteTiling.h) behind its tiling fence. Its
// render nodes carry a SpriteNodeData (references on the render data's mesh and GPU records, the
// colour and flips); the batch drawing draws them (Runtime/BatchRendering/SpriteNodeDrawing.h).
//
// Persistent layout (after the Renderer's): "m_Sprite" (PPtr<Sprite>), "m_Color" (ColorRGBA), align,
// "m_FlipX", "m_FlipY" (bool), align, "m_DrawMode" (int), "m_Size" (Vector2f),
// "m_AdaptiveModeThreshold" (float), "m_SpriteTileMode" (int), "m_WasSpriteAssigned" (bool), align.
//
// Its nodes are made by the renderer-type table's callbacks of type 3: in node jobs when the render
// data is ready (generated, uploaded, no tiling job pending), else on the main thread, which
// generates and uploads first. The main-thread single path (AddAsRenderNode) attaches the same
// record and callbacks.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/SpriteTiling.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Meshes/SpriteRenderData.h"
#include "Runtime/RenderLoop/RenderNode.h"

class GfxDevice;
class SharedMeshRenderingData;
struct PageBuffer;
struct RenderNodePrepareJob;

// What a sprite node keeps: references on the render data's GPU and mesh records, the texture
// transform, the colour and the flips.
struct SpriteNodeData
{
    SharedMeshRenderingData* renderingData;
    SharedMeshData* meshData;
    Vector4f uvTransform;
    ColorRGBAf color;
    uint8_t flipX, flipY;
};

class SpriteRenderer : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)
public:
    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    static ClassID GetClassIDStatic() { return 212; }
    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // The sprite went away (its users are told).
    void ClearCachedSpriteData();
    // The node: the render data uploaded, a SpriteNodeData attached with the sprite node
    // callbacks; -1 without a sprite or when the mesh does not hold exactly one sub-mesh
    // ("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.").
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request) override;

    // A first sprite sets the size to its own; the render data is refreshed.
    void SetSprite(PPtr<Sprite> sprite);
    Sprite* GetSprite() const { return m_CachedSprite; }
    void SetDrawMode(int32_t mode);
    int32_t GetDrawMode() const { return m_DrawMode; }
    void SetSize(const Vector2f& size);
    const Vector2f& GetSize() const { return m_Size; }
    void SetTiling(bool adaptive, float threshold);
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetFlip(bool x, bool y);

    // What draws: the sprite's render data in simple mode (its mesh made when missing), the own one
    // otherwise (after the tiling job); null without a sprite.
    SpriteRenderData* GetRenderData();
    // Whether a node job may draw the render data as it is: a sprite, geometry made, uploaded and
    // no tiling job pending (reads only; any thread while the main thread changes nothing).
    bool IsRenderDataReady() const;
    // The render data as it is (null without a sprite); for node jobs after IsRenderDataReady.
    SpriteRenderData* PeekRenderData();
    // Attaches the SpriteNodeData of rd to a filled node (taking references on rd's records) with
    // the sprite node callbacks. False, nothing taken, when the mesh does not hold exactly one
    // sub-mesh (the warning) or the page buffer is full.
    bool AttachSpriteNodeData(SpriteRenderData& rd, RenderNode& node, PageBuffer& buffer) const;
    // The box for draw mode 0 (the sprite's own with the flips) or the sized one for the others.
    AABB GetSpriteBounds(int32_t drawMode) const;
    // Regenerates the own geometry (sliced and tiled) and the local bounds, and with a sprite sends
    // "OnSpriteTilingPropertyChange" to the game object (its data a pointer to the renderer's
    // SpriteTilingProperty, alive for the call). adjustScale: keep the world size through the
    // transform's local scale (a change of draw mode).
    void RefreshRenderData(bool adjustScale = false);
    // The tiling record of the message: without a sprite only the draw mode.
    void GetTilingProperties(SpriteTilingProperty& out) const;
    // With a sprite: "_MainTex" (the sprite's texture, dimension 2) and "_MainTex_TexelSize"
    // (texel width, texel height, width, height; zeros without a texture) in the property block.
    void UpdateMaterialProperties();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void UpdateCachedSprite();

    // The renderer's entry in its sprite's list of users.
    struct SpriteLink final : SpriteUser
    {
        SpriteRenderer* owner = nullptr;
        void ClearCachedSpriteData() override { owner->ClearCachedSpriteData(); }
    };

    SpriteLink m_SpriteLink;
    PPtr<Sprite> m_Sprite;
    Sprite* m_CachedSprite = nullptr;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    bool m_FlipX = false;
    bool m_FlipY = false;
    JobFence m_TilingFence;
    SpriteRenderData m_RD;
    Vector2f m_Size = Vector2f(1, 1);
    int32_t m_DrawMode = 0;
    float m_AdaptiveModeThreshold = 0.5f;
    int32_t m_SpriteTileMode = 0;
    bool m_WasSpriteAssigned = false;
    int32_t m_PreviousDrawMode = 0;
};

template <class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    transfer.Align();
    transfer.Transfer(m_DrawMode, "m_DrawMode");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_AdaptiveModeThreshold, "m_AdaptiveModeThreshold");
    transfer.Transfer(m_SpriteTileMode, "m_SpriteTileMode");
    transfer.Transfer(m_WasSpriteAssigned, "m_WasSpriteAssigned", static_cast<TransferMetaFlags>(0x800001));
    transfer.Align();
}

// How sprite nodes draw: the batch drawing's SpriteNode::Draw and SpriteNode::DrawBatch
// (Runtime/BatchRendering/SpriteNodeDrawing.h), installed by the render loops' start-up (tests
// install them themselves); null until then. The node's clean-up, which releases its references,
// is always set.
void SetSpriteRenderNodeDrawCallbacks(RenderNodeDrawOneCallback drawOne, RenderNodeDrawBatchCallback drawBatch);
void CleanupSpriteNode(RenderNodeQueue& queue, uint32_t nodeIndex);

// The renderer-type callbacks of type 3 (registered by the class's initialisation).
void PrepareSpriteRenderNodesOnMainThread(RenderNodePrepareJob& job);
void PrepareSpriteRenderNodesInJob(RenderNodePrepareJob& job);
