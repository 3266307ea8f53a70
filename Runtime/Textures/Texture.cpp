/*
 * Turns a texture's stored sampler settings into device state and keeps the process-wide
 * anisotropy and mip-limit policies that influence it. Setters and policy changes end in
 * ApplySettings, which combines the settings with the current limits, size and colour space before
 * passing them to the device. Streamed pixels take another path: a command is filled by the base
 * and the subclass, checked against the stored region and queued, and the texture remembers
 * command, sequence and manager generation so that it can wait for it later. Clean-up finishes
 * that upload before it gives up the texture id.
 */
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/PowerOfTwo.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/TextureObjectMap.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_BELOW(Texture, NamedObject::GetClassTypeStatic())
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Texture)

namespace
{
// With this minimum a texture asking for level 2 is raised to 9, while one asking for 12 keeps 12.
constexpr int32_t kForcedMinAniso = 9;
constexpr int32_t kForcedMaxAniso = 16;

// GetAnisoLevel reads these limits whenever settings are applied, so a change reaches a texture
// only at its next ApplySettings.
constinit int32_t gUserMinAniso = 1;
constinit int32_t gUserMaxAniso = 16;
constinit int32_t gAnisoMode = kAnisoPerTexture;
constinit int32_t gMasterTextureLimit = 0;

template <class Function>
void ForEveryTexture(Function&& function, bool sorted)
{
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(Texture::GetClassTypeStatic(), objects, sorted);
    for (Object* object : objects)
        function(*static_cast<Texture*>(object));
}

// The unload comes first, so that with both flags set the old device texture is gone before the
// new upload starts.
void Reupload(Texture& texture, bool unload, bool load, bool forceUnloadAll)
{
    if (unload)
        texture.UnloadFromGfxDevice(forceUnloadAll);
    if (load)
        texture.UploadToGfxDevice();
}
}  // namespace

// Filter mode 0 or a stored level of 0 gives 1 even in forced mode, because this test comes before
// the minimum. With limits 9 and 16, level 3 gives 9, 12 stays 12 and 20 gives 16.
int32_t GetAnisoLevel(const GLTextureSettings& settings)
{
    if (settings.m_FilterMode == 0 || settings.m_Aniso == 0)
        return 1;
    if (settings.m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    return std::min(settings.m_Aniso, gUserMaxAniso);
}

void ApplyTextureSettings(const GLTextureSettings& settings, TextureID texture, int32_t dimension, bool hasMips,
                          int32_t colorSpace, int32_t shadowSamplingMode, bool isNPOT)
{
    if (!IsGfxDevice() || texture == 0)
        return;
    // The override changes a local copy only, so the stored wrap mode survives for devices that
    // need no clamping.
    int32_t wrap = settings.m_WrapMode;
    if (isNPOT && GetGraphicsCaps().npotSupport < 2 && dimension == kTexDim2D)
        wrap = 1;
    GfxTextureSettings device;
    device.filterMode = settings.m_FilterMode;
    device.wrapU = device.wrapV = device.wrapW = wrap;
    device.anisotropy = GetAnisoLevel(settings);
    device.mipBias = settings.m_MipBias;
    device.hasMipMaps = hasMips;
    // Mode 2 is passed as -1; 0 and 1 go through unchanged.
    device.compareMode = shadowSamplingMode == 2 ? -1 : shadowSamplingMode;
    // Linear-space textures stored in gamma are decoded when sampled; everything else is read raw.
    device.sRGBDecode = colorSpace == 1 ? 1 : 0;
    GetGfxDevice().SetTextureParams(texture, dimension, device);
}

// The id exists from construction on, before there is any upload. Without a device it comes from a
// counter, so map lookups still have a nonzero key.
Texture::Texture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_TexID = IsGfxDevice() ? GetRealGfxDevice().CreateTextureID() : NextTextureIDFromCounter();
}

Texture::~Texture() = default;

void Texture::MainThreadCleanup()
{
    // An upload still in flight would create a device texture under a freed id.
    CompleteStreamedUpload();
    // A zero id marks a texture already cleaned up, which makes a second call harmless.
    if (m_TexID == 0)
        return;
    // The entry is removed only while it still names this object; another texture registered under
    // the id keeps its entry.
    if (TextureObjectMap::Find(m_TexID) == this)
        TextureObjectMap::Remove(m_TexID);
    // Global shader values must not keep naming an id the device may hand out again.
    if (ShaderPropertySheet* global = GetGlobalShaderProperties())
        global->ClearTextureReferences(m_TexID);
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_TexID);
    m_TexID = 0;
}

// Brings filter and wrap into the ranges the code handles: a stored filter of 7 becomes 2, a wrap
// of -1 becomes 0. Anisotropy is left alone, since GetAnisoLevel limits it on use.
void Texture::CheckConsistency()
{
    m_TextureSettings.m_FilterMode = std::clamp(m_TextureSettings.m_FilterMode, 0, 2);
    m_TextureSettings.m_WrapMode = std::clamp(m_TextureSettings.m_WrapMode, 0, 1);
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    // The comparison has to run before the base call, which replaces the name GetName returns.
    if (m_TexID != 0 && std::strcmp(name, GetName()) != 0 && IsGfxDevice())
        GetGfxDevice().SetTextureName(m_TexID, name);
    Super::SetName(name);
}

int32_t Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    // The virtual GL size is tested here, which in a subclass can differ from the size of the
    // stored data.
    const bool isNPOT = !IsPowerOfTwo(GetGLWidth()) || !IsPowerOfTwo(GetGLHeight());
    ApplyTextureSettings(m_TextureSettings, m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(),
                         GetShadowSamplingMode(), isNPOT);
}

// An equal value returns early, so repeated assignments cause no device call. The field is written
// first because ApplySettings reads it.
#define VEXRA_TEXTURE_SETTER(Name, field)  \
    void Texture::Name(int32_t value)      \
    {                                      \
        if (field == value)                \
            return;                        \
        field = value;                     \
        ApplySettings();                   \
    }
VEXRA_TEXTURE_SETTER(SetFilterMode, m_TextureSettings.m_FilterMode)
VEXRA_TEXTURE_SETTER(SetWrapMode, m_TextureSettings.m_WrapMode)
VEXRA_TEXTURE_SETTER(SetAnisoLevel, m_TextureSettings.m_Aniso)
VEXRA_TEXTURE_SETTER(SetLightmapFormat, m_LightmapFormat)
VEXRA_TEXTURE_SETTER(SetStoredColorSpace, m_ColorSpace)
#undef VEXRA_TEXTURE_SETTER

bool Texture::QueueStreamedUpload()
{
    // A texture without a stream path or id fails quietly; only a path that no manager can serve
    // is reported.
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (m_StreamData.path.empty() || m_TexID == 0)
        return false;
    if (manager == nullptr)
    {
        ErrorStringObject(Format("Texture '%s' has streamed data but no upload manager runs", GetName()).c_str(),
                          GetInstanceID());
        return false;
    }
    // One command is tracked per texture, so an earlier one must finish before its pointer is
    // overwritten below.
    CompleteStreamedUpload();
    using namespace AsyncUploadFlags;
    // From here on a command is held: each failing branch gives it back with ReturnCommand, and
    // success hands it to the queue.
    AsyncUploadCommand* command = manager->AcquireCommand();
    command->textureID = m_TexID;
    command->name = GetName();
    command->dataWidth = GetDataWidth();
    command->dataHeight = GetDataHeight();
    command->mipBias = m_TextureSettings.m_MipBias;
    // Values are clamped before packing so that they cannot spill into neighbouring bit fields.
    // This is a plain assignment and must stay ahead of FillAsyncUploadCommand, where the subclass
    // adds its own bits.
    command->flags = Pack(static_cast<uint32_t>(std::clamp(m_TextureSettings.m_Aniso, 0, 63)), kAnisoShift, kAnisoBits) |
                     Pack(static_cast<uint32_t>(std::clamp(m_TextureSettings.m_FilterMode, 0, 2)), kFilterShift, kFilterBits) |
                     Pack(static_cast<uint32_t>(std::clamp(m_TextureSettings.m_WrapMode, 0, 1)), kWrapShift, kWrapBits) |
                     Pack(static_cast<uint32_t>(GetActiveTextureColorSpace() & 3), kColorSpaceShift, kColorSpaceBits);
    command->texture = this;
    command->fileOffset = m_StreamData.offset;
    FileSystem* fileSystem = GetFileSystem();
    command->path = fileSystem != nullptr ? fileSystem->ResolvePath(m_StreamData.path) : m_StreamData.path;
    // The region must hold every image: a shorter one would upload bytes past what was read.
    if (!FillAsyncUploadCommand(*command) || command->BytesToRead() == 0 ||
        command->BytesToRead() > static_cast<uint64_t>(m_StreamData.size))
    {
        ErrorStringObject(Format("Texture '%s' has streamed data (%u bytes at %u in '%s') that does not hold its "
                                 "image data (%llu bytes)",
                                 GetName(), m_StreamData.size, m_StreamData.offset, m_StreamData.path.c_str(),
                                 static_cast<unsigned long long>(command->BytesToRead()))
                              .c_str(),
                          GetInstanceID());
        manager->ReturnCommand(command);
        return false;
    }
    // A file that cannot hold the region fails now, before its bytes get staging memory: a damaged
    // file could otherwise claim gigabytes of staging for a read that must fail.
    if (fileSystem != nullptr && command->fileOffset + command->BytesToRead() > GetFileLength(command->path))
    {
        PrintConsole("async texture load: failed to load %s from %s\n", command->name.c_str(), command->path.c_str());
        manager->ReturnCommand(command);
        return false;
    }
    // Command, sequence and generation belong together: IsCommandDone needs the first two, and the
    // third tells whether the pointer may still be used.
    m_UploadSequence = manager->QueueCommand(command);
    m_UploadCommand = command;
    m_UploadManagerGeneration = GetAsyncUploadManagerGeneration();
    TextureObjectMap::Set(m_TexID, this);
    return true;
}

// Does nothing when no command is tracked. Otherwise it waits if the command is unfinished and a
// device exists, and forgets the pointer in every case.
void Texture::CompleteStreamedUpload()
{
    if (m_UploadCommand == nullptr)
        return;
    // The command went with the manager that made it.
    if (m_UploadManagerGeneration != GetAsyncUploadManagerGeneration())
    {
        m_UploadCommand = nullptr;
        return;
    }
    if (!AsyncUploadManager::IsCommandDone(m_UploadCommand, m_UploadSequence) && IsGfxDevice())
        GetGfxDevice().SyncAsyncResourceUpload(m_TexID, m_UploadCommand, m_UploadSequence, GetAsyncUploadBufferSize());
    m_UploadCommand = nullptr;
}

bool Texture::IsStreamedUploadPending() const
{
    // The order of the tests matters: the generation is compared before the command pointer is
    // passed on.
    return m_UploadCommand != nullptr && m_UploadManagerGeneration == GetAsyncUploadManagerGeneration() &&
           !AsyncUploadManager::IsCommandDone(m_UploadCommand, m_UploadSequence);
}

Texture* Texture::FindTextureByID(TextureID texture)
{
    return TextureObjectMap::Find(texture);
}

void Texture::SetMasterTextureLimit(int32_t limit, bool reloadTextures)
{
    if (limit == gMasterTextureLimit)
        return;
    // The limit is stored before the loop because the uploads started there read it. Textures that
    // cannot reload keep the levels they were uploaded with.
    gMasterTextureLimit = limit;
    if (!reloadTextures)
        return;
    ForEveryTexture(
        [](Texture& texture) {
            if (texture.CanReload())
                Reupload(texture, true, true, false);
        },
        false);
}

int32_t Texture::GetMasterTextureLimit()
{
    return gMasterTextureLimit;
}

// Unlike SetMasterTextureLimit this does not ask CanReload; the subclass decides in its own unload
// and upload methods.
void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    ForEveryTexture([&](Texture& texture) { Reupload(texture, unload, load, forceUnloadAll); }, true);
}

void Texture::SetAnisotropicMode(int32_t mode, bool force)
{
    if (mode == gAnisoMode && !force)
        return;
    // The limits are set before the loop, since ApplySettings reads them. A mode other than
    // disabled or forced gets 1 to 16, and force re-applies an unchanged mode.
    gAnisoMode = mode;
    if (mode == kAnisoDisabled)
        SetGlobalAnisoLimits(1, 1);
    else if (mode == kAnisoForced)
        SetGlobalAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else
        SetGlobalAnisoLimits(1, 16);
    ForEveryTexture([](Texture& texture) { texture.ApplySettings(); }, false);
}

int32_t Texture::GetAnisotropicMode()
{
    return gAnisoMode;
}

// Does not touch existing textures; SetAnisotropicMode does that after calling it.
void Texture::SetGlobalAnisoLimits(int32_t minimum, int32_t maximum)
{
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum)
{
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}

// Restores the values only, without re-applying settings or reloading textures.
void Texture::ResetGlobalState()
{
    gUserMinAniso = 1;
    gUserMaxAniso = 16;
    gAnisoMode = kAnisoPerTexture;
    gMasterTextureLimit = 0;
}
