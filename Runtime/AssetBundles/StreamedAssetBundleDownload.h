#pragma once
// The record that couples a WWW download carrying an asset-bundle archive to the stream load
// (AssetBundleLoadFromStreamAsyncOperation) fed while the bytes arrive.
//
//     InstallStreamedAssetBundleDownloads();     // start-up: WWW downloads of archives now stream
//     ...                                        // each frame the player loop calls
//     IntegrateStreamedAssetBundleDownloads();   // records whose bytes have all arrived are done
//     CleanupStreamedAssetBundleDownloads();     // shutdown
//
// A record is made by the WWW's archive test on the thread that delivers the data (or, for a cached
// request whose bundle the cache holds, by WWW::Create from the cached folder), linked into
// the active list and handed to the WWW; the WWW feeds every later block, then the end, or, when
// the download failed or was cancelled, aborts it (it fails and never becomes complete). It is
// done when it failed (at once) or when all bytes were fed and a frame's integration has run
// since. References: the active list's (until integration or clean-up) and the WWW's (until its
// destructor); one mutex guards the list and every count. The record points back at no WWW: the
// WWW owns it, never the reverse.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Networking/WWW.h"

class AssetBundle;
class AssetBundleLoadFromStreamAsyncOperation;

class StreamedAssetBundleDownload final : public AssetBundleStreamReceiver
{
public:
    // A linked record with two references (the list's and the caller's).
    static StreamedAssetBundleDownload* Create(const char* url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc,
                                               bool cached);
    // A linked record (two references) whose load opens the bundle version's cached folder, all
    // bytes there already: complete at once, done after the next integration. Null when the cache
    // holds no usable copy (no folder, no valid info file, an archive that does not open or whose
    // CRC differs): the bundle is downloaded then.
    static StreamedAssetBundleDownload* CreateFromCache(const char* url, uint64_t hashLow, uint64_t hashHigh,
                                                        uint32_t crc);

    void AddRef() override;
    void Release() override;
    void FeedData(const uint8_t* bytes, size_t length, bool final) override;
    // Fails the record and its load with the reason: it never becomes complete.
    void Abort(const char* reason) override;
    bool IsDone() const override;
    bool HasFailed() const override { return m_Failed.load(std::memory_order_acquire); }
    const char* GetError() const override;
    // Asked for, and (once finished) whether the bundle ended up in the cache.
    bool IsCached() const override { return m_Cached.load(std::memory_order_acquire); }
    void SetPriority(int32_t priority) override;
    // The archive's size as its header gives it, once that has arrived; else 0.
    uint32_t GetExpectedSize() const override;

    bool IsComplete() const { return m_Complete.load(std::memory_order_acquire); }
    bool IsIntegrated() const { return m_Integrated.load(std::memory_order_acquire); }
    // The archive was complete and opened: its bundle loads on the main thread.
    bool HasBundle() const { return m_HasBundle.load(std::memory_order_acquire); }
    // The loaded bundle once the main thread has loaded it (main thread).
    AssetBundle* GetAssetBundle() const;
    AssetBundleLoadFromStreamAsyncOperation* GetOperation() const { return m_Operation; }
    int32_t GetBytesFed() const { return m_BytesFed.load(std::memory_order_acquire); }
    // Sleeps in 1 ms steps until every byte was fed (or the record failed), then integrates a
    // record that did not fail (main thread).
    void WaitAndIntegrate();

    // Main thread, once per frame: every complete record that did not fail becomes integrated
    // and leaves the list.
    static void IntegrateAll();
    // Records still in the active list (tests, diagnostics).
    static int32_t ActiveCount();

    // Made by Create, destroyed by the last Release only.
    StreamedAssetBundleDownload(const char* url, uint32_t crc, bool cached);
    ~StreamedAssetBundleDownload() override;

private:
    // Links the new record with two references.
    void Link();
    // Under the list mutex.
    void Unlink();
    void IntegrateLocked();
    void StoreError(const core::string& text);

    friend void CleanupStreamedAssetBundleDownloads();

    StreamedAssetBundleDownload* m_Previous = nullptr;
    StreamedAssetBundleDownload* m_Next = nullptr;
    int32_t m_RefCount = 0;   // under the list mutex
    std::atomic<bool> m_Integrated{false};
    std::atomic<bool> m_Complete{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<bool> m_HasBundle{false};
    core::string m_Error;   // written once, before m_Failed is set
    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;
    std::atomic<int32_t> m_BytesFed{0};
    std::atomic<bool> m_Cached;
};

// Installs the record as the WWW's stream factory and its integration into the frame.
void InstallStreamedAssetBundleDownloads();
// Uninstalls both, then lets go of every record still in the active list.
void CleanupStreamedAssetBundleDownloads();
void IntegrateStreamedAssetBundleDownloads();
