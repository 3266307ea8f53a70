// The managed animation event's reader of the firing state, which only the legacy animation sets.
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
AnimationState* AnimationEvent::get_animationState()
{
    if (!get_isFiredByLegacy())
        Debug::LogError(CV_LIT(u"AnimationEvent was not fired by an Animation component: it has no animation state"));
    return m_StateSender;
}
}  // namespace VexraEngine
