// The native side of VexraEngine.DebugLogHandler (script log messages and exceptions into the
// engine's log), of VexraEngine.Debug (the drawing and breaks do nothing here, the developer
// console is the immediate-mode GUI module's, the development-build flag the build settings') and
// of VexraEngine.UnhandledExceptionHandler (a script's unhandled exception into the crash report,
// then the trap that ends the process).
#include <cstdio>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Platform/CrashReport.h"
#include "Runtime/Player/BuildSettings.h"

namespace
{
// Where script log messages are reported from.
constexpr const char* kDebugBindingsFile = "artifacts/generated/common/runtime/DebugBindings.gen";
constexpr int32_t kDebugBindingsLine = 51;
// Every script log message carries this bit beside its kind.
constexpr uint32_t kScriptLogBit = 0x4000;

uint32_t ModeForLogType(int32_t logType)
{
    switch (static_cast<uint32_t>(logType))
    {
    case 0: return 0x100 | kScriptLogBit;       // error
    case 1: return 0x200000 | kScriptLogBit;    // assertion
    case 2: return 0x200 | kScriptLogBit;       // warning
    case 3: return 0x400 | kScriptLogBit;       // log
    case 4: return 0x20000 | kScriptLogBit;     // exception
    default: return 0x204000;
    }
}

// The context's instance id is read on the main thread only, and only while it is alive.
int32_t ContextInstanceID(ScriptingObject* context)
{
    if (context == nullptr || !CurrentThreadIsMainThread())
        return 0;
    const Object* native = static_cast<const Object*>(Scripting::NativePointerOfWrapper(context));
    return native != nullptr ? native->GetInstanceID() : 0;
}
}  // namespace

void DebugLogHandler_Internal_Log(int32_t logType, ScriptingStringPtr message, ScriptingObject* context)
{
    const ScriptingStringUTF8 text(message);
    ReportMessage(text.c_str(), 0, kDebugBindingsFile, kDebugBindingsLine, ModeForLogType(logType),
                  ContextInstanceID(context));
}

void DebugLogHandler_Internal_LogException(ScriptingObject* exception, ScriptingObject* context)
{
    Scripting::LogException(static_cast<ScriptingExceptionPtr>(exception), ContextInstanceID(context), nullptr);
}

void Debug_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*, const ColorRGBAf*, float, int32_t) {}
void Debug_Break() {}
void Debug_DebugBreak() {}

void Debug_ClearDeveloperConsole()
{
    if (IIMGUI* gui = GetIMGUIModule())
        gui->ClearDevConsole();
}

int32_t Debug_get_developerConsoleVisible()
{
    IIMGUI* gui = GetIMGUIModule();
    return gui != nullptr && gui->IsDevConsoleVisible() ? 1 : 0;
}

void Debug_set_developerConsoleVisible(int32_t visible)
{
    if (IIMGUI* gui = GetIMGUIModule())
        gui->SetDevConsoleVisible(visible != 0);
}

int32_t Debug_get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsIfExists();
    return settings != nullptr && settings->IsDebugBuild() ? 1 : 0;
}

void UnhandledExceptionHandler_NativeUnhandledExceptionHandler(ScriptingStringPtr exceptionName, ScriptingStringPtr message,
                                                               ScriptingStringPtr stackTrace)
{
    // Another thread's report is left to the runtime's own handling.
    if (!CurrentThreadIsMainThread())
        return;
    const core::string texts[3] = {Scripting::StringToCoreString(exceptionName), Scripting::StringToCoreString(message),
                                   Scripting::StringToCoreString(stackTrace)};
    NativeUnhandledExceptionHandler(texts[0].c_str(), texts[1].c_str(), texts[2].c_str());
    // Whatever was logged before stays: the streams are written out before the process stops.
    std::fflush(nullptr);
    IOSTrap();
}
