#pragma once
// SpriteRenderData: what a sprite draws with. The texture (and its alpha-split companion), the
// rectangle of the texture actually used after packing and where it starts inside the sprite's
// rectangle, the packing settings, and the generated geometry: a shared mesh record (positions and
// the first texture coordinates, 16-bit indices) with the device buffers made from it (a shared
// GPU record). Two flags track it: dirty (the geometry or its texture coordinates must be made
// again) and upload (it must be uploaded again).
//
// Both records are reference counted: render nodes and the tiling job hold them while the main
// thread replaces them. Writers take the mesh through AcquireWritableMeshData, which copies a
// record others hold first; an upload that finds its GPU record held makes a new one, so a node
// still drawing keeps the buffers it took.
//
// Stored form ("SpriteRenderData"): "texture", "alphaTexture" (PPtr<Texture2D>), the geometry
// ("m_SubMeshes", "m_IndexBuffer" (bytes of 16-bit indices), align, "m_VertexData", align),
// "textureRect" (Rectf), "textureRectOffset", "atlasRectOffset" (Vector2f), "settingsRaw"
// (unsigned int), "uvTransform" (Vector4f). Stored geometry is checked after the read (positions
// float x 3 and first texture coordinates float x 2 only, every index below the vertex count,
// sub-mesh ranges inside the data): geometry that fails is dropped with "Sprite render data:
// ...; its geometry is dropped", and the record is made again at run time, as one stored without
// geometry is. Version 1 stored the geometry as "vertices" (SpriteVertex) and "indices" (16-bit)
// in place of the three fields; those are read into the same record (one sub-mesh over them).
#include <cstdint>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Meshes/SharedMeshData.h"

class SharedMeshRenderingData;
class Texture;

// How GenerateSpriteUVs maps positions: u = (x * scaleX + offsetX) / width, v likewise, and the
// packed rectangle's edges in texture coordinates for the mirroring rotations.
struct SpriteUVPlacement
{
    float scaleX, offsetX, scaleY, offsetY;
    float left, right, bottom, top;
};
// Writes count texture coordinates (stride bytes apart) from count positions; rotation 0 none,
// 1 mirrored horizontally, 2 vertically, 3 both, 4 axes swapped; above 4 nothing is written.
void GenerateSpriteUVs(uint8_t* uvs, uint32_t uvStride, const uint8_t* positions, uint32_t positionStride,
                       uint32_t count, const Texture& texture, const SpriteUVPlacement& placement, uint32_t rotation);

// Packing settings word: bit 0 packed, bits 2-5 the packing rotation.
namespace SpritePacking
{
enum : uint32_t
{
    kPacked = 1,
    kRotationShift = 2,
    kRotationMask = 0xF << 2,
};
}

struct SpriteRect : Rectf
{
    static const char* GetTypeString() { return "Rectf"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

// A vertex of the old stored geometry: version 2 holds the position alone, version 1 also the
// texture coordinate.
struct SpriteVertex
{
    Vector3f pos{0.0f, 0.0f, 0.0f};
    Vector2f uv{0.0f, 0.0f};

    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 12;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos");
        if (transfer.IsStoredVersion(1))
            transfer.Transfer(uv, "uv");
    }
};

class SpriteRenderData
{
public:
    explicit SpriteRenderData(MemoryLabel label = MemLabel::Sprites);
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    SpriteRect textureRect;
    Vector2f textureRectOffset{0.0f, 0.0f};
    Vector2f atlasRectOffset{-1.0f, -1.0f};
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{0.0f, 0.0f, 0.0f, 0.0f};

    bool IsPacked() const { return (settingsRaw & SpritePacking::kPacked) != 0; }
    uint32_t GetPackingRotation() const { return (settingsRaw & SpritePacking::kRotationMask) >> SpritePacking::kRotationShift; }

    // A quad over the rectangle (pixels) around the pivot (0..1 of the rectangle), in world units
    // of pixelsToUnits pixels, with texture coordinates of the texture rectangle; clears dirty and
    // sets upload.
    void GenerateMesh(const Vector2f& pivot, const Rectf& rect, float pixelsToUnits);
    // When dirty (or forced) and the texture resolves: the first texture coordinates of every
    // vertex mapped from its position (GenerateSpriteUVs through the packing rotation) for a
    // sprite of that rectangle (pixels), pivot and pixels per unit (not above 0 or not finite:
    // 1); clears dirty and sets upload. Without a texture nothing changes (dirty stays). True
    // when the coordinates were written.
    bool RegenerateTextureCoordinates(bool force, const Vector2f& pivot, const Rectf& rect, float pixelsToUnits);
    // The mapping of sprite-local positions (units) to this render data's texture coordinates;
    // false when the texture does not resolve.
    bool GetUVPlacement(const Vector2f& pivot, const Rectf& rect, float pixelsToUnits, SpriteUVPlacement& out) const;
    // When upload is set: makes the device buffers from the shared geometry on the current device,
    // one static vertex buffer "Sprite-Mesh-VB" per stream holding channels and an index buffer
    // "Sprite-Mesh-IB" when there are indices (a previous one released otherwise); clears upload.
    // Without a device only the flag changes.
    void UploadMesh();
    // Drops the shared geometry and the device buffers.
    void ReleaseMesh();
    // The GPU record is given up (a new empty one when others hold it) with its buffers; dirty and
    // upload are set. After every rewrite of the geometry.
    void Invalidate();

    const SharedMeshData* GetSharedMeshData() const { return m_SharedMeshData; }
    SharedMeshData& GetWritableSharedMeshData();
    // A reference on the mesh record (made empty when there is none); the caller releases it.
    SharedMeshData* AcquireReadOnlyMeshData();
    // The same on a record of this render data's own (copied first when others hold it), for
    // writers such as the tiling job.
    SharedMeshData* AcquireWritableMeshData();
    const SharedMeshRenderingData* GetRenderingData() const { return m_RenderingData; }
    // A reference on the GPU record (null before the first upload); the caller releases it.
    SharedMeshRenderingData* AcquireRenderingData() const;
    bool HasDeviceBuffers() const { return m_HasDeviceBuffers; }
    bool dirty = true;
    bool upload = true;

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(texture, "texture");
        transfer.Transfer(alphaTexture, "alphaTexture");
        if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
        {
            dynamic_array<SpriteVertex> vertices(MemLabel::TempAlloc);
            dynamic_array<uint16_t> indices(MemLabel::TempAlloc);
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
            SetOldGeometry(vertices, indices);
        }
        else
        {
            SharedMeshData& geometry = GetGeometryForTransfer(transfer.IsReading());
            transfer.Transfer(geometry.m_SubMeshes, "m_SubMeshes", static_cast<TransferMetaFlags>(1));
            transfer.Transfer(geometry.m_IndexBuffer, "m_IndexBuffer", static_cast<TransferMetaFlags>(1));
            transfer.Align();
            transfer.Transfer(geometry.m_VertexData, "m_VertexData", static_cast<TransferMetaFlags>(1));
            transfer.Align();
        }
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(atlasRectOffset, "atlasRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform");
        if (transfer.IsReading())
        {
            upload = true;
            // Geometry that was read (and passes the checks) is drawn as it is.
            dirty = !CheckReadGeometry();
        }
    }

private:
    // The record the stored geometry is read into (this render data's own), or written from (an
    // empty one when there is none).
    SharedMeshData& GetGeometryForTransfer(bool reading);
    // True when the record read holds geometry that passes the checks; geometry that fails is
    // dropped with the error.
    bool CheckReadGeometry();
    // The old stored vertices and indices as the geometry (none when either is empty).
    void SetOldGeometry(const dynamic_array<SpriteVertex>& vertices, const dynamic_array<uint16_t>& indices);

    void ReleaseRenderingData();

    MemoryLabel m_Label;
    SharedMeshData* m_SharedMeshData = nullptr;
    SharedMeshRenderingData* m_RenderingData = nullptr;
    bool m_HasDeviceBuffers = false;
};

// Vertex data of exactly the position and first texture coordinate channels, default layout and
// formats, for vertexCount vertices.
void ResizeSpriteVertexData(SharedMeshData& data, uint32_t vertexCount);
// 16-bit index storage of indexCount indices.
void ResizeSpriteIndexData(SharedMeshData& data, uint32_t indexCount);
