#pragma once
// The load of an opened asset-bundle archive into a loaded AssetBundle, as an operation of the
// preload manager: the loading thread has nothing to do for it; its integration on the main
// thread turns the archive into the bundle object and leaves the bundle's instance id. A failure
// is a result code, the first one wins; an operation with a result code counts as done, whether
// or not the preload manager has finished it. Scripts wait for it through
// AssetBundleCreateRequest.assetBundle.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Player/PreloadManager.h"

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
    explicit AssetBundleLoadFromAsyncOperation(const core::string& bundleName);

    bool IsDone() const override
    {
        return GetResultCode() != kAssetBundleLoadNoFailure || PreloadManagerOperation::IsDone();
    }
    void Perform() override {}
    core::string GetDebugName() override { return m_BundleName; }

    // Stores the code unless one is stored already. Any thread.
    void SetResultCode(uint32_t code);
    uint32_t GetResultCode() const { return m_ResultCode.load(std::memory_order_acquire); }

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

private:
    core::string m_BundleName;
    std::atomic<uint32_t> m_ResultCode{kAssetBundleLoadNoFailure};
    std::atomic<int32_t> m_AssetBundleInstanceID{0};
    bool m_EnableCompatibilityChecks = true;
};
