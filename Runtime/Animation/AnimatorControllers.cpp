/*
 * Loads state machine controllers from stored data, checks them, and lets an override controller
 * play the same state machine with other clips. An AnimatorController holds the constant, the clip
 * list, the name table and the behaviour ranges; an AnimatorOverrideController holds pairs of
 * clips and asks its base for the rest. Changes travel as messages along user lists: a followed
 * clip tells the controller, the controller tells its users, and an override controller among them
 * drops its caches and tells its own users. Binding sets are made with their controller's
 * m_Allocator, so they are destroyed before that allocator is released.
 */
#include "Runtime/Animation/AnimatorControllers.h"

#include <algorithm>
#include <vector>

#include "Runtime/AnimationEvaluation/ControllerConstant.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationSetBindings.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(RuntimeAnimatorController)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(RuntimeAnimatorController)
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AnimatorController)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(AnimatorController)
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AnimatorOverrideController)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(AnimatorOverrideController)

using orvane::animation::ControllerConstant;

namespace
{
// Checks the type as well as the id, so an id that names an object of another class gives null
// just as id 0 does. Get may load the object from its file, which is why clean-up paths use
// ResolveLoaded instead.
template <class T>
T* Resolve(int32_t instanceID)
{
    Object* object = instanceID != 0 ? PPtr<Object>::FromInstanceID(instanceID).Get() : nullptr;
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// The object only if it is in memory: a clip that is not has no users to leave, and a controller's
// clean-up, which runs while objects are being destroyed, must not load one from its file (the
// persistent manager's lock would be taken inside the object lock that a load takes the other way).
template <class T>
T* ResolveLoaded(int32_t instanceID)
{
    Object* object = instanceID != 0 ? PPtr<Object>::FromInstanceID(instanceID).GetIfLoaded() : nullptr;
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// With RemoveOnce this keeps a list as a set, not as a count: adding an id twice leaves one entry,
// and a single removal then takes it away entirely.
void AddOnce(dynamic_array<int32_t>& list, int32_t id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

void RemoveOnce(dynamic_array<int32_t>& list, int32_t id)
{
    auto it = std::find(list.begin(), list.end(), id);
    if (it != list.end())
        list.erase(it);
}
}  // namespace

// ---- RuntimeAnimatorController ----

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Users(label), m_FollowedClips(label)
{
}

// The list holds instance ids, not pointers, so a user that goes away without RemoveUser leaves a
// stale number behind rather than a dangling pointer.
void RuntimeAnimatorController::AddUser(Object& user)
{
    AddOnce(m_Users, user.GetInstanceID());
}

void RuntimeAnimatorController::RemoveUser(Object& user)
{
    RemoveOnce(m_Users, user.GetInstanceID());
}

void RuntimeAnimatorController::NotifyUsers(const MessageIdentifier& message)
{
    NotifyUserList(m_Users, message);
}

// Walks the ids recorded by RefreshClipDependencies, not the present clip list, which may have
// changed since the clips were joined.
void RuntimeAnimatorController::UnfollowClips()
{
    for (int32_t id : m_FollowedClips)
        if (Motion* motion = ResolveLoaded<Motion>(id))
            motion->RemoveUser(*this);
    m_FollowedClips.clear_dealloc();
}

// Swaps the followed clips for what GetDependencyClips gives now. Ids that resolve to no Motion,
// such as the 0 an override controller returns for a clip it does not override, are skipped and
// not recorded, so UnfollowClips later visits just the clips joined here.
void RuntimeAnimatorController::RefreshClipDependencies()
{
    const dynamic_array<int32_t> clips = GetDependencyClips();
    UnfollowClips();
    m_FollowedClips.reserve(clips.size());
    for (int32_t id : clips)
        if (Motion* motion = Resolve<Motion>(id))
        {
            motion->AddUser(*this);
            AddOnce(m_FollowedClips, id);
        }
}

void RuntimeAnimatorController::MainThreadCleanup()
{
    // The users are told before their list is emptied, or nobody would hear of it. The derived
    // classes drop their own data before calling this method, so a user that reacts by asking an
    // AnimatorController for its constant already gets null.
    NotifyUsers(kOnDidModifyAnimatorController);
    m_Users.clear_dealloc();
    UnfollowClips();
    Super::MainThreadCleanup();
}

// ---- AnimatorController ----

const StateRange* StateMachineBehaviourVectorDescription::Find(uint32_t stateID, int32_t layerIndex) const
{
    const StateKey key{stateID, layerIndex};
    // The binary search needs the ranges in ascending StateKey order. Transfer keeps the stored
    // order and CheckBehaviourRanges preserves it when it drops entries; code that adds ranges
    // must do the same. The result points into the vector and holds only until the ranges change.
    auto it = std::lower_bound(m_StateMachineBehaviourRanges.begin(), m_StateMachineBehaviourRanges.end(), key,
                               [](const Entry& entry, const StateKey& k) { return entry.first < k; });
    return it != m_StateMachineBehaviourRanges.end() && it->first == key ? &it->second : nullptr;
}

template <class TransferFunction>
void StateMachineBehaviourVectorDescription::Transfer(TransferFunction& transfer)
{
    std::vector<StoredPair<StateKey, StateRange>> stored;
    if (!transfer.IsReading())
        for (const Entry& entry : m_StateMachineBehaviourRanges)
            stored.push_back({entry.first, entry.second});
    transfer.TransferWithTypeString(stored, "m_StateMachineBehaviourRanges", "map");
    // The ranges are replaced only when FoundLastField says so; otherwise the blank temporary
    // would wipe the ranges already held.
    if (transfer.IsReading() && FoundLastField(transfer))
    {
        m_StateMachineBehaviourRanges.clear();
        for (const auto& pair : stored)
            m_StateMachineBehaviourRanges.push_back(Entry{pair.first, pair.second});
    }
    transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
}

AnimatorController::AnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Allocator(label, 4096), m_AnimationClips(label), m_StateMachineBehaviours(label)
{
}

// The binding set is a raw pointer that needs m_Allocator to be destroyed, so it goes here, while
// that member still exists. After MainThreadCleanup the pointer is null and nothing is left to do.
AnimatorController::~AnimatorController()
{
    if (m_BindingSet != nullptr)
        DestroyAnimationSetBindings(m_BindingSet, m_Allocator);
}

template <class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(5);
    Super::Transfer(transfer);
    transfer.Align();
    bool sizeRefused = false;
    orvane::animation::TransferControllerConstant(transfer, m_Controller, m_ControllerSize, m_Allocator, sizeRefused);

    // "m_TOS": written in ascending unsigned id order; a stored id given twice keeps its first
    // string.
    std::vector<StoredPair<uint32_t, core::string>> names;
    if (!transfer.IsReading())
        for (const auto& [id, name] : m_TOS)
            names.push_back({id, name});
    transfer.TransferWithTypeString(names, "m_TOS", "map");
    if (transfer.IsReading() && FoundLastField(transfer))
    {
        m_TOS.clear();
        for (const auto& pair : names)
            m_TOS.emplace(pair.first, pair.second);
    }
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_Description, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", kHideInEditorMask);
    transfer.Align();

    if constexpr (!std::is_same_v<TransferFunction, TypeTreeBuilder>)
        if (transfer.IsReading())
        {
            bool failed = false;
            // Transfer types without HasFailed still compile through the requires test; for them
            // failed stays false and the structural check below decides alone.
            if constexpr (requires { transfer.HasFailed(); })
                failed = transfer.HasFailed();
            const char* reason = failed ? "its data ends early" : nullptr;
            // The check takes the number of clips, so it has to come after m_AnimationClips was
            // read above. An early end of the data takes precedence, and the constant is then not
            // examined at all.
            if (reason == nullptr && m_Controller != nullptr)
                reason = orvane::animation::CheckControllerConstant(*m_Controller, static_cast<uint32_t>(m_AnimationClips.size()));
            if (reason != nullptr && m_Controller != nullptr)
            {
                ErrorStringObject(
                    Format("AnimatorController '%s' has damaged data (%s): it plays nothing.", GetName(), reason).c_str(),
                    GetInstanceID());
                // The constant was read into m_Allocator, so its pointer is cleared and the
                // binding set destroyed before Release gives the memory back. With a null
                // constant, BuildBindingSet does nothing later on.
                m_Controller = nullptr;
                m_ControllerSize = 0;
                if (m_BindingSet != nullptr)
                    DestroyAnimationSetBindings(m_BindingSet, m_Allocator);
                m_BindingSet = nullptr;
                m_Allocator.Release();
            }
            // Runs after the constant was accepted or dropped, because the ranges are checked
            // against its layers and states. If the constant is null, no range passes.
            CheckBehaviourRanges();
        }
}

// Keeps the ranges whose indices, behaviours, layer and state all exist, so that later lookups can
// index without checks. With 4 indices, a range starting at 2 with count 2 ends at 4 and passes
// the first test; one starting at 3 with count 2 ends at 5 and is dropped.
void AnimatorController::CheckBehaviourRanges()
{
    const uint64_t indexCount = m_Description.m_StateMachineBehaviourIndices.size();
    const uint64_t behaviourCount = m_StateMachineBehaviours.size();
    size_t kept = 0;
    size_t dropped = 0;
    auto& ranges = m_Description.m_StateMachineBehaviourRanges;
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        const StateKey& key = ranges[i].first;
        const StateRange& range = ranges[i].second;
        // The sum is taken in 64 bits: a start of 4294967295 with count 2 gives 4294967297 and
        // fails, where 32 bits would wrap to 1 and could pass. The loop below relies on this bound
        // when it reads the indices.
        bool good = uint64_t(range.m_StartIndex) + range.m_Count <= indexCount;
        for (uint32_t k = 0; good && k < range.m_Count; ++k)
            good = m_Description.m_StateMachineBehaviourIndices[range.m_StartIndex + k] < behaviourCount;
        // The state (or selector) must be one of the layer's machine.
        good = good && m_Controller != nullptr && key.m_LayerIndex >= 0 &&
               uint32_t(key.m_LayerIndex) < m_Controller->m_LayerCount;
        if (good)
        {
            // The layer index was checked just above, so this access is in range. Several layers
            // may name the same machine, hence the step from layer to machine before the state is
            // looked up.
            const uint32_t machine = m_Controller->m_LayerArray[key.m_LayerIndex]->m_StateMachineIndex;
            good = machine < m_Controller->m_StateMachineCount;
            if (good)
            {
                const orvane::animation::StateMachineConstant& sm = *m_Controller->m_StateMachineArray[machine];
                bool found = false;
                for (uint32_t s = 0; !found && s < sm.m_StateConstantCount; ++s)
                    found = sm.m_StateConstantArray[s]->m_FullPathID == key.m_StateID;
                for (uint32_t s = 0; !found && s < sm.m_SelectorStateConstantCount; ++s)
                    found = sm.m_SelectorStateConstantArray[s]->m_FullPathID == key.m_StateID;
                good = found;
            }
        }
        // Survivors are moved down in place and in order, which keeps the sorting that Find needs.
        // kept never runs ahead of i, so no entry is overwritten before it was examined.
        if (good)
            ranges[kept++] = ranges[i];
        else
            ++dropped;
    }
    ranges.resize_uninitialized(kept);
    if (dropped != 0)
        ErrorStringObject(Format("AnimatorController '%s' has %u state machine behaviour ranges that do not fit its "
                                 "behaviours or states: they are dropped.",
                                 GetName(), static_cast<unsigned>(dropped))
                              .c_str(),
                          GetInstanceID());
}

void AnimatorController::SetControllerConstant(ControllerConstant* constant, uint32_t size)
{
    // The old binding set is destroyed but no new one is made here: BuildBindingSet has to run
    // again before the controller has bindings. A null constant always gets size 0, whatever the
    // caller passed.
    m_Controller = constant;
    m_ControllerSize = constant != nullptr ? size : 0;
    if (m_BindingSet != nullptr)
        DestroyAnimationSetBindings(m_BindingSet, m_Allocator);
    m_BindingSet = nullptr;
}

// Takes the ids from the references without resolving them, so positions and duplicates match
// m_AnimationClips even where a clip cannot be found.
dynamic_array<int32_t> AnimatorController::GetAnimationClips()
{
    dynamic_array<int32_t> clips(GetMemoryLabel());
    clips.reserve(m_AnimationClips.size());
    for (const PPtr<AnimationClip>& clip : m_AnimationClips)
        clips.push_back(clip.GetInstanceID());
    return clips;
}

core::string AnimatorController::GetStringFromHash(uint32_t id)
{
    auto it = m_TOS.find(id);
    return it != m_TOS.end() ? it->second : core::string();
}

// Does nothing when a set exists or there is no constant, so repeated calls are cheap. Clips are
// followed from here on, which is what brings their change messages to this controller.
void AnimatorController::BuildBindingSet()
{
    if (m_BindingSet != nullptr || m_Controller == nullptr)
        return;
    RefreshClipDependencies();
    std::vector<const AnimationClip*> clips;
    clips.reserve(m_AnimationClips.size());
    // A clip that does not resolve is entered as null instead of being left out, so that entry i
    // of the array still stands for m_AnimationClips[i].
    for (const PPtr<AnimationClip>& clip : m_AnimationClips)
        clips.push_back(Resolve<AnimationClip>(clip.GetInstanceID()));
    m_BindingSet = CreateAnimationSetBindings(clips.data(), static_cast<uint32_t>(clips.size()), m_Allocator, GetName());
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BuildBindingSet();
}

// Destroys the binding set first, while m_Allocator still holds its memory, and clears
// m_Controller before Release. The base class call comes last, so the users are notified once this
// data is gone.
void AnimatorController::MainThreadCleanup()
{
    if (m_BindingSet != nullptr)
        DestroyAnimationSetBindings(m_BindingSet, m_Allocator);
    m_BindingSet = nullptr;
    m_Controller = nullptr;
    m_ControllerSize = 0;
    m_TOS.clear();
    m_Allocator.Release();
    m_AnimationClips.clear_dealloc();
    m_StateMachineBehaviours.clear_dealloc();
    m_Description.m_StateMachineBehaviourRanges.clear_dealloc();
    m_Description.m_StateMachineBehaviourIndices.clear_dealloc();
    m_MultiThreadedStateMachine = true;
    Super::MainThreadCleanup();
}

void AnimatorController::InitializeClass()
{
    // A clip that changes or goes away changes the controller for its users.
    auto forward = [](Object* self, int32_t, MessageData&) {
        static_cast<AnimatorController*>(self)->NotifyUsers(kOnDidModifyAnimatorController);
    };
    MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), kOnDidModifyMotion, forward, nullptr);
    MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), kOnDidDeleteMotion, forward, nullptr);
}

void AnimatorController::CleanupClass() {}

// ---- AnimatorOverrideController ----

int32_t AnimationClipOverride::GetEffectiveClip() const
{
    // The override counts only if its id is set and the clip can really be obtained. With original
    // 10 and override 77 the answer is 77, but it falls back to 10 once clip 77 no longer
    // resolves.
    return m_OverrideClip.GetInstanceID() != 0 && m_OverrideClip.Get() != nullptr ? m_OverrideClip.GetInstanceID()
                                                                                  : m_OriginalClip.GetInstanceID();
}

AnimatorOverrideController::AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Clips(label), m_Allocator(label), m_OriginalClips(label), m_EffectiveClips(label)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    if (m_BindingSet != nullptr)
        DestroyAnimationSetBindings(m_BindingSet, m_Allocator);
}

template <class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

RuntimeAnimatorController* AnimatorOverrideController::GetBase() const
{
    return Resolve<RuntimeAnimatorController>(m_Controller.GetInstanceID());
}

// Uses m_JoinedBase rather than m_Controller: loading or a setter may already have put another
// controller there, and the registration to remove is the one made with the earlier base.
void AnimatorOverrideController::LeaveBase()
{
    // Only a base in memory has users to leave (the clean-up runs inside the object lock).
    if (RuntimeAnimatorController* base = ResolveLoaded<RuntimeAnimatorController>(m_JoinedBase))
        base->RemoveUser(*this);
    m_JoinedBase = 0;
}

// Leaves first, so calling it again, for instance on a second load, still ends with one
// registration at the present base. Without a base m_JoinedBase stays 0.
void AnimatorOverrideController::JoinBase()
{
    LeaveBase();
    if (RuntimeAnimatorController* base = GetBase())
    {
        base->AddUser(*this);
        m_JoinedBase = base->GetInstanceID();
    }
}

// Like the name, behaviour and threading queries below, this is answered by the base on each call
// and not cached, so a change in the base shows at once. Without a base the answers are null,
// empty or false.
const ControllerConstant* AnimatorOverrideController::GetControllerConstant()
{
    RuntimeAnimatorController* base = GetBase();
    return base != nullptr ? base->GetControllerConstant() : nullptr;
}

core::string AnimatorOverrideController::GetStringFromHash(uint32_t id)
{
    RuntimeAnimatorController* base = GetBase();
    return base != nullptr ? base->GetStringFromHash(id) : core::string();
}

const dynamic_array<PPtr<MonoBehaviour>>* AnimatorOverrideController::GetStateMachineBehaviours()
{
    RuntimeAnimatorController* base = GetBase();
    return base != nullptr ? base->GetStateMachineBehaviours() : nullptr;
}

const StateMachineBehaviourVectorDescription* AnimatorOverrideController::GetStateMachineBehaviourRanges()
{
    RuntimeAnimatorController* base = GetBase();
    return base != nullptr ? base->GetStateMachineBehaviourRanges() : nullptr;
}

bool AnimatorOverrideController::IsMultiThreadedStateMachine()
{
    RuntimeAnimatorController* base = GetBase();
    return base != nullptr && base->IsMultiThreadedStateMachine();
}

// Builds on first use after ClearCaches. The result can still be null, when there is no base or
// the base has no constant; the next call then tries again.
AnimationSetBindings* AnimatorOverrideController::GetClipBindingSet()
{
    if (m_BindingSet == nullptr)
        BuildBindingSet();
    return m_BindingSet;
}

// The base's clips sorted by id without duplicates: 30, 10, 30, 20 becomes 10, 20, 30. Positions
// therefore do not match the base's clip indices; GetEffectiveClips is the list that keeps them.
const dynamic_array<int32_t>& AnimatorOverrideController::GetOriginalClips()
{
    if (m_OriginalClips.empty())
        if (RuntimeAnimatorController* base = GetBase())
        {
            m_OriginalClips = base->GetAnimationClips();
            std::sort(m_OriginalClips.begin(), m_OriginalClips.end());
            m_OriginalClips.erase(std::unique(m_OriginalClips.begin(), m_OriginalClips.end()), m_OriginalClips.end());
        }
    return m_OriginalClips;
}

// Keeps the base's order and duplicates, so an index into the base's clips is valid here too. With
// 30 overridden by 77, the base list 30, 10, 30 becomes 77, 10, 77. If several entries name the
// same original, the first one wins.
const dynamic_array<int32_t>& AnimatorOverrideController::GetEffectiveClips()
{
    if (m_EffectiveClips.empty())
        if (RuntimeAnimatorController* base = GetBase())
        {
            const dynamic_array<int32_t> clips = base->GetAnimationClips();
            m_EffectiveClips.reserve(clips.size());
            for (int32_t clip : clips)
            {
                int32_t effective = clip;
                for (const AnimationClipOverride& entry : m_Clips)
                    if (entry.m_OriginalClip.GetInstanceID() == clip)
                    {
                        effective = entry.GetEffectiveClip();
                        break;
                    }
                m_EffectiveClips.push_back(effective);
            }
        }
    return m_EffectiveClips;
}

// One id per distinct original clip: its override, or 0 without one. Originals 10, 20, 30 with 20
// overridden by 77 give 0, 77, 0, so just 77 is followed. Originals are not followed here, since
// an AnimatorController base already passes on the changes of its own clips.
dynamic_array<int32_t> AnimatorOverrideController::GetDependencyClips()
{
    dynamic_array<int32_t> result(GetMemoryLabel());
    for (int32_t original : GetOriginalClips())
    {
        int32_t overrideClip = 0;
        for (const AnimationClipOverride& entry : m_Clips)
            if (entry.m_OriginalClip.GetInstanceID() == original)
            {
                overrideClip = entry.m_OverrideClip.GetInstanceID();
                break;
            }
        result.push_back(overrideClip);
    }
    return result;
}

// Empty lists and a null set mean "not built", so the getters fill them again on demand. Array
// references handed out by GetOriginalClips and GetEffectiveClips must not be used across this
// call.
void AnimatorOverrideController::ClearCaches()
{
    m_OriginalClips.clear_dealloc();
    m_EffectiveClips.clear_dealloc();
    if (m_BindingSet != nullptr)
        DestroyAnimationSetBindings(m_BindingSet, m_Allocator);
    m_BindingSet = nullptr;
}

void AnimatorOverrideController::ClearCachesAndNotify()
{
    ClearCaches();
    NotifyUsers(kOnDidModifyAnimatorController);
}

// Caches are cleared first, so that both the followed clips and the effective clips below are
// worked out from the present base and overrides, not from earlier results.
void AnimatorOverrideController::BuildBindingSet()
{
    ClearCaches();
    RuntimeAnimatorController* base = GetBase();
    if (base == nullptr || base->GetControllerConstant() == nullptr)
    {
        // Without a base or its constant the override pairs themselves are discarded, not just the
        // caches; a base set afterwards starts without overrides.
        m_Clips.clear_dealloc();
        return;
    }
    RefreshClipDependencies();
    const dynamic_array<int32_t>& effective = GetEffectiveClips();
    std::vector<const AnimationClip*> clips;
    clips.reserve(effective.size());
    for (int32_t id : effective)
        clips.push_back(Resolve<AnimationClip>(id));
    m_BindingSet = CreateAnimationSetBindings(clips.data(), static_cast<uint32_t>(clips.size()), m_Allocator, GetName());
}

// A base that is itself an override controller is refused before anything changes, so the previous
// base stays in use. Setting the same id again returns without notifying anyone.
void AnimatorOverrideController::SetAnimatorController(int32_t controllerInstanceID)
{
    if (Object* object = controllerInstanceID != 0 ? PPtr<Object>::FromInstanceID(controllerInstanceID).Get() : nullptr;
        object != nullptr && object->Is<AnimatorOverrideController>())
    {
        ErrorString(Format("Cannot nest AnimatorOverrideController '%s' with '%s'.", object->GetName(), GetName()).c_str());
        return;
    }
    if (controllerInstanceID == m_Controller.GetInstanceID())
        return;
    LeaveBase();
    m_Controller = PPtr<RuntimeAnimatorController>::FromInstanceID(controllerInstanceID);
    JoinBase();
    // The override pairs survive a change of base. Pairs whose original the new base does not have
    // are simply not matched when the effective clips are built.
    ClearCachesAndNotify();
}

// Returns the first clip of that name in the base's order, so a later clip with the same name
// cannot be reached by name. An empty name, no base or no match gives 0.
int32_t AnimatorOverrideController::FindOriginalClipByName(const core::string& name)
{
    RuntimeAnimatorController* base = GetBase();
    if (base == nullptr || name.empty())
        return 0;
    for (int32_t id : base->GetAnimationClips())
        if (AnimationClip* clip = Resolve<AnimationClip>(id); clip != nullptr && name == clip->GetName())
            return id;
    return 0;
}

bool AnimatorOverrideController::HasOriginalClip(int32_t clipID)
{
    RuntimeAnimatorController* base = GetBase();
    if (base == nullptr || Resolve<Object>(clipID) == nullptr)
        return false;
    const dynamic_array<int32_t> clips = base->GetAnimationClips();
    return std::find(clips.begin(), clips.end(), clipID) != clips.end();
}

// With effective set, an override that does not resolve falls back to the original; otherwise the
// stored override id is returned as it is, 0 included. A clip without an entry answers with its
// own id in both modes.
int32_t AnimatorOverrideController::GetClipByName(const core::string& name, bool effective)
{
    const int32_t original = FindOriginalClipByName(name);
    if (Resolve<Object>(original) == nullptr)
        return 0;
    for (const AnimationClipOverride& entry : m_Clips)
        if (entry.m_OriginalClip.GetInstanceID() == original)
            return effective ? entry.GetEffectiveClip() : entry.m_OverrideClip.GetInstanceID();
    return original;
}

// Changes the existing pair or appends one. An override id of 0 does not remove the pair: it stays
// with an empty override, and GetEffectiveClip then gives the original. Both callers make sure
// beforehand that the original resolves and belongs to the base.
void AnimatorOverrideController::SetOverride(int32_t originalClipID, int32_t overrideClipID, bool notify)
{
    auto it = std::find_if(m_Clips.begin(), m_Clips.end(),
                           [&](const AnimationClipOverride& entry) { return entry.m_OriginalClip.GetInstanceID() == originalClipID; });
    if (it != m_Clips.end())
        it->m_OverrideClip = PPtr<AnimationClip>::FromInstanceID(overrideClipID);
    else
        m_Clips.push_back(AnimationClipOverride{PPtr<AnimationClip>::FromInstanceID(originalClipID),
                                                PPtr<AnimationClip>::FromInstanceID(overrideClipID)});
    // The flag governs the caches alone; the message to the users goes out either way. With it
    // false, effective clips and bindings already built stay in use until something else clears
    // them.
    if (notify)
        ClearCaches();
    NotifyUsers(kOnDidModifyOverrideClip);
}

void AnimatorOverrideController::SetClip(int32_t originalClipID, int32_t overrideClipID, bool notify)
{
    if (HasOriginalClip(originalClipID))
        SetOverride(originalClipID, overrideClipID, notify);
}

void AnimatorOverrideController::SetClipByName(const core::string& name, int32_t overrideClipID, bool notify)
{
    const int32_t original = FindOriginalClipByName(name);
    if (Resolve<Object>(original) != nullptr)
        SetOverride(original, overrideClipID, notify);
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A stored base that is itself an override controller is refused as a set one would be.
    if (Object* object = Resolve<Object>(m_Controller.GetInstanceID()); object != nullptr && object->Is<AnimatorOverrideController>())
    {
        ErrorString(Format("Cannot nest AnimatorOverrideController '%s' with '%s'.", object->GetName(), GetName()).c_str());
        // With the reference emptied, JoinBase registers nowhere and GetBase returns null, so the
        // queries that go through the base give their empty answers.
        m_Controller = PPtr<RuntimeAnimatorController>();
    }
    JoinBase();
    NotifyUsers(kOnDidModifyAnimatorController);
    // A user may already have asked for the bindings while handling the message above, and
    // GetClipBindingSet then built them; the test avoids building twice.
    if (m_BindingSet == nullptr)
        BuildBindingSet();
}

void AnimatorOverrideController::MainThreadCleanup()
{
    // Leaving the base first stops its messages from reaching an object that is being taken apart.
    // The base class then notifies this controller's own users.
    LeaveBase();
    ClearCaches();
    Super::MainThreadCleanup();
}

void AnimatorOverrideController::InitializeClass()
{
    // The base changed, or an override clip changed or went away: caches are rebuilt lazily.
    auto forward = [](Object* self, int32_t, MessageData&) {
        // This passes the news one step further: a changed clip reaches the base, the base reaches
        // this controller, and its users get the same message an AnimatorController would send
        // them.
        static_cast<AnimatorOverrideController*>(self)->ClearCachesAndNotify();
    };
    for (const MessageIdentifier* message : {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidDeleteMotion})
        MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), *message, forward, nullptr);
}

void AnimatorOverrideController::CleanupClass() {}

RuntimeAnimatorController* ResolveUnderlyingController(RuntimeAnimatorController* controller)
{
    // Nesting is refused, but stored data could still chain override controllers (in a cycle
    // too): the walk stops after as many steps as there could be distinct controllers.
    for (int steps = 0; controller != nullptr && controller->Is<AnimatorOverrideController>(); ++steps)
    {
        // Steps 0 to 64 may each follow one override controller, so a chain of 65 still reaches
        // its end. A 66th, or a cycle of two that never ends, gives null. A controller that is not
        // an override is returned unchanged.
        if (steps > 64)
            return nullptr;
        controller = Resolve<RuntimeAnimatorController>(static_cast<AnimatorOverrideController*>(controller)->GetAnimatorController());
    }
    return controller;
}
