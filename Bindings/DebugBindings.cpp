// The native side of VexraEngine.DebugLogHandler: script log messages into the engine's log.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObject.h"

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
