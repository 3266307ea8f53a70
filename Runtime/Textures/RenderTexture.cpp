/*
 * Manages the device surfaces behind a render texture: colour, depth and, where samples are
 * resolved in a separate step, a single-sampled resolve surface. Setters or SetRenderTextureDesc
 * fill in a description first; CreateWithSurfaces checks it against the device's capabilities,
 * adjusts it and makes the surfaces, and ReleaseSurfaces gives them back. Awakened textures sit in
 * a global linked list that ReleaseAll walks, and a map leads from a colour or depth surface back
 * to its texture. A running byte total follows creation and release.
 */
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <unordered_map>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/PowerOfTwo.h"
#include "Runtime/Textures/TextureObjectMap.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_BELOW(RenderTexture, Texture::GetClassTypeStatic())
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(RenderTexture)

namespace
{
// Bytes per pixel by colour format, and of the depth buffer by depth format.
constexpr int32_t kColorBytes[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8,
                                                 4, 4, 2, 1, 16, 8, 4, 4, 4, 4, 4, 8, 2};
// Indexed by depth format: 0 is no depth buffer, 1 is 16 bits, 2 takes four bytes per pixel.
constexpr int32_t kDepthBytes[3] = {0, 2, 4};
constexpr int32_t kMaxDepthFormat = 2;

// Colour surface flags.
constexpr uint32_t kColorMips = 0x2, kColorSRGB = 0x4, kColorRandomWrite = 0x10, kColorNoTexture = 0x40,
                   kColorGenerateMips = 0x80, kColorVRUsage = 0x200, kColorVRDevice = 0x400;
// Depth surface flags.
constexpr uint32_t kDepthShadowMap = 0x8, kDepthOption = 0x20, kDepthNoTexture = 0x40, kDepthVRUsage = 0x200,
                   kDepthNone = 0x1000;

// Head of the list threaded through m_Previous and m_Next. Link inserts at the front, so the most
// recently linked texture comes first.
constinit RenderTexture* gFirst = nullptr;
// Sum of the m_MemorySize values of created textures. CreateWithSurfaces adds and ReleaseSurfaces
// subtracts the same stored number, so the two stay in step.
constinit int64_t gRenderTextureMemory = 0;

// Built on first use, which avoids depending on the order of static initialization. Resolve
// surfaces are not entered, so looking one up finds nothing.
std::unordered_map<const RenderSurfaceBase*, RenderTexture*>& SurfaceMap()
{
    static std::unordered_map<const RenderSurfaceBase*, RenderTexture*> map(32);
    return map;
}

// The samples to create with: the requested count (1..8), halved while above 3 and not in both
// masks (bit n: n samples); the last count when both masks have it, else one sample.
int32_t PickSampleCount(int32_t requested, uint32_t colorMask, uint32_t depthMask)
{
    if (requested < 2)
        return 1;
    const auto both = [&](int32_t n) { return (colorMask & depthMask & (1u << n)) != 0; };
    // With 8 requested, a colour mask of 0x12 (1 and 4 samples) and a depth mask of 0x16 (1, 2 and
    // 4), 8 fails and 4 is returned. If the colour mask were 0x2, the loop would stop at 2, which
    // fails as well, and the result would be 1.
    int32_t n = requested;
    while (n > 3 && !both(n))
        n /= 2;
    return both(n) ? n : std::max(n / 2, 1);
}

// Mips as the device allows them on render textures of the dimension.
bool DeviceAllowsMips(int32_t dimension)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasMipMappedRenderTextures && !(dimension == kTexDim3D && caps.noMipsOn3DRenderTextures);
}

// A non-null record is not enough: the device may return one that carries the failure flag.
bool SurfaceMade(RenderSurfaceHandle surface)
{
    return surface != nullptr && (surface->flags & kSurfaceCreationFailed) == 0;
}
}  // namespace

bool IsDepthRTFormat(int32_t format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_TextureSettings.m_WrapMode = 1;
    // A second texture id is reserved up front for the depth buffer, and is put to use only when
    // m_BindDepthAsTexture is set. Without a device the id comes from a plain counter, so there is
    // nothing to give back to a device.
    m_SecondaryTexID = IsGfxDevice() ? GetRealGfxDevice().CreateTextureID() : NextTextureIDFromCounter();
}

RenderTexture::~RenderTexture()
{
    if (IsGfxDevice() && m_SecondaryTexID != 0)
        GetRealGfxDevice().FreeTextureID(m_SecondaryTexID);
}

// Surfaces go first, while the object is still whole, then the list entry and the id mapping. The
// base class cleanup runs last.
void RenderTexture::MainThreadCleanup()
{
    Release();
    Unlink();
    // The entry is removed only if it still points at this texture, so a mapping held by another
    // object survives.
    if (m_SecondaryTexID != 0 && TextureObjectMap::Find(m_SecondaryTexID) == this)
        TextureObjectMap::Remove(m_SecondaryTexID);
    Super::MainThreadCleanup();
}

void RenderTexture::Link()
{
    // Awaking can happen more than once; unlinking first keeps the texture from being inserted
    // twice, which would corrupt the list.
    Unlink();
    m_Next = gFirst;
    if (gFirst != nullptr)
        gFirst->m_Previous = this;
    gFirst = this;
    m_Linked = true;
}

void RenderTexture::Unlink()
{
    if (!m_Linked)
        return;
    // No predecessor means this texture is the head, so the head moves on to the next one.
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        gFirst = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored sizes may be zero or negative. Raising them to 1 keeps the texel size division in
    // UpdateTexelSizeAndMipCount defined.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    // Depth formats carry no mips. The flag is cleared before the mip count is computed at the
    // end, so the count comes out as 1.
    if (IsDepthRTFormat(m_ColorFormat))
        SetFlag(kRTFlagMipMap, false);
    // Cube faces are square, so the width decides. This comes before the power-of-two test, which
    // then sees the final height.
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    // Wrap mode 0 is kept only for power-of-two sizes; otherwise it becomes 1, the constructor's
    // value.
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    Link();
    UpdateTexelSizeAndMipCount(GetMipMap());
}

// Slices for volume and array textures, six faces for a cube, otherwise one.
int32_t RenderTexture::GetImageCount() const
{
    if (m_Dimension == kTexDim3D || m_Dimension == kTexDim2DArray || m_Dimension == kTexDimCubeArray)
        return m_VolumeDepth;
    return m_Dimension == kTexDimCube ? 6 : 1;
}

// An estimate from the description alone, without asking the device. A 256x256 texture with a
// 4-byte colour format, depth format 2 and mips gives 262144 for colour, 87381 for its mips and
// 262144 for depth, 611669 bytes in all.
int64_t RenderTexture::ComputeMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                         int32_t depthFormat, int32_t dimension, bool mips)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Widened to 64 bits before multiplying, so large sizes don't overflow; negative sizes count
    // as zero.
    const int64_t pixels = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0);
    int64_t bytes = colorFormat >= 0 && colorFormat < kRTFormatCount ? kColorBytes[colorFormat] : 0;
    // With native depth or shadow map support the pixels live in the depth buffer, so counting
    // colour bytes too would count them twice.
    if ((colorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
        (colorFormat == kRTFormatShadowMap && caps.hasNativeShadowMap))
        bytes = 0;
    int64_t color = pixels * bytes;
    if (dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray)
        color *= std::max(volumeDepth, 1);
    else if (dimension == kTexDimCube)
        color *= 6;
    // Each mip level has a quarter of the pixels of the one above, and 1/4 + 1/16 + ... approaches
    // 1/3.
    if (mips && caps.hasMipMappedRenderTextures)
        color += color / 3;
    const int64_t depthBytes = depthFormat >= 0 && depthFormat <= kMaxDepthFormat ? kDepthBytes[depthFormat] : 0;
    // Depth is added for a single slice and without mips, whatever the dimension.
    return color + pixels * depthBytes;
}

int64_t RenderTexture::GetRuntimeMemorySize() const
{
    // Scales by the requested sample count, which can be higher than the count the device settled
    // on in CreateWithSurfaces.
    return ComputeMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension,
                             GetMipMap()) *
           m_AntiAliasing;
}

// Takes the mip choice as an argument because the flag is only a wish: CreateWithSurfaces passes
// what it really made. Texel sizes come out positive here, so a sign set earlier by
// SetTexelHeightSign is lost.
void RenderTexture::UpdateTexelSizeAndMipCount(bool mips)
{
    m_MipCount = 1;
    if (m_Width == 0 || m_Height == 0)
        return;
    m_TexelSizeX = 1.0f / static_cast<float>(m_Width);
    m_TexelSizeY = 1.0f / static_cast<float>(m_Height);
    if (mips)
        m_MipCount = CalculateMipMapCount(static_cast<uint32_t>(m_Width), static_cast<uint32_t>(m_Height), 1);
}

void RenderTexture::ApplySettings()
{
    // Depth data and eye textures are sampled without anisotropic filtering. The change is written
    // into m_TextureSettings itself, so it lasts beyond this call.
    if (IsDepthRTFormat(m_ColorFormat) || m_BindDepthAsTexture || (m_Flags & kRTFlagEyeTexture) != 0)
        m_TextureSettings.m_Aniso = 0;
    const bool isNPOT = !IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height);
    const int32_t colorSpace = GetActiveTextureColorSpace();
    ApplyTextureSettings(m_TextureSettings, m_TexID, m_Dimension, HasMipMap(), colorSpace, m_ShadowSamplingMode,
                         isNPOT);
    // The depth buffer has its own id in this case and needs the same sampler settings as the
    // colour texture.
    if (m_BindDepthAsTexture)
        ApplyTextureSettings(m_TextureSettings, m_SecondaryTexID, m_Dimension, HasMipMap(), colorSpace,
                             m_ShadowSamplingMode, isNPOT);
}

// Makes the surfaces, or aliases of the ones passed in, and returns whether the texture is usable.
// The checks come first, so a refusal there leaves no surface to free, though the size may already
// have been reduced. Calling it on a created texture succeeds without doing anything.
bool RenderTexture::CreateWithSurfaces(RenderSurfaceHandle existingColor, RenderSurfaceHandle existingDepth)
{
    if (IsCreated())
        return true;
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t context = GetInstanceID();
    // Logs against this object and returns false, so a check can refuse in one statement.
    auto fail = [&](const core::string& message) {
        ErrorStringObject(message.c_str(), context);
        return false;
    };
    if (m_Width < 1 || m_Height < 1)
        return fail("RenderTexture.Create failed: width & height must be larger than 0");
    const auto npot = [&] { return !IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height); };
    if (m_Dimension == kTexDimCube && (npot() || m_Width != m_Height))
        return fail("RenderTexture.Create failed: cube maps must be power of two and width must match height");
    // Values a description may carry past the setters' validation are kept out of the tables.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount)
        return fail(Format("RenderTexture.Create failed: format unsupported - %d.", m_ColorFormat));
    if (m_DepthFormat < 0 || m_DepthFormat > kMaxDepthFormat)
        return fail("RenderTexture.Create failed: invalid depth buffer format.");
    if (m_Dimension < kTexDim2D || m_Dimension > kTexDimCubeArray)
        return fail("RenderTexture.Create failed: invalid dimension.");
    if (!device.IsRenderTargetSizeSupported(m_Width, m_Height))
    {
        if (npot())
            return fail("RenderTexture.Create failed: requested size is too large.");
        // The loop below never goes under 4 pixels, so with a limit of 3 or less it might never
        // reach an accepted size.
        if (caps.maxRenderTextureSize <= 3)
            return fail(Format("RenderTexture.Create failed: maxRenderTextureSize(%d) is too small",
                               caps.maxRenderTextureSize));
        // Halves both sides together, which keeps the aspect ratio until a side reaches 4. If the
        // device takes at most 4096, a request for 8192x2048 becomes 4096x1024. The smaller size
        // is written to the members and remains after release.
        do
        {
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        } while (!device.IsRenderTargetSizeSupported(m_Width, m_Height));
    }
    // Indexing by m_ColorFormat relies on the range check above.
    if (!caps.supportsRenderTextureFormat[m_ColorFormat])
        return fail(Format("RenderTexture.Create failed: format unsupported - %d.", m_ColorFormat));
    const bool randomWrite = (m_Flags & kRTFlagRandomWrite) != 0;
    if (randomWrite && !caps.supportsRandomWriteFormat[m_ColorFormat])
        return fail(Format("RenderTexture.Create failed: format unsupported for random writes - %d.", m_ColorFormat));
    if (npot() && caps.npotRenderTextureSupport == 0)
        return fail("RenderTexture.Create failed: non-power-of-two sizes not supported.");
    if (m_Dimension == kTexDimCube && (!caps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
        return fail("RenderTexture.Create failed: cubemap not supported.");
    // A volume texture can be filled by rendering or by random writes, so either ability is
    // enough.
    if (m_Dimension == kTexDim3D && (!caps.supports3DTextures || (!caps.hasRenderTo3DTexture && !randomWrite)))
        return fail("RenderTexture.Create failed: volume texture not supported.");
    if (m_Dimension == kTexDim2DArray && !caps.supports2DArrayTextures)
        return fail("RenderTexture.Create failed: 2DArray textures are not supported.");
    if (m_Dimension == kTexDimCubeArray && !caps.hasCubeArrayTextures)
        return fail("RenderTexture.Create failed: CubeArray textures are not supported.");

    // True when the texture's content is the depth buffer itself. The colour surface is then a
    // placeholder and the main texture id goes to the depth surface.
    const bool depthLike = (m_ColorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
                           (m_ColorFormat == kRTFormatShadowMap && caps.hasNativeShadowMap);
    if (depthLike && m_DepthFormat == 0)
    {
        WarningStringObject("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                            "Changing to a 16 bit depth buffer.",
                            context);
        m_DepthFormat = 1;
    }
    // Support level 0 was refused above for sizes that are not powers of two; level 2 is needed
    // for them to have mips, and anything between gives the texture without mips.
    bool mips = GetMipMap() && DeviceAllowsMips(m_Dimension) && (!npot() || caps.npotRenderTextureSupport == 2);
    int32_t format = m_ColorFormat;
    if (format == kRTFormatDefaultHDR)
        format = device.GetDefaultHDRRenderTextureFormat();
    else if (format == kRTFormatDefault)
        format = device.GetDefaultRenderTextureFormat();

    // Samples both the format to create and the depth buffer support (format and depth format
    // are in their tables' ranges: checked above).
    int32_t samples = 1;
    // Multisampling applies to 2D textures, and to 2D arrays where the device has it. Other
    // dimensions stay at one sample whatever was requested.
    if (caps.hasMultiSampleRenderTextures &&
        (m_Dimension == kTexDim2D || (m_Dimension == kTexDim2DArray && caps.hasMultiSample2DArray)))
    {
        // Devices may support different sample counts for the sRGB variant of a format, hence the
        // separate table.
        const uint32_t* colorMasks =
            GetSRGBReadWrite() ? caps.renderTextureSampleCountsSRGB : caps.renderTextureSampleCounts;
        const uint32_t colorMask = format >= 0 && format < kRTFormatCount ? colorMasks[format] : 0;
        samples = PickSampleCount(std::clamp(m_AntiAliasing, 1, 8), colorMask, caps.depthSampleCounts[m_DepthFormat]);
    }
    const bool antiAliased = samples >= 2;
    // With automatic resolve the multisampled colour surface can be sampled directly. Otherwise a
    // separate resolve surface is needed, and that one receives the texture id.
    const bool autoResolve =
        antiAliased && (m_Dimension == kTexDim2DArray ? caps.hasMultiSample2DArray : caps.hasAutoResolveMultiSample);
    // Multisampled surfaces are made without mips, whatever the flag says.
    if (antiAliased)
        mips = false;

    const TextureID id = m_TexID;
    // Zero means the surface can't be bound as a texture. The branches below decide which surface
    // receives the main id, the one materials sample.
    TextureID colorID = 0, resolveID = 0, depthID = 0;
    if (depthLike)
    {
        // A multisampled depth texture gets the id only when kRTFlagKeepDepthTexture asks for it.
        depthID = antiAliased && (m_Flags & kRTFlagKeepDepthTexture) == 0 ? 0 : id;
        m_BindDepthAsTexture = false;
    }
    else
    {
        if (autoResolve || !antiAliased)
            colorID = id;
        else
            resolveID = id;
        // The depth buffer becomes a texture of its own where the device can sample depth with its
        // stencil: single-sampled 2D targets, and 2D arrays also when resolved automatically for VR.
        m_BindDepthAsTexture =
            m_DepthFormat != 0 && caps.hasStencilInDepthTexture &&
            ((m_Dimension == kTexDim2D && !antiAliased) ||
             (m_Dimension == kTexDim2DArray && (!antiAliased || (autoResolve && m_VRUsage != 0))));
        depthID = m_BindDepthAsTexture ? m_SecondaryTexID : 0;
    }
    uint32_t colorFlags = 0;
    if (mips) colorFlags |= kColorMips;
    if (GetSRGBReadWrite()) colorFlags |= kColorSRGB;
    if (randomWrite) colorFlags |= kColorRandomWrite;
    if ((m_Flags & kRTFlagGenerateMips) != 0) colorFlags |= kColorGenerateMips;
    if (depthLike || (colorID == 0 && !antiAliased)) colorFlags |= kColorNoTexture;
    if (m_AllocateWithVRDevice) colorFlags |= kColorVRDevice;
    if (m_VRUsage != 0) colorFlags |= kColorVRUsage;

    // The surface record's own flags keep kSurfaceCreationFailed for the device's answer, so the
    // request's "no texture" bit (the same value) travels in the creation flags only.
    const uint32_t colorRecordFlags = colorFlags & ~kSurfaceCreationFailed;
    m_ColorSurface = existingColor != nullptr
                         ? device.CreateRenderSurfaceAlias(colorID, existingColor)
                         : device.CreateRenderColorSurface(colorID, m_Width, m_Height, m_VolumeDepth, samples,
                                                           m_Dimension, format, colorFlags, colorRecordFlags);
    // Needed when the device doesn't resolve by itself, unless the caller opted out by flag. It
    // has one sample and the id that shaders read.
    if (antiAliased && !autoResolve && (m_Flags & kRTFlagNoResolveSurface) == 0)
        m_ResolvedSurface = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, m_VolumeDepth, 1,
                                                            m_Dimension, format, colorFlags, colorRecordFlags);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
    {
        // Shadow maps start from sampling mode 0, whatever the description said;
        // SetShadowSamplingMode can change it once the texture exists.
        depthFlags |= kDepthShadowMap;
        m_ShadowSamplingMode = 0;
    }
    if ((m_Flags & kRTFlagDepthSurfaceOption) != 0) depthFlags |= kDepthOption;
    // Even without a depth buffer a depth surface is requested and marked as empty, because the
    // check below treats a missing depth surface as failure.
    if (m_DepthFormat == 0)
        depthFlags |= kDepthNone | (depthID == 0 ? kDepthNoTexture : 0);
    // An aliased depth surface doesn't get this flag, since its storage was already made
    // elsewhere.
    if (existingDepth == nullptr && m_VRUsage != 0) depthFlags |= kDepthVRUsage;
    const uint32_t depthRecordFlags = depthFlags & ~kSurfaceCreationFailed;
    m_DepthSurface = existingDepth != nullptr
                         ? device.CreateRenderSurfaceAlias(depthID, existingDepth)
                         : device.CreateRenderDepthSurface(depthID, m_Width, m_Height, m_VolumeDepth, samples,
                                                           m_Dimension, m_DepthFormat, depthFlags, depthRecordFlags);
    // A surface record the device marked as failed counts as missing, so nothing draws into it.
    const bool resolveFailed = m_ResolvedSurface != nullptr && !SurfaceMade(m_ResolvedSurface);
    if (!SurfaceMade(m_ColorSurface) || !SurfaceMade(m_DepthSurface) || resolveFailed)
    {
        ErrorStringObject("RenderTexture.Create failed", context);
        // Some of the surfaces may have been made, so they are destroyed here. The memory total
        // was not raised yet, which is why registration waits until after this point.
        ReleaseSurfaces();
        return false;
    }
    m_MemorySize = GetRuntimeMemorySize();
    gRenderTextureMemory += m_MemorySize;
    // From here on the texture can be found by its ids and by its surfaces.
    TextureObjectMap::Set(id, this);
    if (m_BindDepthAsTexture)
        TextureObjectMap::Set(m_SecondaryTexID, this);
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    SurfaceMap()[m_ColorSurface] = this;
    SurfaceMap()[m_DepthSurface] = this;
    SetStoredColorSpaceNoApply(GetSRGBReadWrite() ? 1 : 0);
    // Uses the final size and the mips really made: an antialiased texture reports one mip level
    // even if its flag asks for more.
    UpdateTexelSizeAndMipCount(mips);
    ApplySettings();
    return true;
}

// Lets a caller chain on the result: null stands for both no texture and a failed creation.
RenderTexture* RenderTexture::CreateIfNeeded(RenderTexture* texture)
{
    return texture != nullptr && texture->Create() ? texture : nullptr;
}

// Undoes the registration and destroys whichever surfaces exist, so it serves both Release and a
// creation that failed halfway. Erasing a null key or one not in the map does nothing.
void RenderTexture::ReleaseSurfaces()
{
    SurfaceMap().erase(m_ColorSurface);
    SurfaceMap().erase(m_DepthSurface);
    gRenderTextureMemory -= m_MemorySize;
    // Zeroed so that a second call subtracts nothing from the total.
    m_MemorySize = 0;
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (RenderSurfaceHandle* surface : {&m_ColorSurface, &m_ResolvedSurface, &m_DepthSurface})
    {
        if (*surface != nullptr)
            device.DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

void RenderTexture::Release()
{
    if (!IsCreated())
        return;
    // The device must stop rendering into this texture before its surfaces are destroyed.
    if (GetActive(0) == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr, 0, -1, 0, 0);
    }
    ReleaseSurfaces();
}

void RenderTexture::MarkRestoreExpected()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (RenderSurfaceHandle surface : {m_ColorSurface, m_DepthSurface, m_ResolvedSurface})
        if (surface != nullptr)
            device.SetSurfaceLoadActionBase(surface);
}

void RenderTexture::DiscardContents()
{
    if (IsCreated())
        DiscardSurfaces(this, true, true);
}

// Tells the device that the contents are no longer needed; the surfaces stay. A null texture
// stands for the back buffer.
void RenderTexture::DiscardSurfaces(RenderTexture* texture, bool color, bool depth)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (texture == nullptr)
    {
        if (color)
            device.DiscardContents(device.GetBackBufferColorSurface());
        if (depth)
            device.DiscardContents(device.GetBackBufferDepthSurface());
        return;
    }
    if (!texture->IsCreated())
        return;
    if (color)
    {
        if (texture->m_ColorSurface != nullptr)
            device.DiscardContents(texture->m_ColorSurface);
        // Antialiased colour may exist twice, as samples and as the resolved copy, and both go.
        if (texture->m_ResolvedSurface != nullptr)
            device.DiscardContents(texture->m_ResolvedSurface);
    }
    if (depth && texture->m_DepthSurface != nullptr)
        device.DiscardContents(texture->m_DepthSurface);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // Does nothing when there is no separate resolve surface, as with one sample, automatic
    // resolve or kRTFlagNoResolveSurface.
    if (m_ResolvedSurface != nullptr && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolvedSurface);
}

void RenderTexture::ResolveInto(RenderTexture* destination)
{
    // The destination is not created on demand: without a colour surface of its own, nothing is
    // copied.
    if (destination != nullptr && destination->m_ColorSurface != nullptr && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, destination->m_ColorSurface);
}

void RenderTexture::ClipRectToSize(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    ClipRectOrigin(x, y, width, height, m_Width, m_Height);
}

void RenderTexture::GrabFromActive(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The result isn't tested here; a failed creation shows as a null target below and ends the
    // call.
    Create();
    RenderSurfaceHandle target = m_AntiAliasing > 1 ? m_ResolvedSurface : m_ColorSurface;
    if (target == nullptr || !IsGfxDevice())
        return;
    ClipRectToSize(x, y, width, height);
    GetGfxDevice().GrabIntoRenderTexture(target, m_DepthSurface, x, y, width, height);
}

void RenderTexture::SetTexelHeightSign(bool upright)
{
    if (GetGraphicsCaps().usesOpenGLTextureOrigin)
        return;
    // The sign of m_TexelSizeY records the orientation and its magnitude stays one over the
    // height. Starting from the magnitude makes repeated calls harmless: for 256 rows the value is
    // 0.00390625 or -0.00390625, however often this is called.
    const float magnitude = m_TexelSizeY < 0 ? -m_TexelSizeY : m_TexelSizeY;
    m_TexelSizeY = upright ? magnitude : -magnitude;
}

bool RenderTexture::FlipsProjection() const
{
    return (m_Flags & kRTFlagFlipWhenRendered) != 0 && !GetGraphicsCaps().usesOpenGLTextureOrigin;
}

void RenderTexture::ReleaseAll()
{
    // Deactivating once beforehand spares the error that Release reports for an active texture.
    if (IsGfxDevice())
        SetActive(nullptr, 0, -1, 0, 0);
    // Release doesn't unlink, so m_Next stays valid during the walk, and the textures can be
    // created again later.
    for (RenderTexture* texture = gFirst; texture != nullptr; texture = texture->m_Next)
        texture->Release();
}

RenderTexture* RenderTexture::FindBySurface(const RenderSurfaceBase* surface)
{
    const auto found = SurfaceMap().find(surface);
    return found != SurfaceMap().end() ? found->second : nullptr;
}

int64_t RenderTexture::GetRenderTextureMemory()
{
    return gRenderTextureMemory;
}

// Returns true, with an error, when the change must be refused. Several setters test for an
// unchanged value first, so repeating the current value on a created texture passes silently
// there.
bool RenderTexture::RefuseWhenCreated(const char* what)
{
    if (!IsCreated())
        return false;
    ErrorStringObject(Format("Setting %s of already created render texture is not supported!", what).c_str(),
                      GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int32_t width)
{
    if (RefuseWhenCreated("width"))
        return;
    m_Width = width;
    // Keeps the texel size and mip count in step with the description before any surface exists.
    UpdateTexelSizeAndMipCount(GetMipMap());
}

void RenderTexture::SetHeight(int32_t height)
{
    if (RefuseWhenCreated("height"))
        return;
    m_Height = height;
    UpdateTexelSizeAndMipCount(GetMipMap());
}

void RenderTexture::SetFormat(int32_t format)
{
    // The default format is replaced by the device's concrete one at once. kRTFormatDefaultHDR is
    // stored as it is and resolved in CreateWithSurfaces.
    if (format == kRTFormatDefault && IsGfxDevice())
        format = GetGfxDevice().GetDefaultRenderTextureFormat();
    if (format < 0 || format >= kRTFormatCount)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("color format"))
        return;
    m_ColorFormat = format;
    if (IsDepthRTFormat(format) || (m_Flags & kRTFlagEyeTexture) != 0)
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepth(int32_t depthFormat)
{
    // The unsigned cast folds both range tests into one: -1 becomes 4294967295 and is refused.
    if (static_cast<uint32_t>(depthFormat) > kMaxDepthFormat)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    if (depthFormat == m_DepthFormat || RefuseWhenCreated("depth format"))
        return;
    m_DepthFormat = depthFormat;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhenCreated("mipmap mode"))
        return;
    // The flag depends on the current dimension, so the dimension has to be set before this is
    // called.
    SetFlag(kRTFlagMipMap, mipMap && DeviceAllowsMips(m_Dimension));
    UpdateTexelSizeAndMipCount(GetMipMap());
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == ((m_Flags & kRTFlagGenerateMips) != 0) || RefuseWhenCreated("mipmap generation"))
        return;
    SetFlag(kRTFlagGenerateMips, generate);
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    // As in the pool, sRGB holds only in linear colour space and not for the device's HDR format.
    // The colour format must therefore be set first.
    const int32_t hdr = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : -1;
    const bool effective = srgb && GetActiveColorSpace() == kLinearColorSpace && m_ColorFormat != hdr;
    if (effective == GetSRGBReadWrite() || RefuseWhenCreated("sRGB mode"))
        return;
    SetFlag(kRTFlagSRGB, effective);
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (samples == m_AntiAliasing || RefuseWhenCreated("anti-aliasing"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int32_t depth)
{
    if (depth == m_VolumeDepth || RefuseWhenCreated("volume depth"))
        return;
    m_VolumeDepth = depth;
}

void RenderTexture::SetDimension(int32_t dimension)
{
    if (dimension < kTexDim2D || dimension > kTexDimCubeArray)
    {
        ErrorStringObject(Format("Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, "
                                 "CubeArray are supported)",
                                 dimension)
                              .c_str(),
                          GetInstanceID());
        return;
    }
    if (dimension == m_Dimension || RefuseWhenCreated("dimension"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetVRUsage(int32_t usage)
{
    if (usage == m_VRUsage || RefuseWhenCreated("VR usage"))
        return;
    m_VRUsage = usage;
}

void RenderTexture::SetIsEyeTexture(bool eye)
{
    if (eye == ((m_Flags & kRTFlagEyeTexture) != 0) || RefuseWhenCreated("eye texture"))
        return;
    SetFlag(kRTFlagEyeTexture, eye);
}

void RenderTexture::SetAllocateWithVRDevice(bool vr)
{
    if (vr == m_AllocateWithVRDevice || RefuseWhenCreated("allocate with VR device"))
        return;
    m_AllocateWithVRDevice = vr;
}

void RenderTexture::SetShadowSamplingMode(int32_t mode)
{
    // Other formats ignore the mode. It is a sampler setting, so unlike the rest of the
    // description it may change while surfaces exist.
    if (m_ColorFormat != kRTFormatShadowMap || mode == m_ShadowSamplingMode)
        return;
    m_ShadowSamplingMode = mode;
    ApplySettings();
}

// Copies the whole description first and then runs the setters for their side effects, such as
// resolving the default format, dropping unsupported mips or sRGB, and computing texel sizes.
void RenderTexture::SetRenderTextureDesc(const RenderTextureDesc& desc)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting render texture desc of already created render texture is not supported!",
                          GetInstanceID());
        return;
    }
    // Having the fields in place early lets setters that depend on others, like SetMipMap on the
    // dimension, see the new values. A value its setter reports as invalid is already stored,
    // which is why CreateWithSurfaces checks the ranges again.
    m_VRUsage = desc.vrUsage;
    m_Flags = desc.flags;
    m_ColorFormat = desc.colorFormat;
    m_DepthFormat = desc.depthFormat;
    m_Dimension = desc.dimension;
    m_ShadowSamplingMode = desc.shadowSamplingMode;
    m_Width = desc.width;
    m_Height = desc.height;
    m_AntiAliasing = desc.antiAliasing;
    m_VolumeDepth = desc.volumeDepth;
    SetWidth(desc.width);
    SetHeight(desc.height);
    SetFormat(desc.colorFormat);
    SetDepth(desc.depthFormat);
    SetMipMap((desc.flags & kRTFlagMipMap) != 0);
    SetSRGBReadWrite((desc.flags & kRTFlagSRGB) != 0);
    SetFlag(kRTFlagKeepDepthTexture, (desc.flags & kRTFlagKeepDepthTexture) != 0);
    SetAntiAliasing(desc.antiAliasing);
    SetDimension(desc.dimension);
}

// Reports the current state, which can differ from the description given: the default format is
// already resolved and the size may have been reduced at creation.
RenderTextureDesc RenderTexture::GetRenderTextureDesc() const
{
    return {m_Width, m_Height, m_AntiAliasing, m_VolumeDepth, m_ColorFormat, m_DepthFormat,
            m_Dimension, m_ShadowSamplingMode, m_VRUsage, m_Flags};
}

// The order of these calls is the stored layout, so reordering them breaks existing data. VR
// usage, the shadow sampling mode and the remaining flags are not transferred here.
template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    // Three bits of m_Flags are stored as separate bools. They are copied out first and written
    // back only when reading.
    bool mipMap = GetMipMap(), generateMips = (m_Flags & kRTFlagGenerateMips) != 0, srgb = GetSRGBReadWrite();
    transfer.Transfer(mipMap, "m_MipMap");
    transfer.Transfer(generateMips, "m_GenerateMips");
    transfer.Transfer(srgb, "m_SRGB");
    // Three bools leave the stream off a four-byte boundary, so it is padded before the settings.
    transfer.Align();
    if (transfer.IsReading())
    {
        SetFlag(kRTFlagMipMap, mipMap);
        SetFlag(kRTFlagGenerateMips, generateMips);
        SetFlag(kRTFlagSRGB, srgb);
    }
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_Dimension, "m_Dimension");
    transfer.Transfer(m_VolumeDepth, "m_VolumeDepth");
}
