// The video back end over the media kit and clips the fixture tool writes at test time: the custom
// scheme's answers and its chunk pool, opening from a byte range, a local path and the retry rule,
// readiness and a play request made before it, playing to the end on the manual clock, looping,
// seeks, stalls, termination and the split-alpha size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/AVFoundationMediaLoader.h"
#include "Classes/FullScreenVideoPlayback.h"
#include "Classes/VideoChunkPool.h"
#include "Classes/VideoPlayer.h"
#include "Kits/AVFoundation/ClipPattern.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/VideoDataProvider.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

namespace
{
// Media time moves only when a test adds to this. It is never set back between tests, so they rely
// on differences and not on its value.
double s_Now = 50.0;
double ManualNow() { return s_Now; }
std::string Folder() { return VEXRA_MEDIA_LOADER_TESTS_FOLDER; }

// A clip already in the folder is kept, so new options for an existing name take effect only once
// the old file is gone.
void MakeClip(const std::string& name, const std::string& options)
{
    const std::string path = Folder() + "/" + name;
    if (std::filesystem::exists(path))
        return;
    const std::string command = std::string(VEXRA_VIDEO_FIXTURE) + " " + path + " " + options;
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// Reads raw bytes without skipping white space; a file that cannot be opened gives an empty
// vector.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The engine's file system, which the data provider reads through, for a test's life.
struct FileSystemScope
{
    // Remembers whether this scope made the file system, so that one which was already there is
    // left standing.
    bool created = false;
    FileSystemScope()
    {
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            created = true;
        }
    }
    ~FileSystemScope()
    {
        if (created)
            DestroyFileSystem();
    }
};

// What the loader reported, gathered through the callbacks below. Each gets its target as a void
// pointer and casts it back, so only the address of an Events may be registered with them.
struct Events
{
    int ready = 0, ends = 0, seeks = 0;
    std::vector<std::string> errors;
};
void OnReady(void* target) { ++static_cast<Events*>(target)->ready; }
void OnEnd(void* target) { ++static_cast<Events*>(target)->ends; }
void OnSeek(void* target) { ++static_cast<Events*>(target)->seeks; }
void OnError(void* target, const core::string* message) { static_cast<Events*>(target)->errors.push_back(message->c_str()); }

class MediaLoader : public ::testing::Test
{
protected:
    // Runs once for the whole suite. The default clip turns out as 3 seconds of 64x48 at 10 frames
    // a second, which gives the 30 frames the tests count; the other two have no audio.
    static void SetUpTestSuite()
    {
        std::filesystem::create_directories(Folder());
        MakeClip("clip.mp4", "-audio 2");
        MakeClip("long.mp4", "-seconds 8 -size 32x32 -fps 4 -audio 0");
        MakeClip("wide.mp4", "-seconds 1 -size 1920x1080 -fps 1 -audio 0");
        // The clip inside a larger file, as in an archive.
        const std::vector<uint8_t> clip = ReadFile(Folder() + "/clip.mp4");
        // The clip starts at byte 7777 and other bytes follow it, so a wrong offset or a read past
        // its length would bring in x or y bytes instead of clip data.
        std::ofstream archive(Folder() + "/archive.bin", std::ios::binary);
        archive << std::string(7777, 'x');
        archive.write(reinterpret_cast<const char*>(clip.data()), static_cast<std::streamsize>(clip.size()));
        archive << std::string(5555, 'y');
    }
    void SetUp() override
    {
        // The thread running the test stands in for the main thread, and its queue moves only when
        // a test runs it. Together with the manual clock this puts callbacks and playback under
        // the test's control.
        SetMediaLoaderMainThread();
        av::AVSetClock(&ManualNow);
    }
    void TearDown() override
    {
        // Runs what is still queued while the manual clock is in place, so that one test's
        // hand-overs do not arrive in the next.
        RunMediaLoaderMainQueue();
        av::AVSetClock(nullptr);
    }

    // Runs the main queue until the loader is ready (or a bounded number of turns went by).
    static void WaitUntilSettled(AVFoundationMediaLoader& loader, Events& events)
    {
        // Stops at readiness, at the first error or after 400 turns, and sleeps only when the
        // queue had nothing to run. A timeout is not reported here, so callers have to check
        // IsReady themselves.
        for (int turn = 0; turn < 400 && !loader.IsReady() && events.errors.empty(); ++turn)
        {
            if (RunMediaLoaderMainQueue() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The loader keeps the bare address of events, so the object has to live for as long as
    // callbacks can arrive.
    static void Connect(AVFoundationMediaLoader& loader, Events& events)
    {
        loader.SetReadyCallback(&OnReady, &events);
        loader.SetReachedEndCallback(&OnEnd, &events);
        loader.SetErrorCallback(&OnError, &events);
    }
    // Ticks the loader through 3.5 s of the manual clock in steps of 0.1 s, reading each new frame
    // and checking its centre against the generated pattern; answers how many frames it read.
    static int PlayCheckingEveryFrame(AVFoundationMediaLoader& loader)
    {
        int frames = 0;
        // The 35 steps cover the 3 seconds of the clip and leave half a second in which the end
        // can be reported.
        for (int tick = 0; tick < 35; ++tick)
        {
            const double time = loader.GetCurrentTime();
            // Asks first whether the frame is new, so a frame still showing at the next step is
            // not counted twice.
            if (loader.GetPlayerOutput()->hasNewPixelBufferForItemTime(time))
            {
                av::CVPixelBuffer* pixels = loader.GetPlayerOutput()->copyPixelBufferForItemTime(time, nullptr);
                if (pixels == nullptr)
                {
                    ADD_FAILURE() << "no pixels for the new frame at " << time;
                    return frames;
                }
                // Row 8, column 8, at four bytes a pixel. The first byte is the blue value, which
                // grows by a fixed step with each frame, so a skipped or repeated frame shows up
                // as a wrong colour. The margin of 3 allows for encoding loss.
                const uint8_t* centre = pixels->baseAddress() + 8 * pixels->bytesPerRow() + 8 * 4;
                EXPECT_NEAR(frames * av::kClipPatternBlueStep, centre[0], 3) << frames;
                ++frames;
                // The copy call hands over a reference, which has to be given back for each frame.
                av::CFRelease(pixels);
            }
            // The tick and the queue are run for the current time before the clock moves on, so
            // end reports for this step are in before the next frame is looked at.
            loader.Tick();
            RunMediaLoaderMainQueue();
            s_Now += 0.1;
        }
        return frames;
    }
    static uint64_t ClipSize() { return std::filesystem::file_size(Folder() + "/clip.mp4"); }
    FileSystemScope m_FileSystem;
};
}  // namespace

TEST(VideoScheme, RequestsAreAnsweredInPooledChunksAndFinished)
{
    const std::string path = std::string(VEXRA_MEDIA_LOADER_TESTS_FOLDER) + "/bytes.bin";
    std::filesystem::create_directories(VEXRA_MEDIA_LOADER_TESTS_FOLDER);
    {
        std::ofstream file(path, std::ios::binary);
        // Byte i holds i * 13 modulo 256. As 13 is odd, the pattern repeats only after 256 bytes,
        // so most wrong offsets change the value read.
        std::vector<char> bytes(21000000);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 13);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    FileSystemScope fileSystem;
    VideoDataFileProvider provider;
    // The clip is the range from byte 1000 to 20,501,000 of a file of 21,000,000. With real bytes
    // on both sides, reading outside the range would succeed, and only the checks below would
    // notice it.
    ASSERT_TRUE(provider.Open(core::string(path.c_str()), 1000, 20500000));
    struct Case
    {
        const char* name;
        int64_t offset, length;
        bool tracksReady;
        std::vector<size_t> chunks;
        bool finished;
    };
    // 64 chunks of 131,072 bytes make 8,388,608, the most one call answers.
    std::vector<size_t> sixtyFour(64, 131072);
    // In the first row two full chunks take 262,144 of the 300,000 bytes and leave 37,856. Once
    // the tracks are ready, the same request gets a single chunk. In each row the request is
    // finished, even when it was served only in part.
    const Case cases[] = {
        {"300,000 bytes before the tracks", 0, 300000, false, {131072, 131072, 37856}, true},
        {"300,000 bytes after the tracks", 0, 300000, true, {131072}, true},
        {"20,000,000 bytes: 8 MiB a call", 0, 20000000, false, sixtyFour, true},
        // Past the clip's end: served up to the end, then finished (no request left waiting).
        {"past the end", 20500000 - 1000, 300000, false, {1000}, true},
        {"at the end", 20500000, 4096, false, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* request = new av::AVAssetResourceLoadingRequest(av::NSURL::URLWithString("vexravideo://a.mp4"), false,
                                                              c.offset, c.length);
        EXPECT_TRUE(ServeVideoLoadingRequest(provider, c.tracksReady, request));
        EXPECT_EQ(c.chunks, request->responseSizes());
        EXPECT_EQ(c.finished, request->isFinished());
        std::vector<uint8_t> bytes;
        request->waitForData(0, bytes);
        if (!bytes.empty())
        {
            // Offset 0 of the clip is byte 1000 of the file: 1000 * 13 = 13,000, which is 200
            // modulo 256. Checking the last byte as well catches chunks that are missing or out of
            // order at the end.
            EXPECT_EQ(static_cast<uint8_t>((c.offset + 1000) * 13), bytes[0]);
            EXPECT_EQ(static_cast<uint8_t>((c.offset + 1000 + bytes.size() - 1) * 13), bytes.back());
        }
        // The request is counted by references, so it is given up with release and not with
        // delete.
        request->release();
    }
    // Content information; another scheme is declined.
    auto* information = new av::AVAssetResourceLoadingRequest(av::NSURL::URLWithString("vexravideo://a.mp4"), true, 0, 0);
    EXPECT_TRUE(ServeVideoLoadingRequest(provider, false, information));
    EXPECT_EQ("public.mpeg-4", information->contentInformationRequest()->contentType);
    // The length reported is that of the clip's range, not of the file around it.
    EXPECT_EQ(20500000, information->contentInformationRequest()->contentLength);
    EXPECT_TRUE(information->contentInformationRequest()->byteRangeAccessSupported);
    information->release();
    // The scheme is compared with regard to case, so the capitals make it a different one. The
    // false result declines the request.
    auto* other = new av::AVAssetResourceLoadingRequest(av::NSURL::URLWithString("VexraVideo://a.mp4"), false, 0, 10);
    EXPECT_FALSE(ServeVideoLoadingRequest(provider, false, other));
    other->release();
    std::filesystem::remove(path);
}

TEST(VideoScheme, IdleChunksAgeOutAndTheTimerStopsWithTheLastOne)
{
    struct Case
    {
        int32_t idle;
        int32_t survivingTicks;   // ticks after which every buffer is still there
    };
    // The fuller the pool, the sooner it is emptied: one idle buffer lasts 9 ticks and two last 8,
    // ten less the count. Nine and ten buffers still get 1 tick, and eleven go at the first.
    const Case cases[] = {{1, 9}, {2, 8}, {9, 1}, {10, 1}, {11, 0}};
    // With the timer in manual mode only the calls below count as ticks, so the result does not
    // depend on how fast the test runs.
    SetVideoChunkTrimTimerManual(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.idle);
        std::vector<void*> buffers;
        // All buffers are taken before the first is given back. Releasing each at once would hand
        // the same one out again and leave a single idle buffer.
        for (int32_t i = 0; i < c.idle; ++i)
            buffers.push_back(AcquireVideoChunk());
        for (void* buffer : buffers)
            ReleaseVideoChunk(buffer);
        EXPECT_TRUE(IsVideoChunkTrimTimerRunning());
        for (int32_t tick = 0; tick < c.survivingTicks; ++tick)
            TrimVideoChunkPool();
        EXPECT_EQ(static_cast<size_t>(c.idle), GetIdleVideoChunkCount());
        EXPECT_TRUE(IsVideoChunkTrimTimerRunning());
        // One tick more frees the whole pool together, not one buffer at a time, and the timer has
        // nothing left to run for.
        TrimVideoChunkPool();
        EXPECT_EQ(0u, GetIdleVideoChunkCount());
        EXPECT_FALSE(IsVideoChunkTrimTimerRunning());
    }
    // Most recently released first.
    void* first = AcquireVideoChunk();
    void* second = AcquireVideoChunk();
    ReleaseVideoChunk(first);
    ReleaseVideoChunk(second);
    // The buffer released last comes back first, while the one released before it stays idle.
    EXPECT_EQ(second, AcquireVideoChunk());
    ReleaseVideoChunk(second);
    SetVideoChunkTrimTimerManual(false);
}

TEST_F(MediaLoader, AByteRangeAndALocalPathPlayToTheEndWithAPlayRequestMadeBeforeReadiness)
{
    struct Case
    {
        const char* name;
        bool byteRange;
        std::string url;
    };
    const Case cases[] = {{"byte range through vexravideo", true, ""},
                          {"FILE:// in capitals", false, "FILE://" + Folder() + "/clip.mp4"},
                          {"plain path", false, Folder() + "/clip.mp4"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AVFoundationMediaLoader loader(this, false);
        Events events;
        Connect(loader, events);
        // These are the values before anything is open: a scale of one billion and no length. The
        // clip's own length is known only at readiness.
        EXPECT_EQ(1000000000, loader.GetTimeScale());
        EXPECT_EQ(0.0, loader.GetDuration());
        // The offset is the length of the filler in front of the clip, and the size is taken from
        // the clip file itself, so the range fits it exactly.
        const bool opened = c.byteRange
                                ? loader.OpenWithFile(core::string((Folder() + "/archive.bin").c_str()), 7777, ClipSize())
                                : loader.OpenWithURL(core::string(c.url.c_str()));
        ASSERT_TRUE(opened);
        // A second open fails and changes nothing.
        av::AVURLAsset* asset = loader.GetAsset();
        EXPECT_FALSE(loader.Open(av::NSURL::fileURLWithPath(Folder() + "/long.mp4")));
        EXPECT_EQ(asset, loader.GetAsset());
        loader.Play();   // kept until ready
        WaitUntilSettled(loader, events);
        ASSERT_TRUE(loader.IsReady()) << (events.errors.empty() ? "" : events.errors[0]);
        EXPECT_EQ(1, events.ready);
        // The early Play took effect by itself: nothing calls it again after readiness.
        EXPECT_TRUE(loader.IsPlaying());
        EXPECT_EQ(64u, loader.GetWidth());
        EXPECT_EQ(48u, loader.GetHeight());
        EXPECT_NEAR(3.0, loader.GetDuration(), 1e-6);
        EXPECT_DOUBLE_EQ(10.0, loader.GetFrameRate());
        // 3 seconds at 10 frames a second give 30 frames; the last five of the 35 steps bring no
        // new one.
        EXPECT_EQ(30, PlayCheckingEveryFrame(loader));
        EXPECT_EQ(1, events.ends);
        EXPECT_FALSE(loader.IsPlaying());
        EXPECT_TRUE(events.errors.empty());
        loader.Close();
        EXPECT_FALSE(loader.IsReady());
    }
}

TEST_F(MediaLoader, AMissingOrDamagedClipIsReopenedFourTimesThenFailsWithItsURL)
{
    const std::vector<uint8_t> clip = ReadFile(Folder() + "/clip.mp4");
    {
        // The streams live in a block of their own, so both files are flushed and closed before a
        // loader opens them.
        std::ofstream truncated(Folder() + "/truncated.mp4", std::ios::binary);
        truncated.write(reinterpret_cast<const char*>(clip.data()), static_cast<std::streamsize>(clip.size() / 3));
        std::ofstream garbage(Folder() + "/garbage.mp4", std::ios::binary);
        for (size_t i = 0; i < 20000; ++i)
            garbage.put(static_cast<char>(i * 37 + 11));
    }
    for (const char* name : {"missing.mp4", "truncated.mp4", "garbage.mp4"})
    {
        SCOPED_TRACE(name);
        AVFoundationMediaLoader loader(this, false);
        Events events;
        Connect(loader, events);
        const std::string path = Folder() + "/" + name;
        // Opening succeeds even when the file is missing; the failure arrives later through the
        // error callback.
        ASSERT_TRUE(loader.OpenWithURL(core::string(path.c_str())));
        WaitUntilSettled(loader, events);
        // The retries are silent: five failed attempts, the first opening and four more, end in
        // one error. Its text shows the path as a file URL although a plain path was opened.
        ASSERT_EQ(1u, events.errors.size());
        EXPECT_EQ("Player failed to load \"file://" + path + "\"", events.errors[0]);
        EXPECT_EQ(5, loader.GetFailedLoadTracksAttempts());
        EXPECT_EQ(2, loader.GetStatus());
        EXPECT_FALSE(loader.IsReady());
    }
}

TEST_F(MediaLoader, LoopingSeeksAndAStallFollowTheClock)
{
    AVFoundationMediaLoader loader(this, false);
    Events events;
    Connect(loader, events);
    ASSERT_TRUE(loader.OpenWithURL(core::string((Folder() + "/long.mp4").c_str())));
    loader.SetLoop(true);   // ignored before readiness
    WaitUntilSettled(loader, events);
    ASSERT_TRUE(loader.IsReady());
    EXPECT_FALSE(loader.GetLoop());
    loader.SetLoop(true);
    EXPECT_TRUE(loader.GetLoop());

    // A seek rounds to the clip's time scale and reports on the main queue.
    loader.SeekTo(7.25, &OnSeek, &events);
    // The callback must not run inside SeekTo itself; it waits for the next turn of the main
    // queue.
    EXPECT_EQ(0, events.seeks);
    RunMediaLoaderMainQueue();
    EXPECT_EQ(1, events.seeks);
    EXPECT_NEAR(7.25, loader.GetCurrentTime(), 1e-4);

    // A stall logs its time and resumes there.
    loader.Play();
    {
        LogCapture log;
        // The kit reports the stall with the next tick.
        loader.GetPlayerItem()->simulateStall();
        loader.Tick();
        EXPECT_TRUE(log.Contains(
            "Video playback stalled at 7.25s. Forcing resume.\n\nUnable to maintain real-time playback of clip."))
            << log.Console();
        EXPECT_NEAR(7.25, loader.GetCurrentTime(), 1e-4);
        EXPECT_TRUE(loader.IsPlaying());
    }
    // Looping: each end calls back, and playback goes on from the start.
    for (int tick = 0; tick < 40; ++tick)
    {
        // Forty steps of 0.25 s put the last tick 9.75 s after the resume at 7.25. The 8-second
        // clip ends after 0.75 s and again after 8.75 s; a third end would need 16.75 s.
        loader.Tick();
        RunMediaLoaderMainQueue();
        s_Now += 0.25;
    }
    EXPECT_EQ(2, events.ends);   // at 8 s from 7.25, then after one whole pass
    EXPECT_TRUE(loader.IsPlaying());
}

TEST_F(MediaLoader, SplitAlphaHalvesTheWidthAndTerminationSilencesHandOvers)
{
    {
        // The second argument turns on split alpha, where the picture and its alpha share each
        // frame side by side: 1920 pixels across give a width of 960, and the height stays 1080.
        AVFoundationMediaLoader loader(this, true);
        Events events;
        Connect(loader, events);
        ASSERT_TRUE(loader.OpenWithURL(core::string((Folder() + "/wide.mp4").c_str())));
        WaitUntilSettled(loader, events);
        ASSERT_TRUE(loader.IsReady());
        EXPECT_EQ(960u, loader.GetWidth());
        EXPECT_EQ(1080u, loader.GetHeight());
        EXPECT_EQ(1, loader.GetPixelFormat());
    }
    AVFoundationMediaLoader loader(this, false);
    Events events;
    Connect(loader, events);
    ASSERT_TRUE(loader.OpenWithURL(core::string((Folder() + "/clip.mp4").c_str())));
    // Output is stopped while the load is still under way, so its results reach the main queue, if
    // at all, after the loader is terminated.
    loader.StopOutput();
    EXPECT_TRUE(loader.IsTerminated());
    // Keeps the queue turning for at least 200 ms, to give late results of the load time to
    // arrive. Neither readiness nor an error may be reported from them.
    for (int turn = 0; turn < 100; ++turn)
    {
        RunMediaLoaderMainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(0, events.ready);
    EXPECT_FALSE(loader.IsReady());
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(MediaLoader, AClipFromALoopbackHTTPURLPlaysToTheEndButCannotGoToATexture)
{
    // Declared before the server because the handler holds it by reference, so it is destroyed
    // after the server.
    const std::string clip = [] {
        const std::vector<uint8_t> bytes = ReadFile(Folder() + "/clip.mp4");
        return std::string(bytes.begin(), bytes.end());
    }();
    LoopbackServer server;
    server.server().Get("/clip.mp4", [&clip](const httplib::Request&, httplib::Response& response) {
        response.set_content(clip, "video/mp4");
    });
    server.Start();
    {
        AVFoundationMediaLoader loader(this, false);
        Events events;
        Connect(loader, events);
        ASSERT_TRUE(loader.OpenWithURL(core::string(server.Url("/clip.mp4").c_str())));
        WaitUntilSettled(loader, events);
        ASSERT_TRUE(loader.IsReady()) << (events.errors.empty() ? "" : events.errors[0]);
        loader.Play();
        EXPECT_EQ(30, PlayCheckingEveryFrame(loader));
        EXPECT_EQ(1, events.ends);
    }
    // The shell's player takes the network clip to a view, not to a texture.
    struct PlayerEvents : VideoPlayerDelegate
    {
        int ready = 0, errors = 0;
        void onPlayerReady() override { ++ready; }
        void onPlayerDidFinishPlayingVideo() override {}
        void onPlayerError(const av::NSError*) override { ++errors; }
    } events;
    VideoPlayer player;
    // The delegate is set before loading begins, so no early report is lost.
    player.delegate = &events;
    ASSERT_TRUE(player.LoadVideo(av::NSURL::URLWithString(server.Url("/clip.mp4"))));
    // The same bounded wait as in the fixture, for a player that reports through its delegate.
    for (int turn = 0; turn < 400 && !player.ReadyToPlay() && events.errors == 0; ++turn)
        if (RunMediaLoaderMainQueue() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(player.ReadyToPlay());
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(av::NSURL::URLWithString(server.Url("/clip.mp4"))));
    // The reason for the refusal goes to standard output, so it is captured around this one call
    // and compared in full.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(player.PlayToTexture());
    EXPECT_EQ("[prepareReader]Error: non-file url. no video to texture.\n", testing::internal::GetCapturedStdout());
    // The one error comes from the refused texture playback; loading added none. The player stays
    // usable afterwards, as playing to a view shows.
    EXPECT_EQ(1, events.errors);
    VideoPlayerView view;
    EXPECT_TRUE(player.PlayToView(&view));
    EXPECT_EQ(player.player(), view.player());
    EXPECT_TRUE(player.IsPlaying());
}

TEST_F(MediaLoader, FullScreenMoviesPauseTheEnginePlayToTheEndOrTheFirstTouchAndResume)
{
    struct Case
    {
        const char* name;
        bool avkit;
        bool touch;   // ended by the first touch instead of playing to the end
    };
    const Case cases[] = {{"movie player, to the end", false, false},
                          {"player view controller, to the end", true, false},
                          {"movie player, first touch", false, true},
                          {"player view controller, first touch", true, true}};
    const av::NSURL url = av::NSURL::fileURLWithPath(Folder() + "/clip.mp4");
    // Static so that the hooks can reach it without a capture. The second hook reports the state
    // that the first one set.
    static bool s_Paused = false;
    SetFullScreenVideoPauseHooks([](bool paused) { s_Paused = paused; }, [] { return s_Paused; });
    // A clip that cannot play ends the movie through the error path and resumes the engine.
    {
        AVKitVideoPlayback failing(av::NSURL::fileURLWithPath(Folder() + "/missing.mp4"), MovieColor{0, 0, 0, 1}, true,
                                   kVideoGravityResizeAspect, false);
        // The engine is paused as soon as the movie is created, before it is known whether the
        // clip can play.
        EXPECT_TRUE(s_Paused);
        for (int turn = 0; turn < 400 && IOSIsFullScreenVideoPlaying(); ++turn)
            if (RunMediaLoaderMainQueue() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(IOSIsFullScreenVideoPlaying());
        EXPECT_FALSE(s_Paused);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both kinds of movie are driven through the shared base, so each row goes through the
        // same steps and checks.
        std::unique_ptr<FullScreenMovie> movie;
        if (c.avkit)
            movie = std::make_unique<AVKitVideoPlayback>(url, MovieColor{0, 0, 0, 1}, false, kVideoGravityResizeAspect, true);
        else
            movie = std::make_unique<MPVideoPlayback>(url, MovieColor{0, 0, 0, 1}, 0, kMovieScalingAspectFit, true);
        EXPECT_TRUE(s_Paused);
        EXPECT_TRUE(IOSIsFullScreenVideoPlaying());
        // The movie starts at the next turn, then loads.
        EXPECT_EQ(nullptr, movie->Player());
        // The player is tested for null first, since it exists only after a turn of the queue. The
        // clock stands still during this wait, so loading time is not part of the measured length.
        for (int turn = 0; turn < 400 && (movie->Player() == nullptr || !movie->Player()->IsPlaying()); ++turn)
            if (RunMediaLoaderMainQueue() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(nullptr, movie->Player());
        EXPECT_TRUE(movie->Player()->IsPlaying());
        const double start = s_Now;
        if (c.touch)
            HandleFullScreenVideoTouch();
        // Up to 4 seconds of ticks for a clip of 3, so a movie that misses its end fails the
        // checks below instead of looping on.
        for (int tick = 0; tick < 40 && IOSIsFullScreenVideoPlaying(); ++tick)
        {
            TickFullScreenVideo();
            RunMediaLoaderMainQueue();
            s_Now += 0.1;
        }
        // Played to the end on the clock, or ended by the touch at once.
        EXPECT_NEAR(c.touch ? 0.0 : 3.0, s_Now - start, 0.25);
        EXPECT_FALSE(IOSIsFullScreenVideoPlaying());
        EXPECT_EQ(nullptr, movie->Player());
        EXPECT_FALSE(s_Paused);
        // A second finish only finds nothing to do.
        movie->Finish();
        EXPECT_FALSE(s_Paused);
    }
    // The hooks are process-wide and are taken out again for the tests that follow.
    SetFullScreenVideoPauseHooks(nullptr, nullptr);
}

namespace
{
// Gives the strength of one frequency in the samples, at 44,100 samples a second, the rate the
// clip's tracks are prepared with.
double ToneAmplitude(const float* samples, size_t count, double frequency)
{
    return av::ClipPatternToneAmplitude(samples, count, frequency, 44100);
}

// The engine's side: track 0 routed, track 1 played directly.
struct AudioOwner : VideoAudioTrackOwner
{
    std::vector<std::string> prepared;
    std::vector<float> received;   // track 0's samples
    std::vector<uint16_t> receivedTracks;
    bool IsAudioTrackEnabled(uint16_t) override { return true; }
    // Decides the path of each track: a true answer sends the samples to this owner through a tap,
    // a false one leaves the track to the platform.
    bool IsAudioTrackRoutedToEngine(uint16_t track) override { return track == 0; }
    bool PrepareAudioTrack(uint16_t track, uint16_t channels, uint32_t rate) override
    {
        // Kept as track, channels and rate, so "0:1:44100" is track 0 with one channel at 44,100
        // Hz.
        prepared.push_back(std::to_string(track) + ":" + std::to_string(channels) + ":" + std::to_string(rate));
        return true;
    }
    void ReceiveAudioSamples(uint16_t track, const float* samples, uint32_t frames) override
    {
        receivedTracks.push_back(track);
        // Takes one sample for each frame, which is right because the tracks here have one
        // channel.
        received.insert(received.end(), samples, samples + frames);
    }
};
}  // namespace

TEST_F(MediaLoader, ARoutedTrackReachesTheEngineSilencedOnThePlatformUntilStopOutputAndADirectTrackFollowsVolumeAndMute)
{
    // Declared before the loader, which is given its address, so it is destroyed after the loader.
    AudioOwner owner;
    AVFoundationMediaLoader loader(this, false);
    // Set before opening, because the loader asks the owner about the tracks by the time it is
    // ready.
    loader.SetAudioTrackOwner(&owner);
    Events events;
    Connect(loader, events);
    ASSERT_TRUE(loader.OpenWithURL(core::string((Folder() + "/clip.mp4").c_str())));
    EXPECT_EQ(0, loader.GetNumAudioTracks());
    WaitUntilSettled(loader, events);
    ASSERT_TRUE(loader.IsReady());

    EXPECT_EQ(2, loader.GetNumAudioTracks());
    // Only the routed track is prepared; the direct one needs nothing from the engine and gets no
    // tap.
    EXPECT_EQ(std::vector<std::string>{"0:1:44100"}, owner.prepared);
    EXPECT_NE(nullptr, loader.GetAudioTap(0));
    EXPECT_EQ(nullptr, loader.GetAudioTap(1));
    EXPECT_EQ(1, loader.GetNumAudioChannels(1));
    // The clip has tracks 0 and 1. Asking for a higher one is allowed and gives neutral answers:
    // no channels, an empty language, volume 0 and not muted.
    EXPECT_EQ(0, loader.GetNumAudioChannels(2));
    EXPECT_STREQ("", loader.GetAudioLanguageCode(2).c_str());
    EXPECT_EQ(1.0f, loader.GetDirectAudioVolume(1));
    EXPECT_FALSE(loader.GetDirectAudioMute(1));
    EXPECT_EQ(0.0f, loader.GetDirectAudioVolume(3));
    EXPECT_FALSE(loader.GetDirectAudioMute(3));
    // The item's mix carries track 0's tap only.
    av::AVPlayerItem* item = loader.GetPlayerItem();
    ASSERT_NE(nullptr, item->audioMix());
    ASSERT_EQ(1u, item->audioMix()->inputParameters().size());
    EXPECT_EQ(loader.GetAudioTap(0), item->audioMix()->inputParameters()[0]->audioTapProcessor());

    item->seekToTime(1.0, nullptr);
    std::vector<float> mix;
    struct Step
    {
        const char* name;
        uint32_t frames;
        bool stopOutput;
        double platform440, platform880;   // amplitudes the platform plays
        bool engineReceives;
    };
    // The generated tones are 0.5 high: 440 Hz on track 0, 880 Hz on track 1.
    const Step steps[] = {{"routed", 1024, false, 0.0, 0.5, true},
                          {"a block larger than the prepared array passes through", 2048, false, 0.5, 0.5, false},
                          {"after StopOutput", 1024, true, 0.0, 0.5, false}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // Nothing here turns the output on again, so this step has to come last.
        if (step.stopOutput)
            loader.StopOutput();
        const size_t before = owner.received.size();
        ASSERT_TRUE(item->renderAudio(step.frames, 1, mix));
        // 1024 frames hold about 10.2 cycles of 440 Hz and 20.4 of 880 Hz. As these are not whole
        // cycles the measured height is not exact, hence the margin.
        EXPECT_NEAR(step.platform440, ToneAmplitude(mix.data(), mix.size(), 440), 0.03);
        EXPECT_NEAR(step.platform880, ToneAmplitude(mix.data(), mix.size(), 880), 0.03);
        if (step.engineReceives)
        {
            // An ASSERT, because the next two checks read step.frames samples from this position
            // and would run past the end if fewer had arrived.
            ASSERT_EQ(before + step.frames, owner.received.size());
            EXPECT_NEAR(0.5, ToneAmplitude(owner.received.data() + before, step.frames, 440), 0.03);
            // The tap sees its own track before mixing, so nothing of the other track's 880 Hz may
            // reach the engine.
            EXPECT_NEAR(0.0, ToneAmplitude(owner.received.data() + before, step.frames, 880), 0.03);
        }
        else
        {
            EXPECT_EQ(before, owner.received.size());
        }
    }
    for (uint16_t track : owner.receivedTracks)
        EXPECT_EQ(0, track);

    // Muted, then a volume: stored, the track stays silent; unmuted it plays at that volume. The
    // direct mix replaces the routed one, so track 0 now plays on the platform.
    loader.SetDirectAudioMute(true, 1);
    loader.SetDirectAudioVolume(0.5f, 1);
    EXPECT_EQ(0.5f, loader.GetDirectAudioVolume(1));
    EXPECT_TRUE(loader.GetDirectAudioMute(1));
    ASSERT_TRUE(item->renderAudio(1024, 1, mix));
    EXPECT_NEAR(0.0, ToneAmplitude(mix.data(), mix.size(), 880), 0.03);
    EXPECT_NEAR(0.5, ToneAmplitude(mix.data(), mix.size(), 440), 0.03);
    loader.SetDirectAudioMute(false, 1);
    ASSERT_TRUE(item->renderAudio(4096, 1, mix));
    // The 0.5 tone at volume 0.5 gives 0.25, which shows that the volume set while muted was kept.
    EXPECT_NEAR(0.25, ToneAmplitude(mix.data(), mix.size(), 880), 0.03);
    loader.Close();
    // Closing also gives up the tap, so a pointer from GetAudioTap must not be kept across it.
    EXPECT_EQ(nullptr, loader.GetAudioTap(0));
}
