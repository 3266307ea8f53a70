/*
 * Keeps past evaluation states of an animator as self-contained copies and hands them back by
 * time. RecordFrame makes its copies first and only then moves the cursor, start and stop indexes,
 * which Next advances for the ring and the appended list alike. PlaybackFrame walks from start to
 * stop and leaves the cursor on the frame it picks. SetCapacity has to run before the first
 * record, and FreeFrame returns copies to the allocator they came from.
 */
#include "Runtime/Animation/AvatarPlayback.h"

#include <cstring>
#include <new>

#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Serialize/SerializationConstants.h"

// Named one by one: a file-wide using of the evaluation namespace would reach the headers the later
// files of a batch include (the playables' own mask record shares a name with one of it).
using orvane::animation::AvatarMemory;
using orvane::animation::ControllerMemory;
using orvane::animation::StateMachineMemory;

ControllerMemory* CopyControllerMemory(const ControllerMemory& memory, orvane::memory::Allocator& allocator, uint64_t& size)
{
    // Flattened into a temporary buffer first, because the size of the block is known only once
    // the blob is written.
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    BlobWriter writer(bytes, kNoTransferOptions, kRunningBuildTarget);
    WriteControllerMemoryBlob(writer, bytes, memory);
    void* block = bytes.empty() ? nullptr : allocator.Allocate(bytes.size(), 16);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    size = bytes.size();
    return static_cast<ControllerMemory*>(block);
}

AvatarMemory* CopyAvatarMemory(const AvatarMemory& memory, orvane::memory::Allocator& allocator)
{
    void* block = allocator.Allocate(sizeof(AvatarMemory), alignof(AvatarMemory));
    return block != nullptr ? new (block) AvatarMemory(memory) : nullptr;
}

AvatarPlayback::AvatarPlayback(MemoryLabel label) : m_OwnAllocator(label), m_Allocator(&m_OwnAllocator) {}

AvatarPlayback::AvatarPlayback(orvane::memory::Allocator& allocator) : m_OwnAllocator(MemLabel::Animation), m_Allocator(&allocator) {}

AvatarPlayback::~AvatarPlayback()
{
    // Members are destroyed after this body, so m_OwnAllocator is still alive when the blocks go
    // back to it.
    Clear();
}

void AvatarPlayback::SetCapacity(int32_t capacity)
{
    Clear();
    m_Capacity = capacity;
}

void AvatarPlayback::FreeFrame(RecordedFrame& frame)
{
    if (frame.avatar != nullptr)
        m_Allocator->Deallocate(frame.avatar);
    if (frame.controller != nullptr)
        m_Allocator->Deallocate(frame.controller);
    // Nulling the slot keeps a later FreeFrame on it from releasing the same blocks twice.
    frame = RecordedFrame{};
}

void AvatarPlayback::Clear()
{
    for (RecordedFrame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    m_Start = m_Stop = m_Cursor = -1;
}

int32_t AvatarPlayback::Next(int32_t index) const
{
    // With capacity 3, index 2 is followed by 0; without a ring it is followed by 3. From -1 both
    // forms give 0, so the first frame lands in slot 0.
    return m_Capacity >= 1 ? (index + 1) % m_Capacity : index + 1;
}

bool AvatarPlayback::RecordFrame(const AvatarMemory& avatar, const ControllerMemory* controller, float deltaTime)
{
    if (m_Capacity == -1)
    {
        WarningString(kRecordFrameAllocationFailed);
        return false;
    }
    RecordedFrame frame;
    // The first frame is at 0 whatever its deltaTime; with steps of 0.02 the next two get 0.02 and
    // 0.04.
    frame.time = m_Start == -1 ? 0.0f : m_Frames[static_cast<size_t>(m_Cursor)].time + deltaTime;
    frame.avatar = CopyAvatarMemory(avatar, *m_Allocator);
    uint64_t size = 0;
    if (controller != nullptr && frame.avatar != nullptr)
        frame.controller = CopyControllerMemory(*controller, *m_Allocator, size);
    if (frame.avatar == nullptr || (controller != nullptr && frame.controller == nullptr))
    {
        // The ring is left as it was: the frames kept are still a run without a gap.
        FreeFrame(frame);
        WarningString(kRecordFrameAllocationFailed);
        m_Capacity = -1;
        return false;
    }
    if (m_Capacity >= 1 && m_Frames.empty())
        m_Frames.resize(static_cast<size_t>(m_Capacity));
    m_Cursor = Next(m_Cursor);
    // With capacity 3, three records leave start at 0 and the cursor at 2. The fourth wraps the
    // cursor onto start, so start moves to 1, now the oldest frame.
    if (m_Start == -1 || m_Start == m_Cursor)
        m_Start = Next(m_Start);
    m_Stop = m_Cursor;
    if (m_Capacity <= 0)
        m_Frames.push_back(frame);
    else
    {
        FreeFrame(m_Frames[static_cast<size_t>(m_Cursor)]);
        m_Frames[static_cast<size_t>(m_Cursor)] = frame;
    }
    return true;
}

float AvatarPlayback::PlaybackFrame(float t, AvatarMemory*& avatar, ControllerMemory*& controller)
{
    if (m_Start == -1)
        return 0.0f;
    int32_t selected = m_Stop;
    // With frame times 0, 0.02 and 0.04, t = 0.03 stops at the third frame and takes the second.
    // At the first step previous equals start, so a t before every frame gives the oldest.
    for (int32_t index = m_Start, previous = m_Start;; previous = index, index = Next(index))
    {
        if (m_Frames[static_cast<size_t>(index)].time > t)
        {
            selected = previous;
            break;
        }
        if (index == m_Stop)
            break;
    }
    m_Cursor = selected;
    RecordedFrame& frame = m_Frames[static_cast<size_t>(selected)];
    avatar = frame.avatar;
    controller = frame.controller;
    if (frame.controller != nullptr)
        for (uint32_t i = 0; i < frame.controller->m_StateMachineCount; ++i)
            frame.controller->m_StateMachineMemory[i]->m_ResetPlayableGraph = true;
    return frame.time;
}

float AvatarPlayback::GetCursorTime() const
{
    return m_Cursor == -1 ? -1.0f : m_Frames[static_cast<size_t>(m_Cursor)].time;
}

float AvatarPlayback::GetStopTime() const
{
    return m_Cursor == -1 ? -1.0f : m_Frames[static_cast<size_t>(m_Stop)].time;
}
