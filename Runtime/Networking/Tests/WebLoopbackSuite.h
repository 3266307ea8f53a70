#pragma once
// What the web test suites set up once: the job queue (whose background worker the request steps
// need), the web-request module and a loopback server, to which the suite adds its routes before
// it starts it.
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

inline LoopbackServer* BeginWebLoopbackSuite()
{
    CreateJobQueue(2);
    InitializeWebRequestModule();
    return new LoopbackServer();
}

inline void EndWebLoopbackSuite(LoopbackServer*& server)
{
    delete server;
    server = nullptr;
    DestroyJobQueue();
}
