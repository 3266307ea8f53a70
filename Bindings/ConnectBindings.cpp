// The native bodies of VexraEngine.Connect.VexraAdsSettings: the ads record of slot 22's
// online-service settings. Without the settings every switch reads false and no game id exists.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Networking/Connect/ConnectSettings.h"

int32_t VexraAdsSettings_get_enabled()
{
    const ::VexraAdsSettings* ads = GetVexraAdsSettings();
    return ads != nullptr && ads->m_Enabled ? 1 : 0;
}

int32_t VexraAdsSettings_IsPlatformEnabled(int32_t platform)
{
    const ::VexraAdsSettings* ads = GetVexraAdsSettings();
    return ads != nullptr && ads->IsPlatformEnabled(platform) ? 1 : 0;
}

int32_t VexraAdsSettings_get_initializeOnStartup()
{
    const ::VexraAdsSettings* ads = GetVexraAdsSettings();
    return ads != nullptr && ads->m_InitializeOnStartup ? 1 : 0;
}

int32_t VexraAdsSettings_get_testMode()
{
    const ::VexraAdsSettings* ads = GetVexraAdsSettings();
    return ads != nullptr && ads->m_TestMode ? 1 : 0;
}

ScriptingStringPtr VexraAdsSettings_GetGameId(int32_t platform)
{
    const ::VexraAdsSettings* ads = GetVexraAdsSettings();
    return Scripting::NewString(ads != nullptr ? ads->GetGameId(platform).c_str() : kInvalidGameIdText);
}
