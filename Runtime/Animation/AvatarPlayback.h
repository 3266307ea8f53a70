#pragma once
// An animator's recording of its evaluation state: per frame a compact copy of the avatar memory
// and, with a controller, of the controller memory, with the frame's time (seconds since the first
// recorded frame). With a positive capacity the frames form a ring of that many slots (the newest
// overwrites the oldest); with 0 or less they are appended; -1 (as constructed) means no storage
// was set up and a record is refused with a warning.
//
//     AvatarPlayback playback(MemLabel::Animation);
//     playback.SetCapacity(300);               // clears old frames
//     playback.RecordFrame(avatar, controller, dt);
//     float t = playback.PlaybackFrame(time, avatarOut, controllerOut);
//
// Copies are single blocks of the playback's allocator (offset pointers only, usable in place),
// valid until their slot is overwritten or the playback is cleared. A frame whose copies cannot be
// allocated is not recorded: RecordFrame warns and answers false, and the recorder stops. Main
// thread only.
#include <cstdint>
#include <vector>

#include "Runtime/AnimationEvaluation/BlobMemory.h"

namespace orvane::animation
{
struct AvatarMemory;
struct ControllerMemory;
}  // namespace orvane::animation

// The blob copy of a controller memory in one 16-byte aligned block of the allocator (null when
// the block cannot be had); size gets the block's byte count. Released by Deallocate on the block.
orvane::animation::ControllerMemory* CopyControllerMemory(const orvane::animation::ControllerMemory& memory,
                                                          orvane::memory::Allocator& allocator, uint64_t& size);
// The avatar memory's copy likewise (the record holds no pointers: one block of its own size).
orvane::animation::AvatarMemory* CopyAvatarMemory(const orvane::animation::AvatarMemory& memory,
                                                  orvane::memory::Allocator& allocator);

inline constexpr const char* kRecordFrameAllocationFailed = "Could not record Animator. Frame allocation has failed.";

class AvatarPlayback
{
public:
    struct RecordedFrame
    {
        orvane::animation::AvatarMemory* avatar = nullptr;
        orvane::animation::ControllerMemory* controller = nullptr;
        float time = 0.0f;
    };

    explicit AvatarPlayback(MemoryLabel label);
    // Copies from the caller's allocator (which must outlive the playback).
    explicit AvatarPlayback(orvane::memory::Allocator& allocator);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Clears the frames and sets the number of ring slots (0 or less: unbounded).
    void SetCapacity(int32_t capacity);
    // False (with the warning kRecordFrameAllocationFailed) when nothing was recorded: no storage
    // set up, or the copies could not be allocated; the latter also stops the recording (the
    // capacity becomes -1) so that the frames kept stay a consistent run.
    bool RecordFrame(const orvane::animation::AvatarMemory& avatar, const orvane::animation::ControllerMemory* controller,
                     float deltaTime);
    // Selects the frame playing at time t (the one before the first frame later than t; the first
    // when t precedes it; the newest when none is later), hands out its copies (a frame without a
    // controller gives null) and answers its time. With a controller copy every state machine of it
    // is marked to rebuild its graph. Nothing recorded: 0, the outputs untouched.
    float PlaybackFrame(float t, orvane::animation::AvatarMemory*& avatar, orvane::animation::ControllerMemory*& controller);
    // -1 while the cursor is -1.
    float GetCursorTime() const;
    float GetStopTime() const;
    // Frees every copy and empties the frames (start, stop and cursor back to -1; capacity kept).
    void Clear();

    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetStart() const { return m_Start; }
    int32_t GetStop() const { return m_Stop; }
    int32_t GetCursor() const { return m_Cursor; }
    const std::vector<RecordedFrame>& GetFrames() const { return m_Frames; }

private:
    void FreeFrame(RecordedFrame& frame);
    int32_t Next(int32_t index) const;

    orvane::memory::OrvaneAllocator m_OwnAllocator;
    orvane::memory::Allocator* m_Allocator;
    std::vector<RecordedFrame> m_Frames;
    int32_t m_Capacity = -1;
    int32_t m_Start = -1;
    int32_t m_Stop = -1;
    int32_t m_Cursor = -1;
};
