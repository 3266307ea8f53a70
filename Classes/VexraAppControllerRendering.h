#pragma once
// The application controller's rendering part: the choice of the rendering interface before any
// window exists (OpenGL ES on Mesa's surfaceless EGL; Metal on the Metal kit when it is switched
// on), the engine's main GL context made with it, the graphics device's creation and
// its "graphics are ready" callback, the main surface's recreation and the C entries through
// which the device reaches the shell's surfaces and contexts.
//
//     SelectRenderingAPI();                 // once, at launch: 3 when an ES 3 context could be made
//     IOSCreateGraphicsDevice();            // at start: the device on the main context
//     ... IOSNotifyGfxInited() -> the main display's surface, the back buffer ...
//     IOSShutdownGraphics();                // displays, device, then the main context
//
// Main thread only.
#include <cstdint>

class EglSurfacelessContext;
struct RenderSurfaceBase;
class VexraView;

// The player settings' graphics interface list (engine ids 16 Metal, 11 OpenGL ES 3, 8 OpenGL ES
// 2) mapped to shell interfaces: at most capacity entries are looked at, other ids are skipped
// (taking up their place); nothing mapped gives the single entry 2. Returns the count written.
int32_t IOSGetRenderingAPIList(const int32_t* list, int32_t listCount, int32_t capacity, int32_t* output);
// The build settings' list ("m_GraphicsAPIs"); without settings or with an empty list, the
// platform's default order (Metal, OpenGL ES 3, OpenGL ES 2).
int32_t IOSGetRenderingAPIList(int32_t capacity, int32_t* output);

// Tries each interface of the list in order; the first that works is kept (0 when none did).
// A second call is an assertion failure ("[VexraAppController selectRenderingApi] called twice").
void SelectRenderingAPI();
// The selected interface; 0 raises "[VexraAppController renderingAPI] called before
// [VexraAppController selectRenderingApi]".
int32_t RenderingAPI();
// Why the selection chose nothing (EGL's failing step), "" otherwise.
const char* RenderingAPIFailure();
// Forgets the selection and releases the main context (tests; shutdown).
void ResetRenderingAPISelection();

// The context made by the selection: the engine's main OpenGL ES context.
EglSurfacelessContext* IOSGetMainGLContext();
// The main display's own context (shares the main context's objects), null before its surface.
EglSurfacelessContext* IOSGetMainDisplaySurfaceContext();
// Makes the main display's context current (the main context before the display has one).
bool IOSAcquireMainGLContext();
void IOSReleaseGLContext();
// Tells the device which context is now current (the surfaces' context scope).
void IOSSetCurrentGLContext(void* context);

// Creates the graphics device for the selected interface (false: "gfx device intialization failed").
bool IOSCreateGraphicsDevice();
// The device was created: rendering set up for the interface, the main surface built (with Metal
// the device then takes its command queue, drawables, back buffer and present from the main display).
void IOSNotifyGfxInited();
// The main surface's colour and depth become the device's back buffer; the screen size follows.
void IOSUpdateMainSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The device's present: every display presents, unless the frame is one rendered outside the
// display link.
void IOSPresentDisplays();
// Displays, device and main context, in that order (after the engine's clean-up).
void IOSShutdownGraphics();

// The game view's surface bookkeeping.
void ViewUpdateSurfaceSize(VexraView& view, float widthPoints, float heightPoints);
void ViewLayoutSubviews(VexraView& view);
void ViewDidRotate(VexraView& view);
void RecreateGLESSurfaceIfNeeded(VexraView& view);
void RecreateGLESSurface(VexraView& view);
