/*
 * Tracks which users hold a sprite, through a doubly linked list threaded through the users
 * themselves, and derives padding, UVs, bounds and vertex colours from the sprite's data. A user
 * is in at most one sprite's list, and its m_UsedSprite names that sprite. The mesh state rests on
 * two flags: MarkAllSpritesDirty sets both, IsSpriteMeshReady answers false while either is set,
 * and RegenerateSpriteMesh builds and uploads the mesh.
 */
#include "Runtime/Graphics/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Textures/Texture.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Sprite)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Sprite)

Sprite::Sprite(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_RD(MemLabel::Sprites)
{
}

Sprite::~Sprite()
{
    // Users of a sprite destroyed without its main-thread clean-up only lose the link.
    for (SpriteUser* user = m_FirstUser; user != nullptr;)
    {
        // Read before the links are cleared, or the walk would end after the first user.
        SpriteUser* next = user->m_NextUser;
        user->m_NextUser = user->m_PreviousUser = nullptr;
        user->m_UsedSprite = nullptr;
        user = next;
    }
}

void Sprite::MainThreadCleanup()
{
    // Starts from the head on each pass, so no saved pointer can go stale if the callback alters
    // the list. The user is unlinked before it is told to drop its cached data.
    while (m_FirstUser != nullptr)
    {
        SpriteUser* user = m_FirstUser;
        RemoveUser(*user);
        user->ClearCachedSpriteData();
    }
    m_RD.ReleaseMesh();
    Super::MainThreadCleanup();
}

void Sprite::AddUser(SpriteUser& user)
{
    if (user.m_UsedSprite == this)
        return;
    // Leaving the old list first keeps its neighbours from pointing at a node that now belongs
    // here.
    if (user.m_UsedSprite != nullptr)
        user.m_UsedSprite->RemoveUser(user);
    user.m_UsedSprite = this;
    user.m_PreviousUser = nullptr;
    user.m_NextUser = m_FirstUser;
    if (m_FirstUser != nullptr)
        m_FirstUser->m_PreviousUser = &user;
    m_FirstUser = &user;
}

void Sprite::RemoveUser(SpriteUser& user)
{
    // Unlinking a user of another sprite would overwrite this sprite's head with a node from that
    // other list.
    if (user.m_UsedSprite != this)
        return;
    if (user.m_PreviousUser != nullptr)
        user.m_PreviousUser->m_NextUser = user.m_NextUser;
    else
        m_FirstUser = user.m_NextUser;
    if (user.m_NextUser != nullptr)
        user.m_NextUser->m_PreviousUser = user.m_PreviousUser;
    user.m_NextUser = user.m_PreviousUser = nullptr;
    user.m_UsedSprite = nullptr;
}

namespace
{
// The texel size of the sprite's texture; false when the texture does not resolve.
bool TexelSize(const Sprite& sprite, float& tx, float& ty)
{
    Texture2D* texture = sprite.GetRenderData().texture.Get();
    if (texture == nullptr)
        return false;
    texture->GetTexelSize(tx, ty);
    return true;
}

// The sRGB decoding curve up to 1, with a straight segment near black; 0.5 gives about 0.214.
// Values above 1 follow a plain 2.2 power.
float GammaToLinear(float x)
{
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    if (x == 1.0f)
        return 1.0f;
    return std::pow(x, 2.2f);
}

uint8_t ToByte(float x)
{
    return static_cast<uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

namespace SpriteDataUtility
{
// The trimmed margins in pixels, as left, bottom, right, top. A rect 100 wide with a texture rect
// 80 wide at offset 5 has 5 on the left and 15 on the right.
Vector4f GetPadding(const Sprite& sprite)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    const Rectf& rect = sprite.GetRect();
    const Vector2f& offset = rd.textureRectOffset;
    return Vector4f(offset.x, offset.y, rect.width - (offset.x + rd.textureRect.width),
                    rect.height - (offset.y + rd.textureRect.height));
}

Vector4f GetOuterUV(const Sprite& sprite)
{
    float tx, ty;
    if (!TexelSize(sprite, tx, ty))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& tr = sprite.GetRenderData().textureRect;
    return Vector4f(tr.x * tx, tr.y * ty, (tr.x + tr.width) * tx, (tr.y + tr.height) * ty);
}

Vector4f GetInnerUV(const Sprite& sprite)
{
    float tx, ty;
    if (!TexelSize(sprite, tx, ty))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const SpriteRenderData& rd = sprite.GetRenderData();
    const Rectf& tr = rd.textureRect;
    const Vector4f& border = sprite.GetBorder();   // left, bottom, right, top
    const float w = sprite.GetRect().width, h = sprite.GetRect().height;
    const float ox = rd.textureRectOffset.x, oy = rd.textureRectOffset.y;
    // Borders are measured from the full rect, so the trimmed margin is taken off each. With width
    // 100, offset 5, texture rect x 10 and width 80, and borders of 20 left and 25 right, the
    // edges fall at 10 + 20 - 5 = 25 and 90 - (25 - 15) = 80 pixels.
    return Vector4f((tr.x + border.x - ox) * tx, (tr.y + border.y - oy) * ty,
                    (tr.x + tr.width - (border.z - (w - (ox + tr.width)))) * tx,
                    (tr.y + tr.height - (border.w - (h - (oy + tr.height)))) * ty);
}
}  // namespace SpriteDataUtility

AABB GetSpriteLocalBounds(const Sprite& sprite, const Vector2f& shift, bool flipX, bool flipY)
{
    const float ppu = sprite.GetPixelsToUnits();
    const float w = sprite.GetRect().width / ppu, h = sprite.GetRect().height / ppu;
    float cx = shift.x - sprite.GetOffset().x / ppu;
    float cy = shift.y - sprite.GetOffset().y / ppu;
    if (flipX)
        cx = -cx;
    if (flipY)
        cy = -cy;
    return AABB(Vector3f(cx, cy, 0.0f), Vector3f(w * 0.5f, h * 0.5f, 0.1f));
}

// Device buffers alone are not enough, since they may still hold an outdated mesh.
bool IsSpriteMeshReady(const Sprite& sprite)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    return rd.HasDeviceBuffers() && !rd.upload && !rd.dirty;
}

void RegenerateSpriteMesh(Sprite& sprite)
{
    SpriteRenderData& rd = sprite.GetRenderData();
    rd.GenerateMesh(sprite.GetPivot(), sprite.GetRect(), sprite.GetPixelsToUnits());
    rd.UploadMesh();
}

// Only sets flags; no mesh is rebuilt here.
void MarkAllSpritesDirty()
{
    dynamic_array<Object*, alignof(Object*)> sprites(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(Sprite::GetClassTypeStatic(), sprites);
    for (Object* object : sprites)
    {
        SpriteRenderData& rd = static_cast<Sprite*>(object)->GetRenderData();
        rd.dirty = true;
        rd.upload = true;
    }
}

ColorRGBA32 ConvertSpriteColor(const ColorRGBAf& color, bool linearColorSpace)
{
    float r = color.r, g = color.g, b = color.b;
    if (linearColorSpace)
    {
        r = GammaToLinear(r);
        g = GammaToLinear(g);
        b = GammaToLinear(b);
    }
    // Alpha skips the curve: in linear space a channel of 0.5 becomes 55, while an alpha of 0.5
    // stays 128.
    return ColorRGBA32(ToByte(r), ToByte(g), ToByte(b), ToByte(color.a));
}
