#include "Runtime/Networking/CloudWebService/DataDispatcher.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Networking/CloudWebService/CloudJobScheduler.h"
#include "Runtime/Networking/CloudWebService/EventRecords.h"

namespace VexraEngine
{
namespace CloudWebService
{
namespace
{
uint64_t WallSecondsNow() { return GetEventTimestampNow() / 1000u; }

void SetHeader(WWWRestClient& client, const char* name, const core::string& value)
{
    client.GetRequestHeaders()[core::string::ConstructWithLabel(name, MemLabel::CloudService)] = value;
}

void SetHeader(WWWRestClient& client, const char* name, uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
    SetHeader(client, name, core::string::ConstructWithLabel(text, MemLabel::CloudService));
}
}  // namespace

DataDispatcher::DataDispatcher() : m_WallClock(&WallSecondsNow), m_DeleteFolder(&DeleteEventGroupFolder) {}
DataDispatcher::~DataDispatcher() = default;

bool DataDispatcher::Initialize(const core::string& archiveFolder, ICloudJobScheduler* scheduler, WWWRestClient* client,
                                EventGroupQueue* producer)
{
    if (m_State.load() != kNotInitialized)
        return false;
    m_ArchiveFolder = archiveFolder;
    m_Scheduler = scheduler;
    m_Client = client;
    m_Producer = producer;
    m_StoredGroup.Reset();
    m_StoredGroup.archiveFolder = archiveFolder;
    m_Current = nullptr;
    m_CurrentSlot = -1;
    m_LiveGroup.clear();
    // A handler shut down while a batch was out starts idle again: the batch's group is on disk.
    m_Idle.store(true);
    m_ReportInFlight = false;
    m_Wait.store(0);
    m_RetryIndex = 0;
    m_ContinuousCount = 0;
    m_State.store(kStopped);
    return true;
}

bool DataDispatcher::Start(const DispatcherConfig& config)
{
    const int32_t state = m_State.load();
    if (state == kNotInitialized)
        return false;
    if (state == kRunning)
        return true;
    m_Config = config;
    if (m_Config.retryWaits.empty())
        m_Config.retryWaits.assign(std::begin(kDefaultRetryWaits), std::end(kDefaultRetryWaits));
    m_State.store(kRunning);
    if (m_Idle.load())
        m_Scheduler->ScheduleJob(&DataDispatcher::RunDispatchNext, this);
    return true;
}

bool DataDispatcher::Stop()
{
    if (m_State.load() != kRunning)
        return false;
    m_State.store(kStopped);
    // A batch that is out: its answer is waited for a little and judged, so that events the
    // service has taken are not left in the archive to be sent again by the next run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitMilliseconds);
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_ClientMutex);
            m_Client->Poll();
            if (!m_Client->IsBusy())
                break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool DataDispatcher::Shutdown()
{
    m_State.store(kNotInitialized);
    Mutex::AutoLock lock(m_ClientMutex);
    m_Client->Cancel();
    return true;
}

void DataDispatcher::Kick()
{
    if (m_State.load() != kNotInitialized)
        m_Scheduler->ScheduleJob(&DataDispatcher::RunDispatchNext, this);
}

void DataDispatcher::SetArchiveBound(uint32_t maxGroups, uint64_t maxBytes)
{
    m_MaxGroups.store(maxGroups);
    m_MaxBytes.store(maxBytes);
}

void DataDispatcher::RunDispatchNext(void* self) { static_cast<DataDispatcher*>(self)->DispatchNext(); }
void DataDispatcher::RunBatchDone(void* self) { static_cast<DataDispatcher*>(self)->BatchDone(); }

void DataDispatcher::RunAbandon(void* self)
{
    DataDispatcher* dispatcher = static_cast<DataDispatcher*>(self);
    dispatcher->m_EventsInBatch = 0;
    dispatcher->m_InvalidInBatch = 0;
    dispatcher->BatchDone();
}

void DataDispatcher::RunRetry(void* self)
{
    DataDispatcher* dispatcher = static_cast<DataDispatcher*>(self);
    if (dispatcher->m_ReportInFlight && dispatcher->IsActive())
    {
        dispatcher->Post();
        return;
    }
    if (dispatcher->m_Current == nullptr || !dispatcher->IsActive())
        return;
    if (IsEventGroupExpired(dispatcher->m_Current->GetCreationTime(), dispatcher->m_WallClock(), dispatcher->m_Config.archiveExpirySeconds))
    {
        ++dispatcher->m_ExpiredDropped;
        dispatcher->FinishGroup();
        return;
    }
    dispatcher->Post();
}

void DataDispatcher::DispatchNext()
{
    while (m_Idle.load() && IsActive())
    {
        TrimEventArchive(m_ArchiveFolder, m_LiveGroup, m_MaxGroups.load(), m_MaxBytes.load());
        if (!FindNextArchivedGroup(m_ArchiveFolder, m_LiveGroup, m_WallClock(), m_Config.archiveExpirySeconds, m_FailedFolders,
                                   m_StoredGroup, m_ExpiredDropped))
            break;
        StartGroup(m_StoredGroup, -1);
    }
    if (m_Idle.load())
        m_ContinuousCount = 0;
}

void DataDispatcher::OnGroupStarted(const core::string& folderName) { m_LiveGroup = folderName; }

bool DataDispatcher::OnGroupReady(EventGroup& group, int32_t slot)
{
    m_LiveGroup.clear();
    if (!IsActive() || !m_Idle.load())
        return false;  // it is on disk: the scan finds it
    StartGroup(group, slot);
    return m_Current == &group;
}

void DataDispatcher::StartGroup(EventGroup& group, int32_t slot)
{
    m_Idle.store(false);
    m_Current = &group;
    m_CurrentSlot = slot;
    SendGroup();
}

void DataDispatcher::SendGroup()
{
    for (;;)
    {
        EventGroup& group = *m_Current;
        size_t n = group.events.size();
        if (m_Config.maxEventsPerRequest != 0 && n > m_Config.maxEventsPerRequest)
            n = m_Config.maxEventsPerRequest;
        if (n == 0)
        {
            FinishGroup();
            return;
        }
        int32_t format = m_Config.format;
        if (!group.tag.empty())
            format = std::atoi(group.tag.c_str());
        const EventBatchSource source{group.header, nullptr, n, group.events.data()};
        EventBatch batch;
        core::string url(MemLabel::CloudService);
        if (format == DispatcherConfig::kRawPost)
        {
            const char* bar = std::strchr(group.tag.c_str(), '|');
            url = bar != nullptr && bar[1] != '\0' ? core::string(bar + 1) : group.tag;
            batch.body = group.events[0].text;
            batch.written = 1;
        }
        else if (format == DispatcherConfig::kObjectBatch)
        {
            url = m_Config.url1;
            BuildObjectBatch(source, n, m_Config.headerKey.c_str(), m_Config.eventsKey.c_str(), batch);
        }
        else
        {
            url = m_Config.url2;
            BuildLineBatch(source, n, m_Config.commonKey.c_str(), batch);
        }
        if (batch.written == 0)
        {
            group.events.erase(group.events.begin(), group.events.begin() + static_cast<std::ptrdiff_t>(n));
            group.dirty = true;
            continue;
        }
        m_Body = batch.body;
        m_EventsInBatch = batch.written;
        m_InvalidInBatch = batch.skipped;
        {
            Mutex::AutoLock lock(m_ClientMutex);
            m_Client->SetUrl(url);
            SetHeader(*m_Client, "Accept", core::string("*/*"));
            SetHeader(*m_Client, "Content-Type", core::string("application/json"));
            SetHeader(*m_Client, "event_count", m_EventsInBatch);
            SetHeader(*m_Client, "data_block_id", MakeDataBlockId(m_Body.data(), m_Body.size()));
            SetHeader(*m_Client, "expired_session_dropped", m_ExpiredDropped);
        }
        m_ExpiredDropped = 0;
        m_Attempt = 0;
        const uint32_t pause = CountContinuousRequest(m_ContinuousCount, m_Config);
        if (pause != 0)
        {
            m_WaitStart.store(m_LastNow.load());
            m_Wait.store(pause);
            return;
        }
        Post();
        return;
    }
}

void DataDispatcher::Post()
{
    {
        // Judged under the client's lock: Stop either sees this request out and waits for it, or
        // has stopped the dispatcher before it could go.
        Mutex::AutoLock lock(m_ClientMutex);
        if (IsActive())
        {
            ++m_Attempt;
            SetHeader(*m_Client, "data_retry_count", m_Attempt);
            SetHeader(*m_Client, "continuous_request", m_ContinuousCount);
            m_Client->Post(m_Body.data(), m_Body.size(), this);
            return;
        }
    }
    // Stopped before it went out: nothing of it was sent; the group keeps it on disk.
    m_EventsInBatch = 0;
    m_InvalidInBatch = 0;
    BatchDone();
}

void DataDispatcher::OnDownloadDone(const RestResult& result)
{
    const int32_t state = m_State.load();
    if (state == kNotInitialized)
        return;
    const BatchVerdict verdict = JudgeBatchResponse(result.failed, result.status);
    if (state != kRunning)
    {
        // The answer of a batch that was out when the dispatcher stopped: the worker takes what
        // the service kept out of the group (or nothing) and leaves the rest on disk.
        m_Wait.store(0);
        m_Scheduler->ScheduleJob(verdict == BatchVerdict::kDone ? &DataDispatcher::RunBatchDone : &DataDispatcher::RunAbandon, this);
        return;
    }
    if (verdict == BatchVerdict::kRetry)
    {
        m_WaitStart.store(m_LastNow.load());
        m_Wait.store(NextRetryWait(m_RetryIndex, m_Config.retryWaits));
        return;
    }
    m_Wait.store(0);
    m_RetryIndex = 0;
    m_Scheduler->ScheduleJob(&DataDispatcher::RunBatchDone, this);
}

void DataDispatcher::ResetRetryWait()
{
    m_RetryIndex = 0;
    uint32_t wait = m_Wait.load();
    const uint32_t first = m_Config.retryWaits.empty() ? kRetryWaitWithoutList : m_Config.retryWaits[0];
    while (wait != 0 && !m_Wait.compare_exchange_weak(wait, first))
    {
    }
}

void DataDispatcher::Update(uint64_t nowSeconds)
{
    m_LastNow.store(nowSeconds);
    if (m_State.load() != kNotInitialized)
    {
        Mutex::AutoLock lock(m_ClientMutex);
        m_Client->Poll();  // may call OnDownloadDone, which only sets the wait and schedules
    }
    const uint32_t wait = m_Wait.load();
    if (wait != 0 && nowSeconds - m_WaitStart.load() >= wait && m_State.load() != kNotInitialized)
    {
        m_Wait.store(0);
        m_Scheduler->ScheduleJob(&DataDispatcher::RunRetry, this);
    }
}

void DataDispatcher::BatchDone()
{
    if (m_ReportInFlight)
    {
        m_ReportInFlight = false;
        m_Idle.store(true);
        DispatchNext();
        return;
    }
    if (m_Current == nullptr)
        return;
    EventGroup& group = *m_Current;
    const size_t sent = static_cast<size_t>(std::min<uint64_t>(m_EventsInBatch + m_InvalidInBatch, group.events.size()));
    group.events.erase(group.events.begin(), group.events.begin() + static_cast<std::ptrdiff_t>(sent));
    group.dirty = true;
    if (!IsActive())
    {
        // Interrupted: what is left stays on disk, exactly.
        if (group.events.empty())
            DeleteEventGroupFolder(m_ArchiveFolder, group.folderName);
        else if (!group.folderName.empty())
            SaveEventGroupEvents(group);
        ReleaseCurrent();
        return;
    }
    SendGroup();
}

void DataDispatcher::FinishGroup()
{
    EventGroup& group = *m_Current;
    if (!group.folderName.empty() && !m_DeleteFolder(m_ArchiveFolder, group.folderName))
    {
        WriteDeleteMarker(m_ArchiveFolder, group.folderName);
        m_FailedFolders[group.folderName] = 1;
        PostDeleteFailedReport(group);
        return;
    }
    ReleaseCurrent();
    DispatchNext();
}

void DataDispatcher::PostDeleteFailedReport(const EventGroup& group)
{
    DataErrorEvent report;
    report.params.path = m_ArchiveFolder;
    report.params.folder = group.folderName;
    const core::string folder = AppendPathName(m_ArchiveFolder, group.folderName);
    const char* const files[2] = {"e", "s"};
    for (int i = 0; i < 2; ++i)
    {
        const core::string path = AppendPathName(folder, core::string(files[i]));
        report.params.files[i].name = files[i];
        report.params.files[i].result = IsFileCreated(path) ? 0 : 1;
        report.params.files[i].locked = IsFileOrDirectoryInUse(path) ? 1 : 0;
    }
    // The report goes where the group's own batches went, in their format.
    int32_t format = m_Config.format;
    if (!group.tag.empty())
        format = std::atoi(group.tag.c_str());
    EventBatch batch;
    const bool built = BuildDeleteFailedBatch(report, group.header, format, m_Config.commonKey.c_str(), m_Config.headerKey.c_str(),
                                              m_Config.eventsKey.c_str(), batch);
    ReleaseCurrent();
    if (!built)
    {
        DispatchNext();
        return;
    }
    // Not idle while the report is out: a group closed meanwhile waits in the archive.
    m_Idle.store(false);
    m_ReportInFlight = true;
    m_Body = batch.body;
    m_EventsInBatch = 0;
    m_InvalidInBatch = 0;
    {
        Mutex::AutoLock lock(m_ClientMutex);
        m_Client->SetUrl(format == DispatcherConfig::kObjectBatch ? m_Config.url1 : m_Config.url2);
        SetHeader(*m_Client, "Accept", core::string("*/*"));
        SetHeader(*m_Client, "Content-Type", core::string("application/json"));
        SetHeader(*m_Client, "event_count", uint64_t{1});
        SetHeader(*m_Client, "data_block_id", MakeDataBlockId(m_Body.data(), m_Body.size()));
        SetHeader(*m_Client, "expired_session_dropped", m_ExpiredDropped);
    }
    m_ExpiredDropped = 0;
    m_Attempt = 0;
    Post();
}

void DataDispatcher::ReleaseCurrent()
{
    if (m_CurrentSlot >= 0 && m_Producer != nullptr)
        m_Producer->ReleaseGroup(m_CurrentSlot);
    else
        m_StoredGroup.Reset();
    m_Current = nullptr;
    m_CurrentSlot = -1;
    m_Idle.store(true);
}
}  // namespace CloudWebService
}  // namespace VexraEngine
