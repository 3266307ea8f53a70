// The managed culling group's event dispatch and finaliser (the members that forward to internal
// calls come from the rows: EngineMembers.cpp).
#include <cstring>

#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine
{
void CullingGroup::SendEvents(CullingGroup* group, intptr_t events, int32_t count)
{
    if (group == nullptr || events == 0)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        StateChanged* handler = group->m_OnStateChanged;
        if (handler == nullptr)
            return;
        CullingGroupEvent event;
        std::memcpy(static_cast<void*>(&event), reinterpret_cast<const uint8_t*>(events) + 8 * static_cast<size_t>(i), 8);
        handler->Invoke(event);
    }
}

void CullingGroup::Finalize()
{
    if (m_Ptr == nullptr)
        return;
    ReleaseFromFinalizer("CullingGroup: its native group could not be released (FinalizerFailure is not registered).",
                         [this] { FinalizerFailure(); });
}
}  // namespace VexraEngine
