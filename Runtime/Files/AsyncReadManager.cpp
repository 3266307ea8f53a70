/*
 * Reads parts of files on one worker thread through a small cache of open files, and ends with
 * helpers for the application's data folders. Request queues a command and wakes the thread, which
 * takes the whole queue, reads each command and passes it to Complete; WaitForCompletion blocks
 * until then, and SyncRead does the same read on the calling thread. One mutex guards the queue
 * and waiting flags, another the cache, so a long read does not hold up Request. A command must
 * stay alive while it is queued.
 */
#include "Runtime/Files/AsyncReadManager.h"

#include <cstdio>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Platform/PlatformFolders.h"

namespace
{
constinit AsyncReadManager* g_AsyncReadManager = nullptr;
}

AsyncReadManager::AsyncReadManager() : m_Queue(MemLabel::File), m_ShuttingDown(false), m_UseCounter(0)
{
    m_Queue.reserve(16);
    for (CacheSlot& slot : m_Cache)
    {
        slot.file = nullptr;
        slot.stamp = 0;
    }
    m_Thread.SetName("AsyncReadManager");
    // Started last, because the thread uses the queue and the slots at once.
    m_Thread.Run(&ThreadEntry, this, 0);
}

AsyncReadManager::~AsyncReadManager()
{
    // The quit flag goes up before the wake-up. The thread then makes one more pass and leaves at
    // the loop's test; in the other order it could test too early and sleep again.
    m_Thread.SignalQuit();
    m_Wake.Signal();
    m_Thread.WaitForExit(true);
    // Commands that arrived after the thread's last look at the queue are completed as failed.
    dynamic_array<AsyncReadCommand*> left(MemLabel::File);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Set under the same lock as the swap: a command is either in the list taken here or
        // refused by Request.
        m_ShuttingDown = true;
        left.swap(m_Queue);
    }
    // Runs after the lock is released, since Complete takes that mutex itself.
    for (AsyncReadCommand* command : left)
        Complete(command, kAsyncReadFailed);
    Mutex::AutoLock lock(m_CacheMutex);
    for (CacheSlot& slot : m_Cache)
    {
        if (slot.file != nullptr)
            VEXRA_DELETE(slot.file, MemLabel::File);
        slot.file = nullptr;
    }
}

void* AsyncReadManager::ThreadEntry(void* self)
{
    static_cast<AsyncReadManager*>(self)->Run();
    return nullptr;
}

void AsyncReadManager::Run()
{
    dynamic_array<AsyncReadCommand*> work(MemLabel::File);
    work.reserve(16);
    while (!m_Thread.IsQuitSignaled())
    {
        m_Wake.WaitForSignal();
        {
            Mutex::AutoLock lock(m_QueueMutex);
            // Swapping keeps the lock short and lets the two arrays trade their storage back and
            // forth.
            work.swap(m_Queue);
        }
        for (AsyncReadCommand* command : work)
        {
            // A cancelled command is completed as failed without touching its file.
            const bool ok = !command->cancelled && ReadThroughCache(command);
            Complete(command, ok ? kAsyncReadComplete : kAsyncReadFailed);
        }
        // Without this the next swap would put finished commands back into the queue.
        work.clear();
    }
}

void AsyncReadManager::Request(AsyncReadCommand* command)
{
    VEXRA_ASSERT(command != nullptr);
    VEXRA_ASSERT_MSG(__atomic_load_n(&command->status, __ATOMIC_ACQUIRE) != kAsyncReadInProgress,
                     "the command is already queued");
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Set before the command is queued, so a wait straight after Request does not take it for
        // finished.
        __atomic_store_n(&command->status, int32_t(kAsyncReadInProgress), __ATOMIC_RELEASE);
        if (m_ShuttingDown)
        {
            lock.AutoUnlock();
            Complete(command, kAsyncReadFailed);
            return;
        }
        m_Queue.push_back(command);
    }
    m_Wake.Signal();
}

void AsyncReadManager::Complete(AsyncReadCommand* command, int32_t status)
{
    // The status and the waiting flag change hands under one lock: either the waiter sees the
    // final status or this sees the flag and signals, so no wake-up is lost.
    Mutex::AutoLock lock(m_QueueMutex);
    __atomic_store_n(&command->status, status, __ATOMIC_RELEASE);
    if (command->waiting)
        command->semaphore.Signal();
}

void AsyncReadManager::WaitForCompletion(AsyncReadCommand* command)
{
    VEXRA_ASSERT(command != nullptr);
    if (__atomic_load_n(&command->status, __ATOMIC_ACQUIRE) != kAsyncReadInProgress)
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Checked again under the lock, as the command may have finished since the first look.
        if (command->status != kAsyncReadInProgress)
            return;
        command->waiting = true;
    }
    command->semaphore.WaitForSignal();
    Mutex::AutoLock lock(m_QueueMutex);
    command->waiting = false;
}

// Bypasses the queue and ignores the cancelled flag, but shares the cache lock and so waits for a
// read in progress.
void AsyncReadManager::SyncRead(AsyncReadCommand* command)
{
    VEXRA_ASSERT(command != nullptr);
    command->status = ReadThroughCache(command) ? kAsyncReadComplete : kAsyncReadFailed;
}

bool AsyncReadManager::ReadThroughCache(AsyncReadCommand* command)
{
    // Held during the read too, because another thread could otherwise close the file or reuse its
    // slot. Getting 60 of 100 bytes is a failure.
    Mutex::AutoLock lock(m_CacheMutex);
    File* file = OpenCachedFile(command->path);
    if (file == nullptr)
        return false;
    return file->ReadAt(command->offset, command->buffer, static_cast<size_t>(command->size)) == command->size;
}

// Finds the path or reuses the slot with the lowest stamp: of 7, 5 and 6 the 5 goes. Empty slots
// have stamp 0 and so go first. The caller must hold m_CacheMutex.
File* AsyncReadManager::OpenCachedFile(const core::string& path)
{
    ++m_UseCounter;
    for (CacheSlot& slot : m_Cache)
    {
        if (slot.stamp != 0 && slot.path == path)
        {
            slot.stamp = m_UseCounter;
            return slot.file;
        }
    }
    CacheSlot* oldest = &m_Cache[0];
    for (CacheSlot& slot : m_Cache)
    {
        if (slot.stamp < oldest->stamp)
            oldest = &slot;
    }
    if (oldest->file == nullptr)
        oldest->file = VEXRA_NEW(File, MemLabel::File)();
    oldest->file->Close();
    if (!oldest->file->Open(path, FileOpenMode::Read))
    {
        char message[kFilePathBufferSize + 64];
        std::snprintf(message, sizeof(message), "Could not open file %s for read", path.c_str());
        ErrorString(message);
        // The slot becomes empty but keeps its File object for the next open.
        oldest->stamp = 0;
        oldest->path.clear();
        return nullptr;
    }
    // Stamp 0 marks an empty slot, so a counter that has wrapped to 0 moves on to 1.
    oldest->stamp = m_UseCounter != 0 ? m_UseCounter : ++m_UseCounter;
    oldest->path = path;
    return oldest->file;
}

// Waits for a running read to end; a later read of the path opens the file anew.
void AsyncReadManager::CloseCachedFile(const core::string& path)
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (CacheSlot& slot : m_Cache)
    {
        if (slot.stamp != 0 && slot.path == path)
        {
            slot.file->Close();
            slot.path.clear();
            slot.stamp = 0;
        }
    }
}

core::string AsyncReadManager::GetCachedPath(int slot)
{
    Mutex::AutoLock lock(m_CacheMutex);
    return slot >= 0 && slot < kCachedFiles && m_Cache[slot].stamp != 0 ? m_Cache[slot].path : core::string();
}

void CreateAsyncReadManager()
{
    if (g_AsyncReadManager == nullptr)
        g_AsyncReadManager = VEXRA_NEW(AsyncReadManager, MemLabel::File)();
}

void DestroyAsyncReadManager()
{
    AsyncReadManager* manager = g_AsyncReadManager;
    // Cleared first, so GetAsyncReadManager gives null while the destructor waits for the thread.
    g_AsyncReadManager = nullptr;
    if (manager != nullptr)
        VEXRA_DELETE(manager, MemLabel::File);
}

AsyncReadManager* GetAsyncReadManager()
{
    return g_AsyncReadManager;
}

bool ReadRegionEquals(const ReadRegion& a, const ReadRegion& b)
{
    return a.path == b.path && a.first == b.first && a.second == b.second;
}

// ---------------------------------------------------------------------------------------------
// Data folders

namespace
{
// Returns the folder once it exists, creating it if needed, and an empty string if that fails.
core::string EnsureFolder(const char* folder)
{
    core::string path(folder);
    if (path.empty())
        return path;
    if (IsDirectoryCreated(path))
        return path;
    return CreateDirectoryRecursive(path) ? path : core::string();
}
}  // namespace

core::string GetDataFolderPath()
{
    FileSystem* fileSystem = GetFileSystem();
    // Falls back to the platform's bundle path while there is no file system.
    const core::string contents = fileSystem != nullptr ? fileSystem->GetApplicationContentsPath() : core::string(IOSGetBundlePath());
    return AppendPathName(contents, core::string("Data"));
}

core::string GetStreamingAssetsPath()
{
    return AppendPathName(GetDataFolderPath(), core::string("Raw"));
}

core::string GetPersistentDataPath()
{
    return EnsureFolder(IOSGetDocumentsPath());
}

core::string GetTemporaryCachePath()
{
    return EnsureFolder(IOSGetCachesPath());
}

const char* GetSharedFolderName()
{
    return "Shared";
}
