// What the stored sample data means, the checks a stored constant passes before it is sampled,
// and the animated value names.
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/AnimationEvaluation/AnimatedValueNames.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"
#include "Runtime/Core/Utilities/CRC32.h"

using namespace orvane;
using orvane::memory::ChainedAllocator;

namespace
{
// Used as the time of a stream's closing frame: no finite sample time reaches it, so the segment
// before it stays in force.
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<float> Sample(const animation::Clip& clip, float t)
{
    // Filled with -99 so that a curve SampleClip leaves unwritten shows up as a wrong value and
    // not as a plausible 0.
    std::vector<float> out(animation::GetClipCurveCount(clip), -99.0f);
    animation::SampleClip(clip, t, out.data());
    return out;
}
}  // namespace

TEST(ClipSamples, StreamedSegmentsStartAtTheirFrames)
{
    ChainedAllocator allocator(MemLabel::Test);
    ClipData data;
    // A key is a curve index and four cubic coefficients, highest power first, over the time since
    // its frame. {0, 0, 0, 1, 0} is a line of slope 1 from 0, which gives 0.5 at time 0.5.
    AppendFrame(data.streamed, 0.0f, {{0, 0, 0, 1, 0}});
    AppendFrame(data.streamed, 1.0f, {{0, 0, 0, 0, 5}});
    AppendFrame(data.streamed, kInf, {{0, 0, 0, 0, 5}});
    data.streamedCurves = 1;
    animation::ClipMuscleConstant& constant = *BuildMuscleClip(allocator, data);
    ASSERT_EQ(animation::CheckClipMuscleConstant(constant), nullptr);
    EXPECT_EQ(Sample(*constant.m_Clip, 0.5f), std::vector<float>{0.5f});
    EXPECT_EQ(Sample(*constant.m_Clip, 1.25f), std::vector<float>{5.0f});

    // A frame of three keys takes 68 bytes: the next frame's time is the word after them.
    std::vector<uint32_t> words;
    AppendFrame(words, 0.0f, {{0, 0, 0, 0, 1}, {1, 0, 0, 0, 2}, {2, 0, 0, 0, 3}});
    // Two header words and three keys of five words are 17 words, or 68 bytes, so the next frame
    // begins at word 17.
    EXPECT_EQ(words.size() * 4, 68u);
    AppendFrame(words, 2.0f, {{1, 0, 0, 0, 4}});
    EXPECT_EQ(words[17], FloatBits(2.0f));

    // Without a closing frame the stream ends at its data: the last segments hold.
    ClipData open;
    open.streamed = words;
    open.streamedCurves = 3;
    ChainedAllocator openAllocator(MemLabel::Test);
    animation::ClipMuscleConstant& unclosed = *BuildMuscleClip(openAllocator, open);
    ASSERT_EQ(animation::CheckClipMuscleConstant(unclosed), nullptr);
    // The second frame has a key for curve 1 alone. That curve changes from 2 to 4, while curves 0
    // and 2 hold the segments of the first frame.
    EXPECT_EQ(Sample(*unclosed.m_Clip, 100.0f), (std::vector<float>{1.0f, 4.0f, 3.0f}));
}

TEST(ClipSamples, DenseFramesInterpolateAndClampAndCurvesCountInOneOrder)
{
    ChainedAllocator allocator(MemLabel::Test);
    ClipData data;
    data.streamedCurves = 2;
    AppendFrame(data.streamed, 0.0f, {{0, 0, 0, 0, 1}, {1, 0, 0, 0, 2}});
    data.denseFrames = 3;
    data.denseCurves = 3;
    // At rate 4, frame n lies at n / 4 seconds, so the three frames cover 0 to 0.5.
    data.denseRate = 4.0f;
    data.dense = {0, 10, 20, 1, 11, 21, 2, 12, 22};
    data.constants = {7, 8, 9, 10};
    animation::ClipMuscleConstant& constant = *BuildMuscleClip(allocator, data);
    const animation::Clip& clip = *constant.m_Clip;
    // Curves are numbered streamed first, then dense, then constant: 2 + 3 + 4 = 9.
    EXPECT_EQ(animation::GetClipCurveCount(clip), 9u);
    // 0.375 * 4 = 1.5, halfway between frames 1 and 2, so the dense curves give 1.5, 11.5 and
    // 21.5.
    EXPECT_EQ(Sample(clip, 0.375f), (std::vector<float>{1, 2, 1.5f, 11.5f, 21.5f, 7, 8, 9, 10}));
    EXPECT_EQ(Sample(clip, 1.0f)[2], 2.0f);
    EXPECT_EQ(Sample(clip, -0.5f)[4], 20.0f);
    // A frame position this large does not fit an integer, and converting it would be undefined,
    // so the clamp has to come before the conversion.
    EXPECT_EQ(Sample(clip, 1e30f)[3], 12.0f);
    EXPECT_EQ(Sample(clip, -1e30f)[3], 10.0f);
    // Constant value 0 is clip curve 5.
    EXPECT_EQ(Sample(clip, 0.0f)[5], 7.0f);
}

TEST(ClipSamples, DamagedConstantsAreNamed)
{
    struct Case
    {
        const char* what;
        void (*damage)(animation::ClipMuscleConstant&, ChainedAllocator&);
        const char* reason;
    };
    // Word 0 of the stream is the first frame's time, word 1 its key count and word 2 the curve
    // index of its first key. The damages below overwrite these words directly.
    const Case cases[] = {
        {"index past the curves", [](animation::ClipMuscleConstant& c, ChainedAllocator&) { c.m_IndexArray[20] = 3; },
         "its index array points past its curves"},
        {"index below -1", [](animation::ClipMuscleConstant& c, ChainedAllocator&) { c.m_IndexArray[0] = -2; },
         "its index array points past its curves"},
        {"key count past the stream",
         [](animation::ClipMuscleConstant& c, ChainedAllocator&) { c.m_Clip->m_StreamedClip.data[1] = 1000; },
         "a streamed frame's key count runs past its data"},
        {"negative key count",
         [](animation::ClipMuscleConstant& c, ChainedAllocator&) { c.m_Clip->m_StreamedClip.data[1] = 0xffffffffu; },
         "a streamed frame's key count runs past its data"},
        {"frame header cut",
         [](animation::ClipMuscleConstant& c, ChainedAllocator&) { c.m_Clip->m_StreamedClip.dataSize -= 6; },
         "a streamed frame ends past its data"},
        {"curve index past the streamed curves",
         [](animation::ClipMuscleConstant& c, ChainedAllocator&) { c.m_Clip->m_StreamedClip.data[2] = 2; },
         "a streamed key names a curve it does not have"},
        {"dense frames without samples",
         [](animation::ClipMuscleConstant& c, ChainedAllocator&) { c.m_Clip->m_DenseClip.m_FrameCount = 3; },
         "its dense frame count does not match its samples"},
        {"delta values of other curves",
         [](animation::ClipMuscleConstant& c, ChainedAllocator& a) {
             // The clip has three curves, so five deltas cannot match them.
             FillBlobArray(a, c.m_ValueArrayDelta, c.m_ValueArrayDeltaCount, std::vector<animation::ValueDelta>(5));
         },
         "its start, stop or reference values do not match its curves"},
        {"array without storage",
         [](animation::ClipMuscleConstant& c, ChainedAllocator&) { c.m_Clip->m_ConstantClip.dataSize = 4; },
         "an array of it has no storage"},
    };
    for (const Case& c : cases)
    {
        ChainedAllocator allocator(MemLabel::Test);
        ClipData data;
        // This frame takes 2 + 2 * 5 = 12 words and the closing one 7. Cutting 6 from the data
        // size leaves the closing frame one word, less than its header.
        AppendFrame(data.streamed, 0.0f, {{0, 0, 0, 1, 0}, {1, 0, 0, 0, 2}});
        AppendFrame(data.streamed, kInf, {{0, 0, 0, 0, 1}});
        data.streamedCurves = 2;
        data.denseFrames = 1;
        data.denseCurves = 1;
        data.dense = {4};
        animation::ClipMuscleConstant& constant = *BuildMuscleClip(allocator, data);
        // Two streamed curves and one dense curve make 2 the last valid index, so the first case's
        // 3 is just one too far.
        constant.m_IndexArray[20] = 2;
        // The clip must pass before it is damaged. Otherwise the reason found afterwards could
        // come from the setup.
        ASSERT_EQ(animation::CheckClipMuscleConstant(constant), nullptr) << c.what;
        c.damage(constant, allocator);
        const char* reason = animation::CheckClipMuscleConstant(constant);
        ASSERT_NE(reason, nullptr) << c.what;
        EXPECT_STREQ(reason, c.reason) << c.what;
    }
}

TEST(ClipSamples, AnimatedValuesAreFoundByTheirNameHash)
{
    struct Case
    {
        const char* name;
        int32_t index;
    };
    // The names sit mostly at the ends of their groups: left fingers run from 97 to 116, so the
    // right hand starts at 117 and its finger 5 is 122. A trailing space changes the hash, so that
    // name is not found.
    const Case cases[] = {{"MotionT.x", 0},       {"RootT.y", 8},
                          {"RootQ.w", 13},        {"LeftFootT.x", 14},
                          {"RightHandQ.w", 41},   {"Spine Front-Back", 42},
                          {"Right Hand In-Out", 96}, {"LeftHand.Thumb.1 Stretched", 97},
                          {"LeftHand.Little.3 Stretched", 116}, {"RightHand.Index.Spread", 122},
                          {"SpineTDOF.x", 137},   {"RightShoulderTDOF.z", 160},
                          {"RootT.y ", -1},       {"", -1}};
    for (const Case& c : cases)
    {
        // The hash covers the characters without the terminating zero.
        EXPECT_EQ(animation::FindAnimatedValueIndex(CRC32::Compute(c.name, std::strlen(c.name))), c.index) << c.name;
        if (c.index >= 0)
        {
            // The name is also built back from the index, so both directions must agree. Names
            // that are not found have no index to go back from.
            char buffer[64];
            EXPECT_STREQ(animation::GetAnimatedValueName(c.index, buffer), c.name);
        }
    }
}
