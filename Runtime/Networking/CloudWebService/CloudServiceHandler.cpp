#include "Runtime/Networking/CloudWebService/CloudServiceHandler.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileUtilities.h"

namespace VexraEngine
{
namespace CloudWebService
{
const char* GetCloudServiceName(int32_t type)
{
    static const char* const kNames[kCloudServiceTypeCount] = {"UnknownType", "Analytics", "Editor"};
    return type >= 0 && type < kCloudServiceTypeCount ? kNames[type] : "";
}

CloudServiceHandler::CloudServiceHandler(CloudWebServicesManager* manager, int32_t type)
    : m_Manager(manager), m_Type(type), m_Name(core::string::ConstructWithLabel(GetCloudServiceName(type), MemLabel::CloudService))
{
}

CloudServiceHandler::~CloudServiceHandler() { Shutdown(); }

bool CloudServiceHandler::Initialize(const core::string& projectId, uint32_t flags)
{
    if (m_Initialized)
        return false;
    m_ProjectId = projectId;
    const core::string base = m_Manager != nullptr ? m_Manager->GetDataRoot() : GetPersistentDataPath();
    m_ServiceFolder = Format("%s%c%s%c%s%c%s", base.c_str(), '/', "Vexra", '/', projectId.c_str(), '/', m_Name.c_str());
    if ((flags & kDeleteServiceFolder) != 0)
        DeleteIfExists(m_ServiceFolder, true);
    m_ArchiveFolder = AppendPathName(m_ServiceFolder, core::string("ArchivedEvents"));
    if ((flags & kDeleteArchivedEvents) != 0)
        DeleteIfExists(m_ArchiveFolder, true);
    if (!CreateDirectoryRecursive(m_ArchiveFolder))
    {
        ErrorString(Format("Cannot create the folder '%s' of the %s service", m_ArchiveFolder.c_str(), m_Name.c_str()).c_str());
        return false;
    }
    m_Scheduler.Initialize();
    m_Queue.Initialize(m_ArchiveFolder, &m_Scheduler);
    m_Dispatcher.Initialize(m_ArchiveFolder, &m_Scheduler, &m_Client, &m_Queue);
    m_Queue.SetListener(&m_Dispatcher);
    if (m_Manager != nullptr)
        m_Manager->m_UpdateList.push_back(this);
    m_Initialized = true;
    return true;
}

bool CloudServiceHandler::Shutdown()
{
    if (!m_Initialized)
        return false;
    m_Initialized = false;
    if (m_Manager != nullptr)
        m_Manager->m_UpdateList.remove(this);
    m_Queue.Stop();
    m_Dispatcher.Stop();
    m_Scheduler.Shutdown();  // every job has run: nothing touches the groups any more
    m_Queue.Shutdown();
    m_Dispatcher.Shutdown();
    ClearDownloads();
    return true;
}

void CloudServiceHandler::ClearDownloads()
{
    for (WebFileDownloader* download : m_Downloads)
        VEXRA_DELETE(download, MemLabel::CloudService);
    m_Downloads.clear();
}

void CloudServiceHandler::Release()
{
    if (m_References.fetch_sub(1) != 1)
        return;
    Shutdown();
    VEXRA_DELETE(this, MemLabel::CloudService);
}

bool CloudServiceHandler::StartEventQueue(const core::string& sessionHeader, int32_t maxEventsInQueue, int32_t timeoutSeconds)
{
    return m_Initialized && m_Queue.Start(sessionHeader, maxEventsInQueue, timeoutSeconds);
}

bool CloudServiceHandler::PauseEventQueue(bool closeOpenGroup) { return m_Initialized && m_Queue.Pause(closeOpenGroup); }
bool CloudServiceHandler::StopEventQueue() { return m_Initialized && m_Queue.Stop(); }
bool CloudServiceHandler::QueueEvent(const QueuedEvent& event) { return m_Initialized && m_Queue.AddEvent(event); }
bool CloudServiceHandler::Flush() { return m_Initialized && m_Queue.Flush(); }
bool CloudServiceHandler::StopDispatcher() { return m_Initialized && m_Dispatcher.Stop(); }

bool CloudServiceHandler::ResetRetryWait()
{
    if (!m_Initialized)
        return false;
    m_Dispatcher.ResetRetryWait();
    return true;
}

bool CloudServiceHandler::StartDispatcher(const DispatcherConfig& config, const std::map<core::string, core::string>& requestHeaders)
{
    if (!m_Initialized)
        return false;
    m_Config = config;
    m_Client.GetRequestHeaders() = requestHeaders;
    return m_Dispatcher.Start(m_Config);
}

bool CloudServiceHandler::SaveFile(const char* name, const core::string& text)
{
    if (!m_Initialized)
        return false;
    return WriteBytesToFile(text.data(), text.size(), AppendPathName(m_ServiceFolder, core::string(name)));
}

bool CloudServiceHandler::ReadFile(const char* name, core::string& out)
{
    out.clear();
    return m_Initialized && ReadServiceFile(AppendPathName(m_ServiceFolder, core::string(name)), m_Name, out);
}

bool CloudServiceHandler::ReadServiceFile(const core::string& path, const core::string& serviceName, core::string& out)
{
    out.clear();
    if (!IsFileCreated(path))
        return false;
    const uint64_t length = GetFileLength(path);
    if (length > kMaxServiceFileBytes)
    {
        ErrorString(Format("The file '%s' of the %s service is %llu bytes, over the limit of %llu", path.c_str(), serviceName.c_str(),
                           static_cast<unsigned long long>(length), static_cast<unsigned long long>(kMaxServiceFileBytes))
                        .c_str());
        return false;
    }
    if (length == 0 || !ReadStringFromFile(&out, path) || out.size() > kMaxServiceFileBytes)
    {
        out.clear();
        return false;
    }
    return true;
}

namespace
{
struct ReadFileRecord
{
    core::string name{MemLabel::CloudService};
    core::string path{MemLabel::CloudService};
    core::string serviceName{MemLabel::CloudService};
    CloudServiceHandler* handler;
};
}  // namespace

bool CloudServiceHandler::ReadFileAsync(const char* name)
{
    if (!m_Initialized)
        return false;
    // The record carries all the job needs: the handler's own fields are the main thread's.
    ReadFileRecord* record = VEXRA_NEW(ReadFileRecord, MemLabel::CloudService)();
    record->name = name;
    record->path = AppendPathName(m_ServiceFolder, core::string(name));
    record->serviceName = m_Name;
    record->handler = this;
    if (!m_Scheduler.ScheduleJob(&ReadFileJob, record))
    {
        VEXRA_DELETE(record, MemLabel::CloudService);
        return false;
    }
    return true;
}

void CloudServiceHandler::ReadFileJob(void* userData)
{
    ReadFileRecord* record = static_cast<ReadFileRecord*>(userData);
    core::string text(MemLabel::CloudService);
    const bool ok = ReadServiceFile(record->path, record->serviceName, text);
    {
        // The listener of the moment, under the lock SetListener takes: a listener taken away
        // (its owner going) is never called after SetListener returns.
        Mutex::AutoLock lock(record->handler->m_ListenerMutex);
        if (ICloudServiceHandlerListener* listener = record->handler->m_Listener.load())
            listener->OnFileRead(record->name, text, ok);
    }
    VEXRA_DELETE(record, MemLabel::CloudService);
}

bool CloudServiceHandler::StartDownload(const char* name, const core::string& url,
                                        const std::map<core::string, core::string>* requestHeaders, const core::string& body)
{
    if (!m_Initialized)
        return false;
    const core::string path = AppendPathName(m_ServiceFolder, core::string(name));
    if (!CreateDirectoryRecursive(DeleteLastPathNameComponent(path)))
        return false;
    WebFileDownloader* download =
        VEXRA_NEW(WebFileDownloader, MemLabel::CloudService)(core::string::ConstructWithLabel(name, MemLabel::CloudService), path, url);
    if (requestHeaders != nullptr)
        download->GetClient().GetRequestHeaders() = *requestHeaders;
    download->SetBody(body);
    m_Downloads.push_back(download);
    if (m_Downloads.size() == 1)
        download->Begin();
    return true;
}

void CloudServiceHandler::ProcessDownloads()
{
    while (!m_Downloads.empty())
    {
        WebFileDownloader* head = m_Downloads.front();
        head->Poll();
        if (!head->IsDone())
            return;
        m_Downloads.pop_front();
        // The next one goes out first, so that a download the listener queues waits its turn; one
        // that cannot be sent is done at once and is reported by the next round.
        if (!m_Downloads.empty())
            m_Downloads.front()->Begin();
        if (ICloudServiceHandlerListener* listener = m_Listener.load())
            listener->OnFileDownloaded(head->GetName(), head->GetEtag(), head->HasChanged(), head->GetStatus());
        VEXRA_DELETE(head, MemLabel::CloudService);
    }
}

bool CloudServiceHandler::Update(uint64_t nowSeconds)
{
    if (!m_Initialized || m_Type == kCloudServiceEditor)
        return true;
    ProcessDownloads();
    m_Queue.UpdateTimer(nowSeconds);
    m_Dispatcher.Update(nowSeconds);
    return false;
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    const std::map<int32_t, CloudServiceHandler*> handlers = m_Handlers;
    for (const auto& entry : handlers)
    {
        entry.second->m_Manager = nullptr;
        m_UpdateList.remove(entry.second);
        entry.second->Release();
    }
    m_Handlers.clear();
}

CloudServiceHandler* CloudWebServicesManager::GetCloudServiceHandler(int32_t type)
{
    if (type <= kCloudServiceUnknown || type >= kCloudServiceTypeCount)
        return nullptr;
    auto found = m_Handlers.find(type);
    if (found != m_Handlers.end())
        return found->second;
    CloudServiceHandler* handler = VEXRA_NEW(CloudServiceHandler, MemLabel::CloudService)(this, type);
    m_Handlers.emplace(type, handler);
    return handler;
}

void CloudWebServicesManager::UpdateHandlers(uint64_t nowSeconds)
{
    for (auto it = m_UpdateList.begin(); it != m_UpdateList.end();)
    {
        if ((*it)->Update(nowSeconds))
            it = m_UpdateList.erase(it);
        else
            ++it;
    }
}

core::string CloudWebServicesManager::GetDataRoot() const
{
    if (!m_DataRoot.empty())
        return m_DataRoot;
    core::string base = GetPersistentDataPath();
    return base.empty() ? GetTemporaryCachePath() : base;
}
}  // namespace CloudWebService
}  // namespace VexraEngine
