// The recording of an animator's evaluation state: the ring and its overwrite, appending without a
// capacity, the seek by time, frames with and without a controller, and refused records (no
// storage, copies that cannot be allocated).
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Core/Startup/LogCapture.h"

using namespace orvane::animation;

namespace
{
AvatarMemory Memory(float pivotWeight)
{
    AvatarMemory memory;
    memory.m_PivotWeight = pivotWeight;
    return memory;
}

// Records frames 0.1 s apart whose pivot weight is their number.
void RecordFrames(AvatarPlayback& playback, int count, const ControllerMemory* controller = nullptr)
{
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(playback.RecordFrame(Memory(static_cast<float>(i)), controller, 0.1f));
}

float PlayedWeight(AvatarPlayback& playback, float t)
{
    AvatarMemory* avatar = nullptr;
    ControllerMemory* controller = nullptr;
    playback.PlaybackFrame(t, avatar, controller);
    return avatar != nullptr ? avatar->m_PivotWeight : -1.0f;
}
}  // namespace

TEST(AvatarPlayback, ARingOfThreeOverwritesItsOldestFrame)
{
    AvatarPlayback playback(MemLabel::Test);
    playback.SetCapacity(3);
    RecordFrames(playback, 4);
    EXPECT_EQ(playback.GetStart(), 1);
    EXPECT_EQ(playback.GetStop(), 0);
    EXPECT_EQ(playback.GetCursor(), 0);
    ASSERT_EQ(playback.GetFrames().size(), 3u);
    EXPECT_FLOAT_EQ(playback.GetFrames()[0].time, 0.3f);
    EXPECT_EQ(playback.GetFrames()[0].avatar->m_PivotWeight, 3.0f);
    EXPECT_FLOAT_EQ(playback.GetStopTime(), 0.3f);
    // The oldest frame still held is frame 1 (time 0.1): earlier times select it.
    EXPECT_EQ(PlayedWeight(playback, 0.0f), 1.0f);
    EXPECT_EQ(playback.GetCursor(), 1);
    EXPECT_FLOAT_EQ(playback.GetCursorTime(), 0.1f);
}

TEST(AvatarPlayback, SeekSelectsTheFramePlayingAtTheTime)
{
    struct Case
    {
        int32_t capacity;
        int frames;
        float t;
        float weight;
    };
    const Case cases[] = {
        {0, 4, -1.0f, 0.0f},   // before the first: the first
        {0, 4, 0.1f, 1.0f},    // exactly a frame's time: that frame
        {0, 4, 0.15f, 1.0f},   // between two: the earlier
        {0, 4, 0.3f, 3.0f},    // the last frame's time: the last
        {0, 4, 99.0f, 3.0f},   // after the last: the last
        {3, 5, 0.25f, 2.0f},   // a wrapped ring, walked from its oldest slot
        {3, 5, 0.35f, 3.0f},
        {3, 5, 99.0f, 4.0f},
        {1, 2, 0.0f, 1.0f},    // a ring of one keeps the newest only
    };
    for (const Case& c : cases)
    {
        AvatarPlayback playback(MemLabel::Test);
        playback.SetCapacity(c.capacity);
        RecordFrames(playback, c.frames);
        EXPECT_EQ(PlayedWeight(playback, c.t), c.weight) << c.capacity << " " << c.t;
    }
}

TEST(AvatarPlayback, UnboundedRecordingAppendsAndAnEmptyPlaybackAnswersNothing)
{
    AvatarPlayback playback(MemLabel::Test);
    EXPECT_EQ(playback.GetCursorTime(), -1.0f);
    EXPECT_EQ(playback.GetStopTime(), -1.0f);
    playback.SetCapacity(0);
    AvatarMemory untouched;
    AvatarMemory* avatar = &untouched;
    ControllerMemory* controller = nullptr;
    EXPECT_EQ(playback.PlaybackFrame(1.0f, avatar, controller), 0.0f);
    EXPECT_EQ(avatar, &untouched);

    RecordFrames(playback, 5);
    EXPECT_EQ(playback.GetFrames().size(), 5u);
    EXPECT_EQ(playback.GetStart(), 0);
    EXPECT_EQ(playback.GetStop(), 4);
    // Each frame is a copy of its own: the recorded records are not aliased.
    EXPECT_NE(playback.GetFrames()[0].avatar, playback.GetFrames()[1].avatar);
    EXPECT_EQ(playback.GetFrames()[4].controller, nullptr);
}

TEST(AvatarPlayback, AControllerFrameIsPlayedBackAsARebuildingCopy)
{
    orvane::memory::ChainedAllocator blobs{MemLabel::Test};
    std::string error;
    ControllerConstant* constant =
        ReadControllerSource(SplitSourceLines("machine Base\n  state Idle\n  state Walk\nlayer Base machine 0 weight 1\n"), blobs, error);
    ASSERT_NE(constant, nullptr) << error;
    ControllerMemory* memory = AllocControllerMemory(*constant, blobs);
    ASSERT_NE(memory, nullptr);
    memory->m_StateMachineMemory[0]->m_CurrentStateIndex = 1;

    AvatarPlayback playback(MemLabel::Test);
    playback.SetCapacity(2);
    ASSERT_TRUE(playback.RecordFrame(Memory(0.0f), memory, 0.0f));
    memory->m_StateMachineMemory[0]->m_CurrentStateIndex = 0;
    ASSERT_TRUE(playback.RecordFrame(Memory(1.0f), nullptr, 0.5f));

    AvatarMemory* avatar = nullptr;
    ControllerMemory* controller = nullptr;
    EXPECT_EQ(playback.PlaybackFrame(0.2f, avatar, controller), 0.0f);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller, memory);
    EXPECT_EQ(controller->m_StateMachineCount, 1u);
    EXPECT_EQ(controller->m_StateMachineMemory[0]->m_CurrentStateIndex, 1);
    EXPECT_TRUE(controller->m_StateMachineMemory[0]->m_ResetPlayableGraph);
    EXPECT_FALSE(memory->m_StateMachineMemory[0]->m_ResetPlayableGraph);
    EXPECT_EQ(playback.PlaybackFrame(0.5f, avatar, controller), 0.5f);
    EXPECT_EQ(controller, nullptr);
    EXPECT_EQ(avatar->m_PivotWeight, 1.0f);
}

TEST(AvatarPlayback, RefusedRecordsWarnAndKeepTheFramesRecorded)
{
    {
        LogCapture log;
        AvatarPlayback playback(MemLabel::Test);  // no storage set up
        EXPECT_FALSE(playback.RecordFrame(Memory(0.0f), nullptr, 0.0f));
        EXPECT_EQ(log.CountOf(kRecordFrameAllocationFailed), 1u);
        EXPECT_EQ(playback.GetStart(), -1);
    }
    // An allocator room for two avatar copies: the third frame fails, the recording stops and the
    // two frames stay playable.
    alignas(16) unsigned char buffer[2 * sizeof(AvatarMemory)];
    orvane::memory::InPlaceAllocator small(buffer, sizeof(buffer));
    LogCapture log;
    AvatarPlayback playback(small);
    playback.SetCapacity(0);
    RecordFrames(playback, 2);
    EXPECT_FALSE(playback.RecordFrame(Memory(2.0f), nullptr, 0.1f));
    EXPECT_FALSE(playback.RecordFrame(Memory(3.0f), nullptr, 0.1f));
    EXPECT_EQ(log.CountOf(kRecordFrameAllocationFailed), 2u);
    EXPECT_EQ(playback.GetCapacity(), -1);
    EXPECT_EQ(playback.GetFrames().size(), 2u);
    EXPECT_EQ(PlayedWeight(playback, 99.0f), 1.0f);
}
