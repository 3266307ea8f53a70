/*
 * Decides which graphics device the process gets, builds it through the installed factories and
 * tears it down again. Initialisation turns the threading mode, the shell's rendering interface
 * and the processor count into creation flags, and these select a direct device or a client in
 * front of a real one. The settings are file-level state read at that moment, so they and the
 * factories must be set beforehand. A primary device also becomes the current one and brings up
 * the texture maps and the jobs sync hook, which DestroyGfxDevice takes down.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/PlatformProcessor.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"

namespace
{
// Constant initialisation makes these usable from the static initialisers of other files, whatever
// order those run in.
constinit GfxThreadingMode s_ThreadingMode = kGfxThreadingModeAuto;
constinit int32_t s_ClientMode = kGfxClientModeNone;
constinit int32_t s_RenderingInterface = 0;
constinit GfxDeviceFactories s_Factories = {};
constinit CallbackArray<void()> s_BeforeDeviceCreation;
constinit GraphicsJobsSyncHook s_GraphicsJobsSyncHook = nullptr;

dynamic_array<core::string>& RecognisedArguments()
{
    static dynamic_array<core::string> s_Arguments(MemLabel::GfxDevice);
    return s_Arguments;
}

bool IsOpenGLESRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// Renderers that may run behind a threaded client: ids 1, 2, 12, 13, 14, 16, 20, 21 and 22.
bool IsThreadableRenderer(int32_t renderer)
{
    // Bit n of the mask stands for id n + 1: Metal (16) tests bit 15, which is set, while OpenGL
    // ES (8) tests bit 7, which is clear. The range check comes first so that the shift stays
    // valid.
    return renderer >= 1 && renderer <= 22 && ((0x38B803u >> (renderer - 1)) & 1u) != 0;
}

int32_t RendererForInterface(int32_t shellInterface)
{
    switch (shellInterface)
    {
        case kShellRenderingOpenGLES2: return kGfxRendererOpenGLES20;
        case kShellRenderingOpenGLES3: return kGfxRendererOpenGLES3x;
        case kShellRenderingMetal: return kGfxRendererMetal;
        default: return kGfxRendererNull;
    }
}

// Any value other than the three names, an empty one included, switches graphics jobs on and keeps
// the current mode. Without the hook the argument has no effect.
void ApplyGraphicsJobsArgument()
{
    if (!HasARGV("force-gfx-jobs"))
        return;
    const GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    if (hooks.setGraphicsJobs == nullptr)
        return;
    const core::string value = GetValueForARGV("force-gfx-jobs");
    if (value == "native")
        hooks.setGraphicsJobs(true, 0);
    else if (value == "legacy")
        hooks.setGraphicsJobs(true, 1);
    else if (value == "off")
        hooks.setGraphicsJobs(false, -1);
    else
        hooks.setGraphicsJobs(true, -1);
}
}  // namespace

void SetGfxDeviceFactories(const GfxDeviceFactories* factories)
{
    // The record is copied, so the caller's may go away. Null empties it, after which device
    // creation returns null.
    s_Factories = factories != nullptr ? *factories : GfxDeviceFactories{};
}

const GfxDeviceFactories& GetGfxDeviceFactories()
{
    return s_Factories;
}

void ParseGfxThreadingModeArguments()
{
    dynamic_array<core::string>& arguments = RecognisedArguments();
    arguments.clear();
    static const struct
    {
        const char* name;
        GfxThreadingMode mode;
    } kArguments[] = {
        {"force-gfx-direct", kGfxThreadingModeDirect},
        {"force-gfx-st", kGfxThreadingModeSingleThreaded},
        {"force-gfx-mt", kGfxThreadingModeMultiThreaded},
    };
    // The first match in table order wins, not the first on the command line: with both
    // force-gfx-mt and force-gfx-direct given, direct is taken. With no match the mode set earlier
    // stays.
    for (const auto& argument : kArguments)
    {
        if (HasARGV(argument.name))
        {
            s_ThreadingMode = argument.mode;
            core::string recorded("-");
            recorded.append(argument.name);
            arguments.push_back(recorded);
            return;
        }
    }
}

GfxThreadingMode GetGfxThreadingMode()
{
    return s_ThreadingMode;
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    s_ThreadingMode = mode;
}

const dynamic_array<core::string>& GetRecognisedGfxArguments()
{
    return RecognisedArguments();
}

void SetGfxRenderingInterface(int32_t shellInterface)
{
    s_RenderingInterface = shellInterface;
}

int32_t GetGfxRenderingInterface()
{
    return s_RenderingInterface;
}

void SetGfxClientMode(int32_t mode)
{
    s_ClientMode = mode;
}

int32_t GetGfxClientMode()
{
    return s_ClientMode;
}

CallbackArray<void()>& GetBeforeGfxDeviceCreationCallbacks()
{
    return s_BeforeDeviceCreation;
}

GraphicsJobsSyncHook GetGraphicsJobsSyncHook()
{
    return s_GraphicsJobsSyncHook;
}

void SyncGraphicsJobsHook()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    if (device.ShouldSkipJobSync())
        return;
    // Jobs are waited for before the reset, as they may still be using the dynamic resources.
    device.SyncAsyncJobs(nullptr);
    const GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    device.ResetDynamicResources(hooks.dynamicVBOFrameValue != nullptr ? hooks.dynamicVBOFrameValue() : 0);
}

GfxDevice* CreateRealGfxDevice(int32_t renderer)
{
    if (IsOpenGLESRenderer(renderer))
        return s_Factories.createOpenGLES != nullptr ? s_Factories.createOpenGLES(renderer) : nullptr;
    if (renderer == kGfxRendererMetal)
        return s_Factories.createMetal != nullptr ? s_Factories.createMetal() : nullptr;
    return nullptr;
}

GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags)
{
    // Tested before the threaded flag, so direct wins when both are set; the client mode is left
    // untouched.
    if ((flags & kGfxCreateDeviceDirect) != 0)
        return CreateRealGfxDevice(renderer);
    if (s_Factories.createClient == nullptr)
        return nullptr;   // no client can be made in this build
    const bool threaded = (flags & kGfxCreateDeviceThreaded) != 0;
    PrintConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // Set before either device is made, so their creation can already read it; both failure paths
    // below put it back to none.
    SetGfxClientMode(threaded ? kGfxClientModeThreaded : kGfxClientModeNonThreaded);
    GfxDevice* real = nullptr;
    if ((flags & kGfxCreateDeviceClientOnly) == 0)
    {
        real = CreateRealGfxDevice(renderer);
        if (real == nullptr)
        {
            SetGfxClientMode(kGfxClientModeNone);
            return nullptr;
        }
    }
    GfxDevice* client = s_Factories.createClient(real, threaded, flags);
    if (client == nullptr)
    {
        // Without a client nobody else would own the real device, so it is deleted here.
        VEXRA_DELETE(real, MemLabel::GfxDevice);
        SetGfxClientMode(kGfxClientModeNone);
        return nullptr;
    }
    // A client registers its real device itself (its render thread then owns it).
    if (real != nullptr && GetRealGfxDevicePointer() != real)
        SetRealGfxDevice(real);
    return client;
}

GfxDevice* InitializeGfxDevice(uint32_t extraFlags)
{
    return InitializeGfxDeviceWithProcessors(extraFlags, GetProcessorCount());
}

GfxDevice* InitializeGfxDeviceWithProcessors(uint32_t extraFlags, int32_t processorCount)
{
    ApplyGraphicsJobsArgument();
    const bool secondary = (extraFlags & kGfxCreateDeviceSecondary) != 0;
    if (!secondary)
        s_BeforeDeviceCreation.Invoke();
    const GfxThreadingMode mode = s_ThreadingMode;
    // Multi-threaded mode forces this even on one processor. Otherwise it takes an interactive
    // player, more than one processor and a mode other than single-threaded: auto with 4
    // processors gives true, with 1 gives false.
    const bool threaded = mode == kGfxThreadingModeMultiThreaded ||
                          (processorCount > 1 && IsInteractivePlayer() && mode != kGfxThreadingModeSingleThreaded);
    const int32_t renderer = RendererForInterface(s_RenderingInterface);
    // OpenGL ES renderers are not in the threadable set, so they get a direct device even in
    // multi-threaded mode.
    const bool direct = mode == kGfxThreadingModeDirect || !IsThreadableRenderer(renderer);
    uint32_t flags = extraFlags;
    if (threaded)
        flags |= kGfxCreateDeviceThreaded;
    if (direct)
        flags |= kGfxCreateDeviceDirect;
    GfxDevice* device = CreateClientGfxDevice(renderer, flags);
    if (device == nullptr)
        return nullptr;
    const GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // Made current before the hooks run, so that they can reach it through CurrentGraphicsDevice.
    // A secondary device is only returned, and the current one stays in place.
    if (!secondary)
        SetGfxDevice(device);
    if (hooks.finishGraphicsCapsSetup != nullptr)
        hooks.finishGraphicsCapsSetup();
    if (!secondary)
    {
        TextureHandleMap::Create();
        if (hooks.createTextureLookupMap != nullptr)
            hooks.createTextureLookupMap();
        if (hooks.activateBackBuffer != nullptr)
            hooks.activateBackBuffer();
        s_GraphicsJobsSyncHook = &SyncGraphicsJobsHook;
    }
    if (hooks.notifyGfxInited != nullptr)
        hooks.notifyGfxInited();
    return device;
}

void DestroyRealGfxDevice()
{
    GfxDevice* real = GetRealGfxDevicePointer();
    if (real == nullptr)
        return;
    // Unregistered before deletion, so code run by the destructor no longer finds it as the real
    // device.
    SetRealGfxDevice(nullptr);
    VEXRA_DELETE(real, MemLabel::GfxDevice);
}

void DestroyGfxDevice()
{
    if (!IsGfxDevice())
        return;
    GfxDevice* device = &CurrentGraphicsDevice();
    // Deleted while still registered as current, so that teardown code can still look it up; the
    // pointer is cleared straight afterwards.
    VEXRA_DELETE(device, MemLabel::GfxDevice);
    SetGfxDevice(nullptr);
    s_GraphicsJobsSyncHook = nullptr;
    const GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // From here on no current device exists, so these hooks must not ask for one.
    if (hooks.releaseShaderDeviceData != nullptr)
        hooks.releaseShaderDeviceData();
    TextureHandleMap::Destroy();
    if (hooks.destroyTextureLookupMap != nullptr)
        hooks.destroyTextureLookupMap();
}

void RegisterGfxDeviceStartupRecords()
{
    TextureHandleMap::RegisterStartup();
}
