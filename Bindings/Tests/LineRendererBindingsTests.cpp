/*
 * Exercises the line and trail renderer bindings on live native components: name lookup, point
 * counts and positions, start and end widths, and clearing a trail. Calls enter either through the
 * ICall_ functions or through the managed class's own methods, and the results are read from the
 * native renderer, so a value has to cross the binding to be seen. Point writes depend on the
 * count set before them, because positions do not grow the line.
 */
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Objects/GameObjectUtility.h"

namespace
{
class LineRendererBindingsTest : public BindingsTest
{
protected:
    // The class type decides which component is added, so one helper serves lines and trails. The
    // caller has to cast Native(wrapper) to the class that matches the type it passed.
    ScriptingObject* MakeRenderer(const char* name, const ClassType* type)
    {
        GameObject* gameObject = MakeGameObject(name);
        return Wrap(AddComponent(*gameObject, type));
    }
};
}  // namespace

TEST_F(LineRendererBindingsTest, NamesResolveThroughTheTable)
{
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.LineRenderer::set_positionCount(System.Int32)"),
              reinterpret_cast<cv::InternalFunction>(&LineRenderer_set_positionCount));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.LineRenderer::set_numPositions(System.Int32)"),
              reinterpret_cast<cv::InternalFunction>(&LineRenderer_set_numPositions));
    // The renderer is an explicit first parameter of this entry, and the point is passed by
    // reference, which is why the signature ends in Vector3&.
    EXPECT_EQ(cv::ResolveInternalCall(
                  "VexraEngine.LineRenderer::INTERNAL_CALL_SetPosition(VexraEngine.LineRenderer,System.Int32,VexraEngine.Vector3&)"),
              reinterpret_cast<cv::InternalFunction>(&LineRenderer_INTERNAL_CALL_SetPosition));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.LineRenderer::SetPositions(VexraEngine.Vector3[])"),
              reinterpret_cast<cv::InternalFunction>(&LineRenderer_SetPositions));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.TrailRenderer::Clear()"),
              reinterpret_cast<cv::InternalFunction>(&TrailRenderer_Clear));
}

TEST_F(LineRendererBindingsTest, ScriptsSetPointsWidthsAndClearTrails)
{
    ScriptingObject* wrapper = MakeRenderer("Line", LineRenderer::GetClassTypeStatic());
    LineRenderer& line = *static_cast<LineRenderer*>(Native(wrapper));
    {
        LogCapture log;
        ICall_LineRenderer_set_positionCount(wrapper, -1);
        EXPECT_EQ(log.CountOf("LineRenderer.SetPositionsCount: Vertex count can't be set to negative value!"), 1u);
        EXPECT_EQ(line.GetPositionsCount(), 0);
    }
    ICall_LineRenderer_set_numPositions(wrapper, 2);
    EXPECT_EQ(line.GetPositionsCount(), 2);
    // One element more than the line has points, so the copy has to stop at the line's count: the
    // value (3, 0, 0) is dropped and the array does not resize the line.
    cv::Array<Vector3f>* points = cv::Array<Vector3f>::New(3);
    (*points)[0] = Vector3f(1, 0, 0);
    (*points)[1] = Vector3f(2, 0, 0);
    (*points)[2] = Vector3f(3, 0, 0);
    ICall_LineRenderer_SetPositions(wrapper, points);  // only the two points there are
    EXPECT_EQ(line.GetPositionsCount(), 2);
    EXPECT_EQ(line.GetPosition(1), Vector3f(2, 0, 0));
    const Vector3f moved(5, 6, 7);
    ICall_LineRenderer_INTERNAL_CALL_SetPosition(wrapper, 1, &moved);
    EXPECT_EQ(line.GetPosition(1), moved);
    {
        LogCapture log;
        // Index 2 is the first one past the end of a two-point line.
        ICall_LineRenderer_INTERNAL_CALL_SetPosition(wrapper, 2, &moved);
        EXPECT_EQ(log.CountOf("LineRenderer.SetPosition index out of bounds!"), 1u);
    }
    EXPECT_MANAGED_THROW(ICall_LineRenderer_SetPositions(wrapper, static_cast<cv::Array<Vector3f>*>(nullptr)),
                         System::ArgumentException, "positions is null");
    // A multiplier other than 1 shows whether setters and getters agree about it: the widths 1 and
    // 3 must come back as written, not scaled by 2 in either direction.
    line.GetWritableParameters().widthMultiplier = 2.0f;
    ICall_LineRenderer_set_startWidth(wrapper, 1.0f);
    ICall_LineRenderer_set_endWidth(wrapper, 3.0f);
    EXPECT_EQ(line.GetStartWidth(), 1.0f);
    EXPECT_EQ(line.GetEndWidth(), 3.0f);

    ScriptingObject* trailWrapper = MakeRenderer("Trail", TrailRenderer::GetClassTypeStatic());
    TrailRenderer& trail = *static_cast<TrailRenderer*>(Native(trailWrapper));
    // Clear needs something to remove; without this point a count of 0 afterwards would prove
    // nothing.
    trail.AddPoint(Vector3f(0, 0, 0));
    ASSERT_EQ(trail.GetPositionCount(), 1);
    ICall_TrailRenderer_Clear(trailWrapper);
    EXPECT_EQ(trail.GetPositionCount(), 0);

    DestroyObject(Native(wrapper));
    EXPECT_MANAGED_THROW(ICall_LineRenderer_set_positionCount(wrapper, 3), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(ICall_TrailRenderer_Clear(static_cast<ScriptingObject*>(nullptr)), System::NullReferenceException, "");
}

// The start width makes the first key of a curve without keys; the end width keeps a start key of
// width 1 and adds its own at time 1 (the line area's rule for curves of fewer than two keys).
TEST_F(LineRendererBindingsTest, WidthsWrittenIntoACurveWithoutKeysAddTheirKeys)
{
    ScriptingObject* wrapper = MakeRenderer("Bare", LineRenderer::GetClassTypeStatic());
    LineRenderer& line = *static_cast<LineRenderer*>(Native(wrapper));
    // start picks which of the two widths is written, and keys is the key count expected after
    // that write.
    struct Case
    {
        bool start;
        float width;
        int keys;
    };
    for (const Case& c : {Case{true, 2.0f, 1}, Case{false, 3.0f, 2}})
    {
        SCOPED_TRACE(c.start ? "startWidth" : "endWidth");
        AnimationCurve& curve = line.GetWritableParameters().widthCurve;
        // Both cases share one line, so the curve is emptied again for each. The keys are taken
        // out directly on the curve, hence the explicit cache invalidation before widths are read
        // from it.
        curve.RemoveKeys(0, static_cast<size_t>(curve.GetKeyCount()));
        curve.InvalidateCache();
        ASSERT_EQ(line.GetParameters().widthCurve.GetKeyCount(), 0);
        if (c.start)
            ICall_LineRenderer_set_startWidth(wrapper, c.width);
        else
            ICall_LineRenderer_set_endWidth(wrapper, c.width);
        EXPECT_EQ(line.GetParameters().widthCurve.GetKeyCount(), c.keys);
        EXPECT_EQ(c.start ? line.GetStartWidth() : line.GetEndWidth(), c.width);
        // A curve with a single key is constant, so a start width of 2 is also read at the end.
        // Writing an end width of 3 leaves the start at 1, the value of the key added for it.
        EXPECT_EQ(c.start ? line.GetEndWidth() : line.GetStartWidth(), c.start ? c.width : 1.0f);
    }
}

// The managed helpers: SetWidth is the start width then the end width, SetVertexCount the older
// point-count setter, SetPosition the point by reference.
TEST_F(LineRendererBindingsTest, TheWidthAndCountHelpersGoThroughTheirSetters)
{
    ScriptingObject* wrapper = MakeRenderer("Helpers", LineRenderer::GetClassTypeStatic());
    LineRenderer& line = *static_cast<LineRenderer*>(Native(wrapper));
    auto* managed = static_cast<VexraEngine::LineRenderer*>(wrapper);
    // The pairs are applied to the same line one after another, so each must fully replace the
    // last. They cover a zero end width, a widening line and equal widths.
    const struct
    {
        float start, end;
    } widths[] = {{1, 0}, {0.25f, 4}, {2, 2}};
    for (const auto& w : widths)
    {
        managed->SetWidth(w.start, w.end);
        EXPECT_EQ(line.GetStartWidth(), w.start);
        EXPECT_EQ(line.GetEndWidth(), w.end);
    }
    // The count comes first: index 2, written below, exists only once the line has three points.
    managed->SetVertexCount(3);
    EXPECT_EQ(line.GetPositionsCount(), 3);
    managed->SetPosition(2, Vector3f(1, 2, 3));
    EXPECT_EQ(line.GetPosition(2), Vector3f(1, 2, 3));
    // The boolean is stored as a shadow casting mode: true gives 1 and false gives 0.
    managed->set_castShadows(true);
    EXPECT_EQ(line.GetShadowCastingMode(), 1);
    managed->set_castShadows(false);
    EXPECT_EQ(line.GetShadowCastingMode(), 0);
}
