// The native side of VexraEngine.Application's package and device members and of
// VexraEngine.SystemInfo: each forwards to the platform's application and system information
// (Runtime/Platform/ApplicationInformation.h, SystemInformation.h) or to OpenURL
// (Runtime/Platform/OpenURL.h; a null URL is refused like an empty one), and of VexraEngine.Screen
// and VexraEngine.Cursor (forward to the screen manager; a resolution asked for waits for the
// player loop's ApplyPendingResolution).
#include "Bindings/BindingsCalls.h"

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
// The sandbox's Documents folder.
ScriptingStringPtr Application_get_persistentDataPath() { return Scripting::NewString(IOSGetDocumentsPath()); }
void Application_OpenURL(ScriptingStringPtr url) { OpenURL(ScriptingStringToCoreString(&url).c_str()); }
ScriptingStringPtr SystemInfo_get_operatingSystem() { return Scripting::NewString(GetOperatingSystemName().c_str()); }
int32_t Application_get_platform() { return GetRuntimePlatform(); }
ScriptingStringPtr SystemInfo_get_deviceModel() { return Scripting::NewString(GetDeviceModelName().c_str()); }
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
