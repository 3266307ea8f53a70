/*
 * Keeps one connection per screen and carries the engine's frame calls to the display surfaces,
 * choosing the Metal or OpenGL ES functions by the surface's api field. A connection needs a
 * window and view first, then RecreateSurface, which makes the surface record on first use and
 * afterwards rebuilds just the parts whose settings changed. Frames then run as start, present and
 * end over the connections that have a surface. A requested resolution waits in the connection
 * until its next present. The IOS functions at the end are the engine's entry points and do
 * nothing, or report zero, while no manager exists.
 */
#include "Classes/DisplayManager.h"

#include <cmath>
#include <cstring>

#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/DisplaySurfaceMTL.h"
#include "Classes/EngineInterface.h"
#include "Classes/RenderSurfaceBridge.h"
#include "Classes/VexraAppControllerRendering.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/MetalPlatform.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Kits/Metal/MTLCommands.h"

namespace
{
constinit DisplayManager* s_Manager = nullptr;

// The screen's scale for views and sizes: its native scale unless that is missing or not a number.
float ScreenScale(const uikit::Screen& screen)
{
    // NaN needs its own test: it does not compare equal to 0 and would spread into every size
    // computed from the scale.
    const float native = screen.GetNativeScale();
    return std::isnan(native) || native == 0.0f ? 1.0f : native;
}

// The api field is the only record of which derived type a surface pointer has, so the casts in
// SurfaceGLES and SurfaceMTL depend on it.
bool IsMetal(const VexraDisplaySurfaceBase& surface) { return surface.api == 4; }
}  // namespace

// --- Connections --------------------------------------------------------------------------------

DisplayConnection::DisplayConnection(uikit::Screen* screen) : m_Screen(screen)
{
    // A first value in pixels, used until a view is attached or the surface is built.
    m_ScreenSize = uikit::Size{static_cast<float>(screen->GetPixelWidth()), static_cast<float>(screen->GetPixelHeight())};
}

DisplayConnection::~DisplayConnection()
{
    if (m_Surface != nullptr)
    {
        // The native objects and records go through the device, which outlives the displays.
        if (IsMetal(*m_Surface))
        {
            VexraDisplaySurfaceMTL& surface = *SurfaceMTL();
            VEXRA_ASSERT(IsGfxDevice() || surface.engineColorBuffer == nullptr);
            // The frame is ended before its targets are destroyed, so the drawable is let go while
            // the surface is still whole.
            EndFrameMTL(surface);
            DestroySystemPartMTL(surface);
            DestroyRenderingPartMTL(surface);
            DestroySharedDepthMTL(surface);
            DestroyEngineBuffersMTL(surface);
            // The layer, the device and the command queue.
            ReleaseSurfaceMTL(surface);
        }
        else
        {
            VexraDisplaySurfaceGLES& surface = *SurfaceGLES();
            VEXRA_ASSERT(IsGfxDevice() || surface.systemFB == 0);
            // The GL objects are destroyed only while a device exists; without one the assertion
            // above expects that there are none. The context is deleted in both cases.
            if (IsGfxDevice())
            {
                DestroySystemPartGLES(surface);
                DestroyRenderingPartGLES(surface);
                DestroySharedDepthGLES(surface);
                DestroyEngineBuffersGLES(surface);
            }
            VEXRA_DELETE(surface.context, MemLabel::GfxDevice);
            surface.context = nullptr;
        }
        // The record is raw zero-filled memory, so freeing it runs no destructors. Whatever it
        // owns must be released before this point.
        VEXRA_FREE(MemLabel::GfxDevice, m_Surface);
        m_Surface = nullptr;
    }
}

void DisplayConnection::CreateWithWindow(uikit::Window* window, uikit::View* view)
{
    m_Window = window;
    m_View = view;
    const uikit::Rect bounds = view->GetBounds();
    const float scale = view->GetContentScaleFactor();
    // The bounds are rounded before scaling: a width of 375.4 at scale 2 gives 375 * 2 = 750.
    m_ScreenSize = uikit::Size{std::round(bounds.size.width) * scale, std::round(bounds.size.height) * scale};
}

void DisplayConnection::CreateView(bool rendering, bool showRightAway)
{
    VEXRA_ASSERT_MSG(DisplayManager::Instance().MainDisplay() != this,
                     "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    if (m_View != nullptr)
        return;
    const uikit::Rect bounds = m_Screen->GetBounds();
    m_OwnWindow = std::make_unique<uikit::Window>(bounds);
    // Every view of this shell can render: the rendering flag picks the same class.
    (void)rendering;
    m_OwnView = std::make_unique<uikit::View>(bounds);
    m_OwnView->SetContentScaleFactor(ScreenScale(*m_Screen));
    // The raw window and view pointers now refer to the objects held by m_OwnWindow and m_OwnView,
    // so the rest of the class treats main and external screens alike.
    CreateWithWindow(m_OwnWindow.get(), m_OwnView.get());
    // When not shown right away, the view is not even added to the window, so ShouldShowWindow
    // alone will not bring it up: that only changes the view's hidden flag.
    if (showRightAway)
    {
        m_OwnWindow->AddSubview(m_OwnView.get());
        m_OwnWindow->MakeKeyAndVisible();
    }
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (m_View != nullptr)
        m_View->SetHidden(!show);
}

void DisplayConnection::InitRendering()
{
    // The record is made once and later changed in place, so pointers and references to it hold
    // until the connection is destroyed.
    if (m_Surface != nullptr)
        return;
    const int32_t api = IOSGetRenderingAPI();
    if (api == 4)
    {
        mtl::MTLDevice* device = MetalPlatformDevice();
        VEXRA_ASSERT_MSG(device != nullptr, "DisplayConnection: Metal rendering without the engine's Metal device");
        // Leaves m_Surface null, which RecreateSurface checks before it goes on.
        if (device == nullptr)
            return;
        auto* surface = static_cast<VexraDisplaySurfaceMTL*>(VEXRA_MALLOC(MemLabel::GfxDevice, sizeof(VexraDisplaySurfaceMTL)));
        // The zeros matter: RecreateSurface compares against these fields, and a system size of 0
        // x 0 makes the first call build every part.
        std::memset(static_cast<void*>(surface), 0, sizeof(VexraDisplaySurfaceMTL));
        // The view's drawable layer: the surface keeps it from here on.
        auto* layer = new mtl::CAMetalLayer(device);
        InitSurfaceMTL(*surface, layer, device);
        layer->release();
        surface->api = api;
        m_Surface = surface;
        return;
    }
    auto* surface = static_cast<VexraDisplaySurfaceGLES*>(VEXRA_MALLOC(MemLabel::GfxDevice, sizeof(VexraDisplaySurfaceGLES)));
    std::memset(static_cast<void*>(surface), 0, sizeof(VexraDisplaySurfaceGLES));
    surface->layer = m_View;
    surface->context = VEXRA_NEW(EglSurfacelessContext, MemLabel::GfxDevice)();
    if (EglSurfacelessContext* main = IOSGetMainGLContext())
    {
        // Made current by its creation: the previous context comes back.
        void* display = EglSurfacelessContext::CurrentDisplay();
        void* previous = EglSurfacelessContext::CurrentContext();
        surface->context->CreateShared(*main);
        // If no context was current before, the main one becomes current, so the new display's
        // context is not left active by accident.
        EglSurfacelessContext::MakeContextCurrent(display != nullptr ? display : main->GetDisplay(),
                                                  previous != nullptr ? previous : main->GetContext());
    }
    surface->api = api;
    m_Surface = surface;
}

VexraDisplaySurfaceGLES* DisplayConnection::SurfaceGLES() const
{
    // A connection without a surface passes the assertion and yields null, so callers check
    // Surface() first or know that one exists.
    VEXRA_ASSERT_MSG(m_Surface == nullptr || !IsMetal(*m_Surface), "DisplayConnection: an OpenGL ES surface asked of a Metal display");
    return static_cast<VexraDisplaySurfaceGLES*>(m_Surface);
}

VexraDisplaySurfaceMTL* DisplayConnection::SurfaceMTL() const
{
    VEXRA_ASSERT_MSG(m_Surface == nullptr || IsMetal(*m_Surface), "DisplayConnection: a Metal surface asked of an OpenGL ES display");
    return static_cast<VexraDisplaySurfaceMTL*>(m_Surface);
}

// Works in three steps: compare the wanted settings with those in the record, store the new ones,
// then rebuild what differs. Calling it with unchanged settings is therefore cheap on OpenGL ES.
void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& params)
{
    // Surfaces are built by the graphics device (none with -nographics).
    if (!IsGfxDevice())
        return;
    InitRendering();
    if (m_Surface == nullptr)
        return;
    const uikit::Rect bounds = m_View != nullptr ? m_View->GetBounds() : m_Screen->GetBounds();
    const double scale = m_View != nullptr ? m_View->GetContentScaleFactor() : ScreenScale(*m_Screen);
    m_ScreenSize = uikit::Size{static_cast<float>(bounds.size.width * scale), static_cast<float>(bounds.size.height * scale)};

    VexraDisplaySurfaceBase& surface = *m_Surface;
    const bool metal = IsMetal(surface);
    const bool multisampling = metal ? GetMetalSurfaceCaps().multisampling : GetGlesSurfaceCaps().multisampling;
    // Read before the record is overwritten below, since the comparisons need the old sizes.
    const uint32_t oldSystemW = surface.systemW, oldSystemH = surface.systemH;
    const bool systemSizeChanged = m_ScreenSize.width != oldSystemW || m_ScreenSize.height != oldSystemH;
    // Without multisampling support the requested count is ignored and 0 is stored, so asking for
    // 4 samples does not force a rebuild on each call.
    const bool samplesChanged = multisampling && surface.msaaSamples != params.msaaSampleCount;
    // A size of 0 or less means "follow the screen". With a 1920 wide system and a 1280 wide
    // target, renderW 1280 is no change, while renderW -1 is one because 1280 differs from 1920.
    const bool targetSizeChanged = (params.renderW > 0 && static_cast<uint32_t>(params.renderW) != surface.targetW) ||
                                   (params.renderH > 0 && static_cast<uint32_t>(params.renderH) != surface.targetH) ||
                                   (params.renderW <= 0 && surface.targetW != oldSystemW) ||
                                   (params.renderH <= 0 && surface.targetH != oldSystemH);
    const bool depthChanged = surface.disableDepthAndStencil != params.disableDepthAndStencil;
    const bool cacheChanged = surface.useCVTextureCache != params.useCVTextureCache;

    surface.disableDepthAndStencil = params.disableDepthAndStencil;
    surface.systemW = static_cast<uint32_t>(m_ScreenSize.width);
    surface.systemH = static_cast<uint32_t>(m_ScreenSize.height);
    surface.targetW = params.renderW > 0 ? static_cast<uint32_t>(params.renderW) : surface.systemW;
    surface.targetH = params.renderH > 0 ? static_cast<uint32_t>(params.renderH) : surface.systemH;
    surface.msaaSamples = multisampling ? params.msaaSampleCount : 0;
    surface.useCVTextureCache = params.useCVTextureCache;
    surface.srgb = params.srgb;

    // Metal's system object is the frame's drawable texture: outside a frame none is held.
    const bool noSystemObject = metal ? SurfaceMTL()->systemColorRB == nullptr : SurfaceGLES()->systemFB == 0;
    // A Metal surface outside a frame holds no drawable texture, so there the system part and the
    // engine buffers are made again on every call.
    const bool system = systemSizeChanged || noSystemObject;
    // Sample count and sizes affect both colour and depth. The texture cache setting alone
    // rebuilds only the colour part, and the depth setting alone only the depth part.
    const bool rendering = samplesChanged || cacheChanged || systemSizeChanged || targetSizeChanged;
    const bool depth = samplesChanged || depthChanged || systemSizeChanged || targetSizeChanged;
    if (metal)
    {
        VexraDisplaySurfaceMTL& mtlSurface = *SurfaceMTL();
        if (system)
            CreateSystemPartMTL(mtlSurface);
        if (rendering)
            CreateRenderingPartMTL(mtlSurface);
        if (depth)
            CreateSharedDepthMTL(mtlSurface);
        // The engine buffers come last, after the native parts they accompany have been brought up
        // to date.
        if (system || rendering)
            CreateEngineBuffersMTL(mtlSurface);
    }
    else
    {
        VexraDisplaySurfaceGLES& glesSurface = *SurfaceGLES();
        if (system)
            CreateSystemPartGLES(glesSurface);
        if (rendering)
            CreateRenderingPartGLES(glesSurface);
        if (depth)
            CreateSharedDepthGLES(glesSurface);
        if (system || rendering)
        {
            CreateEngineBuffersGLES(glesSurface);
            if (this == DisplayManager::Instance().MainDisplay())
                FilterUnreadFramesOf(glesSurface);
        }
    }
    IOSClearDisplayActivation(m_Screen);
}

void DisplayConnection::RequestRenderingResolution(uikit::Size size)
{
    // Only noted here; Present applies it, so the targets do not change size while a frame is
    // being drawn. A later request before that present replaces this one.
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayConnection::Present()
{
    // A pending resolution request survives this return and is applied once a surface exists.
    if (m_Surface == nullptr)
        return;
    if (IsMetal(*m_Surface))
    {
        PreparePresentMTL(*SurfaceMTL());
        PresentMTL(*SurfaceMTL());
    }
    else
    {
        PreparePresentGLES(*SurfaceGLES());
        PresentGLES(*SurfaceGLES());
    }
    // The rebuild follows the present, so the finished frame is still shown from the targets it
    // was drawn into.
    if (m_NeedRecreateSurface)
    {
        const VexraDisplaySurfaceBase& surface = *m_Surface;
        // Only the resolution is new; the other settings are read back from the record. The
        // parameters are copied before the call, so changing the record inside it does not disturb
        // them.
        RecreateSurface(RenderingSurfaceParams{surface.msaaSamples, static_cast<int32_t>(m_RequestedRenderingSize.width),
                                               static_cast<int32_t>(m_RequestedRenderingSize.height), surface.srgb,
                                               surface.disableDepthAndStencil, surface.cvTextureCache != nullptr ? 1 : 0});
        m_NeedRecreateSurface = false;
        // Replaces the request with the size really in use: a request of 0 x 0 on a 1920 x 1080
        // screen ends as 1920 x 1080.
        m_RequestedRenderingSize = uikit::Size{static_cast<float>(surface.targetW), static_cast<float>(surface.targetH)};
        // The engine buffers may have been replaced, so the engine is handed the current ones for
        // its main surface.
        if (this == DisplayManager::Instance().MainDisplay())
            IOSUpdateMainSurface(surface.engineColorBuffer, surface.engineDepthBuffer);
    }
}

// --- Manager ------------------------------------------------------------------------------------

void DisplayManager::Initialize(uikit::Screen& mainScreen)
{
    VEXRA_ASSERT_MSG(s_Manager == nullptr, "[DisplayManager Initialize] called after creating handler");
    if (s_Manager == nullptr)
        s_Manager = new DisplayManager(mainScreen);
}

DisplayManager& DisplayManager::Instance()
{
    VEXRA_ASSERT(s_Manager != nullptr);
    return *s_Manager;
}

bool DisplayManager::Exists() { return s_Manager != nullptr; }

void DisplayManager::Destroy()
{
    // The pointer is cleared only after the delete, so Instance() still works while the
    // connections are being torn down.
    delete s_Manager;
    s_Manager = nullptr;
}

DisplayManager::DisplayManager(uikit::Screen& mainScreen)
{
    // Registering first puts the main display at the front of m_Order, and the destructor's
    // reverse walk therefore deletes it last.
    RegisterScreen(&mainScreen);
    m_MainDisplay = Display(&mainScreen);
}

DisplayManager::~DisplayManager()
{
    // External displays first: the main display's context is the one the others return to.
    for (auto it = m_Order.rbegin(); it != m_Order.rend(); ++it)
        delete *it;
    // The list and the map hold the same pointers; the connections are deleted through the list
    // alone, so neither may be used to delete them again.
    m_Order.clear();
    m_Connections.clear();
}

void DisplayManager::RegisterScreen(uikit::Screen* screen)
{
    // Registering a known screen again keeps its connection, with its view and surface.
    if (Display(screen) != nullptr)
        return;
    auto* connection = new DisplayConnection(screen);
    m_Connections[screen] = connection;
    m_Order.push_back(connection);
}

DisplayConnection* DisplayManager::Display(const uikit::Screen* screen) const
{
    const auto found = m_Connections.find(screen);
    return found != m_Connections.end() ? found->second : nullptr;
}

std::vector<uikit::Screen*> DisplayManager::ScreenList() const
{
    std::vector<uikit::Screen*> screens;
    if (m_MainDisplay != nullptr)
        screens.push_back(m_MainDisplay->GetScreen());
    // The main display is also in m_Order, so it is skipped here to appear once.
    for (const DisplayConnection* connection : m_Order)
        if (connection != m_MainDisplay)
            screens.push_back(connection->GetScreen());
    return screens;
}

void DisplayManager::UpdateDisplayListInVexra()
{
    const std::vector<uikit::Screen*> screens = ScreenList();
    // The engine takes untyped pointers, so the screens are copied into a local array that lives
    // only until this call returns.
    std::vector<void*> displays(screens.begin(), screens.end());
    IOSUpdateDisplayList(displays.data(), static_cast<int32_t>(displays.size()));
}

// On OpenGL ES the drawable is permanent: the frame's start and end take nothing.
void DisplayManager::StartFrameRendering()
{
    // EnumerateDisplays passes over connections without a surface, which is why Surface() is used
    // here without a null check.
    EnumerateDisplays([](DisplayConnection& connection) {
        if (connection.Surface()->api == 4)
            StartFrameMTL(*connection.SurfaceMTL());
    });
}

void DisplayManager::EndFrameRendering()
{
    EnumerateDisplays([](DisplayConnection& connection) {
        if (connection.Surface()->api == 4)
            EndFrameMTL(*connection.SurfaceMTL());
    });
}

void DisplayManager::Present()
{
    EnumerateDisplays([](DisplayConnection& connection) { connection.Present(); });
}

void DisplayManager::ScreenDidConnect(uikit::Screen* screen)
{
    // Only the connection is made here; the view and surface follow when IOSEnsureDisplaySurface
    // is called for the screen.
    RegisterScreen(screen);
    UpdateDisplayListInVexra();
}

void DisplayManager::ScreenDidDisconnect(uikit::Screen* screen)
{
    DisplayConnection* connection = Display(screen);
    // Unknown screens are ignored, and the main display stays until the manager is destroyed.
    if (connection == nullptr || connection == m_MainDisplay)
        return;
    // Cameras must let go of these buffers before the connection is deleted, because its
    // destructor destroys them.
    if (VexraDisplaySurfaceBase* surface = connection->Surface())
        DetachCamerasFromSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
    m_Connections.erase(screen);
    // RegisterScreen adds each connection to both containers, so the search finds it. Both entries
    // must go before the delete, or later frame calls would reach a dead connection.
    m_Order.erase(std::find(m_Order.begin(), m_Order.end(), connection));
    delete connection;
    UpdateDisplayListInVexra();
}

// --- The engine's side --------------------------------------------------------------------------

int32_t IOSGetShellDisplayCount() { return DisplayManager::Exists() ? DisplayManager::Instance().DisplayCount() : 0; }

void IOSEnsureDisplaySurface(uikit::Screen* screen)
{
    if (!DisplayManager::Exists())
        return;
    DisplayConnection* connection = DisplayManager::Instance().Display(screen);
    if (connection == nullptr)
        return;
    // Meant for external screens: the main display should already have its view from
    // CreateWithWindow, and CreateView asserts if called for it.
    if (connection->GetView() == nullptr)
        connection->CreateView(true);
    const VexraDisplaySurfaceBase* surface = connection->Surface();
    // Built once it has engine buffers (on OpenGL ES, a system framebuffer).
    const bool built = surface != nullptr && (surface->api == 4 ? surface->engineColorBuffer != nullptr
                                                                 : connection->SurfaceGLES()->systemFB != 0);
    if (!built)
    {
        // Built without multisampling and at the screen's own size, since both render sizes are
        // -1.
        connection->RecreateSurface(RenderingSurfaceParams{0, -1, -1, 0, ReadDisableDepthAndStencilSetting() ? 1 : 0, 0});
        // Lets a Metal surface built in the middle of a frame take its drawable now. The call goes
        // to every display that has a surface, not just this one.
        DisplayManager::Instance().StartFrameRendering();
    }
}

void IOSGetDisplaySystemSize(uikit::Screen* screen, int32_t* width, int32_t* height)
{
    IOSEnsureDisplaySurface(screen);
    const DisplayConnection* connection = DisplayManager::Exists() ? DisplayManager::Instance().Display(screen) : nullptr;
    // The surface can still be missing after the call above, for an unknown screen or without a
    // graphics device; the size is then reported as 0 x 0.
    const VexraDisplaySurfaceBase* surface = connection != nullptr ? connection->Surface() : nullptr;
    *width = surface != nullptr ? static_cast<int32_t>(surface->systemW) : 0;
    *height = surface != nullptr ? static_cast<int32_t>(surface->systemH) : 0;
}

void IOSGetDisplayRenderingSize(uikit::Screen* screen, int32_t* width, int32_t* height)
{
    // Differs from the system size when a rendering resolution was requested: a 1280 x 720 target
    // on a 1920 x 1080 screen reports 1280 x 720 here.
    IOSEnsureDisplaySurface(screen);
    const DisplayConnection* connection = DisplayManager::Exists() ? DisplayManager::Instance().Display(screen) : nullptr;
    const VexraDisplaySurfaceBase* surface = connection != nullptr ? connection->Surface() : nullptr;
    *width = surface != nullptr ? static_cast<int32_t>(surface->targetW) : 0;
    *height = surface != nullptr ? static_cast<int32_t>(surface->targetH) : 0;
}

void IOSDisplayStartFrameRendering()
{
    if (DisplayManager::Exists())
        DisplayManager::Instance().StartFrameRendering();
}

void IOSDisplayEndFrameRendering()
{
    if (DisplayManager::Exists())
        DisplayManager::Instance().EndFrameRendering();
}

void IOSDisplayDestroyEngineBuffers()
{
    if (!DisplayManager::Exists())
        return;
    // Only the engine's buffers go; the native parts and the record stay until the connection is
    // destroyed. The destructor's Metal assertion relies on the colour buffer being gone if the
    // device no longer exists by then.
    DisplayManager::Instance().EnumerateDisplays([](DisplayConnection& connection) {
        if (connection.Surface()->api == 4)
            DestroyEngineBuffersMTL(*connection.SurfaceMTL());
        else
            DestroyEngineBuffersGLES(*connection.SurfaceGLES());
    });
}
