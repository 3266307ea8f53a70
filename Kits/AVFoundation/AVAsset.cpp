/*
 * Implements URLs, shared byte blocks, loading requests and an asset that opens its container on
 * its own thread. A loading request joins two sides: the answering one adds chunks and sets end
 * flags under the mutex, and the reading one collects them in waitForData, woken by the condition
 * variable. The asset's load publishes its results under the asset's mutex before it calls the
 * handler. The opened source then stays with the asset until takeSource hands it over or the
 * destructor deletes it.
 */
#include "Kits/AVFoundation/AVAsset.h"

#include <cctype>
#include <cstring>

#include "Kits/AVFoundation/AVMediaSource.h"
#include "Kits/Unicode/PercentEscape.h"

namespace av
{
namespace
{
std::string Lower(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

// --- URLs ------------------------------------------------------------------------------------

NSURL NSURL::URLWithString(const std::string& text)
{
    const size_t separator = text.find("://");
    if (separator == std::string::npos || separator == 0)
        return NSURL{"", text};
    return NSURL{text.substr(0, separator), text.substr(separator + 3)};
}

// The path is escaped here, while URLWithString keeps its text as written; a file's resource must
// be unescaped before it is used as a path.
NSURL NSURL::fileURLWithPath(const std::string& path) { return NSURL{"file", AddPercentEscapes(path)}; }

bool NSURL::isFileURL() const { return scheme.empty() || Lower(scheme) == "file"; }

bool NSURL::isNetworkURL() const
{
    const std::string lower = Lower(scheme);
    return lower == "http" || lower == "https";
}

std::string AddPercentEscapes(const std::string& text)
{
    // What a URL may not hold: controls, the space, non-ASCII bytes and '%', '"', '#', '<', '>', '?'.
    static constexpr unicode::PercentEscape kUrlPath("%\"#<>?", 0);
    return kUrlPath.Encoded(text);
}

std::string RemovePercentEscapes(const std::string& text)
{
    // One pass, so decoded text is not decoded again: "%2541" becomes "%41". A '%' without two hex
    // digits after it is copied as it is, as in "50%".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// --- Loading requests ------------------------------------------------------------------------

AVAssetResourceLoadingRequest::AVAssetResourceLoadingRequest(NSURL url, bool information, int64_t offset, int64_t length)
    : m_URL(std::move(url)), m_HasInformation(information)
{
    m_Data.requestedOffset = m_Data.currentOffset = offset;
    m_Data.requestedLength = length;
}

NSData* NSData::dataWithBytes(const uint8_t* bytes, size_t length)
{
    // At least one byte is allocated, so the pointer is valid even for empty data, and the copy is
    // skipped then because bytes may be null.
    auto* copy = new uint8_t[length > 0 ? length : 1];
    if (length > 0)
        std::memcpy(copy, bytes, length);
    return new NSData(copy, length, [](void* owned) { delete[] static_cast<uint8_t*>(owned); });
}

NSData::~NSData()
{
    // Without a deallocator the bytes are left alone, and their owner has to keep them alive as
    // long as the data.
    if (m_Deallocator != nullptr)
        m_Deallocator(const_cast<uint8_t*>(m_Bytes));
}

AVAssetResourceLoadingRequest::~AVAssetResourceLoadingRequest()
{
    for (NSData* data : m_Chunks)
        data->release();
}

void AVAssetResourceLoadingRequest::respondWithData(NSData* data)
{
    if (data == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // An answer that comes after the end is dropped whole: neither the total nor the current
    // offset moves.
    if (m_Finished || m_Failed || m_Cancelled)
        return;
    m_Chunks.push_back(CFRetain(data));
    m_Total += data->length();
    m_Data.currentOffset += static_cast<int64_t>(data->length());
    m_Changed.notify_all();
}

void AVAssetResourceLoadingRequest::respondWithData(const uint8_t* bytes, size_t count)
{
    // The new data starts with this method's own reference. The call below adds the request's if
    // it accepts the data, so the release frees a dropped answer at once.
    NSData* data = NSData::dataWithBytes(bytes, count);
    respondWithData(data);
    data->release();
}

void AVAssetResourceLoadingRequest::finishLoading()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Finished = true;
    m_Changed.notify_all();
}

void AVAssetResourceLoadingRequest::finishLoadingWithError(const NSError& error)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Failed = true;
    m_Error = error.localizedDescription();
    m_Changed.notify_all();
}

bool AVAssetResourceLoadingRequest::isFinished() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Finished || m_Failed;
}

std::vector<size_t> AVAssetResourceLoadingRequest::responseSizes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<size_t> sizes;
    for (const NSData* data : m_Chunks)
        sizes.push_back(data->length());
    return sizes;
}

bool AVAssetResourceLoadingRequest::isCancelled() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Cancelled;
}

void AVAssetResourceLoadingRequest::cancel()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Cancelled = true;
    m_Changed.notify_all();
}

std::string AVAssetResourceLoadingRequest::error() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Error;
}

AVAssetResourceLoadingRequest::Wait AVAssetResourceLoadingRequest::waitForData(size_t have, std::vector<uint8_t>& bytes)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // After 50 ms without news the wait ends and the result is More, perhaps with no new bytes, so
    // the caller regains control and has to call again. The total is compared with have, whereas
    // the copying below goes by bytes.size().
    m_Changed.wait_for(lock, std::chrono::milliseconds(50),
                       [&] { return m_Finished || m_Failed || m_Cancelled || m_Total > have; });
    // The bytes so far, in order: only the chunks past what the caller has are appended.
    size_t at = 0;
    for (const NSData* data : m_Chunks)
    {
        const size_t end = at + data->length();
        if (end > bytes.size())
        {
            // With chunks of 100 and 50 bytes and 120 already held, the first chunk ends at 100
            // and is passed over; the second begins at 100, so 20 bytes are skipped and 30
            // appended.
            const size_t skip = bytes.size() > at ? bytes.size() - at : 0;
            bytes.insert(bytes.end(), data->bytes() + skip, data->bytes() + data->length());
        }
        at = end;
    }
    // Failure wins over cancelling, and both over finishing. The bytes were appended before this,
    // so the last ones arrive together with Finished.
    if (m_Failed)
        return Wait::Failed;
    if (m_Cancelled)
        return Wait::Cancelled;
    return m_Finished ? Wait::Finished : Wait::More;
}

void AVAssetResourceLoader::setDelegate(AVAssetResourceLoaderDelegate* delegate)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only the pointer is stored; the loader takes no ownership of the delegate.
    m_Delegate = delegate;
}

AVAssetResourceLoaderDelegate* AVAssetResourceLoader::delegate() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Delegate;
}

// --- Assets ----------------------------------------------------------------------------------

AVURLAsset::AVURLAsset(NSURL url, bool) : m_URL(std::move(url)) {}

AVURLAsset::~AVURLAsset()
{
    // The loading thread writes m_Source, so it must have ended before the source is deleted.
    cancelLoading();
    delete m_Source;
}

void AVURLAsset::cancelLoading()
{
    // Set before the join because the source being opened was given this flag's address. Nothing
    // here clears it, so a later load starts with it set.
    m_Cancelled = true;
    // A handler runs on the loading thread and may call this; a thread cannot join itself, so the
    // wait is skipped there.
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
        m_Thread.join();
}

void AVURLAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> handler)
{
    // A thread that has finished is still joinable until joined, and assigning over a joinable
    // std::thread ends the program. The loading thread cannot join itself, so a handler must not
    // start another load.
    if (m_Thread.joinable())
        m_Thread.join();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set before the thread starts, so a caller that asks right after this call does not see
        // the status of an earlier load.
        m_TracksStatus = AVKeyValueStatusLoading;
    }
    m_Thread = std::thread([this, keys, handler = std::move(handler)]() mutable { load(std::move(keys), std::move(handler)); });
}

// The keys are not looked at: every load fetches tracks, duration and playability together, which
// is why they share one status.
void AVURLAsset::load(std::vector<std::string>, std::function<void()> handler)
{
    auto* source = new AVMediaSource(m_URL, &m_Loader, &m_Cancelled);
    // Opening can take long, so it runs outside the lock and the getters stay usable meanwhile.
    const bool opened = source->open();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (opened)
        {
            m_Tracks = source->tracks();
            m_Duration = source->duration();
            m_Playable = source->hasVideo() || !m_Tracks.empty();
            m_TracksStatus = AVKeyValueStatusLoaded;
            // A repeated load replaces the source of the earlier one if nobody took it.
            delete m_Source;
            m_Source = source;
        }
        else
        {
            m_Error = source->error();
            m_TracksStatus = m_Cancelled ? AVKeyValueStatusCancelled : AVKeyValueStatusFailed;
            delete source;
        }
    }
    // Called after the lock is released, since the handler will usually ask for the status or
    // tracks, and those getters lock the same non-recursive mutex.
    if (handler)
        handler();
}

AVKeyValueStatus AVURLAsset::statusOfValueForKey(const std::string& key, NSError* error) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (key != "tracks" && key != "playable" && key != "duration")
        return AVKeyValueStatusUnknown;
    // The error is written only for a failure; for other states, cancelled included, the caller's
    // object stays untouched.
    if (m_TracksStatus == AVKeyValueStatusFailed && error != nullptr)
        *error = NSError(m_Error);
    return m_TracksStatus;
}

bool AVURLAsset::playable() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Playable;
}

double AVURLAsset::duration() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Duration;
}

std::string AVURLAsset::loadError() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Error;
}

std::vector<AVAssetTrack> AVURLAsset::tracksWithMediaType(const std::string& mediaType) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<AVAssetTrack> tracks;
    for (const AVAssetTrack& track : m_Tracks)
        if (track.mediaType == mediaType)
            tracks.push_back(track);
    return tracks;
}

AVMediaSource* AVURLAsset::takeSource()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Ownership passes to the caller. The field is cleared under the lock, so a second call gets
    // null and the destructor does not delete a source that was handed over.
    AVMediaSource* source = m_Source;
    m_Source = nullptr;
    return source;
}
}  // namespace av
