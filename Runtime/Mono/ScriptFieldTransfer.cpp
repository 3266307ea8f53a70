#include "Runtime/Mono/ScriptFieldTransfer.h"

#include <atomic>

namespace
{
// Set on the main thread at start-up; read by transfers on any thread.
constinit std::atomic<const ScriptFieldTransferFunctions*> s_Functions{nullptr};
}  // namespace

void SetScriptFieldTransferFunctions(const ScriptFieldTransferFunctions* functions)
{
    s_Functions.store(functions, std::memory_order_release);
}

const ScriptFieldTransferFunctions* GetScriptFieldTransferFunctions()
{
    return s_Functions.load(std::memory_order_acquire);
}
