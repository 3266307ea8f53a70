/*
 * Runs a pool of temporary render textures as two sets of records, m_Taken for those handed out
 * and m_Free for those given back. The GetTempBuffer variants narrow down to
 * GetTempBufferWithDesc, which normalizes the description, then looks for a matching free texture
 * before producing a new one. ReleaseTempBuffer moves a record from taken to free, stamped with
 * m_Frame, a counter that advances only in GarbageCollect. StereoRenderTexture sits on top and
 * borrows one or two textures from the same pool.
 */
#include "Runtime/Textures/RenderBufferManager.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/PowerOfTwo.h"

namespace
{
// The flags a pooled texture must share with a request; mip, eye, on-demand, flip and
// keep-depth bits may differ.
constexpr uint32_t kMatchedFlags = kRTFlagSRGB | kRTFlagRandomWrite | kRTFlagDepthSurfaceOption | kRTFlagNoResolveSurface;
constexpr uint32_t kTempBufferHideFlags = 61;   // hidden, not saved, not unloaded

// Formats are compared as requested, not as the device resolves them, so a request for the default
// format does not match a pooled texture that was asked for by the concrete format.
// shadowSamplingMode is not compared.
bool Matches(const RenderTextureDesc& a, const RenderTextureDesc& b)
{
    return a.width == b.width && a.height == b.height && a.volumeDepth == b.volumeDepth &&
           a.colorFormat == b.colorFormat && a.depthFormat == b.depthFormat && a.dimension == b.dimension &&
           a.vrUsage == b.vrUsage && a.antiAliasing == b.antiAliasing &&
           (a.flags & kMatchedFlags) == (b.flags & kMatchedFlags);
}

// Yields null when the id no longer resolves or now belongs to an object of another class, which
// makes the cast below valid.
RenderTexture* FindTexture(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->GetType() == RenderTexture::GetClassTypeStatic()
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

void Destroy(int32_t instanceID)
{
    if (FindTexture(instanceID) != nullptr)
        Object::DestroySingleObject(instanceID);
}
}  // namespace

RenderBufferManager& GetRenderBufferManager()
{
    static RenderBufferManager manager;
    return manager;
}

// Drops the records only. The textures themselves are destroyed by Cleanup or GarbageCollect,
// since the containers hold ids and not owning pointers.
RenderBufferManager::~RenderBufferManager() = default;

RenderTexture* RenderBufferManager::GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat,
                                                  int32_t colorFormat, int32_t flags, int32_t readWrite,
                                                  int32_t vrUsage, int32_t antiAliasing)
{
    return GetTempBufferWithFlags(width, height, depthFormat, colorFormat, flags, 1, readWrite, vrUsage, antiAliasing);
}

// Translates the kTemp request bits into a description and passes it on. The caller never sees the
// normalized description, because it stays in the local desc.
RenderTexture* RenderBufferManager::GetTempBufferWithFlags(int32_t width, int32_t height, int32_t depthFormat,
                                                           int32_t colorFormat, int32_t flags, int32_t volumeDepth,
                                                           int32_t readWrite, int32_t vrUsage, int32_t antiAliasing)
{
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = antiAliasing;
    desc.volumeDepth = volumeDepth;
    desc.colorFormat = colorFormat;
    desc.depthFormat = depthFormat;
    // A cubemap request wins when both the cubemap and the array bit are set.
    desc.dimension = (flags & kTempCubemap) != 0 ? kTexDimCube : (flags & kTempArray) != 0 ? kTexDim2DArray : kTexDim2D;
    desc.shadowSamplingMode = 2;
    desc.vrUsage = vrUsage;
    // kRTFlagGenerateMips is set here but kRTFlagMipMap is not, so this path does not itself ask
    // for a mip chain.
    desc.flags = kRTFlagFlipWhenRendered | kRTFlagGenerateMips;
    if ((flags & kTempCreateOnDemand) != 0) desc.flags |= kRTFlagCreatedOnDemand;
    if ((flags & kTempDepthSurfaceOption) != 0) desc.flags |= kRTFlagDepthSurfaceOption;
    if ((flags & kTempRandomWrite) != 0) desc.flags |= kRTFlagRandomWrite;
    if (readWrite != 1) desc.flags |= kRTFlagSRGB;
    return GetTempBufferWithDesc(desc);
}

RenderTexture* RenderBufferManager::GetTempBufferWithDesc(RenderTextureDesc& desc)
{
    // Formats outside their tables never reach a texture (scripts pass any number).
    if (desc.colorFormat < 0 || desc.colorFormat >= kRTFormatCount)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return nullptr;
    }
    if (desc.depthFormat < 0 || desc.depthFormat > 2)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return nullptr;
    }
    int32_t format = desc.colorFormat;
    // Without a device hdr is -1, which no colour format that passed the range check can equal.
    const int32_t hdr = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : -1;
    if (format == kRTFormatDefaultHDR)
        format = hdr;
    else if (format == kRTFormatDefault && IsGfxDevice())
        format = GetGfxDevice().GetDefaultRenderTextureFormat();
    // The local format serves only this decision; desc keeps the requested one. The flag has to be
    // settled before the search, because Matches compares it: outside linear colour space,
    // requests with and without sRGB then share the same pooled textures.
    const bool srgb = (desc.flags & kRTFlagSRGB) != 0 && GetActiveColorSpace() == kLinearColorSpace && format != hdr;
    desc.flags = srgb ? (desc.flags | kRTFlagSRGB) : (desc.flags & ~kRTFlagSRGB);
    if (desc.width < 1 || desc.height < 1)
        return nullptr;
    if (desc.dimension == kTexDimCube && (desc.width != desc.height || !IsPowerOfTwo(desc.width)))
        return nullptr;
    if (desc.antiAliasing != 1 && desc.antiAliasing != 2 && desc.antiAliasing != 4 && desc.antiAliasing != 8)
        return nullptr;
    const bool onDemand = (desc.flags & kRTFlagCreatedOnDemand) != 0;

    // Searches from the oldest release on. Nodes whose texture has vanished are skipped here and
    // dropped later by GarbageCollect.
    for (auto node = m_Free.begin(); node != m_Free.end(); ++node)
    {
        RenderTexture* texture = FindTexture(node->instanceID);
        if (texture == nullptr || !Matches(node->desc, desc))
            continue;
        // The description must be copied before the erase, which invalidates node.
        m_Taken[node->instanceID] = node->desc;
        m_Free.erase(node);
        // The previous user may have changed filtering or wrapping, so the sampler settings go
        // back to the pool's own values.
        GLTextureSettings& settings = texture->GetSettings();
        settings = GLTextureSettings();
        settings.m_WrapMode = 1;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        texture->SetCreatedOnDemand(onDemand);
        // Without the on-demand flag the earlier contents are still there, so a caller that needs
        // a known background must clear the texture.
        if (onDemand)
            texture->DiscardContents();
        texture->SetTexelHeightSign(true);
        return texture;
    }

    // Producing fails when the RenderTexture class is not registered (a player built without it):
    // no temporary texture, said once per request, and the pool is left as it was.
    RenderTexture* texture = Object::Produce<RenderTexture>();
    if (texture == nullptr)
    {
        ErrorString("RenderBufferManager: could not create a temporary RenderTexture (the RenderTexture class is not registered)");
        return nullptr;
    }
    ++m_CreatedCount;
    // The description goes in after Reset and before AwakeFromLoad, which clamps it and computes
    // the texel size from it; surfaces come last because the description can't change once they
    // exist.
    texture->Reset();
    texture->SetHideFlags(kTempBufferHideFlags);
    texture->SetName(Format("TempBuffer %d %ix%i", m_CreatedCount, desc.width, desc.height).c_str());
    texture->SetRenderTextureDesc(desc);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (!onDemand)
        texture->Create();
    m_Taken[texture->GetInstanceID()] = desc;
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // A second release of the same texture ends here too, since the first one removed its entry.
    const auto taken = m_Taken.find(texture->GetInstanceID());
    if (taken == m_Taken.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    // Appending with the current frame keeps m_Free ordered by release. The entry is read here, so
    // it is erased only afterwards.
    m_Free.push_back({m_Frame, taken->first, taken->second});
    m_Taken.erase(taken);
}

void RenderBufferManager::GarbageCollect(int32_t framesToKeep)
{
    ++m_Frame;
    for (auto node = m_Free.begin(); node != m_Free.end();)
    {
        // With framesToKeep 15, a texture released at frame 10 has age 15 at frame 25 and stays,
        // then age 16 at frame 26 and is destroyed. With 0, the next call removes it, because
        // m_Frame was advanced first.
        const int32_t age = m_Frame - node->frame;
        if (age > framesToKeep || age < 0)
        {
            Destroy(node->instanceID);
            node = m_Free.erase(node);
        }
        else
            ++node;
    }
}

// Destroys textures that are still handed out as well, so callers must not use their pointers
// after this.
void RenderBufferManager::Cleanup()
{
    for (const FreeNode& node : m_Free)
        Destroy(node.instanceID);
    for (const auto& taken : m_Taken)
        Destroy(taken.first);
    m_Free.clear();
    m_Taken.clear();
}

StereoRenderTexture::~StereoRenderTexture()
{
    if (m_Allocated)
        Release();
}

void StereoRenderTexture::Allocate(const RenderTextureDesc& desc)
{
    if (m_Allocated)
    {
        ErrorString("StereoRenderTexture already allocated.");
        return;
    }
    // Set before the pool is asked, so the pair counts as allocated even if the pool returns null;
    // Release copes with that because ReleaseTempBuffer ignores null.
    m_Allocated = true;
    // Each eye gets its own copy because GetTempBufferWithDesc writes to its argument. The left
    // texture is still taken when the right one is requested, so the two can't be the same.
    RenderTextureDesc left = desc;
    m_Left = GetRenderBufferManager().GetTempBufferWithDesc(left);
    if (desc.vrUsage == 1)
    {
        RenderTextureDesc right = desc;
        m_Right = GetRenderBufferManager().GetTempBufferWithDesc(right);
    }
    else
        m_Right = nullptr;
}

void StereoRenderTexture::Release()
{
    if (!m_Allocated)
    {
        ErrorString("Can't release a temp StereoRenderTexture that is not allocated.");
        return;
    }
    GetRenderBufferManager().ReleaseTempBuffer(m_Left);
    if (m_Right != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(m_Right);
    m_Left = m_Right = nullptr;
    m_Allocated = false;
}
