/*
 * Turns player events into analytics sessions and carries events to the analytics handler. The
 * service decides whether a start or resume continues the stored session and broadcasts the
 * result; the client answers by moving through its states with RequestState. A first start reads
 * the stored configuration, asks the server for a newer one, reads the file again and only then
 * runs. File contents arrive on the handler's worker and are set aside under a lock until Tick
 * applies them. Events posted before the client runs wait in a pending list, which OnRun hands
 * over or a disabling configuration drops.
 */
#include "Runtime/Networking/Connect/ConnectClient.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Networking/CloudWebService/CloudWebServicesGameManager.h"
#include "Runtime/Networking/CloudWebService/DeviceFacts.h"
#include "Runtime/Networking/Connect/ConnectSettings.h"

namespace VexraEngine
{
namespace Connect
{
using namespace CloudWebService;

namespace
{
ConnectSettingsSource g_SettingsSource = nullptr;

constexpr uint32_t kDeliverNow = 1;  // posting flag: hand over even when not running

const char* const kCloudUserIdKey = "vexra.cloud_userid";
const char* const kSessionIdKey = "vexra.player_sessionid";
const char* const kSessionElapsedKey = "vexra.player_session_elapsed_time";
const char* const kBackgroundTimeKey = "vexra.player_session_background_time";

// A missing or unreadable number comes back as 0, which SetAppState treats as no stored session.
uint64_t ReadPrefNumber(const char* key)
{
    const core::string text = ::PlayerPrefs::GetString(core::string(key), core::string());
    unsigned long long value = 0;
    return std::sscanf(text.c_str(), "%llu", &value) == 1 ? value : 0;
}

// Decimal text holds the whole 64-bit range and is the form ReadPrefNumber parses.
void WritePrefNumber(const char* key, uint64_t value)
{
    ::PlayerPrefs::SetString(core::string(key), Format("%llu", static_cast<unsigned long long>(value)));
}

void SessionStateChanged(const void* client, int32_t state, uint64_t sessionId, uint64_t elapsed)
{
    static_cast<VexraConnectClient*>(const_cast<void*>(client))->OnSessionStateChanged(state, sessionId, elapsed);
}
}  // namespace

void SetConnectSettingsSource(ConnectSettingsSource source) { g_SettingsSource = source; }

// The first folder with a readable file of acceptable size decides. If that file has no usable id
// the result is empty, and the second folder is not tried.
core::string ReadLegacyCloudUserId(const core::string& persistentDataPath, const core::string& cloudProjectId)
{
    static const char* const kFolders[] = {"%s/Vexra/%s/Analytics/values", "%s/Vexra/%s/Cloud/Analytics/values"};
    static const char kMarker[] = "\"userid\":\"";
    for (const char* folder : kFolders)
    {
        const core::string path = Format(folder, persistentDataPath.c_str(), cloudProjectId.c_str());
        // The file is left by an earlier version of the player: read only a bounded amount of it.
        const uint64_t length = GetFileLength(path);
        if (length == 0 || length > kMaxLegacyValuesBytes)
            continue;
        core::string text;
        if (!ReadStringFromFile(&text, path))
            continue;
        const size_t start = text.find(kMarker);
        if (start == core::string::npos)
            return core::string();
        // Steps over the marker without its terminator, 10 characters. In {"userid":"ab12"} the
        // marker starts at 1, so the id begins at 11, its closing quote is at 15 and 4 characters
        // are taken.
        const size_t begin = start + sizeof(kMarker) - 1;
        const size_t end = text.find('"', begin);
        if (end == core::string::npos || end == begin || end - begin > kMaxLegacyUserIdBytes)
            return core::string();
        return text.substr(begin, end - begin);
    }
    return core::string();
}

// Looks in the settings object first, then the preferences, then the older values file, and
// generates an id only when none of them has one. Without the settings object the result is empty
// and nothing is stored.
core::string GetCloudUserId(const core::string& cloudProjectId)
{
    VexraConnectSettings* settings = GetVexraConnectSettings();
    if (settings == nullptr)
        return core::string();
    if (!settings->m_CloudUserId.empty())
        return settings->m_CloudUserId;
    core::string id = ::PlayerPrefs::GetString(core::string(kCloudUserIdKey), core::string());
    if (id.empty() || id == "00000000000000000000000000000000")
    {
        id = ReadLegacyCloudUserId(GetPersistentDataPath(), cloudProjectId);
        if (!id.empty())
            ::PlayerPrefs::SetString(core::string(kCloudUserIdKey), id);
        else
        {
            // A generated id exists nowhere else, so it is written and synced at once; losing it
            // would make the next launch look like a new user.
            id = GUIDToString(GUID::Generate());
            ::PlayerPrefs::SetString(core::string(kCloudUserIdKey), id);
            ::PlayerPrefs::Sync();
        }
    }
    // Later calls return this copy without touching the preferences or the disk.
    settings->m_CloudUserId = id;
    return id;
}

// Returns 0 when the time cannot be read. Microseconds are cut down, not rounded: 5 s and 250999
// us give 5250. This clock can be set back or forward, so differences taken from it may jump.
uint64_t GetWallClockMs()
{
    timeval now;
    if (gettimeofday(&now, nullptr) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_usec) / 1000u;
}

uint64_t GenerateRandomId()
{
    const uint32_t x = static_cast<uint32_t>(GetMonotonicNanoseconds());
    const uint32_t t = x ^ (x << 11);
    const uint32_t y = x * 1790253981u + 1900727103u;
    const uint32_t r = y ^ t ^ (t >> 8) ^ (y >> 19);
    // The mixed value fills the low word and its lower 31 bits fill the high word, so the top bit
    // stays clear and the id also fits a signed 64-bit integer. For r = 0x80000001 the id is
    // 0x0000000180000001.
    return (static_cast<uint64_t>(r & 0x7fffffffu) << 32) | r;
}

int32_t GetLocalTimeOffsetMs()
{
    const time_t now = time(nullptr);
    tm utc, local;
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    // mktime reads both broken-down times as local, so their difference is UTC minus local time. A
    // zone two hours ahead of UTC, with no daylight saving, gives -7200000.
    return static_cast<int32_t>((mktime(&utc) - mktime(&local)) * 1000);
}

// Called from Dispatch on the handler's worker. It fills only the copy set aside, and
// ApplyConnectConfig takes that over under the same lock.
void VexraConnectClient::ReadConnectSectionOfClient(const void* userData, const char*, const ConfigSection& root)
{
    VexraConnectClient* client = static_cast<VexraConnectClient*>(const_cast<void*>(userData));
    Mutex::AutoLock lock(client->m_ReadLock);
    ReadConnectSection(root, client->m_ReadConfig);
}

void VexraConnectClient::ReadPrefsSection(const void* userData, const char*, const ConfigSection& root)
{
    static_cast<VexraConnectClient*>(const_cast<void*>(userData))->m_RemoteSettings.Update(root);
}

// A null services pointer is allowed; OnInitialize then looks for the process-wide manager. The
// dispatcher values set here are placeholders until OnRun puts the configuration's in their place.
VexraConnectClient::VexraConnectClient(CloudWebServicesManager* services) : m_Services(services), m_FactsSource(&GatherDeviceFacts)
{
    m_DispatcherConfig.format = DispatcherConfig::kObjectBatch;
    m_DispatcherConfig.maxEventsPerRequest = 1;
    m_DispatcherConfig.archiveExpirySeconds = 2592000;
    m_DispatcherConfig.maxContinuousRequests = 20;
    m_DispatcherConfig.continuousPauseSeconds = 60;
    GetGlobalCallbackArrays().analyticsSessionEvent.Register(&SessionStateChanged, this);
    m_RemoteSettings.readerRegistered = m_Listeners.Register("prefs", &ReadPrefsSection, this);
}

VexraConnectClient::~VexraConnectClient()
{
    // First, so that a file read still running on the handler's worker has finished with this
    // client, and none calls it later, before anything of it goes.
    if (m_Handler != nullptr)
        m_Handler->SetListener(nullptr);
    // Unregistered before the shutdown, so no session event can start this client again while it
    // is being taken down.
    GetGlobalCallbackArrays().analyticsSessionEvent.Unregister(&SessionStateChanged, this);
    Shutdown();
    if (m_RemoteSettings.readerRegistered)
        m_Listeners.Unregister("prefs", &ReadPrefsSection, this);
    // Shutdown normally drops this reference itself; this covers the case where it returned early
    // and left the handler in place.
    if (m_Handler != nullptr)
    {
        m_Handler->Release();
        m_Handler = nullptr;
    }
}

// The gate for state changes: it checks the step, may turn the wanted state into another one, and
// calls the matching On method, which stores the new state itself. True means that some step was
// taken, not that the target was reached: asking for kRunning from kInitialized returns true and
// leaves the client in kConfiguring.
bool VexraConnectClient::RequestState(ConnectState target)
{
    // An On method that asks for another state is refused, so one transition never runs inside
    // another.
    if (m_InTransition)
        return false;
    m_InTransition = true;
    const ConnectState current = GetState();
    ConnectState resolved = target;
    bool allowed = target != current;
    switch (current)
    {
        case kUninitialized:
        case kStopped:
            allowed = allowed && target == kInitialized;
            break;
        case kInitialized:
            // Running needs a configuration first, so the request is turned into the configure
            // step. There is nothing to pause yet.
            allowed = allowed && target != kPaused;
            if (target == kRunning)
                resolved = kConfiguring;
            break;
        case kConfiguring:
            // A configuration that disables the client parks it in kPaused instead of running it.
            if (target == kRunning && !m_ConnectEnabled)
                resolved = kPaused;
            break;
        case kRunning:
            break;
        case kPaused:
            // Only a resume within the same session, with a configuration already applied, goes
            // straight back to running.
            if (target == kRunning && (!m_ConfigApplied || m_NewSession))
                resolved = kConfiguring;
            break;
    }
    allowed = allowed && resolved != current;
    if (allowed)
    {
        switch (resolved)
        {
            case kInitialized: OnInitialize(); break;
            case kConfiguring: OnConfigure(); break;
            case kRunning: OnRun(); break;
            case kPaused: OnPause(); break;
            case kStopped: OnStop(); break;
            case kUninitialized: allowed = false; break;
        }
    }
    m_InTransition = false;
    return allowed;
}

// Fills the client from the shell's settings and initializes it. False when there is no source,
// when the source has nothing to give, or when the player is neither interactive nor in test mode.
bool VexraConnectClient::SetupFromSettings()
{
    ConnectSettings settings;
    if (g_SettingsSource == nullptr || !g_SettingsSource(settings))
        return false;
    int32_t initMode = 0;
    if (settings.testMode)
    {
        if (!settings.testConfigUrl.empty())
            m_TestConfigUrl = settings.testConfigUrl;
        // One test address replaces both event endpoints, and OnRun prefers it to those of the
        // configuration.
        if (!settings.testEventUrl.empty())
        {
            m_TestEventUrl = settings.testEventUrl;
            m_TestNewEventUrl = settings.testEventUrl;
        }
        // A mode outside 0 to 2 falls back to 0; a setting of 5, for example, is used as 0.
        initMode = settings.testInitMode >= 0 && settings.testInitMode <= 2 ? settings.testInitMode : 0;
    }
    else if (!settings.interactive)
        return false;
    m_AdsEnabled = settings.adsEnabled;
    m_Interactive = settings.interactive;
    return Configure(settings.cloudProjectId, settings.productGuid, initMode);
}

bool VexraConnectClient::Configure(const core::string& appId, const core::string& productGuid, int32_t initMode)
{
    // Without a project id the product GUID stands in, as in "local.1234". m_CloudProjectId keeps
    // the empty value, since it is used to find the older user-id file.
    m_AppId = appId.empty() ? Format("local.%s", productGuid.c_str()) : appId;
    m_CloudProjectId = appId;
    m_ProductGuid = productGuid;
    m_InitFlags = initMode;
    return RequestState(kInitialized);
}

void VexraConnectClient::OnInitialize()
{
    StoreState(kInitialized);
    // The flag prevents a second registration; Shutdown clears it when it unregisters the reader.
    if (!m_ConnectReaderRegistered)
        m_ConnectReaderRegistered = m_Listeners.Register("connect", &ReadConnectSectionOfClient, this);
    const BuildFacts build = GetBuildFacts();
    m_DevelopmentBuild = build.developmentBuild;
    m_Header.deviceid = GetDeviceIdentifier();
    m_Header.build_guid = build.buildGuid;
    // Forces the next run through the configure step, even if an earlier run had applied a
    // configuration.
    m_ConfigApplied = false;
    m_Header.appid = m_AppId;
    m_Header.sdk_ver = Format("v%s", GetEngineVersionString());
    m_Header.platform = "iPhonePlayer";
    m_Header.platformid = 8;
    m_Header.localprojectid = m_ProductGuid;
    m_Header.debugDevice = m_DevelopmentBuild;
    m_Header.userid = GetCloudUserId(m_CloudProjectId);
    CloudWebService::CloudWebServicesManager* services = m_Services;
    if (services == nullptr)
        if (::CloudWebServicesManager* manager = GetCloudWebServicesManagerIfExists())
            services = &manager->GetHandlers();
    if (m_Handler == nullptr && services != nullptr)
    {
        m_Handler = services->GetCloudServiceHandler(kCloudServiceAnalytics);
        // This reference is the client's own and is given back in Shutdown or in the destructor.
        if (m_Handler != nullptr)
            m_Handler->AddRef();
    }
    // Without a handler the client still counts as initialized, and posted events collect in the
    // pending list.
    if (m_Handler == nullptr)
        return;
    m_Handler->Initialize(m_AppId, static_cast<uint32_t>(m_InitFlags));
    m_Handler->SetListener(this);
}

void VexraConnectClient::OnConfigure()
{
    // Read before the new state overwrites it, as the test below depends on where the client came
    // from.
    const ConnectState previous = GetState();
    StoreState(kConfiguring);
    if (previous == kPaused && !m_ConfigApplied)
        return;  // the earlier configure step's exchange is still out and finishes this one
    m_ConfigApplied = false;
    // The first configure step reads the stored file, because the download needs to know whether
    // there is a usable copy and which ETag belongs to it. Later steps already know and go
    // straight to the download.
    if (m_ConfigFileLoaded)
        RequestRemoteConfig();
    else if (m_Handler != nullptr)
        m_Handler->ReadFileAsync("config");
}

void VexraConnectClient::OnFileRead(const core::string& name, const core::string& contents, bool ok)
{
    if (name != "config" || GetState() == kStopped)
        return;
    // The worker only runs the section readers (the client's own reads the "connect" section
    // aside); the client's own state changes at the next Tick. A file that could not be read
    // reaches no reader.
    const bool parsed = ok && m_Listeners.Dispatch(contents);
    // Taken only after Dispatch, because the reader of the "connect" section takes this lock
    // itself. Result and arrival flag change together, so HandleFileRead never pairs a new arrival
    // with an old result.
    Mutex::AutoLock lock(m_ReadLock);
    m_ReadOk = parsed;
    m_ReadArrived = true;
}

// Serves two reads in turn. The first is the stored file and leads to the download; the next is
// the file after the download and leads to ApplyConnectConfig. The early return while paused
// leaves m_ReadArrived set, so the document is picked up by the first Tick after the resume.
void VexraConnectClient::HandleFileRead()
{
    // A document that arrives while paused waits for the resume's configure step.
    if (GetState() == kPaused && m_ConfigFileLoaded)
        return;
    bool ok;
    {
        Mutex::AutoLock lock(m_ReadLock);
        if (!m_ReadArrived)
            return;
        m_ReadArrived = false;
        ok = m_ReadOk;
    }
    if (GetState() == kStopped)
        return;
    // The read result is not looked at here. A failed read still ends the configure step, with the
    // values last read from a "connect" section or the defaults.
    if (m_ConfigFileLoaded)
    {
        ApplyConnectConfig();
        return;
    }
    m_ConfigFileLoaded = true;
    m_ConfigCached = ok;
    LoadPersistentValues();
    RequestRemoteConfig();
}

void VexraConnectClient::RequestRemoteConfig()
{
    if (m_Handler == nullptr)
        return;
    // A test address wins over the configuration's. On the first request m_ConnectConfig still
    // holds its initial values, since the stored file is applied only after the download.
    const core::string& url = !m_TestConfigUrl.empty() ? m_TestConfigUrl : m_ConnectConfig.configUrl;
    std::map<core::string, core::string> headers;
    headers[core::string("Accept")] = core::string("*/*");
    headers[core::string("Content-Type")] = core::string("application/json");
    // The stored document's version: an unchanged one answers 304 and the stored file stays.
    if (m_ConfigCached && !m_PersistentValues.config_etag.empty())
        headers[core::string("If-None-Match")] = m_PersistentValues.config_etag;
    core::string body;
    m_Header.ToJsonWithKey(body, m_DispatcherConfig.commonKey.c_str());
    m_Handler->StartDownload("config", url, &headers, body);
}

void VexraConnectClient::OnFileDownloaded(const core::string& name, const core::string& etag, bool changed, int32_t status)
{
    (void)status;
    if (name != "config" || GetState() == kStopped)
        return;
    // The ETag of an answer that left the stored file alone is not taken over.
    if (changed && !etag.empty())
        m_PersistentValues.config_etag = etag;
    m_ConfigCached = m_ConfigCached || changed;
    // The file is read again whether or not it changed, because this second read is what completes
    // the configure step.
    if (m_Handler != nullptr)
        m_Handler->ReadFileAsync("config");
}

void VexraConnectClient::ApplyConnectConfig()
{
    {
        Mutex::AutoLock lock(m_ReadLock);
        m_ConnectConfig = m_ReadConfig;
    }
    m_ConnectEnabled = m_ConnectConfig.enabled;
    // Events gathered while the answer was unknown must not be sent once the configuration says
    // no. The kRunning request below then ends in kPaused.
    if (!m_ConnectEnabled)
        DropPendingRecords();
    // A negative version means the configuration names none, and the current one stays.
    if (m_ConnectConfig.protocolVersion >= 0)
        m_ProtocolVersion = m_ConnectConfig.protocolVersion;
    m_AppRunningIndex = 0;
    // An empty list means one report an hour. Otherwise the first entry counts until Tick moves on
    // to the next.
    m_AppRunningTimeout = m_ConnectConfig.appRunningTimeouts.empty() ? 3600 : m_ConnectConfig.appRunningTimeouts[0];
    m_ConfigApplied = true;
    // Only a client that is waiting in the configure step moves on; in any other state the new
    // values are just stored.
    if (GetState() == kConfiguring)
        RequestState(kRunning);
}

// Starts the event queue and the dispatcher before the first event goes out, then posts start,
// install and device events, and last the ones held back. A resume within the same session repeats
// the setup but sends no start event.
void VexraConnectClient::OnRun()
{
    StoreState(kRunning);
    if (m_Handler == nullptr)
        return;
    if (m_NewSession)
        m_Handler->ResetRetryWait();
    core::string header;
    m_Header.ToJson(header);
    const ConnectConfig& c = m_ConnectConfig;
    m_Handler->StartEventQueue(header, static_cast<int32_t>(c.maxEventsInQueue), static_cast<int32_t>(c.maxTimeoutSeconds));

    m_DispatcherConfig.format = m_BaseProtocolVersion == 0 ? DispatcherConfig::kObjectBatch : DispatcherConfig::kLineBatch;
    m_DispatcherConfig.url1 = !m_TestEventUrl.empty() ? m_TestEventUrl : c.eventsEndPoint;
    m_DispatcherConfig.url2 = !m_TestNewEventUrl.empty() ? m_TestNewEventUrl : c.newEventsEndPoint;
    m_DispatcherConfig.maxEventsPerRequest = c.maxEventsInGroup;
    m_DispatcherConfig.retryWaits.clear();
    // Negative waits become 0, since the dispatcher's list is unsigned: {-5, 10} turns into {0,
    // 10}.
    for (int32_t wait : c.dispatchRetryWaits)
        m_DispatcherConfig.retryWaits.push_back(wait > 0 ? static_cast<uint32_t>(wait) : 0u);
    m_DispatcherConfig.archiveExpirySeconds = c.archivedSessionExpirySeconds;
    m_DispatcherConfig.maxContinuousRequests = c.maxContinuousRequests;
    m_DispatcherConfig.continuousPauseSeconds = c.maxContinuousRequestTimeoutSeconds;
    std::map<core::string, core::string> uploadHeaders;
    if (m_DevelopmentBuild)
        uploadHeaders[core::string("debug_device")] = core::string("true");
    m_Handler->StartDispatcher(m_DispatcherConfig, uploadHeaders);

    // Kept from before the install step sets it, because PostDeviceInfo must tell a first launch
    // from an update.
    const bool wasInstalled = m_PersistentValues.app_installed;
    if (m_NewSession)
    {
        SendEvent(AppStartEvent(), kDeliverNow);
        if (!wasInstalled)
        {
            AppInstallEvent install;
            install.engineVersion = GetEngineVersionString();
            CloudWebService::DeviceFacts facts;
            m_FactsSource(facts);
            install.appVersion = facts.appVersion;
            SendEvent(install, kDeliverNow);
            m_PersistentValues.app_installed = true;
        }
    }
    PostDeviceInfo(wasInstalled);
    SavePersistentValues();

    // The list is swapped out under the lock and queued outside it, so threads that post events
    // are not held up by the handler.
    std::vector<QueuedEvent> pending;
    {
        Mutex::AutoLock lock(m_PendingLock);
        pending.swap(m_PendingRecords);
    }
    for (const QueuedEvent& record : pending)
        m_Handler->QueueEvent(record);
    // Cleared only after the start events are out; while it is set, a resume from pause goes
    // through the configure step again.
    m_NewSession = false;
}

void VexraConnectClient::PostDeviceInfo(bool wasInstalled)
{
    CloudWebService::DeviceFacts facts;
    m_FactsSource(facts);
    if (facts.engineVersion.empty())
        facts.engineVersion = GetEngineVersionString();
    DeviceInfoEvent event(facts);
    // Two filters keep the event from being repeated: this comparison with the last facts seen by
    // this object, then the hash saved by an earlier run.
    const bool changed = !m_DeviceInfoCache.seen || m_DeviceInfoCache.osVersion != facts.osVersion ||
                         m_DeviceInfoCache.appVersion != facts.appVersion || m_DeviceInfoCache.engineVersion != facts.engineVersion ||
                         m_DeviceInfoCache.debugBuild != facts.debugBuild;
    m_DeviceInfoCache = {facts.osVersion, facts.appVersion, facts.engineVersion, facts.debugBuild, true};
    if (!changed || event.GetHash() == m_PersistentValues.app_info_hash)
        return;
    event.Collect(facts);
    m_PersistentValues.app_info_hash = event.GetHash();
    bool updatePosted = false;
    if (wasInstalled)
    {
        // Carries only what differs. If the engine is the same and the app went from 1.0 to 1.1,
        // only appVersion is filled in; with both left empty nothing is sent.
        AppUpdateEvent update;
        if (m_PersistentValues.engine_ver != facts.engineVersion)
            update.engineVersion = facts.engineVersion;
        if (m_PersistentValues.app_ver != facts.appVersion)
            update.appVersion = facts.appVersion;
        if (!update.engineVersion.empty() || !update.appVersion.empty())
        {
            SendEvent(update, kDeliverNow);
            updatePosted = true;
        }
    }
    SendEvent(event, kDeliverNow);
    if (updatePosted || !wasInstalled)
    {
        m_PersistentValues.engine_ver = facts.engineVersion;
        m_PersistentValues.app_ver = facts.appVersion;
    }
}

void VexraConnectClient::OnLeaveRunning()
{
    // Must run while the state is still kRunning: this event is posted without kDeliverNow and
    // would otherwise land in the pending list. Both callers therefore store their new state
    // afterwards.
    SendAppRunningEvent();
    SavePersistentValues();
}

void VexraConnectClient::OnPause()
{
    if (GetState() == kRunning)
        OnLeaveRunning();
    StoreState(kPaused);
    if (m_Handler == nullptr)
        return;
    // Flushed first, so that what the session has queued so far is dealt with before the queue is
    // paused.
    m_Handler->Flush();
    m_Handler->PauseEventQueue(true);
}

void VexraConnectClient::OnStop()
{
    if (GetState() == kRunning)
        OnLeaveRunning();
    // Posted with kDeliverNow because a stop can also come from kPaused, where a plain event would
    // only be held back.
    SendEvent(AppStopEvent(), kDeliverNow);
    if (m_Handler != nullptr)
        m_Handler->Flush();
    StoreState(kStopped);
    if (m_Handler == nullptr)
        return;
    m_Handler->StopEventQueue();
    m_Handler->StopDispatcher();
}

bool VexraConnectClient::Shutdown()
{
    if (GetState() == kUninitialized || m_Handler == nullptr || m_InTransition)
        return false;
    // OnStop still needs the handler and its queue, so this comes before the reference is dropped.
    RequestState(kStopped);
    if (m_ConnectReaderRegistered)
        m_Listeners.Unregister("connect", &ReadConnectSectionOfClient, this);
    m_ConnectReaderRegistered = false;
    m_Handler->SetListener(nullptr);
    m_Handler->Release();
    m_Handler = nullptr;
    // The next start reads the stored file again before it asks the server.
    m_ConfigFileLoaded = false;
    m_ConfigCached = false;
    return true;
}

void VexraConnectClient::OnSessionStateChanged(int32_t appState, uint64_t sessionId, uint64_t)
{
    // Compared before the id is overwritten; a different id is what makes OnRun send the start
    // event.
    m_NewSession = sessionId != m_Header.sessionid;
    m_Header.sessionid = sessionId;
    if (appState == kAppPaused)
    {
        RequestState(kPaused);
        return;
    }
    if (appState == kAppStopped)
    {
        Shutdown();
        return;
    }
    // A client that was never set up, or was stopped, is filled from the settings again before it
    // can run.
    if ((GetState() == kUninitialized || GetState() == kStopped) && !SetupFromSettings())
        return;
    if (appState == kAppResumed && !m_NewSession)
    {
        RequestState(kRunning);
        return;
    }
    // At this point the client is usually still configuring, so the identifier's event waits in
    // the pending list and goes out with OnRun, or is dropped if the configuration disables the
    // client.
    if (RequestState(kRunning))
        RequestAdsId(GetAdvertisingIdService());
}

void VexraConnectClient::RequestAdsId(AdvertisingIdService& ads)
{
    if ((m_Header.platformid == 11 || m_AdsEnabled) && m_Interactive)
        ads.AddListener(*this);
}

void VexraConnectClient::OnAdsIdReceived(const core::string& adsId, bool trackingEnabled, const core::string& error)
{
    // The identifier leaves the device only when the user allows tracking with it.
    if (!error.empty() || adsId.empty() || !trackingEnabled)
        return;
    SendEvent(DeviceInfoEvent(adsId.c_str(), trackingEnabled), 0);
}

void VexraConnectClient::SendEvent(const CloudServiceEvent& event, uint32_t postFlags)
{
    QueueEvent(event, m_ServicePrefix, m_ProtocolVersion, postFlags);
}

void VexraConnectClient::QueueEvent(const CloudServiceEvent& event, const char* prefix, int32_t version, uint32_t postFlags)
{
    QueuedEvent record;
    // Stamped when posted, so an event that waits in the pending list keeps the time it happened.
    // The cast writes into the caller's event.
    const_cast<CloudServiceEvent&>(event).SetTimestamp(GetWallClockMs());
    event.ToJson(record.text, static_cast<uint32_t>(version > 0 ? version : 0), prefix);
    record.flags = event.GetFlags();
    // The kind is set only when the version differs from the base. With base 0, version 2 gives
    // kOtherVersionRecord; with base 2, version 0 gives kBaseVersionRecord; equal versions keep
    // the record's default.
    if (version != m_BaseProtocolVersion)
        record.kind = version != 0 ? QueuedEvent::kOtherVersionRecord : QueuedEvent::kBaseVersionRecord;
    PostRecord(record, postFlags);
}

// Hands the record over when there is a handler and the client runs or the caller insists;
// otherwise it waits for OnRun.
void VexraConnectClient::PostRecord(const QueuedEvent& record, uint32_t postFlags)
{
    if (m_Handler != nullptr && ((postFlags & kDeliverNow) != 0 || GetState() == kRunning))
    {
        m_Handler->QueueEvent(record);
        return;
    }
    Mutex::AutoLock lock(m_PendingLock);
    m_PendingRecords.push_back(record);
}

void VexraConnectClient::DropPendingRecords()
{
    Mutex::AutoLock lock(m_PendingLock);
    m_PendingRecords.clear();
}

void VexraConnectClient::LoadPersistentValues()
{
    core::string text;
    // When the file cannot be read, the values in memory stay as they are.
    if (m_Handler != nullptr && m_Handler->ReadFile("values", text))
        m_PersistentValues.FromJson(text);
}

void VexraConnectClient::SavePersistentValues()
{
    if (m_Handler != nullptr)
        m_Handler->SaveFile("values", m_PersistentValues.ToJson());
}

void VexraConnectClient::Tick(uint32_t nowSeconds)
{
    // Comes before the state test below, because a client that is still configuring can only move
    // on from here.
    HandleFileRead();
    if (m_RemoteSettings.TakeUpdate())
        if (RemoteSettingsUpdateHook hook = GetRemoteSettingsUpdateHook())
            hook();
    if (!m_AppRunningTimerEnabled || GetState() != kRunning)
        return;
    // The first tick while running only notes the time, so no report goes out before a full wait
    // has passed. 0 stands for not yet noted.
    if (m_AppRunningLast == 0)
    {
        m_AppRunningLast = nowSeconds;
        return;
    }
    if (static_cast<int64_t>(nowSeconds) - m_AppRunningLast < m_AppRunningTimeout)
        return;
    const std::vector<int32_t>& list = m_ConnectConfig.appRunningTimeouts;
    // Walks the list once and then stays on its last entry: {60, 300} gives a report after 60
    // seconds and then one every 300.
    if (m_AppRunningIndex + 1 < list.size())
        ++m_AppRunningIndex;
    m_AppRunningTimeout = list.empty() ? 3600 : list[m_AppRunningIndex];
    m_AppRunningLast = nowSeconds;
    SendAppRunningEvent();
}

void VexraConnectClient::SendAppRunningEvent()
{
    // Milliseconds become whole seconds, so 90500 is reported as 90. Without a service the report
    // says 0.
    const uint64_t elapsed = m_Service != nullptr ? m_Service->GetSessionElapsedMs() : 0;
    AppRunningEvent event(static_cast<uint32_t>(elapsed / 1000u), 0, 0, 0);
    event.localTimeOffset = GetLocalTimeOffsetMs();
    SendEvent(event, 0);
}

// The connect service.

namespace
{
void ServicePaused(const void* service, bool paused)
{
    static_cast<VexraConnectService*>(const_cast<void*>(service))->SetAppState(paused ? kAppPaused : kAppResumed);
}
void ServiceStopped(const void* service) { static_cast<VexraConnectService*>(const_cast<void*>(service))->SetAppState(kAppStopped); }
// The session and user keys survive a script's delete-all: copied before the store is emptied,
// written back after (those that were set).
const char* const kKeptPreferenceKeys[] = {kCloudUserIdKey, kSessionIdKey, kSessionElapsedKey, kBackgroundTimeKey};
// Each slot belongs to the key at the same index of kKeptPreferenceKeys, so both must keep the
// same length and order.
core::string g_KeptPreferences[4];

void KeepSessionPreferences(int32_t phase)
{
    for (size_t i = 0; i < 4; ++i)
    {
        const core::string key(kKeptPreferenceKeys[i]);
        if (phase == 0)
            g_KeptPreferences[i] = ::PlayerPrefs::GetString(key, core::string());
        else if (!g_KeptPreferences[i].empty() && g_KeptPreferences[i] != "0")
            ::PlayerPrefs::SetString(key, g_KeptPreferences[i]);
    }
}

void ServiceSceneAwake(const void* service, int32_t, AwakeFromLoadQueue&, int32_t loadMode)
{
    // SetAppState ignores a start while the state is already kAppStarted, so further loads of
    // these modes change nothing then.
    if (loadMode == 2 || loadMode == 4)
        static_cast<VexraConnectService*>(const_cast<void*>(service))->SetAppState(kAppStarted);
}
}  // namespace

VexraConnectService::VexraConnectService() : m_WallClock(&GetWallClockMs) {}

VexraConnectService::~VexraConnectService()
{
    if (!m_Subscribed)
        return;
    // Each pair of function and pointer must match one registered in SubscribeToPlayerEvents, or a
    // callback would later reach a destroyed service.
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    callbacks.playerPaused.Unregister(&ServicePaused, this);
    callbacks.playerQuit.Unregister(&ServiceStopped, this);
    callbacks.exitPlayMode.Unregister(&ServiceStopped, this);
    callbacks.spare01.Unregister(&ServiceStopped, this);
    callbacks.beforeSceneAwake.Unregister(&ServiceSceneAwake, this);
    ::PlayerPrefs::GetDeleteAllCallbacks().Unregister(&KeepSessionPreferences);
}

void VexraConnectService::SubscribeToPlayerEvents()
{
    if (m_Subscribed)
        return;
    m_Subscribed = true;
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    callbacks.playerPaused.Register(&ServicePaused, this);
    callbacks.playerQuit.Register(&ServiceStopped, this);
    callbacks.exitPlayMode.Register(&ServiceStopped, this);
    callbacks.spare01.Register(&ServiceStopped, this);
    callbacks.beforeSceneAwake.Register(&ServiceSceneAwake, this);
    // This callback carries no object pointer, so one registration is enough however many services
    // subscribe.
    if (!::PlayerPrefs::GetDeleteAllCallbacks().IsRegistered(&KeepSessionPreferences))
        ::PlayerPrefs::GetDeleteAllCallbacks().Register(&KeepSessionPreferences);
}

void VexraConnectService::SetAppState(AppRunState state)
{
    const uint64_t now = m_WallClock();
    // Repeats are dropped, and after a stop only a start counts. A quit followed by leaving play
    // mode therefore broadcasts one stop, not two.
    if (state == m_AppState || (m_AppState == kAppStopped && state != kAppStarted))
        return;
    m_AppState = state;
    if (state == kAppStarted || state == kAppResumed)
    {
        // A start may belong to a new process, so the last session is loaded from the preferences;
        // a resume still has it in memory.
        if (state == kAppStarted)
        {
            m_SessionId = ReadPrefNumber(kSessionIdKey);
            m_SessionElapsedMs = ReadPrefNumber(kSessionElapsedKey);
            m_BackgroundTimeMs = ReadPrefNumber(kBackgroundTimeKey);
        }
        m_ForegroundStartMs = now;
        // The session goes on only if it has an id, some elapsed time and a short enough break. If
        // the clock now stands before the stored background time, the unsigned difference wraps to
        // a huge value and a new session begins.
        if (m_SessionId == 0 || now - m_BackgroundTimeMs > kNewSessionAfterMs || m_SessionElapsedMs == 0)
        {
            m_SessionElapsedMs = 0;
            m_SessionId = GenerateRandomId();
            WritePrefNumber(kSessionIdKey, m_SessionId);
            WritePrefNumber(kSessionElapsedKey, m_SessionElapsedMs);
        }
    }
    else
    {
        if (m_ForegroundStartMs != 0)
            m_SessionElapsedMs += now - m_ForegroundStartMs;
        m_BackgroundTimeMs = now;
        // Saved on each move to the background, so the next launch can continue the session even
        // if the process ends there.
        WritePrefNumber(kSessionElapsedKey, m_SessionElapsedMs);
        WritePrefNumber(kBackgroundTimeKey, m_BackgroundTimeMs);
    }
    // Broadcast last, once id and elapsed time are settled, because listeners act on them during
    // the call.
    GetGlobalCallbackArrays().analyticsSessionEvent.Invoke(m_AppState, m_SessionId, m_SessionElapsedMs);
}

uint64_t VexraConnectService::GetSessionElapsedMs() const
{
    uint64_t elapsed = m_SessionElapsedMs;
    // The running span is added only in the foreground. When the client asks during a pause's
    // broadcast, that span is already in the total and the state is kAppPaused, so it is not
    // counted twice.
    if ((m_AppState == kAppStarted || m_AppState == kAppResumed) && m_ForegroundStartMs != 0)
        elapsed += m_WallClock() - m_ForegroundStartMs;
    return elapsed;
}
namespace
{
VexraConnectClient* g_ConnectClient = nullptr;
VexraConnectService* g_ConnectService = nullptr;
}  // namespace

void InitializeConnectModule()
{
    if (g_ConnectClient != nullptr)
        return;
    // The client exists before the service subscribes, so it is already registered for session
    // events when the first player event arrives.
    g_ConnectClient = VEXRA_NEW(VexraConnectClient, MemLabel::CloudService)(nullptr);
    g_ConnectService = VEXRA_NEW(VexraConnectService, MemLabel::CloudService)();
    g_ConnectClient->SetConnectService(g_ConnectService);
    g_ConnectService->SubscribeToPlayerEvents();
    SetRemoteSettingsUpdateHook(&CallScriptsRemoteSettingsUpdate);
}

void CleanupConnectModule()
{
    if (g_ConnectClient == nullptr)
        return;
    // The stop is sent while both objects are alive: the client reacts by closing its session and
    // asks the service for the elapsed time. For the same reason the client is deleted before the
    // service it points to.
    g_ConnectService->SetAppState(kAppStopped);
    SetRemoteSettingsUpdateHook(nullptr);
    VEXRA_DELETE(g_ConnectClient, MemLabel::CloudService);
    VEXRA_DELETE(g_ConnectService, MemLabel::CloudService);
    g_ConnectClient = nullptr;
    g_ConnectService = nullptr;
}

VexraConnectClient* GetConnectClient() { return g_ConnectClient; }

void TickConnectClient()
{
    if (g_ConnectClient == nullptr)
        return;
    const double now = GetTimeSinceStartup();
    // Cut to whole seconds. A time not above 0 becomes 0, since converting a negative double to an
    // unsigned integer is undefined.
    g_ConnectClient->Tick(now > 0.0 ? static_cast<uint32_t>(now) : 0u);
}
}  // namespace Connect
}  // namespace VexraEngine
