// The native side of VexraEngine.QualitySettings: the current quality level's vertical-sync
// interval (0 while the quality settings do not exist) and its shadow distance (negative: 0), and
// the player settings' colour space (0 gamma, 1 linear; -1 before any player settings exist).
#include "Bindings/BindingsCalls.h"

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Textures/QualitySettings.h"

int32_t QualitySettings_get_vSyncCount()
{
    const QualitySettings* settings = GetQualitySettingsIfExists();
    return settings != nullptr ? settings->GetCurrent().vSyncCount : 0;
}

void QualitySettings_set_shadowDistance(float distance)
{
    if (QualitySettings* settings = GetQualitySettingsIfExists())
        settings->SetShadowDistance(distance);
}

int32_t QualitySettings_get_activeColorSpace() { return GetActiveColorSpace(); }
