/*
 * Allocates the render textures a VR device's eyes are drawn into and picks the set each frame
 * uses. Configure and SetDescription only store values; CreateTextures turns them into a ring of
 * sets, plus one intermediate set when the device cannot take the requested layout or asks for
 * one. SelectFrameSet then points m_Current at what cameras draw into and, with the intermediate
 * set, m_DeviceSet at the ring entry that receives the copy. The graphics back end reports
 * surfaces through CreateEyeTextureSurface, which matches them to ring textures by ID.
 * DestroyTextures has to run before CreateTextures is called again.
 */
#include "Runtime/VR/EyeTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VREyeSurfaceHooks.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr uint32_t kEyeTextureHideFlags = 61;
constexpr int32_t kVRUsageOneEye = 1;
constexpr int32_t kVRUsageTwoEyes = 2;
}  // namespace

int32_t MapVRDepthFormat(int32_t deviceCode)
{
    static const int32_t kDepthFormats[] = {2, 2, 1, 0};
    if (deviceCode >= 0 && deviceCode < 4)
        return kDepthFormats[deviceCode];
    ReportMessage("The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit depth buffer.", 0, "", 0,
                  kLogModeError, 0);
    return 2;
}

int32_t VRRoundToInt(float value)
{
    // The negated comparison also catches NaN, which fails every comparison and so gives 0. Large
    // positive values saturate to INT32_MAX and large negative ones give 0, because casting an
    // out-of-range float to int is undefined.
    if (!(std::fabs(value) < 2.0e9f))
        return value > 0.0f ? INT32_MAX : 0;
    // The cast truncates toward zero, so negatives are first lowered by almost 1: 2.5 becomes 3.0
    // and gives 3, while -2.7 becomes about -3.2 and gives -3.
    return static_cast<int32_t>(value >= 0.0f ? value + 0.5f : value - 0.99999994f + 0.5f);
}

EyeTextureManager::~EyeTextureManager()
{
    DestroyTextures();
}

void EyeTextureManager::Configure(int32_t layout, bool srgb, int32_t antiAliasing)
{
    m_RequestedLayout = layout;
    m_SRGB = srgb;
    m_AntiAliasing = std::max(antiAliasing, 1);
}

void EyeTextureManager::SetDescription(const VRDeviceState& state)
{
    m_SupportedLayouts = state.supportedLayouts;
    m_Width = state.eyeTextureWidth;
    m_Height = state.eyeTextureHeight;
    // A negative count would turn into a huge size when CreateTextures casts it to size_t for the
    // ring.
    m_Count = std::max(state.eyeTextureCount, 0);
    m_ColorFormat = state.eyeTextureColorFormat;
    m_DepthCode = state.eyeTextureDepthFormat;
    m_Flags = state.eyeTextureFlags;
}

int32_t EyeTextureManager::GetEffectiveLayout() const
{
    if (m_SupportedLayouts == 0)
        return 0;
    if ((m_RequestedLayout & m_SupportedLayouts) != 0)
        return m_RequestedLayout & m_SupportedLayouts;
    // With no overlap, separate textures are preferred; otherwise the whole supported mask is
    // returned, which may hold several bits, and CreateSet settles on one of them.
    return (m_SupportedLayouts & kVREyeLayoutSeparate) != 0 ? kVREyeLayoutSeparate : m_SupportedLayouts;
}

int32_t EyeTextureManager::GetWidth(int32_t layout, float scale) const
{
    // Held in 64 bits so that doubling a width saturated at INT32_MAX cannot overflow before the
    // final clamp.
    int64_t width = VRRoundToInt(static_cast<float>(m_Width) * scale);
    if ((layout & kVREyeLayoutDoubleWide) != 0)
    {
        width *= 2;
        // Rounds the doubled width, not the per-eye one, up to a multiple of 128: 1000 per eye
        // gives 2000, then (2000 + 127) / 128 = 16, so 2048.
        if ((m_Flags & kVREyeFlagNoWidthAlignment) == 0)
            width = (width + 127) / 128 * 128;
    }
    return static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

int32_t EyeTextureManager::GetHeight(float scale) const
{
    return VRRoundToInt(static_cast<float>(m_Height) * scale);
}

int64_t EyeTextureManager::EstimateMemory(float scale) const
{
    // Before a frame set is selected, the first ring set stands in for the current one.
    const EyeTextureSet* set = m_Current != nullptr ? m_Current : (m_Ring.empty() ? nullptr : &m_Ring[0]);
    const RenderTexture* first = set != nullptr ? set->textures[0] : nullptr;
    if (first == nullptr)
        return 0;
    // Truncates where GetWidth rounds, and leaves out the 128 alignment: a width of 1001 at scale
    // 0.5 counts as 500 here but 501 there. Working in double lets the limit check below run
    // before anything is narrowed to int.
    const double scaledWidth = std::trunc(static_cast<double>(m_Width) * scale);
    const double scaledHeight = std::trunc(static_cast<double>(m_Height) * scale);
    // A size the device cannot hold cannot be allocated, whatever the byte count would be.
    const double limit = static_cast<double>(std::max(GetGraphicsCaps().maxRenderTextureSize, 1));
    const double widthFactor = set->layout == kVREyeLayoutDoubleWide ? 2.0 : 1.0;
    if (scaledWidth < 1.0 || scaledHeight < 1.0 || scaledWidth * widthFactor > limit || scaledHeight > limit)
        return 0;
    const int32_t width = static_cast<int32_t>(scaledWidth * widthFactor);
    return RenderTexture::ComputeMemorySize(width, static_cast<int32_t>(scaledHeight), first->GetVolumeDepth(),
                                            first->GetColorFormat(), first->GetDepthFormat(),
                                            first->GetDimension(), first->GetMipMap()) *
           m_AntiAliasing;
}

// Fills in the whole description before AwakeFromLoad and Create. The slot is overwritten without
// deleting what it held, so it must be empty on entry; on failure the half-made texture is deleted
// and the slot is null again.
RenderTexture* EyeTextureManager::CreateEyeTexture(RenderTexture*& slot, const char* name, int32_t layout,
                                                   bool throughDevice, int32_t antiAliasing)
{
    slot = nullptr;
    RenderTexture* texture = Object::Produce<RenderTexture>();
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    RenderTextureDesc desc;
    desc.width = GetWidth(layout, m_Scale);
    desc.height = GetHeight(m_Scale);
    desc.colorFormat = m_ColorFormat;
    // With an intermediate set the ring textures only receive the finished image, so they carry no
    // depth buffer; the intermediate texture has it instead.
    desc.depthFormat = throughDevice && m_Intermediate ? 0 : GetDepthFormat();
    desc.antiAliasing = antiAliasing;
    desc.vrUsage = layout == kVREyeLayoutSeparate ? kVRUsageOneEye : kVRUsageTwoEyes;
    desc.flags = (m_Flags & kVREyeFlagNoDeviceSurfaces) != 0 ? 0u : static_cast<uint32_t>(kRTFlagFlipWhenRendered);
    if (m_SRGB)
        desc.flags |= kRTFlagSRGB;
    if (layout == kVREyeLayoutArray)
    {
        desc.dimension = kTexDim2DArray;
        desc.volumeDepth = 2;
    }
    texture->SetRenderTextureDesc(desc);
    texture->SetHideFlags(kEyeTextureHideFlags);
    texture->SetIsEyeTexture(true);
    texture->SetAllocateWithVRDevice(throughDevice);
    texture->SetName(name);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Has to happen before Create: CreateEyeTextureSurface searches the ring's slots for the
    // texture ID, and would not find a texture stored only afterwards.
    slot = texture;
    // The checks run left to right, so Create is not attempted for an empty texture or one larger
    // than the device's limit.
    if (texture->GetRuntimeMemorySize() == 0 || desc.width > GetGraphicsCaps().maxRenderTextureSize ||
        desc.height > GetGraphicsCaps().maxRenderTextureSize || !texture->Create())
    {
        texture->MainThreadCleanup();
        Object::Delete(texture);
        slot = nullptr;
        return nullptr;
    }
    return texture;
}

// When several layout bits are set, separate wins over double-wide, and double-wide over array. A
// false return can leave the left eye's texture in the set; DestroySet releases it later.
bool EyeTextureManager::CreateSet(EyeTextureSet& set, int32_t layout, bool throughDevice, int32_t antiAliasing,
                                  int32_t index)
{
    char name[96];
    if ((layout & kVREyeLayoutSeparate) != 0)
    {
        set.layout = kVREyeLayoutSeparate;
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            std::snprintf(name, sizeof(name), "RTEyeTexture%s%d", eye == 0 ? "Left" : "Right", index);
            CreateEyeTexture(set.textures[eye], name, kVREyeLayoutSeparate, throughDevice, antiAliasing);
            if (set.textures[eye] == nullptr)
                return false;
        }
        return true;
    }
    if ((layout & kVREyeLayoutDoubleWide) != 0)
    {
        set.layout = kVREyeLayoutDoubleWide;
        std::snprintf(name, sizeof(name), "RTEyeTextureDoubleWide%d", index);
    }
    else if ((layout & kVREyeLayoutArray) != 0)
    {
        set.layout = kVREyeLayoutArray;
        std::snprintf(name, sizeof(name), "RTEyeTextureArray%d", index);
    }
    else
    {
        // No layout bit means there is nothing to allocate, which counts as success.
        set.layout = 0;
        return true;
    }
    return CreateEyeTexture(set.textures[0], name, set.layout, throughDevice, antiAliasing) != nullptr;
}

// Any previous sets must already be destroyed, because resize keeps existing entries and
// CreateEyeTexture would drop their pointers. After a failure, the textures already made stay
// until DestroyTextures or the destructor runs.
bool EyeTextureManager::CreateTextures(float scale)
{
    m_Scale = std::clamp(scale, 0.01f, 10.0f);
    const int32_t effective = GetEffectiveLayout();
    // For example, an array request on a device that supports only separate textures gives ring
    // sets of two textures each, and cameras draw into one intermediate array.
    m_Intermediate = effective != m_RequestedLayout || (m_Flags & kVREyeFlagIntermediate) != 0;
    m_Ring.resize(static_cast<size_t>(m_Count));
    // Both pointers may refer to ring entries, which resize can move.
    m_Current = nullptr;
    m_DeviceSet = nullptr;
    bool created = true;
    // Multisampling belongs to the textures cameras draw into, so with an intermediate set the
    // ring stays at one sample.
    const int32_t ringAntiAliasing = m_Intermediate ? 1 : m_AntiAliasing;
    const int32_t ringLayout = m_Intermediate ? effective : m_RequestedLayout;
    for (int32_t i = 0; i < m_Count && created; ++i)
        created = CreateSet(m_Ring[static_cast<size_t>(i)], ringLayout, true, ringAntiAliasing, i);
    if (created && m_Intermediate)
        created = CreateSet(m_IntermediateSet, m_RequestedLayout, false, m_AntiAliasing, 0);
    SelectFrameSet(0);
    return created;
}

void EyeTextureManager::DestroySet(EyeTextureSet& set)
{
    for (RenderTexture*& texture : set.textures)
    {
        if (texture == nullptr)
            continue;
        texture->MainThreadCleanup();
        Object::Delete(texture);
        texture = nullptr;
    }
    // Cleared only after both textures are gone, so a DestroyEyeTextureSurface call arriving
    // during their cleanup still finds its entry.
    set.surfaces[0] = set.surfaces[1] = nullptr;
    set.layout = 0;
}

bool EyeTextureManager::DestroyTextures()
{
    bool any = false;
    for (EyeTextureSet& set : m_Ring)
    {
        any = any || set.textures[0] != nullptr || set.textures[1] != nullptr;
        DestroySet(set);
    }
    any = any || m_IntermediateSet.textures[0] != nullptr || m_IntermediateSet.textures[1] != nullptr;
    DestroySet(m_IntermediateSet);
    m_Ring.clear();
    m_Current = nullptr;
    m_DeviceSet = nullptr;
    return any;
}

void EyeTextureManager::SelectFrameSet(int32_t frameIndex)
{
    if (m_Ring.empty())
        return;
    const int32_t n = static_cast<int32_t>(m_Ring.size());
    // Adding n before the second modulo keeps negative indices in range: with n = 3, index -1
    // gives (-1 + 3) % 3 = 2.
    EyeTextureSet* set = &m_Ring[static_cast<size_t>(((frameIndex % n) + n) % n)];
    if (m_Intermediate)
    {
        m_Current = &m_IntermediateSet;
        m_DeviceSet = set;
    }
    else
        m_Current = set;
}

int32_t EyeTextureManager::GetCurrentSetIndex() const
{
    // The subtraction below is valid only for a pointer into m_Ring; with an intermediate set
    // m_Current points outside it, so m_DeviceSet is used.
    const EyeTextureSet* set = m_Intermediate ? m_DeviceSet : m_Current;
    if (set == nullptr || m_Ring.empty())
        return -1;
    return static_cast<int32_t>(set - m_Ring.data());
}

RenderTexture* EyeTextureManager::GetEyeTexture(int32_t eye) const
{
    if (m_Current == nullptr)
        return nullptr;
    if (m_Current->layout == kVREyeLayoutSeparate)
        return m_Current->textures[eye == 1 ? 1 : 0];
    return m_Current->textures[0];
}

// Only ring sets are searched, since the intermediate set is not allocated through the device. The
// surface is recorded before the callback is asked, and stays recorded even if the callback is
// absent or refuses.
bool EyeTextureManager::CreateEyeTextureSurface(const VRDeviceState& state, const RenderSurfaceBase* surface,
                                                const VREyeSurfaceSize& size, bool flag, bool* outNotIntermediate,
                                                uint32_t* outNativeTexture)
{
    if (surface == nullptr || surface->textureID == 0)
        return false;
    for (size_t index = 0; index < m_Ring.size(); ++index)
    {
        EyeTextureSet& set = m_Ring[index];
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            if (set.textures[eye] == nullptr || set.textures[eye]->GetTextureID() != surface->textureID)
                continue;
            set.surfaces[eye] = surface;
            if (outNotIntermediate != nullptr)
                *outNotIntermediate = !m_Intermediate;
            if (state.createEyeSurface == nullptr)
                return false;
            return state.createEyeSurface(eye, static_cast<int32_t>(index), outNativeTexture, GetEffectiveLayout(),
                                          &size, flag);
        }
    }
    return false;
}

bool EyeTextureManager::DestroyEyeTextureSurface(const VRDeviceState& state, const RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return false;
    for (size_t index = 0; index < m_Ring.size(); ++index)
        for (int32_t eye = 0; eye < 2; ++eye)
            if (m_Ring[index].surfaces[eye] == surface)
            {
                // Forgotten before the callback runs, so a second call for the same surface finds
                // no match and returns false.
                m_Ring[index].surfaces[eye] = nullptr;
                return state.destroyEyeSurface != nullptr &&
                       state.destroyEyeSurface(eye, static_cast<int32_t>(index));
            }
    return false;
}
