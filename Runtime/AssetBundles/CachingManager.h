#pragma once
// The asset-bundle cache: downloaded bundles kept on disk so that a later request of the same
// bundle and version is served from there.
//
// Layout: the cache root is the application's Library folder joined with "VexraCache" (empty when
// the Library path is); each cache has a folder of its name there ("Shared" is the default cache)
// holding one folder per cached bundle version ("__data", the archive, and "__info", the folder
// info file) and its own cache info file "__info". Downloads are assembled in folders of "Temp"
// under the root, each holding "__lock" while it is written, and moved into place when complete.
//
//     Cache& cache = GetCachingManager().GetCurrentCache();
//     const core::string folder = cache.GetFolder(Cache::FolderNameForURL(url, low, high), false);
//     if (cache.GetAvailableSpace() < size && !cache.FreeSpace(size)) ...   // evicts the least recently used
//     MoveCacheFolder(GetCachingTempFolder() ..., folder);
//     cache.MarkFolderInUse(folder); cache.AddFolderToIndex(folder, bytes);
//
// At creation the manager indexes the cache folder on a thread of its own ("ReadCacheIndex"):
// every cached folder with the size of its files and the last-used time of its info file, ordered
// by that time; folders unused for longer than the expiration delay are deleted instead. Nobody
// waits for the scan: eviction meanwhile sees what is indexed so far. Every piece of a cache's
// state is under its recursive mutex. Info files are outside input: one that is missing, malformed,
// lists more names than it holds or names a file outside its folder gives the folder time 0
// (the first to go), and its names are never followed.
#include <atomic>
#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

inline constexpr const char* kDefaultCacheName = "Shared";
inline constexpr int64_t kDefaultCacheMaximumDiskSpace = INT64_MAX;
// 150 days.
inline constexpr int64_t kCacheExpirationDelay = 12960000;

// One cached folder of the index.
struct CachedFolderEntry
{
    core::string path;
    int64_t size = 0;
    int64_t time = 0;   // last used, seconds since 1970; 0 without a valid info file
};

class Cache
{
public:
    Cache();
    // Stops the scan (at its next folder) and waits for it.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The cached folder's name for a bundle version: the SHA-1 (40 lowercase hex digits) of the
    // URL's last path component (cut at its first '?'), followed by the version hash as 32 hex
    // digits when either half is non-zero. Host and directories of the URL take no part.
    static core::string FolderNameForURL(const core::string& url, uint64_t versionLow, uint64_t versionHigh);
    // The full path of that folder inside the default cache.
    static core::string FolderPathForURL(const core::string& url, uint64_t versionLow, uint64_t versionHigh);

    // Takes the expiry from the cache info file (now plus the delay without one); with scan, the
    // index is emptied and rebuilt on the "ReadCacheIndex" thread.
    void Open(const core::string& name, bool scan);
    const core::string& GetName() const { return m_Name; }
    void SetName(const core::string& name) { m_Name = name; }
    // The cache folder joined with the name (the cache folder itself for an empty name); with
    // create, made when missing (the empty string when that fails).
    core::string GetFolder(const core::string& name, bool create) const;

    // Full folder paths open for reading, never evicted.
    void MarkFolderInUse(const core::string& path);
    void ReleaseFolder(const core::string& path);
    bool IsFolderInUse(const core::string& path);

    // Indexes the folder with the size and its info file's time; an expired folder is deleted
    // instead. A folder indexed already is replaced.
    void AddFolderToIndex(const core::string& path, int64_t size);
    // Forgets a folder (its files deleted by the caller); nothing when it is not indexed.
    void RemoveFolderFromIndex(const core::string& path);
    void UpdateFolderTime(const core::string& path, int64_t time);

    // The smaller of the quota left and the volume's free bytes (the quota alone when the volume
    // cannot be asked).
    uint64_t GetAvailableSpace();
    // Evicts least recently used folders until the available space (counted from their recorded
    // sizes) covers the bytes; whether it does.
    bool FreeSpace(uint64_t bytes);
    // Evicts until the quota left covers the bytes; whether it does.
    bool EvictToFitQuota(int64_t bytes);
    // Rewrites the cache info file (expiry, format 1, the oldest entry's time); with
    // refreshExpiry the expiry becomes now plus the delay first.
    void WriteInfoFile(bool refreshExpiry);

    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    // Joins the scan (tests and tools; no operation of the cache waits for it).
    void WaitUntilReady();

    void SetMaximumDiskSpace(int64_t bytes);
    int64_t GetMaximumDiskSpace();
    int64_t GetUsedBytes();
    int64_t GetExpiryTime();
    int64_t GetExpirationDelay() const { return m_ExpirationDelay; }
    // A copy of the index, least recently used first.
    dynamic_array<CachedFolderEntry> GetIndex();

private:
    struct ByTime
    {
        bool operator()(const CachedFolderEntry& a, const CachedFolderEntry& b) const { return a.time < b.time; }
    };
    using Index = std::multiset<CachedFolderEntry, ByTime>;

    static void* ReadIndexThread(void* userData);
    void ReadIndex();
    // Under the mutex: whether the entry's folder could be deleted (and was).
    bool TryEvict(Index::iterator entry);
    Index::iterator FindIndexed(const core::string& path);

    core::string m_Name;
    int64_t m_ExpiryTime;
    int64_t m_UsedBytes;
    int64_t m_MaximumDiskSpace;
    int64_t m_ExpirationDelay;
    std::atomic<bool> m_Ready;
    Index m_Index;
    std::set<core::string> m_IndexedPaths;
    std::set<core::string> m_InUse;
    Thread m_Thread;
    Mutex m_Mutex;
};

class CachingManager
{
public:
    CachingManager() = default;
    ~CachingManager() { DestroyCache(); }
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Creates the default cache (rewriting its info file when its folder exists), opens it with a
    // scan and cleans the Temp area. Run by GetCachingManager on first use; running it again is a
    // restart of the cache (the previous one is stopped and dropped first).
    void Initialize();
    // Stops the scan and drops the cache; the next GetCachingManager starts it again. Before the
    // file system goes.
    void Shutdown();

    Cache& GetCurrentCache();
    void ReleaseFolder(const core::string& path);

    // Whether bundles are cached as LZ4 chunks (else as stored streams); set at creation.
    bool GetCompressCachedBundles() const { return m_CompressCachedBundles.load(std::memory_order_acquire); }
    void SetCompressCachedBundles(bool compress) { m_CompressCachedBundles.store(compress, std::memory_order_release); }

    // The current cache's in-use set.
    void MarkBundleInUse(const core::string& path);
    void ReleaseBundle(const core::string& path);
    bool IsBundleInUse(const core::string& path);

    bool IsInitialized() const { return m_Cache.load(std::memory_order_acquire) != nullptr; }

private:
    Cache* CreateCache(const char* name, int64_t maximumDiskSpace);
    void DestroyCache();

    std::atomic<Cache*> m_Cache{nullptr};
    std::atomic<bool> m_CompressCachedBundles{true};
    Mutex m_Lock;
};

// The manager, created and initialised on the first call.
CachingManager& GetCachingManager();
// The manager's Shutdown when it was ever started (the player's clean-up).
void ShutdownCachingManager();

core::string GetCacheRootPath();
// The root joined with the name (the root itself for an empty name). With create, a folder that is
// not a directory yet is made with its parents; the empty string when that fails.
core::string GetCacheFolderPath(const core::string& name, bool create);

// The folder info file: -1, the time, the number of names and the names, a line each. The bytes
// written (0 on failure).
size_t WriteFolderInfo(const core::string& folder, const dynamic_array<core::string>& fileNames);
size_t WriteFolderInfo(const core::string& folder, const dynamic_array<core::string>& fileNames, int64_t time);
// Every output optional. With names asked for, the count must be there and no larger than the
// lines that follow, and every name must stay inside the folder (not absolute, no ".." part).
bool ReadFolderInfo(const core::string& folder, int64_t* outTime, dynamic_array<core::string>* outFileNames);
bool ReadCacheInfo(const core::string& folder, int64_t* outExpiry, int64_t* outOldest);
// Total bytes of the files below the directory (0 when it is none or cannot be listed).
uint64_t GetFolderSize(const core::string& path);
// A new, empty download folder below "Temp", or the empty string.
core::string GetCachingTempFolder();
// Deletes every Temp folder that is not being written (no "__lock", or none of its files locked).
void CleanCachingTempFolder();
// Moves a finished download into place; an existing destination is refused and left as it is.
bool MoveCacheFolder(const core::string& source, const core::string& destination);
