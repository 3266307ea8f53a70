/*
 * Tracks asset bundles that arrive as a byte stream or come straight from the cache, each as a
 * reference-counted record around one load operation. The feeding side pushes bytes through
 * FeedData until the final call marks the record complete; the player loop's hook, or a caller in
 * WaitAndIntegrate, then takes it off the active list. One mutex guards the list and the counts,
 * while progress and failure pass through atomic flags, so feeding and polling need no lock.
 */
#include "Runtime/AssetBundles/StreamedAssetBundleDownload.h"

#include <chrono>
#include <thread>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
// The active list (doubly linked, head first) and the mutex of the list and every count.
Mutex& ListMutex()
{
    static Mutex mutex;
    return mutex;
}
constinit StreamedAssetBundleDownload* gHead = nullptr;

AssetBundleStreamReceiver* CreateReceiver(const char* url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc, bool cached)
{
    return StreamedAssetBundleDownload::Create(url, hashLow, hashHigh, crc, cached);
}

AssetBundleStreamReceiver* CreateCachedReceiver(const char* url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc)
{
    return StreamedAssetBundleDownload::CreateFromCache(url, hashLow, hashHigh, crc);
}
}  // namespace

StreamedAssetBundleDownload::StreamedAssetBundleDownload(const char* url, uint32_t crc, bool cached)
    : m_Error(MemLabel::File), m_Cached(cached)
{
    m_Operation = VEXRA_NEW(AssetBundleLoadFromStreamAsyncOperation, MemLabel::File)(url);
    m_Operation->SetCRC(crc);
    m_Operation->SetStreaming(true);
}

StreamedAssetBundleDownload::~StreamedAssetBundleDownload()
{
    m_Operation->Release();
}

StreamedAssetBundleDownload* StreamedAssetBundleDownload::Create(const char* url, uint64_t hashLow, uint64_t hashHigh,
                                                                 uint32_t crc, bool cached)
{
    StreamedAssetBundleDownload* record = VEXRA_NEW(StreamedAssetBundleDownload, MemLabel::File)(url, crc, cached);
    // A cached download is written to its version's folder in the default cache.
    if (cached)
        record->m_Operation->SetCacheLocation(Cache::FolderPathForURL(url != nullptr ? url : "", hashLow, hashHigh));
    // Linked last, because the player loop's pass can see the record from here on.
    record->Link();
    return record;
}

StreamedAssetBundleDownload* StreamedAssetBundleDownload::CreateFromCache(const char* url, uint64_t hashLow,
                                                                          uint64_t hashHigh, uint32_t crc)
{
    if (url == nullptr)
        return nullptr;
    const core::string folder = Cache::FolderPathForURL(url, hashLow, hashHigh);
    if (folder.empty() || !IsFileCreated(AppendPathName(folder, "__data")))
        return nullptr;
    StreamedAssetBundleDownload* record = VEXRA_NEW(StreamedAssetBundleDownload, MemLabel::File)(url, crc, true);
    // The record is not on the list yet and nobody else has it, so a failed load deletes it
    // directly instead of going through the count that Link sets up.
    if (!record->m_Operation->LoadCachedFolder(folder))
    {
        VEXRA_DELETE(record, MemLabel::File);
        return nullptr;
    }
    // No bytes will be fed, so the flags FeedData sets at its final call are set here, and only
    // integration remains.
    record->m_HasBundle.store(true, std::memory_order_release);
    record->m_Complete.store(true, std::memory_order_release);
    record->Link();
    return record;
}

void StreamedAssetBundleDownload::Link()
{
    Mutex::AutoLock lock(ListMutex());
    // One reference is the list's, dropped at integration or clean-up; the other is the creator's,
    // dropped through Release.
    m_RefCount = 2;
    m_Next = gHead;
    if (gHead != nullptr)
        gHead->m_Previous = this;
    gHead = this;
}

// The caller holds the list mutex. A record already off the list has null links and is not the
// head, so a second call changes nothing; Release relies on this for records unlinked earlier.
void StreamedAssetBundleDownload::Unlink()
{
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else if (gHead == this)
        gHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
}

void StreamedAssetBundleDownload::AddRef()
{
    Mutex::AutoLock lock(ListMutex());
    ++m_RefCount;
}

void StreamedAssetBundleDownload::Release()
{
    {
        // The inner scope ends the lock before the delete, so the destructor, which releases the
        // operation, runs outside the mutex.
        Mutex::AutoLock lock(ListMutex());
        if (--m_RefCount != 0)
            return;
        Unlink();
    }
    VEXRA_DELETE(this, MemLabel::File);
}

void StreamedAssetBundleDownload::StoreError(const core::string& text)
{
    if (m_Failed.load(std::memory_order_acquire))
        return;
    // The text is written before the flag's release store, so a reader that sees the flag also
    // sees the whole text. Later errors return above and leave the first one in place.
    m_Error = text;
    m_Failed.store(true, std::memory_order_release);
}

void StreamedAssetBundleDownload::FeedData(const uint8_t* bytes, size_t length, bool final)
{
    m_BytesFed.fetch_add(static_cast<int32_t>(length), std::memory_order_acq_rel);
    // After a failure further chunks still count as fed but no longer reach the operation.
    if (!m_Failed.load(std::memory_order_acquire) && !m_Operation->FeedStream(bytes, length))
        StoreError(m_Operation->GetError());
    if (!final)
        return;
    if (!m_Failed.load(std::memory_order_acquire))
    {
        if (m_Operation->FinishStream())
        {
            m_HasBundle.store(true, std::memory_order_release);
            // A bundle that could not be cached was loaded from memory instead.
            m_Cached.store(m_Cached.load(std::memory_order_acquire) && !m_Operation->GetCacheLocation().empty(),
                           std::memory_order_release);
        }
        else
            StoreError(m_Operation->GetError());
    }
    // Set after a failure too, and after the other flags, so a reader that acquires it sees the
    // outcome as well.
    m_Complete.store(true, std::memory_order_release);
}

void StreamedAssetBundleDownload::Abort(const char* reason)
{
    const char* text = reason != nullptr ? reason : "The download did not complete.";
    m_Operation->AbortStream(text);
    StoreError(text);
}

bool StreamedAssetBundleDownload::IsDone() const
{
    // A failure counts as done at once, whereas a complete download stays pending until it is
    // integrated.
    return HasFailed() || (IsComplete() && IsIntegrated());
}

const char* StreamedAssetBundleDownload::GetError() const
{
    return HasFailed() ? m_Error.c_str() : nullptr;
}

uint32_t StreamedAssetBundleDownload::GetExpectedSize() const
{
    const uint64_t size = m_Operation->GetArchiveSize();
    // Clamped rather than truncated: 5,000,000,000 bytes are reported as 4,294,967,295, not as
    // 705,032,704.
    return size < UINT32_MAX ? static_cast<uint32_t>(size) : UINT32_MAX;
}

void StreamedAssetBundleDownload::SetPriority(int32_t priority)
{
    m_Operation->SetPriority(priority);
}

AssetBundle* StreamedAssetBundleDownload::GetAssetBundle() const
{
    return m_Operation->GetAssetBundle();
}

// Needs the list mutex held and a record not integrated before, since a second run would drop a
// reference that is not the list's.
void StreamedAssetBundleDownload::IntegrateLocked()
{
    // The list's reference goes; the caller (the WWW) still holds its own.
    m_Integrated.store(true, std::memory_order_release);
    Unlink();
    --m_RefCount;
}

void StreamedAssetBundleDownload::WaitAndIntegrate()
{
    // Polls without the mutex, so other records can be integrated meanwhile. The thread that feeds
    // this record must not call it, as it would wait for itself.
    while (!IsComplete() && !HasFailed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Mutex::AutoLock lock(ListMutex());
    // Checked again under the mutex, because IntegrateAll may have taken the record since the wait
    // ended.
    if (!IsIntegrated() && !HasFailed())
        IntegrateLocked();
}

void StreamedAssetBundleDownload::IntegrateAll()
{
    Mutex::AutoLock lock(ListMutex());
    StreamedAssetBundleDownload* record = gHead;
    while (record != nullptr)
    {
        // Read before integrating, which clears the record's links.
        StreamedAssetBundleDownload* next = record->m_Next;
        if (!record->HasFailed() && record->IsComplete())
            record->IntegrateLocked();
        record = next;
    }
}

int32_t StreamedAssetBundleDownload::ActiveCount()
{
    Mutex::AutoLock lock(ListMutex());
    int32_t count = 0;
    for (StreamedAssetBundleDownload* record = gHead; record != nullptr; record = record->m_Next)
        ++count;
    return count;
}

void IntegrateStreamedAssetBundleDownloads()
{
    StreamedAssetBundleDownload::IntegrateAll();
}

void InstallStreamedAssetBundleDownloads()
{
    SetAssetBundleStreamReceiverFactory(&CreateReceiver);
    SetCachedAssetBundleSource(&CreateCachedReceiver);
    SetPlayerLoopHostRequestsHook(&IntegrateStreamedAssetBundleDownloads);
}

void CleanupStreamedAssetBundleDownloads()
{
    // The hooks go first, so that no new records come in through them while the list is drained.
    SetAssetBundleStreamReceiverFactory(nullptr);
    SetCachedAssetBundleSource(nullptr);
    SetPlayerLoopHostRequestsHook(nullptr);
    // One record at a time out of the list under the mutex, then its reference goes.
    for (;;)
    {
        StreamedAssetBundleDownload* record = nullptr;
        {
            Mutex::AutoLock lock(ListMutex());
            record = gHead;
            if (record == nullptr)
                return;
            record->Unlink();
        }
        // A record whose creator still holds a reference goes from 2 to 1 here and lives on until
        // that creator's own Release.
        record->Release();
    }
}
