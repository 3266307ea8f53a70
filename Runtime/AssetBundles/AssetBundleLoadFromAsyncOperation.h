#pragma once
// The load of an opened asset-bundle archive into a loaded AssetBundle, as an operation of the
// preload manager: the loading thread has nothing to do for it; its integration on the main
// thread mounts the archive under "archive:/", loads the archive's serialized files through the
// persistent manager, checks that they fit this run-time, finds or creates the bundle object,
// registers it and leaves its instance id. Scripts wait for it through
// AssetBundleCreateRequest.assetBundle.
//
//     op->SetDataPath(folder, false);        // the folder that holds the archive, or none
//     op->SetExpectedCrc(crc);               // 0: no check
//     if (op->OpenArchive(path, 0) == 0)
//         op->QueueForIntegration();        // the preload manager integrates it
//
// A failure is a result code with a message; the first one wins, later ones change nothing. An
// operation with a result code counts as done. The code and the bundle instance id are published
// with a barrier and may be read from any thread; the message is kept under the operation's mutex.
// A failed integration logs its message once, as an error (codes 0 and 1 log nothing).
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Player/PreloadManager.h"

class ArchiveStorageReader;
class AssetBundle;

enum AssetBundleLoadResult : uint32_t
{
    kAssetBundleLoadNoFailure = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCrc = 2,
    kAssetBundleLoadCacheInitFailed = 3,
    kAssetBundleLoadNotAnAssetBundle = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatible = 6,
    kAssetBundleLoadAlreadyLoaded = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressionFailed = 9,
};

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    // The name (the bundle's file name or address) every message names the bundle by.
    explicit AssetBundleLoadFromAsyncOperation(const core::string& bundleName, MemoryLabel label = MemLabel::Manager);
    ~AssetBundleLoadFromAsyncOperation() override;

    bool IsDone() const override
    {
        return GetResultCode() != kAssetBundleLoadNoFailure || PreloadManagerOperation::IsDone();
    }
    void Perform() override {}
    // Main thread: LoadArchiveFiles, and the failure's message logged when it fails.
    void IntegrateMainThread() override;
    core::string GetDebugName() override { return m_BundleName; }

    // Stores the code and the message (the code's default text when none is given) unless a
    // code is stored already. Any thread.
    void SetResult(uint32_t code, const char* message = nullptr);
    uint32_t GetResultCode() const { return m_ResultCode.load(std::memory_order_acquire); }
    core::string GetResultMessage();
    // The default text of a code, naming the bundle.
    core::string GetResultText(uint32_t code) const;
    // Logs the stored message as an error unless the code is 0 or 1.
    void ReportResult();

    // Opens the archive at the start offset of the file: 0 done, 1 an archive that cannot be read
    // at random positions (its directory is not known or it has streamed compressed blocks), -1
    // an error or a CRC mismatch (code 2). The reader is kept only on success.
    int OpenArchive(const core::string& path, uint64_t startOffset);
    // True without an expected CRC; otherwise the CRC-32 of the uncompressed data must match
    // (code 2 with both values otherwise).
    bool VerifyCrc();
    // Main thread: mounts, loads and checks the files, then CreateAssetBundleObject.
    bool LoadArchiveFiles();
    bool CreateAssetBundleObject(const dynamic_array<core::string>& files);
    // Queues the operation with the preload manager, which integrates it on the main thread like
    // its other operations.
    void QueueForIntegration();

    // The loaded bundle; 0 until the bundle object exists. Written on the main thread.
    int32_t GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID.load(std::memory_order_acquire); }
    void SetAssetBundleInstanceID(int32_t instanceID)
    {
        m_AssetBundleInstanceID.store(instanceID, std::memory_order_seq_cst);
    }

    // Whether the bundle's classes and run-time compatibility are checked when it is loaded; on at
    // construction, switched off by scripts before the integration.
    bool GetEnableCompatibilityChecks() const { return m_EnableCompatibilityChecks; }
    void SetEnableCompatibilityChecks(bool enable) { m_EnableCompatibilityChecks = enable; }

    const core::string& GetBundleName() const { return m_BundleName; }
    void SetExpectedCrc(uint32_t crc) { m_ExpectedCrc = crc; }
    uint32_t GetExpectedCrc() const { return m_ExpectedCrc; }
    // The folder that holds the archive file; handed to the bundle, removed with the operation
    // when no bundle took it (released to the cache when cached).
    void SetDataPath(const core::string& path, bool cached)
    {
        m_DataPath = path;
        m_DataPathIsCached = cached;
    }
    const core::string& GetDataPath() const { return m_DataPath; }
    bool IsDataPathCached() const { return m_DataPathIsCached; }
    ArchiveStorageReader* GetArchiveStorage() const { return m_ArchiveStorage; }

protected:
    // Lets go of the opened archive (the operation keeps no reader afterwards).
    void ReleaseArchive();

private:

    core::string m_DataPath;
    bool m_DataPathIsCached = false;
    ArchiveStorageReader* m_ArchiveStorage = nullptr;
    std::atomic<int32_t> m_AssetBundleInstanceID{0};
    uint32_t m_ExpectedCrc = 0;
    std::atomic<uint32_t> m_ResultCode{kAssetBundleLoadNoFailure};
    core::string m_ResultMessage;
    Mutex m_Mutex;
    core::string m_BundleName;
    bool m_EnableCompatibilityChecks = true;
};

// Whether the types of a loaded serialized file match this run-time: files with type trees always
// do; otherwise each stored type hash must equal the build settings' hash of its class (script
// types: of its script). False with the message naming the bundle.
bool CheckTypeCompatibility(const core::string& file, const core::string& bundleName, core::string& message);
// Whether a bundle object may be used by this run-time (a non-zero m_RuntimeCompatibility).
bool CheckRuntimeCompatibility(const AssetBundle& bundle, const core::string& bundleName, core::string& message);
