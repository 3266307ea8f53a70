#pragma once
// RenderTexture: a texture the GPU draws into. It describes the wanted target (size, colour
// format, depth buffer, anti-aliasing, dimension, mips, sRGB, VR flags) and, on Create, asks the
// current device for a colour surface, a resolve surface when anti-aliased without automatic
// resolve, and a depth surface. Creation checks the description against GraphicsCaps, halves
// power-of-two sizes the device cannot hold (never below 4 on a side), picks the sample count and
// decides which surface carries the texture id. While created the description is frozen: every
// setter but SetShadowSamplingMode refuses with its own message until Release.
//
//     RenderTexture* target = Object::Produce<RenderTexture>();
//     target->Reset();
//     target->SetWidth(512);
//     target->SetHeight(512);
//     target->AwakeFromLoad(kDefaultAwakeFromLoad);
//     if (target->Create()) ...               // false with a logged reason
//     target->Release();                      // description kept; Create again later
//
// Engine-wide state: the list of all render textures (ReleaseAll walks it), the map from surfaces
// back to their texture (FindBySurface) and the bytes of all created render textures
// (GetRenderTextureMemory). Main thread only.
//
// Stored form: the named-object part, then "m_Width", "m_Height", "m_AntiAliasing",
// "m_DepthFormat", "m_ColorFormat", "m_MipMap", "m_GenerateMips", "m_SRGB", "m_TextureSettings",
// "m_Dimension", "m_VolumeDepth".
#include <cstdint>

#include "Runtime/Textures/Texture.h"

// Render-texture format codes with a role in creation; 0..25 are valid.
enum RenderTextureFormatCode : int32_t
{
    kRTFormatDepth = 1,
    kRTFormatShadowMap = 3,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatCount = 26,
};

// Bits of the description's flags.
enum RenderTextureFlags : uint32_t
{
    kRTFlagMipMap = 0x1,
    kRTFlagGenerateMips = 0x2,
    kRTFlagSRGB = 0x4,
    kRTFlagEyeTexture = 0x8,
    kRTFlagRandomWrite = 0x10,
    kRTFlagCreatedOnDemand = 0x20,
    kRTFlagDepthSurfaceOption = 0x40,
    kRTFlagFlipWhenRendered = 0x80,
    kRTFlagNoResolveSurface = 0x100,
    kRTFlagKeepDepthTexture = 0x200,
};

// A whole description in one record (the temporary pool keys on it).
struct RenderTextureDesc
{
    int32_t width = 256;
    int32_t height = 256;
    int32_t antiAliasing = 1;
    int32_t volumeDepth = 1;
    int32_t colorFormat = 0;
    int32_t depthFormat = 2;
    int32_t dimension = kTexDim2D;
    int32_t shadowSamplingMode = 2;
    int32_t vrUsage = 0;
    uint32_t flags = kRTFlagGenerateMips | kRTFlagFlipWhenRendered;
};

// A depth format: 1 (depth) or 3 (shadow map).
bool IsDepthRTFormat(int32_t format);

class RenderTexture : public Texture
{
    VEXRA_DECLARE_OBJECT_CLASS(RenderTexture, Texture)
public:
    RenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void MainThreadCleanup() override;
    // Raises sizes to 1, clamps anti-aliasing to 1..8, squares cube maps, clamps wrap for NPOT and
    // depth formats, links into the list and updates texel size and mip count.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int64_t GetRuntimeMemorySize() const override;
    void ApplySettings() override;
    int32_t GetShadowSamplingMode() const override { return m_ShadowSamplingMode; }
    bool IsDepthTexture() const override { return IsDepthRTFormat(m_ColorFormat); }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetImageCount() const override;
    int32_t GetDimension() const override { return m_Dimension; }
    int32_t GetVRUsage() const override { return m_VRUsage; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // True when created (or already created); false with the reason logged against the texture.
    bool Create() { return CreateWithSurfaces(nullptr, nullptr); }
    // As Create, but a given surface is aliased under the texture's id instead of allocated.
    bool CreateWithSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth);
    static RenderTexture* CreateIfNeeded(RenderTexture* texture);
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    // Destroys the surfaces; the description stays, so the texture can be created again.
    void Release();
    void DiscardContents();
    // Discard on the colour and resolve surfaces (colour) and the depth surface (depth); a null
    // texture stands for the back buffer.
    static void DiscardSurfaces(RenderTexture* texture, bool color, bool depth);
    void ResolveAntiAliasedSurface();
    void ResolveInto(RenderTexture* destination);
    // Copies the rectangle (clipped by ClipRectToSize) of the active target into the texture.
    void GrabFromActive(int32_t x, int32_t y, int32_t width, int32_t height);
    void ClipRectToSize(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    void UpdateTexelSizeAndMipCount(bool mips);
    void SetTexelHeightSign(bool upright);
    bool FlipsProjection() const;
    // Makes the back buffer active (when a device exists), then releases every render texture.
    static void ReleaseAll();
    // Hands the colour, depth and resolve surface to the device's restore-expected hook.
    void MarkRestoreExpected();

    // The active target (ActiveRenderTarget.h). SetActive binds the texture (created when needed;
    // null, or one that cannot be created, binds the back buffer) with the mip level kept only for
    // a texture with mips; flags are the kActive... bits. Always true.
    static bool SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                          uint32_t flags);
    // Null colour or depth surfaces stand for the back buffer's; the mip level is limited to the
    // first colour surface's mip chain.
    static bool SetActiveSurfaces(int32_t colorCount, RenderSurfaceHandle const* colors, RenderSurfaceHandle depth,
                                  RenderTexture* const* textures, int32_t mipLevel, int32_t cubeFace,
                                  int32_t depthSlice, uint32_t flags);
    // The render texture whose colour surface is bound at index (else whose depth surface is
    // bound); null for the back buffer or a surface of no render texture.
    static RenderTexture* GetActive(uint32_t index);
    // The back buffer's surfaces were remade (a new size or format of the screen): when the back
    // buffer is the active target (or nothing is bound), it is bound again, so the device's target
    // and the viewport follow the new surfaces; a bound render texture stays bound.
    static void BackBufferChanged();
    static RenderTexture* FindBySurface(const RenderSurfaceBase* surface);
    static int64_t GetRenderTextureMemory();
    // Byte estimate of a description: colour (0 for native depth formats) times slices or faces,
    // a third more with mips, plus one depth buffer.
    static int64_t ComputeMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat,
                                     int32_t depthFormat, int32_t dimension, bool mips);

    // Setters: validate, then (where marked in the source) return on an equal value, then refuse
    // a created texture with their message, then store.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetFormat(int32_t format);
    void SetDepth(int32_t depthFormat);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool srgb);
    void SetAntiAliasing(int32_t samples);
    void SetVolumeDepth(int32_t depth);
    void SetDimension(int32_t dimension);
    void SetVRUsage(int32_t usage);
    void SetIsEyeTexture(bool eye);
    void SetAllocateWithVRDevice(bool vr);
    void SetShadowSamplingMode(int32_t mode);
    // The temporary pool's deferred-creation mark; allowed while created.
    void SetCreatedOnDemand(bool onDemand) { SetFlag(kRTFlagCreatedOnDemand, onDemand); }
    // Copies the fields, then runs the setters so their validation messages are logged; a value
    // outside the tables' ranges is kept out of creation (Create refuses it).
    void SetRenderTextureDesc(const RenderTextureDesc& desc);
    RenderTextureDesc GetRenderTextureDesc() const;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetAntiAliasing() const { return m_AntiAliasing; }
    int32_t GetVolumeDepth() const { return m_VolumeDepth; }
    int32_t GetColorFormat() const { return m_ColorFormat; }
    int32_t GetDepthFormat() const { return m_DepthFormat; }
    uint32_t GetFlags() const { return m_Flags; }
    bool GetMipMap() const { return (m_Flags & kRTFlagMipMap) != 0; }
    bool GetSRGBReadWrite() const { return (m_Flags & kRTFlagSRGB) != 0; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    bool GetBindDepthAsTexture() const { return m_BindDepthAsTexture; }
    RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceHandle GetResolvedSurface() const { return m_ResolvedSurface; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool RefuseWhenCreated(const char* what);
    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    void ReleaseSurfaces();
    void Link();
    void Unlink();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = kTexDim2D;
    int32_t m_ShadowSamplingMode = 2;
    int32_t m_VRUsage = 0;
    uint32_t m_Flags = kRTFlagGenerateMips | kRTFlagFlipWhenRendered;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceHandle m_ColorSurface = nullptr;
    RenderSurfaceHandle m_ResolvedSurface = nullptr;
    RenderSurfaceHandle m_DepthSurface = nullptr;
    int64_t m_MemorySize = 0;
    RenderTexture* m_Previous = nullptr;
    RenderTexture* m_Next = nullptr;
    bool m_Linked = false;
    bool m_BindDepthAsTexture = false;
    bool m_AllocateWithVRDevice = false;
};
