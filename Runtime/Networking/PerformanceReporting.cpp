/*
 * Collects start-up moments and scene-load durations and queues them as events for the connect
 * client. Engine callbacks are hooked for the manager's whole life, so moments are stamped even
 * before reporting starts. The session state then switches reporting on and off, which adds or
 * removes the scene-load callback and the reader of the remote configuration. Sending checks the
 * remote switch at that moment, and both kinds of event leave through Queue. Static callbacks get
 * the manager back from the user pointer, so each registration must be undone before the object
 * goes away.
 */
#include "Runtime/Networking/PerformanceReporting.h"

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/ConnectSettings.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// One list for the whole program, reached by the code that raises the event through
// GetSceneLoadCompletedCallbacks. The manager is on it only between StartReporting and
// StopReporting.
SceneLoadCompletedCallbacks g_SceneLoadCompleted;

// Truncates to whole microseconds: 1.25 s gives 1250000. A moment that was never stamped is 0 and
// stays 0, and a negative or NaN time also gives 0, which WriteIfSet then leaves out.
uint64_t Microseconds(double seconds)
{
    return seconds > 0.0 ? static_cast<uint64_t>(seconds * 1000000.0) : 0;
}

// Leaves the key out for 0, so a moment that was not reached is absent from the event instead of
// looking like time zero.
void WriteIfSet(JsonTextWriter& writer, const char* key, uint64_t value)
{
    if (value == 0)
        return;
    writer.Key(key);
    writer.Uint64(value);
}

// Unlike WriteIfSet this writes 0 too, so a scene-load event has all its durations even when one
// was too short or not valid.
void WriteU64(JsonTextWriter& writer, const char* key, uint64_t value)
{
    writer.Key(key);
    writer.Uint64(value);
}

// Callback lists carry the user pointer as const void*. Casting the const away is allowed because
// the registrations pass this from non-const member functions.
PerformanceReportingManager* Self(const void* userData)
{
    return static_cast<PerformanceReportingManager*>(const_cast<void*>(userData));
}
}  // namespace

void StartupTimeEvent::Write(JsonTextWriter& writer) const
{
    CloudServiceEvent::Write(writer);
    WriteIfSet(writer, "gfx_done", gfxDone);
    WriteIfSet(writer, "assemblies_done", assembliesDone);
    WriteIfSet(writer, "domain_done", domainDone);
    WriteIfSet(writer, "first_scene", firstScene);
    WriteIfSet(writer, "scene_init", sceneInit);
    WriteIfSet(writer, "scene_done", sceneDone);
}

void SceneLoadTimeEvent::Write(JsonTextWriter& writer) const
{
    CloudServiceEvent::Write(writer);
    writer.Key("scene_name");
    writer.String(sceneName);
    writer.Key("scene_index");
    writer.Int(sceneIndex);
    WriteU64(writer, "background_time", backgroundTime);
    WriteU64(writer, "integrate_time", integrateTime);
    WriteU64(writer, "ts_integrate_time", tsIntegrateTime);
    WriteU64(writer, "total_time", totalTime);
}

SceneLoadCompletedCallbacks& GetSceneLoadCompletedCallbacks() { return g_SceneLoadCompleted; }

uint64_t SceneLoadNanoseconds(float milliseconds)
{
    // Computed in float: 2.5 ms gives 2500000, but past 2^24 ns, about 16.8 ms, not every whole
    // nanosecond can be represented. The upper bound lies just under 2^64 (about 1.845e19),
    // because converting a larger float to uint64_t is undefined.
    const float scaled = milliseconds * 1000000.0f;
    // Negative, NaN or past 64 bits: nothing sensible to report.
    if (!(scaled > 0.0f) || scaled >= 1.8e19f)
        return 0;
    return static_cast<uint64_t>(scaled);
}

VEXRA_IMPLEMENT_OBJECT_CLASS(PerformanceReportingManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(PerformanceReportingManager)

PerformanceReportingManager::PerformanceReportingManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Clock(&GetTimeSinceStartup)
{
    // Hooked at construction and not in StartReporting, since start-up moments may pass before the
    // session starts. The clock is already set by the initialiser list, so a stamp can be taken at
    // once.
    RegisterEngineCallbacks();
    SetEnabled(true);
}

PerformanceReportingManager::~PerformanceReportingManager()
{
    // Engine callbacks go first so that no event reaches an object being destroyed.
    // SetEnabled(false) then gives back the use count taken in the constructor.
    UnregisterEngineCallbacks();
    StopReporting();
    SetEnabled(false);
}

// A client given through SetClient wins over the player's own. The result can be null, so callers
// test it.
VexraEngine::Connect::VexraConnectClient* PerformanceReportingManager::Client() const
{
    return m_Client != nullptr ? m_Client : VexraEngine::Connect::GetConnectClient();
}

namespace
{
void OnSession(const void* self, int32_t state, uint64_t, uint64_t) { Self(self)->OnSessionStateChanged(state); }
// Runs after each scene integration; SendStartupTime itself decides whether this is the one to
// report.
void OnSceneIntegrated(const void* self, int32_t, AwakeFromLoadQueue&, int32_t) { Self(self)->SendStartupTime(); }
void OnSceneLoadCompleted(const void* self, const SceneLoadTiming& timing, const core::string& name)
{
    Self(self)->OnSceneLoaded(timing, name);
}
}  // namespace

// This and the stamps below keep the latest time: if an event fires again before the start-up
// event is sent, the newer value replaces the older.
void PerformanceReportingManager::StampGraphicsReady(const void* self)
{
    Self(self)->m_GraphicsReadyTime = Self(self)->m_Clock();
}
void PerformanceReportingManager::StampScriptDomainReady(const void* self)
{
    Self(self)->m_ScriptDomainReadyTime = Self(self)->m_Clock();
}
void PerformanceReportingManager::StampAssembliesLoaded(const void* self)
{
    Self(self)->m_AssembliesLoadedTime = Self(self)->m_Clock();
}
void PerformanceReportingManager::StampFirstScene(const void* self)
{
    Self(self)->m_FirstSceneTime = Self(self)->m_Clock();
}
void PerformanceReportingManager::StampSceneIntegration(const void* self, int32_t, AwakeFromLoadQueue&, int32_t)
{
    Self(self)->m_SceneIntegrationTime = Self(self)->m_Clock();
}

void PerformanceReportingManager::RegisterEngineCallbacks()
{
    // The flag keeps a second call from registering the same callbacks twice.
    if (m_EngineCallbacksRegistered)
        return;
    m_EngineCallbacksRegistered = true;
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    callbacks.analyticsSessionEvent.Register(&OnSession, this);
    callbacks.playerGraphicsInitialized.Register(&StampGraphicsReady, this);
    callbacks.scriptingManagerReady.Register(&StampScriptDomainReady, this);
    callbacks.scriptAssembliesLoaded.Register(&StampAssembliesLoaded, this);
    callbacks.beforeFirstSceneLoad.Register(&StampFirstScene, this);
    callbacks.beforeSceneAwake.Register(&StampSceneIntegration, this);
    callbacks.afterSceneAwake.Register(&OnSceneIntegrated, this);
}

void PerformanceReportingManager::UnregisterEngineCallbacks()
{
    if (!m_EngineCallbacksRegistered)
        return;
    m_EngineCallbacksRegistered = false;
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    // Each removal repeats the function and user pointer of its registration. A callback added to
    // RegisterEngineCallbacks needs its line here, or it would be left pointing at a destroyed
    // manager.
    callbacks.analyticsSessionEvent.Unregister(&OnSession, this);
    callbacks.playerGraphicsInitialized.Unregister(&StampGraphicsReady, this);
    callbacks.scriptingManagerReady.Unregister(&StampScriptDomainReady, this);
    callbacks.scriptAssembliesLoaded.Unregister(&StampAssembliesLoaded, this);
    callbacks.beforeFirstSceneLoad.Unregister(&StampFirstScene, this);
    callbacks.beforeSceneAwake.Unregister(&StampSceneIntegration, this);
    callbacks.afterSceneAwake.Unregister(&OnSceneIntegrated, this);
}

void PerformanceReportingManager::SetEnabled(bool enabled)
{
    // The client keeps a count, so only real changes may pass: enabling twice must add 1 once, to
    // be matched by a single -1.
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    if (VexraEngine::Connect::VexraConnectClient* client = Client())
        client->AdjustAnalyticsUseCount(enabled ? 1 : -1);
}

void PerformanceReportingManager::OnSessionStateChanged(int32_t state)
{
    if (state == VexraEngine::Connect::kAppStarted)
    {
        const VexraAnalyticsSettings* analytics = GetVexraAnalyticsSettings();
        const PerformanceReportingSettings* performance = GetPerformanceReportingSettings();
        // Either setting is enough to start, and a settings object that does not exist counts as
        // disabled. States other than started and stopped change nothing.
        if ((analytics != nullptr && analytics->m_Enabled) || (performance != nullptr && performance->m_Enabled))
            StartReporting();
    }
    else if (state == VexraEngine::Connect::kAppStopped)
        StopReporting();
}

void PerformanceReportingManager::ReadSection(const void* userData, const char*, const VexraEngine::Connect::ConfigSection& root)
{
    // The user pointer here is the config and not the manager, as registered in StartReporting, so
    // Self must not be used on it.
    VexraEngine::Connect::ReadPerformanceSection(root, *static_cast<VexraEngine::Connect::PerformanceConfig*>(const_cast<void*>(userData)));
}

void PerformanceReportingManager::StartReporting()
{
    if (m_Active)
        return;
    m_Active = true;
    // A full list reports the capacity error; reporting goes on without scene-load events.
    g_SceneLoadCompleted.Register(&OnSceneLoadCompleted, this);
    VexraEngine::Connect::VexraConnectClient* client = Client();
    // Without a client reporting is still active, just with no remote configuration reader.
    // Repeated calls return at the top, so a client that appears later is picked up by the next
    // stop and start.
    if (m_Listeners == nullptr && client != nullptr)
    {
        m_Listeners = &client->GetRemoteConfigListeners();
        // The reference keeps the listener list alive until StopReporting has removed the reader
        // from it.
        m_Listeners->AddRef();
        // Keeps the result of Register, so that StopReporting removes the reader only if it was
        // really added.
        if (!m_Config.readerRegistered)
            m_Config.readerRegistered = m_Listeners->Register("performance", &ReadSection, &m_Config);
    }
}

void PerformanceReportingManager::StopReporting()
{
    if (!m_Active)
        return;
    g_SceneLoadCompleted.Unregister(&OnSceneLoadCompleted, this);
    if (m_Listeners != nullptr)
    {
        // Must come before Release, while this object still holds its reference to the list.
        if (m_Config.readerRegistered)
            m_Listeners->Unregister("performance", &ReadSection, &m_Config);
        m_Config.readerRegistered = false;
        // The client holds the first reference: never the last here.
        m_Listeners->Release();
        m_Listeners = nullptr;
    }
    m_Active = false;
}

void PerformanceReportingManager::Queue(const VexraEngine::CloudWebService::CloudServiceEvent& event)
{
    // A sink takes the event in place of the client. With neither a sink nor a client the event is
    // dropped.
    if (m_Sink != nullptr)
        m_Sink(m_SinkUser, event, "perf", 1);
    else if (VexraEngine::Connect::VexraConnectClient* client = Client())
        client->QueueEvent(event, "perf", 1, 0);
}

void PerformanceReportingManager::SendStartupTime()
{
    // A scene integrated while reporting is inactive or switched off remotely does not use up the
    // event; a later integration can still send it.
    if (!m_Active || m_StartupSent || !m_Config.enabled.load())
        return;
    // Not reset by StopReporting, so a new session on the same manager does not send the start-up
    // event again.
    m_StartupSent = true;
    StartupTimeEvent event;
    event.gfxDone = Microseconds(m_GraphicsReadyTime);
    event.assembliesDone = Microseconds(m_AssembliesLoadedTime);
    event.domainDone = Microseconds(m_ScriptDomainReadyTime);
    event.firstScene = Microseconds(m_FirstSceneTime);
    event.sceneInit = Microseconds(m_SceneIntegrationTime);
    // Read now instead of from a stamp: this call comes from the after-awake callback, so the
    // current time is the end of the scene's integration.
    event.sceneDone = Microseconds(m_Clock());
    Queue(event);
}

void PerformanceReportingManager::OnSceneLoaded(const SceneLoadTiming& timing, const core::string& sceneName)
{
    // A negative index, the default in SceneLoadTiming, marks a scene outside the build. Being
    // active is not tested here, because the callback is registered only while reporting runs.
    if (!m_Config.enabled.load() || !m_Enabled || timing.buildIndex < 0)
        return;
    SceneLoadTimeEvent event;
    event.sceneName = sceneName;
    event.sceneIndex = timing.buildIndex;
    event.backgroundTime = SceneLoadNanoseconds(timing.backgroundMs);
    event.integrateTime = SceneLoadNanoseconds(timing.integrateMs);
    event.tsIntegrateTime = SceneLoadNanoseconds(timing.tsIntegrateMs);
    event.totalTime = SceneLoadNanoseconds(timing.totalMs);
    Queue(event);
}

PerformanceReportingManager* GetPerformanceReportingManagerIfExists()
{
    // The slot may be empty or hold an object of another class, so the type is checked before the
    // static cast; both cases give null.
    Object* manager = GetGameManagerIfExists(kPerformanceReportingManager);
    return manager != nullptr && manager->Is<PerformanceReportingManager>()
               ? static_cast<PerformanceReportingManager*>(manager)
               : nullptr;
}
