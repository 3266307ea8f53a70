#pragma once
// The kit's container and decoder behind assets and player items (libavformat, libavcodec and
// libswscale, opened with the first source that opens: VideoLibraries.h): opens a file path, a network URL or the resource loader's bytes, lists the tracks,
// and decodes the first video track into 32-bit BGRA pixel buffers at given times.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Kits/AVFoundation/AVAsset.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVIOContext;
struct SwsContext;

namespace av
{
struct VideoEntryPoints;

class AVMediaSource
{
public:
    // The loader is asked for bytes when the URL is neither a file nor a network URL.
    AVMediaSource(const NSURL& url, AVAssetResourceLoader* loader, const std::atomic<bool>* cancelled);
    ~AVMediaSource();
    AVMediaSource(const AVMediaSource&) = delete;
    AVMediaSource& operator=(const AVMediaSource&) = delete;

    // False with error() set when the container cannot be read or its video track not decoded.
    bool open();
    const std::string& error() const { return m_Error; }
    bool isOpen() const { return m_Opened; }
    const std::vector<AVAssetTrack>& tracks() const { return m_Tracks; }
    double duration() const { return m_Duration; }
    bool hasVideo() const { return m_VideoStream >= 0; }
    double frameDuration() const { return m_FrameDuration; }

    // The frame shown at seconds (the last one starting at or before it); its start time through
    // frameTime. Null at a decoding failure (error() set) or without video.
    CVPixelBuffer* frameAt(double seconds, double* frameTime);
    // The start time of the frame shown at seconds (decoding up to it), -1 at a failure.
    double frameTimeAt(double seconds);
    // The frame after the one last handed out (the first at or before start when none was), with
    // its start time; null at the end or a failure.
    CVPixelBuffer* nextFrame(double start, double* frameTime);
    // The start time of the frame after the one last decoded (duration() when none follows).
    double nextFrameTime();
    bool failed() const { return m_Failed; }
    // Decodes every audio track (in tracks() order) from the start into interleaved 32-bit
    // floats, one vector a track; the video is sought again at its next frame. False with
    // error() set when a track cannot be decoded or holds more than its duration's samples.
    bool decodeAudio(std::vector<std::vector<float>>& tracks);

    // The resource loader's reads: offset and length of the custom scheme's content.
    int readCustom(uint8_t* buffer, int size);
    int64_t seekCustom(int64_t offset, int whence);

private:
    bool decodeNext();
    bool seekTo(double seconds);
    bool askLoader(bool information, int64_t offset, int64_t length, std::vector<uint8_t>& bytes);
    CVPixelBuffer* convert();

    NSURL m_URL;
    const VideoEntryPoints* m_Lib = nullptr;   // set by open(): the video libraries' entries
    AVAssetResourceLoader* m_Loader;
    const std::atomic<bool>* m_Cancelled;
    std::string m_Error;
    AVFormatContext* m_Format = nullptr;
    AVIOContext* m_IO = nullptr;
    AVCodecContext* m_Video = nullptr;
    AVFrame* m_Frame = nullptr;
    AVFrame* m_Next = nullptr;   // decoded ahead
    AVPacket* m_Packet = nullptr;
    SwsContext* m_Scaler = nullptr;
    int m_VideoStream = -1;
    double m_TimeBase = 0, m_Duration = 0, m_FrameDuration = 0.1;
    double m_FrameTime = -1, m_NextTime = -1;
    bool m_Ended = false, m_Failed = false, m_Opened = false;
    std::vector<AVAssetTrack> m_Tracks;
    // Custom-scheme reads.
    int64_t m_Position = 0, m_Length = -1;
    std::vector<uint8_t> m_Window;
    int64_t m_WindowOffset = 0;
};
}  // namespace av
