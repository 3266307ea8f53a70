#pragma once
// The shared atlas textures GI systems draw into: one record per atlas hash with its three
// textures (irradiance, directionality, RGBX copy), the memory handed to the kit for each system's
// rectangle, and the engine's system class that marks atlases dirty when the kit commits outputs.
//
//     void* irradiance = AcquireAtlasOutput(atlases, mapping, guid, 0, core, rgbx, system);
//     Enlighten::IGpuTexture* texture = VexraGPUTexture::Create(irradiance, RowPitch(...), ...);
//
// The kit writes pixels only inside its per-frame update on the main thread (the commit point), so
// the main thread applies only atlases whose outputs were committed. In-use and creation counts
// change atomically (a system's destructor may run where the kit destroys systems).
#include <atomic>
#include <cstdint>
#include <map>

#include "Kits/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/Core/Math/Hash128.h"

class EnlightenSceneMapping;

struct AtlasTextureRecord
{
    int32_t textures[3] = {};  // instance ids: 0 irradiance, 1 directionality, 2 RGBX copy (0 none)
    uint8_t dirty[3] = {};
    uint8_t valid[3] = {};
    std::atomic<int32_t> inUse{0};
    std::atomic<int32_t> creation{0};
};

using AtlasRecordMap = std::map<Hash128, AtlasTextureRecord*>;

// The kit system the engine makes: a CPU system with its atlas record (null until its outputs are
// made). Committing outputs marks the record's textures dirty and valid as the kit says.
class AtlasedSystem final : public Enlighten::CpuSystem
{
public:
    using Enlighten::CpuSystem::CpuSystem;
    ~AtlasedSystem() override;
    bool UpdateOutputTextures() override;
    AtlasTextureRecord* GetRecord() const { return m_Record; }
    void SetRecord(AtlasTextureRecord* record) { m_Record = record; }

private:
    AtlasTextureRecord* m_Record = nullptr;
};

// The destination of output 0 (irradiance) or 1 (directionality) of the system in its atlas, or
// null (no mapping or atlas entry, a rectangle outside the atlas, a texture that failed). Each call
// that finds or makes the record counts one use of it; the directionality output also copies the
// system's RGBX texture into texture 2.
void* AcquireAtlasOutput(AtlasRecordMap& atlases, const EnlightenSceneMapping& mapping, AtlasedSystem& system,
                         int32_t output, const Geo::GeoRGBXTexture* rgbx);
// Bytes per atlas row of the output (0 without an atlas).
int32_t GetAtlasRowPitch(const EnlightenSceneMapping& mapping, const Hash128& systemGuid, int32_t output);
// Deletes the record's textures unless it is still in use ("Attempting to release atlas texture
// that is in use. Cannot release texture." and the textures stay); frees the record either way.
void ReleaseAtlasTextureRecord(AtlasTextureRecord* record);
// Applies every dirty texture of the record that exists (id 0 is skipped).
void ApplyDirtyAtlasTextures(AtlasTextureRecord& record);

// The kit's view of one output's memory.
class VexraGPUTextureUpdater final : public Enlighten::IGpuTextureUpdater
{
public:
    VexraGPUTextureUpdater(void* destination, int32_t rowPitch, int32_t kitFormat)
        : m_Destination(destination), m_RowPitch(rowPitch), m_KitFormat(kitFormat) {}
    void Release() override;
    void* GetTextureData() override { return m_Destination; }
    int32_t GetRowPitch() override { return m_RowPitch; }
    bool IsFormat(int32_t kitFormat) override { return kitFormat == m_KitFormat; }

private:
    void* m_Destination;
    int32_t m_RowPitch, m_KitFormat;
};

class VexraGPUTexture final : public Enlighten::IGpuTexture
{
public:
    // Null destination: null (the kit gets no texture for that output).
    static VexraGPUTexture* Create(void* destination, int32_t rowPitch, int32_t kitFormat);
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    explicit VexraGPUTexture(VexraGPUTextureUpdater* updater) : m_Updater(updater) {}
    VexraGPUTextureUpdater* m_Updater;
};
