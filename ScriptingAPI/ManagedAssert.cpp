// The main-thread test of managed code's assertions (ManagedAssert.h).
#include "ScriptingAPI/ManagedAssert.h"

#include "Runtime/Core/Threads/Thread.h"

namespace VexraEngine
{
bool ScriptOnMainThread()
{
    return !Thread::mainThreadIdSet() || CurrentThreadIsMainThread();
}
}  // namespace VexraEngine
