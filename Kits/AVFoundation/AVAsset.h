#pragma once
// The stand-in's assets over libavformat: URLs, assets with their asynchronously loaded keys and
// video tracks, and the resource loader that serves a custom scheme through its delegate.
//
//     av::NSURL url = av::NSURL::URLWithString("vexravideo://clip.mp4");
//     auto* asset = new av::AVURLAsset(url, true);
//     asset->resourceLoader().setDelegate(&delegate);          // only for a custom scheme
//     asset->loadValuesAsynchronouslyForKeys({"tracks", "playable"}, [] { ... });  // loading thread
//     if (asset->statusOfValueForKey("tracks") == av::AVKeyValueStatusLoaded) ...
//     asset->release();
//
// A file URL and a bare path read the file; "http" and "https" URLs go to libavformat's own
// network protocols; any other scheme reads only through the resource loader's delegate, whose
// answers (content information, data, finishing) are all the asset ever sees of the bytes.
// Everything a container declares (sizes, rates, lengths) is checked before it is used.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Kits/AVFoundation/CoreVideo.h"

namespace av
{
// A URL split into its scheme and the rest ("scheme://rest"); a text without "://" is a path.
struct NSURL
{
    std::string scheme;          // as written (empty for a path)
    std::string resource;        // after "://" (or the whole path)
    static NSURL URLWithString(const std::string& text);
    static NSURL fileURLWithPath(const std::string& path);
    std::string absoluteString() const { return scheme.empty() ? resource : scheme + "://" + resource; }
    bool isFileURL() const;
    bool isNetworkURL() const;   // http or https, any case
    bool empty() const { return scheme.empty() && resource.empty(); }
};

// Percent-escapes what a URL may not hold (space, '%', '"', '#', '<', '>', '?', non-ASCII bytes).
std::string AddPercentEscapes(const std::string& text);
std::string RemovePercentEscapes(const std::string& text);

enum AVKeyValueStatus : int32_t
{
    AVKeyValueStatusUnknown = 0,
    AVKeyValueStatusLoading = 1,
    AVKeyValueStatusLoaded = 2,
    AVKeyValueStatusFailed = 3,
    AVKeyValueStatusCancelled = 4
};

class NSError
{
public:
    NSError() = default;
    explicit NSError(std::string description) : m_Description(std::move(description)) {}
    const std::string& localizedDescription() const { return m_Description; }

private:
    std::string m_Description;
};

// --- Resource loading ------------------------------------------------------------------------

// Bytes handed over without a copy: the deallocator runs with the last reference.
class NSData final : public CFObject
{
public:
    using Deallocator = void (*)(void* bytes);
    NSData(const uint8_t* bytes, size_t length, Deallocator deallocator)
        : m_Bytes(bytes), m_Length(length), m_Deallocator(deallocator) {}
    // A copy of the bytes, owned by the data.
    static NSData* dataWithBytes(const uint8_t* bytes, size_t length);
    const uint8_t* bytes() const { return m_Bytes; }
    size_t length() const { return m_Length; }

protected:
    ~NSData() override;

private:
    const uint8_t* m_Bytes;
    size_t m_Length;
    Deallocator m_Deallocator;
};

class AVAssetResourceLoadingRequest final : public CFObject
{
public:
    struct ContentInformation
    {
        std::string contentType;
        int64_t contentLength = -1;
        bool byteRangeAccessSupported = false;
    };
    struct DataRequest
    {
        int64_t requestedOffset = 0;
        int64_t requestedLength = 0;
        int64_t currentOffset = 0;
        bool requestsAllDataToEndOfResource = false;
    };
    // Every request has a data request (the content-information one for the first bytes).
    AVAssetResourceLoadingRequest(NSURL url, bool information, int64_t offset, int64_t length);
    ~AVAssetResourceLoadingRequest() override;

    const NSURL& url() const { return m_URL; }
    // Null when the request does not ask for content information.
    ContentInformation* contentInformationRequest() { return m_HasInformation ? &m_Information : nullptr; }
    DataRequest* dataRequest() { return m_HasData ? &m_Data : nullptr; }
    // Bytes at the data request's current offset (which moves past them); any thread. The request
    // keeps a reference to the data until it goes.
    void respondWithData(NSData* data);
    // A copy of the bytes.
    void respondWithData(const uint8_t* bytes, size_t count);
    void finishLoading();
    void finishLoadingWithError(const NSError& error);
    bool isFinished() const;
    bool isCancelled() const;
    // The byte counts of the respondWithData calls, in order.
    std::vector<size_t> responseSizes() const;

    // The asset's side: waits (up to 50 ms) until the request is finished, failed or cancelled,
    // or until more than `have` bytes arrived; appends the bytes past bytes.size() to bytes.
    enum class Wait { More, Finished, Failed, Cancelled };
    Wait waitForData(size_t have, std::vector<uint8_t>& bytes);
    void cancel();
    std::string error() const;

private:
    NSURL m_URL;
    bool m_HasInformation, m_HasData = true;   // a data request always exists here
    ContentInformation m_Information;
    DataRequest m_Data;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<NSData*> m_Chunks;   // kept
    size_t m_Total = 0;
    bool m_Finished = false, m_Failed = false, m_Cancelled = false;
    std::string m_Error;
};

class AVAssetResourceLoader;
class AVAssetResourceLoaderDelegate
{
public:
    virtual ~AVAssetResourceLoaderDelegate() = default;
    // True when the delegate will answer the request (now or later, from any thread).
    virtual bool shouldWaitForLoadingOfRequestedResource(AVAssetResourceLoader* loader,
                                                         AVAssetResourceLoadingRequest* request) = 0;
    virtual void didCancelLoadingRequest(AVAssetResourceLoader*, AVAssetResourceLoadingRequest*) {}
};

class AVAssetResourceLoader
{
public:
    void setDelegate(AVAssetResourceLoaderDelegate* delegate);
    AVAssetResourceLoaderDelegate* delegate() const;
    // A request that is not finished within this many seconds fails the read (30 by default).
    void setTimeout(double seconds) { m_Timeout = seconds; }
    double timeout() const { return m_Timeout; }

private:
    mutable std::mutex m_Mutex;
    AVAssetResourceLoaderDelegate* m_Delegate = nullptr;
    double m_Timeout = 30.0;
};

// --- Assets and tracks -----------------------------------------------------------------------

struct CGSize
{
    double width = 0, height = 0;
};

struct AVAssetTrack
{
    std::string mediaType;         // "vide" or "soun"
    int32_t trackID = 0;           // the container's stream index
    CGSize naturalSize;
    int32_t naturalTimeScale = 0;
    double duration = 0;           // seconds of the time range
    float nominalFrameRate = 0;
    uint32_t mediaSubType = 0;     // four-character code of the first format description (0: none)
    int32_t formatDepth = 0;       // the description's depth extension (0: none)
    int32_t channelCount = 0;      // audio
    int32_t sampleRate = 0;        // audio
    std::string languageCode;      // audio, ISO 639-2 ("und" when the container names none)
};

class AVMediaSource;

class AVURLAsset final : public CFObject
{
public:
    AVURLAsset(NSURL url, bool preferPreciseDurationAndTiming);
    ~AVURLAsset() override;

    const NSURL& URL() const { return m_URL; }
    AVAssetResourceLoader& resourceLoader() { return m_Loader; }
    // Loads the keys ("tracks", "playable", "duration") on a loading thread and calls handler
    // there; a second call while one runs waits for it first.
    void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> handler);
    AVKeyValueStatus statusOfValueForKey(const std::string& key, NSError* error = nullptr) const;
    bool playable() const;
    double duration() const;
    std::vector<AVAssetTrack> tracksWithMediaType(const std::string& mediaType) const;
    // Why the tracks did not load.
    std::string loadError() const;
    // Stops reads through the resource loader and waits for the loading thread.
    void cancelLoading();

    // The container the loading opened, for the first player item made of the asset (the item
    // owns it; null when the tracks did not load or an item took it already).
    AVMediaSource* takeSource();

private:
    void load(std::vector<std::string> keys, std::function<void()> handler);

    NSURL m_URL;
    AVAssetResourceLoader m_Loader;
    mutable std::mutex m_Mutex;
    std::thread m_Thread;
    std::vector<AVAssetTrack> m_Tracks;
    AVMediaSource* m_Source = nullptr;
    double m_Duration = 0;
    bool m_Playable = false;
    AVKeyValueStatus m_TracksStatus = AVKeyValueStatusUnknown;
    std::string m_Error;
    std::atomic<bool> m_Cancelled{false};
};
}  // namespace av
