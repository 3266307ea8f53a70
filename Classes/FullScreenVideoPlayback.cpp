/*
 * Plays full-screen movies while the engine is held paused. Creating a movie pauses the engine and
 * posts the start to the media queue; the video player then reports back to the movie as its
 * delegate, where readiness settles the scaling and starts playback, and an end or an error posts
 * Finish. Finish is the common way out: it drops the player and resumes the engine. Two file-level
 * pointers hold the current movie of each kind, and the process-wide functions reach the movies
 * only through them.
 */
#include "Classes/FullScreenVideoPlayback.h"

#include "Classes/AVFoundationMediaLoader.h"
#include "Classes/DisplayManager.h"
#include "Classes/EngineInterface.h"

namespace
{
// Set by the constructors and cleared by Finish of the same object; neither pointer owns its
// movie.
constinit MPVideoPlayback* s_CurrentMP = nullptr;
constinit AVKitVideoPlayback* s_CurrentAVKit = nullptr;
using SetPausedFunction = void (*)(bool);
using IsPausedFunction = bool (*)();
constinit SetPausedFunction s_SetPaused = &IOSSetPaused;
constinit IsPausedFunction s_IsPaused = &IOSIsPaused;
}  // namespace

void SetFullScreenVideoPauseHooks(void (*setPaused)(bool), bool (*isPaused)())
{
    // A null hook puts the engine's own function back, so the two pointers can be called without a
    // check.
    s_SetPaused = setPaused != nullptr ? setPaused : &IOSSetPaused;
    s_IsPaused = isPaused != nullptr ? isPaused : &IOSIsPaused;
}

// --- Shared movie -------------------------------------------------------------------------------

FullScreenMovie::FullScreenMovie(const av::NSURL& url, MovieColor background, bool cancelOnTouch)
    : m_URL(url), m_BackgroundColor(background), m_CancelOnTouch(cancelOnTouch), m_Alive(std::make_shared<int32_t>(0))
{
    s_SetPaused(true);
    // The movie starts at the next turn.
    std::weak_ptr<int32_t> alive = m_Alive;
    // The task holds a bare this, so it first asks the weak reference whether the movie still
    // exists; m_Alive is the only strong one.
    PostMediaLoaderTask([this, alive] {
        if (!alive.expired())
            StartMovie();
    });
}

FullScreenMovie::~FullScreenMovie() { m_Alive.reset(); }

void FullScreenMovie::StartMovie()
{
    if (m_Started)
        return;
    // Set before loading; Finish sets it too, so a movie ended before its posted start creates no
    // player.
    m_Started = true;
    m_Player = new VideoPlayer();
    m_Player->delegate = this;
    // Finish is virtual, so a failed load also clears the current pointer of the derived class.
    if (!m_Player->LoadVideo(m_URL))
        Finish();
}

void FullScreenMovie::RootViewSize(double& width, double& height)
{
    width = height = 0;
    if (DisplayManager::Exists() && DisplayManager::Instance().MainDisplay() != nullptr)
    {
        const uikit::Size size = DisplayManager::Instance().MainDisplay()->GetScreenSize();
        width = size.width;
        height = size.height;
    }
}

void FullScreenMovie::Finish()
{
    if (m_Player != nullptr)
    {
        // The delegate goes first, so that unloading cannot call back into a movie that is ending.
        m_Player->delegate = nullptr;
        m_Player->UnloadPlayer();
        delete m_Player;
        m_Player = nullptr;
    }
    // A finish before the start leaves nothing to start.
    m_Started = true;
    if (s_IsPaused())
        s_SetPaused(false);
}

void FullScreenMovie::FinishLater()
{
    // Finish deletes the player, and these callbacks may still be running inside it, so the end
    // waits for a later turn.
    std::weak_ptr<int32_t> alive = m_Alive;
    PostMediaLoaderTask([this, alive] {
        if (!alive.expired())
            Finish();
    });
}

void FullScreenMovie::HandleTap()
{
    if (m_CancelOnTouch)
        Finish();
}

void FullScreenMovie::Tick()
{
    if (m_Player != nullptr)
        m_Player->Tick();
}

// --- Movie player -------------------------------------------------------------------------------

MPVideoPlayback::MPVideoPlayback(const av::NSURL& url, MovieColor background, int32_t controlMode, int32_t scalingMode,
                                 bool cancelOnTouch)
    : FullScreenMovie(url, background, cancelOnTouch), m_ControlMode(controlMode), m_ScalingMode(scalingMode)
{
    s_CurrentMP = this;
}

// Finish must run here: from the base destructor the virtual call would no longer reach this
// class, and s_CurrentMP would keep pointing at a deleted movie.
MPVideoPlayback::~MPVideoPlayback() { Finish(); }

void MPVideoPlayback::onPlayerReady()
{
    double width = 0, height = 0;
    RootViewSize(width, height);
    const av::CGSize size = m_Player->VideoSize();
    // Only aspect fit may turn into aspect fill; the other modes stay as requested.
    if (m_ScalingMode == kMovieScalingAspectFit && VideoPlayer::CheckScalingModeAspectFill(size.width, size.height, width, height))
        m_ScalingMode = kMovieScalingAspectFill;
    m_Player->PlayVideoPlayer();
}

void MPVideoPlayback::Finish()
{
    FullScreenMovie::Finish();
    // A newer movie may have taken the pointer already, and then it stays.
    if (s_CurrentMP == this)
        s_CurrentMP = nullptr;
}

// --- Player view controller ---------------------------------------------------------------------

AVKitVideoPlayback::AVKitVideoPlayback(const av::NSURL& url, MovieColor background, bool showControls,
                                       const char* videoGravity, bool cancelOnTouch)
    : FullScreenMovie(url, background, cancelOnTouch), m_VideoGravity(videoGravity), m_ShowControls(showControls)
{
    s_CurrentAVKit = this;
}

AVKitVideoPlayback::~AVKitVideoPlayback() { Finish(); }

void AVKitVideoPlayback::onPlayerReady()
{
    double width = 0, height = 0;
    RootViewSize(width, height);
    const av::CGSize size = m_Player->VideoSize();
    if (m_VideoGravity == kVideoGravityResizeAspect && VideoPlayer::CheckScalingModeAspectFill(size.width, size.height, width, height))
        m_VideoGravity = kVideoGravityResizeAspectFill;
    m_Player->PlayVideoPlayer();
    m_Presented = true;
}

void AVKitVideoPlayback::OnPlayerTryResume()
{
    if (m_Player != nullptr && !m_Player->IsPlaying())
        m_Player->Resume();
}

void AVKitVideoPlayback::Finish()
{
    m_Presented = false;
    FullScreenMovie::Finish();
    if (s_CurrentAVKit == this)
        s_CurrentAVKit = nullptr;
}

// --- Process-wide -------------------------------------------------------------------------------

bool IOSIsFullScreenVideoPlaying() { return s_CurrentMP != nullptr || s_CurrentAVKit != nullptr; }

void IOSTryResumeFullScreenVideo()
{
    if (s_CurrentAVKit != nullptr)
        s_CurrentAVKit->OnPlayerTryResume();
}

void TickFullScreenVideo()
{
    if (s_CurrentMP != nullptr)
        s_CurrentMP->Tick();
    if (s_CurrentAVKit != nullptr)
        s_CurrentAVKit->Tick();
}

void HandleFullScreenVideoTouch()
{
    // HandleTap can finish the movie and null its pointer, so the movie must not be used after the
    // call.
    if (s_CurrentMP != nullptr)
        s_CurrentMP->HandleTap();
    if (s_CurrentAVKit != nullptr)
        s_CurrentAVKit->HandleTap();
}
