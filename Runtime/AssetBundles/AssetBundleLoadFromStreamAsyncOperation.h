#pragma once
// The load of an asset-bundle archive whose bytes arrive while it runs (a download that carries
// one). The downloader feeds each block as it comes, then finishes; the operation reports an
// error text or its loaded bundle.
//
//     AssetBundleLoadFromStreamAsyncOperation* load =
//         VEXRA_NEW(AssetBundleLoadFromStreamAsyncOperation, MemLabel::File)(url);
//     load->FeedStream(bytes, length);   // per block, from the downloading thread
//     load->FinishStream();              // after the last block
//     ... load->GetError(), load->GetAssetBundle() ...
//     load->Release();
//
// This form keeps the received archive in memory, in order; it loads no bundle yet (the bundle
// is null). Feed, finish and the queries may come from different threads: the state is guarded
// by the operation's mutex. Reference counted like every operation (starts at 1).
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Mono/AsyncOperation.h"

class AssetBundle;

class AssetBundleLoadFromStreamAsyncOperation : public AsyncOperation
{
public:
    explicit AssetBundleLoadFromStreamAsyncOperation(const char* url);

    // False (with the error text set) once the operation has failed; no more bytes are kept then.
    bool FeedStream(const void* bytes, size_t length);
    // The end of the bytes: false (with the error text set) when the archive is unusable.
    bool FinishStream();
    // The end of a download that did not complete: the operation fails with the text (unless it
    // failed already) and is done.
    void AbortStream(const char* text);

    // Set by the downloader before the first block.
    void SetCRC(uint32_t crc) { m_CRC = crc; }
    void SetStreaming(bool streaming) { m_Streaming = streaming; }
    void SetCacheLocation(const core::string& path);

    core::string GetError() const;
    AssetBundle* GetAssetBundle() const { return nullptr; }
    // What has been fed so far, in order (a copy).
    std::vector<uint8_t> GetReceivedBytes() const;
    const char* GetUrl() const { return m_Url.c_str(); }
    uint32_t GetCRC() const { return m_CRC; }
    bool IsStreaming() const { return m_Streaming; }
    core::string GetCacheLocation() const;

    bool IsDone() const override { return m_Finished.load(std::memory_order_acquire); }
    float GetProgress() const override { return IsDone() ? 1.0f : 0.0f; }
    int32_t GetPriority() const override { return m_Priority.load(std::memory_order_acquire); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_release); }

private:
    void Fail(const char* text);

    core::string m_Url;
    mutable Mutex m_Mutex;
    std::vector<uint8_t> m_Bytes;
    core::string m_Error;
    core::string m_CacheLocation;
    uint32_t m_CRC = 0;
    bool m_Streaming = false;
    bool m_Failed = false;
    std::atomic<bool> m_Finished{false};
    std::atomic<int32_t> m_Priority{0};
};
