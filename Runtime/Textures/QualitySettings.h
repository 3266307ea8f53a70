#pragma once
// The quality settings (class 47, manager slot 11): the project's named quality levels, lowest
// first, and the index of the current one. Rendering code reads the current level's fields when
// it needs them (nothing caches a level); ApplySettings pushes the few that have owners into them:
// the anisotropic filtering mode and the master texture mip limit (textures upload again when it
// changes).
//
//     const QualitySetting& level = GetQualitySettings().GetCurrent();
//     GetQualitySettings().SetShadowDistance(25.0f);     // the current level only; negative: 0
//
// Loading clamps every level (CheckConsistency), then the wake takes the current index from the
// player preference "VexraGraphicsQuality" (never written here) and applies the level. A list
// stored empty gets one "Good" level. Older stored layouts (six named levels, "syncToVBL", the
// per-platform default indices) read into the current form. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameManager.h"

// One quality level. A new level has the values of the "Fastest" default level.
struct QualitySetting
{
    core::string name{"Fastest"};
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;              // 0..2; 0: no shadows
    int32_t shadowResolution = 0;     // 0..3
    int32_t shadowProjection = 1;     // 0..1
    int32_t shadowCascades = 1;       // 1, 2 or 4
    float shadowDistance = 15.0f;     // never negative
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int32_t blendWeights = 1;         // bones per skinned vertex: 1, 2 or 4
    int32_t textureQuality = 1;       // master texture mip limit, 0..10
    int32_t anisotropicTextures = 0;  // AnisotropicMode, 0..2
    int32_t antiAliasing = 0;         // samples: 0, 2, 4 or 8
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    int32_t vSyncCount = 0;           // 0..2
    float lodBias = 0.3f;             // at least 0.01
    int32_t maximumLODLevel = 0;      // 0..7
    int32_t particleRaycastBudget = 4;
    int32_t asyncUploadTimeSlice = 2;   // ms per frame for the asynchronous texture upload
    int32_t asyncUploadBufferSize = 4;  // MB of its staging buffer

    static const char* GetTypeString() { return "QualitySetting"; }
    // The name's length, 18 four-byte fields, the vector and the four bools.
    static constexpr uint32_t kMinimumStreamedSize = 4 + 18 * 4 + 12 + 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
public:
    static constexpr int32_t kDefaultLevelCount = 6;
    // The default levels, "Fastest" to "Fantastic" (index 3 is "Good").
    static QualitySetting GetDefaultLevel(int32_t index);

    QualitySettings(MemoryLabel label, ObjectCreationMode mode);

    // The six default levels, the last one current.
    void Reset() override;
    // Clamps every level and the current index; an empty list gets one "Good" level.
    void CheckConsistency() override;
    // Takes the current index from the player preferences and applies the level.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Pushes the current level into the textures (anisotropic mode, master mip limit with reloads).
    void ApplySettings();
    // The maximum LOD level the current level asks for: while playing, at least the stripped one.
    int32_t GetMaximumLODLevel() const;

    // The level at the current index (a "Fastest" level while the list is empty, before Reset).
    const QualitySetting& GetCurrent() const;
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    dynamic_array<QualitySetting>& GetLevels() { return m_QualitySettings; }
    const dynamic_array<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    void SetCurrentIndex(int32_t index) { m_CurrentQuality = index; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }

    void SetShadowDistance(float distance);
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    template <class TransferFunction>
    void TransferOlderLayouts(TransferFunction& transfer, dynamic_array<QualitySetting>& levels);

    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsIfExists();

// The current level's asynchronous texture upload budget: the time slice in milliseconds and the
// staging buffer size in megabytes (a new level's 2 and 4 while the manager does not exist).
int32_t GetAsyncUploadTimeSlice();
int32_t GetAsyncUploadBufferSize();
