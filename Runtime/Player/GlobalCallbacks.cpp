/*
 * Owns the one constant-initialised callback table, ready before dynamic initialisers run.
 */
#include "Runtime/Player/GlobalCallbacks.h"

namespace
{
constinit GlobalCallbacks s_GlobalCallbacks;
}

GlobalCallbacks& GetGlobalCallbackArrays()
{
    return s_GlobalCallbacks;
}
