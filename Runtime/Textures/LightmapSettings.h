#pragma once
// The lightmap settings (manager slot 27): the baked lighting of the loaded scenes. Each scene
// carries one; the scene manager installs the active scene's in its slot, and that one gathers
// the lightmaps of every scene loaded additively after it:
//
//     settings.OnSceneLoaded(scene, loadedObjectIDs, count, loadMode);   // 1, 5: additive, merged
//     settings.OnSceneUnloaded(scene);                                  // cut out, the rest shift back
//     SharedLightmapSettingsData* snapshot = settings.GetSharedData();  // a render job's reference
//     ...
//     snapshot->Release();
//
// A merge appends the new scene's lightmaps and shifts its renderers' lightmap indices by the
// lightmaps already loaded (and their realtime indices by the GI atlases already loaded); an unload
// erases its scene's run and shifts the indices behind it back. Index values 65534 and 65535 mean
// "no lightmap" and never shift. The snapshot for rendering maps every lightmap to its device
// texture ids; it is shared by reference and copied before every change while anyone else holds
// it.
//
// Stored form (version 9): "m_EnlightenSceneMapping", "m_LightProbes", "m_Lightmaps" (vector of
// "LightmapData" version 2: "m_Lightmap", "m_DirLightmap", "m_ShadowMask"), "m_LightmapsMode"
// (kept in the snapshot), align, "m_GISettings" ("GISettings" version 2), "m_ShadowMaskMode".
// Older layouts convert when read against their stored type tree. Main thread only, except the
// snapshot's reference count.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/EnlightenSceneMapping.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"

class Texture2D;
class Texture;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_DirLightmap;
    PPtr<Texture2D> m_ShadowMask;

    static const char* GetTypeString() { return "LightmapData"; }
    static constexpr uint32_t kMinimumStreamedSize = 3 * 12;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// What the lightmap settings need of the renderers, which sit above the textures: their two
// lightmap indices by instance id, and every scene renderer. Set by the renderer area at start-up
// (Runtime/Graphics/Renderer.cpp, its class initialisation) and cleared at its clean-up; while
// unset no renderer is known, so merges and unloads shift nothing.
struct LightmapRendererAccess
{
    // False when the id is no live renderer.
    bool (*getIndices)(int32_t instanceID, uint16_t& lightmapIndex, uint16_t& dynamicIndex) = nullptr;
    void (*setIndices)(int32_t instanceID, uint16_t lightmapIndex, uint16_t dynamicIndex) = nullptr;
    // The instance ids of every renderer the object registry holds, persistent ones excepted.
    void (*collectSceneRenderers)(dynamic_array<int32_t>& out) = nullptr;
};
void SetLightmapRendererAccess(const LightmapRendererAccess& access);
void ClearLightmapRendererAccess();

class LightmapSettings : public LevelGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
public:
    enum : uint16_t
    {
        kFirstReservedIndex = 65534,   // 65534 and 65535: no lightmap
    };
    enum : int32_t
    {
        kMaxLightmaps = 65533,
        kNonDirectional = 0,
        kDirectional = 1,
    };

    LightmapSettings(MemoryLabel label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void CheckConsistency() override {}

    // --- Lightmaps ---
    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the list (and the scene ranges: none) and rebuilds the texture ids.
    void SetLightmaps(const dynamic_array<LightmapData>& lightmaps);
    const dynamic_array<SceneIndexRange>& GetLightmapSceneRanges() const { return m_LightmapRanges; }
    int32_t GetLightmapsMode() const { return m_SharedData->lightmapMode; }
    void SetLightmapsMode(int32_t mode);
    // Appends a scene's lightmaps with its range ("Can't append %i lightmaps, since that would exceed
    // the %i lightmaps limit. " and nothing changed past 65533 in all). False when refused.
    bool AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    // Cuts out the scene's run; the shift for the indices behind it (kNoShift for none or the last).
    uint64_t RemoveSceneLightmaps(int32_t sceneHandle);
    // The colour, directional and shadow-mask texture ids of every lightmap (black for a texture
    // that does not resolve) into the snapshot.
    void RebuildBakedTextureIDs();
    // The realtime GI runtime's three output textures per atlas (count 0 empties them).
    void SetRealtimeTextureIDs(const TextureID* ids, size_t atlasCount);

    // --- Scene events (main thread) ---
    // A loaded scene's objects: an additive load (modes 1 and 5) merges the scene's own lightmap
    // settings into this one; any other load resets the scene ranges to the new scene alone.
    void OnSceneLoaded(int32_t sceneHandle, const int32_t* loadedObjectIDs, size_t count, int32_t loadMode);
    void MergeAdditiveScene(int32_t sceneHandle, const int32_t* loadedObjectIDs, size_t count);
    void OnSceneUnloaded(int32_t sceneHandle);
    // The next active scene's settings take over the gathered lists from the previous one's.
    void TakeOverFrom(const LightmapSettings& previous);

    // --- Render side ---
    // The decode vector of the baked lightmaps: the first lightmap texture's stored lightmap
    // encoding, its stored colour space as the linear flag under a linear active colour space;
    // encoding 0 with flag 0 without a lightmap texture.
    Vector4f GetBakedLightmapDecodeValues() const;
    // (x, 1/2.2 under a gamma active colour space else 1, 0, 0): x is 1 when the realtime GI
    // module's output is in the shared-exponent format, else 5 (RGBM).
    static Vector4f GetRealtimeLightmapDecodeValues();
    // The snapshot with one more reference; the caller releases it.
    SharedLightmapSettingsData* GetSharedData() const;
    const SharedLightmapSettingsData& PeekSharedData() const { return *m_SharedData; }

    // --- Other members ---
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    GISettings& GetGISettings() { return m_GISettings; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    int32_t GetShadowMaskMode() const { return m_ShadowMaskMode; }
    void SetShadowMaskMode(int32_t mode) { m_ShadowMaskMode = mode; }
    // The light-probe set's instance id (0: none); the set resolved (loaded when needed), null
    // when unset. The class and its checked getter are Runtime/RenderLoop/LightProbes.h's.
    int32_t GetLightProbesID() const { return m_LightProbes.GetInstanceID(); }
    Object* GetLightProbesObject() const { return m_LightProbes.Get(); }
    void SetLightProbesID(int32_t id) { m_LightProbes.SetInstanceID(id); }

    // The names messages use for the two modes ("Non-Directional", "Directional").
    static const char* GetModeName(int32_t mode);

private:
    void MakeSharedDataUnique();
    // Adds delta to every renderer's index at or past threshold (below the reserved values).
    static void ShiftRendererIndices(const dynamic_array<int32_t>& renderers, int32_t threshold, int32_t delta,
                                     int32_t dynamicThreshold, int32_t dynamicDelta);

    SharedLightmapSettingsData* m_SharedData = nullptr;
    PPtr<Object> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    dynamic_array<SceneIndexRange> m_LightmapRanges;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_ShadowMaskMode = 2;
};

// The active scene's settings (slot 27), or null while the slot is empty.
LightmapSettings* GetLightmapSettingsIfExists();
// The current settings' GI record (null without settings).
const GISettings* GetGISettings();
// The texture's id, or the black texture's for null.
TextureID GetTextureIDOrBlack(const Texture* texture);

// The stored record of one lightmap (version 2; version 1 named the directional map "m_IndirectLightmap").
template <class TransferFunction>
inline void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    if (transfer.IsStoredVersionAtMost(1))
        transfer.Transfer(m_DirLightmap, "m_IndirectLightmap");
    else
        transfer.Transfer(m_DirLightmap, "m_DirLightmap");
    transfer.Transfer(m_ShadowMask, "m_ShadowMask");
}
