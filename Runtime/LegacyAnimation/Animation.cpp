/*
 * Plays a component's legacy clips by keeping one state per clip, plus temporary clones for queued
 * plays, and blending the enabled states into bound curves. States are built on first use; play
 * calls then change weights, fades and the queue, while UpdateAnimation advances time, fires
 * events, deletes finished clones, starts queued entries and samples. Changes are recorded in
 * m_DirtyFlags and settled by SampleAndApply, which rebinds and sorts before it blends. Whether
 * the component is updated depends on the hook table, its game object, its states and the
 * visibility reported by renderers.
 */
#include "Runtime/LegacyAnimation/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationCurveBinding.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Animation)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Animation)

namespace
{
// Both tables are kept as the caller's pointer, not copied, so they must stay alive while set.
// Null is allowed and is tested before use.
constinit const AnimationRendererServices* gRendererServices = nullptr;
constinit const AnimationModuleHooks* gModuleHooks = nullptr;

// Without hooks the answer is false, which also keeps AwakeFromLoad from playing automatically.
bool IsPlayerPlaying()
{
    return gModuleHooks != nullptr && gModuleHooks->isPlaying != nullptr && gModuleHooks->isPlaying();
}

// SyncLayer leaves a layer alone when its weights add up to no more than this, which avoids
// dividing by almost nothing. The final-pose weight below lies just above it, 0.0001001 against
// 0.0001.
constexpr float kMinimumWeight = 0.0001f;
// The weight of a state that stopped in this update for its final-pose sample: it writes the
// channels no other state drives and barely touches the others.
constexpr float kFinalPoseWeight = 0.0001001f;
}  // namespace

void SetAnimationRendererServices(const AnimationRendererServices* services)
{
    gRendererServices = services;
}

const AnimationRendererServices* GetAnimationRendererServices()
{
    return gRendererServices;
}

void SetAnimationModuleHooks(const AnimationModuleHooks* hooks)
{
    gModuleHooks = hooks;
}

double GetAnimationCurrentTime()
{
    TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

Animation::Animation(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_WrapMode(0),
      m_PlayAutomatically(true),
      m_AnimatePhysics(false),
      m_Visible(false),
      m_CullingType(0),
      m_AnimatedTransforms(AnimationLabel<Transform*>()),
      m_AnimatedChannels(0),
      m_CullingRenderers(AnimationLabel<Object*>()),
      m_BoundCurves(label),
      m_CheckedUnmapCount(~uint64_t{0}),
      m_States(AnimationLabel<AnimationState*>()),
      m_ActiveStates{},
      m_ActiveStateCount(0),
      m_DirtyFlags(0),
      m_SyncedLayers(AnimationLabel<int32_t>()),
      m_Animations(AnimationLabel<PPtr<AnimationClip>>()),
      m_Queue(AnimationLabel<QueuedAnimation>())
{
    m_UpdateNode.owner = this;
}

// Runs where the object is freed, for a destroyed component the deletion thread: it releases
// only the component's own storage. Callbacks and states went with MainThreadCleanup.
Animation::~Animation()
{
    // Finds an empty list if MainThreadCleanup has already run, so nothing is deleted twice.
    DestroyStates();
}

void Animation::MainThreadCleanup()
{
    DestroyStates();
    RemoveFromManager();
    // The renderer events carry this object as their user data, so they must be removed before it
    // is freed.
    ReleaseCullingAndBoundCurves();
    Super::MainThreadCleanup();
}

bool Animation::IsInUpdateList() const
{
    // With hooks set, their answer decides. Without them the node counts as linked as soon as it
    // has a neighbour on either side.
    return gModuleHooks != nullptr ? gModuleHooks->isLinked(*this)
                                   : (m_UpdateNode.previous != nullptr || m_UpdateNode.next != nullptr);
}

// ---------------------------------------------------------------------------------------------
// Clips and states

void Animation::AddClip(AnimationClip& clip)
{
    // The clip is listed even when it is not legacy. If no states exist yet, EnsureStatesBuilt
    // will make this clip's state along with the others, so making one here as well would produce
    // a duplicate.
    m_Animations.push_back(PPtr<AnimationClip>::FromInstanceID(clip.GetInstanceID()));
    // Built states stay (a handler may add a clip while its state fires events); the new clip
    // gets its state at the end of the list.
    if (m_States.empty())
        return;
    if (AnimationClip* usable = CheckLegacyClip(&clip))
    {
        AnimationState* state = VEXRA_NEW(AnimationState, MemLabel::Animation)();
        // A clip wrap mode of 0 means that the clip has no choice of its own, and the component's
        // mode is used.
        state->Init(usable->GetName(), usable, usable->GetWrapMode() != 0 ? usable->GetWrapMode() : m_WrapMode, false,
                    GetAnimationCurrentTime());
        m_States.push_back(state);
        // The new state has curves to bind and was appended out of sort order, so both kinds of
        // work are left to the next SampleAndApply.
        m_DirtyFlags |= kBindingDirty | kStatesDirty;
    }
}

void Animation::SetDefaultClip(AnimationClip* clip)
{
    m_Animation = PPtr<AnimationClip>::FromInstanceID(clip != nullptr ? clip->GetInstanceID() : 0);
}

AnimationClip* Animation::GetDefaultClip() const
{
    return m_Animation;
}

// Passes a usable clip through and turns others into null: a null clip silently, a non-legacy one
// with a warning that names the clip and its owner. Callers skip the clip on null.
AnimationClip* Animation::CheckLegacyClip(AnimationClip* clip)
{
    if (clip == nullptr)
        return nullptr;
    if (!clip->IsLegacy())
    {
        const char* owner = GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : "";
        ReportMessage(Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                             clip->GetName(), owner)
                          .c_str(),
                      0, "", 2008, kLogModeWarning, clip->GetInstanceID());
        return nullptr;
    }
    return clip;
}

void Animation::DestroyStates()
{
    for (AnimationState* state : m_States)
        VEXRA_DELETE(state, MemLabel::Animation);
    // The queue and the active cache refer to the states just deleted, so they are emptied
    // together with the list. The dirty flag makes the next sample bind again.
    m_States.clear();
    m_Queue.clear();
    m_ActiveStateCount = 0;
    m_DirtyFlags |= kBindingDirty;
}

void Animation::EnsureStatesBuilt()
{
    // Built states are kept, so this is cheap to call before each lookup.
    if (!m_States.empty() || m_Animations.empty())
        return;
    DestroyStates();
    m_States.reserve(m_Animations.size());
    const double now = GetAnimationCurrentTime();
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = CheckLegacyClip(entry);
        if (clip == nullptr)
            continue;
        AnimationState* state = VEXRA_NEW(AnimationState, MemLabel::Animation)();
        const int32_t wrapMode = clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode;
        state->Init(clip->GetName(), clip, wrapMode, false, now);
        m_States.push_back(state);
    }
    // Done before AddToManager, which reads the m_Visible value that this registration works out.
    if (m_CullingType == kCullBasedOnRenderers)
        RegisterRenderers();
    m_DirtyFlags |= kBindingDirty;
    // Has to follow the loop, because during play AddToManager refuses a component without states.
    AddToManager();
}

// Returns the live list, not a copy: adding clips, queuing plays and updates change it, so a
// caller should not hold iterators across them.
const std::vector<AnimationState*, stl_allocator<AnimationState*>>& Animation::GetStates()
{
    EnsureStatesBuilt();
    return m_States;
}

// The first match in list order wins when two clips share a name. A queued clone is not found
// under its source's name, because its own name has a suffix.
AnimationState* Animation::GetState(const char* name)
{
    EnsureStatesBuilt();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::GetStateByClip(const AnimationClip* clip)
{
    EnsureStatesBuilt();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

void Animation::SortStates()
{
    // Higher layers come first, and within a layer names run in descending byte order: "Walk"
    // before "Idle", and "Walk - Queued Clone" before "Walk". Using the name as tie-breaker keeps
    // the order repeatable, as std::sort is not stable.
    std::sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) > 0;
    });
}

// ---------------------------------------------------------------------------------------------
// Playing

void Animation::ReportNotFound(const char* name, int32_t line)
{
    ReportMessage(Format("The animation state %s could not be played because it couldn't be found!\nPlease attach an "
                         "animation clip with the name '%s' or call this function only for existing animations.",
                         name, name)
                      .c_str(),
                  0, "", line, kLogModeError, GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState& state, int32_t line)
{
    ReportMessage(Format("The animation state %s could not be played because it is not attached to the animation "
                         "component!\nYou have to provide an animation state that is attached to the same animation "
                         "component.",
                         state.GetName().c_str())
                      .c_str(),
                  0, "", line, kLogModeError, GetInstanceID());
}

// A plain play is a cross-fade of length 0, which CrossFadeState treats as an immediate switch.
// The queued mode waits for the others and later stops just its own layer.
bool Animation::Play(const char* name, int32_t playMode)
{
    if (playMode == kPlayQueued)
        PlayQueued(name, kQueueCompleteOthers, kPlayStopSameLayer, 0.0f);
    else
        CrossFade(name, 0.0f, playMode);
    return true;
}

void Animation::CrossFade(const char* name, float fadeLength, int32_t playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name, 418);
        return;
    }
    CrossFadeState(*state, playMode, true, fadeLength);
}

AnimationState* Animation::PlayQueued(const char* name, int32_t queueMode, int32_t playMode, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name, 428);
        return nullptr;
    }
    return QueueState(*state, queueMode, playMode, fadeLength);
}

bool Animation::PlayDefaultAnimation(int32_t playMode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    AnimationState* state = GetStateByClip(clip);
    if (state == nullptr)
    {
        ReportMessage("Default clip could not be found in attached animations list.", 0, "", 395, kLogModeLog,
                      GetInstanceID());
        return false;
    }
    PlayState(*state, playMode);
    return true;
}

// The same choice as Play, for a caller that already holds the state.
void Animation::PlayState(AnimationState& state, int32_t playMode)
{
    if (playMode == kPlayQueued)
        QueueState(state, kQueueCompleteOthers, kPlayStopSameLayer, 0.0f);
    else
        CrossFadeState(state, playMode, true, 0.0f);
}

// Brings the target to full weight and takes the other states in scope down to zero. The scope is
// the target's layer, or every layer when playMode has the kPlayStopAll bit. With clearQueue,
// waiting entries in that scope are dropped too; ProcessQueue passes false so that starting one
// entry does not discard those behind it.
void Animation::CrossFadeState(AnimationState& target, int32_t playMode, bool clearQueue, float fadeLength)
{
    const bool allLayers = (playMode & kPlayStopAll) != 0;
    const double now = GetAnimationCurrentTime();
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            found = true;
            state->SetEnabled(true, now);
            // Fades of a millisecond or less become a cut: the target goes straight to weight 1
            // and the others are stopped at 0.
            if (fadeLength <= 0.001f)
            {
                state->SetWeight(1.0f);
                // Flags left from an earlier fade must go, or a state that was fading out could
                // still be faded or stopped after being started again.
                state->SetFlag(AnimationState::kFading | AnimationState::kStopWhenFaded | AnimationState::kAutoFadeStarted,
                               false);
            }
            else
                state->Fade(1.0f, fadeLength, false);
            state->SetFadeLength(fadeLength);
        }
        else if (fadeLength <= 0.001f)
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
        else
            state->Fade(0.0f, fadeLength, true);
    }
    if (clearQueue)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* clone = m_Queue[i].state;
            if (allLayers || clone->GetLayer() == target.GetLayer())
            {
                clone->Stop();
                // The clone is marked, not deleted, because this may run from an event handler
                // while UpdateAnimation walks the list. UpdateAnimation deletes it when it reaches
                // the state.
                clone->SetFlag(AnimationState::kAutoDestroy | AnimationState::kDestroyPending, true);
                // The index stays put after an erase, as the next entry has moved into this slot.
                m_Queue.erase(m_Queue.begin() + static_cast<ptrdiff_t>(i));
            }
            else
                ++i;
        }
    }
    if (!found)
        ReportNotAttached(target, 516);
}

AnimationState* Animation::CloneForQueue(AnimationState& source)
{
    // Yields null for a source outside this component's list, which QueueState reports as not
    // attached.
    EnsureStatesBuilt();
    if (std::find(m_States.begin(), m_States.end(), &source) == m_States.end())
        return nullptr;
    AnimationState* clone = VEXRA_NEW(AnimationState, MemLabel::Animation)();
    const core::string name = source.GetName() + " - Queued Clone";
    clone->Init(name.c_str(), source.GetClip(), source.GetWrapMode(), true, GetAnimationCurrentTime());
    clone->SetLayer(source.GetLayer());
    // Lets IsPlaying answer for the source's name while just the clone is running.
    clone->SetParentName(source.GetName().c_str());
    // The clone plays through its source's slots until the next rebind; it asks for none itself.
    clone->ShareCurves(source);
    clone->SetDirty(0);
    m_States.push_back(clone);
    // The clone was appended at the end, so the list needs sorting; the shared curves make a
    // rebind unnecessary.
    m_DirtyFlags |= kStatesDirty;
    return clone;
}

// Plays a clone instead of the state itself, so a clip can be queued behind its own running state.
// The clone either cross-fades in now or waits in m_Queue for ProcessQueue. The component owns the
// returned pointer and deletes it in UpdateAnimation once it is marked, so callers must not keep
// it for long.
AnimationState* Animation::QueueState(AnimationState& state, int32_t queueMode, int32_t playMode, float fadeLength)
{
    AnimationState* clone = CloneForQueue(state);
    if (clone == nullptr)
    {
        ReportNotAttached(state, 524);
        return nullptr;
    }
    clone->SetFlag(AnimationState::kAutoDestroy, true);
    if (queueMode != kQueueCompleteOthers)
        CrossFadeState(*clone, playMode, true, fadeLength);
    else
        m_Queue.push_back(QueuedAnimation{playMode, fadeLength, clone});
    return clone;
}

// Affects this one state: unlike CrossFadeState, it neither fades the rest of the layer nor clears
// the queue.
void Animation::Blend(const char* name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name, 418);
        return;
    }
    state->SetEnabled(true, GetAnimationCurrentTime());
    state->Fade(targetWeight, fadeLength, false);
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

void Animation::Stop(const char* name)
{
    if (AnimationState* state = GetState(name))
        state->Stop();
}

bool Animation::IsPlayingAny() const
{
    for (const AnimationState* state : m_States)
        if (state->IsEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(const char* name)
{
    if (AnimationState* state = GetState(name); state != nullptr && state->IsEnabled())
        return true;
    // Clones carry a suffixed name, so they are matched by the name of the state they were cloned
    // from.
    for (const AnimationState* state : m_States)
        if (state->IsClone() && state->IsEnabled() && state->GetParentName() == name)
            return true;
    return false;
}

// Gives the enabled states of a layer a common phase, using weighted averages of speed and time as
// fractions of clip length. Two states of equal weight and speed 1, with lengths 2 and 4, average
// (0.5 + 0.25) / 2 = 0.375 cycles per second, so their speeds become 0.75 and 1.5 and both finish
// a cycle together.
void Animation::SyncLayer(int32_t layer)
{
    double speedSum = 0.0;
    double timeSum = 0.0;
    double weightSum = 0.0;
    for (const AnimationState* state : m_States)
    {
        // States without a positive length are left out, as the sums divide by it. Writing the
        // test as a negated comparison also rejects NaN.
        if (!state->IsEnabled() || state->GetLayer() != layer || !(state->GetLength() > 0.0f))
            continue;
        // A negative weight counts as zero, so it cannot pull the average backwards or cancel the
        // sum.
        const double w = std::max(state->GetWeight(), 0.0f);
        speedSum += w * state->GetSpeed() / state->GetLength();
        timeSum += w * state->GetTime() / state->GetLength();
        weightSum += w;
    }
    if (weightSum <= kMinimumWeight)
        return;
    for (AnimationState* state : m_States)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer || !(state->GetLength() > 0.0f))
            continue;
        state->SetEffectiveSpeed(static_cast<float>(speedSum / weightSum * state->GetLength()));
        state->SetTime(timeSum / weightSum * state->GetLength());
    }
}

// ---------------------------------------------------------------------------------------------
// The queue

void Animation::RemainingPlayTime(int32_t layer, float& all, float& inLayer) const
{
    // Both results are the longest remainder among enabled states, and 0 when none is enabled, so
    // a queued entry can then start at once. A state of length 2 at time 1.5 leaves 0.5.
    all = 0.0f;
    inLayer = 0.0f;
    const float inf = std::numeric_limits<float>::infinity();
    for (const AnimationState* state : m_States)
    {
        if (!state->IsEnabled())
            continue;
        // A state in another wrap mode has no end of its own, so its infinite remainder holds
        // queued entries back until it is stopped.
        float d = inf;
        if (state->GetWrapMode() == kWrapModeDefault || state->GetWrapMode() == kWrapModeOnce)
            d = state->GetLength() - static_cast<float>(state->GetTime());
        all = std::max(all, d);
        if (state->GetLayer() == layer)
            inLayer = std::max(inLayer, d);
    }
}

void Animation::ProcessQueue(bool& needsSample)
{
    // Negative means not computed yet, which is unambiguous because RemainingPlayTime gives no
    // result below 0. The pair is reused for following entries until the layer changes or an entry
    // starts.
    float all = -1.0f;
    float inLayer = -1.0f;
    int32_t rememberedLayer = 0;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied, because the entry is erased before its fields are used to start the fade.
        const QueuedAnimation entry = m_Queue[i];
        const int32_t layer = entry.state->GetLayer();
        const bool allLayers = (entry.playMode & kPlayStopAll) != 0;
        if (allLayers ? all < 0.0f : (layer != rememberedLayer || inLayer < 0.0f))
        {
            RemainingPlayTime(layer, all, inLayer);
            rememberedLayer = layer;
        }
        // The entry starts early enough to overlap the ending states by its fade: with a fade of
        // 0.3, it begins once 0.3 or less remains.
        if ((allLayers ? all : inLayer) <= entry.fadeLength)
        {
            m_Queue.erase(m_Queue.begin() + static_cast<ptrdiff_t>(i));
            CrossFadeState(*entry.state, entry.playMode, false, entry.fadeLength);
            needsSample = true;
            // The state just started now counts as playing, so the times are worked out again
            // before the next entry is judged.
            all = inLayer = -1.0f;
            continue;
        }
        ++i;
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void Animation::UpdateAnimation(double time)
{
    // Layers are aligned before any state advances, so UpdateTime works from the shared phase and
    // speed.
    for (int32_t layer : m_SyncedLayers)
        SyncLayer(layer);

    bool needsSample = false;
    AnimationVector<AnimationState*> stopped(AnimationLabel<AnimationState*>());
    // By index: an event handler may add states (queued clones) while the list is walked.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->IsEnabled())
        {
            const bool stoppedNow = state->UpdateTime(time, this);
            // The handler of an event may have emptied or rebuilt the list.
            if (i >= m_States.size() || m_States[i] != state)
                continue;
            if (stoppedNow && !state->HasFlag(AnimationState::kDestroyPending))
                stopped.push_back(state);
        }
        if (state->ShouldSample())
            needsSample = true;
        // Moves the state's pending changes into the component's flags, where SampleAndApply looks
        // for them.
        m_DirtyFlags |= state->TakeDirty();
        if (state->HasFlag(AnimationState::kDestroyPending))
        {
            // ProcessQueue runs after this loop and reads the state of each entry, so an entry for
            // a state about to be deleted must leave the queue first.
            for (size_t q = 0; q < m_Queue.size(); ++q)
                if (m_Queue[q].state == state)
                {
                    m_Queue.erase(m_Queue.begin() + static_cast<ptrdiff_t>(q));
                    break;
                }
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            VEXRA_DELETE(state, MemLabel::Animation);
            m_States.erase(m_States.begin() + static_cast<ptrdiff_t>(i));
            m_DirtyFlags |= kStatesDirty;
            // The active cache may still refer to the deleted state, so it is emptied.
            m_ActiveStateCount = 0;
            // No increment here, since the erase moved the next state into this slot.
            continue;
        }
        ++i;
    }

    // Placed after the walk, so a state that ended in this update no longer holds its successor
    // back and the two can meet without an idle frame.
    ProcessQueue(needsSample);

    // The states that stopped here write their final pose once; afterwards they are restored.
    struct SavedState
    {
        float wrappedTime;
        float stoppedAt;
    };
    AnimationVector<SavedState> saved(AnimationLabel<SavedState>());
    for (AnimationState* state : stopped)
    {
        saved.push_back(SavedState{state->GetWrappedTime(), state->GetStoppedAtTime()});
        state->SetSavedWeight(state->GetWeight());
        state->SetWeight(kFinalPoseWeight);
        // Samples at the time where the state stopped, because the wrapped time may already point
        // elsewhere in the clip.
        state->SetWrappedTime(state->GetStoppedAtTime());
        // The state has already stopped, so it is switched on for this one sample and off again
        // below, with its weight and times put back.
        state->SetFlag(AnimationState::kEnabled, true);
    }
    if (!stopped.empty() || needsSample)
        SampleAndApply();
    for (size_t i = 0; i < stopped.size(); ++i)
    {
        AnimationState* state = stopped[i];
        state->SetWrappedTime(saved[i].wrappedTime);
        state->SetStoppedAtTime(saved[i].stoppedAt);
        state->SetWeight(state->GetSavedWeight());
        state->SetFlag(AnimationState::kEnabled, false);
    }
}

// Writes the pose for the current times and weights without advancing time, firing events or
// touching the queue.
void Animation::Sample()
{
    bool any = false;
    for (AnimationState* state : m_States)
    {
        // Taken from every state, even once a state to sample has been found, so that no pending
        // change is missed.
        m_DirtyFlags |= state->TakeDirty();
        any = any || state->ShouldSample();
    }
    if (any)
        SampleAndApply();
}

// Settles pending changes before writing values. Validation precedes the flag tests, so a rebind
// it asks for happens in the same pass; sorting then empties the active cache, which was built for
// the old order.
void Animation::SampleAndApply()
{
    ValidateBindings();
    if ((m_DirtyFlags & kBindingDirty) != 0)
        Rebind();
    if ((m_DirtyFlags & kStatesDirty) != 0)
    {
        SortStates();
        m_DirtyFlags &= ~kStatesDirty;
        m_ActiveStateCount = 0;
    }
    // Without bound curves there is no target to write to, though the dirty work above has still
    // been done.
    if (m_BoundCurves.empty())
        return;
    // A true result selects the cached blend, where a count of zero means that there is nothing to
    // blend. Otherwise the curves are blended one by one.
    if (BuildActiveCache())
    {
        if (m_ActiveStateCount != 0)
            BlendCached();
    }
    else
        BlendPerCurve();
    FlushAnimatedRotationComponents();
    BlendAdditive();
    NotifyAnimatedTransforms();
}

// ---------------------------------------------------------------------------------------------
// Update lists, awake and deactivation

void Animation::AddToManager()
{
    if (gModuleHooks == nullptr)
        return;
    // Unlinking first lets this method serve as a refresh: the component moves between the normal
    // and physics lists, or stays out if it no longer qualifies.
    gModuleHooks->unlink(*this);
    GameObject* go = GetGameObjectPtr();
    if (IsPlayerPlaying())
    {
        // During play the component must be enabled, active and have states, and must be visible
        // unless its culling type is kCullAlwaysAnimate. Outside play an active game object is
        // enough, and the normal list is used.
        if (GetEnabled() && (m_Visible || m_CullingType == kCullAlwaysAnimate) && go != nullptr &&
            go->IsActiveInHierarchy() && !m_States.empty())
            gModuleHooks->link(*this, m_AnimatePhysics);
    }
    else if (go != nullptr && go->IsActiveInHierarchy())
        gModuleHooks->link(*this, false);
}

void Animation::RemoveFromManager()
{
    if (gModuleHooks != nullptr)
        gModuleHooks->unlink(*this);
}

void Animation::SetAnimatePhysics(bool value)
{
    m_AnimatePhysics = value;
    if (IsAddedToManager())
        AddToManager();
}

void Animation::SetCullingType(int32_t type)
{
    m_CullingType = type;
    UnregisterRenderers();
    // Without states there is nothing to cull yet; EnsureStatesBuilt registers the renderers when
    // it builds them.
    if (type == kCullBasedOnRenderers && !m_States.empty())
        RegisterRenderers();
    if (IsAddedToManager())
        AddToManager();
}

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UnregisterRenderers();
    if (m_CullingType == kCullBasedOnRenderers && !m_States.empty())
        RegisterRenderers();
    const uint32_t bits = static_cast<uint32_t>(mode);
    // The mask 0xD tests bits 0, 2 and 3, so a mode of 2 alone does not start the default clip,
    // while 1, 4 or 8 can.
    if ((bits & 0xDu) != 0 && m_PlayAutomatically && GetGameObjectPtr() != nullptr &&
        GetGameObject().IsActiveInHierarchy() && IsPlayerPlaying())
        PlayDefaultAnimation(kPlayStopAll);
}

void Animation::Deactivate(int32_t deactivateMode)
{
    Stop();
    // The states survive and just the bindings are dropped. This marks them dirty, so the next
    // sample binds afresh.
    ClearBoundCurves();
    Super::Deactivate(deactivateMode);
}

// ---------------------------------------------------------------------------------------------
// Culling

void CollectRenderersBelow(GameObject& root, std::vector<Object*>& renderers)
{
    Transform* top = root.QueryComponent<Transform>();
    if (top == nullptr || gRendererServices == nullptr || gRendererServices->findRenderer == nullptr)
        return;
    // Depth first, a transform before its children, without recursion.
    std::vector<Transform*> pending;
    pending.push_back(top);
    while (!pending.empty())
    {
        Transform* t = pending.back();
        pending.pop_back();
        if (Object* renderer = gRendererServices->findRenderer(t->GetGameObject()))
            renderers.push_back(renderer);
        // Children are pushed last to first, so the first child is popped next: for children A and
        // B, A and everything below it is visited before B. The decrement inside the test keeps
        // the unsigned index from wrapping below zero.
        for (size_t i = t->GetChildrenCount(); i-- > 0;)
            pending.push_back(&t->GetChild(i));
    }
}

void Animation::RegisterRenderers()
{
    // Drops earlier registrations first, so that a renderer is not subscribed or listed twice.
    UnregisterRenderers();
    if (GameObject* go = GetGameObjectPtr())
    {
        std::vector<Object*> renderers;
        CollectRenderersBelow(*go, renderers);
        for (Object* renderer : renderers)
            AddCullingRenderer(*renderer);
    }
    // Runs even without a game object or renderers; the component then counts as not visible.
    RecomputeVisibility();
}

void Animation::UnregisterRenderers()
{
    ClearCullingRenderers();
}

void Animation::AddCullingRenderer(Object& renderer)
{
    // The event and the list entry are made as a pair, because ClearCullingRenderers walks the
    // list to find the events to remove.
    Object::AddEvent(&renderer, &Animation::OnRendererEvent, this);
    m_CullingRenderers.push_back(&renderer);
}

void Animation::ClearCullingRenderers()
{
    if (m_CullingRenderers.empty())
        return;
    for (Object* renderer : m_CullingRenderers)
        Object::RemoveEvent(renderer, &Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animation::ReleaseCullingAndBoundCurves()
{
    ClearCullingRenderers();
    ClearBoundCurves();
}

void Animation::ClearBoundCurves()
{
    if (!m_BoundCurves.empty())
        m_BoundCurves.clear_dealloc();
    // The same value the constructor sets, so the component is back to having no bindings checked.
    m_CheckedUnmapCount = ~uint64_t{0};
    m_AnimatedTransforms.clear();
    m_AnimatedChannels = 0;
    m_DirtyFlags |= kBindingDirty;
}

void Animation::RecomputeVisibility()
{
    bool visible = false;
    if (gRendererServices != nullptr && gRendererServices->isVisible != nullptr)
        for (Object* renderer : m_CullingRenderers)
            if (gRendererServices->isVisible(*renderer))
            {
                // One visible renderer is enough, so the search ends here.
                visible = true;
                break;
            }
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsPlayerPlaying() || gModuleHooks == nullptr)
        return;
    // Remembers whether the component was being updated. If the new visibility has just linked it,
    // it is updated at once instead of showing an old pose until the next frame.
    const bool wasLinked = gModuleHooks->isLinked(*this);
    if (IsAddedToManager())
        AddToManager();
    if (!wasLinked && gModuleHooks->isLinked(*this))
        UpdateAnimation(GetAnimationCurrentTime());
}

void Animation::OnRendererEvent(void* userData, void* sender, int32_t eventKind)
{
    Animation& self = *static_cast<Animation*>(userData);
    switch (eventKind)
    {
        // One renderer becoming visible settles the answer. For kind 1 another renderer may still
        // be visible, so all of them are asked again.
        case 0:
            self.SetVisible(true);
            break;
        case 1:
            self.RecomputeVisibility();
            break;
        case 2:
            for (size_t i = 0; i < self.m_CullingRenderers.size(); ++i)
                if (self.m_CullingRenderers[i] == sender)
                {
                    // The last entry fills the gap, as order does not matter in this list. The
                    // sender has to leave it before the visibility check, which would otherwise
                    // query it.
                    self.m_CullingRenderers[i] = self.m_CullingRenderers.back();
                    self.m_CullingRenderers.pop_back();
                    break;
                }
            self.RecomputeVisibility();
            break;
        default:
            break;
    }
}
