/*
 * Creates, fills and destroys the records an animator evaluates with, each to be freed through the
 * allocator that made it. The workspace holds things of two lifetimes: its poses are made with it
 * from the avatar, while motion, values and mask belong to one value layout and come and go with
 * FillAvatarWorkspace and ClearAvatarWorkspace. An avatar constant made here points at the
 * caller's blobs, which must outlive it, and owns only its index arrays. Controller input and the
 * first-evaluation flag are handled at the end.
 */
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"

#include <new>

#include "Runtime/AnimationEvaluation/BlobMemory.h"

namespace orvane::animation
{
namespace
{
template <class T>
T* NewRecord(memory::Allocator& allocator)
{
    // The empty braces apply the default member values, so pointers not filled later stay null for
    // the destroyers to test. alignof passes on the 16-byte alignment that AvatarMemory and
    // AvatarConstant ask for.
    return new (allocator.Allocate(sizeof(T), alignof(T))) T{};
}

template <class T>
void FreeRecord(T* record, memory::Allocator& allocator)
{
    if (record == nullptr)
        return;
    // The object was built by placement new in the allocator's memory, so its destructor is called
    // by hand and the memory goes back to that allocator rather than through delete.
    record->~T();
    allocator.Deallocate(record);
}
}  // namespace

AvatarInput* CreateAvatarInput(memory::Allocator& allocator)
{
    return NewRecord<AvatarInput>(allocator);
}

AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator)
{
    return NewRecord<AvatarMemory>(allocator);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, bool humanOnly, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = NewRecord<AvatarWorkspace>(allocator);
    const skeleton::Skeleton* skeleton = avatar.m_AvatarSkeleton.IsNull() ? nullptr : avatar.m_AvatarSkeleton.Get();
    const bool human = HasHuman(avatar);
    // For an avatar without a human, humanOnly leaves both poses null; for a humanoid one it gives
    // skeletonPose and leaves skeletonScratch null.
    if (skeleton != nullptr && skeleton->m_Count > 0 && (!humanOnly || human))
    {
        workspace->skeletonPose = skeleton::AllocXformPose(*skeleton, allocator);
        if (!humanOnly)
            workspace->skeletonScratch = skeleton::AllocXformPose(*skeleton, allocator);
    }
    // The loop variable is a reference to the array's pointer, so the assignment lands in the
    // workspace and not in a copy.
    if (human)
        for (human::HumanPose*& pose : workspace->humanPoses)
            pose = NewRecord<human::HumanPose>(allocator);
    return workspace;
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AvatarOutput* output = NewRecord<AvatarOutput>(allocator);
    const human::Human* human = avatar.m_Human.IsNull() ? nullptr : avatar.m_Human.Get();
    // Besides a human with nodes this asks for an avatar skeleton. Otherwise the three poses stay
    // null, which DestroyAvatarOutput skips.
    if (!avatar.m_AvatarSkeleton.IsNull() && human != nullptr && !human->m_Skeleton.IsNull() && human->m_Skeleton->m_Count > 0)
        for (skeleton::SkeletonPose*& pose : output->skeletonPoses)
            pose = skeleton::AllocXformPose(*human->m_Skeleton, allocator);
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    for (skeleton::SkeletonPose* pose : output->skeletonPoses)
        if (pose != nullptr)
            skeleton::FreeXformPose(pose, allocator);
    FreeRecord(output, allocator);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    FreeRecord(input, allocator);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    FreeRecord(memory, allocator);
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    ClearAvatarWorkspace(*workspace, allocator);
    for (skeleton::SkeletonPose* pose : {workspace->skeletonPose, workspace->skeletonScratch})
        if (pose != nullptr)
            skeleton::FreeXformPose(pose, allocator);
    for (human::HumanPose* pose : workspace->humanPoses)
        FreeRecord(pose, allocator);
    // The record goes last because the steps above still read their pointers from it.
    FreeRecord(workspace, allocator);
}

// Call this on a new or cleared workspace: the pointers are overwritten without freeing what they
// held, and without withMotion the motion pointer is not touched.
void FillAvatarWorkspace(AvatarWorkspace& workspace, bool withMotion, const ValueArrayConstant& valueConstant,
                         memory::Allocator& allocator)
{
    if (withMotion)
    {
        workspace.motion = NewRecord<MotionOutput>(allocator);
        ResetMotionOutput(*workspace.motion);
    }
    workspace.values = CreateValueArray(valueConstant, allocator);
    workspace.mask = CreateValueArrayMask(valueConstant, allocator);
}

void ClearAvatarWorkspace(AvatarWorkspace& workspace, memory::Allocator& allocator)
{
    FreeRecord(workspace.motion, allocator);
    DestroyValueArray(workspace.values, allocator);
    DestroyValueArrayMask(workspace.mask, allocator);
    // The nulls matter because DestroyAvatarWorkspace clears again: a workspace the caller has
    // already cleared must not free the same blocks twice.
    workspace.motion = nullptr;
    workspace.values = nullptr;
    workspace.mask = nullptr;
}

namespace
{
template <class T>
void SetOrNull(OffsetPtr<T>& field, const T* target)
{
    // A null target leaves the field at its default. The cast is needed because the field's type
    // is not const; the target is still the caller's, and nothing here writes to it.
    if (target != nullptr)
        field.Set(const_cast<T*>(target));
}

int32_t* NewIndexArray(uint32_t count, memory::Allocator& allocator)
{
    // Null stands for an empty map, and the callers below then store a count of 0 with it.
    if (count == 0)
        return nullptr;
    return static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * count, alignof(int32_t)));
}
}  // namespace

AvatarConstant* CreateAvatarConstant(const skeleton::Skeleton* avatarSkeleton, const skeleton::SkeletonPose* avatarSkeletonPose,
                                     const skeleton::SkeletonPose* defaultPose, const human::Human* human,
                                     const skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const math::xform& rootMotionBoneX, memory::Allocator& allocator)
{
    AvatarConstant* constant = NewRecord<AvatarConstant>(allocator);
    SetOrNull(constant->m_AvatarSkeleton, avatarSkeleton);
    SetOrNull(constant->m_AvatarSkeletonPose, avatarSkeletonPose);
    SetOrNull(constant->m_DefaultPose, defaultPose);
    SetOrNull(constant->m_Human, human);
    SetOrNull(constant->m_RootMotionSkeleton, rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    // A human takes precedence over root motion: given one, no root-motion map is made even if a
    // bone is set. A human without a skeleton gets no map of either kind.
    if (human != nullptr && avatarSkeleton != nullptr && !human->m_Skeleton.IsNull())
    {
        const skeleton::Skeleton& humanSkeleton = *human->m_Skeleton;
        int32_t* map = NewIndexArray(humanSkeleton.m_Count, allocator);
        int32_t* reverse = NewIndexArray(avatarSkeleton->m_Count, allocator);
        if (map != nullptr)
            skeleton::MapSkeletonNodeIndices(map, humanSkeleton, *avatarSkeleton);
        // The reverse map is derived from the forward one, so it can only be filled after it.
        if (reverse != nullptr && map != nullptr)
            skeleton::InvertNodeIndexMap(reverse, map, humanSkeleton, *avatarSkeleton);
        constant->m_HumanSkeletonIndexCount = map != nullptr ? humanSkeleton.m_Count : 0;
        SetOrNull(constant->m_HumanSkeletonIndexArray, static_cast<const int32_t*>(map));
        // If the human skeleton has no nodes, map is null and reverse stays unfilled, so its count
        // is 0 and no reader goes into it. The pointer is stored all the same, so that
        // DestroyAvatarConstant can free the array.
        constant->m_HumanSkeletonReverseIndexCount = reverse != nullptr && map != nullptr ? avatarSkeleton->m_Count : 0;
        SetOrNull(constant->m_HumanSkeletonReverseIndexArray, static_cast<const int32_t*>(reverse));
    }
    else if (human == nullptr && rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr && avatarSkeleton != nullptr)
    {
        int32_t* map = NewIndexArray(rootMotionSkeleton->m_Count, allocator);
        if (map != nullptr)
            skeleton::MapSkeletonNodeIndices(map, *rootMotionSkeleton, *avatarSkeleton);
        constant->m_RootMotionSkeletonIndexCount = map != nullptr ? rootMotionSkeleton->m_Count : 0;
        SetOrNull(constant->m_RootMotionSkeletonIndexArray, static_cast<const int32_t*>(map));
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // Each array is freed as an allocation of its own, so the constant must come from
    // CreateAvatarConstant and not from a loaded blob.
    for (OffsetPtr<int32_t>* array :
         {&constant->m_HumanSkeletonIndexArray, &constant->m_HumanSkeletonReverseIndexArray, &constant->m_RootMotionSkeletonIndexArray})
        if (!array->IsNull())
            allocator.Deallocate(array->Get());
    FreeRecord(constant, allocator);
}

ControllerInput* CreateControllerInput(uint32_t layerCount, memory::Allocator& allocator)
{
    ControllerInput* input = NewRecord<ControllerInput>(allocator);
    // Without layers the defaults already say so: layerCount 0 and a null gotoStates.
    if (layerCount == 0)
        return input;
    input->gotoStates = static_cast<GotoStateRequest*>(allocator.Allocate(sizeof(GotoStateRequest) * layerCount, alignof(GotoStateRequest)));
    // The array is raw memory, so each request is constructed in place; its state 0 means that no
    // jump is asked for.
    for (uint32_t i = 0; i < layerCount; ++i)
        new (input->gotoStates + i) GotoStateRequest{};
    input->layerCount = layerCount;
    return input;
}

void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    // The requests hold only numbers and a bool, so their memory can go back without running
    // destructors.
    if (input->gotoStates != nullptr)
        allocator.Deallocate(input->gotoStates);
    FreeRecord(input, allocator);
}

void UpdateFirstEval(AvatarMemory& memory, float deltaTime)
{
    // Once cleared, the flag cannot come back through this function: delta times 0, 0, 0.02, 0
    // give true, true, false, false.
    memory.m_FirstEval = memory.m_FirstEval && deltaTime == 0.0f;
}
}  // namespace orvane::animation
