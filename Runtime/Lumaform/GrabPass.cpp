/*
 * Grab passes run here in two ways that meet in GetTexture, which picks the rectangle, takes a
 * temporary texture from the pool and can copy the screen at once. Execute copies and publishes in
 * one step. ExecuteRecorded reserves the texture and stores a RecordedGrab, and BindRecorded later
 * makes the copy and publishes it, so recording must come before binding. The textures in use sit
 * in file-wide variables until ReleaseTextures hands them back or Reset forgets them.
 */
#include "Runtime/Lumaform/GrabPass.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace Lumaform
{
namespace
{
RenderTexture* s_SharedTexture = nullptr;
std::vector<std::pair<int32_t, RenderTexture*>> s_NamedTextures;

RectInt RoundRect(const Rectf& r)
{
    // The edges are rounded and the size is taken from them, so rectangles that touch still touch
    // afterwards. With x 0.4 and width 10.2 the left edge becomes 0, the right edge 11 and the
    // width 11, where rounding the width alone would give 10.
    const int32_t x = static_cast<int32_t>(std::floor(r.x + 0.5f));
    const int32_t y = static_cast<int32_t>(std::floor(r.y + 0.5f));
    const int32_t right = static_cast<int32_t>(std::floor(r.x + r.width + 0.5f));
    const int32_t top = static_cast<int32_t>(std::floor(r.y + r.height + 0.5f));
    return RectInt{x, y, right - x, top - y};
}

// The whole active render texture, else the rendering camera's pixel rectangle (false: neither).
bool GrabRectangle(RectInt& rect)
{
    if (RenderTexture* active = RenderTexture::GetActive(0))
    {
        rect = RectInt{0, 0, active->GetWidth(), active->GetHeight()};
        return true;
    }
    RenderingCameraViewport camera;
    if (!QueryRenderingCamera(camera))
        return false;
    rect = RoundRect(camera.pixelRect);
    return true;
}

RenderTexture* TakeTemporary(const RectInt& rect)
{
    // An empty or inverted rectangle, or having no device, ends here with null before the pool is
    // asked.
    if (rect.width <= 0 || rect.height <= 0 || !IsGfxDevice())
        return nullptr;
    const int32_t format = GetGfxDevice().GetDefaultRenderTextureFormat();
    RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(rect.width, rect.height, 0, format, 0, 0, 0, 1);
    if (texture != nullptr)
        texture->SetName("GrabPass Temp");
    return texture;
}

void SetTextureProperty(ShaderPropertySheet& sheet, int32_t name, RenderTexture& texture)
{
    float texelX = 1.0f;
    float texelY = 1.0f;
    texture.GetTexelSize(texelX, texelY);
    sheet.SetTextureFromId(name, texture.GetTextureID(), texture.GetWidth(), texture.GetHeight(), texelX, texelY);
    sheet.SetTextureScaleOffset(name, 1.0f, 1.0f, 0.0f, 0.0f);
}

int32_t NameOrDefault(int32_t textureName)
{
    return textureName == -1 ? GrabPass::GetDefaultTextureName() : textureName;
}
}  // namespace

GrabPassRecords::~GrabPassRecords()
{
    // The records own their sheets but not the textures the sheets name; those belong to the pool.
    for (auto& [name, grab] : m_Grabs)
        VEXRA_DELETE(grab.sheet, MemLabel::Shader);
}

namespace GrabPass
{
int32_t GetDefaultTextureName()
{
    static const int32_t id = ShaderPropertyName::Find("_GrabTexture");
    return id;
}

RenderTexture* GetTexture(int32_t textureName, bool shared, bool copyNow, bool& alreadyGrabbed)
{
    alreadyGrabbed = false;
    RectInt rect;
    if (!GrabRectangle(rect))
        return nullptr;
    RenderTexture* texture = nullptr;
    if (shared)
    {
        // The old texture goes back before a new one is taken. If none can be had, the assignment
        // leaves null here, so a released pointer is not kept.
        if (s_SharedTexture != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(s_SharedTexture);
        s_SharedTexture = texture = TakeTemporary(rect);
    }
    else
    {
        // A name found here returns its texture as it is, with no new copy, even if the grab
        // rectangle has changed since.
        for (const auto& [name, named] : s_NamedTextures)
        {
            if (name == textureName && named != nullptr)
            {
                alreadyGrabbed = true;
                return named;
            }
        }
        texture = TakeTemporary(rect);
        // A failed attempt is not listed, so the next grab of that name tries again.
        if (texture != nullptr)
            s_NamedTextures.emplace_back(textureName, texture);
    }
    if (texture == nullptr)
        return nullptr;
    texture->Create();
    texture->SetTexelHeightSign(true);
    if (copyNow)
        texture->GrabFromActive(rect.x, rect.y, rect.width, rect.height);
    texture->SetFilterMode(1);
    return texture;
}

void Execute(int32_t textureName, const PassApplyContext& context)
{
    // GetTexture would accept an active render texture without a camera; this check makes the
    // immediate path need one as well.
    RenderingCameraViewport camera;
    if (!QueryRenderingCamera(camera))
        return;
    const int32_t name = NameOrDefault(textureName);
    bool alreadyGrabbed = false;
    RenderTexture* texture = GetTexture(name, name == GetDefaultTextureName(), true, alreadyGrabbed);
    if (texture != nullptr && context.m_GlobalProperties != nullptr)
        SetTextureProperty(*context.m_GlobalProperties, name, *texture);
}

bool ExecuteRecorded(GrabPassRecords& records, const Pass& pass)
{
    const int32_t name = NameOrDefault(pass.m_GrabTextureName);
    // One record serves a name however many passes grab it, so a repeated name counts as success.
    if (records.m_Grabs.find(name) != records.m_Grabs.end())
        return true;
    const bool shared = name == GetDefaultTextureName();
    bool alreadyGrabbed = false;
    RenderTexture* texture = GetTexture(name, shared, false, alreadyGrabbed);
    if (texture == nullptr || texture->GetColorSurface() == nullptr)
        return false;
    RecordedGrab grab;
    grab.sheet = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
    SetTextureProperty(*grab.sheet, name, *texture);
    grab.color = texture->GetColorSurface();
    RectInt rect;
    // The result needs no check: GetTexture returned a texture, which it does only after the same
    // query succeeded.
    GrabRectangle(rect);
    // Clipped to the texture: a negative corner shrinks the size.
    if (rect.x < 0)
    {
        // With x -20 and width 100 the width becomes 80 and x becomes 0. A size that ends at zero
        // or below is kept, and BindRecorded then skips the copy.
        rect.width += rect.x;
        rect.x = 0;
    }
    if (rect.y < 0)
    {
        rect.height += rect.y;
        rect.y = 0;
    }
    // A named texture from an earlier grab can be smaller than the present rectangle: 1024 wide
    // against a texture of 512 gives 512.
    rect.width = std::min(rect.width, texture->GetWidth());
    rect.height = std::min(rect.height, texture->GetHeight());
    grab.rect = rect;
    // The value is 1 for the shared texture, 0 for a named one grabbed for the first time and 2
    // for a named one that is reused.
    grab.flags = static_cast<uint8_t>((shared ? 1 : 0) | (alreadyGrabbed ? 2 : 0));
    records.m_Grabs.emplace(name, grab);
    if (ShaderPropertySheet* global = GetDefaultPassContext().m_GlobalProperties)
        global->CopyTexturePropertyFrom(name, *grab.sheet);
    return true;
}

void BindRecorded(int32_t textureName, const PassApplyContext& context, GrabPassRecords& records)
{
    const int32_t name = NameOrDefault(textureName);
    auto found = records.m_Grabs.find(name);
    if (found == records.m_Grabs.end())
        return;
    RecordedGrab& grab = found->second;
    // The shared texture is copied at each replay, since its bit 0 keeps this false even once the
    // flags are 3. A named one starts at 0, is copied, becomes 2 and is not copied again through
    // this record.
    const bool namedAndGrabbed = (grab.flags & 2) != 0 && (grab.flags & 1) == 0;
    if (!namedAndGrabbed && IsGfxDevice() && grab.rect.width > 0 && grab.rect.height > 0)
    {
        GetGfxDevice().GrabIntoRenderTexture(grab.color, nullptr, grab.rect.x, grab.rect.y, grab.rect.width,
                                             grab.rect.height);
        grab.flags |= 2;
    }
    if (context.m_GlobalProperties != nullptr)
        context.m_GlobalProperties->CopyTexturePropertyFrom(name, *grab.sheet);
}

void ReleaseTextures()
{
    RenderBufferManager& pool = GetRenderBufferManager();
    if (s_SharedTexture != nullptr)
        pool.ReleaseTempBuffer(s_SharedTexture);
    // Cleared after the release, so that a second call does not give the same texture back twice.
    s_SharedTexture = nullptr;
    for (const auto& [name, texture] : s_NamedTextures)
        if (texture != nullptr)
            pool.ReleaseTempBuffer(texture);
    s_NamedTextures.clear();
}

void Reset()
{
    s_SharedTexture = nullptr;
    s_NamedTextures.clear();
}

RenderTexture* GetSharedTexture()
{
    return s_SharedTexture;
}

size_t GetNamedTextureCount()
{
    return s_NamedTextures.size();
}
}  // namespace GrabPass
}  // namespace Lumaform
