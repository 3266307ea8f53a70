#pragma once
// The start-up logo splash and the development watermark: screen-space drawing at the end of
// every frame. From start-up each frame ends with a full-screen background (a colour, or a
// background texture chosen by orientation) over which the project's logo sprites show one after
// the other (the engine's logo either as one entry or below them for the whole time), fading in
// and out over 0.8 s and zooming slowly; once the sequence has run and the first scene has loaded,
// the background fades away over 0.5 s. A development build draws the watermark 1 pixel short of
// the right edge of every frame.
//
//     BeginLogoSplash();                 // the platform's player start, after the device is up
//     ...each frame...
//     DrawFrameOverlays();               // watermark, then the splash while it is not finished
//
// The settings are the player settings' splash members (PlayerSettings.h); times are seconds of
// the splash clock (the process clock unless a test installs another). Main thread only; the
// splash state is one process-wide record.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

class Object;
class Sprite;
class Texture;
struct ClassType;
struct SplashScreenSettings;

// The splash clock (null: GetTimeSinceStartup).
using LogoSplashClock = double (*)();
void SetLogoSplashClock(LogoSplashClock clock);
// Where the engine logo sprite "VexraSplash-cube.png" and the watermark texture
// "VexraWaterMark-dev.png" come from (null: the built-in resources).
using LogoSplashResourceLookup = Object* (*)(const ClassType* type, const char* name);
void SetLogoSplashResourceLookup(LogoSplashResourceLookup lookup);
// Back to state 0 with the cached logo and watermark forgotten (tests and shut-down).
void ResetLogoSplash();

enum LogoSplashState : int32_t
{
    kLogoSplashNotStarted = 0,
    kLogoSplashShowingLogos = 1,
    kLogoSplashFadingOut = 2,
    kLogoSplashFinished = 3,
};
LogoSplashState GetLogoSplashState();

void BeginLogoSplash();
void AdvanceLogoSplash();
// State 0: true only when the splash is disabled (it does not begin); else advances, then state 3.
bool IsLogoSplashFinished();
bool IsLogoSplashEnabled();
bool IsLogoSplashFadingOut();
void BeginLogoSplashFadeOut();
// Freezes (true) or resumes (false) the splash's timing; resuming shifts the phase by the pause.
void PauseLogoSplash(bool pause);

// The platform's player start, once the graphics device is up: begins the splash when the player
// settings enable it (a bundle whose settings turn it off draws none).
void StartLogoSplashAtPlayerStart();
// The platform's frame step, before the frame: while the first scene is still loading, a splash
// that reaches its fade-out restarts it paused (the background stays drawn without fading); once
// the load has completed the fade-out resumes. A finished splash stays finished.
void HoldLogoSplashForFirstScene(bool firstSceneLoaded);

// One textured screen quad of a splash frame, in pixels with y up from the bottom edge.
struct SplashQuad
{
    Rectf rect;
    Texture* texture = nullptr;   // null: the built-in white texture
    ColorRGBAf color;
    Rectf uv;
};
// The quads a splash frame draws at time now on a screen of width x height, background first.
// Answers the count (at most 3).
int32_t BuildLogoSplashQuads(double now, float width, float height, SplashQuad* out);
// The background colour after the overlay adjustment (white under a background texture).
ColorRGBAf GetSplashBackgroundColor(const SplashScreenSettings& settings, float width, float height);
// The centred part of the background texture's region that fills the screen undistorted.
Rectf GetSplashBackgroundUVRect(const SplashScreenSettings& settings, float width, float height);

// Draws one splash frame (clearing to the background colour first when asked).
void DrawLogoSplash(bool clear);
// The watermark's rectangle for a texture of tw x th on a width x height screen: (W - tw - 1,
// y' + th, tw, -th), y' = y from the bottom when y >= 0, else counted down from the top.
Rectf GetWatermarkRect(float y, float textureWidth, float textureHeight, float width, float height);
// Draws the development watermark; answers its texture height (0 without the texture).
int32_t DrawWatermark(float y);
// The frame-end step (the player's render stage): the watermark in a development build, then the
// splash while it runs (from BeginLogoSplash on).
void DrawFrameOverlays();
