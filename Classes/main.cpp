// The player's entry point. Until the player services exist it runs the engine core's start-up
// and shutdown and logs what it does.
#include <cstdio>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    PrintConsole("-> engine core start-up\n");
    LogString("Vexra player: core services running");
    PrintConsole("-> engine core shutdown\n");
    return 0;
}
