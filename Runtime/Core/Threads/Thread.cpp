#include "Runtime/Core/Threads/Thread.h"

namespace
{
constinit ThreadID s_MainThreadID{};
constinit bool s_MainThreadIDSet = false;
}

void Thread::SetMainThreadID(ThreadID id)
{
    s_MainThreadID = id;
    s_MainThreadIDSet = true;
}

ThreadID Thread::GetMainThreadID() { return s_MainThreadID; }
bool Thread::mainThreadIdSet() { return s_MainThreadIDSet; }

bool CurrentThreadIsMainThread()
{
    return s_MainThreadIDSet && pthread_equal(s_MainThreadID, pthread_self()) != 0;
}
