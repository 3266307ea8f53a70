#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"

#include <cstring>

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const char* url)
    : AsyncOperation(MemLabel::File), m_Url(MemLabel::File), m_Error(MemLabel::File), m_CacheLocation(MemLabel::File)
{
    m_Url = url != nullptr ? url : "";
}

void AssetBundleLoadFromStreamAsyncOperation::Fail(const char* text)
{
    m_Failed = true;
    m_Error = text;
    std::vector<uint8_t>().swap(m_Bytes);
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedStream(const void* bytes, size_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Failed)
        return false;
    if (m_Finished.load(std::memory_order_acquire))
    {
        Fail("The asset bundle stream was fed after its end.");
        return false;
    }
    if (length == 0)
        return true;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    m_Bytes.insert(m_Bytes.end(), begin, begin + length);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishStream()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Finished.store(true, std::memory_order_release);
    if (m_Failed)
        return false;
    if (m_Bytes.empty())
    {
        Fail("The asset bundle stream ended before any data.");
        return false;
    }
    return true;
}

void AssetBundleLoadFromStreamAsyncOperation::AbortStream(const char* text)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Failed)
        Fail(text);
    m_Finished.store(true, std::memory_order_release);
}

void AssetBundleLoadFromStreamAsyncOperation::SetCacheLocation(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    m_CacheLocation = path;
}

core::string AssetBundleLoadFromStreamAsyncOperation::GetError() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Error;
}

std::vector<uint8_t> AssetBundleLoadFromStreamAsyncOperation::GetReceivedBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Bytes;
}

core::string AssetBundleLoadFromStreamAsyncOperation::GetCacheLocation() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_CacheLocation;
}
