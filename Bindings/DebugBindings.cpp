// The native side of VexraEngine.DebugLogHandler (script log messages into the engine's log) and
// of VexraEngine.UnhandledExceptionHandler (a script's unhandled exception into the crash report).
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Platform/CrashReport.h"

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
}  // namespace

void DebugLogHandler_Internal_Log(int32_t logType, ScriptingStringPtr message, ScriptingObject* context)
{
    // The context's instance id is read on the main thread only, and only while it is alive.
    int32_t instanceID = 0;
    if (context != nullptr && CurrentThreadIsMainThread())
        if (const Object* native = static_cast<const Object*>(Scripting::NativePointerOfWrapper(context)))
            instanceID = native->GetInstanceID();
    const core::string text = Scripting::StringToCoreString(message);
    ReportMessage(text.c_str(), 0, kDebugBindingsFile, kDebugBindingsLine, ModeForLogType(logType), instanceID);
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
    IOSTrap();
}
