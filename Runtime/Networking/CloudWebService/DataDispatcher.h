#pragma once
// Sends closed event groups to the collection service batch by batch: a group just closed when
// the dispatcher is idle, else the stored groups found by the archive scan (oldest first). A
// failed batch waits and is retried (the configured waits); a rejected one (400 to 499) is
// dropped; groups past the archive expiry are deleted unsent and counted in the next upload's
// "expired_session_dropped"; a sent group's folder is deleted.
//
// Worker thread: the groups, the scan and the sending. Main thread: Update, which polls the REST
// client, judges the answer and ends the waits. The client is used under the dispatcher's lock.
#include <atomic>
#include <cstdint>
#include <map>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/CloudWebService/DispatchRules.h"
#include "Runtime/Networking/CloudWebService/EventArchive.h"
#include "Runtime/Networking/CloudWebService/EventGroupQueue.h"
#include "Runtime/Networking/CloudWebService/WWWRestClient.h"

namespace VexraEngine
{
namespace CloudWebService
{
class ICloudJobScheduler;

class DataDispatcher : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum State : int32_t { kNotInitialized = 0, kRunning = 1, kStopped = 3 };
    // The archive's bound: groups and bytes kept on a device that cannot reach the service.
    static constexpr uint32_t kMaxArchivedGroups = 500;
    static constexpr uint64_t kMaxArchivedBytes = 32ull * 1024 * 1024;
    // How long Stop waits for the answer of a batch that is out.
    static constexpr int kStopWaitMilliseconds = 1000;
    // The epoch seconds the expiry is judged by; replaceable for tests.
    using WallClock = uint64_t (*)();

    DataDispatcher();
    ~DataDispatcher() override;

    bool Initialize(const core::string& archiveFolder, ICloudJobScheduler* scheduler, WWWRestClient* client, EventGroupQueue* producer);
    bool Start(const DispatcherConfig& config);
    // Main thread. A batch that is out is waited for (at most kStopWaitMilliseconds) and its
    // answer judged; the worker then keeps what was not taken on disk and goes idle.
    bool Stop();
    bool Shutdown();
    // Schedules a scan when idle.
    void Kick();
    // Main thread, once a frame; nowSeconds: seconds since start-up.
    void Update(uint64_t nowSeconds);
    // Main thread: the retries start over; a pending wait becomes the first configured wait.
    void ResetRetryWait();
    void SetWallClock(WallClock clock) { m_WallClock = clock; }
    void SetArchiveBound(uint32_t maxGroups, uint64_t maxBytes);
    // How a sent group's folder is deleted (DeleteEventGroupFolder); tests make it fail.
    using FolderDeleter = bool (*)(const core::string& archiveFolder, const core::string& name);
    void SetFolderDeleter(FolderDeleter deleter) { m_DeleteFolder = deleter; }

    // IDataProducerListener (worker thread).
    void OnGroupStarted(const core::string& folderName) override;
    bool OnGroupReady(EventGroup& group, int32_t slot) override;
    // IRestDownloaderListener (main thread, from Update).
    void OnDownloadDone(const RestResult& result) override;

    // The seconds of the wait in force (0: none); for the owner's display and tests.
    uint32_t GetWait() const { return m_Wait.load(); }
    bool IsIdle() const { return m_Idle.load(); }

private:
    static void RunDispatchNext(void* self);
    static void RunBatchDone(void* self);
    static void RunRetry(void* self);
    static void RunAbandon(void* self);
    bool IsActive() const { return m_State.load() == kRunning; }
    void DispatchNext();
    void StartGroup(EventGroup& group, int32_t slot);
    void SendGroup();
    void Post();
    void BatchDone();
    void FinishGroup();
    void ReleaseCurrent();
    void PostDeleteFailedReport(const EventGroup& group);

    std::atomic<int32_t> m_State{kNotInitialized};
    DispatcherConfig m_Config;  // written by Start, read on the worker after
    core::string m_ArchiveFolder{MemLabel::CloudService};
    ICloudJobScheduler* m_Scheduler = nullptr;
    WWWRestClient* m_Client = nullptr;
    EventGroupQueue* m_Producer = nullptr;
    Mutex m_ClientMutex;
    WallClock m_WallClock;
    std::atomic<uint32_t> m_MaxGroups{kMaxArchivedGroups};
    std::atomic<uint64_t> m_MaxBytes{kMaxArchivedBytes};

    // Worker thread.
    core::string m_LiveGroup{MemLabel::CloudService};
    EventGroup* m_Current = nullptr;
    int32_t m_CurrentSlot = -1;
    EventGroup m_StoredGroup;
    core::string m_Body{MemLabel::CloudService};
    uint64_t m_EventsInBatch = 0;
    uint64_t m_InvalidInBatch = 0;
    uint64_t m_Attempt = 0;
    uint32_t m_ContinuousCount = 0;
    uint32_t m_ExpiredDropped = 0;
    std::map<core::string, int32_t> m_FailedFolders;
    FolderDeleter m_DeleteFolder;
    // A delete_failed report is out: no group is current, but the dispatcher is not idle until
    // its answer is judged.
    bool m_ReportInFlight = false;

    std::atomic<bool> m_Idle{true};
    // Main thread (the retry index) and the wait, set by either side.
    uint64_t m_RetryIndex = 0;
    std::atomic<uint32_t> m_Wait{0};
    std::atomic<uint64_t> m_WaitStart{0};
    std::atomic<uint64_t> m_LastNow{0};
};
}  // namespace CloudWebService
}  // namespace VexraEngine
