#pragma once
// The container, decoder and scaler libraries (libavformat, libavcodec, libswscale and libavutil),
// opened when the first media source opens rather than linked into every program that links the
// kit: a player that shows no clip never maps them, nor the hundred-odd libraries they need.
//
//     std::string failure;
//     const av::VideoEntryPoints* video = av::VideoLibraries(failure);
//     if (video == nullptr) ...   // failure says which library or entry was missing
//     AVFrame* frame = video->av_frame_alloc();
//
// The libraries are opened once per process, by the sonames of the headers the kit was built
// with; a later call answers the same table (or the same failure). Safe from any thread.
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// Every entry the kit calls, by its exported name.
#define VEXRA_VIDEO_ENTRIES(X)                                                                                      \
    X(av_dict_get) X(av_frame_alloc) X(av_frame_free) X(av_frame_move_ref) X(av_frame_unref) X(av_freep)            \
    X(av_log_set_level) X(av_malloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_read_frame)       \
    X(av_seek_frame) X(av_strerror) X(avcodec_alloc_context3) X(avcodec_find_decoder) X(avcodec_flush_buffers)      \
    X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame)              \
    X(avcodec_send_packet) X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info)           \
    X(avformat_open_input) X(avformat_seek_file) X(avio_alloc_context) X(avio_context_free) X(sws_freeContext)     \
    X(sws_getCachedContext) X(sws_scale)

namespace av
{
struct VideoEntryPoints
{
#define VEXRA_VIDEO_ENTRY_MEMBER(name) decltype(&::name) name = nullptr;
    VEXRA_VIDEO_ENTRIES(VEXRA_VIDEO_ENTRY_MEMBER)
#undef VEXRA_VIDEO_ENTRY_MEMBER
};

// The table, or null with failure set to the reason ("libavcodec.so.59: cannot open shared object
// file ...", "missing sws_scale").
const VideoEntryPoints* VideoLibraries(std::string& failure);

// The sonames opened, in order (each library after those it needs).
struct VideoLibraryNames
{
    const char* util;
    const char* scale;
    const char* codec;
    const char* format;
};
VideoLibraryNames VideoLibrarySonames();

// The same lookup over the given sonames, opened afresh (tests give a missing name); true with
// every entry filled, false with failure set.
bool LoadVideoEntryPoints(const VideoLibraryNames& names, VideoEntryPoints& table, std::string& failure);
}  // namespace av
