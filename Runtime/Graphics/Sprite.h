#pragma once
// Sprite: a named rectangle of a (possibly atlas-packed) texture for 2D rendering: where it lies
// in its texture, its pivot, 9-slice borders, pixels-per-unit scale and the render data holding
// its mesh. SpriteDataUtility answers the scripts' padding and UV queries; the functions below it
// are what sprite renderers and the sprite mesh generator use.
//
// Stored form (version 1, after "m_Name"): "m_Rect" (Rectf), "m_Offset" (Vector2f), "m_Border"
// (Vector4f), "m_PixelsToUnits" (float), "m_Pivot" (Vector2f), "m_Extrude" (unsigned int),
// "m_IsPolygon" (bool), align, "m_RD" (SpriteRenderData), align.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/SpriteRenderData.h"
#include "Runtime/Objects/NamedObject.h"

class Texture;

// What caches data of a sprite (sprite renderers): told when the sprite goes away.
class SpriteUser
{
public:
    virtual void ClearCachedSpriteData() = 0;

protected:
    ~SpriteUser() = default;

private:
    friend class Sprite;
    SpriteUser* m_NextUser = nullptr;
    SpriteUser* m_PreviousUser = nullptr;
    class Sprite* m_UsedSprite = nullptr;
};

class Sprite : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(Sprite, NamedObject)
public:
    Sprite(MemoryLabel label, ObjectCreationMode mode);
    ~Sprite() override;

    static ClassID GetClassIDStatic() { return 213; }

    // Every user's cached data is cleared and the list emptied; the render data drops its mesh.
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode) override {}

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }
    void SetRect(const Rectf& rect) { static_cast<Rectf&>(m_Rect) = rect; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    void SetPivot(const Vector2f& pivot) { m_Pivot = pivot; }
    void SetPixelsToUnits(float value) { m_PixelsToUnits = value; }

    void AddUser(SpriteUser& user);
    void RemoveUser(SpriteUser& user);
    // The two state flags that reads with object links skipped (flags exactly 0x4000) set.
    bool GetStateFlag(int index) const { return m_StateFlags[index] != 0; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    SpriteRect m_Rect;
    Vector2f m_Offset{0.0f, 0.0f};
    Vector4f m_Border{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f m_Pivot{0.0f, 0.0f};
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    uint8_t m_StateFlags[2] = {0, 0};
    SpriteUser* m_FirstUser = nullptr;
};

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    if (transfer.IsReading() && transfer.GetFlags() == kSkipObjectLinks)
    {
        m_StateFlags[0] = 1;
        m_StateFlags[1] = 1;
    }
}

namespace SpriteDataUtility
{
// (offset x, offset y, right padding, top padding) of the texture rectangle inside the sprite's.
Vector4f GetPadding(const Sprite& sprite);
// The texture rectangle in texture coordinates; (0, 0, 1, 1) when the texture does not resolve.
Vector4f GetOuterUV(const Sprite& sprite);
// The same inside the 9-slice borders.
Vector4f GetInnerUV(const Sprite& sprite);
}  // namespace SpriteDataUtility

// The sprite's local box: size = rectangle / pixels per unit, centre = shift - offset / pixels per
// unit; a flipped axis mirrors its span; z centre 0, extent 0.1.
AABB GetSpriteLocalBounds(const Sprite& sprite, const Vector2f& shift, bool flipX, bool flipY);
bool IsSpriteMeshReady(const Sprite& sprite);
void RegenerateSpriteMesh(Sprite& sprite);
// Sets the dirty and upload flags of every loaded sprite.
void MarkAllSpritesDirty();
// The vertex colour of a sprite: in linear colour space R, G and B leave gamma first; each
// channel is clamped to 0..1, scaled to 255 and rounded.
ColorRGBA32 ConvertSpriteColor(const ColorRGBAf& color, bool linearColorSpace);

// GenerateSpriteUVs and SpriteUVPlacement: Runtime/Meshes/SpriteRenderData.h.
