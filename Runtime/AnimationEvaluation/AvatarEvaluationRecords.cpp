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
    return new (allocator.Allocate(sizeof(T), alignof(T))) T{};
}

template <class T>
void FreeRecord(T* record, memory::Allocator& allocator)
{
    if (record == nullptr)
        return;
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

AvatarWorkspace* CreateAvatarWorkspace(memory::Allocator& allocator)
{
    return NewRecord<AvatarWorkspace>(allocator);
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
    FreeRecord(workspace, allocator);
}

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
    workspace = AvatarWorkspace{};
}

void UpdateFirstEval(AvatarMemory& memory, float deltaTime)
{
    memory.m_FirstEval = memory.m_FirstEval && deltaTime == 0.0f;
}
}  // namespace orvane::animation
