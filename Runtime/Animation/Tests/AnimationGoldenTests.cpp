// A whole play-through against its golden text: a cube with a three-bone chain plays a loop
// clip, cross-fades to a once clip at frame 30 and queues a third clip that starts when the
// second ends; the transforms of every frame and the events with their parameters are logged
// and compared with Tests/Golden/LegacyCrossFade.txt (numbers within 1e-5). Setting
// VEXRA_WRITE_GOLDEN=1 writes the golden text from the run instead.
#include <gtest/gtest.h>

#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/Rotations.h"

namespace
{
// Records a run of 120 frames as text and compares it with a stored file, so a change in blending,
// queueing, curve sampling or event order shows up as a differing line. BuildClips makes the three
// clips, the event hook writes a line when an event fires, and LogPose writes the bones after the
// step. Both write into one string, so the lines of the events of a frame come before its pose
// line.
constexpr const char* kGoldenPath = VEXRA_SOURCE_DIR "/Runtime/Animation/Tests/Golden/LegacyCrossFade.txt";

class AnimationGoldenTest : public LegacyAnimationTest
{
protected:
    // The event hook is a plain function without a fixture pointer, so it reaches the log and the
    // frame number through these statics. They must be set before the hook is installed.
    static inline std::string* s_Log = nullptr;
    static inline int s_Frame = 0;

    static void LogEvent(const AnimationEvent& event, AnimationState* state)
    {
        *s_Log += Format("frame %d event %s state '%s' data '%s' float %.6f int %d\n", s_Frame, event.functionName.c_str(),
                         state->GetName().c_str(), event.data.c_str(), event.floatParameter, event.intParameter)
                      .c_str();
    }

    // Equal slopes on both sides keep the curve smooth through the key.
    static KeyframeTpl<Vector3f> Key(float t, Vector3f v, Vector3f slope)
    {
        KeyframeTpl<Vector3f> key(t, v);
        key.inSlope = key.outSlope = slope;
        return key;
    }
    static AnimationEvent EventWith(float time, const char* function, const char* data, float f, int32_t i)
    {
        AnimationEvent event = Event(time, function);
        event.data = data;
        event.floatParameter = f;
        event.intParameter = i;
        return event;
    }

    // The clips overlap on the same bones on purpose. Idle and Wave both move Bone1, so the
    // cross-fade has something to blend, and Bow starts at (0, 2, 0), where Wave leaves that bone.
    void BuildClips(Animation& a)
    {
        AnimationClip& idle = NewLegacyClip("Idle", kWrapModeLoop);
        Vector3Curve sway;
        sway.path = "Bone1";
        // The first and last keys share the position (0, 1, 0), so the sway closes without a jump
        // when the clip loops.
        sway.curve.AddKey(Key(0.0f, Vector3f(0, 1, 0), Vector3f(1, 0, 0)));
        sway.curve.AddKey(Key(0.5f, Vector3f(0.5f, 1.2f, 0), Vector3f(0, 0, 0)));
        sway.curve.AddKey(Key(1.0f, Vector3f(0, 1, 0), Vector3f(-1, 0, 0)));
        idle.GetPositionCurves().push_back(sway);
        QuaternionCurve turn;
        turn.path = "Bone1/Bone2";
        // The keys turn by 0, 0.6 and 1.2 about z. Unlike the sway, this curve does not return to
        // its start, so the loop shows as a jump in the log.
        for (float t : {0.0f, 0.5f, 1.0f})
            turn.curve.AddKey(KeyframeTpl<Quaternionf>(t, AxisAngleToQuaternion(Vector3f(0, 0, 1), t * 1.2f)));
        idle.GetRotationCurves().push_back(turn);
        idle.GetEvents().push_back(EventWith(0.0f, "Land", "left", 0.0f, 0));
        idle.GetEvents().push_back(EventWith(0.5f, "Step", "", 0.0f, 1));
        Loaded(idle);

        AnimationClip& wave = NewLegacyClip("Wave", kWrapModeOnce);
        Vector3Curve grow;
        grow.path = "Bone1/Bone2/Bone3";
        // The slope of 0.5 is the scale's change over the clip, (2 - 1) / 2 s, which makes the
        // curve a straight line. The tilt below does the same with 90 / 2 = 45.
        grow.curve.AddKey(Key(0.0f, Vector3f(1, 1, 1), Vector3f(0.5f, 0.5f, 0.5f)));
        grow.curve.AddKey(Key(2.0f, Vector3f(2, 2, 2), Vector3f(0.5f, 0.5f, 0.5f)));
        wave.GetScaleCurves().push_back(grow);
        Vector3Curve tilt;
        tilt.path = "Bone1/Bone2/Bone3";
        tilt.curve.AddKey(Key(0.0f, Vector3f(0, 0, 30), Vector3f(0, 45, 0)));
        tilt.curve.AddKey(Key(2.0f, Vector3f(0, 90, 30), Vector3f(0, 45, 0)));
        wave.GetEulerCurves().push_back(tilt);
        wave.GetPositionCurves().push_back(LinearPosition("Bone1", Vector3f(0, 1, 0), Vector3f(0, 2, 0), 2.0f));
        wave.GetEvents().push_back(EventWith(1.0f, "Wave", "", 0.75f, 0));
        Loaded(wave);

        AnimationClip& bow = NewLegacyClip("Bow", kWrapModeOnce);
        bow.GetPositionCurves().push_back(LinearPosition("Bone1", Vector3f(0, 2, 0), Vector3f(0, 0.5f, 1), 1.0f));
        // The event lies exactly on the end of a once clip, so the log also shows that the last
        // moment of a clip still fires.
        bow.GetEvents().push_back(EventWith(1.0f, "Bowed", "deep", 2.5f, 3));
        Loaded(bow);

        for (AnimationClip* clip : {&idle, &wave, &bow})
            a.AddClip(*clip);
    }

    // Reads back the transforms and not the states, so the text covers the whole way from curves
    // to bones. Order and format must stay as they are, or the golden text no longer matches.
    void LogPose(std::string& log, int frame)
    {
        const Vector3f p = Bone("Bone1").GetLocalPosition();
        const Quaternionf q = Bone("Bone1/Bone2").GetLocalRotation();
        const Quaternionf r = Bone("Bone1/Bone2/Bone3").GetLocalRotation();
        const Vector3f s = Bone("Bone1/Bone2/Bone3").GetLocalScale();
        log += Format("frame %d pos %.6f %.6f %.6f rot %.6f %.6f %.6f %.6f tip %.6f %.6f %.6f %.6f scale %.6f %.6f %.6f\n",
                      frame, p.x, p.y, p.z, q.x, q.y, q.z, q.w, r.x, r.y, r.z, r.w, s.x, s.y, s.z)
                   .c_str();
    }
};

TEST_F(AnimationGoldenTest, ACrossFadeAndAQueuedClipPlayAsTheGoldenTextSays)
{
    Animation& a = MakeCube();
    BuildClips(a);
    std::string log;
    s_Log = &log;
    s_OnEvent = &LogEvent;
    a.Play("Idle", kPlayStopSameLayer);
    // The loop counts in the static itself, so the event lines carry the same number as the pose
    // line of their frame.
    for (s_Frame = 1; s_Frame <= 120; ++s_Frame)
    {
        // Runs before the 30th step, after 29 / 30 = 0.97 s of Idle. With 2 s of Wave and 1 s of
        // Bow the sequence takes 3.97 s and fits into the 4 s of the run.
        if (s_Frame == 30)
        {
            a.CrossFade("Wave", 0.3f, kPlayStopSameLayer);
            a.PlayQueued("Bow", kQueueCompleteOthers, kPlayStopSameLayer);
        }
        Advance(a, 1.0 / 30.0);
        LogPose(log, s_Frame);
    }
    // The hook writes through s_Log, which points at a local string, so it is removed before the
    // test returns.
    s_OnEvent = nullptr;

    goldentext::ExpectMatchesFile(log, kGoldenPath);
}
}  // namespace
