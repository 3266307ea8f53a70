/*
 * Names the load and records its first failure.
 */
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromAsyncOperation.h"

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const core::string& bundleName)
    : m_BundleName(bundleName)
{
}

void AssetBundleLoadFromAsyncOperation::SetResultCode(uint32_t code)
{
    // The exchange succeeds only against 0, so after 6 a later 8 is dropped.
    uint32_t expected = kAssetBundleLoadNoFailure;
    m_ResultCode.compare_exchange_strong(expected, code, std::memory_order_seq_cst);
}
