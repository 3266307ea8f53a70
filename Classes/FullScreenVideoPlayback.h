#pragma once
// The two full-screen movie players over the game: the movie player (MPVideoPlayback) and the
// player view controller's (AVKitVideoPlayback), both over the shell's VideoPlayer here. Both
// pause the engine from their creation, start the movie one turn of the media main queue later,
// play it to its end on the media kit's clock, end it on the first touch when asked, and resume
// the engine when the movie ends, fails or is dismissed (`Finish`, which may run more than once).
// Nothing is shown on a screen here: the movie's frames stay in the player.
//
//     auto* movie = new AVKitVideoPlayback(url, black, false, kVideoGravityResizeAspect, true);
//     ... main thread, each frame: RunMediaLoaderMainQueue(); TickFullScreenVideo();
//     HandleFullScreenVideoTouch();                   // a touch began
//     delete movie;                                   // finishes first
//
// Main thread only.
#include <cstdint>
#include <string>

#include "Classes/VideoPlayer.h"

struct MovieColor
{
    float r, g, b, a;
};

// The player layer's video gravities.
inline const char* const kVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline const char* const kVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
inline const char* const kVideoGravityResize = "AVLayerVideoGravityResize";
// The movie player's scaling modes.
enum MovieScalingMode : int32_t { kMovieScalingNone = 0, kMovieScalingAspectFit = 1, kMovieScalingAspectFill = 2, kMovieScalingFill = 3 };

// The movie both players share: the video player, the engine's pause and the first-touch end.
class FullScreenMovie : public VideoPlayerDelegate
{
public:
    ~FullScreenMovie() override;
    FullScreenMovie(const FullScreenMovie&) = delete;
    FullScreenMovie& operator=(const FullScreenMovie&) = delete;

    // Ends the movie and resumes the engine when it is paused.
    virtual void Finish();
    // A touch began: ends the movie when it ends on the first touch.
    void HandleTap();
    const VideoPlayer* Player() const { return m_Player; }
    bool CancelOnTouch() const { return m_CancelOnTouch; }
    const MovieColor& BackgroundColor() const { return m_BackgroundColor; }
    void Tick();

    // Both end the movie at the next turn (they may come from inside the video player).
    void onPlayerDidFinishPlayingVideo() override { FinishLater(); }
    void onPlayerError(const av::NSError*) override { FinishLater(); }

protected:
    FullScreenMovie(const av::NSURL& url, MovieColor background, bool cancelOnTouch);
    // The root view's size, for the aspect-fill check (the main screen's pixels).
    static void RootViewSize(double& width, double& height);
    void StartMovie();
    void FinishLater();

    av::NSURL m_URL;
    MovieColor m_BackgroundColor;
    bool m_CancelOnTouch;
    VideoPlayer* m_Player = nullptr;
    bool m_Started = false;
    std::shared_ptr<int32_t> m_Alive;
};

class MPVideoPlayback final : public FullScreenMovie
{
public:
    MPVideoPlayback(const av::NSURL& url, MovieColor background, int32_t controlMode, int32_t scalingMode, bool cancelOnTouch);
    ~MPVideoPlayback() override;
    void Finish() override;
    void onPlayerReady() override;
    int32_t ControlMode() const { return m_ControlMode; }
    int32_t ScalingMode() const { return m_ScalingMode; }

private:
    int32_t m_ControlMode;
    int32_t m_ScalingMode;
};

class AVKitVideoPlayback final : public FullScreenMovie
{
public:
    AVKitVideoPlayback(const av::NSURL& url, MovieColor background, bool showControls, const char* videoGravity,
                       bool cancelOnTouch);
    ~AVKitVideoPlayback() override;
    // The player view controller's class is always there in this shell.
    static bool IsSupported() { return true; }
    void Finish() override;
    void onPlayerReady() override;
    void OnPlayerTryResume();
    void SetAllowsPictureInPicturePlayback(bool allows) { m_AllowsPictureInPicture = allows; }
    const std::string& VideoGravity() const { return m_VideoGravity; }
    bool ShowControls() const { return m_ShowControls; }
    bool Presented() const { return m_Presented; }

private:
    std::string m_VideoGravity;
    bool m_ShowControls;
    bool m_AllowsPictureInPicture = false;
    bool m_Presented = false;
};

// How the movies pause and resume the engine (IOSSetPaused and IOSIsPaused unless set; tests set
// their own, as the engine's pause needs a running player).
void SetFullScreenVideoPauseHooks(void (*setPaused)(bool), bool (*isPaused)());

// Either current player is set.
bool IOSIsFullScreenVideoPlaying();
// Resumes the current player view controller's movie when it is not playing.
void IOSTryResumeFullScreenVideo();
// Each frame: the current movies' clocks (their end). A touch began: the current movies' first-touch end.
void TickFullScreenVideo();
void HandleFullScreenVideoTouch();
