// Assets, items, the player and its video output over clips the fixture tool writes at test time
// (3 s of 64 x 48 frames at 10 a second, two AAC tracks): decoded frames against the clip
// pattern, playing to the end on a manual clock, seeks, steps and looping, the resource loader's
// delegate as the only source of bytes, and damaged clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Kits/AVFoundation/AVAsset.h"
#include "Kits/AVFoundation/AVAudioMix.h"
#include "Kits/AVFoundation/AVPlayer.h"
#include "Kits/AVFoundation/ClipPattern.h"

using namespace av;

namespace
{
// The time the player sees, in seconds. Tests move it by hand, so playback doesn't depend on the
// machine's speed. It isn't reset between tests, which therefore rely on differences and not on
// its value.
double s_Now = 100.0;
double ManualNow() { return s_Now; }

std::string Folder() { return VEXRA_MEDIA_TESTS_FOLDER; }
std::string ClipPath() { return Folder() + "/clip.mp4"; }

// A file that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Replaces an existing file; an empty vector leaves a file of zero length, which the damaged clips
// test uses.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Loads the asset's keys and waits for the loading thread's handler.
AVURLAsset* LoadedAsset(const NSURL& url, AVAssetResourceLoaderDelegate* delegate = nullptr)
{
    // The caller owns the returned asset and has to release it. The delegate is set before loading
    // starts because a custom scheme has no other source of bytes.
    auto* asset = new AVURLAsset(url, true);
    if (delegate != nullptr)
        asset->resourceLoader().setDelegate(delegate);
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    asset->loadValuesAsynchronouslyForKeys({"tracks", "playable", "duration"}, [&] {
        // Notifying under the lock keeps the waiting thread from returning, and so destroying the
        // condition variable, while notify_all still uses it.
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a handler that ran before this wait began, whose notification would
    // otherwise be missed.
    done.wait_for(lock, std::chrono::seconds(10), [&] { return finished; });
    // Finished means that the handler ran, not that the asset loaded: failed loads have to call it
    // too, and callers check the status of the keys themselves.
    EXPECT_TRUE(finished);
    return asset;
}

// The frame index a decoded frame shows, after checking each block's centre against the pattern.
int32_t FrameIndexOf(CVPixelBuffer* pixels)
{
    const uint8_t* base = pixels->baseAddress();
    // Stays -1 until the first block is read, which then sets the index the later blocks have to
    // agree with.
    int32_t index = -1;
    // Samples only the centre of each block, starting half a block in, because lossy coding blurs
    // colours near the block edges.
    for (uint32_t y = kClipPatternBlock / 2; y < pixels->height(); y += kClipPatternBlock)
        for (uint32_t x = kClipPatternBlock / 2; x < pixels->width(); x += kClipPatternBlock)
        {
            const uint8_t* bgra = base + y * pixels->bytesPerRow() + x * 4;
            // The frame number is read back from the blue channel, and the whole expected colour
            // is then computed from that number. The bytes are in BGRA order, so red is at index
            // 2.
            const int32_t frame = ClipPatternFrameOfBlue(bgra[0]);
            const ClipPatternColor expected = ClipPatternPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), frame);
            EXPECT_NEAR(expected.r, bgra[2], 6) << x << "," << y;
            EXPECT_NEAR(expected.g, bgra[1], 6) << x << "," << y;
            // Blue has a tighter tolerance than red and green because it carries the frame number.
            EXPECT_NEAR(expected.b, bgra[0], 3) << x << "," << y;
            if (index >= 0)
            {
                EXPECT_EQ(index, frame) << x << "," << y;
            }
            index = frame;
        }
    return index;
}

class Media : public ::testing::Test
{
protected:
    // Writes the clip once for the whole suite. The tests only read it; damaged versions go into
    // files of their own.
    static void SetUpTestSuite()
    {
        std::filesystem::create_directories(Folder());
        const std::string command = std::string(VEXRA_VIDEO_FIXTURE) + " " + ClipPath() + " -audio 2 2>/dev/null";
        ASSERT_EQ(0, std::system(command.c_str()));
    }
    // Playback in each test runs on the manual clock, and TearDown removes it so that it doesn't
    // reach tests outside this fixture.
    void SetUp() override { AVSetClock(&ManualNow); }
    void TearDown() override { AVSetClock(nullptr); }
};

// Serves one byte range of a larger buffer in chunks from its own thread, like a custom scheme.
struct RangeDelegate : AVAssetResourceLoaderDelegate
{
    // The whole buffer, of which only the size bytes from offset on are the resource. Offsets in
    // requests count from the start of the resource, not of this buffer.
    std::vector<uint8_t> file;
    size_t offset = 0, size = 0;
    bool refuse = false;
    std::vector<std::thread> threads;
    // The threads read the members through this, so they have to end before the members go.
    // Destroying a std::thread that is still joinable would also terminate the program.
    ~RangeDelegate() override
    {
        for (std::thread& thread : threads)
            thread.join();
    }
    bool shouldWaitForLoadingOfRequestedResource(AVAssetResourceLoader*, AVAssetResourceLoadingRequest* request) override
    {
        // False refuses the request at once. True promises an answer later, which the thread gives
        // with finishLoading.
        if (refuse)
            return false;
        // The thread uses the request after this method has returned, so it holds a reference of
        // its own and gives it up as its last step.
        request->retain();
        threads.emplace_back([this, request] {
            if (auto* info = request->contentInformationRequest())
            {
                info->contentType = "public.mpeg-4";
                // The length reported is the clip's, not that of the larger buffer around it.
                info->contentLength = static_cast<int64_t>(size);
                info->byteRangeAccessSupported = true;
            }
            if (auto* data = request->dataRequest())
            {
                // A request may reach past the end, so it is cut there. With a size of 10000, a
                // request for 4096 bytes at 8000 ends at 10000 and sends one chunk of 2000. A
                // request starting at or past the end sends nothing and still finishes.
                const int64_t end = std::min<int64_t>(data->requestedOffset + data->requestedLength, static_cast<int64_t>(size));
                for (int64_t at = data->requestedOffset; at < end; at += 4096)
                    request->respondWithData(file.data() + offset + at, static_cast<size_t>(std::min<int64_t>(4096, end - at)));
            }
            request->finishLoading();
            request->release();
        });
        return true;
    }
};
}  // namespace

TEST_F(Media, AClipOpenedFromAFileOrAByteRangeListsItsTracksAndPlaysToTheEnd)
{
    // The clip inside a larger buffer, served only through the delegate.
    RangeDelegate delegate;
    const std::vector<uint8_t> clip = ReadFile(ClipPath());
    // The clip lies between 12345 bytes of 0xAB and 999 of 0xCD. Serving from the wrong offset or
    // past the end would hand the parser filler instead of clip data.
    delegate.file.assign(12345, 0xAB);
    // Has to be taken before the clip is appended, while the size is still that of the leading
    // filler.
    delegate.offset = delegate.file.size();
    delegate.size = clip.size();
    delegate.file.insert(delegate.file.end(), clip.begin(), clip.end());
    delegate.file.resize(delegate.file.size() + 999, 0xCD);

    struct Case
    {
        const char* name;
        NSURL url;
        AVAssetResourceLoaderDelegate* delegate;
    };
    // The same clip by three routes, and the same expectations for each. A path without a scheme
    // has to open as a file.
    const Case cases[] = {{"file", NSURL::fileURLWithPath(ClipPath()), nullptr},
                          {"bare path", NSURL::URLWithString(ClipPath()), nullptr},
                          {"custom scheme", NSURL::URLWithString("vexravideo://clip.mp4"), &delegate}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AVURLAsset* asset = LoadedAsset(c.url, c.delegate);
        ASSERT_EQ(AVKeyValueStatusLoaded, asset->statusOfValueForKey("tracks")) << asset->loadError();
        EXPECT_TRUE(asset->playable());
        const std::vector<AVAssetTrack> video = asset->tracksWithMediaType("vide");
        ASSERT_EQ(1u, video.size());
        EXPECT_EQ(64, video[0].naturalSize.width);
        EXPECT_EQ(48, video[0].naturalSize.height);
        EXPECT_FLOAT_EQ(10.0f, video[0].nominalFrameRate);
        EXPECT_NEAR(3.0, video[0].duration, 0.01);
        const std::vector<AVAssetTrack> audio = asset->tracksWithMediaType("soun");
        ASSERT_EQ(2u, audio.size());
        EXPECT_EQ(1, audio[1].channelCount);
        // Together with the single channel above, this is the format of the second track; the
        // audio test further down relies on its tracks being mono at this rate.
        EXPECT_EQ(44100, audio[1].sampleRate);

        auto* item = new AVPlayerItem(asset);
        ASSERT_EQ(AVPlayerItemStatusReadyToPlay, item->status()) << item->error().localizedDescription();
        auto* player = new AVPlayer(item);
        auto* output = new AVPlayerItemVideoOutput(CVPixelBufferAttributes{});
        item->addOutput(output);
        int ends = 0;
        item->setDidPlayToEndObserver([&] { ++ends; });
        player->play();
        std::vector<int32_t> shown;
        // Forty ticks of 0.1 s cover 4 s, one more than the clip lasts. The ten spare ticks would
        // expose a repeated last frame, a second end report or a time that runs past the end.
        for (int tick = 0; tick < 40; ++tick)
        {
            const double time = item->currentTime();
            // Asking before copying is what keeps repeats out of the list: a frame is recorded
            // only when the output calls it new.
            if (output->hasNewPixelBufferForItemTime(time))
            {
                CVPixelBuffer* pixels = output->copyPixelBufferForItemTime(time, nullptr);
                ASSERT_NE(nullptr, pixels);
                shown.push_back(FrameIndexOf(pixels));
                // The copy belongs to the caller, so each one is released here.
                CFRelease(pixels);
            }
            // The same time twice gives no new frame.
            EXPECT_FALSE(output->hasNewPixelBufferForItemTime(time));
            player->tick();
            // The clock moves by exactly one frame, 0.1 s at 10 frames a second, so each pass
            // should meet the next frame.
            s_Now += 0.1;
        }
        // Every frame once, in order; the end once, and the player paused there.
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < 30; ++i)
            expected.push_back(i);
        EXPECT_EQ(expected, shown);
        EXPECT_EQ(1, ends);
        EXPECT_EQ(0.0f, player->rate());
        // The time stays at the clip's end although the clock ran on for about another second.
        EXPECT_NEAR(3.0, item->currentTime(), 1e-9);
        CFRelease(output);
        CFRelease(player);
        CFRelease(item);
        CFRelease(asset);
    }
}

TEST_F(Media, SeeksStepsAndLoopingFollowTheFrameEdges)
{
    AVURLAsset* asset = LoadedAsset(NSURL::fileURLWithPath(ClipPath()));
    auto* item = new AVPlayerItem(asset);
    auto* player = new AVPlayer(item);
    auto* output = new AVPlayerItemVideoOutput(CVPixelBufferAttributes{});
    item->addOutput(output);
    struct Case
    {
        double seek;
        int32_t frame;   // shown after the seek
    };
    // Forward, backward across a key frame, onto an edge, just before one, past the end (clamped).
    const Case cases[] = {{2.05, 20}, {0.45, 4}, {1.0, 10}, {0.999, 9}, {2.95, 29}, {9.0, 29}, {0.0, 0}};
    // At 10 frames a second the frame shown is the one whose span holds the time: 2.05 lies in 2.0
    // to 2.1, frame 20, while 0.999 is still frame 9 and 1.0 is already frame 10. The seek to 9.0
    // ends on frame 29, the last.
    for (const Case& c : cases)
    {
        bool finished = false;
        item->seekToTime(c.seek, [&](bool done) { finished = done; });
        // Checked straight after the call, so a seek has to run its completion handler before it
        // returns, and with true.
        EXPECT_TRUE(finished);
        CVPixelBuffer* pixels = output->copyPixelBufferForItemTime(item->currentTime(), nullptr);
        ASSERT_NE(nullptr, pixels) << c.seek;
        EXPECT_EQ(c.frame, FrameIndexOf(pixels)) << c.seek;
        CFRelease(pixels);
    }
    // A step moves to the next frame's start and pauses.
    item->seekToTime(1.23, nullptr);
    // Started first, so that the zero rate below shows that the step itself paused the player.
    player->play();
    item->stepByCount(1);
    EXPECT_EQ(0.0f, player->rate());
    // 1.23 lies in frame 12, so one step lands on the start of frame 13 at 1.3, not on 1.33.
    EXPECT_NEAR(1.3, item->currentTime(), 1e-6);

    // Looping: the player keeps going past the end, which is reported once per pass.
    player->setActionAtItemEnd(AVPlayerActionAtItemEndNone);
    int ends = 0;
    // The loop is made here: the player only keeps its rate at the end, and this seek sends it
    // back to the start. Seeking from inside the observer therefore has to work.
    item->setDidPlayToEndObserver([&] {
        ++ends;
        item->seekToTime(0, nullptr);
    });
    item->seekToTime(2.8, nullptr);
    // Needed again because the step above left the player paused.
    player->play();
    // Thirty-six ticks are 3.6 s. From 2.8 the end comes after 0.2 s and again after 3.2 s; a
    // third would need 6.2 s.
    for (int tick = 0; tick < 36; ++tick)
    {
        player->tick();
        s_Now += 0.1;
    }
    EXPECT_EQ(2, ends);   // at 3.0 from 2.8, then after another whole pass
    EXPECT_NE(0.0f, player->rate());
    CFRelease(output);
    CFRelease(player);
    CFRelease(item);
    CFRelease(asset);
}

TEST_F(Media, DamagedClipsAndRefusedLoadsFailCleanly)
{
    const std::vector<uint8_t> clip = ReadFile(ClipPath());
    std::vector<uint8_t> corrupt = clip;
    // Leaves the first 32 bytes alone, then changes every seventh byte the same way on each run.
    // The formula never maps a byte to itself: 0 becomes 7, and 10 becomes 317, which is 61 in a
    // byte.
    for (size_t i = 32; i < corrupt.size(); i += 7)
        corrupt[i] = static_cast<uint8_t>(corrupt[i] * 31 + 7);
    // Keeps only the first third of the clip's bytes.
    WriteFile(Folder() + "/truncated.mp4", std::vector<uint8_t>(clip.begin(), clip.begin() + clip.size() / 3));
    WriteFile(Folder() + "/corrupt.mp4", corrupt);
    WriteFile(Folder() + "/empty.mp4", {});
    RangeDelegate refusing;
    refusing.refuse = true;
    struct Case
    {
        const char* name;
        NSURL url;
        AVAssetResourceLoaderDelegate* delegate;
    };
    // The file named in the missing case is never written. The last two cases share one URL and
    // differ in having a delegate that refuses or none at all.
    const Case cases[] = {{"truncated", NSURL::fileURLWithPath(Folder() + "/truncated.mp4"), nullptr},
                          {"corrupt", NSURL::fileURLWithPath(Folder() + "/corrupt.mp4"), nullptr},
                          {"empty", NSURL::fileURLWithPath(Folder() + "/empty.mp4"), nullptr},
                          {"missing", NSURL::fileURLWithPath(Folder() + "/missing.mp4"), nullptr},
                          {"refused by the delegate", NSURL::URLWithString("vexravideo://clip.mp4"), &refusing},
                          {"no delegate", NSURL::URLWithString("vexravideo://clip.mp4"), nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AVURLAsset* asset = LoadedAsset(c.url, c.delegate);
        auto* item = new AVPlayerItem(asset);
        // Nothing else happens between adding the observer and checking this value, so the
        // observer has to be told the current status when it is added.
        AVPlayerItemStatus seen = AVPlayerItemStatusUnknown;
        item->addStatusObserver([&](AVPlayerItemStatus status) { seen = status; });
        // The test doesn't fix which damaged clips open. One that fails to load must give a failed
        // item with a message; one that opens must get through playback.
        if (asset->statusOfValueForKey("tracks") != AVKeyValueStatusLoaded)
        {
            EXPECT_EQ(AVPlayerItemStatusFailed, seen);
            EXPECT_FALSE(item->error().localizedDescription().empty());
        }
        else
        {
            // What opened plays to its end without a crash or a hang; a decoding failure fails the item.
            auto* player = new AVPlayer(item);
            auto* output = new AVPlayerItemVideoOutput(CVPixelBufferAttributes{});
            item->addOutput(output);
            player->play();
            // Stops early once the item leaves the ready state, as it may when decoding fails part
            // way.
            for (int tick = 0; tick < 40 && item->status() == AVPlayerItemStatusReadyToPlay; ++tick)
            {
                // No buffer is an accepted answer here, and the pixels aren't compared, because
                // damaged data has no expected picture.
                if (CVPixelBuffer* pixels = output->copyPixelBufferForItemTime(item->currentTime(), nullptr))
                    CFRelease(pixels);
                player->tick();
                s_Now += 0.1;
            }
            CFRelease(output);
            CFRelease(player);
        }
        CFRelease(item);
        CFRelease(asset);
    }
}

namespace
{
// What the tap's callbacks saw. It lives on the test's stack, so the tap has to be finalized
// before the test returns.
struct TapRecord
{
    long maxFrames = 0;
    uint32_t channels = 0;
    int processed = 0;
    bool finalized = false;
};
// Makes the client pointer the tap's storage, which is how the other callbacks find the record.
void RecordInit(MTAudioProcessingTapRef, void* client, void** storage) { *storage = client; }
void RecordFinalize(MTAudioProcessingTapRef tap) { static_cast<TapRecord*>(MTAudioProcessingTapGetStorage(tap))->finalized = true; }
// Notes the largest block the tap is told to expect and the channel count of its track, for the
// test to compare after rendering.
void RecordPrepare(MTAudioProcessingTapRef tap, long maxFrames, const AudioStreamBasicDescription* format)
{
    auto* record = static_cast<TapRecord*>(MTAudioProcessingTapGetStorage(tap));
    record->maxFrames = maxFrames;
    record->channels = format->mChannelsPerFrame;
}
// Takes the block and leaves it to the platform unchanged.
void RecordProcess(MTAudioProcessingTapRef tap, long frames, MTAudioProcessingTapFlags, AudioBufferList* list, long* framesOut,
                   MTAudioProcessingTapFlags* flagsOut)
{
    ++static_cast<TapRecord*>(MTAudioProcessingTapGetStorage(tap))->processed;
    // Fills the list with the track's own audio and passes on the frame count and flags. The
    // samples are left as they come, so the tone should reach the mix at its full level.
    MTAudioProcessingTapGetSourceAudio(tap, frames, list, flagsOut, nullptr, framesOut);
}

// How strongly one tone is present in samples of a single channel at 44100 a second. Interleaved
// stereo has to be split before it comes here.
double Amplitude(const std::vector<float>& samples, double frequency)
{
    return ClipPatternToneAmplitude(samples.data(), samples.size(), frequency, 44100);
}
}  // namespace

TEST_F(Media, AudioTracksDecodeIntoThePlatformMixThroughTapsAndVolumes)
{
    AVURLAsset* asset = LoadedAsset(NSURL::fileURLWithPath(ClipPath()));
    auto* item = new AVPlayerItem(asset);
    ASSERT_EQ(AVPlayerItemStatusReadyToPlay, item->status());
    item->seekToTime(1.0, nullptr);
    std::vector<float> out;
    // Asks for 4096 frames of two channels. The samples come interleaved, left then right, hence
    // the split below.
    ASSERT_TRUE(item->renderAudio(4096, 2, out));
    std::vector<float> left(out.size() / 2), right(out.size() / 2);
    for (size_t f = 0; f < left.size(); ++f)
    {
        left[f] = out[2 * f];
        right[f] = out[2 * f + 1];
    }
    // Both mono tracks in both channels, at volume 1.
    for (const std::vector<float>* channel : {&left, &right})
    {
        // Each track carries one tone at 0.5, so finding both at that level in each channel shows
        // that a mono track is copied to both sides without being halved.
        EXPECT_NEAR(0.5, Amplitude(*channel, 440), 0.03);
        EXPECT_NEAR(0.5, Amplitude(*channel, 880), 0.03);
    }

    // A tap on the second track that leaves the block; the first track at volume 0.
    TapRecord record;
    // Version 0, with the record as client pointer. The null is the unprepare callback, which may
    // be left out; the process callback may not, as the refusals below show.
    MTAudioProcessingTapCallbacks callbacks{0, &record, &RecordInit, &RecordFinalize, &RecordPrepare, nullptr, &RecordProcess};
    MTAudioProcessingTapRef tap = nullptr;
    ASSERT_EQ(noErr, MTAudioProcessingTapCreate(nullptr, &callbacks, kMTAudioProcessingTapCreationFlag_PostEffects, &tap));
    std::vector<AVAssetTrack> tracks = asset->tracksWithMediaType("soun");
    ASSERT_EQ(2u, tracks.size());
    auto* first = AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(tracks[0]);
    first->setVolume(0.0f, 0.0);
    auto* second = AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(tracks[1]);
    second->setAudioTapProcessor(tap);
    // The parameters hold their own reference by now. Dropping this one leaves the tap's life to
    // them, which the finalize check below depends on.
    tap->release();
    auto* mix = new AVMutableAudioMix();
    mix->setInputParameters({first, second});
    // From here to the mix's release the test gives up its references one by one, until only the
    // item keeps the mix, and through it the parameters and the tap.
    first->release();
    second->release();
    item->setAudioMix(mix);
    mix->release();
    // One channel this time, so the output can be measured without splitting it.
    ASSERT_TRUE(item->renderAudio(4096, 1, out));
    EXPECT_EQ(kAVAudioMaximumFramesPerSlice, static_cast<uint32_t>(record.maxFrames));
    EXPECT_EQ(1u, record.channels);
    // The 4096 frames reach the tap as one block, not as several smaller ones.
    EXPECT_EQ(1, record.processed);
    // Volume 0 removes the first track's 440 tone, while the second track's 880 still comes
    // through the tap.
    EXPECT_NEAR(0.0, Amplitude(out, 440), 0.03);
    EXPECT_NEAR(0.5, Amplitude(out, 880), 0.06);   // the codec strays most on this tone
    item->setAudioMix(nullptr);
    // Removing the mix drops the last reference to it, then to its parameters and the tap, so
    // finalize has to have run by the time the call returns.
    EXPECT_TRUE(record.finalized);

    // Refused creations.
    MTAudioProcessingTapCallbacks noProcess = callbacks;
    noProcess.process = nullptr;
    MTAudioProcessingTapCallbacks version1 = callbacks;
    version1.version = 1;
    for (const MTAudioProcessingTapCallbacks* refused : {&noProcess, &version1})
    {
        MTAudioProcessingTapRef none = nullptr;
        EXPECT_EQ(kMTAudioProcessingTapInvalidArgument,
                  MTAudioProcessingTapCreate(nullptr, refused, kMTAudioProcessingTapCreationFlag_PostEffects, &none));
        // A refused creation must not hand back a tap, which nobody would release.
        EXPECT_EQ(nullptr, none);
    }
    item->release();
    asset->release();
}
