#pragma once
// The load of an asset-bundle archive whose bytes arrive while it runs (a download that carries
// one). The downloader feeds each block as it comes, then finishes; the operation converts the
// archive while it arrives (ArchiveStorageConverter) into "__data" of a folder of its choosing,
// checks it and opens it, and the preload manager then loads it on the main thread like any
// opened archive (AssetBundleLoadFromAsyncOperation).
//
//     AssetBundleLoadFromStreamAsyncOperation* load =
//         VEXRA_NEW(AssetBundleLoadFromStreamAsyncOperation, MemLabel::File)(url);
//     load->SetCacheLocation(Cache::FolderPathForURL(url, low, high));   // cached downloads
//     load->SetCRC(crc);                  // 0: no check
//     load->SetStreaming(true);           // convert on a thread of its own
//     load->FeedStream(bytes, length);    // per block, from the downloading thread
//     load->FinishStream();               // after the last block: open, and queued for loading
//     ... load->GetError(), load->GetAssetBundle() (main thread) ...
//     load->Release();
//
// The folder: with a cache location, a new folder of the cache's "Temp" area, which holds
// "__lock" (locked) while it is written and, once the bundle is complete and its CRC right, gets
// "__info" and is moved into place; otherwise (or when the cache has no room, an old copy cannot
// be removed or no Temp folder can be made: warnings) a folder of the "mem:" file system. "__data"
// is LZ4 chunks of 131072 bytes while the caching manager compresses cached bundles, else one
// stored stream; an archive already in that form is copied.
//
// Results (the first failure wins; GetError gives its text): 9 the stream is no usable archive
// (also when it ends early), 3 no folder or "__lock" (or a cache step: "__info", the cache folder,
// the move), 4 no serialized file in the directory, 2 a CRC mismatch. Feed, finish and the queries
// run on the downloader's thread; with streaming on, the converter's thread calls the listener,
// whose results are published like every result (AssetBundleLoadFromAsyncOperation).
#include <atomic>
#include <cstdint>

#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/File.h"

class AssetBundle;

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    // The chunks of a cached bundle's "__data".
    static constexpr uint32_t kCachedChunkSize = 131072;

    explicit AssetBundleLoadFromStreamAsyncOperation(const char* url);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    // False once the operation has failed or the archive is open; a call without bytes only
    // refreshes the progress.
    bool FeedStream(const void* bytes, size_t length);
    // The end of the bytes: true when the archive is converted, checked, committed to the cache
    // when cached, open, and queued with the preload manager; false with the error set.
    bool FinishStream();
    // The end of a download that did not complete: the operation fails with the text (unless it
    // failed already); the conversion stops and lets go of its folder.
    void AbortStream(const char* text);
    // Instead of a stream: opens the archive of a cached folder where it is (with the CRC check
    // when one is expected), marks the folder used now and queues it for loading. False, with
    // nothing held, when the folder has no valid info file or its archive does not open.
    bool LoadCachedFolder(const core::string& folder);

    // Set by the downloader before the first block.
    void SetCRC(uint32_t crc) { SetExpectedCrc(crc); m_CRC = crc; }
    void SetStreaming(bool streaming) { m_ConvertOnOwnThread = streaming; }
    // The cached folder of the bundle's version (Cache::FolderPathForURL); empty: not cached.
    void SetCacheLocation(const core::string& path);

    core::string GetError() { return GetResultMessage(); }
    // The loaded bundle once the main thread has loaded it; else null. Main thread.
    AssetBundle* GetAssetBundle() const;
    const char* GetUrl() const { return GetBundleName().c_str(); }
    uint32_t GetCRC() const { return m_CRC; }
    bool IsStreaming() const { return m_ConvertOnOwnThread; }
    // Still set after a successful finish exactly when the bundle ended up in the cache.
    core::string GetCacheLocation() const;
    // The archive's size as its header gives it; 0 before.
    uint64_t GetArchiveSize() const { return m_ArchiveSize.load(std::memory_order_acquire); }

    // 1 once the bundle exists; else a tenth of the loading and nine tenths of the conversion.
    float GetProgress() const override;
    void SetPriority(int32_t priority) override;

    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;
    bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;

private:
    bool PrepareCacheFolder(ArchiveStorageConverter& converter);
    bool PrepareMemoryFolder(ArchiveStorageConverter& converter);
    bool FinishConversion();
    bool CommitToCache();
    void DestroyConverter();

    ArchiveStorageConverter* m_Converter = nullptr;
    std::atomic<float> m_ConversionProgress{0.0f};
    std::atomic<uint64_t> m_ArchiveSize{0};
    File m_LockFile;
    core::string m_CacheLocation;
    mutable Mutex m_StreamMutex;   // the cache location and the converter pointer's end
    uint32_t m_CRC = 0;
    bool m_ConvertOnOwnThread = false;
    bool m_StreamEnded = false;   // the downloader's thread only
};
