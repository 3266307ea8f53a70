/*
 * Opens a clip through FFmpeg, lists its tracks, and decodes the first video track to BGRA pixel
 * buffers and the audio tracks to interleaved floats. For custom schemes, readCustom and
 * seekCustom turn the demuxer's reads into resource loader requests. Video decoding keeps two
 * frames, m_Frame being shown and m_Next decoded ahead; frameAt and nextFrame move that pair
 * through frameTimeAt and then convert m_Frame. decodeAudio shares the demuxer with them, so it
 * resets the video position when done.
 */
#include "Kits/AVFoundation/AVMediaSource.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Kits/AVFoundation/VideoLibraries.h"

namespace av
{
namespace
{
constexpr int kIOBufferSize = 64 * 1024;
constexpr int64_t kReadWindow = 256 * 1024;

// opaque is the AVMediaSource passed in open(), so the object must stay at its address while the
// container is open.
int ReadPacket(void* opaque, uint8_t* buffer, int size) { return static_cast<AVMediaSource*>(opaque)->readCustom(buffer, size); }
int64_t Seek(void* opaque, int64_t offset, int whence) { return static_cast<AVMediaSource*>(opaque)->seekCustom(offset, whence); }

int Interrupted(void* opaque)
{
    const auto* cancelled = static_cast<const std::atomic<bool>*>(opaque);
    return cancelled != nullptr && cancelled->load() ? 1 : 0;
}

std::string AvError(const VideoEntryPoints& video, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    video.av_strerror(code, text, sizeof(text));
    return text;
}

// -1 stands for an unknown time. With base 1/30000, a value of 90000 gives 3.0 seconds.
double Seconds(int64_t value, AVRational base) { return value == AV_NOPTS_VALUE ? -1.0 : value * av_q2d(base); }

uint32_t FourCC(const char* code)
{
    return static_cast<uint32_t>(code[0]) << 24 | static_cast<uint32_t>(code[1]) << 16 | static_cast<uint32_t>(code[2]) << 8 |
           static_cast<uint32_t>(code[3]);
}

uint32_t SubTypeOf(AVCodecID codec)
{
    switch (codec)
    {
        case AV_CODEC_ID_H264: return FourCC("avc1");
        case AV_CODEC_ID_MPEG4: return FourCC("mp4v");
        case AV_CODEC_ID_PRORES: return FourCC("ap4h");
        case AV_CODEC_ID_AAC: return FourCC("aac ");
        default: return 0;
    }
}
}  // namespace

AVMediaSource::AVMediaSource(const NSURL& url, AVAssetResourceLoader* loader, const std::atomic<bool>* cancelled)
    : m_URL(url), m_Loader(loader), m_Cancelled(cancelled)
{
}

AVMediaSource::~AVMediaSource()
{
    if (m_Lib == nullptr)
        return;   // never opened: the libraries made nothing of it
    m_Lib->sws_freeContext(m_Scaler);
    m_Lib->av_frame_free(&m_Frame);
    m_Lib->av_frame_free(&m_Next);
    m_Lib->av_packet_free(&m_Packet);
    m_Lib->avcodec_free_context(&m_Video);
    // The container closes before m_IO is freed; with AVFMT_FLAG_CUSTOM_IO it leaves the I/O
    // context to its owner.
    m_Lib->avformat_close_input(&m_Format);
    if (m_IO != nullptr)
    {
        // The buffer is freed through m_IO because FFmpeg may have replaced the one allocated in
        // open().
        m_Lib->av_freep(&m_IO->buffer);
        m_Lib->avio_context_free(&m_IO);
    }
}

// Makes one loader request and blocks until it finishes, fails, is cancelled or passes the
// timeout. bytes counts only when the result is true. An information request also sets m_Length,
// which readCustom and seekCustom rely on.
bool AVMediaSource::askLoader(bool information, int64_t offset, int64_t length, std::vector<uint8_t>& bytes)
{
    AVAssetResourceLoaderDelegate* delegate = m_Loader != nullptr ? m_Loader->delegate() : nullptr;
    if (delegate == nullptr)
    {
        m_Error = "no resource loader delegate for " + m_URL.absoluteString();
        return false;
    }
    auto* request = new AVAssetResourceLoadingRequest(m_URL, information, offset, length);
    if (!delegate->shouldWaitForLoadingOfRequestedResource(m_Loader, request))
    {
        request->release();
        m_Error = "the resource loader refused " + m_URL.absoluteString();
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_Loader->timeout());
    AVAssetResourceLoadingRequest::Wait state = AVAssetResourceLoadingRequest::Wait::More;
    bytes.clear();
    bytes.reserve(static_cast<size_t>(std::max<int64_t>(length, 0)));
    while (state == AVAssetResourceLoadingRequest::Wait::More)
    {
        if ((m_Cancelled != nullptr && m_Cancelled->load()) || std::chrono::steady_clock::now() > deadline)
        {
            request->cancel();
            delegate->didCancelLoadingRequest(m_Loader, request);
            state = AVAssetResourceLoadingRequest::Wait::Cancelled;
            break;
        }
        state = request->waitForData(bytes.size(), bytes);
    }
    bool ok = state == AVAssetResourceLoadingRequest::Wait::Finished;
    if (information && ok)
    {
        const auto* info = request->contentInformationRequest();
        m_Length = info->contentLength;
        if (m_Length < 0)
        {
            m_Error = "no content length for " + m_URL.absoluteString();
            ok = false;
        }
    }
    if (!ok && m_Error.empty())
        m_Error = state == AVAssetResourceLoadingRequest::Wait::Failed ? request->error()
                                                                        : "loading " + m_URL.absoluteString() + " stopped";
    request->release();
    return ok;
}

// Serves the read from m_Window, refilled from m_Position when that lies outside it. With 400000
// bytes of content and position 300000, the refill asks for min(262144, 100000) = 100000 bytes; a
// 65536-byte read then leaves 34464. A read stops at the window's end and may return fewer bytes
// than asked.
int AVMediaSource::readCustom(uint8_t* buffer, int size)
{
    if (m_Position >= m_Length)
        return AVERROR_EOF;
    if (m_Position < m_WindowOffset || m_Position >= m_WindowOffset + static_cast<int64_t>(m_Window.size()))
    {
        const int64_t length = std::min(kReadWindow, m_Length - m_Position);
        std::vector<uint8_t> bytes;
        if (!askLoader(false, m_Position, length, bytes))
            return AVERROR(EIO);
        if (bytes.empty())
            return AVERROR_EOF;
        m_Window = std::move(bytes);
        m_WindowOffset = m_Position;
    }
    const int64_t available = m_WindowOffset + static_cast<int64_t>(m_Window.size()) - m_Position;
    const int count = static_cast<int>(std::min<int64_t>(available, size));
    std::memcpy(buffer, m_Window.data() + (m_Position - m_WindowOffset), static_cast<size_t>(count));
    m_Position += count;
    return count;
}

// Moves m_Position alone; the window stays, so going back inside it needs no request. The end
// itself is a valid position, where readCustom reports the end of file. With length 1000, SEEK_END
// with -100 gives 900, and with 1 gives EINVAL.
int64_t AVMediaSource::seekCustom(int64_t offset, int whence)
{
    if ((whence & AVSEEK_SIZE) != 0)
        return m_Length;
    int64_t position = offset;
    // The mask drops flag bits such as AVSEEK_FORCE that FFmpeg may add to whence.
    if ((whence & 3) == SEEK_CUR)
        position = m_Position + offset;
    else if ((whence & 3) == SEEK_END)
        position = m_Length + offset;
    if (position < 0 || position > m_Length)
        return AVERROR(EINVAL);
    m_Position = position;
    return position;
}

// Goes from libraries to input, stream list and video decoder. A false return can leave some of
// these in place for the destructor to free; m_Opened is set only at full success.
bool AVMediaSource::open()
{
    std::string failure;
    m_Lib = VideoLibraries(failure);
    if (m_Lib == nullptr)
    {
        m_Error = "cannot open " + m_URL.absoluteString() + ": the video libraries could not be loaded: " + failure;
        return false;
    }
    m_Format = m_Lib->avformat_alloc_context();
    // Set before the input opens, so that a cancellation also stops the open.
    m_Format->interrupt_callback = AVIOInterruptCB{&Interrupted, const_cast<std::atomic<bool>*>(m_Cancelled)};
    std::string location;
    if (m_URL.isFileURL())
        location = RemovePercentEscapes(m_URL.resource);
    else if (m_URL.isNetworkURL())
        location = m_URL.absoluteString();
    else
    {
        // The first request asks for the content information and the first two bytes.
        std::vector<uint8_t> first;
        // This must come before the demuxer reads: it sets m_Length, and with the initial -1
        // readCustom would report the end at once.
        if (!askLoader(true, 0, 2, first))
            return false;
        auto* buffer = static_cast<uint8_t*>(m_Lib->av_malloc(kIOBufferSize));
        m_IO = m_Lib->avio_alloc_context(buffer, kIOBufferSize, 0, this, &ReadPacket, nullptr, &Seek);
        m_Format->pb = m_IO;
        m_Format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    int result = m_Lib->avformat_open_input(&m_Format, location.empty() ? nullptr : location.c_str(), nullptr, nullptr);
    if (result < 0)
    {
        m_Format = nullptr;   // freed by the failed open
        // A reason recorded by askLoader during the open says more than the FFmpeg code, so it
        // stays.
        if (m_Error.empty())
            m_Error = "cannot open " + m_URL.absoluteString() + ": " + AvError(*m_Lib, result);
        return false;
    }
    if ((result = m_Lib->avformat_find_stream_info(m_Format, nullptr)) < 0)
    {
        m_Error = "cannot read the streams of " + m_URL.absoluteString() + ": " + AvError(*m_Lib, result);
        return false;
    }
    if (m_Format->duration != AV_NOPTS_VALUE && m_Format->duration > 0)
        m_Duration = static_cast<double>(m_Format->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < m_Format->nb_streams; ++i)
    {
        const AVStream* stream = m_Format->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        AVAssetTrack track;
        // The id is the stream's index in the container, and decodeAudio indexes the streams with
        // it. Streams left out leave gaps, so it is not an index into m_Tracks.
        track.trackID = static_cast<int32_t>(i);
        track.mediaSubType = SubTypeOf(p->codec_id);
        const double streamDuration = Seconds(stream->duration, stream->time_base);
        track.duration = streamDuration > 0 && std::isfinite(streamDuration) ? streamDuration : m_Duration;
        track.naturalTimeScale = stream->time_base.num == 1 && stream->time_base.den > 0 ? stream->time_base.den : 600;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO)
        {
            // Sizes from the container drive the frame allocations: checked here.
            if (p->width <= 0 || p->height <= 0 || p->width > static_cast<int>(kCVPixelBufferMaxSide) ||
                p->height > static_cast<int>(kCVPixelBufferMaxSide))
            {
                // Unlike an audio track out of range, this fails the whole open, even for a second
                // video track that would not be decoded.
                m_Error = "a video track of " + std::to_string(p->width) + "x" + std::to_string(p->height) + " in " +
                          m_URL.absoluteString();
                return false;
            }
            track.mediaType = "vide";
            track.naturalSize = CGSize{static_cast<double>(p->width), static_cast<double>(p->height)};
            // The average rate is preferred and r_frame_rate fills in. 30000/1001 gives about
            // 29.97; a rate above 1000 is stored as 0, and m_FrameDuration then keeps its default
            // 0.1.
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            const double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
            track.nominalFrameRate = fps > 0 && fps <= 1000 ? static_cast<float>(fps) : 0.0f;
            track.formatDepth = p->codec_id == AV_CODEC_ID_PRORES && p->format == 33 /* yuva444p10 */ ? 32 : 24;
            if (m_VideoStream < 0)
            {
                m_VideoStream = static_cast<int>(i);
                m_TimeBase = av_q2d(stream->time_base);
                if (track.nominalFrameRate > 0)
                    m_FrameDuration = 1.0 / track.nominalFrameRate;
            }
        }
        else if (p->codec_type == AVMEDIA_TYPE_AUDIO)
        {
            if (p->ch_layout.nb_channels <= 0 || p->ch_layout.nb_channels > 8 || p->sample_rate <= 0 ||
                p->sample_rate > 384000)
                continue;   // an audio track of no use is left out
            track.mediaType = "soun";
            track.channelCount = p->ch_layout.nb_channels;
            track.sampleRate = p->sample_rate;
            const AVDictionaryEntry* language = m_Lib->av_dict_get(stream->metadata, "language", nullptr, 0);
            track.languageCode = language != nullptr && std::strlen(language->value) == 3 ? language->value : "und";
        }
        else
            continue;
        m_Tracks.push_back(track);
    }
    // Without video m_Video stays null, which makes the frame calls return -1 or null.
    if (m_VideoStream < 0)
    {
        m_Opened = true;
        return true;
    }
    // The clip lasts as long as its first video track.
    for (const AVAssetTrack& track : m_Tracks)
        if (track.trackID == m_VideoStream && track.duration > 0)
            m_Duration = track.duration;
    const AVCodecParameters* p = m_Format->streams[m_VideoStream]->codecpar;
    const AVCodec* codec = m_Lib->avcodec_find_decoder(p->codec_id);
    if (codec == nullptr)
    {
        m_Error = "no decoder for the video of " + m_URL.absoluteString();
        return false;
    }
    m_Video = m_Lib->avcodec_alloc_context3(codec);
    if (m_Lib->avcodec_parameters_to_context(m_Video, p) < 0 || m_Lib->avcodec_open2(m_Video, codec, nullptr) < 0)
    {
        m_Error = "cannot decode the video of " + m_URL.absoluteString();
        return false;
    }
    m_Frame = m_Lib->av_frame_alloc();
    m_Next = m_Lib->av_frame_alloc();
    m_Packet = m_Lib->av_packet_alloc();
    m_Opened = true;
    return true;
}

// Decodes one frame into m_Next and sets m_NextTime. It asks the decoder first and feeds packets
// only on EAGAIN, because a packet may yield no frame or several. With a video open, false means
// the end (m_NextTime is -1) or a failure (m_Failed is set).
bool AVMediaSource::decodeNext()
{
    if (m_Ended || m_Failed || m_Video == nullptr)
        return false;
    while (true)
    {
        const int received = m_Lib->avcodec_receive_frame(m_Video, m_Next);
        if (received == 0)
        {
            const int64_t pts = m_Next->best_effort_timestamp != AV_NOPTS_VALUE ? m_Next->best_effort_timestamp : m_Next->pts;
            // A frame without a timestamp is placed one frame duration after the shown one, 2.0 +
            // 0.04 = 2.04 at 25 fps, or at 0 when none is shown.
            m_NextTime = pts != AV_NOPTS_VALUE ? pts * m_TimeBase : (m_FrameTime >= 0 ? m_FrameTime + m_FrameDuration : 0.0);
            if (m_Next->width != m_Video->width || m_Next->height != m_Video->height || m_Next->width <= 0 ||
                m_Next->width > static_cast<int>(kCVPixelBufferMaxSide) || m_Next->height <= 0 ||
                m_Next->height > static_cast<int>(kCVPixelBufferMaxSide))
            {
                m_Failed = true;
                m_Error = "a decoded frame of another size in " + m_URL.absoluteString();
                return false;
            }
            return true;
        }
        if (received == AVERROR_EOF)
        {
            m_Ended = true;
            m_NextTime = -1;
            return false;
        }
        if (received != AVERROR(EAGAIN))
        {
            m_Failed = true;
            m_Error = "cannot decode " + m_URL.absoluteString() + ": " + AvError(*m_Lib, received);
            return false;
        }
        const int read = m_Lib->av_read_frame(m_Format, m_Packet);
        if (read == AVERROR_EOF)
        {
            // The null packet starts draining: frames the decoder still holds come out first, then
            // AVERROR_EOF.
            m_Lib->avcodec_send_packet(m_Video, nullptr);
            continue;
        }
        if (read < 0)
        {
            m_Failed = true;
            m_Error = "cannot read " + m_URL.absoluteString() + ": " + AvError(*m_Lib, read);
            return false;
        }
        // Packets of other streams are dropped here, so decodeAudio has to rewind and read the
        // container for itself.
        if (m_Packet->stream_index == m_VideoStream)
        {
            const int sent = m_Lib->avcodec_send_packet(m_Video, m_Packet);
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
            {
                m_Lib->av_packet_unref(m_Packet);
                m_Failed = true;
                m_Error = "cannot decode " + m_URL.absoluteString() + ": " + AvError(*m_Lib, sent);
                return false;
            }
        }
        m_Lib->av_packet_unref(m_Packet);
    }
}

// Leaves the first frame decoded after the seek in m_Next and nothing in m_Frame; the caller moves
// it over. The seek goes back to a key frame, often earlier than seconds, and frameTimeAt decodes
// on from there.
bool AVMediaSource::seekTo(double seconds)
{
    const auto target = static_cast<int64_t>(std::max(0.0, seconds) / m_TimeBase);
    if (m_Lib->av_seek_frame(m_Format, m_VideoStream, target, AVSEEK_FLAG_BACKWARD) < 0)
        m_Lib->av_seek_frame(m_Format, m_VideoStream, 0, AVSEEK_FLAG_BACKWARD);
    // Frames buffered from the old position must go, or they would be taken for the new one. The
    // flush also ends draining, so decoding can resume after the end was reached.
    m_Lib->avcodec_flush_buffers(m_Video);
    m_Ended = false;
    m_FrameTime = m_NextTime = -1;
    m_Lib->av_frame_unref(m_Frame);
    return decodeNext();
}

CVPixelBuffer* AVMediaSource::frameAt(double seconds, double* frameTime)
{
    const double time = frameTimeAt(seconds);
    if (time < 0)
        return nullptr;
    if (frameTime != nullptr)
        *frameTime = time;
    return convert();
}

// Continues from the position the frame calls share: after frameTimeAt(5.0) it gives the frame
// following the one shown at 5.0. Asking for m_NextTime is what moves the pair on.
CVPixelBuffer* AVMediaSource::nextFrame(double start, double* frameTime)
{
    double time;
    if (m_FrameTime < 0)
        time = frameTimeAt(start);
    else if (m_NextTime < 0)
        return nullptr;
    else
        time = frameTimeAt(m_NextTime);
    if (time < 0)
        return nullptr;
    if (frameTime != nullptr)
        *frameTime = time;
    return convert();
}

// Moves m_Frame forward until m_Next starts later than seconds. At 25 fps with frames 2.00 and
// 2.04 held, 2.03 changes nothing, while 2.05 moves to 2.04 with 2.08 ahead. A failure while
// decoding ahead gives -1 even though m_Frame holds a picture.
double AVMediaSource::frameTimeAt(double seconds)
{
    if (m_Video == nullptr || m_Failed)
        return -1;
    const double epsilon = 1e-6;   // rounding of the container's time base only
    // Seeks at first use, to go back, and to jump more than a second; shorter steps decode on from
    // here. With 2.0 shown, 2.9 decodes on and 3.5 seeks.
    if (m_FrameTime < 0 || seconds + epsilon < m_FrameTime || seconds > m_FrameTime + 1.0)
    {
        if (!seekTo(seconds))
            return -1;
        m_Lib->av_frame_move_ref(m_Frame, m_Next);
        // m_FrameTime is set before decodeNext, which estimates a missing timestamp from it.
        m_FrameTime = m_NextTime;
        decodeNext();
    }
    while (!m_Failed && m_NextTime >= 0 && m_NextTime <= seconds + epsilon)
    {
        // av_frame_move_ref overwrites its target without freeing it, so m_Frame is released
        // first.
        m_Lib->av_frame_unref(m_Frame);
        m_Lib->av_frame_move_ref(m_Frame, m_Next);
        m_FrameTime = m_NextTime;
        decodeNext();
    }
    return m_Failed ? -1 : m_FrameTime;
}

// m_NextTime is also -1 before the first frame is decoded, so the duration is returned then too.
double AVMediaSource::nextFrameTime()
{
    if (m_NextTime >= 0)
        return m_NextTime;
    return m_Duration;
}

CVPixelBuffer* AVMediaSource::convert()
{
    const int w = m_Frame->width, h = m_Frame->height;
    // The context is reused while size and pixel format stay the same and rebuilt otherwise. Both
    // sizes are equal, so only the pixel format is converted.
    m_Scaler = m_Lib->sws_getCachedContext(m_Scaler, w, h, static_cast<AVPixelFormat>(m_Frame->format), w, h, AV_PIX_FMT_BGRA,
                                    SWS_POINT, nullptr, nullptr, nullptr);
    if (m_Scaler == nullptr)
    {
        m_Failed = true;
        m_Error = "no conversion of the video of " + m_URL.absoluteString();
        return nullptr;
    }
    CVPixelBufferAttributes attributes;
    attributes.width = static_cast<uint32_t>(w);
    attributes.height = static_cast<uint32_t>(h);
    attributes.metalCompatibility = attributes.openGLESCompatibility = true;
    attributes.ioSurfaceProperties = true;
    CVPixelBufferRef buffer = nullptr;
    if (CVPixelBufferCreate(nullptr, attributes.width, attributes.height, kCVPixelFormatType_32BGRA, &attributes, &buffer) !=
        kCVReturnSuccess)
        return nullptr;
    uint8_t* planes[4] = {buffer->baseAddress(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(buffer->bytesPerRow()), 0, 0, 0};
    m_Lib->sws_scale(m_Scaler, m_Frame->data, m_Frame->linesize, 0, h, planes, strides);
    return buffer;
}

namespace
{
// The interleaved float samples of a decoded audio frame; false for a sample format not handled.
bool AppendSamples(const AVFrame* frame, std::vector<float>& out)
{
    const int channels = frame->ch_layout.nb_channels;
    const int count = frame->nb_samples;
    const size_t start = out.size();
    // The room is made first and taken back in the default case, so a refused format leaves out
    // unchanged.
    out.resize(start + static_cast<size_t>(count) * channels);
    float* dst = out.data() + start;
    switch (frame->format)
    {
        // Planar formats hold one plane a channel; in stereo, sample 3 of channel 1 goes to index
        // 3 * 2 + 1 = 7.
        case AV_SAMPLE_FMT_FLTP:
            for (int c = 0; c < channels; ++c)
            {
                const auto* src = reinterpret_cast<const float*>(frame->extended_data[c]);
                for (int i = 0; i < count; ++i)
                    dst[i * channels + c] = src[i];
            }
            return true;
        case AV_SAMPLE_FMT_FLT:
            std::memcpy(dst, frame->extended_data[0], sizeof(float) * count * channels);
            return true;
        // 16-bit samples are scaled to the range from -1.0 to just below 1.0: 16384 gives 0.5.
        case AV_SAMPLE_FMT_S16P:
            for (int c = 0; c < channels; ++c)
            {
                const auto* src = reinterpret_cast<const int16_t*>(frame->extended_data[c]);
                for (int i = 0; i < count; ++i)
                    dst[i * channels + c] = src[i] / 32768.0f;
            }
            return true;
        case AV_SAMPLE_FMT_S16:
            for (int i = 0; i < count * channels; ++i)
                dst[i] = reinterpret_cast<const int16_t*>(frame->extended_data[0])[i] / 32768.0f;
            return true;
        default:
            out.resize(start);
            return false;
    }
}
}  // namespace

// Runs one decoder per audio track over a single pass through the container; decoders[k] and
// tracks[k] belong together. After an error the code still runs on to the end, where the decoders,
// packet and frame are freed and the video is reset.
bool AVMediaSource::decodeAudio(std::vector<std::vector<float>>& tracks)
{
    if (m_Lib == nullptr)
    {
        if (m_Error.empty())
            m_Error = "cannot decode the audio of " + m_URL.absoluteString() + ": the source was not opened";
        return false;
    }
    struct Decoder
    {
        int stream = -1;
        int channels = 0;
        size_t limit = 0;   // samples the track's duration allows (with a second to spare)
        AVCodecContext* context = nullptr;
    };
    std::vector<Decoder> decoders;
    bool ok = true;
    for (const AVAssetTrack& track : m_Tracks)
    {
        if (track.mediaType != "soun")
            continue;
        Decoder decoder;
        decoder.stream = track.trackID;
        decoder.channels = track.channelCount;
        const double seconds = std::min(std::max(track.duration, m_Duration), 3600.0) + 1.0;
        // A 2-second stereo track at 48000 Hz may hold (2 + 1) * 48000 * 2 = 288000 floats. The
        // cap of 3600 seconds bounds the memory whatever duration the container states; audio
        // beyond the limit fails the call.
        decoder.limit = static_cast<size_t>(seconds * track.sampleRate) * static_cast<size_t>(track.channelCount);
        const AVCodecParameters* p = m_Format->streams[track.trackID]->codecpar;
        const AVCodec* codec = m_Lib->avcodec_find_decoder(p->codec_id);
        decoder.context = codec != nullptr ? m_Lib->avcodec_alloc_context3(codec) : nullptr;
        if (decoder.context == nullptr || m_Lib->avcodec_parameters_to_context(decoder.context, p) < 0 ||
            m_Lib->avcodec_open2(decoder.context, codec, nullptr) < 0)
        {
            m_Error = "cannot decode the audio of " + m_URL.absoluteString();
            ok = false;
        }
        // Pushed even after a failure, so the clean-up below frees its context.
        decoders.push_back(decoder);
    }
    tracks.assign(decoders.size(), {});
    AVPacket* packet = m_Lib->av_packet_alloc();
    AVFrame* frame = m_Lib->av_frame_alloc();
    // Earlier frame calls may have left the demuxer anywhere. The second call accepts any point up
    // to 0 when the first fails.
    if (ok && !decoders.empty() && m_Lib->av_seek_frame(m_Format, -1, 0, AVSEEK_FLAG_BACKWARD) < 0)
        m_Lib->avformat_seek_file(m_Format, -1, INT64_MIN, 0, 0, 0);
    // Takes out the frames ready in decoder k; leaving some could make it refuse the next packet.
    // The layout and limit checks run before AppendSamples, so a frame failing them is not copied.
    auto drain = [&](size_t k) {
        while (ok && m_Lib->avcodec_receive_frame(decoders[k].context, frame) == 0)
        {
            if (frame->ch_layout.nb_channels != decoders[k].channels ||
                tracks[k].size() + static_cast<size_t>(frame->nb_samples) * decoders[k].channels > decoders[k].limit ||
                !AppendSamples(frame, tracks[k]))
            {
                m_Error = "an audio track longer than its duration or of another layout in " + m_URL.absoluteString();
                ok = false;
            }
            m_Lib->av_frame_unref(frame);
        }
    };
    while (ok && !decoders.empty())
    {
        const int read = m_Lib->av_read_frame(m_Format, packet);
        if (read == AVERROR_EOF)
            break;
        if (read < 0)
        {
            m_Error = "cannot read " + m_URL.absoluteString() + ": " + AvError(*m_Lib, read);
            ok = false;
            break;
        }
        for (size_t k = 0; k < decoders.size(); ++k)
            if (packet->stream_index == decoders[k].stream && decoders[k].context != nullptr)
            {
                m_Lib->avcodec_send_packet(decoders[k].context, packet);   // damaged packets are skipped
                drain(k);
            }
        m_Lib->av_packet_unref(packet);
    }
    for (size_t k = 0; k < decoders.size(); ++k)
    {
        if (ok && decoders[k].context != nullptr)
        {
            // The null packet brings out the frames the decoder still held back.
            m_Lib->avcodec_send_packet(decoders[k].context, nullptr);
            drain(k);
        }
        m_Lib->avcodec_free_context(&decoders[k].context);
    }
    m_Lib->av_frame_free(&frame);
    m_Lib->av_packet_free(&packet);
    // The container moved: the next frame asked for seeks the video again.
    if (m_Video != nullptr)
    {
        m_Lib->avcodec_flush_buffers(m_Video);
        m_Lib->av_frame_unref(m_Frame);
        m_Lib->av_frame_unref(m_Next);
        // -1 makes frameTimeAt seek. nextFrame then begins at its start argument again, not after
        // the frame it last gave.
        m_FrameTime = m_NextTime = -1;
        m_Ended = false;
    }
    // The result is all or nothing: tracks decoded before the error are dropped too.
    if (!ok)
        tracks.clear();
    return ok;
}
}  // namespace av
