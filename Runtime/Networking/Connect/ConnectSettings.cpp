#include "Runtime/Networking/Connect/ConnectSettings.h"

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(VexraConnectSettings)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(VexraConnectSettings)
VEXRA_IMPLEMENT_OBJECT_CLASS(VexraAdsManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(VexraAdsManager)

template <class TransferFunction>
void CrashReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Align();
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

template <class TransferFunction>
void VexraPurchasingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
}

void VexraAnalyticsSettings::Reset()
{
    m_Enabled = false;
    m_InitializeOnStartup = true;
    m_TestMode = false;
}

template <class TransferFunction>
void VexraAnalyticsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Align();
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
    transfer.Align();
}

void ::VexraAdsSettings::Reset()
{
    m_Enabled = false;
    m_EnabledPlatforms = 0xFFFFFFFFu;
    m_InitializeOnStartup = true;
    m_TestMode = false;
    m_IosGameId.clear();
    m_AndroidGameId.clear();
}

template <class TransferFunction>
void ::VexraAdsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_EnabledPlatforms, "m_EnabledPlatforms");
    transfer.Transfer(m_IosGameId, "m_IosGameId");
    transfer.Align();
    transfer.Transfer(m_AndroidGameId, "m_AndroidGameId");
    transfer.Align();
}

bool ::VexraAdsSettings::IsPlatformEnabled(int32_t platform) const
{
    return ((m_EnabledPlatforms >> (static_cast<uint32_t>(platform) & 31u)) & 1u) != 0;
}

const core::string& ::VexraAdsSettings::GetGameId(int32_t platform) const
{
    if (platform == kAndroidPlayerPlatform)
        return m_AndroidGameId;
    if (platform == kIPhonePlayerPlatform)
        return m_IosGameId;
    ErrorString(kUnsupportedGameIdPlatformError);
    static const core::string invalid(kInvalidGameIdText);
    return invalid;
}

template <class TransferFunction>
void PerformanceReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

VexraConnectSettings::VexraConnectSettings(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Records{&m_CrashReportingSettings, &m_VexraPurchasingSettings, &m_VexraAnalyticsSettings, &m_VexraAdsSettings,
                &m_PerformanceReportingSettings}
{
    for (BaseConnectSettings* record : m_Records)
        record->SetOwner(this);
}

VexraConnectSettings::~VexraConnectSettings()
{
    for (BaseConnectSettings* record : m_Records)
        record->OnOwnerDestroyed();
}

void VexraConnectSettings::Reset()
{
    Super::Reset();
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    for (BaseConnectSettings* record : m_Records)
        record->Reset();
}

template <class TransferFunction>
void VexraConnectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Align();
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
    transfer.Align();
    transfer.Transfer(m_TestInitMode, "m_TestInitMode");
    transfer.Align();
    transfer.Transfer(m_CrashReportingSettings, "CrashReportingSettings");
    transfer.Transfer(m_VexraPurchasingSettings, "VexraPurchasingSettings");
    transfer.Transfer(m_VexraAnalyticsSettings, "VexraAnalyticsSettings");
    transfer.Transfer(m_VexraAdsSettings, "VexraAdsSettings");
    transfer.Transfer(m_PerformanceReportingSettings, "PerformanceReportingSettings");
}

VexraConnectSettings* GetVexraConnectSettings()
{
    Object* manager = GetGameManagerIfExists(kVexraConnectSettings);
    return manager != nullptr && manager->Is<VexraConnectSettings>() ? static_cast<VexraConnectSettings*>(manager)
                                                                     : nullptr;
}

VexraAnalyticsSettings* GetVexraAnalyticsSettings()
{
    VexraConnectSettings* settings = GetVexraConnectSettings();
    return settings != nullptr ? &settings->m_VexraAnalyticsSettings : nullptr;
}

::VexraAdsSettings* GetVexraAdsSettings()
{
    VexraConnectSettings* settings = GetVexraConnectSettings();
    return settings != nullptr ? &settings->m_VexraAdsSettings : nullptr;
}

PerformanceReportingSettings* GetPerformanceReportingSettings()
{
    VexraConnectSettings* settings = GetVexraConnectSettings();
    return settings != nullptr ? &settings->m_PerformanceReportingSettings : nullptr;
}
