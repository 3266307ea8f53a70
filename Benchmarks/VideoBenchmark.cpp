// The video back end's costs, each against a plain peer in the same run:
// - BM_SchemeServe64MB (a 64 MiB clip file served through the custom scheme: loading requests of
//   8 MiB answered from the data provider in pooled 128 KiB chunks handed over without a copy, as
//   the media kit asks before the tracks are read) against BM_Pread64MB (pread of the same bytes in
//   128 KiB reads into one buffer). Goal: within 1.5x.
// - BM_DecodeToTexture (every frame of a generated 640 x 360 clip of 90 frames read through the
//   media kit's asset reader, converted to BGRA and made a Metal texture through the Metal texture
//   cache) against BM_BareDecode (libavformat and libavcodec decoding the same clip's frames
//   without conversion). Goal: within 1.3x.
// Medians of interleaved repetitions, with their ratios and the load average.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Classes/AVFoundationMediaLoader.h"
#include "Classes/VideoChunkPool.h"
#include "Kits/AVFoundation/AVAssetReader.h"
#include "Kits/AVFoundation/CoreVideo.h"
#include "Kits/Metal/MTLDevice.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/VideoDataProvider.h"

namespace
{
// Prepares two files on disk, then times serving one and decoding the other, each beside a plain
// peer that does the same reading or decoding with system or libav calls. The serving pair walks
// the big file from offset 0 to its end in every iteration. The decoding pair opens the clip
// afresh in every iteration, so both sides include the cost of opening and set-up, and counts
// frames across iterations for a rate. main creates the fixtures and the file system before the
// benchmarks run, and empties the chunk pool before it destroys the file system.
constexpr int64_t kServedBytes = 64 * 1024 * 1024;
constexpr int64_t kRequestBytes = 8 * 1024 * 1024;

std::string Folder() { return VEXRA_VIDEO_BENCHMARK_FOLDER; }
std::string BigFile() { return VEXRA_VIDEO_BENCHMARK_FOLDER "/big.bin"; }
std::string Clip() { return VEXRA_VIDEO_BENCHMARK_FOLDER "/bench.mp4"; }

void MakeFixtures()
{
    std::filesystem::create_directories(Folder());
    // The big file is rewritten only when it is missing or has the wrong size. The existence test
    // comes first because file_size throws for a missing file.
    if (!std::filesystem::exists(BigFile()) || std::filesystem::file_size(BigFile()) != static_cast<uint64_t>(kServedBytes))
    {
        std::ofstream out(BigFile(), std::ios::binary);
        std::vector<char> block(1 << 20);
        // The bytes repeat every 256 positions, as i * 7 is cut to one byte: i = 37 gives 259,
        // stored as 3. The 1 MiB block is written 64 times.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 7);
        for (int64_t i = 0; i < kServedBytes / static_cast<int64_t>(block.size()); ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // An existing clip is kept whatever its content, so a change to the options below takes effect
    // only after the old file is deleted. 3 seconds at 30 frames a second give the 90 frames.
    if (!std::filesystem::exists(Clip()))
    {
        const std::string command = std::string(VEXRA_VIDEO_FIXTURE) + " " + Clip() + " -seconds 3 -size 640x360 -fps 30 -audio 0";
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
}

void BM_SchemeServe64MB(benchmark::State& state)
{
    VideoDataFileProvider provider;
    if (!provider.Open(core::string(VEXRA_VIDEO_BENCHMARK_FOLDER "/big.bin"), 0, 0))
    {
        state.SkipWithError("no clip file");
        return;
    }
    const av::NSURL url = av::NSURL::URLWithString("vexravideo://big.bin");
    for (auto _ : state)
    {
        int64_t served = 0;
        // Requests start at 0, 8 MiB and so on up to 56 MiB, eight in all when each is answered in
        // full, and the last one ends exactly at the end of the file.
        while (served < kServedBytes)
        {
            auto* request = new av::AVAssetResourceLoadingRequest(url, false, served, kRequestBytes);
            ServeVideoLoadingRequest(provider, false, request);
            // The next request starts where this one's data ended, so a partly answered request is
            // continued from there. The offset must be read before the release below gives up the
            // request.
            served = request->dataRequest()->currentOffset;
            request->release();   // the chunks go back to the pool
        }
        benchmark::DoNotOptimize(served);
    }
    state.SetBytesProcessed(state.iterations() * kServedBytes);
}
// Wall-clock time is measured, so time spent waiting for work on other threads counts too, which
// CPU time of the benchmark's thread would miss.
BENCHMARK(BM_SchemeServe64MB)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

void BM_Pread64MB(benchmark::State& state)
{
    const int fd = open(BigFile().c_str(), O_RDONLY);
    std::vector<uint8_t> buffer(kVideoChunkSize);
    for (auto _ : state)
    {
        int64_t served = 0;
        while (served < kServedBytes)
        {
            // pread takes its offset as an argument and leaves the file position alone, so each
            // pass can start at 0 without a seek. With 128 KiB chunks a full pass takes 512 reads.
            const ssize_t n = pread(fd, buffer.data(), buffer.size(), served);
            if (n <= 0)
                break;
            served += n;
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::DoNotOptimize(served);
    }
    close(fd);
    state.SetBytesProcessed(state.iterations() * kServedBytes);
}
BENCHMARK(BM_Pread64MB)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

void BM_DecodeToTexture(benchmark::State& state)
{
    // The device and the texture cache are created once outside the timed loop; only per-clip and
    // per-frame work is timed.
    mtl::MTLDevice* device = mtl::MTLCreateSystemDefaultDevice();
    av::CVMetalTextureCacheRef cache = nullptr;
    av::CVMetalTextureCacheCreate(nullptr, nullptr, device, nullptr, &cache);
    int64_t frames = 0;
    for (auto _ : state)
    {
        auto* asset = new av::AVURLAsset(av::NSURL::fileURLWithPath(Clip()), true);
        std::promise<void> loaded;
        asset->loadValuesAsynchronouslyForKeys({"tracks"}, [&loaded] { loaded.set_value(); });
        // Loading reports back through a callback that refers to the local promise, so this wait
        // also keeps the promise alive until the callback has set it.
        loaded.get_future().wait();
        const std::vector<av::AVAssetTrack> video = asset->tracksWithMediaType("vide");
        if (video.empty())
        {
            state.SkipWithError("the clip did not load");
            asset->release();
            // Leaves by break, not return, so that the cache and the device are still released
            // after the loop.
            break;
        }
        av::AVAssetReader* reader = new av::AVAssetReader(asset, nullptr);
        auto* output = new av::AVAssetReaderTrackOutput(video.front(), av::CVPixelBufferAttributes{});
        reader->addOutput(output);
        reader->startReading();
        // A copied sample belongs to this loop and is released below; a null sample ends the clip.
        // The image is borrowed from the sample, so the sample must outlive the texture's
        // creation.
        while (av::CMSampleBuffer* sample = output->copyNextSampleBuffer())
        {
            av::CVPixelBuffer* image = sample->imageBuffer();
            av::CVMetalTextureRef texture = nullptr;
            av::CVMetalTextureCacheCreateTextureFromImage(nullptr, cache, image, nullptr, 80, image->width(), image->height(), 0,
                                                          &texture);
            av::CFRelease(texture);
            av::CFRelease(sample);
            ++frames;
        }
        av::CFRelease(output);
        av::CFRelease(reader);
        av::CFRelease(asset);
    }
    av::CFRelease(cache);
    mtl::MTLRelease(device);
    // kIsRate divides the total by the elapsed time: 900 frames in 1.8 seconds are reported as 500
    // a second.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeToTexture)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

void BM_BareDecode(benchmark::State& state)
{
    int64_t frames = 0;
    for (auto _ : state)
    {
        AVFormatContext* format = nullptr;
        avformat_open_input(&format, Clip().c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        // Must come before avcodec_open2, since it hands the decoder the stream parameters stored
        // in the container.
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool draining = false;
        while (true)
        {
            // Frames are asked for before packets are fed, so the decoder is emptied first. The
            // first call finds no frame and falls through to reading a packet. The same AVFrame
            // can be reused, as receiving drops its previous contents.
            const int received = avcodec_receive_frame(context, frame);
            if (received == 0)
            {
                ++frames;
                continue;
            }
            if (received == AVERROR_EOF)
                break;
            if (draining)
                break;
            if (av_read_frame(format, packet) < 0)
            {
                // At the end of the file a null packet switches the decoder to draining, and the
                // loop goes on to collect the frames it still holds until it reports AVERROR_EOF.
                avcodec_send_packet(context, nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(context, packet);
            // av_read_frame hands over a reference with each packet, so packets of other streams
            // must be dropped here as well.
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareDecode)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    MakeFixtures();
    CreateFileSystem();
    const int result = RunInterleavedComparisons("VideoBenchmark", argc, argv,
                                                 {{"BM_SchemeServe64MB", "BM_Pread64MB"}, {"BM_DecodeToTexture", "BM_BareDecode"}});
    // The pool keeps released chunks for reuse between requests, so it is emptied once, after the
    // last benchmark.
    ClearVideoChunkPool();
    DestroyFileSystem();
    return result;
}
