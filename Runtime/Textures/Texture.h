#pragma once
// Texture: the abstract base of every texture asset a shader can sample. It owns the sampler
// settings, the device texture id (a fresh one from the device for every texture, freed by the
// main-thread clean-up), the colour-space and lightmap-format tags, the texel size, the mip count
// and where streamed image data lies; and the process-wide texture policies: the anisotropy
// limits and mode, and the master texture limit (top mip levels dropped at upload).
//
//     texture->SetFilterMode(2);                 // re-applied on the device when it changed
//     Texture::SetAnisotropicMode(2);            // forced: every filtered texture gets 9..16
//     Texture::SetMasterTextureLimit(1, true);   // re-uploads reloadable textures at half size
//     Texture* owner = Texture::FindTextureByID(id);
//
// Main thread only, except the id counter (atomic, the device's). Subclasses register themselves
// in the texture-object map (TextureObjectMap.h) when they upload and leave it at clean-up.
//
// Stored form: the named-object part only ("m_Name"); subclasses add their fields.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Textures/GLTextureSettings.h"

struct AsyncUploadCommand;

// Texture dimensions: a stored 1 uploads as 2.
enum TextureDimension : int32_t
{
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDim2DArray = 5,
    kTexDimCubeArray = 6,
};

// Anisotropic filtering modes.
enum AnisotropicMode : int32_t
{
    kAnisoDisabled = 0,
    kAnisoPerTexture = 1,
    kAnisoForced = 2,
};

// The device settings a texture's sampler settings come to (Texture::ApplySettings): filtering
// and wrap as given, a 2D texture of non-power-of-two size clamped unless the device has full
// non-power-of-two support, anisotropy within the global limits, and the shadow sampling mode
// (0 compares depths, 1 reads raw depth, 2 leaves the device's setting).
void ApplyTextureSettings(const GLTextureSettings& settings, TextureID texture, int32_t dimension, bool hasMips,
                          int32_t colorSpace, int32_t shadowSamplingMode, bool isNPOT);
// The anisotropy level the limits give a texture's settings.
int32_t GetAnisoLevel(const GLTextureSettings& settings);
// A rectangle of a read or copy clipped to what exists: a negative origin moves to 0 and shortens
// the side by as much; then each side is cut to its limit.
inline void ClipRectOrigin(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t maxWidth,
                           int32_t maxHeight)
{
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = width < maxWidth ? width : maxWidth;
    height = height < maxHeight ? height : maxHeight;
}

class Texture : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(Texture, NamedObject)
public:
    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override;

    bool HasPersistentData() const override { return true; }
    void MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;
    // Also names the device texture when the name changes and a device texture id exists.
    void SetName(const char* name) override;

    virtual void ApplySettings();
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int32_t GetGLWidth() const { return GetDataWidth(); }
    virtual int32_t GetGLHeight() const { return GetDataHeight(); }
    virtual void GetTexelSize(float& x, float& y) const
    {
        x = m_TexelSizeX;
        y = m_TexelSizeY;
    }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int32_t CountMipmaps() const { return m_MipCount; }
    virtual int32_t GetShadowSamplingMode() const { return 2; }
    virtual bool IsDepthTexture() const { return false; }
    virtual bool IsNPOTUsable() const { return false; }
    virtual bool CanReload() const { return true; }
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual int32_t GetDataDepth() const { return 1; }
    virtual int32_t GetImageCount() const { return 1; }
    virtual int32_t GetDimension() const = 0;
    virtual int32_t GetVRUsage() const { return 0; }
    virtual bool GetIsReadable() const { return true; }
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;
    // The class part of a streamed upload's command (sizes, format, dimension, mip chain); false
    // for classes without streamed uploads.
    virtual bool FillAsyncUploadCommand(AsyncUploadCommand& command) const
    {
        (void)command;
        return false;
    }

    TextureID GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    int32_t GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int32_t GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int32_t GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    int32_t GetLightmapFormat() const { return m_LightmapFormat; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }

    void SetFilterMode(int32_t mode);
    void SetWrapMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetLightmapFormat(int32_t format);
    void SetStoredColorSpace(int32_t space);
    void SetStoredColorSpaceNoApply(int32_t space) { m_ColorSpace = space; }
    void SetStreamData(const StreamingInfo& info) { m_StreamData = info; }

    // The colour space handed to the device: the stored one when the project renders in linear
    // space, else 0.
    int32_t GetActiveTextureColorSpace() const;
    // flags with the upload's sRGB bit when the active colour space is 1.
    uint32_t WithColorSpaceUploadFlag(uint32_t flags) const
    {
        return UploadFlagsForColorSpace(flags, GetActiveTextureColorSpace());
    }

    // Streamed image data ("m_StreamData") is uploaded asynchronously (AsyncUploadManager.h):
    // queued here (false, with the error against the texture, when the stored region cannot
    // hold the image data or no upload manager runs), waited for by CompleteStreamedUpload.
    bool QueueStreamedUpload();
    void CompleteStreamedUpload();
    bool IsStreamedUploadPending() const;

    // The texture registered under a device texture id; null when none is.
    static Texture* FindTextureByID(TextureID texture);

    // Drops that many top mip levels at upload; when it changed and reloadTextures, every
    // reloadable texture is unloaded and uploaded again.
    static void SetMasterTextureLimit(int32_t limit, bool reloadTextures);
    static int32_t GetMasterTextureLimit();
    // Unloads and/or uploads every texture (the device lost and regained its resources).
    static void ReloadAll(bool unload, bool load, bool forceUnloadAll);
    // Mode 0: level 1 for all; 1: the texture's own level within 1..16; 2: 9..16. Re-applies the
    // settings of every texture when the mode changed (or force).
    static void SetAnisotropicMode(int32_t mode, bool force = false);
    static int32_t GetAnisotropicMode();
    // Stores both; a minimum below 1 or a maximum above 16 is reported and kept.
    static void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum);
    static void GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum);
    // The policies back to their start-up values (tests).
    static void ResetGlobalState();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
    StreamingInfo m_StreamData;
    AsyncUploadCommand* m_UploadCommand = nullptr;
    uint32_t m_UploadSequence = 0;
    uint32_t m_UploadManagerGeneration = 0;
};
