/*
 * Runs the clock, weight and events of one playing clip. UpdateTime advances the unwrapped m_Time
 * and the in-range m_WrappedTime, fires the events passed on the way and then lets UpdateFading
 * move the weight, which may stop the state. The event cursor, m_EventIndex together with the
 * kEventMask bits of m_Flags, is shared by the firing methods and the setters; after a jump in
 * time it has to be sought anew. A firing method returns false once a handler has taken over, and
 * UpdateTime then keeps the handler's values. Each state also sits in its clip's linked list,
 * through which OnClipChanged reaches it.
 */
#include "Runtime/LegacyAnimation/AnimationState.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "Runtime/LegacyAnimation/AnimationEvents.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constinit AnimationState::ManagedReferenceReleaser gManagedReferenceReleaser = nullptr;

int32_t Sign(double x)
{
    return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0);
}

}  // namespace

// The range excludes its end: t equal to end already wraps. For a range of 0 to 2 and t = 5, loop
// gives 1, ping-pong gives 1 and the two clamping modes give 2. A mode not handled here, such as
// the default one, returns t unchanged.
float WrapTime(float start, float end, int32_t wrapMode, float t)
{
    if (t >= end)
    {
        if (wrapMode == kWrapModeOnce || wrapMode == kWrapModeClampForever)
            return end;
    }
    else if (t < start)
    {
        if (wrapMode == kWrapModeOnce || wrapMode == kWrapModeClampForever)
            return start;
    }
    else
        return t;

    const float u = t - start;
    const float length = end - start;
    if (wrapMode == kWrapModeLoop)
    {
        // Written as a negated test so that a NaN length is caught too; the division below needs a
        // positive length.
        if (!(length > 0.0f))
            return start;
        // floor rounds towards minus infinity, so times before the start also land in the range:
        // −0.5 in a range of 0 to 2 becomes 1.5.
        return start + (u - length * std::floor(u / length));
    }
    if (wrapMode == kWrapModePingPong)
    {
        if (!(length > 0.0f))
            return start;
        // v runs from −length to length over a double pass, and its absolute value folds the way
        // back onto the way out. For a range of 0 to 2, t = 3 gives v = 1 and the result 1, and t
        // = 2 gives v = 0 and the result 2.
        const float v = u - 2.0f * length * std::floor(u / (2.0f * length)) - length;
        return start + (length - std::fabs(v));
    }
    return t;
}

void AnimationState::SetManagedReferenceReleaser(ManagedReferenceReleaser releaser)
{
    gManagedReferenceReleaser = releaser;
}

AnimationState::AnimationState()
{
    // A clip's list strings together links, not states, so each link carries a pointer back to its
    // state.
    m_ClipLink.owner = this;
}

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    FreeCurves();
    // Must happen before the memory goes away, or the clip's list would keep a link into a dead
    // state.
    DetachFromClip();
    if (m_ManagedReference != nullptr && gManagedReferenceReleaser != nullptr)
        gManagedReferenceReleaser(m_ManagedReference);
    m_ManagedReference = nullptr;
}

// Inserts at the front of the clip's list. The state has a single link and so can be in one list
// only, which is why it leaves the old one first.
void AnimationState::AttachToClip(AnimationClip* clip)
{
    DetachFromClip();
    AnimationClip::StateLink& head = clip->GetStateList();
    AnimationClip::StateLink& link = m_ClipLink.link;
    link.previous = &head;
    link.next = head.next;
    if (head.next != nullptr)
        head.next->previous = &link;
    head.next = &link;
}

// Works on a state that is in no list, because both pointers are null then. The first link's
// previous is the clip's head, so removing it needs no special case.
void AnimationState::DetachFromClip()
{
    AnimationClip::StateLink& link = m_ClipLink.link;
    if (link.previous != nullptr)
        link.previous->next = link.next;
    if (link.next != nullptr)
        link.next->previous = link.previous;
    link.previous = link.next = nullptr;
}

void AnimationState::Init(const char* name, AnimationClip* clip, int32_t wrapMode, bool isClone, double now)
{
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    // Without a clip the range, the name and the events flag keep their earlier values.
    if (clip != nullptr)
    {
        clip->GetRange(m_RangeStart, m_RangeEnd);
        AttachToClip(clip);
        m_Name = name;
        SetFlag(kHasEvents, !clip->GetEvents().empty());
    }
    m_BlendMode = kBlendNormal;
    m_Weight = 0.0f;
    m_WrappedTime = 0.0f;
    m_FadeLength = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastUpdateTime = now;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_EffectiveSpeed = 1.0f;
    // Only these three flags survive; anything about playing, fading, stopping or the event cursor
    // is dropped.
    m_Flags = static_cast<uint16_t>(m_Flags & (kOwnsCurves | kHasEvents | kIsClone));
    m_Flags |= kEventReseek;
    // Has to follow the range and the speed, since the stop time is worked out from both.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(m_RangeStart, m_RangeEnd, m_WrapMode, 0.0f);
    RequestEventReseek();
    m_Dirty = kDirtyRebind | kDirtySort;
}

// Only the default and once modes have an end to stop at: a range of 0 to 2 gives 2 forwards and 0
// backwards, with zero speed counted as forwards. The other modes get an infinity that is never
// reached.
void AnimationState::RecomputeStopTime()
{
    const bool forward = m_Speed >= 0.0f;
    if (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce)
        m_StopTime = forward ? m_RangeEnd : m_RangeStart;
    else
        m_StopTime = forward ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

void AnimationState::SetTime(double t)
{
    // A NaN or infinite time would stay in m_Time through every later advance, so it is ignored.
    if (!std::isfinite(t))
        return;
    m_Time = t;
    m_WrappedTime = WrapTime(m_RangeStart, m_RangeEnd, m_WrapMode, static_cast<float>(t));
    RequestEventReseek();
}

void AnimationState::SetSpeed(float speed)
{
    // All event bits set at once is the mark FireEvents leaves when a handler zeroed the speed,
    // with m_EventIndex still on the fired event. The first nonzero speed clears the mark and
    // steps the cursor off that event, so it does not fire twice.
    if ((m_Flags & kEventMask) == kEventMask)
    {
        if (speed != 0.0f)
        {
            int32_t direction = Sign(speed);
            const double length = static_cast<double>(m_RangeEnd) - m_RangeStart;
            if (m_WrapMode == kWrapModePingPong && length > 0.0)
            {
                // Odd ping-pong cycles play the clip backwards, so the cursor must step the other
                // way. In a range of 0 to 2, time 3 is in cycle 1, and a positive speed moves to
                // the previous event.
                const double cycle = std::floor((m_Time - m_RangeStart) / length);
                if (std::fmod(std::fabs(cycle), 2.0) == 1.0)
                    direction = -direction;
            }
            m_Flags = static_cast<uint16_t>(m_Flags & ~kEventMask);
            m_EventIndex += direction > 0 ? 1 : -1;
        }
    }
    else if (Sign(m_Speed) != Sign(speed))
        RequestEventReseek();
    // Assigned only after the checks above, which compare the new speed with the old one.
    m_Speed = speed;
    m_EffectiveSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(m_RangeStart, m_RangeEnd, mode, static_cast<float>(m_Time));
    RecomputeStopTime();
}

void AnimationState::SetEnabled(bool enabled, double now)
{
    // Restarts the clock on the change to enabled, so the time spent disabled is not played back
    // as one large step.
    if (enabled && !IsEnabled())
        m_LastUpdateTime = now;
    SetFlag(kEnabled, enabled);
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared below. Destruction is only requested here, and only for a
    // state that was running.
    if (IsEnabled() && HasFlag(kAutoDestroy))
        m_Flags |= kDestroyPending;
    m_Flags = static_cast<uint16_t>(m_Flags & ~(kFading | kEnabled | kStopWhenFaded));
    m_Time = 0.0;
    m_WrappedTime = WrapTime(m_RangeStart, m_RangeEnd, m_WrapMode, 0.0f);
    RequestEventReseek();
}

void AnimationState::Fade(float target, float length, bool stopWhenFaded)
{
    // The rate is weight per second: from 0.2 to 1 in 0.4 seconds is 2. Lengths up to 0.001 get a
    // huge rate instead of a division by almost zero.
    const float rate = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A fade already heading for the same target at a faster rate keeps that rate, so repeated
    // calls do not stretch it out.
    const bool keepRunning =
        IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(rate);
    if (!keepRunning)
        m_FadeSpeed = rate;
    // With the weight already at the target the rate is 0 and the target would never be passed.
    // The large rate overshoots on the next step, which completes the fade.
    if (std::fabs(m_FadeSpeed) <= 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    m_Flags = static_cast<uint16_t>(m_Flags & ~(kFading | kStopWhenFaded | kAutoFadeStarted));
    m_Flags |= kFading;
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
}

bool AnimationState::UpdateFade(float dt, bool snap)
{
    m_Weight += m_FadeSpeed * dt;
    // A fade completes once the weight has gone past its target, not on merely reaching it, and is
    // then set exactly: 0.9 at rate 2 for 0.1 seconds gives 1.1, which becomes 1.
    const bool complete =
        snap || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!complete)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags = static_cast<uint16_t>(m_Flags & ~(kFading | kAutoFadeStarted));
    if (HasFlag(kStopWhenFaded))
    {
        // Saved before Stop, which rewinds m_WrappedTime.
        m_StoppedAtTime = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}

bool AnimationState::UpdateFading(float dt)
{
    bool stopped = false;
    if (!HasFlag(kAutoFadeStarted) && (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce))
    {
        // d is how far the time has run into the closing fade. With stop time 2 and fade length
        // 0.3 the fade begins at 1.7, so time 1.8 gives 0.1. Backwards, the same distance is
        // measured down from above the stop time.
        const double d = m_Speed >= 0.0f ? m_Time - (static_cast<double>(m_StopTime) - m_FadeLength)
                                         : (static_cast<double>(m_StopTime) + m_FadeLength) - m_Time;
        if (d > 0.0)
        {
            Fade(0.0f, m_FadeLength, true);
            // Set after Fade, which clears this flag. It keeps the closing fade from being started
            // again on each update.
            m_Flags |= kAutoFadeStarted;
            stopped = UpdateFade(static_cast<float>(d), m_FadeLength == 0.0f);
        }
    }
    // If the closing fade has just stopped the state, the fading flag is already clear and the
    // true result stands.
    if (IsFading())
        stopped = UpdateFade(dt, false);
    return stopped;
}

// Returns true when the state's fade stopped it during this update.
bool AnimationState::UpdateTime(double now, Animation* owner)
{
    const float dt = static_cast<float>(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const float advance = dt * m_EffectiveSpeed;
    if (advance != 0.0f)
    {
        const double oldTime = m_Time;
        m_Time += advance;
        const float w = m_WrappedTime + advance;
        // Kept to see afterwards whether a handler moved the wrapped time.
        const float remembered = m_WrappedTime;
        const bool fire = owner != nullptr && HasFlag(kHasEvents) && m_Clip != nullptr;
        // False once an event handler took over the time, the speed or the state (it set the
        // time, reversed or zeroed the speed, or stopped the state): its values stand.
        bool completed = true;
        float wrapped = w;
        switch (m_WrapMode)
        {
            // The default mode does not clamp: the time runs on past the end, where UpdateFading
            // notices it and fades the state out.
            case kWrapModeDefault:
                if (fire)
                    completed = FireEvents(advance >= 0.0f, *owner, false, w, m_RangeStart,
                                           oldTime - (m_WrappedTime - m_RangeStart));
                break;
            case kWrapModeOnce:
            case kWrapModeClampForever:
                if (fire)
                    completed = FireEvents(m_Speed >= 0.0f, *owner, false, static_cast<float>(m_Time), m_RangeStart,
                                           oldTime - (m_WrappedTime - m_RangeStart));
                // Only the wrapped time is clamped, m_Time runs on. The events above get the
                // unclamped time as their limit, so one exactly at the range end still fires.
                wrapped = static_cast<float>(std::fmin(std::fmax(m_Time, static_cast<double>(m_RangeStart)),
                                                       static_cast<double>(m_RangeEnd)));
                break;
            case kWrapModeLoop:
            {
                if (w >= m_RangeEnd || w < m_RangeStart)
                {
                    const double length = static_cast<double>(m_RangeEnd) - m_RangeStart;
                    const double u = m_Time - m_RangeStart;
                    // Taken from m_Time rather than w, so a step over several lengths also lands
                    // right: time 5.5 in a range of 0 to 2 gives 1.5.
                    wrapped = length > 0.0 ? static_cast<float>(m_RangeStart + u - length * std::floor(u / length))
                                           : m_RangeStart;
                }
                if (fire)
                    completed = FireLoopEvents(remembered, wrapped, advance >= 0.0f, *owner);
                break;
            }
            case kWrapModePingPong:
                wrapped = WrapTime(m_RangeStart, m_RangeEnd, kWrapModePingPong, static_cast<float>(m_Time));
                if (fire)
                    completed = FirePingPongEvents(oldTime, *owner);
                break;
            default:
                ErrorString("Unknown wrapMode");
                break;
        }
        // The second test covers changes that FireEvents does not report: a handler calling
        // SetWrapMode can move m_WrappedTime without asking for a reseek.
        if (completed && m_WrappedTime == remembered)
            m_WrappedTime = wrapped;
    }
    // Uses dt rather than advance: fades run in real time and go on even at zero speed.
    return UpdateFading(dt);
}

// Fires the events from the cursor up to and including limit, in clip time. baseTime is the
// unwrapped time that matches start, and reversed says that unwrapped time grows while clip time
// falls. Returns false once a handler has taken over, after which the caller must not touch the
// time or cursor.
bool AnimationState::FireEvents(bool forward, Animation& owner, bool reversed, float limit, float start, double baseTime)
{
    if (m_Clip == nullptr)
        return true;
    const AnimationClip::Events& events = m_Clip->GetEvents();
    const int32_t count = static_cast<int32_t>(events.size());
    // Finds the first event at or after the current time, or the last at or before it when going
    // backwards, which relies on events sorted by time. An event exactly at the current time is
    // included. If there is none, kEventPastAll saves searching again until the cursor is reset.
    if ((m_Flags & kEventMask) == kEventReseek)
    {
        int32_t found = -1;
        if (forward)
        {
            for (int32_t i = 0; i < count; ++i)
                if (events[i].time >= m_WrappedTime)
                {
                    found = i;
                    break;
                }
        }
        else
        {
            for (int32_t i = count - 1; i >= 0; --i)
                if (events[i].time <= m_WrappedTime)
                {
                    found = i;
                    break;
                }
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            m_Flags = static_cast<uint16_t>(m_Flags & ~kEventMask);
        }
        else
            m_Flags = static_cast<uint16_t>((m_Flags & ~kEventMask) | kEventPastAll);
    }
    // Either no event is left in this direction or a handler has paused the state on an event.
    if ((m_Flags & kEventMask) != 0)
        return true;

    while (m_EventIndex >= 0 && m_EventIndex < count)
    {
        // Copied: a handler may change or destroy the clip's event list.
        const AnimationEvent& event = m_Clip->GetEvents()[m_EventIndex];
        const float t = event.time;
        if (forward ? t > limit : t < limit)
            return true;
        const int32_t oldSpeedSign = Sign(m_Speed);
        const float wrappedBefore = m_WrappedTime;
        const int32_t fired = m_EventIndex;
        AnimationEvent copy = event;
        FireAnimationEvent(copy, owner, this);
        if (m_Clip == nullptr || (m_Flags & kEventReseek) != 0)
        {
            // The handler set the time or changed the speed's direction.
            if (m_Clip == nullptr || Sign(m_Speed) == oldSpeedSign || m_WrappedTime != wrappedBefore)
                return false;
            // Only the speed's direction changed, so the state is put back exactly on the event
            // and the rest of the step is dropped. With start 0, base 4 and an event at 1.5,
            // m_Time becomes 5.5, or 2.5 when reversed.
            const double offset = static_cast<double>(t) - start;
            m_Time = (reversed ? -offset : offset) + baseTime;
            m_WrappedTime = t;
            if (m_Speed == 0.0f)
            {
                // Stays on the fired event with all event bits set; SetSpeed recognises this and
                // steps off when the state moves again.
                m_EventIndex = fired;
                m_Flags = static_cast<uint16_t>(m_Flags | kEventMask);
            }
            else
            {
                // The direction has turned round, so the next event is the one on the other side:
                // after event 3 fired forwards, it is event 2.
                m_EventIndex = fired + (forward ? -1 : 1);
                m_Flags = static_cast<uint16_t>(m_Flags & ~kEventMask);
            }
            return false;
        }
        m_EventIndex = fired + (forward ? 1 : -1);
        if (m_EventIndex < 0)
            break;
    }
    return true;
}

bool AnimationState::FireLoopEvents(float oldWrapped, float newWrapped, bool forward, Animation& owner)
{
    // The unwrapped time at which the current pass began: time 5 with wrapped time 1 in a range of
    // 0 to 2 gives 4. The pass before it began one length earlier.
    const double base = m_Time - (static_cast<double>(newWrapped) - m_RangeStart);
    // A smaller wrapped time while going forwards means the seam was crossed. The old pass is
    // finished up to the range end first, then the new one starts at its first event.
    if (forward && newWrapped < oldWrapped)
    {
        if (!FireEvents(true, owner, false, m_RangeEnd, m_RangeStart, base - (m_RangeEnd - m_RangeStart)))
            return false;
        m_EventIndex = 0;
        // Finishing the old pass may have left kEventPastAll set, which would silence the new one.
        m_Flags = static_cast<uint16_t>(m_Flags & ~kEventMask);
        return FireEvents(true, owner, false, newWrapped, m_RangeStart, base);
    }
    if (!forward && newWrapped > oldWrapped)
    {
        if (!FireEvents(false, owner, false, m_RangeStart, m_RangeStart, base + (m_RangeEnd - m_RangeStart)))
            return false;
        // m_Clip can be used here, because FireEvents returns false once a handler has led to its
        // being cleared.
        m_EventIndex = static_cast<int32_t>(m_Clip->GetEvents().size()) - 1;
        m_Flags = static_cast<uint16_t>(m_Flags & ~kEventMask);
        return FireEvents(false, owner, false, newWrapped, m_RangeStart, base);
    }
    return FireEvents(forward, owner, false, newWrapped, m_RangeStart, base);
}

bool AnimationState::FirePingPongEvents(double oldTime, Animation& owner)
{
    const double length = static_cast<double>(m_RangeEnd) - m_RangeStart;
    if (!(length > 0.0))
        return true;
    const double oldCycle = std::floor((oldTime - m_RangeStart) / length);
    const double newCycle = std::floor((m_Time - m_RangeStart) / length);
    const bool speedForward = m_Speed >= 0.0f;
    // Odd cycles play the clip backwards and a negative speed turns that round again, so cycle 1
    // at negative speed runs forwards.
    auto inClipForward = [&](double cycle) {
        const bool even = std::fmod(std::fabs(cycle), 2.0) == 0.0;
        return even == speedForward;
    };
    const float target = WrapTime(m_RangeStart, m_RangeEnd, kWrapModePingPong, static_cast<float>(m_Time));
    const bool nowForward = inClipForward(newCycle);
    // The unwrapped time at which the current cycle started, and whether the clip runs reversed.
    const double cycleBase = m_RangeStart + newCycle * length;
    if (oldCycle == newCycle)
        return FireEvents(nowForward, owner, !nowForward, target, m_RangeStart, nowForward ? cycleBase : cycleBase + length);
    const AnimationClip::Events& events = m_Clip->GetEvents();
    const int32_t count = static_cast<int32_t>(events.size());
    // The step crossed a turning point. The leg up to the turn is fired first, then the cursor is
    // set for the way back.
    if (!nowForward)
    {
        if (!FireEvents(true, owner, false, m_RangeEnd, m_RangeStart, cycleBase - length))
            return false;
        m_EventIndex = count - 1;
        // An event exactly on the turning point belongs to the leg just finished, so the way back
        // begins with the one before it.
        if (count > 0 && events[count - 1].time == m_RangeEnd)
            --m_EventIndex;
        m_Flags = static_cast<uint16_t>(m_Flags & ~kEventMask);
        return FireEvents(false, owner, true, target, m_RangeStart, cycleBase + length);
    }
    if (!FireEvents(false, owner, true, m_RangeStart, m_RangeStart, cycleBase))
        return false;
    m_EventIndex = 0;
    // The same at the range start: an event there has fired on the way down, so the way up begins
    // with the next one.
    if (count > 0 && events[0].time == m_RangeStart)
        m_EventIndex = 1;
    m_Flags = static_cast<uint16_t>(m_Flags & ~kEventMask);
    return FireEvents(true, owner, false, target, m_RangeStart, cycleBase);
}

void AnimationState::AllocateCurves(size_t count)
{
    FreeCurves();
    m_CurveCount = count;
    if (count != 0)
    {
        m_Curves = static_cast<const void**>(VEXRA_MALLOC(MemLabel::Animation, count * sizeof(void*)));
        for (size_t i = 0; i < count; ++i)
            m_Curves[i] = nullptr;
    }
    // Set for a count of 0 as well; FreeCurves copes with the null array.
    m_Flags |= kOwnsCurves;
}

// The array stays the source's: with kOwnsCurves cleared, FreeCurves only forgets the pointer. It
// is valid only while the source keeps its array.
void AnimationState::ShareCurves(const AnimationState& source)
{
    FreeCurves();
    m_Curves = source.m_Curves;
    m_CurveCount = source.m_CurveCount;
    SetFlag(kOwnsCurves, false);
}

// Releases just the array of pointers, not what they point to, and leaves the state without
// curves.
void AnimationState::FreeCurves()
{
    if (HasFlag(kOwnsCurves) && m_Curves != nullptr)
        VEXRA_FREE(MemLabel::Animation, m_Curves);
    m_Curves = nullptr;
    m_CurveCount = 0;
    SetFlag(kOwnsCurves, false);
}

void AnimationState::AddMixingTransform(const Transform& transform, bool recursive)
{
    // Keyed by instance ID, so adding a transform again only replaces its recursive flag.
    m_MixingTransforms[transform.GetInstanceID()] = recursive;
    m_Dirty |= kDirtyRebind;
}

void AnimationState::RemoveMixingTransform(const Transform& transform)
{
    // Removing the last entry makes the state apply to every transform again, as IsMixingTransform
    // treats an empty set as no restriction.
    m_MixingTransforms.erase(transform.GetInstanceID());
    m_Dirty |= kDirtyRebind;
}

bool AnimationState::IsMixingTransform(const Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& [instanceID, recursive] : m_MixingTransforms)
    {
        if (!recursive)
        {
            if (instanceID == transform.GetInstanceID())
                return true;
            continue;
        }
        // Climbs from the transform itself to the root, so a recursive entry covers its own
        // transform and everything below it.
        for (const Transform* t = &transform; t != nullptr; t = t->GetParent())
            if (t->GetInstanceID() == instanceID)
                return true;
    }
    return false;
}

void AnimationState::OnClipChanged(AnimationClip* clip, AnimationClip::StateLink& states)
{
    for (AnimationClip::StateLink* link = states.next; link != nullptr;)
    {
        // Read ahead, because the link is cleared below when the clip goes away.
        AnimationClip::StateLink* next = link->next;
        AnimationState& state = *FromClipLink(link);
        if (clip != nullptr)
        {
            clip->GetRange(state.m_RangeStart, state.m_RangeEnd);
            state.SetFlag(kHasEvents, !clip->GetEvents().empty());
        }
        else
        {
            // A null clip means the clip is going away: each state forgets it and is unhooked, so
            // a later DetachFromClip does not touch the old list.
            state.m_Clip = nullptr;
            state.SetFlag(kHasEvents, false);
            link->previous = link->next = nullptr;
        }
        state.m_Dirty |= kDirtyRebind;
        link = next;
    }
    if (clip == nullptr)
        states.next = nullptr;
}
