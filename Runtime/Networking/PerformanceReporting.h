#pragma once
// PerformanceReportingManager (class 305, manager slot 24): the start-up's moments, stamped from
// the engine's events, go out as one "startupTime" event when a loaded scene is first integrated,
// and each completed load of a scene of the build as a "sceneLoadingTime" event, both through the
// connect client under the "perf" prefix, version 1. Reporting runs from the session's start
// while analytics or performance reporting is enabled in the online-service settings, and the
// remote "performance" "enabled" switch holds both events back while it is false.
//
// Main thread; the remote switch is an atomic written by the configuration's reader on the
// analytics worker.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Networking/CloudWebService/CloudServiceEvent.h"
#include "Runtime/Networking/Connect/RemoteConfig.h"
#include "Runtime/Objects/GameManager.h"

class AwakeFromLoadQueue;
namespace VexraEngine
{
namespace Connect
{
class VexraConnectClient;
}
}  // namespace VexraEngine

// Urgent (flags 1); microseconds on the engine clock, each written only when not 0.
class StartupTimeEvent : public VexraEngine::CloudWebService::CloudServiceEvent
{
public:
    StartupTimeEvent() : CloudServiceEvent("startupTime", 1) {}
    void Write(JsonTextWriter& writer) const override;
    uint64_t gfxDone = 0, assembliesDone = 0, domainDone = 0, firstScene = 0, sceneInit = 0, sceneDone = 0;
};

class SceneLoadTimeEvent : public VexraEngine::CloudWebService::CloudServiceEvent
{
public:
    SceneLoadTimeEvent() : CloudServiceEvent("sceneLoadingTime", 0) {}
    void Write(JsonTextWriter& writer) const override;
    core::string sceneName;
    int32_t sceneIndex = 0;
    uint64_t backgroundTime = 0, integrateTime = 0, tsIntegrateTime = 0, totalTime = 0;
};

// What a completed scene load reports: its build index and four durations in milliseconds.
struct SceneLoadTiming
{
    int32_t buildIndex = -1;
    float backgroundMs = 0, integrateMs = 0, tsIntegrateMs = 0, totalMs = 0;
};
// The scene loads' completion event (raised by the scene loader with the scene's name).
using SceneLoadCompletedCallbacks = CallbackArray<void(const SceneLoadTiming& timing, const core::string& sceneName)>;
SceneLoadCompletedCallbacks& GetSceneLoadCompletedCallbacks();

// A duration in milliseconds as the event's nanoseconds (single precision, truncated).
uint64_t SceneLoadNanoseconds(float milliseconds);

class PerformanceReportingManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(PerformanceReportingManager, GlobalGameManager)
public:
    PerformanceReportingManager(MemoryLabel label, ObjectCreationMode mode);
    ~PerformanceReportingManager() override;
    void AwakeFromLoad(AwakeFromLoadMode) override {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    void SetEnabled(bool enabled);
    void OnSessionStateChanged(int32_t state);
    void StartReporting();
    void StopReporting();
    void SendStartupTime();
    void OnSceneLoaded(const SceneLoadTiming& timing, const core::string& sceneName);

    bool IsActive() const { return m_Active; }
    bool IsStartupSent() const { return m_StartupSent; }
    VexraEngine::Connect::PerformanceConfig& GetConfig() { return m_Config; }
    // The engine clock in seconds (tests replace it) and the client events go to (null: the
    // player's connect client).
    using EngineClock = double (*)();
    void SetEngineClock(EngineClock clock) { m_Clock = clock; }
    void SetClient(VexraEngine::Connect::VexraConnectClient* client) { m_Client = client; }
    // Tests: where the events go instead of the client's queue (with their prefix and version).
    using EventSink = void (*)(void* user, const VexraEngine::CloudWebService::CloudServiceEvent& event,
                               const char* prefix, int32_t version);
    void SetEventSink(EventSink sink, void* user)
    {
        m_Sink = sink;
        m_SinkUser = user;
    }

private:
    void RegisterEngineCallbacks();
    void UnregisterEngineCallbacks();
    VexraEngine::Connect::VexraConnectClient* Client() const;
    void Queue(const VexraEngine::CloudWebService::CloudServiceEvent& event);
    static void ReadSection(const void* userData, const char* section, const VexraEngine::Connect::ConfigSection& root);
    static void StampGraphicsReady(const void* self);
    static void StampScriptDomainReady(const void* self);
    static void StampAssembliesLoaded(const void* self);
    static void StampFirstScene(const void* self);
    static void StampSceneIntegration(const void* self, int32_t sceneHandle, AwakeFromLoadQueue& queue, int32_t mode);

    bool m_Active = false;
    bool m_EngineCallbacksRegistered = false;
    bool m_Enabled = false;
    bool m_StartupSent = false;
    double m_GraphicsReadyTime = 0, m_AssembliesLoadedTime = 0, m_ScriptDomainReadyTime = 0, m_FirstSceneTime = 0,
           m_SceneIntegrationTime = 0;
    VexraEngine::Connect::RemoteConfigListeners* m_Listeners = nullptr;
    VexraEngine::Connect::PerformanceConfig m_Config;
    EngineClock m_Clock;
    VexraEngine::Connect::VexraConnectClient* m_Client = nullptr;
    EventSink m_Sink = nullptr;
    void* m_SinkUser = nullptr;
};

PerformanceReportingManager* GetPerformanceReportingManagerIfExists();
