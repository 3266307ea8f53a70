// The native side of VexraEngine.QualitySettings: the current quality level's vertical-sync
// interval (0 while the quality settings do not exist) and its shadow distance (negative: 0).
#include "Bindings/BindingsCalls.h"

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
