// The managed animation event's readers of the firing state and records, each set by one side,
// and its hash code.
#include <cstring>

#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
// Hands back the record of whichever side fired an animation event. The three getters check the
// firing side first, log an error on a mismatch and still return the stored field, so a wrong call
// is reported but doesn't raise.
AnimationState* AnimationEvent::get_animationState()
{
    if (!get_isFiredByLegacy())
        Debug::LogError(CV_LIT(u"AnimationEvent was not fired by an Animation component: it has no animation state"));
    return m_StateSender;
}
}  // namespace VexraEngine

namespace VexraEngine
{
AnimatorStateInfo AnimationEvent::get_animatorStateInfo()
{
    if (!get_isFiredByAnimator())
        Debug::LogError(CV_LIT(u"AnimationEvent was not fired by an Animator component: it has no animator state information"));
    return m_AnimatorStateInfo;
}

AnimatorClipInfo AnimationEvent::get_animatorClipInfo()
{
    if (!get_isFiredByAnimator())
        Debug::LogError(CV_LIT(u"AnimationEvent was not fired by an Animator component: it has no animator clip information"));
    return m_AnimatorClipInfo;
}

int32_t AnimationEvent::GetHashCode()
{
    if (m_FunctionName.Get() == nullptr)
        cv::ThrowNullReference();
    uint32_t timeBits = 0;
    std::memcpy(&timeBits, &m_Time, sizeof timeBits);
    // Unsigned arithmetic lets the product wrap without undefined behaviour; a name hash of 2 at
    // time 0.0f gives 2 * 33 + 0 = 66.
    return static_cast<int32_t>(static_cast<uint32_t>(cv::ElementHash(m_FunctionName)) * 33u + timeBits);
}
}  // namespace VexraEngine
