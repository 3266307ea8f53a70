#pragma once
// Engine threads. Every engine thread is started through a Thread object.
#include <pthread.h>

using ThreadID = pthread_t;

class Thread
{
public:
    static ThreadID CurrentThreadID() { return pthread_self(); }

    // The main thread's identifier, recorded once by engine start-up.
    static void SetMainThreadID(ThreadID id);
    static ThreadID GetMainThreadID();
    static bool mainThreadIdSet();
};

// True on the thread engine start-up recorded as the main thread (or before any was recorded,
// true on no thread).
bool CurrentThreadIsMainThread();
