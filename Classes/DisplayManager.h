#pragma once
// The screens the shell renders into. Each screen has one DisplayConnection (its window, its view
// and its display surface: every native framebuffer, renderbuffer, texture and engine render
// surface its frames are drawn into); the DisplayManager singleton keeps them keyed by screen,
// follows screens that appear and disappear, hands the engine the list of screens and fans start
// frame, end frame and present out to every connection that has a surface.
//
//     DisplayManager::Initialize(mainScreen);
//     DisplayConnection& main = *DisplayManager::Instance().MainDisplay();
//     main.CreateWithWindow(window, view);
//     main.RecreateSurface({0, -1, -1, 0, 0, 0});   // first time: every layer is built
//     ... frames ...
//     DisplayManager::Instance().Present();          // every display's frame to the frame sink
//     DisplayManager::Destroy();                     // before the graphics device goes
//
// The surface code of the surface's interface builds the layers (DisplaySurfaceGLES.h for OpenGL ES,
// DisplaySurfaceMTL.h for Metal); a connection decides what must be rebuilt. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Kits/UIKit/View.h"

struct RenderSurfaceBase;
struct VexraDisplaySurfaceMTL;
class EglSurfacelessContext;

// What a surface is built with (passed by value, in this order).
struct RenderingSurfaceParams
{
    int32_t msaaSampleCount;         // 0 or 1: no multisampling
    int32_t renderW;                 // 0 or negative: the screen's pixel width
    int32_t renderH;                 // 0 or negative: the screen's pixel height
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t useCVTextureCache;       // always 0 here: no pixel-buffer texture cache exists
};

// The common head of every display surface: zero-filled when made, freed by its connection.
struct VexraDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer;
    RenderSurfaceBase* engineDepthBuffer;
    RenderSurfaceBase* systemColorBuffer;   // only while the engine renders offscreen
    RenderSurfaceBase* systemDepthBuffer;   // a placeholder paired with systemColorBuffer
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    uint32_t targetW, targetH;   // the engine's colour target
    uint32_t systemW, systemH;   // the screen's drawable
    int32_t msaaSamples;         // 0 when multisampling is unsupported
    int32_t useCVTextureCache;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t allowScreenshot;
    int32_t api;                 // 2, 3 OpenGL ES; 4 Metal
};

// The OpenGL ES surface: the head, then the GL objects (names in the display's context; the
// renderbuffers and textures are shared with the main context).
struct VexraDisplaySurfaceGLES : VexraDisplaySurfaceBase
{
    uikit::View* layer;                 // the view whose "layer" is the drawable
    EglSurfacelessContext* context;     // this display's context, sharing the main context's objects
    uint32_t systemFB;
    uint32_t systemColorRB;             // storage "from the drawable": RGBA8 at the view's pixel size
    uint32_t targetFB;
    uint32_t targetColorRT;
    uint32_t msaaFB;
    uint32_t msaaColorRB;
    RenderSurfaceBase* resolvedColorBuffer;
    uint32_t depthRB;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

class DisplayConnection
{
public:
    explicit DisplayConnection(uikit::Screen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main screen's window and view, made by the application controller.
    void CreateWithWindow(uikit::Window* window, uikit::View* view);
    // External screens only: a window and a view of the screen's bounds (shown at once unless asked).
    void CreateView(bool rendering, bool showRightAway = true);
    void ShouldShowWindow(bool show);
    // Makes the surface record once, for the selected interface (Metal: a layer for the view on the
    // engine's Metal device and a new command queue).
    void InitRendering();
    void RecreateSurface(const RenderingSurfaceParams& params);
    // Takes effect after the next present; 0 x 0 (or negative) follows the screen.
    void RequestRenderingResolution(uikit::Size size);
    void Present();

    uikit::Screen* GetScreen() const { return m_Screen; }
    uikit::Window* GetWindow() const { return m_Window; }
    uikit::View* GetView() const { return m_View; }
    uikit::Size GetScreenSize() const { return m_ScreenSize; }
    uikit::Size GetRequestedRenderingSize() const { return m_RequestedRenderingSize; }
    VexraDisplaySurfaceBase* Surface() const { return m_Surface; }
    // The surface typed for one interface; asking for the other interface's type is an assertion
    // failure.
    VexraDisplaySurfaceGLES* SurfaceGLES() const;
    VexraDisplaySurfaceMTL* SurfaceMTL() const;

private:
    uikit::Screen* m_Screen;
    uikit::Window* m_Window = nullptr;
    uikit::View* m_View = nullptr;
    std::unique_ptr<uikit::Window> m_OwnWindow;   // external screens' window and view
    std::unique_ptr<uikit::View> m_OwnView;
    uikit::Size m_ScreenSize;
    VexraDisplaySurfaceBase* m_Surface = nullptr;
    bool m_NeedRecreateSurface = false;
    uikit::Size m_RequestedRenderingSize{-1, -1};
};

class DisplayManager
{
public:
    // Creates the singleton with the main screen registered; a second call is an assertion
    // failure and keeps the first.
    static void Initialize(uikit::Screen& mainScreen);
    // The singleton (after Initialize).
    static DisplayManager& Instance();
    static bool Exists();
    // Destroys every connection (its surface first) and the singleton.
    static void Destroy();

    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    int32_t DisplayCount() const { return static_cast<int32_t>(m_Connections.size()); }
    void RegisterScreen(uikit::Screen* screen);
    DisplayConnection* Display(const uikit::Screen* screen) const;
    bool DisplayAvailable(const uikit::Screen* screen) const { return Display(screen) != nullptr; }
    // The main screen first, then the others in registration order.
    std::vector<uikit::Screen*> ScreenList() const;
    void UpdateDisplayListInVexra();
    template <class Function>
    void EnumerateDisplays(Function function) const
    {
        for (const auto& connection : m_Order)
            if (connection->Surface() != nullptr)
                function(*connection);
    }
    // Metal: every display takes its frame's drawable; end frame lets it go (OpenGL ES: nothing).
    void StartFrameRendering();
    void EndFrameRendering();
    void Present();
    void ScreenDidConnect(uikit::Screen* screen);
    void ScreenDidDisconnect(uikit::Screen* screen);

private:
    explicit DisplayManager(uikit::Screen& mainScreen);
    ~DisplayManager();

    std::map<const uikit::Screen*, DisplayConnection*> m_Connections;
    std::vector<DisplayConnection*> m_Order;   // registration order (the map's enumeration order)
    DisplayConnection* m_MainDisplay = nullptr;
};

// The engine's side of the displays.
int32_t IOSGetShellDisplayCount();
// Makes an external display renderable (view, surface, start frame).
void IOSEnsureDisplaySurface(uikit::Screen* screen);
void IOSGetDisplaySystemSize(uikit::Screen* screen, int32_t* width, int32_t* height);
void IOSGetDisplayRenderingSize(uikit::Screen* screen, int32_t* width, int32_t* height);
void IOSDisplayStartFrameRendering();
void IOSDisplayEndFrameRendering();
// Destroys the engine buffers of every display (the engine shuts its graphics down).
void IOSDisplayDestroyEngineBuffers();
