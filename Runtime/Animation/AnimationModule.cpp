/*
 * Wires the animation module into the engine and ticks the linked legacy Animation components.
 * InitializeAnimationModule creates two intrusive lists, frame and fixed, and then publishes hooks
 * through which components link and unlink themselves. The stage functions ask the installed
 * playing query and pass control to UpdateAnimationList, which picks a list by the time manager's
 * state and updates its components. The pointer to the lists doubles as the initialized flag, so
 * initialization and cleanup each do nothing when repeated. Separately, a table of managed classes
 * is built on demand and used to flag script caches as they are created.
 */
#include "Runtime/Animation/AnimationModule.h"

#include <cstddef>

#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/OrvaneAnimation.h"
#include "Runtime/Animation/StateMachineBehaviourMessages.h"

#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationCurveBinding.h"
#include "Runtime/LegacyAnimation/AnimationScriptFieldBinding.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/LegacyAnimation/AnimationStateNetworkProvider.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingClassTable.h"
#include "Runtime/Serialize/FieldNameConversion.h"

namespace
{
using Node = Animation::UpdateListNode;

// Two circular lists with sentinel heads.
struct AnimationUpdateLists
{
    Node frame;
    Node fixed;
    AnimationUpdateLists()
    {
        // An empty list is a head pointing at itself, which lets insertion and removal work
        // without null checks at the ends. The heads hold their own addresses, so this struct must
        // stay where it was allocated.
        frame.previous = frame.next = &frame;
        fixed.previous = fixed.next = &fixed;
    }
};

// Null until initialization and again after cleanup; the functions that use the lists test it
// first.
constinit AnimationUpdateLists* gLists = nullptr;
constinit AnimationStateNetworkProvider* gProvider = nullptr;
using FramePlayingQuery = bool (*)();
constinit FramePlayingQuery gFramePlaying = nullptr;
constinit FramePlayingQuery gPlayerPlaying = nullptr;
constinit void* gManagedClassTable = nullptr;

// The node must be unlinked already: its old neighbours are not repaired here, so inserting a
// linked node would corrupt the list it was in.
void InsertFront(Node& head, Node& node)
{
    node.previous = &head;
    node.next = head.next;
    head.next->previous = &node;
    head.next = &node;
}

void Unlink(Node& node)
{
    // A null next marks a node that is in no list, so unlinking twice does nothing.
    if (node.next == nullptr)
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = nullptr;
}

// Moves the component to the front of the chosen list. Unlinking first keeps it in at most one
// list, so calling this again with the other flag switches lists. Without the lists the call has
// no effect.
void LinkAnimation(Animation& animation, bool fixed)
{
    if (gLists == nullptr)
        return;
    Node& node = animation.GetUpdateNode();
    Unlink(node);
    InsertFront(fixed ? gLists->fixed : gLists->frame, node);
}

void UnlinkAnimation(Animation& animation)
{
    Unlink(animation.GetUpdateNode());
}

bool IsAnimationLinked(const Animation& animation)
{
    // The cast is needed only because GetUpdateNode is not const; the node is just read.
    return const_cast<Animation&>(animation).GetUpdateNode().next != nullptr;
}

bool IsFramePlaying()
{
    return gFramePlaying != nullptr && gFramePlaying();
}

// Falls back to the frame query when no player query is installed; with neither installed the
// answer is false.
bool IsPlayerPlaying()
{
    return gPlayerPlaying != nullptr ? gPlayerPlaying() : IsFramePlaying();
}

constexpr AnimationModuleHooks kHooks = {&LinkAnimation, &UnlinkAnimation, &IsAnimationLinked, &IsPlayerPlaying};

constexpr const char* kEngineNamespace = "VexraEngine";
constexpr const char* kDirectorNamespace = "VexraEngine.Experimental.Director";
// The offset tells where in AnimationManagedClassTable the class of that row belongs, so row order
// need not follow member order.
#define ROW(kind, ns, name, member) {kind, ns, name, nullptr, offsetof(AnimationManagedClassTable, member)}
constexpr ScriptingClassTableRow kManagedClassRows[] = {
    ROW(kRequiredClass, kEngineNamespace, "AnimationEvent", animationEvent),
    ROW(kOptionalClass, kEngineNamespace, "AnimationState", animationState),
    ROW(kOptionalClass, kEngineNamespace, "Animator", animator),
    ROW(kOptionalClass, kEngineNamespace, "AnimatorClipInfo", animatorClipInfo),
    ROW(kOptionalClass, kEngineNamespace, "AnimatorControllerParameter", animatorControllerParameter),
    ROW(kRequiredClass, kEngineNamespace, "AnimatorStateInfo", animatorStateInfo),
    ROW(kRequiredClass, kEngineNamespace, "AnimatorTransitionInfo", animatorTransitionInfo),
    ROW(kRequiredClass, kDirectorNamespace, "AnimationClipPlayable", animationClipPlayable),
    ROW(kRequiredClass, kDirectorNamespace, "AnimationLayerMixerPlayable", animationLayerMixerPlayable),
    ROW(kRequiredClass, kDirectorNamespace, "AnimationMixerPlayable", animationMixerPlayable),
    ROW(kRequiredClass, kDirectorNamespace, "AnimationOffsetPlayable", animationOffsetPlayable),
    ROW(kRequiredClass, kDirectorNamespace, "AnimationPlayable", animationPlayable),
    ROW(kRequiredClass, kDirectorNamespace, "AnimatorControllerPlayable", animatorControllerPlayable),
    ROW(kRequiredClass, kEngineNamespace, "HumanBone", humanBone),
    ROW(kRequiredClass, kEngineNamespace, "SharedBetweenAnimatorsAttribute", sharedBetweenAnimatorsAttribute),
    ROW(kRequiredClass, kEngineNamespace, "SkeletonBone", skeletonBone),
    ROW(kRequiredClass, kEngineNamespace, "StateMachineBehaviour", stateMachineBehaviour),
};
#undef ROW
// Adding a pointer member without a row, or a row without a member, stops the build. It compares
// counts only: two rows naming the same member would still pass.
static_assert(std::size(kManagedClassRows) == sizeof(AnimationManagedClassTable) / sizeof(void*), "one row each");

void RebuildManagedClassTable()
{
    ClearAnimationManagedClassTable();
    BuildAnimationManagedClassTable();
}
}  // namespace

void InitializeAnimationModule()
{
    if (gLists != nullptr)
        return;
    AnimationClip::SetClipChangedHook(&AnimationState::OnClipChanged);
    // The lists must exist before the hooks are published, since LinkAnimation drops a component
    // silently while gLists is null.
    gLists = VEXRA_NEW(AnimationUpdateLists, MemLabel::Animation)();
    SetAnimationModuleHooks(&kHooks);
    SetAnimationGenericCurveBinder(&BindAnimatedComponentCurve);
    GetGlobalCallbackArrays().spare01.Register(&ClearScriptFieldTables);
    gProvider = VEXRA_NEW(AnimationStateNetworkProvider, MemLabel::Animation)();
    SetIAnimationStateNetworkProvider(gProvider);
    RegisterAnimationFieldRenames();
    RegisterStateMachineBehaviourMessages();
    GetGlobalCallbackArrays().scriptCacheBuilt.Register(&OnScriptCacheCreated);
    AnimationPlayableOutput::SetPlayingQuery(&IsPlayerPlaying);
    SetIAnimation(&GetOrvaneAnimation());
    SetAnimatorSkinningJob(&AnimatorSkinningJob);
}

void CleanupAnimationModule()
{
    if (gLists == nullptr)
        return;
    // Cleared only while this module's own job is still installed, so a replacement set by someone
    // else survives; the IAnimation pointer below is treated the same way.
    if (GetAnimatorSkinningJob() == &AnimatorSkinningJob)
        SetAnimatorSkinningJob(nullptr);
    if (GetIAnimation() == &GetOrvaneAnimation())
        SetIAnimation(nullptr);
    GetGlobalCallbackArrays().scriptCacheBuilt.Unregister(&OnScriptCacheCreated);
    AnimationPlayableOutput::SetPlayingQuery(nullptr);
    AnimationClip::SetClipChangedHook(nullptr);
    // Components may outlive the lists. Unlinking resets their nodes to null, so a later unlink
    // returns early instead of writing through pointers to the deleted heads.
    for (Node* head : {&gLists->frame, &gLists->fixed})
        while (head->next != head)
            Unlink(*head->next);
    SetAnimationModuleHooks(nullptr);
    SetAnimationGenericCurveBinder(nullptr);
    GetGlobalCallbackArrays().spare01.Unregister(&ClearScriptFieldTables);
    ClearScriptFieldTables();
    ClearAnimationTypeTreeCache();
    VEXRA_DELETE(gLists, MemLabel::Animation);
    gLists = nullptr;
    // The provider is withdrawn before it is deleted, so the global pointer does not dangle.
    SetIAnimationStateNetworkProvider(nullptr);
    UnregisterStateMachineBehaviourMessages();
    VEXRA_DELETE(gProvider, MemLabel::Animation);
    gProvider = nullptr;
}

bool IsAnimationModuleInitialized()
{
    return gLists != nullptr;
}

void SetAnimationStageQueries(bool (*framePlaying)(), bool (*playerPlaying)())
{
    gFramePlaying = framePlaying;
    gPlayerPlaying = playerPlaying;
}

void AnimationFrameStage()
{
    if (IsFramePlaying())
        UpdateAnimationList();
}

// Same body as the frame stage: the fixed list is chosen inside UpdateAnimationList by
// IsInsideFixedStep, so this must run while the time manager is in a fixed step, or the frame list
// is updated instead.
void AnimationFixedStage()
{
    if (IsFramePlaying())
        UpdateAnimationList();
}

// Updates every component in the list as it stood at the start, unless an earlier update unlinks
// or relinks it. Without a time manager it uses time 0 and the frame list.
void UpdateAnimationList()
{
    if (gLists == nullptr)
        return;
    TimeManager* timeManager = GetTimeManagerIfExists();
    const double time = timeManager != nullptr ? timeManager->GetCurTime() : 0.0;
    Node& head = timeManager != nullptr && timeManager->IsInsideFixedStep() ? gLists->fixed : gLists->frame;
    // The splice below needs at least one node; with an empty list the local head would point back
    // at this head and the loop would take it for a component.
    if (head.next == &head)
        return;
    // Detach the whole list onto a local head.
    Node local;
    // Working from a detached list lets an update link, unlink or destroy components freely: a
    // removed one just leaves the local list, and one linked meanwhile goes to the real list and
    // waits for the next pass.
    local.next = head.next;
    local.previous = head.previous;
    local.next->previous = &local;
    local.previous->next = &local;
    head.next = head.previous = &head;
    // Taking from the tail while inserting at the front keeps the order. With A, B, C in the list,
    // C is updated first, then B, then A, and the list ends as A, B, C again.
    while (local.previous != &local)
    {
        Node& node = *local.previous;
        Animation& animation = *node.owner;
        Unlink(node);
        // Relinked before the update, because the update may unlink or destroy the component; the
        // node is not touched afterwards.
        InsertFront(head, node);
        animation.UpdateAnimation(time);
    }
}

// Walks the whole list, so the cost grows with its length. During an update pass, components still
// waiting on the local list are not counted.
int32_t CountLinkedAnimations(bool fixed)
{
    if (gLists == nullptr)
        return 0;
    const Node& head = fixed ? gLists->fixed : gLists->frame;
    int32_t count = 0;
    for (const Node* n = head.next; n != &head; n = n->next)
        ++count;
    return count;
}

void RegisterAnimationFieldRenames()
{
    RegisterFieldNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    RegisterFieldNameConversion("StateConstant", "m_ID", "m_PathID");
    RegisterFieldNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

void BuildAnimationManagedClassTable()
{
    GetOrBuildScriptingClassTable(gManagedClassTable, sizeof(AnimationManagedClassTable), kManagedClassRows,
                                  std::size(kManagedClassRows), &RebuildManagedClassTable,
                                  &ClearAnimationManagedClassTable);
}

// Builds on request, so callers need no earlier build call; the reference should not be kept
// across ClearAnimationManagedClassTable, which releases the table.
const AnimationManagedClassTable& GetAnimationManagedClassTable()
{
    BuildAnimationManagedClassTable();
    return *static_cast<const AnimationManagedClassTable*>(gManagedClassTable);
}

void ClearAnimationManagedClassTable()
{
    ReleaseScriptingClassTable(gManagedClassTable);
}

// Stores the two class checks in the cache as 0 or 1. A cache without a class is left as it is,
// and so is a flag whose managed class was not found.
void OnScriptCacheCreated(ScriptCache& cache)
{
    if (cache.klass == nullptr)
        return;
    const AnimationManagedClassTable& table = GetAnimationManagedClassTable();
    if (table.stateMachineBehaviour != nullptr)
        cache.isStateMachineBehaviour =
            ScriptingClass::IsSubclassOf(cache.klass, table.stateMachineBehaviour) ? 1 : 0;
    if (table.sharedBetweenAnimatorsAttribute != nullptr)
        cache.isSharedBetweenAnimators =
            ScriptingClass::HasAttribute(cache.klass, table.sharedBetweenAnimatorsAttribute) ? 1 : 0;
}
