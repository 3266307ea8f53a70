#pragma once
// One online service's usage-event pipeline: its folders under the persistent data path
// ("Vexra/<project id>/<service name>", "ArchivedEvents" in it), its worker thread, its event-group
// queue, dispatcher and REST client; and the manager that makes one handler per service type and
// updates the initialised ones once a frame.
//
// The manager here is the handler table; the game manager of slot 20 and class 301 that owns it
// is CloudWebServicesGameManager.h's.
#include <atomic>
#include <cstdint>
#include <list>
#include <deque>
#include <map>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/CloudWebService/CloudJobScheduler.h"
#include "Runtime/Networking/CloudWebService/DataDispatcher.h"
#include "Runtime/Networking/CloudWebService/EventGroupQueue.h"
#include "Runtime/Networking/CloudWebService/WWWRestClient.h"

namespace VexraEngine
{
namespace CloudWebService
{
enum CloudServiceType : int32_t
{
    kCloudServiceUnknown = 0,
    kCloudServiceAnalytics = 1,
    kCloudServiceEditor = 2,
    kCloudServiceTypeCount = 3,
};
const char* GetCloudServiceName(int32_t type);  // "UnknownType", "Analytics", "Editor"

class CloudWebServicesManager;

// What a handler tells its owner (the connect client).
class ICloudServiceHandlerListener
{
public:
    // Main thread, from the handler's update: a download of StartDownload ended. status is the
    // HTTP status (0 when no answer came); changed tells whether the stored file was replaced by
    // a new version.
    virtual void OnFileDownloaded(const core::string& name, const core::string& etag, bool changed, int32_t status) = 0;
    // The handler's worker thread: a ReadFileAsync ended; ok as ReadFile answers.
    virtual void OnFileRead(const core::string& name, const core::string& contents, bool ok) = 0;

protected:
    ~ICloudServiceHandlerListener() = default;
};

class CloudServiceHandler
{
public:
    enum InitializeFlags : uint32_t
    {
        kDeleteArchivedEvents = 1 << 0,
        kDeleteServiceFolder = 1 << 1,
    };

    CloudServiceHandler(CloudWebServicesManager* manager, int32_t type);
    ~CloudServiceHandler();
    CloudServiceHandler(const CloudServiceHandler&) = delete;
    CloudServiceHandler& operator=(const CloudServiceHandler&) = delete;

    // False when already initialised, or when the service folder cannot be made.
    bool Initialize(const core::string& projectId, uint32_t flags);
    bool Shutdown();
    void AddRef() { m_References.fetch_add(1); }
    // The last release shuts an initialised handler down, then destroys it.
    void Release();

    bool StartEventQueue(const core::string& sessionHeader, int32_t maxEventsInQueue, int32_t timeoutSeconds);
    bool PauseEventQueue(bool closeOpenGroup);
    bool StopEventQueue();
    bool QueueEvent(const QueuedEvent& event);
    bool StartDispatcher(const DispatcherConfig& config, const std::map<core::string, core::string>& requestHeaders);
    bool StopDispatcher();
    bool Flush();
    bool ResetRetryWait();
    // Files of the service folder (the configuration, the persistent values). SaveFile replaces the
    // file; ReadFile is false for a missing or empty file and, with an error in the log, for one
    // past kMaxServiceFileBytes (out is left empty then).
    static constexpr uint64_t kMaxServiceFileBytes = 1024 * 1024;
    bool SaveFile(const char* name, const core::string& text);
    bool ReadFile(const char* name, core::string& out);
    // Reads the file on the worker and tells the listener there. False when not initialised.
    bool ReadFileAsync(const char* name);
    // Queues the download of url into the service folder's file name (a POST of body when it is
    // not empty, else a GET; requestHeaders, when given, are its headers). Downloads run one at a
    // time in order; each ends with the listener's OnFileDownloaded. False when not initialised or
    // when the file's folder cannot be made.
    bool StartDownload(const char* name, const core::string& url, const std::map<core::string, core::string>* requestHeaders,
                       const core::string& body);
    size_t GetQueuedDownloadCount() const { return m_Downloads.size(); }
    // Once it returns, no call to the listener it replaced is running or still to come from a
    // worker job (file reads tell the listener of the moment they finish).
    void SetListener(ICloudServiceHandlerListener* listener)
    {
        Mutex::AutoLock lock(m_ListenerMutex);
        m_Listener.store(listener);
    }
    // Main thread, once a frame; true when the handler leaves the update list.
    bool Update(uint64_t nowSeconds);

    int32_t GetType() const { return m_Type; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetServiceFolder() const { return m_ServiceFolder; }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    bool IsInitialized() const { return m_Initialized; }
    DataDispatcher& GetDispatcher() { return m_Dispatcher; }

private:
    friend class CloudWebServicesManager;
    static bool ReadServiceFile(const core::string& path, const core::string& serviceName, core::string& out);
    static void ReadFileJob(void* userData);
    void ProcessDownloads();
    void ClearDownloads();

    CloudWebServicesManager* m_Manager;
    int32_t m_Type;
    core::string m_ProjectId{MemLabel::CloudService};
    core::string m_Name{MemLabel::CloudService};
    core::string m_ServiceFolder{MemLabel::CloudService};
    core::string m_ArchiveFolder{MemLabel::CloudService};
    DispatcherConfig m_Config;
    CloudJobScheduler m_Scheduler;
    EventGroupQueue m_Queue;
    WWWRestClient m_Client;
    DataDispatcher m_Dispatcher;
    std::deque<WebFileDownloader*> m_Downloads;  // main thread; the front one is in flight
    std::atomic<ICloudServiceHandlerListener*> m_Listener{nullptr};
    Mutex m_ListenerMutex;   // held around the worker's listener calls and SetListener
    bool m_Initialized = false;
    std::atomic<int32_t> m_References{1};
};

class CloudWebServicesManager
{
public:
    CloudWebServicesManager() = default;
    // Releases the manager's reference of every handler.
    ~CloudWebServicesManager();

    // The handler of the type, made on first use; null for type 0 and the count.
    CloudServiceHandler* GetCloudServiceHandler(int32_t type);
    // Once a frame: updates the handlers on the list, dropping those that ask to leave it.
    void UpdateHandlers(uint64_t nowSeconds);
    size_t GetUpdateListSize() const { return m_UpdateList.size(); }

    // The folder under which the services' folders are made: the persistent data path (the
    // temporary cache path when it is empty) unless set.
    void SetDataRoot(const core::string& root) { m_DataRoot = root; }
    core::string GetDataRoot() const;

private:
    friend class CloudServiceHandler;
    std::map<int32_t, CloudServiceHandler*> m_Handlers;
    std::list<CloudServiceHandler*> m_UpdateList;
    core::string m_DataRoot;
};
}  // namespace CloudWebService
}  // namespace VexraEngine
