#pragma once
// The front end of the usage-event service: the connect client, which owns the session header,
// fetches and applies the "connect" section of the configuration, decides the lifecycle events
// (appStart, appInstall, appUpdate, deviceInfo, appRunning, appStop) and drives the "Analytics"
// service handler through its states; and the connect service, which follows the application's
// start, pause, resume and quit, keeps the play session across runs in the player preferences and
// tells the client (through the session-state callbacks) when that state changes.
//
// Main thread, except OnFileRead (the handler's worker), which only hands the text it read over;
// what follows from it (loading the persistent values, the download, applying the section) runs
// at the client's next Tick.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/CloudWebService/CloudServiceHandler.h"
#include "Runtime/Networking/Connect/AdvertisingId.h"
#include "Runtime/Networking/Connect/ConnectConfig.h"
#include "Runtime/Networking/Connect/LifecycleEvents.h"
#include "Runtime/Networking/Connect/RemoteConfig.h"

namespace VexraEngine
{
namespace Connect
{
enum ConnectState : int32_t
{
    kUninitialized = 0,
    kInitialized = 1,
    kConfiguring = 2,
    kRunning = 3,
    kPaused = 4,
    kStopped = 5,
};

enum AppRunState : int32_t
{
    kAppStopped = 0,
    kAppStarted = 1,
    kAppPaused = 2,
    kAppResumed = 3,
};

// What the project's online-service settings and the player's settings give the client.
struct ConnectSettings
{
    bool testMode = false;
    core::string testConfigUrl, testEventUrl;
    int32_t testInitMode = 0;
    bool interactive = true;  // not a batch-mode, test or automated run
    bool adsEnabled = false;  // the ads record's "m_Enabled": the client asks for the advertising id
    core::string cloudProjectId;
    core::string productGuid;  // 32 lowercase hex digits
};
// Fills the settings; false when the project has none (the client then stays as it is).
using ConnectSettingsSource = bool (*)(ConnectSettings& out);
void SetConnectSettingsSource(ConnectSettingsSource source);

using DeviceFactsSource = void (*)(CloudWebService::DeviceFacts& out);

class VexraConnectService;

class VexraConnectClient : public CloudWebService::ICloudServiceHandlerListener, public IAdsIdListener
{
public:
    // The handlers come from services; null: from the manager of slot 20, looked up at each
    // initialisation (the player's).
    explicit VexraConnectClient(CloudWebService::CloudWebServicesManager* services);
    virtual ~VexraConnectClient();
    VexraConnectClient(const VexraConnectClient&) = delete;
    VexraConnectClient& operator=(const VexraConnectClient&) = delete;

    bool RequestState(ConnectState target);
    bool Configure(const core::string& appId, const core::string& productGuid, int32_t initMode);
    // Stops and lets go of the handler; false when there is nothing to stop.
    bool Shutdown();
    bool SetupFromSettings();
    void OnSessionStateChanged(int32_t appState, uint64_t sessionId, uint64_t elapsedMs);

    // The client's own events and those of the analytics object: kind 2 records under the
    // "analytics" prefix. postFlags bit 0: hand over now even when not running.
    void SendEvent(const CloudServiceEvent& event, uint32_t postFlags);
    void QueueEvent(const CloudServiceEvent& event, const char* prefix, int32_t version, uint32_t postFlags);

    // Main thread, once a frame (player-loop slot 8): what the worker's file reads left to do,
    // then the appRunning timer. nowSeconds: seconds since start-up.
    void Tick(uint32_t nowSeconds);
    void SetAppRunningTimerEnabled(bool enabled) { m_AppRunningTimerEnabled = enabled; }

    // ICloudServiceHandlerListener.
    void OnFileDownloaded(const core::string& name, const core::string& etag, bool changed, int32_t status) override;
    void OnFileRead(const core::string& name, const core::string& contents, bool ok) override;
    // Asks the advertising-identifier service (tests: ads) when the ads settings are enabled (or
    // the platform is 11) and the player is interactive; a new session's start asks by itself.
    void RequestAdsId(AdvertisingIdService& ads);
    // IAdsIdListener: an identifier the user allows tracking with goes out as the deviceInfo
    // variant with "adsid" and "ads_tracking"; an error, an empty id or tracking refused send
    // nothing.
    void OnAdsIdReceived(const core::string& adsId, bool trackingEnabled, const core::string& error) override;

    ConnectState GetState() const { return static_cast<ConnectState>(m_State.load()); }
    const CloudWebService::EventSessionHeader& GetHeader() const { return m_Header; }
    const PersistentValues& GetPersistentValues() const { return m_PersistentValues; }
    // The analytics object's hourly window lives in the persistent values (saved with them).
    PersistentValues& GetMutablePersistentValues() { return m_PersistentValues; }
    // How many analytics objects are enabled (never below 0).
    void AdjustAnalyticsUseCount(int32_t change) { m_AnalyticsUseCount = std::max(0, m_AnalyticsUseCount + change); }
    int32_t GetAnalyticsUseCount() const { return m_AnalyticsUseCount; }
    const ConnectConfig& GetConnectConfig() const { return m_ConnectConfig; }
    CloudWebService::CloudServiceHandler* GetHandler() const { return m_Handler; }
    // The section readers of the configuration document (the client registers "connect" while
    // initialised and "prefs" for its life) and the remote settings of "prefs".
    RemoteConfigListeners& GetRemoteConfigListeners() { return m_Listeners; }
    const RemoteSettingsStore& GetRemoteSettings() const { return m_RemoteSettings; }
    // The service whose session time appRunning reports; the facts deviceInfo carries (tests
    // replace the gathering).
    void SetConnectService(VexraConnectService* service) { m_Service = service; }
    void SetDeviceFactsSource(DeviceFactsSource source) { m_FactsSource = source; }

private:
    void StoreState(ConnectState state) { m_State.store(state); }
    static void ReadConnectSectionOfClient(const void* userData, const char* section, const ConfigSection& root);
    static void ReadPrefsSection(const void* userData, const char* section, const ConfigSection& root);
    void OnInitialize();
    void OnConfigure();
    void OnRun();
    void OnLeaveRunning();
    void OnPause();
    void OnStop();
    void SendAppRunningEvent();
    void PostRecord(const CloudWebService::QueuedEvent& record, uint32_t postFlags);
    void DropPendingRecords();
    void HandleFileRead();
    void RequestRemoteConfig();
    void ApplyConnectConfig();
    void PostDeviceInfo(bool wasInstalled);
    void LoadPersistentValues();
    void SavePersistentValues();

    CloudWebService::CloudWebServicesManager* m_Services;
    RemoteConfigListeners m_Listeners;
    RemoteSettingsStore m_RemoteSettings;
    bool m_ConnectReaderRegistered = false;
    int32_t m_AnalyticsUseCount = 0;
    std::atomic<int32_t> m_State{kUninitialized};
    int32_t m_BaseProtocolVersion = 0;
    int32_t m_ProtocolVersion = 1;
    const char* m_ServicePrefix = "analytics";
    core::string m_AppId, m_CloudProjectId, m_ProductGuid;
    uint32_t m_AppRunningLast = 0;
    size_t m_AppRunningIndex = 0;
    int32_t m_AppRunningTimeout = 3600;
    bool m_AppRunningTimerEnabled = false;
    bool m_NewSession = false;
    bool m_ConfigApplied = false;
    bool m_ConfigFileLoaded = false;
    bool m_ConfigCached = false;  // the stored configuration was read this run
    bool m_ConnectEnabled = true;
    bool m_InTransition = false;
    core::string m_TestConfigUrl, m_TestEventUrl, m_TestNewEventUrl;
    int32_t m_InitFlags = 0;
    bool m_DevelopmentBuild = false;
    bool m_AdsEnabled = false;
    bool m_Interactive = true;
    struct DeviceInfoCache
    {
        core::string osVersion, appVersion, engineVersion;
        bool debugBuild = false;
        bool seen = false;
    } m_DeviceInfoCache;
    CloudWebService::EventSessionHeader m_Header;
    ConnectConfig m_ConnectConfig;
    PersistentValues m_PersistentValues;
    CloudWebService::DispatcherConfig m_DispatcherConfig;
    CloudWebService::CloudServiceHandler* m_Handler = nullptr;
    VexraConnectService* m_Service = nullptr;
    DeviceFactsSource m_FactsSource;

    Mutex m_PendingLock;
    std::vector<CloudWebService::QueuedEvent> m_PendingRecords;  // under m_PendingLock

    // Handed over by the worker's file reads (under m_ReadLock), taken by Tick.
    Mutex m_ReadLock;
    bool m_ReadArrived = false;
    bool m_ReadOk = false;
    ConnectConfig m_ReadConfig;
};

// The application's run state and the play session: id and foreground time kept in the player
// preferences, a new session after 30 minutes in the background. Each change is told to the
// session-state callbacks (array 25) with (state, session id, elapsed milliseconds).
class VexraConnectService
{
public:
    using WallClock = uint64_t (*)();
    VexraConnectService();
    ~VexraConnectService();
    VexraConnectService(const VexraConnectService&) = delete;
    VexraConnectService& operator=(const VexraConnectService&) = delete;

    // Subscribes to the player's start (first scene), pause, quit and clean-up events, and keeps
    // the session and user preference keys through a delete-all of the preferences.
    void SubscribeToPlayerEvents();
    void SetAppState(AppRunState state);
    uint64_t GetSessionElapsedMs() const;
    uint64_t GetSessionId() const { return m_SessionId; }
    AppRunState GetAppState() const { return m_AppState; }
    void SetWallClock(WallClock clock) { m_WallClock = clock; }

    static constexpr uint64_t kNewSessionAfterMs = 30ull * 60 * 1000;

private:
    WallClock m_WallClock;
    bool m_Subscribed = false;
    AppRunState m_AppState = kAppStopped;
    uint64_t m_SessionId = 0;
    uint64_t m_SessionElapsedMs = 0;
    uint64_t m_ForegroundStartMs = 0;
    uint64_t m_BackgroundTimeMs = 0;
};

// The player's client and service, made by the "CloudWebServices" module's initialisation (the
// service then follows the player's start, pause and quit) and destroyed by its clean-up.
void InitializeConnectModule();
void CleanupConnectModule();
VexraConnectClient* GetConnectClient();  // null outside the module's life
// The player-loop stage of slot 8: the client's Tick with the seconds since start-up.
void TickConnectClient();

// The cloud user id, cached in the connect settings: the "vexra.cloud_userid" preference, else
// the id an earlier version of the player left in its analytics "values" file (then stored in the
// preference), else a new random one (stored and synchronised). Empty without connect settings.
core::string GetCloudUserId(const core::string& cloudProjectId);
// That earlier id: the "userid" text of "<persistent>/Vexra/<project>/Analytics/values", or else
// of ".../Cloud/Analytics/values". Empty when neither file holds one, when the file found is over
// kMaxLegacyValuesBytes or the id over kMaxLegacyUserIdBytes (an old file is outside input).
core::string ReadLegacyCloudUserId(const core::string& persistentDataPath, const core::string& cloudProjectId);
inline constexpr uint64_t kMaxLegacyValuesBytes = 1024 * 1024;
inline constexpr size_t kMaxLegacyUserIdBytes = 128;

uint64_t GetWallClockMs();
// A positive 63-bit number from the monotonic clock.
uint64_t GenerateRandomId();
int32_t GetLocalTimeOffsetMs();
}  // namespace Connect
}  // namespace VexraEngine
