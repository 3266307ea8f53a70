// The managed AsyncOperation's finalizer: it lets the native operation go through InternalDestroy
// (the members that forward to internal calls come from the rows: EngineMembers.cpp).
#include "Runtime/Core/Startup/Log.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
void AsyncOperation::Finalize()
{
    // Finalizers run inside the collector's own call: no exception may leave them.
    try
    {
        InternalDestroy();
    }
    catch (System::Exception*)
    {
        ErrorString("AsyncOperation: its operation could not be released (InternalDestroy is not registered).");
    }
}
}  // namespace VexraEngine
