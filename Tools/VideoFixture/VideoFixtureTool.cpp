// vexra-video-fixture <out.mp4> [-seconds S] [-size WxH] [-fps F] [-audio N]
//
// Writes a test clip of the clip pattern (Kits/AVFoundation/ClipPattern.h): S seconds (3) of W x H
// (64 x 48) frames at F a second (10), MPEG-4 part 2 video at a fixed high quality, and N (1) AAC
// mono tracks at 44100 Hz. Exit code 0 on success, 1 with a message otherwise.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/AVFoundation/ClipPattern.h"

namespace
{
// Encodes a generated picture and sound pattern into an MP4 clip with FFmpeg. main turns the
// options into checked numbers and Write does the rest: it sets up one video encoder and one AAC
// encoder per track, writes the header, feeds the frames, flushes and writes the trailer. Drain is
// the one path from a frame to the file, for both kinds of stream. After each picture the audio is
// brought up to the same moment, which keeps the streams close together for the interleaving
// muxer.
constexpr int kSampleRate = 44100;

// Pairs a muxer stream with its encoder. The format context owns the stream; the encoder is freed
// separately at the end of Write.
struct Stream
{
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
};

// Returns false so that a caller can report and leave in one statement.
bool Fail(const char* what)
{
    std::fprintf(stderr, "vexra-video-fixture: %s\n", what);
    return false;
}

// Sends one frame and writes each packet the encoder has ready, which may be none. A null frame
// starts the flush, after which the encoder takes no more frames. Running out with EAGAIN (wants
// more input) or EOF (fully flushed) is the normal end; another code is a failure.
bool Drain(AVFormatContext* format, Stream& s, AVFrame* frame)
{
    if (avcodec_send_frame(s.codec, frame) < 0)
        return Fail("the encoder refused a frame");
    AVPacket* packet = av_packet_alloc();
    int result;
    while ((result = avcodec_receive_packet(s.codec, packet)) == 0)
    {
        // Every packet lasts one tick of its codec (a frame, or its samples), so the last one counts too.
        if (packet->duration == 0 && s.codec->codec_type == AVMEDIA_TYPE_VIDEO)
            packet->duration = 1;
        // The muxer may replace the stream's time base when the header is written, so encoder
        // ticks must be converted. Frame 5 at 10 a second is 0.5 s, which is tick 5120 if the
        // stream counts in 1/10240 s.
        av_packet_rescale_ts(packet, s.codec->time_base, s.stream->time_base);
        packet->stream_index = s.stream->index;
        // The call takes over the packet's data and leaves it blank, so the same packet can be
        // received into again.
        if (av_interleaved_write_frame(format, packet) < 0)
        {
            av_packet_free(&packet);
            return Fail("could not write a packet");
        }
    }
    av_packet_free(&packet);
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

// Relies on the ranges main has checked: a zero fps would divide by zero, and odd sizes would not
// fit the halved colour planes.
bool Write(const char* path, int seconds, int width, int height, int fps, int audioTracks)
{
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path) < 0 || format == nullptr)
        return Fail("no MP4 muxer");
    Stream video;
    std::vector<Stream> audio(static_cast<size_t>(audioTracks));
    bool ok = true;

    const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (mpeg4 == nullptr || (audioTracks > 0 && aac == nullptr))
        return Fail("no mpeg4 or aac encoder");
    video.stream = avformat_new_stream(format, nullptr);
    video.codec = avcodec_alloc_context3(mpeg4);
    video.codec->width = width;
    video.codec->height = height;
    video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    video.codec->time_base = AVRational{1, fps};
    video.codec->framerate = AVRational{fps, 1};
    video.codec->gop_size = fps;   // a key frame a second: seeks land on whole seconds
    video.codec->max_b_frames = 0;
    // This flag makes the encoder keep to the quantizer given in global_quality, here 2 in
    // FFmpeg's lambda units, instead of aiming at a bit rate.
    video.codec->flags |= AV_CODEC_FLAG_QSCALE;
    video.codec->global_quality = FF_QP2LAMBDA * 2;
    // Such a container keeps the codec's setup data in its header and not in the packets, and the
    // encoder must know that before it is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        video.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = ok && avcodec_open2(video.codec, mpeg4, nullptr) >= 0;
    // Copied after opening, because opening is what produces the setup data the header needs.
    ok = ok && avcodec_parameters_from_context(video.stream->codecpar, video.codec) >= 0;
    video.stream->time_base = video.codec->time_base;
    for (Stream& a : audio)
    {
        a.stream = avformat_new_stream(format, nullptr);
        a.codec = avcodec_alloc_context3(aac);
        a.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        a.codec->sample_rate = kSampleRate;
        a.codec->bit_rate = 64000;
        av_channel_layout_default(&a.codec->ch_layout, 1);
        a.codec->time_base = AVRational{1, kSampleRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            a.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = ok && avcodec_open2(a.codec, aac, nullptr) >= 0;
        ok = ok && avcodec_parameters_from_context(a.stream->codecpar, a.codec) >= 0;
        a.stream->time_base = a.codec->time_base;
    }
    if (!ok)
        return Fail("could not open the encoders");
    // The file is created only once the encoders are open, so an encoder that refuses its settings
    // leaves none behind.
    if (avio_open(&format->pb, path, AVIO_FLAG_WRITE) < 0)
        return Fail("could not create the output file");
    if (avformat_write_header(format, nullptr) < 0)
        return Fail("could not write the header");

    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    // Format and size must be set first; they decide how large the planes are.
    av_frame_get_buffer(frame, 0);
    const int frames = seconds * fps;
    int64_t samplesWritten = 0;
    AVFrame* samples = av_frame_alloc();
    for (int n = 0; n < frames && ok; ++n)
    {
        // The encoder may still hold a reference to the last picture, and this gives the frame its
        // own buffer in that case.
        av_frame_make_writable(frame);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const av::ClipPatternColor c = av::ClipPatternPixel(x, y, n);
                // BT.601 limited range, as the decoder's conversion expects.
                const double Y = 16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255.0;
                // Adding 0.5 rounds to nearest. White (255, 255, 255) gives 16 + 219 = 235 and
                // black gives 16. Rows are linesize apart, which can be more than the width.
                frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(Y + 0.5);
                // 4:2:0 colour has one sample for each 2 x 2 block, taken here from its top left
                // pixel, so 64 x 48 has 32 x 24 samples a plane.
                if ((x & 1) == 0 && (y & 1) == 0)
                {
                    const double U = 128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255.0;
                    const double V = 128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255.0;
                    frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = static_cast<uint8_t>(U + 0.5);
                    frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = static_cast<uint8_t>(V + 0.5);
                }
            }
        frame->pts = n;
        ok = Drain(format, video, frame);
        // The audio up to the end of this frame.
        const int64_t until = static_cast<int64_t>(n + 1) * kSampleRate / fps;
        for (size_t t = 0; t < audio.size() && ok; ++t)
        {
            Stream& a = audio[t];
            const int chunk = a.codec->frame_size;
            int64_t at = samplesWritten;
            // Only whole encoder frames are sent. At 10 fps the first picture ends at sample 4410,
            // so four chunks of 1024 reach 4096; the second ends at 8820 and four more reach 8192.
            // What remains waits for the next picture, and a remainder at the end of the clip is
            // not written.
            while (at + chunk <= until && ok)
            {
                // Drops this side's reference, so the encoder can keep the old samples, and resets
                // the fields, which is why they are all set again.
                av_frame_unref(samples);
                samples->format = AV_SAMPLE_FMT_FLTP;
                samples->sample_rate = kSampleRate;
                samples->nb_samples = chunk;
                av_channel_layout_default(&samples->ch_layout, 1);
                av_frame_get_buffer(samples, 0);
                auto* out = reinterpret_cast<float*>(samples->data[0]);
                for (int i = 0; i < chunk; ++i)
                    out[i] = av::ClipPatternSample(static_cast<int32_t>(t), at + i, kSampleRate);
                samples->pts = at;
                ok = Drain(format, a, samples);
                at += chunk;
            }
            // The tracks share one position and each must start from the same sample, so only the
            // last one moves it on.
            if (t + 1 == audio.size())
                samplesWritten = at;
        }
    }
    // Encoders can hold frames back, so each is flushed before the trailer, which needs every
    // packet written.
    ok = ok && Drain(format, video, nullptr);
    for (Stream& a : audio)
        ok = ok && Drain(format, a, nullptr);
    ok = ok && av_write_trailer(format) == 0;
    av_frame_free(&frame);
    av_frame_free(&samples);
    avcodec_free_context(&video.codec);
    for (Stream& a : audio)
        avcodec_free_context(&a.codec);
    // The file handle is stored in the format context, so it is closed before the context is
    // freed.
    avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: vexra-video-fixture <out.mp4> [-seconds S] [-size WxH] [-fps F] [-audio N]\n");
        return 1;
    }
    av_log_set_level(AV_LOG_ERROR);
    int seconds = 3, width = 64, height = 48, fps = 10, audio = 1;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "-seconds")
            seconds = std::atoi(argv[i + 1]);
        else if (option == "-size" && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2)
            ;
        else if (option == "-fps")
            fps = std::atoi(argv[i + 1]);
        else if (option == "-audio")
            audio = std::atoi(argv[i + 1]);
        else
        {
            std::fprintf(stderr, "vexra-video-fixture: unknown option %s\n", argv[i]);
            return 1;
        }
    }
    // atoi gives 0 for text that is no number, so such a value for -seconds or -fps is refused
    // here, while for -audio 0 means a clip without sound.
    if (seconds < 1 || seconds > 60 || width < 16 || height < 16 || width > 4096 || height > 4096 || (width & 1) != 0 ||
        (height & 1) != 0 || fps < 1 || fps > 60 || audio < 0 || audio > 4)
    {
        std::fprintf(stderr, "vexra-video-fixture: a value out of range\n");
        return 1;
    }
    return Write(argv[1], seconds, width, height, fps, audio) ? 0 : 1;
}
