// The native side of VexraEngine.Application, VexraEngine.SystemInfo, VexraEngine.Screen,
// VexraEngine.Cursor and VexraEngine.Display: each forwards to the platform's application and
// system information (Runtime/Platform/ApplicationInformation.h, SystemInformation.h), the
// well-known folders (Runtime/Files/AsyncReadManager.h: the persistent folder is created on first
// use), OpenURL (Runtime/Platform/OpenURL.h; a null URL is refused like an empty one), the graphics
// capability record, the shell's device source (ApplicationBindings.h) or the screen manager (a
// resolution asked for waits for the player loop's ApplyPendingResolution).
#include "Bindings/ApplicationBindings.h"

#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/TimeAndInput/InputManager.h"

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Platform/ApplicationInformation.h"
#include "Runtime/Platform/OpenURL.h"
#include "Runtime/Platform/PlatformFolders.h"
#include "Runtime/Platform/PlatformIdentity.h"
#include "Runtime/Platform/SystemInformation.h"
#include "Runtime/Textures/ScreenManager.h"

ScriptingStringPtr Application_get_identifier() { return Scripting::NewString(GetBundleIdentifier().c_str()); }
ScriptingStringPtr Application_get_version() { return Scripting::NewString(GetApplicationVersion().c_str()); }
ScriptingStringPtr Application_get_installerName() { return Scripting::NewString(GetInstallerName().c_str()); }
int32_t Application_get_installMode() { return GetInstallMode(); }
int32_t Application_get_systemLanguage() { return GetSystemLanguage(); }
int32_t Application_get_internetReachability() { return GetInternetReachability(); }
namespace
{
constinit ScriptDeviceSource s_Device = {nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

void SetScriptDeviceSource(const ScriptDeviceSource& source) { s_Device = source; }

// The sandbox's Documents folder, made with its parents when missing; empty when that fails.
ScriptingStringPtr Application_get_persistentDataPath() { return NewStringOf(GetPersistentDataPath()); }
ScriptingStringPtr Application_get_dataPath() { return NewStringOf(GetDataFolderPath()); }
ScriptingStringPtr Application_get_streamingAssetsPath() { return NewStringOf(GetStreamingAssetsPath()); }
ScriptingStringPtr Application_get_vexraVersion() { return Scripting::NewString(GetEngineVersionString()); }
ScriptingStringPtr Application_get_cloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr ? NewStringOf(settings->cloudProjectId) : Scripting::NewString("");
}
int32_t Application_get_isPlaying() { return IsWorldPlaying() ? 1 : 0; }
int32_t Application_get_isEditor() { return 0; }
// Both quit bytes in one store; the shell ends the application after the frame's player loop.
void Application_Quit()
{
    static_assert(sizeof(InputManagerServices::QuitRequestFlags) == sizeof(uint16_t));
    const uint16_t both = 0x0101;
    std::memcpy(&InputManagerServices::GetQuitRequestFlags(), &both, sizeof(both));
}
// Stored as given (negative values too); the platform's observer hears of it.
void Application_set_targetFrameRate(int32_t frameRate) { SetTargetFrameRate(frameRate); }
void Application_OpenURL(ScriptingStringPtr url) { OpenURL(ScriptingStringToCoreString(&url).c_str()); }
ScriptingStringPtr SystemInfo_get_operatingSystem() { return Scripting::NewString(GetOperatingSystemName().c_str()); }
int32_t Application_get_platform() { return GetRuntimePlatform(); }
ScriptingStringPtr SystemInfo_get_deviceModel() { return Scripting::NewString(GetDeviceModelName().c_str()); }
int32_t SystemInfo_get_operatingSystemFamily() { return 0; }
ScriptingStringPtr SystemInfo_get_graphicsDeviceVersion() { return NewStringOf(GetGraphicsCaps().deviceVersionString); }
int32_t SystemInfo_get_graphicsShaderLevel() { return GetGraphicsCaps().graphicsShaderLevel; }
// Image effects need a render target to draw into.
int32_t SystemInfo_get_supportsImageEffects() { return GetGraphicsCaps().maxRenderTargets > 0 ? 1 : 0; }
int32_t SystemInfo_get_supports3DTextures() { return GetGraphicsCaps().supports3DTextures ? 1 : 0; }
int32_t SystemInfo_get_supportsComputeShaders() { return GetGraphicsCaps().supportsComputeShaders ? 1 : 0; }
int32_t SystemInfo_SupportsRenderTextureFormat(int32_t format)
{
    // The 26 render-texture formats, compared unsigned so that negatives fail too.
    if (static_cast<uint32_t>(format) >= 26u)
        Scripting::RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    return GetGraphicsCaps().supportsRenderTextureFormat[format] ? 1 : 0;
}
ScriptingStringPtr SystemInfo_get_deviceUniqueIdentifier()
{
    const char* id = s_Device.deviceUniqueIdentifier != nullptr ? s_Device.deviceUniqueIdentifier() : nullptr;
    return Scripting::NewString(id != nullptr ? id : "");
}
ScriptingStringPtr SystemInfo_get_deviceName()
{
    const char* name = s_Device.deviceName != nullptr ? s_Device.deviceName() : nullptr;
    return Scripting::NewString(name != nullptr ? name : "");
}
// Always a handheld device.
int32_t SystemInfo_get_deviceType() { return 1; }

void Display_GetSystemExtImpl(void* display, int32_t* width, int32_t* height)
{
    *width = *height = 0;
    if (s_Device.displaySystemSize != nullptr)
        s_Device.displaySystemSize(display, width, height);
}
void Display_GetRenderingExtImpl(void* display, int32_t* width, int32_t* height)
{
    *width = *height = 0;
    if (s_Device.displayRenderingSize != nullptr)
        s_Device.displayRenderingSize(display, width, height);
}
int32_t Display_RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    *relativeX = x;
    *relativeY = y;
    return s_Device.relativeMouseAt != nullptr ? s_Device.relativeMouseAt(x, y, relativeX, relativeY) : 0;
}
int32_t Screen_get_width() { return GetScreenManager().GetWidth(); }
int32_t Screen_get_height() { return GetScreenManager().GetHeight(); }
void Screen_get_currentResolution(VexraEngine::Resolution* out)
{
    const ScreenResolution current = GetScreenManager().GetCurrentResolution();
    *out = VexraEngine::Resolution{current.width, current.height, current.refreshRate};
}
void Cursor_set_visible(int32_t visible) { GetScreenManager().SetShowCursor(visible != 0); }
int32_t Cursor_get_lockState() { return GetScreenManager().GetLockCursorState(); }
void Cursor_set_lockState(int32_t mode) { GetScreenManager().SetLockCursorState(mode); }
float Screen_get_dpi() { return GetScreenManager().GetDPI(); }
int32_t Screen_get_orientation() { return GetScreenManager().GetScreenOrientation(); }
// A request: the shell applies it at its next repaint (5 asks for automatic rotation).
void Screen_set_orientation(int32_t orientation) { GetScreenManager().RequestOrientation(orientation); }
void Screen_set_sleepTimeout(int32_t timeout) { GetScreenManager().SetScreenTimeout(timeout); }
void Screen_SetResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate)
{
    GetScreenManager().RequestResolution(width, height, fullScreen != 0 ? 1 : 0, refreshRate);
}
