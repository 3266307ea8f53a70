#include "Runtime/Player/UnloadUnusedAssets.h"

#include "Runtime/Player/GlobalCallbacks.h"

void MarkInstanceIDAsRoot(int32_t instanceID, GarbageCollectorState& collector)
{
    if (instanceID != 0)
        collector.m_Roots.push_back(instanceID);
}

void CollectGarbageRoots(GarbageCollectorState& collector)
{
    GetGlobalCallbackArrays().collectGarbageRoots.Invoke(collector);
}
