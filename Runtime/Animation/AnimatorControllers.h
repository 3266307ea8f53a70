#pragma once
// The controllers an animator plays.
//
// RuntimeAnimatorController (class 93, abstract): one set of queries for every controller (the
// controller constant, its clips and their binding set, names of hashes, state machine
// behaviours) and the users (animators, controller playables, override controllers, by instance
// id, each once) told "OnDidModifyAnimatorController" when the controller changes or goes away.
// It follows the clips of GetDependencyClips as their user (RefreshClipDependencies), so a clip's
// "OnDidModifyMotion" / "OnDidDeleteMotion" reaches it.
//
// AnimatorController (class 91, version 5): the compiled controller constant in the asset's own
// chained allocator, the string table "m_TOS" (ascending unsigned ids; a stored id given twice
// keeps its first string), the clips the constant's leaves index, the state machine behaviours
// and the ranges saying which behaviours belong to which state. On awake it builds its clips'
// binding set once. Stored behaviour ranges are checked at load: a range past the index list, an
// index past the behaviour list, a layer outside the constant or a state id the layer's machine
// does not hold drops the range (one error naming the controller).
//
// AnimatorOverrideController (class 221): wraps a base controller, forwards the structural
// queries to it and answers the clip queries with the base's clips in which the clips of its
// override table are replaced (the first entry of an original wins; an override that does not
// resolve falls back to the original). Its binding set is built lazily from the effective clips.
// An override controller never takes another as its base ("Cannot nest ...").
#include <map>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

struct MessageIdentifier;
struct AnimationSetBindings;
class AnimationClip;
class MonoBehaviour;

namespace orvane::animation
{
struct ControllerConstant;
}

// Which behaviours of "m_StateMachineBehaviours" belong to a state (or a selector) of a layer.
struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;
    static const char* GetTypeString() { return "StateKey"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
    bool operator<(const StateKey& other) const
    {
        return m_StateID != other.m_StateID ? m_StateID < other.m_StateID : m_LayerIndex < other.m_LayerIndex;
    }
    bool operator==(const StateKey&) const = default;
};

struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;
    static const char* GetTypeString() { return "StateRange"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

struct StateMachineBehaviourVectorDescription
{
    struct Entry
    {
        StateKey first;
        StateRange second;
    };
    // Sorted by state id (unsigned) then layer; the reader keeps the stored order.
    dynamic_array<Entry> m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices;

    // The run of a state of a layer, or null.
    const StateRange* Find(uint32_t stateID, int32_t layerIndex) const;

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;
    // The override when it resolves to an existing object, else the original.
    int32_t GetEffectiveClip() const;
    static const char* GetTypeString() { return "AnimationClipOverride"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

class RuntimeAnimatorController : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode);

    // The class is registered abstract: these neutral answers are never a real controller's.
    virtual const orvane::animation::ControllerConstant* GetControllerConstant() { return nullptr; }
    virtual AnimationSetBindings* GetClipBindingSet() { return nullptr; }
    // Clip instance ids in the order the constant's clip indexes refer to.
    virtual dynamic_array<int32_t> GetAnimationClips() { return dynamic_array<int32_t>(GetMemoryLabel()); }
    virtual core::string GetStringFromHash(uint32_t) { return core::string(); }
    virtual const dynamic_array<PPtr<MonoBehaviour>>* GetStateMachineBehaviours() { return nullptr; }
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourRanges() { return nullptr; }
    virtual bool IsMultiThreadedStateMachine() { return false; }
    virtual const dynamic_array<AnimationClipOverride>* GetClipOverrides() { return nullptr; }
    // Follows exactly the clips of GetDependencyClips that resolve.
    void RefreshClipDependencies();
    virtual dynamic_array<int32_t> GetDependencyClips() { return GetAnimationClips(); }

    void AddUser(Object& user);
    void RemoveUser(Object& user);
    size_t GetUserCount() const { return m_Users.size(); }
    const dynamic_array<int32_t>& GetFollowedClips() const { return m_FollowedClips; }
    void NotifyUsers(const MessageIdentifier& message);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // Tells the users "OnDidModifyAnimatorController", then forgets users and followed clips.
    void MainThreadCleanup() override;

private:
    void UnfollowClips();

    dynamic_array<int32_t> m_Users;
    dynamic_array<int32_t> m_FollowedClips;
};

class AnimatorController : public RuntimeAnimatorController
{
    VEXRA_DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
public:
    AnimatorController(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();
    ~AnimatorController() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    bool HasPersistentData() const override { return true; }

    const orvane::animation::ControllerConstant* GetControllerConstant() override { return m_Controller; }
    AnimationSetBindings* GetClipBindingSet() override { return m_BindingSet; }
    dynamic_array<int32_t> GetAnimationClips() override;
    core::string GetStringFromHash(uint32_t id) override;
    const dynamic_array<PPtr<MonoBehaviour>>* GetStateMachineBehaviours() override { return &m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourRanges() override { return &m_Description; }
    bool IsMultiThreadedStateMachine() override { return m_MultiThreadedStateMachine; }

    // Writers and fixtures: a constant carved from GetAllocator(), with its blob's byte size.
    void SetControllerConstant(orvane::animation::ControllerConstant* constant, uint32_t size);
    orvane::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    std::map<uint32_t, core::string>& GetStringTable() { return m_TOS; }
    void SetMultiThreadedStateMachine(bool multiThreaded) { m_MultiThreadedStateMachine = multiThreaded; }
    dynamic_array<PPtr<AnimationClip>>& GetClipList() { return m_AnimationClips; }
    dynamic_array<PPtr<MonoBehaviour>>& GetBehaviourList() { return m_StateMachineBehaviours; }
    StateMachineBehaviourVectorDescription& GetDescription() { return m_Description; }
    // Drops the behaviour ranges that do not fit the behaviour list or the constant's states
    // (one error naming the controller); loads run it.
    void CheckBehaviourRanges();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void BuildBindingSet();

    orvane::memory::ChainedAllocator m_Allocator;
    dynamic_array<PPtr<AnimationClip>> m_AnimationClips;
    orvane::animation::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    AnimationSetBindings* m_BindingSet = nullptr;
    std::map<uint32_t, core::string> m_TOS;
    bool m_MultiThreadedStateMachine = true;
    StateMachineBehaviourVectorDescription m_Description;
    dynamic_array<PPtr<MonoBehaviour>> m_StateMachineBehaviours;
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    VEXRA_DECLARE_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
public:
    AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();
    ~AnimatorOverrideController() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    bool HasPersistentData() const override { return true; }

    const orvane::animation::ControllerConstant* GetControllerConstant() override;
    // Built on demand; may stay null.
    AnimationSetBindings* GetClipBindingSet() override;
    dynamic_array<int32_t> GetAnimationClips() override { return GetEffectiveClips(); }
    core::string GetStringFromHash(uint32_t id) override;
    const dynamic_array<PPtr<MonoBehaviour>>* GetStateMachineBehaviours() override;
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourRanges() override;
    bool IsMultiThreadedStateMachine() override;
    const dynamic_array<AnimationClipOverride>* GetClipOverrides() override { return &m_Clips; }
    dynamic_array<int32_t> GetDependencyClips() override;

    int32_t GetAnimatorController() const { return m_Controller.GetInstanceID(); }
    // Refuses an override controller as base ("Cannot nest ..."), else takes the base, clears the
    // caches and tells the users.
    void SetAnimatorController(int32_t controllerInstanceID);

    // The base's clips sorted, each once.
    const dynamic_array<int32_t>& GetOriginalClips();
    // The base's clips in their order with the overrides applied.
    const dynamic_array<int32_t>& GetEffectiveClips();
    int32_t GetClipByName(const core::string& name, bool effective);
    int32_t FindOriginalClipByName(const core::string& name);
    bool HasOriginalClip(int32_t clipID);
    // notify true clears the caches; "OnDidModifyOverrideClip" is sent either way.
    void SetOverride(int32_t originalClipID, int32_t overrideClipID, bool notify);
    void SetClip(int32_t originalClipID, int32_t overrideClipID, bool notify);
    void SetClipByName(const core::string& name, int32_t overrideClipID, bool notify);
    dynamic_array<AnimationClipOverride>& GetOverrideTable() { return m_Clips; }

    virtual void BuildBindingSet();
    virtual void ClearCaches();
    // Cleared caches, then "OnDidModifyAnimatorController" to the users.
    void ClearCachesAndNotify();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    RuntimeAnimatorController* GetBase() const;
    void LeaveBase();
    void JoinBase();

    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimationClipOverride> m_Clips;
    AnimationSetBindings* m_BindingSet = nullptr;
    orvane::memory::OrvaneAllocator m_Allocator;
    int32_t m_JoinedBase = 0;
    dynamic_array<int32_t> m_OriginalClips;
    dynamic_array<int32_t> m_EffectiveClips;
};

// The controller that carries a state machine: an override controller's base, followed through
// nested override controllers; null stays null.
RuntimeAnimatorController* ResolveUnderlyingController(RuntimeAnimatorController* controller);
