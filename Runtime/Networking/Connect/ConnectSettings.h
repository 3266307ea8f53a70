#pragma once
// VexraConnectSettings (class 310, manager slot 22): the project's online-service switches, its
// test overrides (the configuration and event URLs and the init mode the connect client uses in
// test mode) and one record for each of five services: crash reporting, purchasing, analytics, ads
// and performance reporting. Loaded with the other global game managers; nothing writes it at run
// time but Reset and the cached cloud user id.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/GameManager.h"

class VexraConnectSettings;

// The records' common base: the owning manager, and the reset each record does on its own.
class BaseConnectSettings
{
public:
    virtual ~BaseConnectSettings() = default;
    virtual void SetOwner(VexraConnectSettings* owner) { m_Owner = owner; }
    virtual void Reset() = 0;
    virtual void OnOwnerDestroyed() {}
    VexraConnectSettings* GetOwner() const { return m_Owner; }

private:
    VexraConnectSettings* m_Owner = nullptr;
};

class CrashReportingSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "CrashReportingSettings"; }
    static constexpr bool kMightContainPPtr = false;
    void Reset() override { m_Enabled = false; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string m_EventUrl;
    bool m_Enabled = false;
};

class VexraPurchasingSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "VexraPurchasingSettings"; }
    static constexpr bool kMightContainPPtr = false;
    void Reset() override { m_Enabled = m_TestMode = false; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_Enabled = false;
    bool m_TestMode = false;
};

class VexraAnalyticsSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "VexraAnalyticsSettings"; }
    static constexpr bool kMightContainPPtr = false;
    void Reset() override;  // the URLs stay
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_Enabled = false;
    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_TestEventUrl;
    core::string m_TestConfigUrl;
};

class VexraAdsSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "VexraAdsSettings"; }
    static constexpr bool kMightContainPPtr = false;
    void Reset() override;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Bit (platform AND 31) of the enabled platforms.
    bool IsPlatformEnabled(int32_t platform) const;
    // The Android game id for platform 11, the iOS one for 8 (even empty); any other platform logs
    // kUnsupportedGameIdPlatformError and answers kInvalidGameId.
    const core::string& GetGameId(int32_t platform) const;

    bool m_Enabled = false;
    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    uint32_t m_EnabledPlatforms = 0xFFFFFFFFu;
    core::string m_IosGameId;
    core::string m_AndroidGameId;
};

inline constexpr int32_t kIPhonePlayerPlatform = 8;
inline constexpr int32_t kAndroidPlayerPlatform = 11;
inline constexpr const char* kUnsupportedGameIdPlatformError = "Error: Trying to get gameId on unsupported platform";
inline constexpr const char* kInvalidGameIdText = "Invalid Game Id";

class PerformanceReportingSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "PerformanceReportingSettings"; }
    static constexpr bool kMightContainPPtr = false;
    void Reset() override { m_Enabled = false; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool m_Enabled = false;
};

class VexraConnectSettings : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(VexraConnectSettings, GlobalGameManager)
public:
    VexraConnectSettings(MemoryLabel label, ObjectCreationMode mode);
    ~VexraConnectSettings() override;

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    // The class's start-up and clean-up hooks: nothing to do.
    static void InitializeClass() {}
    static void PostInitializeClass() {}
    static void CleanupClass() {}
    // The switches off and the init mode 0; the test URLs stay. Then every record's own reset.
    void Reset() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static constexpr int32_t kRecordCount = 5;
    BaseConnectSettings* GetRecord(int32_t index) const { return m_Records[index]; }

    bool m_Enabled = false;
    bool m_TestMode = false;
    core::string m_TestEventUrl;
    core::string m_TestConfigUrl;
    int32_t m_TestInitMode = 0;
    CrashReportingSettings m_CrashReportingSettings;
    VexraPurchasingSettings m_VexraPurchasingSettings;
    VexraAnalyticsSettings m_VexraAnalyticsSettings;
    ::VexraAdsSettings m_VexraAdsSettings;  // qualified: the scripts' class of that name is VexraEngine::Connect's
    PerformanceReportingSettings m_PerformanceReportingSettings;
    core::string m_CloudUserId;  // not stored: filled by the connect client

private:
    BaseConnectSettings* m_Records[kRecordCount];
};

// VexraAdsManager (class 292): the project-wide ads manager; it keeps nothing of its own (the ads
// switches are the VexraAdsSettings record above) and stores only the manager base.
class VexraAdsManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(VexraAdsManager, GlobalGameManager)
public:
    VexraAdsManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode) override {}
    static void InitializeClass() {}
    static void PostInitializeClass() {}
    static void CleanupClass() {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// The manager of slot 22, or null when the slot is empty or holds another class; and its records.
VexraConnectSettings* GetVexraConnectSettings();
VexraAnalyticsSettings* GetVexraAnalyticsSettings();
::VexraAdsSettings* GetVexraAdsSettings();
PerformanceReportingSettings* GetPerformanceReportingSettings();
