/*
 * Feeds incoming archive bytes through an ArchiveStorageConverter into a data file, then loads
 * that file like any archive on disk. FeedStream creates the converter on first use; OnHeaderRead
 * and OnDirectoryRead choose the target folder, open the output and turn away archives without
 * serialized files. FinishStream completes the conversion, checks the CRC, moves the folder into
 * the cache when one is in use and opens the result for integration. LoadCachedFolder skips the
 * conversion for a folder written earlier. m_StreamEnded shuts out further bytes, and
 * m_StreamMutex guards the converter pointer and the cache location.
 */
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"

#include <ctime>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Platform/PlatformFolders.h"
#include "Runtime/Player/PreloadManager.h"

namespace
{
// Both the converter's output and the later openings use this name, so folders already in a cache
// depend on it staying the same.
const char* const kStreamDataFile = "__data";
const char* const kStreamLockFile = "__lock";
const char* const kMemoryFolderBase = "VexraAssetBundle";
constexpr int32_t kMemoryFolderAttempts = 100;
// Folder flags set while the folder is written (bits 0 and 1; only bit 0, temporary, means
// anything to a handler).
constexpr uint64_t kWritingFolderFlags = 3;
}  // namespace

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const char* url)
    : AssetBundleLoadFromAsyncOperation(core::string(url != nullptr ? url : ""), MemLabel::File), m_CacheLocation(MemLabel::File)
{
}

// The callbacks can run on the converter's thread and use members of this object, so that thread
// has to be gone before the members are destroyed. The base destructor releases the data folder
// afterwards, when the lock file inside it is closed.
AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    // The converter's thread stops first, then the lock goes with its file.
    DestroyConverter();
    m_LockFile.Close();
}

void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    ArchiveStorageConverter* converter = nullptr;
    {
        // Only the pointer is taken under the lock; the converter is deleted outside it. Its
        // thread may be in a callback that calls GetCacheLocation or SetCacheLocation, and waiting
        // for that thread while holding the same mutex would deadlock.
        Mutex::AutoLock lock(m_StreamMutex);
        converter = m_Converter;
        m_Converter = nullptr;
    }
    if (converter != nullptr)
        VEXRA_DELETE(converter, MemLabel::File);
}

void AssetBundleLoadFromStreamAsyncOperation::SetCacheLocation(const core::string& path)
{
    Mutex::AutoLock lock(m_StreamMutex);
    m_CacheLocation = path;
}

core::string AssetBundleLoadFromStreamAsyncOperation::GetCacheLocation() const
{
    Mutex::AutoLock lock(m_StreamMutex);
    return m_CacheLocation;
}

AssetBundle* AssetBundleLoadFromStreamAsyncOperation::GetAssetBundle() const
{
    const int32_t id = GetAssetBundleInstanceID();
    // An object that isn't an AssetBundle gives null, just as an id of 0 does.
    return id != 0 ? dynamic_cast<AssetBundle*>(Object::IDToPointer(id)) : nullptr;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress() const
{
    if (GetAssetBundleInstanceID() != 0)
        return 1.0f;
    // Conversion makes up nine tenths: half converted with a base progress of 0 gives 0.45, and
    // fully converted gives 0.9 plus a tenth of the base progress.
    return 0.1f * PreloadManagerOperation::GetProgress() + 0.9f * m_ConversionProgress.load(std::memory_order_acquire);
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority)
{
    // Stored in the base first, because a converter created later takes its priority from
    // GetPriority.
    PreloadManagerOperation::SetPriority(priority);
    Mutex::AutoLock lock(m_StreamMutex);
    if (m_Converter != nullptr)
        m_Converter->SetThreadPriority(priority);
}

// m_Converter and m_StreamEnded are read here without m_StreamMutex, so feeding, finishing and
// aborting must not overlap. Null or empty input is accepted: it creates the converter if needed
// and refreshes the progress values.
bool AssetBundleLoadFromStreamAsyncOperation::FeedStream(const void* bytes, size_t length)
{
    if (GetResultCode() != kAssetBundleLoadNoFailure || GetArchiveStorage() != nullptr || m_StreamEnded)
        return false;
    if (m_Converter == nullptr)
    {
        ArchiveStorageConverter* converter = VEXRA_NEW(ArchiveStorageConverter, MemLabel::File)(this, m_ConvertOnOwnThread);
        converter->SetThreadPriority(GetPriority());
        // SetPriority may look at the pointer from another thread, so it is published under the
        // lock, after the converter has its priority.
        Mutex::AutoLock lock(m_StreamMutex);
        m_Converter = converter;
    }
    if (bytes != nullptr && length != 0 && m_Converter->Feed(bytes, length) < 0)
    {
        // Changes nothing when a callback has stored its own code, such as 3 from OnHeaderRead, so
        // the more exact cause survives.
        SetResult(kAssetBundleLoadDecompressionFailed);
        return false;
    }
    // Copied into atomics so that GetProgress can be answered without touching the converter,
    // which may be deleted in the meantime.
    m_ConversionProgress.store(m_Converter->GetProgress(), std::memory_order_release);
    m_ArchiveSize.store(m_Converter->GetArchiveSize(), std::memory_order_release);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishStream()
{
    if (GetResultCode() != kAssetBundleLoadNoFailure || GetArchiveStorage() != nullptr || m_StreamEnded)
        return false;
    // Set before the conversion ends, so a second call returns false even when this one fails.
    m_StreamEnded = true;
    if (!FinishConversion())
    {
        // Takes effect only for failures that stored no code; a 2 or 3 set inside FinishConversion
        // stays.
        SetResult(kAssetBundleLoadDecompressionFailed);
        return false;
    }
    m_ConversionProgress.store(1.0f, std::memory_order_release);
    // The opened archive is loaded on the main thread like any other; without a preload manager
    // (tests) the caller integrates it.
    if (GetPreloadManagerIfExists() != nullptr)
        QueueForIntegration();
    return true;
}

void AssetBundleLoadFromStreamAsyncOperation::AbortStream(const char* text)
{
    // Stored before the converter is destroyed, so nothing that happens during its shutdown can
    // get in ahead of this code. A null text gives the default message of code 8.
    SetResult(kAssetBundleLoadReadFailed, text);
    m_StreamEnded = true;
    DestroyConverter();
    m_LockFile.Close();
}

bool AssetBundleLoadFromStreamAsyncOperation::LoadCachedFolder(const core::string& folder)
{
    // Holds even when the folder proves unusable: after a return of false this operation accepts
    // no bytes.
    m_StreamEnded = true;
    int64_t lastUsed = 0;
    if (!ReadFolderInfo(folder, &lastUsed, nullptr))
        return false;
    Cache& cache = GetCachingManager().GetCurrentCache();
    // A folder a loaded bundle reads already stays that bundle's: this load (which then finds its
    // files loaded) neither marks nor releases it.
    if (!cache.IsFolderInUse(folder))
    {
        // The mark and the data path belong together: the path, set as cached, is what makes the
        // destructor release the folder when no bundle takes it.
        cache.MarkFolderInUse(folder);
        SetDataPath(folder, true);
    }
    SetCacheLocation(folder);
    // Checks an expected CRC against the cached data too. Apart from a mismatch, a failure here
    // stores no code, so the caller learns of it from the return value.
    if (OpenArchive(AppendPathName(folder, kStreamDataFile), 0) != 0)
        return false;
    dynamic_array<core::string> files(MemLabel::TempAlloc);
    files.push_back(core::string(kStreamDataFile));
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // The folder's info file and the cache's index are given the same time, so the two agree on
    // the last use.
    WriteFolderInfo(folder, files, now);
    cache.UpdateFolderTime(folder, now);
    m_ConversionProgress.store(1.0f, std::memory_order_release);
    if (GetPreloadManagerIfExists() != nullptr)
        QueueForIntegration();
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishConversion()
{
    if (m_Converter == nullptr)
        return false;
    uint32_t crc = 0;
    const bool converted = m_Converter->Finish(&crc);
    // The last chance to read the size, since the converter is deleted next.
    m_ArchiveSize.store(m_Converter->GetArchiveSize(), std::memory_order_release);
    DestroyConverter();
    if (!converted)
        return false;
    const uint32_t expected = GetExpectedCrc();
    if (expected != 0)
    {
        // 0 is taken as no CRC computed. Data whose CRC really is 0 goes this way as well, which
        // costs one more read but still compares it.
        if (crc == 0)
        {
            // Neither a copy nor a rewrite computes the CRC: "__data" is read back for it, and a
            // mismatch sets code 2 with both values.
            if (OpenArchive(AppendPathName(GetDataPath(), kStreamDataFile), 0) != 0)
                return false;
            // The reader was opened on the path the data was written to, and CommitToCache may
            // move that folder.
            ReleaseArchive();
        }
        else if (crc != expected)
        {
            SetResult(kAssetBundleLoadInvalidCrc,
                      Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", expected,
                             crc, GetBundleName().c_str())
                          .c_str());
            return false;
        }
        SetExpectedCrc(0);   // checked: the final opening does not read it again
    }
    // Follows the CRC check so that mismatching data isn't moved into the cache. Afterwards
    // GetDataPath names the final folder, or still the memory folder when nothing is cached.
    if (!CommitToCache())
        return false;
    return OpenArchive(AppendPathName(GetDataPath(), kStreamDataFile), 0) == 0;
}

bool AssetBundleLoadFromStreamAsyncOperation::CommitToCache()
{
    // Empty when no cache was asked for or PrepareMemoryFolder took over; the data then stays
    // where it is, and that counts as success.
    const core::string location = GetCacheLocation();
    if (location.empty())
        return true;
    // A copy is needed, since SetDataPath replaces the member before this method returns.
    const core::string temp = GetDataPath();
    const char* name = GetBundleName().c_str();
    dynamic_array<core::string> files(MemLabel::TempAlloc);
    files.push_back(core::string(kStreamDataFile));
    const size_t infoBytes = WriteFolderInfo(temp, files);
    if (infoBytes == 0)
    {
        SetResult(kAssetBundleLoadCacheInitFailed,
                  Format("Couldn't write cache header file when caching AssetBundle '%s'.", name).c_str());
        return false;
    }
    const uint64_t dataBytes = GetFileLength(AppendPathName(temp, kStreamDataFile));
    // The lock file is closed and deleted before the move, so it isn't carried into the cached
    // folder.
    m_LockFile.Lock(FileLockMode::Unlock);
    m_LockFile.Close();
    DeleteFileOrDirectory(AppendPathName(temp, kStreamLockFile));

    Cache& cache = GetCachingManager().GetCurrentCache();
    if (cache.GetFolder(core::string(), true).empty())
    {
        SetResult(kAssetBundleLoadCacheInitFailed,
                  Format("Couldn't create cache folder '%s' when caching AssetBundle '%s'.", temp.c_str(), name).c_str());
        return false;
    }
    const core::string final = cache.GetFolder(GetLastPathNameComponent(location), false);
    if (!MoveCacheFolder(temp, final))
    {
        SetResult(kAssetBundleLoadCacheInitFailed,
                  Format("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.", temp.c_str(),
                         final.c_str(), name)
                      .c_str());
        return false;
    }
    IOSSetExcludedFromBackup(AppendPathName(final, kStreamDataFile).c_str(), true);
    cache.MarkFolderInUse(final);
    // The index counts the info file too: 1000000 data bytes and 60 info bytes are entered as
    // 1000060.
    cache.AddFolderToIndex(final, static_cast<int64_t>(dataBytes + infoBytes));
    // Switched only after the move has worked. On the failures above, the operation still holds
    // the temporary folder, and its destructor releases that one.
    SetDataPath(final, true);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&)
{
    // The cache folder is tried first, and when it can't be had the memory folder takes over; the
    // load fails with code 3 only if both fail.
    if (!PrepareCacheFolder(converter) && !PrepareMemoryFolder(converter))
    {
        SetResult(kAssetBundleLoadCacheInitFailed);
        return false;
    }
    const core::string folder = GetDataPath();
    SetFileFlags(folder, kWritingFolderFlags, kWritingFolderFlags);
    if (!m_LockFile.Open(AppendPathName(folder, kStreamLockFile), FileOpenMode::Write))
    {
        SetResult(kAssetBundleLoadCacheInitFailed);
        return false;
    }
    // Taken before the output is opened and held until CommitToCache, AbortStream or the
    // destructor closes the file.
    m_LockFile.Lock(FileLockMode::Exclusive);
    // The cache's compression setting also decides how data in a memory folder is written.
    const int compression = GetCachingManager().GetCompressCachedBundles() ? kCompressionLz4 : kCompressionNone;
    if (!converter.OpenOutput(AppendPathName(folder, kStreamDataFile), compression, kCachedChunkSize))
    {
        SetResult(kAssetBundleLoadDecompressionFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader&)
{
    // One serialized-file node is enough. A missing node list and a list without such a node both
    // end in code 4.
    if (const dynamic_array<ArchiveNode>* nodes = converter.GetNodes())
        for (const ArchiveNode& node : *nodes)
            if ((node.flags & kArchiveNodeSerializedFile) != 0)
                return true;
    SetResult(kAssetBundleLoadNotAnAssetBundle);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheFolder(ArchiveStorageConverter& converter)
{
    const core::string location = GetCacheLocation();
    if (location.empty())
        return false;
    Cache& cache = GetCachingManager().GetCurrentCache();
    const core::string final = cache.GetFolder(GetLastPathNameComponent(location), false);
    if (final.empty())
        return false;
    // An older copy of the same version goes before the new one is written.
    if (IsDirectoryCreated(final))
    {
        // The final path has to be free for the move in CommitToCache, so an old copy that can't
        // be deleted rules out caching for this load.
        if (!DeleteFileOrDirectory(final))
        {
            WarningString(Format("Couldn't remove existing cached file '%s'.", final.c_str()).c_str());
            return false;
        }
        cache.RemoveFolderFromIndex(final);
    }
    // With 50 MB needed and 80 MB available nothing is evicted; with 30 MB available FreeSpace is
    // asked for the full 50 MB, not for the missing 20.
    const uint64_t needed = converter.GetExpectedOutputSize();
    if (needed > cache.GetAvailableSpace() && !cache.FreeSpace(needed))
    {
        WarningString("Not enough space in cache to write file.");
        return false;
    }
    // The data is written here and not under the final name, so a load broken off midway leaves no
    // partial folder where LoadCachedFolder would be pointed.
    const core::string temp = GetCachingTempFolder();
    if (temp.empty() || !CreateDirectory(temp))
    {
        WarningString(Format("Couldn't create temporary cache directory '%s'!", temp.c_str()).c_str());
        return false;
    }
    SetDataPath(temp, true);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder(ArchiveStorageConverter& converter)
{
    // From here on the bundle is not cached, even when caching was asked for.
    SetCacheLocation(core::string());
    // Has to come before a "mem:/" path is used; the failure branch below gives it back, as no
    // folder then needs it.
    AcquireMemoryFileSystem();
    // The folder is named after the first node's file name (a node's path is outside input: only
    // its last component, and only a plain one, is used).
    core::string base(kMemoryFolderBase);
    // A first node "a/b/data1" gives the base "data1", while a path ending in ".." keeps the
    // default base, as does a node list that is missing or empty.
    if (const dynamic_array<ArchiveNode>* nodes = converter.GetNodes(); nodes != nullptr && !nodes->empty())
    {
        const core::string name = GetLastPathNameComponent((*nodes)[0].path);
        if (!name.empty() && name != "." && name != "..")
            base = name;
    }
    const core::string folder = CreateUniqueTemporaryDirectory(AppendPathName("mem:/", base), kMemoryFolderAttempts);
    if (folder.empty())
    {
        ReleaseMemoryFileSystem();
        return false;
    }
    // Stored as not cached, so the destructor treats the folder as the operation's own and not as
    // one to hand back to the cache.
    SetDataPath(folder, false);
    return true;
}
