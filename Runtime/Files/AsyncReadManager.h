#pragma once
// Reads byte ranges of files on the "AsyncReadManager" thread, so that loading code can ask for
// data ahead of time and wait only when it needs it. Up to ten files stay open between requests;
// the least recently used one is closed first.
//
//     AsyncReadCommand command;
//     command.path = path; command.buffer = bytes; command.size = n; command.offset = at;
//     GetAsyncReadManager()->Request(&command);
//     ...
//     GetAsyncReadManager()->WaitForCompletion(&command);   // then command.status
//
// The requester keeps the command alive until it is complete. Commands still queued when the
// manager shuts down are completed as failed, so no waiter is left hanging.
#include <cstdint>
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

class File;

enum AsyncReadStatus : int32_t
{
    kAsyncReadComplete = 0,
    kAsyncReadInProgress = 1,
    kAsyncReadFailed = 2,
};

struct AsyncReadCommand
{
    core::string path;
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    int32_t status = kAsyncReadComplete;
    bool cancelled = false;
    void* userData = nullptr;
    bool waiting = false;
    Semaphore semaphore;
};

class AsyncReadManager
{
public:
    enum { kCachedFiles = 10 };

    AsyncReadManager();
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    void Request(AsyncReadCommand* command);
    void WaitForCompletion(AsyncReadCommand* command);
    // Reads on the caller's thread through the same file cache.
    void SyncRead(AsyncReadCommand* command);
    void CloseCachedFile(const core::string& path);
    // Paths in the cache (tests): in slot order, empty for a free slot.
    core::string GetCachedPath(int slot);

private:
    static void* ThreadEntry(void* self);
    void Run();
    void Complete(AsyncReadCommand* command, int32_t status);
    bool ReadThroughCache(AsyncReadCommand* command);
    File* OpenCachedFile(const core::string& path);

    struct CacheSlot
    {
        File* file;
        core::string path;
        uint32_t stamp;
    };

    dynamic_array<AsyncReadCommand*> m_Queue;
    Mutex m_QueueMutex;
    Thread m_Thread;
    Semaphore m_Wake;
    bool m_ShuttingDown;
    CacheSlot m_Cache[kCachedFiles];
    uint32_t m_UseCounter;
    Mutex m_CacheMutex;
};

void CreateAsyncReadManager();
void DestroyAsyncReadManager();
AsyncReadManager* GetAsyncReadManager();

// Two read regions (path, two numbers) are equal when all three are.
struct ReadRegion
{
    core::string path;
    uint64_t first;
    uint64_t second;
};
bool ReadRegionEquals(const ReadRegion& a, const ReadRegion& b);

// The well-known folders. Data: the application contents joined with "Data"; streaming assets:
// Data/Raw; persistent data and temporary cache: the platform's Documents and Caches folders,
// created with their parents when missing (empty when that fails).
core::string GetDataFolderPath();
core::string GetStreamingAssetsPath();
core::string GetPersistentDataPath();
core::string GetTemporaryCachePath();
const char* GetSharedFolderName();
