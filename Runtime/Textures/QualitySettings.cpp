/*
 * Keeps a list of quality levels with the index of the current one, and pushes that level's
 * texture and LOD values into the Texture class and the LOD group manager. Transfer reads the list
 * and converts older stored layouts, CheckConsistency brings the values into range and makes sure
 * one level exists, and AwakeFromLoad lets a saved player preference override the index before
 * applying it. Other readers go through GetCurrent, which copes with an empty list and an index
 * out of range.
 */
#include "Runtime/Textures/QualitySettings.h"

#include <algorithm>

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Textures/LODGroupManager.h"
#include "Runtime/Textures/Texture.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(QualitySettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(QualitySettings)

namespace
{
// These names are also the field names that TransferOlderLayouts reads, so changing one stops old
// data from being found.
const char* const kLevelNames[QualitySettings::kDefaultLevelCount] = {"Fastest", "Fast",      "Simple",
                                                                      "Good",    "Beautiful", "Fantastic"};

// The columns of the default table that differ between levels.
struct DefaultColumn
{
    int32_t pixelLightCount, shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int32_t blendWeights, textureQuality, anisotropicTextures, antiAliasing;
    bool softParticles, detailed;   // detailed: soft vegetation, realtime probes, billboards to the camera
    int32_t vSyncCount;
    float lodBias;
    int32_t particleRaycastBudget;
};
// Rows follow the order of kLevelNames and are filled by position, so a new column needs a value
// at the same place in each row. Row 3, "Good", reads as 2 pixel lights, shadows 2, shadow
// resolution 1, 2 cascades and a distance of 40.
constexpr DefaultColumn kDefaultColumns[QualitySettings::kDefaultLevelCount] = {
    {0, 0, 0, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f, 4},
    {0, 0, 0, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f, 16},
    {1, 1, 0, 1, 20.0f, 2, 0, 1, 0, false, false, 1, 0.7f, 64},
    {2, 2, 1, 2, 40.0f, 2, 0, 1, 0, false, true, 1, 1.0f, 256},
    {3, 2, 2, 2, 70.0f, 4, 0, 2, 2, true, true, 1, 1.5f, 1024},
    {4, 2, 2, 4, 150.0f, 4, 0, 2, 2, true, true, 1, 2.0f, 4096},
};

constexpr int32_t kGoodLevel = 3;
// Indices that stand when data of version 4 or older lacks the matching default field.
constexpr int32_t kMobileQualityDefault = 2;
constexpr int32_t kOtherQualityDefault = 3;

// Below 1: 1; above 4: 4; 3: 2.
int32_t ClampToOneTwoOrFour(int32_t value)
{
    // After the clamp 3 is the one value left to correct: 7 gives 4, 3 gives 2 and -1 gives 1.
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}

// Rounds down to 0, 2, 4 or 8 samples: 1 gives 0, 3 gives 2, 7 gives 4 and 16 gives 8.
int32_t ClampAntiAliasing(int32_t samples)
{
    if (samples <= 1)
        return 0;
    if (samples < 4)
        return 2;
    return samples < 8 ? 4 : 8;
}

void ClampLevel(QualitySetting& level)
{
    level.pixelLightCount = std::max(level.pixelLightCount, 0);
    level.shadows = std::clamp(level.shadows, 0, 2);
    level.shadowResolution = std::clamp(level.shadowResolution, 0, 3);
    level.shadowProjection = std::clamp(level.shadowProjection, 0, 1);
    level.shadowCascades = ClampToOneTwoOrFour(level.shadowCascades);
    level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
    level.shadowDistance = std::max(level.shadowDistance, 0.0f);
    level.shadowNearPlaneOffset = std::max(level.shadowNearPlaneOffset, 0.0f);
    level.blendWeights = ClampToOneTwoOrFour(level.blendWeights);
    level.textureQuality = std::clamp(level.textureQuality, 0, 10);
    level.anisotropicTextures = std::clamp(level.anisotropicTextures, 0, 2);
    level.vSyncCount = std::clamp(level.vSyncCount, 0, 2);
    // Written as a negated test so that a NaN, which fails the comparison, also becomes 0.01.
    if (!(level.lodBias > 0.01f))
        level.lodBias = 0.01f;
    level.maximumLODLevel = std::clamp(level.maximumLODLevel, 0, 7);
}

// The inner max keeps the upper bound from falling to -1, below the lower one, which std::clamp
// does not allow. With 6 levels, 9 gives 5 and -2 gives 0; with none the result is 0, which is no
// valid element, so callers test for an empty list first.
int32_t ClampIndex(int32_t index, size_t count)
{
    return std::clamp(index, 0, std::max(static_cast<int32_t>(count) - 1, 0));
}
}  // namespace

template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    // The order of the calls below is the stored layout, alignment included, so moving one changes
    // the format.
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", kHideInEditorMask);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Align();
    // Version 1 had an on/off flag in place of the count. It replaces vSyncCount only if it was
    // really read; otherwise the value already there stays.
    if (transfer.IsStoredVersionAtMost(1))
    {
        bool syncToVBL = false;
        transfer.Transfer(syncToVBL, "syncToVBL");
        if (transfer.DidReadLastProperty())
            vSyncCount = syncToVBL ? 1 : 0;
    }
}

// An index out of range gives the nearest level, so 9 returns "Fantastic". Fields without a column
// in the table keep the initial values of QualitySetting.
QualitySetting QualitySettings::GetDefaultLevel(int32_t index)
{
    const DefaultColumn& c = kDefaultColumns[std::clamp(index, 0, kDefaultLevelCount - 1)];
    QualitySetting level;
    level.name = kLevelNames[std::clamp(index, 0, kDefaultLevelCount - 1)];
    level.pixelLightCount = c.pixelLightCount;
    level.shadows = c.shadows;
    level.shadowResolution = c.shadowResolution;
    level.shadowCascades = c.shadowCascades;
    level.shadowDistance = c.shadowDistance;
    level.blendWeights = c.blendWeights;
    level.textureQuality = c.textureQuality;
    level.anisotropicTextures = c.anisotropicTextures;
    level.antiAliasing = c.antiAliasing;
    level.softParticles = c.softParticles;
    level.softVegetation = level.realtimeReflectionProbes = level.billboardsFaceCameraPosition = c.detailed;
    level.vSyncCount = c.vSyncCount;
    level.lodBias = c.lodBias;
    level.particleRaycastBudget = c.particleRaycastBudget;
    return level;
}

QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_QualitySettings(label)
{
}

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    // Anything but a read uses the current layout and leaves here, so the conversions below
    // concern reads alone.
    if (!transfer.IsReading())
    {
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
        return;
    }
    // Read into a copy so that a list the stream cannot hold leaves the current levels in place.
    dynamic_array<QualitySetting> levels(m_QualitySettings);
    if (transfer.IsStoredVersionAtMost(3))
        TransferOlderLayouts(transfer, levels);
    else
        transfer.Transfer(levels, "m_QualitySettings");
    // Only transfer types that offer HasFailed are tested; for the others the block compiles away.
    // Returning before the swap keeps the old levels. The index has been read by then, but
    // GetCurrent clamps it against whatever list remains.
    if constexpr (requires { transfer.HasFailed(); })
    {
        if (transfer.HasFailed())
            return;
    }
    if (transfer.IsStoredVersionAtMost(4))
    {
        int32_t standalone = kOtherQualityDefault, web = kOtherQualityDefault, mobile = kMobileQualityDefault;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(web, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(m_CurrentQuality, "m_EditorQuality");
        // Of the older indices the mobile one wins, replacing what m_EditorQuality just put in the
        // same member.
        m_CurrentQuality = mobile;
        // Only a list of exactly six levels can be matched to the built-in names by position; any
        // other count keeps its own names.
        if (levels.size() == static_cast<size_t>(kDefaultLevelCount))
            for (int32_t i = 0; i < kDefaultLevelCount; ++i)
                levels[i].name = kLevelNames[i];
    }
    // The levels read become current here, and the previous ones are freed with the local array.
    m_QualitySettings.swap(levels);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

// Version 3 and older stored the six levels as fields named after them, each read over its
// default level; version 2 and older had no shadow projection setting (0).
template <class TransferFunction>
void QualitySettings::TransferOlderLayouts(TransferFunction& transfer, dynamic_array<QualitySetting>& levels)
{
    // The array arrives as a copy of the current levels, which must not mix with the six built
    // here.
    levels.clear();
    for (int32_t i = 0; i < kDefaultLevelCount; ++i)
    {
        // The reference is valid only until the next emplace_back may move the array, so it is
        // used within this pass alone.
        QualitySetting& level = levels.emplace_back(GetDefaultLevel(i));
        transfer.Transfer(level, kLevelNames[i]);
        // Set after the read, so that it overrides the projection that came with the default
        // level.
        if (transfer.IsStoredVersionAtMost(2))
            level.shadowProjection = 0;
    }
}

// Clamps on each call, so a stale index still finds a level, and an empty list yields a shared
// level with initial values. The reference points into the list and must not be kept across a
// change to it.
const QualitySetting& QualitySettings::GetCurrent() const
{
    static const QualitySetting kNoLevel;
    return m_QualitySettings.empty() ? kNoLevel : m_QualitySettings[ClampIndex(m_CurrentQuality, m_QualitySettings.size())];
}

// Restores the six built-in levels and selects the last, index 5. The result is not pushed out
// until ApplySettings runs.
void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings.clear();
    for (int32_t i = 0; i < kDefaultLevelCount; ++i)
        m_QualitySettings.push_back(GetDefaultLevel(i));
    m_CurrentQuality = kDefaultLevelCount - 1;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Must come before the index is clamped: an empty list gets the single level "Good", which
    // then sits at index 0.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetDefaultLevel(kGoodLevel));
    for (QualitySetting& level : m_QualitySettings)
        ClampLevel(level);
    m_CurrentQuality = ClampIndex(m_CurrentQuality, m_QualitySettings.size());
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The saved choice wins and the stored index is the fallback. It is clamped because a
    // preference may name a level this list does not have, and it must be settled before
    // ApplySettings reads it.
    m_CurrentQuality = ClampIndex(PlayerPrefs::GetInt("VexraGraphicsQuality", m_CurrentQuality), m_QualitySettings.size());
    ApplySettings();
}

void QualitySettings::ApplySettings()
{
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisotropicMode(level.anisotropicTextures);
    Texture::SetMasterTextureLimit(level.textureQuality, true);
    if (LODGroupManager* lods = GetLODGroupManager())
    {
        lods->SetLODBias(level.lodBias);
        // Goes through the getter rather than the level's own field so that the stripped limit
        // counts.
        lods->SetMaximumLODLevel(GetMaximumLODLevel());
    }
}

// While the world is playing the result is never below the stripped level: a setting of 0 with 2
// stripped gives 2 in play and 0 otherwise.
int32_t QualitySettings::GetMaximumLODLevel() const
{
    const int32_t level = GetCurrent().maximumLODLevel;
    return IsWorldPlaying() ? std::max(level, m_StrippedMaximumLODLevel) : level;
}

// Changes the current level inside the list, so the distance stays with that level when another is
// selected. A negative distance is stored as 0.
void QualitySettings::SetShadowDistance(float distance)
{
    if (m_QualitySettings.empty())
        return;
    m_QualitySettings[ClampIndex(m_CurrentQuality, m_QualitySettings.size())].shadowDistance = std::max(distance, 0.0f);
}

QualitySettings* GetQualitySettingsIfExists()
{
    return static_cast<QualitySettings*>(GetGameManagerIfExists(kQualitySettings));
}

// Dereferences without a test, so it may be called only once the manager slot is filled; otherwise
// use GetQualitySettingsIfExists.
QualitySettings& GetQualitySettings() { return *GetQualitySettingsIfExists(); }

// Usable before the manager exists: the initial value of a fresh QualitySetting then answers, as
// it does for the buffer size below.
int32_t GetAsyncUploadTimeSlice()
{
    const QualitySettings* settings = GetQualitySettingsIfExists();
    return settings != nullptr ? settings->GetCurrent().asyncUploadTimeSlice : QualitySetting().asyncUploadTimeSlice;
}

int32_t GetAsyncUploadBufferSize()
{
    const QualitySettings* settings = GetQualitySettingsIfExists();
    return settings != nullptr ? settings->GetCurrent().asyncUploadBufferSize : QualitySetting().asyncUploadBufferSize;
}
