/*
 * Holds the one shared block of event arrays, returned by reference.
 */
#include "Runtime/Core/Startup/GlobalCallbacks.h"

namespace
{
constinit GlobalCallbacks s_GlobalCallbacks;
}

GlobalCallbacks& GetGlobalCallbackArrays()
{
    return s_GlobalCallbacks;
}
