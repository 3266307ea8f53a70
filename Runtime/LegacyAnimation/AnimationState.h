#pragma once
// AnimationState: one playing instance of a legacy clip inside an Animation component. It keeps
// the unwrapped play time (double) and the wrapped time inside the clip's range that sampling and
// events use, the speed, the blend weight with its running fade, the layer and blend mode, the
// event cursor, and one curve slot per curve the component bound.
//
//     state.Init("Walk", clip, kWrapModeLoop, false, now);
//     state.SetEnabled(true);
//     state.Fade(1.0f, 0.3f, false);           // cross-fade in over 0.3 s
//     bool stopped = state.UpdateTime(now);    // once per update of the component
//
// Wrap modes: 0 default (no wrapping; stops past the end), 1 once, 2 loop, 4 ping-pong, 8 clamp
// forever. The component owns its states; a queued clone shares the curve slots of the state it
// was cloned from until the next rebind. Main thread only.
#include <cstdint>
#include <map>

#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/Core/Containers/String.h"

class Animation;
class Transform;

enum AnimationWrapMode : int32_t
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8,
};

enum AnimationBlendMode : int32_t
{
    kBlendNormal = 0,
    kBlendAdditive = 1,
};

// The time t mapped into [start, end] by the wrap mode (float arithmetic). An empty range maps
// every time to its start in the loop and ping-pong modes.
float WrapTime(float start, float end, int32_t wrapMode, float t);

class AnimationState
{
public:
    enum Flags : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kAutoDestroy = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeStarted = 0x20,
        kDestroyPending = 0x40,
        kHasEvents = 0x80,
        kIsClone = 0x100,
        kEventReseek = 0x200,
        kEventPastAll = 0x400,
        kEventMask = kEventReseek | kEventPastAll,   // both: firing held by a zero speed
    };
    enum DirtyBits : uint32_t
    {
        kDirtyRebind = 1,
        kDirtySort = 2,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const char* name, AnimationClip* clip, int32_t wrapMode, bool isClone, double now);

    // Advances by now - last update time (times the effective speed), fires the clip's events
    // that the time passes (owner may be null: no events) and steps the fade. True when the
    // state stopped because its stop-when-faded fade completed in this call.
    bool UpdateTime(double now, Animation* owner);
    bool UpdateFading(float dt);
    bool UpdateFade(float dt, bool snap);
    void Fade(float target, float length, bool stopWhenFaded);
    void Stop();

    // A NaN or infinite time is refused (the old time kept): it would reach the transforms.
    void SetTime(double t);
    void SetSpeed(float speed);
    void SetWrapMode(int32_t mode);
    void SetEnabled(bool enabled, double now);
    void SetLayer(int32_t layer) { m_Layer = layer; m_Dirty |= kDirtySort; }
    void SetWeight(float weight) { m_Weight = weight; }
    void SetBlendMode(int32_t mode) { m_BlendMode = mode; }
    void SetFadeLength(float length) { m_FadeLength = length; }
    // Used by layer syncing: advances with this speed while the script speed stays.
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    void SetParentName(const char* name) { m_ParentName = name; }
    void SetLastUpdateTime(double t) { m_LastUpdateTime = t; }
    // Sets the wrapped time alone (the final-pose sample of a state that just stopped).
    void SetWrappedTime(float t) { m_WrappedTime = t; }
    void SetStoppedAtTime(float t) { m_StoppedAtTime = t; }
    void RequestEventReseek() { m_Flags = static_cast<uint16_t>((m_Flags & ~kEventMask) | kEventReseek); }

    bool IsEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    bool IsClone() const { return (m_Flags & kIsClone) != 0; }
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { m_Flags = static_cast<uint16_t>(on ? (m_Flags | flag) : (m_Flags & ~flag)); }
    uint16_t GetFlags() const { return m_Flags; }
    // Whether the state contributes to a normal blend (clip, enabled, weight above 0.0001).
    bool ShouldSample() const { return m_Clip != nullptr && IsEnabled() && m_Weight > 0.0001f; }

    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    float GetSpeed() const { return m_Speed; }
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    float GetWeight() const { return m_Weight; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetFadeLength() const { return m_FadeLength; }
    float GetStopTime() const { return m_StopTime; }
    float GetStoppedAtTime() const { return m_StoppedAtTime; }
    float GetSavedWeight() const { return m_SavedWeight; }
    void SetSavedWeight(float w) { m_SavedWeight = w; }
    int32_t GetLayer() const { return m_Layer; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    int32_t GetBlendMode() const { return m_BlendMode; }
    float GetLength() const { return m_RangeEnd; }
    float GetRangeStart() const { return m_RangeStart; }
    float GetRangeEnd() const { return m_RangeEnd; }
    double GetLastUpdateTime() const { return m_LastUpdateTime; }
    int32_t GetEventIndex() const { return m_EventIndex; }
    AnimationClip* GetClip() const { return m_Clip; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetParentName() const { return m_ParentName; }
    // Dirty bits merged into the component by its update or sample; reading clears them.
    uint32_t TakeDirty()
    {
        const uint32_t bits = m_Dirty;
        m_Dirty = 0;
        return bits;
    }
    void SetDirty(uint32_t bits) { m_Dirty = bits; }

    // --- Curve slots (one per bound curve of the component; null: no curve) ---
    const void* GetCurve(size_t index) const { return index < m_CurveCount ? m_Curves[index] : nullptr; }
    // A new owned array of count null slots (freeing the owned one).
    void AllocateCurves(size_t count);
    void SetCurve(size_t index, const void* curve) { m_Curves[index] = curve; }
    // Takes the source's slots without owning them (queued clones).
    void ShareCurves(const AnimationState& source);
    void FreeCurves();

    // --- Mixing transforms: when set, only these transforms (recursive: and their descendants) ---
    void AddMixingTransform(const Transform& transform, bool recursive);
    void RemoveMixingTransform(const Transform& transform);
    bool IsMixingTransform(const Transform& transform) const;

    // The clip-change hook of the clip class: re-reads range and events of every state in the
    // list (clip loaded), or detaches them all (clip destroyed, null).
    static void OnClipChanged(AnimationClip* clip, AnimationClip::StateLink& states);

    // Fires the clip's events from the cursor toward limit. False when a handler took over the
    // time or speed (the caller stops firing for this update).
    bool FireEvents(bool forward, Animation& owner, bool reversed, float limit, float start, double baseTime);

    // The managed wrapper (opaque here): the binding layer stores it and is told when the state
    // goes away, through the hook it sets.
    void SetManagedReference(void* reference) { m_ManagedReference = reference; }
    void* GetManagedReference() const { return m_ManagedReference; }
    using ManagedReferenceReleaser = void (*)(void* reference);
    static void SetManagedReferenceReleaser(ManagedReferenceReleaser releaser);

private:
    struct ClipLink;
    static AnimationState* FromClipLink(AnimationClip::StateLink* link)
    {
        return reinterpret_cast<ClipLink*>(link)->owner;
    }
    void RecomputeStopTime();
    void AttachToClip(AnimationClip* clip);
    void DetachFromClip();
    // The loop and ping-pong firing of one update; false when a handler took over.
    bool FireLoopEvents(float oldWrapped, float newWrapped, bool forward, Animation& owner);
    bool FirePingPongEvents(double oldTime, Animation& owner);

    void* m_ManagedReference = nullptr;
    const void** m_Curves = nullptr;
    size_t m_CurveCount = 0;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastUpdateTime = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_EffectiveSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeLength = 0.0f;
    float m_FadeTarget = 0.0f;
    uint16_t m_Flags = 0;
    int32_t m_EventIndex = -1;
    uint32_t m_Dirty = 0;
    int32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0.0f;
    float m_StoppedAtTime = 0.0f;
    float m_SavedWeight = 0.0f;
    float m_RangeStart = 0.0f;
    float m_RangeEnd = 0.0f;
    AnimationClip* m_Clip = nullptr;
    // The link stays the first member of the record: OnClipChanged walks the clip's list and
    // recovers the state from the link's address.
    struct ClipLink
    {
        AnimationClip::StateLink link;
        AnimationState* owner = nullptr;
    };
    ClipLink m_ClipLink;
    core::string m_Name{MemLabel::Animation};
    core::string m_ParentName{MemLabel::Animation};
    std::map<int32_t, bool> m_MixingTransforms;
};
