/*
 * Gives each system its rectangle inside atlas textures that are shared between systems, and moves
 * finished pixels to the graphics device. The scene mapping tells which atlas a system lies in and
 * at what offset; from that a record with its textures is made on first use and a pointer into the
 * texture's CPU pixels is handed out. Commits then mark the record's textures dirty, and a
 * separate pass uploads the dirty ones. The record's use count ties this together: acquiring an
 * output raises it, destroying a system lowers it, and the textures are deleted only when it has
 * reached zero.
 */
#include "Runtime/GI/Enlighten/GIAtlasTextures.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GI/GISystemTextures.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/EnlightenSceneMapping.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Id 0 stands for no texture; an id whose object is gone or is of another type also gives null.
Texture2D* TextureOf(int32_t id) { return id ? dynamic_cast<Texture2D*>(Object::IDToPointer(id)) : nullptr; }

// A non-null atlas implies a non-null system, because the atlas is looked up only through the
// system.
struct SystemPlace
{
    const EnlightenSystemInformation* system;
    const EnlightenSystemAtlasInformation* atlas;
};

SystemPlace Find(const EnlightenSceneMapping& mapping, const Hash128& guid)
{
    const EnlightenSystemInformation* system = mapping.FindSystem(guid);
    return {system, system ? mapping.GetSystemAtlas(*system) : nullptr};
}

// Texture i of the record, built when missing (type 3 irradiance, 4 directionality and copy).
Texture2D* EnsureTexture(AtlasTextureRecord& record, int32_t index, int32_t atlasSize)
{
    // Looked up by id on each call, so a texture destroyed elsewhere is built anew here.
    if (Texture2D* texture = TextureOf(record.textures[index]))
        return texture;
    Texture2D* texture = BuildSystemTexture(atlasSize, atlasSize, index == 0 ? kGITextureIrradiance : kGITextureDirectionality);
    // A failed build stores 0, so the next call tries again.
    record.textures[index] = texture ? texture->GetInstanceID() : 0;
    record.dirty[index] = 1;
    record.valid[index] = 0;
    return texture;
}

uint8_t* Pixels(Texture2D& texture)
{
    // Unshare before taking the pointer, so that it points into the data the texture holds
    // afterwards.
    texture.UnshareTextureData();
    SharedTextureData* data = texture.GetCPUData();
    return data ? data->GetData() : nullptr;
}
}  // namespace

AtlasedSystem::~AtlasedSystem()
{
    // Two uses are given back because a system acquires output 0 and output 1, each counting one.
    // Two systems in one atlas raise the count to 4, and their destructors bring it to 0.
    if (m_Record)
        m_Record->inUse.fetch_sub(2, std::memory_order_acq_rel);
}

bool AtlasedSystem::UpdateOutputTextures()
{
    Enlighten::SolutionSpace* space = GetSolutionSpace();
    if (space == nullptr || !space->AnyOutputPending())
        return false;
    // Commit first: the validity flags read below describe the state after it.
    const bool written = space->CommitOutputs();
    if (m_Record)
        for (int output = 0; output < 2; ++output)
        {
            m_Record->dirty[output] = 1;
            m_Record->valid[output] = space->IsOutputValid(output) ? 1 : 0;
        }
    return written;
}

int32_t GetAtlasRowPitch(const EnlightenSceneMapping& mapping, const Hash128& systemGuid, int32_t output)
{
    const SystemPlace place = Find(mapping, systemGuid);
    if (!place.atlas)
        return 0;
    const int32_t format = output == 0 ? GetGIIrradianceFormat() : kTexFormatRGBA32;
    // The pitch spans the whole atlas, not the system's rectangle: an RGBA32 atlas 512 wide gives
    // 2048 bytes.
    return place.atlas->atlasSize * GetBytesPerPixel(format);
}

void* AcquireAtlasOutput(AtlasRecordMap& atlases, const EnlightenSceneMapping& mapping, AtlasedSystem& system,
                         int32_t output, const Geo::GeoRGBXTexture* rgbx)
{
    const Geo::GeoGuid guid = system.GetGuid();
    const SystemPlace place = Find(mapping, Hash128(guid.A, guid.B));
    if (!place.system || !place.atlas)
    {
        system.SetRecord(nullptr);
        return nullptr;
    }
    const int32_t size = place.atlas->atlasSize;
    const int32_t x = place.system->atlasOffsetX, y = place.system->atlasOffsetY;
    // The mapping is stored data: a rectangle outside the atlas would send the kit past the pixels.
    if (size <= 0 || x < 0 || y < 0 || int64_t(x) + system.OutputWidth() > size || int64_t(y) + system.OutputHeight() > size)
    {
        system.SetRecord(nullptr);
        return nullptr;
    }
    // A reference to the map's slot: an atlas seen for the first time gets a null entry, filled
    // just below.
    AtlasTextureRecord*& slot = atlases[place.atlas->atlasHash];
    if (!slot)
    {
        slot = new AtlasTextureRecord();
        slot->inUse.store(1);
        slot->creation.store(1);
        slot->creation.fetch_sub(1);
    }
    else
    {
        slot->inUse.fetch_add(1);
    }
    AtlasTextureRecord& record = *slot;
    system.SetRecord(&record);
    Texture2D* texture = EnsureTexture(record, output, size);
    if (!texture)
        return nullptr;
    if (output == 1 && rgbx)
    {
        Texture2D* copy = EnsureTexture(record, 2, size);
        uint8_t* pixels = copy ? Pixels(*copy) : nullptr;
        // The check above used the system's output size, not this texture's, so the copy is
        // clipped to the atlas separately.
        const int32_t w = std::min(rgbx->GetWidth(), size - x), h = std::min(rgbx->GetHeight(), size - y);
        if (pixels)
        {
            for (int32_t row = 0; row < h; ++row)
                std::memcpy(pixels + (size_t(y + row) * size + x) * 4, rgbx->GetTexels() + size_t(row) * rgbx->GetWidth() * 4,
                            size_t(w) * 4);
            record.dirty[2] = 1;
            record.valid[2] = 1;
        }
    }
    uint8_t* pixels = Pixels(*texture);
    if (!pixels)
        return nullptr;
    const int32_t texel = GetBytesPerPixel(texture->GetTextureFormat());
    return pixels + size_t(y) * size * texel + size_t(x) * texel;
}

void ReleaseAtlasTextureRecord(AtlasTextureRecord* record)
{
    if (!record)
        return;
    if (record->inUse.load() > 0)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
    }
    else
    {
        for (int32_t id : record->textures)
            if (Texture2D* texture = TextureOf(id))
            {
                texture->MainThreadCleanup();
                Object::Delete(texture);
            }
    }
    delete record;
}

namespace
{
// The kit's new pixels into the device texture made when the atlas was: the level is replaced in
// place (the size, format and single level never change), which a full upload would re-create.
// A texture not on the device yet, or stored at another size there, takes the full upload.
void UploadAtlasTexture(Texture2D& texture)
{
    const SharedTextureData* data = texture.GetCPUData();
    const bool inPlace = data != nullptr && IsGfxDevice() && texture.IsUploaded() && !texture.HasMipMap() &&
                         texture.GetGLWidth() == texture.GetDataWidth() && texture.GetGLHeight() == texture.GetDataHeight();
    if (!inPlace)
    {
        texture.Apply(false, false);
        return;
    }
    RectInt rect;
    rect.width = texture.GetDataWidth();
    rect.height = texture.GetDataHeight();
    GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), data->GetData(), 0, rect, texture.GetTextureFormat());
}
}  // namespace

void ApplyDirtyAtlasTextures(AtlasTextureRecord& record)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!record.dirty[i])
            continue;
        // Cleared even when the texture is missing; building it again sets the flag again.
        record.dirty[i] = 0;
        if (Texture2D* texture = TextureOf(record.textures[i]))
            UploadAtlasTexture(*texture);
    }
}

void VexraGPUTextureUpdater::Release()
{
    // The memory comes from GeoAlloc, so the destructor is run by hand and delete must not be
    // used. The object is gone after this call.
    this->~VexraGPUTextureUpdater();
    Geo::GeoFree(this);
}

VexraGPUTexture* VexraGPUTexture::Create(void* destination, int32_t rowPitch, int32_t kitFormat)
{
    if (!destination)
        return nullptr;
    // Both blocks are obtained before anything is constructed, so a failure only has to free
    // memory.
    void* updaterMemory = Geo::GeoAlloc(sizeof(VexraGPUTextureUpdater), 8, "VexraGPUTextureUpdater");
    void* textureMemory = Geo::GeoAlloc(sizeof(VexraGPUTexture), 8, "VexraGPUTexture");
    if (!updaterMemory || !textureMemory)
    {
        Geo::GeoFree(updaterMemory);
        Geo::GeoFree(textureMemory);
        return nullptr;
    }
    auto* updater = new (updaterMemory) VexraGPUTextureUpdater(destination, rowPitch, kitFormat);
    return new (textureMemory) VexraGPUTexture(updater);
}

void VexraGPUTexture::Release()
{
    // The updater goes first, while the member that points to it is still alive.
    m_Updater->Release();
    this->~VexraGPUTexture();
    Geo::GeoFree(this);
}
