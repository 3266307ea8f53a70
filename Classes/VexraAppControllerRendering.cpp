#include "Classes/VexraAppControllerRendering.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/DisplaySurfaceMTL.h"
#include "Classes/EngineInterface.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderSurfaceBridge.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/VexraAppController.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPlatform.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/Player/PluginInterfaces.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Kits/Metal/MTLDevice.h"

namespace
{
constinit int32_t s_SelectedAPI = 0;
constinit EglSurfacelessContext* s_MainContext = nullptr;
std::string s_SelectionFailure;

// The platform's default order where the settings give none: Metal, OpenGL ES 3, OpenGL ES 2.
constexpr int32_t kDefaultGraphicsAPIs[] = {16, 11, 8};

GfxDeviceGLES* DeviceGLES()
{
    return IsGfxDevice() && (s_SelectedAPI == 2 || s_SelectedAPI == 3) ? static_cast<GfxDeviceGLES*>(&GetRealGfxDevice())
                                                                       : nullptr;
}

bool CreateMainContext()
{
    auto* context = VEXRA_NEW(EglSurfacelessContext, MemLabel::GfxDevice)();
    if (!context->Create())
    {
        s_SelectionFailure = context->GetError();
        VEXRA_DELETE(context, MemLabel::GfxDevice);
        return false;
    }
    if (s_MainContext != nullptr)
        VEXRA_DELETE(s_MainContext, MemLabel::GfxDevice);
    s_MainContext = context;
    return true;
}

// The Metal kit takes part in the selection only when asked for: "-metal-kit" on the command line
// or VEXRA_METAL_KIT set (to anything but "0") in the environment.
bool MetalKitSwitchedOn()
{
    if (HasARGV("metal-kit"))
        return true;
    const char* value = std::getenv("VEXRA_METAL_KIT");
    return value != nullptr && value[0] != '\0' && std::string(value) != "0";
}

bool MetalDeviceAvailable()
{
    mtl::MTLDevice* device = mtl::MTLCreateSystemDefaultDevice();
    if (device == nullptr)
        return false;
    device->release();
    return true;
}

bool TryInterface(int32_t api)
{
    const ShellFlags& flags = GetShellFlags();
    switch (api)
    {
        case 2: return CreateMainContext();
        // The ES 3 context needs system 7.0; Mesa's surfaceless context is ES 3.x at least.
        case 3: return flags.systemVersion70 && CreateMainContext();
        // Metal runs on the kit, and only when the kit is switched on.
        case 4: return MetalKitSwitchedOn() && MetalDeviceAvailable();
        default: return false;
    }
}

void PresentHook() { IOSPresentDisplays(); }

bool AcquireHook() { return IOSAcquireMainGLContext(); }

VexraView* GameView()
{
    VexraAppController* controller = VexraAppController::Get();
    return controller != nullptr ? controller->GetVexraView() : nullptr;
}

GfxDeviceMetal* DeviceMetal()
{
    return IsGfxDevice() && s_SelectedAPI == 4 ? static_cast<GfxDeviceMetal*>(&GetRealGfxDevice()) : nullptr;
}

// The main display's Metal surface once its record exists.
VexraDisplaySurfaceMTL* MainSurfaceMTL()
{
    if (!DisplayManager::Exists() || DisplayManager::Instance().MainDisplay() == nullptr)
        return nullptr;
    const DisplayConnection& main = *DisplayManager::Instance().MainDisplay();
    return main.Surface() != nullptr && main.Surface()->api == 4 ? main.SurfaceMTL() : nullptr;
}

mtl::MTLCommandQueue* DisplayCommandQueue()
{
    VexraDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? surface->commandQueue : nullptr;
}

// The frame's start and end go to the displays once the main display has its Metal surface.
bool DisplayStartFrame()
{
    if (MainSurfaceMTL() == nullptr)
        return false;
    IOSDisplayStartFrameRendering();
    return true;
}

// Every display presents on the frame's command buffer (unless the frame is one rendered outside
// the display link), then the drawables go.
bool DisplayEndFrame(mtl::MTLCommandBuffer*)
{
    if (MainSurfaceMTL() == nullptr)
        return false;
    IOSPresentDisplays();
    IOSDisplayEndFrameRendering();
    return true;
}

RenderSurfaceMetal* DisplayColorSurface()
{
    VexraDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface->engineColorBuffer) : nullptr;
}

RenderSurfaceMetal* DisplayDepthSurface()
{
    VexraDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface->engineDepthBuffer) : nullptr;
}

constexpr MetalPlatformDisplay kShellMetalDisplay = {&DisplayCommandQueue, &DisplayStartFrame, &DisplayEndFrame,
                                                     &DisplayColorSurface, &DisplayDepthSurface};
}  // namespace

// --- Selection ----------------------------------------------------------------------------------

int32_t IOSGetRenderingAPIList(const int32_t* list, int32_t listCount, int32_t capacity, int32_t* output)
{
    int32_t written = 0;
    const int32_t considered = listCount < capacity ? listCount : capacity;
    for (int32_t i = 0; i < considered; ++i)
    {
        const int32_t api = list[i] == 16 ? 4 : list[i] == 11 ? 3 : list[i] == 8 ? 2 : 0;
        if (api != 0)
            output[written++] = api;
    }
    if (written == 0 && capacity > 0)
        output[written++] = 2;
    return written;
}

int32_t IOSGetRenderingAPIList(int32_t capacity, int32_t* output)
{
    // The build settings' list once the global managers are loaded; none stored (or no settings
    // yet), the platform's order.
    if (const BuildSettings* settings = GetBuildSettingsIfExists(); settings != nullptr)
    {
        const dynamic_array<int32_t>& apis = settings->GetGraphicsAPIs();
        if (!apis.empty())
            return IOSGetRenderingAPIList(apis.data(), static_cast<int32_t>(apis.size()), capacity, output);
    }
    return IOSGetRenderingAPIList(kDefaultGraphicsAPIs, 3, capacity, output);
}

void SelectRenderingAPI()
{
    VEXRA_ASSERT_MSG(s_SelectedAPI == 0, "[VexraAppController selectRenderingApi] called twice");
    if (s_SelectedAPI != 0)
        return;
    s_SelectionFailure.clear();
    int32_t list[3] = {};
    const int32_t count = IOSGetRenderingAPIList(3, list);
    for (int32_t i = 0; i < count && s_SelectedAPI == 0; ++i)
        if (TryInterface(list[i]))
            s_SelectedAPI = list[i];
    SetGfxRenderingInterface(s_SelectedAPI);
}

int32_t RenderingAPI()
{
    VEXRA_ASSERT_MSG(s_SelectedAPI != 0,
                     "[VexraAppController renderingAPI] called before [VexraAppController selectRenderingApi]");
    return s_SelectedAPI;
}

const char* RenderingAPIFailure() { return s_SelectionFailure.c_str(); }

void ResetRenderingAPISelection()
{
    s_SelectedAPI = 0;
    SetGfxRenderingInterface(0);
    if (s_MainContext != nullptr)
    {
        // Some of Mesa's driver memory is referenced only from the driver's own data; terminating
        // the display unloads the driver and leaves that memory unreferenced, so the display
        // stays initialised until the process exits.
        s_MainContext->DestroyKeepingDisplay();
        VEXRA_DELETE(s_MainContext, MemLabel::GfxDevice);
    }
    s_MainContext = nullptr;
}

int32_t IOSGetRenderingAPI() { return s_SelectedAPI; }

// --- Contexts -----------------------------------------------------------------------------------

EglSurfacelessContext* IOSGetMainGLContext() { return s_MainContext; }

EglSurfacelessContext* IOSGetMainDisplaySurfaceContext()
{
    if (!DisplayManager::Exists() || DisplayManager::Instance().MainDisplay() == nullptr)
        return nullptr;
    const VexraDisplaySurfaceBase* surface = DisplayManager::Instance().MainDisplay()->Surface();
    return surface != nullptr && surface->api != 4 ? static_cast<const VexraDisplaySurfaceGLES*>(surface)->context : nullptr;
}

bool IOSAcquireMainGLContext()
{
    EglSurfacelessContext* context = IOSGetMainDisplaySurfaceContext();
    if (context == nullptr || context->GetContext() == nullptr)
        context = s_MainContext;
    return context != nullptr && context->MakeCurrent();
}

void IOSReleaseGLContext()
{
    if (s_MainContext != nullptr)
        EglSurfacelessContext::MakeContextCurrent(s_MainContext->GetDisplay(), nullptr);
}

void IOSSetCurrentGLContext(void* context)
{
    if (GfxDeviceGLES* device = DeviceGLES())
        device->SetCurrentContext(context);
}

// --- The device ---------------------------------------------------------------------------------

bool IOSCreateGraphicsDevice()
{
    if (s_SelectedAPI == 0)
    {
        ErrorString((std::string("OpenGL ES: no rendering context could be created (") + s_SelectionFailure + ")").c_str());
        return false;
    }
    if (s_SelectedAPI == 4)
    {
        // The Metal device runs directly on the main thread; plug-ins reach it through its table.
        InstallGfxDeviceMetalFactory(nullptr, nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        GetPluginInterfaces().RegisterInterfaceSplit(kMetalPluginInterfaceFirst, kMetalPluginInterfaceSecond,
                                                      &GetMetalPluginInterface());
    }
    else
    {
        static constexpr GlesPlatformHooks kHooks = {&AcquireHook, &PresentHook};
        SetGlesPlatformHooks(&kHooks);
        InstallGfxDeviceGLESFactory();
    }
    // The client for a threadable back end (OpenGL ES itself always runs directly, and so does
    // Metal for now).
    GfxDeviceFactories factories = GetGfxDeviceFactories();
    factories.createClient = &CreateGfxDeviceClient;
    SetGfxDeviceFactories(&factories);
    GfxDeviceHooks hooks = GetGfxDeviceHooks();
    hooks.notifyGfxInited = &IOSNotifyGfxInited;
    SetGfxDeviceHooks(&hooks);
    return InitializeGfxDevice(0) != nullptr;
}

void IOSNotifyGfxInited()
{
    if (s_SelectedAPI == 4)
    {
        InitRenderingMetal();
        // From here the device draws into the main display's surface and presents through it.
        MetalPlatformSetDisplay(&kShellMetalDisplay);
    }
    else
        InitRenderingGLES();
    GetShellFlags().graphicsInited = true;
    if (DisplayManager::Exists() && DisplayManager::Instance().MainDisplay() != nullptr)
    {
        DisplayConnection& main = *DisplayManager::Instance().MainDisplay();
        main.InitRendering();
        SendMainDisplayInitedToRenderDelegate(main.Surface());
        if (VexraView* view = GameView())
            RecreateGLESSurface(*view);
        if (main.Surface() != nullptr)
            main.Surface()->allowScreenshot = 1;
    }
}

namespace
{
// The common description of `source` into a client's back-buffer record, which stays a back buffer.
void CopyBackBufferDescription(RenderSurfaceBase* record, const RenderSurfaceBase* source)
{
    if (record == nullptr || source == nullptr)
        return;
    std::memcpy(record, source, sizeof(RenderSurfaceBase));
    record->backBuffer = 1;
}

void CopyBackBufferDescriptions(GfxDevice& client, const RenderSurfaceBase* color, const RenderSurfaceBase* depth)
{
    CopyBackBufferDescription(client.GetBackBufferColorSurface(), color);
    CopyBackBufferDescription(client.GetBackBufferDepthSurface(), depth);
}
}  // namespace

void IOSUpdateMainSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color == nullptr || !IsGfxDevice() || s_SelectedAPI < 2 || s_SelectedAPI > 4)
        return;
    GfxDevice& current = GetGfxDevice();
    GfxDevice& real = GetRealGfxDevice();
    // Behind a threaded client the render thread owns the real device: the main thread borrows it
    // for the update (the client then calls the real device directly) and hands it back after.
    const bool borrowed = !IsRealGfxDeviceThreadOwner();
    if (borrowed)
        current.AcquireThreadOwnership();
    // A client keeps back-buffer records of its own, which take the new surfaces' description (each
    // keeps its real record, the real device's back buffer, which the update below changes).
    if (&current != &real)
        CopyBackBufferDescriptions(current, color, depth);
    EglSurfacelessContext* context = s_SelectedAPI == 4 ? nullptr : IOSGetMainDisplaySurfaceContext();
    {
        // The engine renders the main display's frames in that display's context.
        GlesContextScope scope(context);
        if (s_SelectedAPI == 4)
            real.SetBackBufferColorDepthSurface(color, depth);
        else
            static_cast<GfxDeviceGLES&>(real).SetBackBufferSurfaces(color, depth);
    }
    SetIOSScreenSize(color->width, color->height);
    // Cameras whose aspect follows their pixel rectangle take the new screen's shape (a rotation).
    if (RenderManager* cameras = GetRenderManager())
        cameras->ResetCameraAspects();
    {
        // A bound back buffer is bound again at its new size.
        GlesContextScope scope(context);
        RenderTexture::BackBufferChanged();
    }
    if (borrowed)
        current.ReleaseThreadOwnership();
}

void IOSPresentDisplays()
{
    if (GetShellFlags().skipPresent || !DisplayManager::Exists())
        return;
    DisplayManager::Instance().Present();
}

void IOSShutdownGraphics()
{
    // The device goes back to its own display before the displays' surfaces go.
    if (GfxDeviceMetal* metal = DeviceMetal())
    {
        MetalPlatformSetDisplay(nullptr);
        metal->SetBackBufferColorDepthSurface(MetalPlatformMainColorSurface(), MetalPlatformMainDepthSurface());
    }
    MetalPlatformSetDisplay(nullptr);
    // The displays' native objects and records go while the device can still delete them.
    DisplayManager::Destroy();
    ReleaseBlitSourceTexture();
    DestroyGfxDevice();
    SetGlesPlatformHooks(nullptr);
    GetShellFlags().graphicsInited = false;
    ResetRenderingAPISelection();
}

// --- The game view ------------------------------------------------------------------------------

void ViewUpdateSurfaceSize(VexraView& view, float widthPoints, float heightPoints)
{
    view.surfaceSize = uikit::Size{widthPoints, heightPoints};
    const float scale = view.GetContentScaleFactor();
    const auto width = static_cast<uint32_t>(widthPoints * scale);
    const auto height = static_cast<uint32_t>(heightPoints * scale);
    const int32_t orientation = view.curOrientation.load();
    view.curOrientation = IOSUpdateSurfaceSize(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                               orientation != 0 ? orientation : (width > height ? 3 : 1));
}

void ViewLayoutSubviews(VexraView& view)
{
    const uikit::Rect bounds = view.GetBounds();
    if (view.surfaceSize.width != bounds.size.width || view.surfaceSize.height != bounds.size.height)
        view.recreateView = true;
    ViewUpdateSurfaceSize(view, bounds.size.width, bounds.size.height);
}

void ViewDidRotate(VexraView& view)
{
    if (!view.recreateView)
        return;
    RecreateGLESSurface(view);
    if (GetShellFlags().engineReady && !IOSIsPaused())
    {
        IOSProcessInput();
        IOSPlayerLoop();
    }
}

void RecreateGLESSurfaceIfNeeded(VexraView& view)
{
    if (!DisplayManager::Exists() || DisplayManager::Instance().MainDisplay() == nullptr)
        return;
    int32_t width = 0, height = 0;
    IOSGetRenderSurfaceSize(&width, &height);
    const int32_t samples = ReadDisplayMSAASampleCount(0);
    const int32_t srgb = ReadSRGBRequested();
    const int32_t noDepth = ReadDisableDepthAndStencilSetting() ? 1 : 0;
    const VexraDisplaySurfaceBase* surface = DisplayManager::Instance().MainDisplay()->Surface();
    const bool multisampling = s_SelectedAPI == 4 ? GetMetalSurfaceCaps().multisampling : GetGlesSurfaceCaps().multisampling;
    if (!view.recreateView && surface != nullptr && static_cast<int32_t>(surface->targetW) == width &&
        static_cast<int32_t>(surface->targetH) == height && surface->disableDepthAndStencil == noDepth &&
        surface->srgb == srgb && (!multisampling || surface->msaaSamples == samples))
        return;
    RecreateGLESSurface(view);
}

void RecreateGLESSurface(VexraView& view)
{
    ShellFlags& flags = GetShellFlags();
    if (flags.graphicsInited && DisplayManager::Exists() && DisplayManager::Instance().MainDisplay() != nullptr)
    {
        int32_t width = 0, height = 0;
        IOSGetRenderSurfaceSize(&width, &height);
        RenderingSurfaceParams params{ReadDisplayMSAASampleCount(0), width, height, ReadSRGBRequested(),
                                      ReadDisableDepthAndStencilSetting() ? 1 : 0, 0};
        SendBeforeMainDisplaySurfaceRecreateToRenderDelegate(&params);
        DisplayConnection& main = *DisplayManager::Instance().MainDisplay();
        main.RecreateSurface(params);
        if (main.Surface() == nullptr)
        {
            view.recreateView = false;
            return;
        }
        PrintConsole("-> main surface made at %dx%d\n", width, height);
        IOSUpdateMainSurface(main.Surface()->engineColorBuffer, main.Surface()->engineDepthBuffer);
        SendAfterMainDisplaySurfaceRecreateToRenderDelegate();
        if (flags.engineReady)
        {
            flags.skipPresent = true;
            if (!IOSIsPaused())
            {
                GlesContextScope scope(main.Surface());
                IOSProcessInput();
                IOSPlayerLoop();
            }
            flags.skipPresent = false;
        }
    }
    view.recreateView = false;
}
