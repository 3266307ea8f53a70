// Line and trail renderer components: positions and widths as scripts set them, the consistency
// check, stored layouts (current and old), boxes that follow the points, geometry jobs that equal a
// single-thread build and keep their snapshot while the component changes, render nodes, trail
// recording as the transform moves, expiry and auto-destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/LineStripGeometry.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Hand-moved clock in seconds for every test here. The camera time query reads it through
// TestTime, so a trail point gets its time from this value, and expiry happens when a test raises
// it, not as real time passes.
double s_Now = 0.0;
// Fills in only the time and leaves the rest of CameraFrameTime at its defaults. It must be a
// plain function because SetUp hands its address to SetCameraTimeQuery, which is why the clock is
// a global and not a fixture member.
CameraFrameTime TestTime()
{
    CameraFrameTime t;
    t.time = s_Now;
    return t;
}

// Brings up the global services the renderers need, in dependency order: object model, job queue,
// device, then clock. Tests create components through Make and get the objects destroyed for them
// in TearDown. Anything produced directly with Object::Produce is the test's own to delete.
class LineRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both renderer classes have to be registered before Make can create them by name.
        StartRendererObjectModel({RendererTestClassEntry(120, "LineRenderer", 25, &LineRenderer::MakeRegistration),
                                  RendererTestClassEntry(96, "TrailRenderer", 25, &TrailRenderer::MakeRegistration)});
        CreateJobQueue(3);
        SetGfxDevice(&m_Device);
        s_Now = 0.0;
        SetCameraTimeQuery(&TestTime);
    }
    void TearDown() override
    {
        // Geometry jobs are settled first, while the renderers, the device and the job queue they
        // use still exist. Only then can the objects go, and the object model last.
        m_Device.ReleaseSharedGeometryJobChunk();
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        SetCameraTimeQuery(nullptr);
        // Some tests switch playing on. This flag, like the time query and the device, is global,
        // so leaving it set would carry over into the next test.
        SetIsWorldPlaying(false);
        SetGfxDevice(nullptr);
        DestroyJobQueue();
        StopObjectModel();
    }
    // reset: back to the defaults after the component woke (a trail's first point goes).
    template <class T>
    T& Make(const char* component, bool reset = true)
    {
        // The object is noted in m_Objects before anything can fail, so TearDown destroys it even
        // when a later assertion ends the test early. The returned reference is owned by the game
        // object and is valid only as long as that lives.
        GameObject* go = CreateGameObjectWithComponents("Line", {"Transform", component});
        m_Objects.push_back(go);
        T& renderer = *go->QueryComponent<T>();
        if (reset)
            renderer.Reset();
        return renderer;
    }
    static Transform& TransformOf(Renderer& renderer) { return *static_cast<Transform*>(renderer.GetGameObject().GetTransform()); }
    // Refreshes the cached matrices and boxes of the scene's renderers. Tests call it after moving
    // a transform or editing points and before reading GetTransformCache, because those reads
    // otherwise see the previous state.
    static void SyncBoxes() { RendererTransformSync::Get()->Update(GetRendererScene()); }
    static void ExpectBox(const AABB& box, const Vector3f& min, const Vector3f& max)
    {
        const Vector3f lo = box.GetMin(), hi = box.GetMax();
        for (int a = 0; a < 3; ++a)
        {
            // Indexing from the address of x walks x, y and z as three floats in a row, so this
            // relies on Vector3f storing them contiguously.
            EXPECT_NEAR((&lo.x)[a], (&min.x)[a], 1e-4f) << "axis " << a;
            EXPECT_NEAR((&hi.x)[a], (&max.x)[a], 1e-4f) << "axis " << a;
        }
    }
    // The vertices the renderer's geometry job wrote into its chunk.
    std::vector<LineStripVertex> JobVertices(const DynamicVBOChunkHandle& chunk, uint32_t offset, int32_t count)
    {
        // The release has to come before the copy: it ends the jobs' use of the shared chunk, so
        // the bytes read below are finished. Tests call this once per renderer in a loop, so
        // releasing again with nothing pending must be harmless. The offset is in bytes, not
        // vertices.
        m_Device.ReleaseSharedGeometryJobChunk();
        std::vector<LineStripVertex> out(static_cast<size_t>(count));
        std::memcpy(out.data(), static_cast<const uint8_t*>(chunk.vertexData) + offset, out.size() * sizeof(LineStripVertex));
        return out;
    }
    static bool SameVertices(const std::vector<LineStripVertex>& a, const std::vector<LineStripVertex>& b)
    {
        // Compares bytes, not values within a tolerance, so the job and the direct build must do
        // the same arithmetic in the same order. The size test comes first and keeps memcmp inside
        // both buffers.
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(LineStripVertex)) == 0;
    }

    SpyGfxDevice m_Device;
    std::vector<GameObject*> m_Objects;
};

TEST_F(LineRendererTest, PositionsWidthsAndTheConsistencyCheck)
{
    LineRenderer& line = Make<LineRenderer>("LineRenderer");
    // Reset: a world-space open line from the origin to (0, 0, 1), white, width 1.
    ASSERT_EQ(line.GetPositionsCount(), 2);
    EXPECT_EQ(line.GetPosition(1), Vector3f(0, 0, 1));
    EXPECT_TRUE(line.GetUseWorldSpace());
    EXPECT_FALSE(line.GetLoop());
    EXPECT_EQ(line.GetStartWidth(), 1.0f);
    // Without corners or caps a strip has two vertices per position, so 2 positions give 4.
    EXPECT_EQ(line.GetVertexCount(), 4);

    LogCapture log;
    // A negative count is reported and then treated as zero, so the two points from Reset are gone
    // afterwards rather than kept.
    line.SetPositionsCount(-3);
    EXPECT_EQ(log.CountOf("LineRenderer.SetPositionsCount: Vertex count can't be set to negative value!"), 1u);
    EXPECT_EQ(line.GetPositionsCount(), 0);
    EXPECT_EQ(line.GetVertexCount(), 0);

    // Growing from empty must give zeroed points, not leftovers such as the old (0, 0, 1).
    line.SetPositionsCount(3);
    EXPECT_EQ(line.GetPosition(2), Vector3f(0, 0, 0));
    const Vector3f five[5] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    line.SetPositions(five, 5);  // only the three points there are
    EXPECT_EQ(line.GetPositionsCount(), 3);
    EXPECT_EQ(line.GetPosition(2), Vector3f(3, 0, 0));
    // Index 3 is one past the last of three points. The call logs and drops the write; it does not
    // grow the line.
    line.SetPosition(3, Vector3f(9, 9, 9));
    EXPECT_EQ(log.CountOf("LineRenderer.SetPosition index out of bounds!"), 1u);
    EXPECT_EQ(line.GetPosition(2), Vector3f(3, 0, 0));

    // Widths are stored over the multiplier; the end width adds a key to a one-key curve.
    line.GetWritableParameters().widthMultiplier = 2.0f;
    // With a multiplier of 2, a start width of 1 is stored as the key 1 / 2 = 0.5, and an end
    // width of 3 as 3 / 2 = 1.5. The getters multiply back to 1 and 3. These values are exact in
    // binary, so plain equality is enough.
    line.SetStartWidth(1.0f);
    EXPECT_EQ(line.GetParameters().widthCurve.GetKey(0).value, 0.5f);
    // The end width must land on a key of its own at time 1. Writing it into the only key would
    // change the start width too, which the last check of this group rules out.
    line.SetEndWidth(3.0f);
    ASSERT_EQ(line.GetParameters().widthCurve.GetKeyCount(), 2);
    EXPECT_EQ(line.GetParameters().widthCurve.GetKey(1).time, 1.0f);
    EXPECT_EQ(line.GetEndWidth(), 3.0f);
    EXPECT_EQ(line.GetStartWidth(), 1.0f);

    struct Case
    {
        float width;
        int32_t corners, caps;
        float expectedWidth;
        int32_t expectedCorners, expectedCaps;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Corner and cap counts are held to 0..90: 200 and 91 become 90, -5 becomes 0, and 90 itself
    // stays. A negative width becomes 0 and so does NaN, which needs care because every ordered
    // comparison with NaN is false. The last case shows that valid values are left alone.
    for (const Case c : {Case{-3.0f, 200, -5, 0.0f, 90, 0}, Case{nan, 90, 91, 0.0f, 90, 90}, Case{0.25f, 4, 2, 0.25f, 4, 2}})
    {
        // The same line is used for every case, while a new trail is made each time round.
        for (Renderer* renderer : {static_cast<Renderer*>(&line), static_cast<Renderer*>(&Make<TrailRenderer>("TrailRenderer"))})
        {
            // GetWritableParameters is called on the concrete classes, hence the switch on type.
            // The reference is kept across CheckConsistency, so the check must correct this very
            // record; nothing else holds it, so no copy is due.
            LineParameters& p = renderer->GetRendererType() == kRendererLine
                                    ? static_cast<LineRenderer*>(renderer)->GetWritableParameters()
                                    : static_cast<TrailRenderer*>(renderer)->GetWritableParameters();
            p.widthMultiplier = c.width;
            p.numCornerVertices = c.corners;
            p.numCapVertices = c.caps;
            renderer->CheckConsistency();
            EXPECT_EQ(p.widthMultiplier, c.expectedWidth) << c.width;
            EXPECT_EQ(p.numCornerVertices, c.expectedCorners);
            EXPECT_EQ(p.numCapVertices, c.expectedCaps);
        }
    }
}

TEST_F(LineRendererTest, StoredLayoutsRoundTripAndOldDataConverts)
{
    LineRenderer& line = Make<LineRenderer>("LineRenderer");
    const Vector3f points[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    line.SetPositionsCount(3);
    line.SetPositions(points, 3);
    line.SetLoop(true);
    line.SetUseWorldSpace(false);
    line.GetWritableParameters().numCapVertices = 5;
    TrailRenderer& trail = Make<TrailRenderer>("TrailRenderer");
    trail.SetTime(2.5f);
    trail.SetMinVertexDistance(0.75f);
    trail.SetAutodestruct(true);
    trail.GetWritableParameters().alignment = 1;

    // The expected end of each class's stored layout, written as name:type in stored order.
    struct Fields
    {
        Object* object;
        std::vector<std::string> tail;
    };
    for (const Fields& f : {Fields{&line, {"m_Positions:vector", "m_Parameters:LineParameters", "m_UseWorldSpace:bool", "m_Loop:bool"}},
                            Fields{&trail, {"m_Time:float", "m_Parameters:LineParameters", "m_MinVertexDistance:float",
                                            "m_Autodestruct:bool"}}})
    {
        TypeTree tree;
        GenerateTypeTree(*f.object, tree, kNoTransferOptions);
        std::vector<std::string> fields;
        for (TypeTreeIterator it = tree.Root().FirstChild(); it; it = it.NextSibling())
            fields.push_back(std::string(it.Name()) + ":" + it.Type());
        // Guards the iterator arithmetic on the next line. Only the last four fields are compared,
        // so the fields stored ahead of them can change without touching this test.
        ASSERT_GE(fields.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(fields.end() - 4, fields.end()), f.tail);
    }

    // The copies are on no game object (the bytes name the originals').
    const TransferBytes lineBytes = WriteObjectBytes(line);
    // Produced directly and not listed in m_Objects, so the loop further down has to clean up and
    // delete it.
    LineRenderer& lineCopy = *Object::Produce<LineRenderer>();
    ASSERT_TRUE(ReadObjectBytes(lineCopy, lineBytes));
    EXPECT_EQ(lineCopy.GetPositionsCount(), 3);
    EXPECT_EQ(lineCopy.GetPosition(2), Vector3f(7, 8, 9));
    EXPECT_TRUE(lineCopy.GetLoop());
    EXPECT_FALSE(lineCopy.GetUseWorldSpace());
    EXPECT_EQ(lineCopy.GetParameters().numCapVertices, 5);
    // Writing the copy again and comparing all bytes also covers the fields that have no check of
    // their own above.
    EXPECT_EQ(WriteObjectBytes(lineCopy), lineBytes);

    const TransferBytes trailBytes = WriteObjectBytes(trail);
    TrailRenderer& trailCopy = *Object::Produce<TrailRenderer>();
    ASSERT_TRUE(ReadObjectBytes(trailCopy, trailBytes));
    EXPECT_EQ(trailCopy.GetTime(), 2.5f);
    EXPECT_EQ(trailCopy.GetMinVertexDistance(), 0.75f);
    EXPECT_TRUE(trailCopy.GetAutodestruct());
    EXPECT_EQ(trailCopy.GetParameters().alignment, 1);
    EXPECT_EQ(WriteObjectBytes(trailCopy), trailBytes);
    for (Object* copy : {static_cast<Object*>(&lineCopy), static_cast<Object*>(&trailCopy)})
    {
        copy->MainThreadCleanup();
        Object::Delete(copy);
    }

    // Damaged copies end cleanly.
    std::mt19937 random(91);
    LogCapture log;
    // Each round damages one line and one trail, 400 reads in all, from a fixed seed so that a
    // failure repeats. The result of the read is ignored on purpose, since a changed byte may
    // still leave readable data. What counts is that reading, cleanup and deletion all finish.
    for (int i = 0; i < 200; ++i)
    {
        for (Object* target : {static_cast<Object*>(Object::Produce<LineRenderer>()),
                               static_cast<Object*>(Object::Produce<TrailRenderer>())})
        {
            // The bytes are picked by the target's own type, so each class is fed a damaged form
            // of its own layout.
            ReadObjectBytes(*target, MutatedCopy(target->GetType() == LineRenderer::GetClassTypeStatic() ? lineBytes : trailBytes,
                                                 random));
            target->MainThreadCleanup();
            Object::Delete(target);
        }
    }
}

// The line's old layout: "m_WorldSpace" and version-1 parameters with start and end widths.
struct OldLineParameters
{
    static const char* GetTypeString() { return "LineParameters"; }
    // The end is wider than the start here, so the conversion has to take its multiplier from the
    // larger width and not simply from the start.
    float startWidth = 0.5f, endWidth = 2.0f;
    ColorRGBA32 startColor = ColorRGBA32(255, 0, 0, 255), endColor = ColorRGBA32(0, 0, 255, 128);
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(1);
        t.Transfer(startWidth, "startWidth");
        t.Transfer(endWidth, "endWidth");
        t.Transfer(startColor, "m_StartColor");
        t.Transfer(endColor, "m_EndColor");
    }
};
struct OldLine
{
    static const char* GetTypeString() { return "LineRenderer"; }
    OldLineParameters parameters;
    // The opposite of what Reset sets, so the test can tell a value carried over from m_WorldSpace
    // from one that was never read.
    bool worldSpace = false;
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(parameters, "m_Parameters");
        t.Transfer(worldSpace, "m_WorldSpace");
    }
};
// The trail's version 1 kept its widths and colours directly on the component, so here the version
// is set on the outer type, whereas the old line sets it on its nested parameters.
struct OldTrail
{
    static const char* GetTypeString() { return "TrailRenderer"; }
    float time = 3.0f, startWidth = 4.0f, endWidth = 2.0f;
    DeprecatedTrailColors colors;
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(1);
        t.Transfer(time, "m_Time");
        t.Transfer(startWidth, "m_StartWidth");
        t.Transfer(endWidth, "m_EndWidth");
        t.Transfer(colors, "m_Colors");
    }
};

TEST_F(LineRendererTest, OldLayoutsConvertWidthsColoursAndNames)
{
    LineRenderer& line = Make<LineRenderer>("LineRenderer");
    OldLine oldLine;
    ASSERT_TRUE(ReadOlderLayout(oldLine, line));
    EXPECT_FALSE(line.GetUseWorldSpace());
    // The larger width, 2, becomes the multiplier and the curve holds the fractions: 0.5 / 2 =
    // 0.25 at the start and 2 / 2 = 1 at the end.
    EXPECT_EQ(line.GetParameters().widthMultiplier, 2.0f);
    EXPECT_EQ(line.GetParameters().widthCurve.GetKey(0).value, 0.25f);
    EXPECT_EQ(line.GetParameters().widthCurve.GetKey(1).value, 1.0f);

    struct Case
    {
        float start, end, multiplier, firstKey, lastKey;
    };
    // Widths of 0.5 and 0.25 stay as they are under a multiplier of 1, so the multiplier is not
    // lowered to the larger width when that is below 1. Widths of 4 and 2 give a multiplier of 4
    // with keys 4 / 4 = 1 and 2 / 4 = 0.5.
    for (const Case c : {Case{0.5f, 0.25f, 1.0f, 0.5f, 0.25f}, Case{4.0f, 2.0f, 4.0f, 1.0f, 0.5f}})
    {
        TrailRenderer& trail = Make<TrailRenderer>("TrailRenderer");
        OldTrail old;
        old.startWidth = c.start;
        old.endWidth = c.end;
        // Red climbs 0, 50, 100, 150, 200 while alpha falls 255, 205, 155, 105, 55, so each of the
        // five colours can be told apart in the gradient.
        for (int i = 0; i < 5; ++i)
            old.colors.colors[i] = ColorRGBA32(static_cast<uint8_t>(50 * i), 0, 0, static_cast<uint8_t>(255 - 50 * i));
        ASSERT_TRUE(ReadOlderLayout(old, trail));
        EXPECT_EQ(trail.GetTime(), 3.0f);
        const LineParameters& p = trail.GetParameters();
        EXPECT_EQ(p.widthMultiplier, c.multiplier);
        EXPECT_EQ(p.widthCurve.GetKey(0).value, c.firstKey);
        EXPECT_EQ(p.widthCurve.GetKey(1).value, c.lastKey);
        // The five colours are spread evenly, which puts the third one, red 100 and alpha 155, at
        // the middle. The tolerance leaves room for the gradient's own storage and blending.
        const ColorRGBAf middle = p.colorGradient.Evaluate(0.5f);
        EXPECT_NEAR(middle.r, 100.0f / 255.0f, 1e-3f);
        EXPECT_NEAR(middle.a, 155.0f / 255.0f, 1e-3f);
    }
}

TEST_F(LineRendererTest, BoxesFollowThePointsInWorldAndLocalSpace)
{
    LineRenderer& line = Make<LineRenderer>("LineRenderer");
    const Vector3f points[3] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}};
    line.SetPositionsCount(3);
    line.SetPositions(points, 3);
    TransformOf(line).SetPosition(Vector3f(10, 0, 0));
    SyncBoxes();
    // World space: the points themselves, grown by half the width.
    ExpectBox(line.GetTransformCache().worldAABB, Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(2.5f, 4.5f, 0.5f));
    // The transform does not move world-space points, so the local box is the world box taken back
    // by 10 along x: -0.5 - 10 = -10.5 and 2.5 - 10 = -7.5.
    ExpectBox(line.GetTransformCache().localAABB, Vector3f(-10.5f, -0.5f, -0.5f), Vector3f(-7.5f, 4.5f, 0.5f));

    line.SetUseWorldSpace(false);
    SyncBoxes();
    // The same points now count as local and move with the transform: x runs from 0 + 10 - 0.5 =
    // 9.5 to 2 + 10 + 0.5 = 12.5.
    ExpectBox(line.GetTransformCache().worldAABB, Vector3f(9.5f, -0.5f, -0.5f), Vector3f(12.5f, 4.5f, 0.5f));

    line.SetPositionsCount(0);
    SyncBoxes();
    // With no points the box shrinks to the transform's position and is not grown by the width.
    ExpectBox(line.GetTransformCache().worldAABB, Vector3f(10, 0, 0), Vector3f(10, 0, 0));
}

TEST_F(LineRendererTest, GeometryJobsEqualASingleBuildAndKeepTheirSnapshot)
{
    std::vector<Renderer*> lines;
    for (int i = 0; i < 6; ++i)
    {
        LineRenderer& line = Make<LineRenderer>("LineRenderer");
        const Vector3f points[4] = {{0, 0, -5}, {1, float(i), -5}, {2, 0, -6}, {3, 1, -5}};
        line.SetPositionsCount(2 + i % 3);
        // Four points are always offered; a shorter line takes only as many as its count allows.
        line.SetPositions(points, 4);
        line.SetLoop(i == 4);
        line.SetUseWorldSpace(i % 2 == 0);
        line.GetWritableParameters().alignment = i / 3;
        line.GetWritableParameters().numCornerVertices = i % 3;
        line.GetWritableParameters().numCapVertices = i == 1 ? 2 : 0;
        TransformOf(line).SetPosition(Vector3f(float(i), 1, 0));
        lines.push_back(&line);
    }
    LineRenderer& single = Make<LineRenderer>("LineRenderer");
    single.SetPositionsCount(1);  // below two points: no job, no node
    lines.push_back(&single);
    // The jobs and the expected strips below both use the cached world matrices, so these must be
    // current before either starts.
    SyncBoxes();

    Matrix4x4f worldToCamera;
    worldToCamera.SetTranslate(Vector3f(0, -1, -2));
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertAffine(worldToCamera, cameraToWorld);
    PrepareLineGeometry(lines.data(), static_cast<int32_t>(lines.size()), worldToCamera);

    // Changes made while the jobs run go to copies: the jobs build what was there.
    std::vector<std::vector<LineStripVertex>> expected;
    for (int i = 0; i < 6; ++i)
    {
        LineRenderer& line = static_cast<LineRenderer&>(*lines[i]);
        const Matrix4x4f& world = line.GetTransformCache().worldMatrix;
        // Alignment 0 builds the strip facing the camera, so points go into camera space and the
        // result comes back through cameraToWorld. Otherwise the strip is aligned to the line's
        // own transform and that matrix pair is used instead.
        Matrix4x4f toAlignment = worldToCamera, toWorld = cameraToWorld;
        if (line.GetParameters().alignment != 0)
        {
            Matrix4x4f::InvertAffine(world, toAlignment);
            toWorld = world;
        }
        if (!line.GetUseWorldSpace())
            toAlignment = toAlignment * world;
        std::vector<LineStripVertex> built(static_cast<size_t>(line.GetVertexCount()));
        LineStripVertex* cursor = built.data();
        // Must run before the two setters below, since it reads the live parameters and points
        // that they change.
        BuildLineStrip(cursor, line.GetParameters(), toAlignment, toWorld, line.GetPoints().points.data(),
                       line.GetPositionsCount(), line.GetLoop());
        expected.push_back(built);
        // Both shared records are hit, parameters and points. A job that read the live ones would
        // produce a strip 7 wide or starting at (100, 100, 100), and the comparison would fail.
        line.SetStartWidth(7.0f);
        line.SetPosition(0, Vector3f(100, 100, 100));
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(SameVertices(JobVertices(static_cast<LineRenderer*>(lines[i])->GetChunk(), static_cast<LineRenderer*>(lines[i])->GetVertexByteOffset(),
                                             static_cast<int32_t>(expected[i].size())),
                                 expected[i]))
            << i;
    // The jobs gave their references back: the components own their records alone again.
    for (Renderer* line : lines)
        EXPECT_EQ(static_cast<LineRenderer*>(line)->GetParameters().GetRefCount(), 1);

    // Nodes: the lines of two points and more, each with its slice.
    VisibleRendererListFixture visible(lines);
    RenderNodeQueue queue;
    RenderNodeQueue::PrepareFromCullResults(visible.Input(), 0, queue);
    // Seven renderers go in and six nodes come out, because the single-point line makes none. The
    // rest keep their order, so node i belongs to line i.
    ASSERT_EQ(queue.GetRendererNodeCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        const RenderNode& node = queue.GetNode(static_cast<size_t>(i));
        const LineNodeData& data = *static_cast<const LineNodeData*>(node.typeData);
        // The width and position edits made above do not alter how many vertices a line needs, so
        // the live count still matches the slice.
        EXPECT_EQ(data.vertexCount, static_cast<uint32_t>(static_cast<LineRenderer*>(lines[i])->GetVertexCount()));
        EXPECT_EQ(data.vertexByteOffset, static_cast<LineRenderer*>(lines[i])->GetVertexByteOffset());
        EXPECT_EQ(node.typeWord, static_cast<uint32_t>(kRendererLine));
    }
}

// An animation module that records the bindings the classes register at start-up.
class RecordingAnimation final : public IAnimation
{
public:
    const ClassType* GetAnimatorType() const override { return nullptr; }
    bool MatchSkeletonBones(Component&, const uint32_t*, int32_t, uint16_t*) override { return false; }
    void RegisterPropertyBinding(const ClassType& type, int32_t bindingType, const IAnimationBinding& binding) override
    {
        // Keeps the binding's address, not a copy, so a test can ask whether one particular
        // binding object was registered.
        registered.push_back({&type, bindingType, &binding});
    }
    JobFence GetAnimatorFence(Component&) override { return JobFence(); }
    void AddEventCallback(Component&, AnimatorEventCallback, void*) override {}
    void RemoveEventCallback(Component&, AnimatorEventCallback, void*) override {}
    struct Registration
    {
        const ClassType* type;
        int32_t bindingType;
        const IAnimationBinding* binding;
    };
    std::vector<Registration> registered;
};

// Adds a recording animation module to the renderer fixture. The module has to be in place while
// the base SetUp starts the object model, because the classes register their bindings then, and it
// is removed only after the model has stopped.
class LineWidthBindingTest : public LineRendererTest
{
protected:
    void SetUp() override
    {
        SetIAnimation(&m_Animation);
        LineRendererTest::SetUp();
    }
    void TearDown() override
    {
        LineRendererTest::TearDown();
        SetIAnimation(nullptr);
    }
    RecordingAnimation m_Animation;
};

// "m_Parameters.widthMultiplier" is registered for lines (29) and trails (30) and binds float curves
// of either class only; the setter writes the renderer's own parameters while a job holds the old
// ones, and the box follows the width.
TEST_F(LineWidthBindingTest, WidthMultiplierBindsLinesAndTrailsAndCopiesHeldParameters)
{
    const IAnimationBinding& width = GetLineWidthMultiplierBinding();
    // Looks for this exact binding under the given class and returns the type number it was
    // registered with, or -1 if there is none, which cannot equal either expected value.
    auto registeredAs = [&](const ClassType* type) {
        for (const RecordingAnimation::Registration& r : m_Animation.registered)
            if (r.type == type && r.binding == &width)
                return r.bindingType;
        return -1;
    };
    EXPECT_EQ(registeredAs(LineRenderer::GetClassTypeStatic()), 29);
    EXPECT_EQ(registeredAs(TrailRenderer::GetClassTypeStatic()), 30);

    LineRenderer& line = Make<LineRenderer>("LineRenderer");
    TrailRenderer& trail = Make<TrailRenderer>("TrailRenderer");
    GameObject* other = CreateGameObjectWithComponents("Other", {"Transform"});
    m_Objects.push_back(other);
    SyncBoxes();   // the boxes current before the width changes
    struct Case
    {
        const char* path;
        bool pptr;
        bool accepted;
    };
    // The path has to match whole and in case, and the curve must be a float curve: the right path
    // is refused for an object reference curve, and so is the right path with something appended.
    const Case cases[] = {
        {"m_Parameters.widthMultiplier", false, true},
        {"m_Parameters.widthMultiplier", true, false},
        {"m_Parameters.WidthMultiplier", false, false},
        {"m_Parameters.widthMultiplier.x", false, false},
        {"m_Parameters.widthCurve", false, false},
        {"", false, false},
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        binding.isPPtrCurve = c.pptr ? 1 : 0;
        EXPECT_EQ(width.GenerateBinding(core::string(c.path), c.pptr, binding), c.accepted) << c.path;
    }
    GenericBinding binding;
    ASSERT_TRUE(width.GenerateBinding(core::string("m_Parameters.widthMultiplier"), false, binding));
    BoundCurve unused;
    // A Transform has no line parameters, so binding refuses it by returning null.
    EXPECT_EQ(width.BindValue(*other->GetTransform(), binding, unused), nullptr);
    GenericBinding wrongKey = binding;
    // Flipping one bit gives a key other than the one GenerateBinding wrote. Even a proper line
    // must then be refused, so the class alone is not enough to bind.
    wrongKey.attribute ^= 1u;
    EXPECT_EQ(width.BindValue(line, wrongKey, unused), nullptr);

    for (Renderer* renderer : {static_cast<Renderer*>(&line), static_cast<Renderer*>(&trail)})
    {
        BoundCurve bound;
        ASSERT_NE(width.BindValue(*renderer, binding, bound), nullptr);
        // BindValue returns the value's address, but the test fills in the target and the custom
        // binding itself, since GetFloatValue and SetFloatValue are given nothing but this record.
        bound.targetObject = renderer;
        bound.customBinding = const_cast<IAnimationBinding*>(&width);
        const bool isLine = renderer == &line;
        // Fetches the record anew on each call. A reference saved before the write would go on
        // showing the old record and miss the switch to a copy.
        auto parameters = [&]() -> const LineParameters& {
            return isLine ? line.GetParameters() : trail.GetParameters();
        };
        EXPECT_FLOAT_EQ(width.GetFloatValue(bound), parameters().widthMultiplier);
        // A job's reference: the write goes to a copy, the held record keeps its value.
        const LineParameters* held = &parameters();
        const float before = held->widthMultiplier;
        // Raises the count above one, as a running job would, which is what forces the setter to
        // copy instead of writing in place.
        const_cast<LineParameters*>(held)->Retain();
        width.SetFloatValue(bound, 3.0f);
        EXPECT_NE(&parameters(), held);
        EXPECT_FLOAT_EQ(held->widthMultiplier, before);
        EXPECT_FLOAT_EQ(parameters().widthMultiplier, 3.0f);
        EXPECT_FLOAT_EQ(width.GetFloatValue(bound), 3.0f);
        // The renderer has moved on to its copy, so this gives up the old record's last reference,
        // and held must not be read after it.
        const_cast<LineParameters*>(held)->Release();
    }
    // The line's box widened by half the new width on every axis.
    SyncBoxes();
    const AABB box = line.GetTransformCache().worldAABB;
    // The default line runs from the origin to (0, 0, 1). Half of the new width 3 is 1.5, so the
    // box starts at -1.5 on each axis and reaches 1 + 1.5 = 2.5 in z.
    ExpectBox(box, Vector3f(-1.5f, -1.5f, -1.5f), Vector3f(1.5f, 1.5f, 2.5f));
}

// A line or trail asked for its geometry on its own, with no camera rendering: its strip alone in
// a chunk, built in the identity's space (view alignment), the references given back after.
TEST_F(LineRendererTest, ASingleRendererBuildsItsGeometryAloneWithoutACamera)
{
    // Makes sure no camera is current, since one would supply a view other than the identity. The
    // render manager itself may be absent, hence the test for null first.
    ASSERT_EQ(GetRenderManager() == nullptr ? nullptr : GetRenderManager()->GetCurrentCamera(), nullptr);
    LineRenderer& line = Make<LineRenderer>("LineRenderer");
    const Vector3f points[3] = {{0, 0, -5}, {1, 2, -5}, {3, 0, -6}};
    line.SetPositionsCount(3);
    line.SetPositions(points, 3);
    line.GetWritableParameters().alignment = 0;
    line.GetWritableParameters().numCornerVertices = 2;
    TrailRenderer& trail = Make<TrailRenderer>("TrailRenderer");
    trail.AddPoint(Vector3f(0, 1, -4));
    trail.AddPoint(Vector3f(2, 1, -4));
    // Moved without an update pass, so this position is not recorded as a point, yet it still has
    // to appear as the head of the strip.
    TransformOf(trail).SetPosition(Vector3f(3, 1, -4));
    SyncBoxes();

    PrepareSingleLineGeometry(line);
    std::vector<LineStripVertex> built(static_cast<size_t>(line.GetVertexCount()));
    LineStripVertex* cursor = built.data();
    BuildLineStrip(cursor, line.GetParameters(), Matrix4x4f::identity, Matrix4x4f::identity, points, 3, false);
    // Built alone, the strip starts at the front of its chunk.
    EXPECT_EQ(line.GetVertexByteOffset(), 0u);
    EXPECT_TRUE(SameVertices(JobVertices(line.GetChunk(), line.GetVertexByteOffset(), line.GetVertexCount()), built));
    EXPECT_EQ(line.GetParameters().GetRefCount(), 1);

    PrepareSingleLineGeometry(trail);
    const Vector3f newestFirst[3] = {TransformOf(trail).GetPosition(), {2, 1, -4}, {0, 1, -4}};
    // Two recorded points and the current position make three positions, at two vertices each.
    ASSERT_EQ(trail.GetVertexCount(), 6);
    std::vector<LineStripVertex> trailBuilt(6);
    cursor = trailBuilt.data();
    BuildLineStrip(cursor, trail.GetParameters(), Matrix4x4f::identity, Matrix4x4f::identity, newestFirst, 3, false);
    EXPECT_EQ(trail.GetVertexByteOffset(), 0u);
    EXPECT_TRUE(SameVertices(JobVertices(trail.GetChunk(), trail.GetVertexByteOffset(), 6), trailBuilt));
    EXPECT_EQ(trail.GetParameters().GetRefCount(), 1);
}

// Many visible lines and trails: nodes made in the preparation jobs, those whose material is not
// ready made on the main thread after them; each carries its renderer's slice, and the queue gives
// back every material reference it took.
TEST_F(LineRendererTest, NodesAreMadeInJobsAndOnTheMainThreadForMaterialsNotReady)
{
    Material* ready = Object::Produce<Material>(MemLabel::Material);
    // This call hands over a reference, which is released two lines on. The pointer stays usable
    // for the counts below because the material still holds the data.
    SharedMaterialData* readyData = ready->GetSharedMaterialData();
    readyData->m_PropertiesValid = true;
    readyData->Release();
    Material* loading = Object::Produce<Material>(MemLabel::Material);
    std::vector<Renderer*> renderers, late;
    // Even indices are lines and odd ones trails. The remainder test picks 5, 102, 199 and 296 for
    // the material that is not ready, so four nodes come late, two from each class.
    for (int i = 0; i < 300; ++i)
    {
        Renderer* renderer = nullptr;
        if (i % 2 == 0)
            renderer = &Make<LineRenderer>("LineRenderer");
        else
        {
            TrailRenderer& trail = Make<TrailRenderer>("TrailRenderer");
            // Make has reset the trail, so it needs one point here. Together with the current
            // position that makes two, enough for a node.
            trail.AddPoint(Vector3f(float(i), 0, 0));
            renderer = &trail;
        }
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(i % 97 == 5 ? loading : ready), 0);
        if (i % 97 == 5)
            late.push_back(renderer);
        renderers.push_back(renderer);
    }
    // Taken after all materials are assigned, so that only the references held by the queue show
    // up as a difference.
    const int32_t readyRefs = readyData->GetRefCount();
    VisibleRendererListFixture visible(renderers);
    {
        // The inner scope ends the queue's life before the final count, which is how its returned
        // references become visible.
        RenderNodeQueue queue;
        RenderNodeQueue::PrepareFromCullResults(visible.Input(), 0, queue);
        ASSERT_EQ(queue.GetRendererNodeCount(), 300);
        // Each node with a ready material holds one reference: 300 - 4 = 296 more than before.
        EXPECT_EQ(readyData->GetRefCount(), readyRefs + 300 - static_cast<int32_t>(late.size()));
        // The nodes made on the main thread are appended after those from the jobs, in visible
        // order, so the four late renderers sit at 296 to 299.
        for (size_t i = 0; i < late.size(); ++i)
            EXPECT_EQ(queue.GetNode(300 - late.size() + i).renderer, late[i]) << i;
        for (int i = 0; i < 300; ++i)
        {
            const RenderNode& node = queue.GetNode(static_cast<size_t>(i));
            ASSERT_NE(node.typeData, nullptr) << i;
            const Renderer& renderer = *static_cast<const Renderer*>(node.renderer);
            const uint32_t vertices = renderer.GetRendererType() == kRendererLine
                                          ? static_cast<uint32_t>(static_cast<const LineRenderer&>(renderer).GetVertexCount())
                                          : static_cast<uint32_t>(static_cast<const TrailRenderer&>(renderer).GetVertexCount());
            EXPECT_EQ(static_cast<const LineNodeData*>(node.typeData)->vertexCount, vertices) << i;
            EXPECT_EQ(node.typeWord, static_cast<uint32_t>(renderer.GetRendererType())) << i;
        }
    }
    EXPECT_EQ(readyData->GetRefCount(), readyRefs);
    // The renderers still refer to the two materials, so they are destroyed before them. Clearing
    // the list then keeps TearDown from destroying the same objects twice.
    for (GameObject* go : m_Objects)
        DestroyGameObjectHierarchy(*go);
    m_Objects.clear();
    Object::Delete(ready);
    Object::Delete(loading);
}

TEST_F(LineRendererTest, TrailsRecordAsTheyMoveExpireAndBoundTheirPoints)
{
    // A trail added at run time records its position as it wakes; after that only moves record.
    TrailRenderer& trail = Make<TrailRenderer>("TrailRenderer", false);
    Transform& transform = TransformOf(trail);
    ASSERT_TRUE(trail.IsInScene());
    ASSERT_EQ(trail.GetPositionCount(), 1);
    trail.GetWritableParameters().widthMultiplier = 0.0f;  // boxes of the points alone
    UpdateTrailsInScene();
    EXPECT_EQ(trail.GetPositionCount(), 1);
    // Ten steps of half a unit, 0.1 seconds apart, each leave one point. With the one recorded on
    // waking that makes 11, the newest at x = 5.
    for (int i = 1; i <= 10; ++i)
    {
        s_Now = 0.1 * i;
        transform.SetPosition(Vector3f(0.5f * i, 0, 0));
        UpdateTrailsInScene();
        UpdateTrailsInScene();  // no move, no point
    }
    ASSERT_EQ(trail.GetPositionCount(), 11);
    // Twelve positions (the current one and the eleven points).
    EXPECT_EQ(trail.GetVertexCount(), 24);
    trail.GetWritableParameters().numCapVertices = 1;
    // The count follows the cap setting at once, with no rebuild: one cap vertex adds 12. The
    // setting goes back to 0 so that the strip compared below has 24 vertices again.
    EXPECT_EQ(trail.GetVertexCount(), 24 + 12);
    trail.GetWritableParameters().numCapVertices = 0;
    // SyncBoxes is not called first, so the box must already fit the points when
    // UpdateTrailsInScene returns.
    ExpectBox(trail.GetTransformCache().worldAABB, Vector3f(0, 0, 0), Vector3f(5, 0, 0));

    // Drawing: the job's strip runs from the current position through the points, newest first.
    Renderer* trails[1] = {&trail};
    PrepareTrailGeometry(trails, 1, Matrix4x4f::identity);
    std::vector<Vector3f> positions(12);
    positions[0] = transform.GetPosition();
    Vector3f oldestFirst[11];
    // GetPositions returns the points oldest first, the reverse of the order in the strip, so the
    // loop below copies them back to front behind the current position.
    ASSERT_EQ(trail.GetPositions(oldestFirst, 11), 11);
    for (int i = 0; i < 11; ++i)
        positions[1 + i] = oldestFirst[10 - i];
    std::vector<LineStripVertex> built(24);
    LineStripVertex* cursor = built.data();
    BuildLineStrip(cursor, trail.GetParameters(), Matrix4x4f::identity, Matrix4x4f::identity, positions.data(), 12, false);
    EXPECT_TRUE(SameVertices(JobVertices(trail.GetChunk(), trail.GetVertexByteOffset(), 24), built));

    // Lifetime 5: the point of time 0 is live at 5 and gone after; the box shrinks with the points.
    s_Now = 5.0;
    // The result says whether the trail calls for its object's destruction, not whether points
    // were removed.
    EXPECT_FALSE(trail.RemoveExpiredPoints(false));
    EXPECT_EQ(trail.GetPositionCount(), 11);
    // At 5.25 the points older than 5 seconds are those of 0, 0.1 and 0.2. The oldest left is that
    // of 0.3 at x = 1.5, which gives the box its new lower edge.
    s_Now = 5.25;
    transform.SetPosition(Vector3f(5, 1, 0));
    UpdateTrailsInScene();
    EXPECT_EQ(trail.GetPositionCount(), 11 - 3 + 1);  // times 0, 0.1 and 0.2 went; (5, 1, 0) came
    ExpectBox(trail.GetTransformCache().worldAABB, Vector3f(1.5f, 0, 0), Vector3f(5, 1, 0));
    s_Now = 100.0;
    // No update pass runs at this time, so preparing the geometry must itself drop expired points.
    // The current position alone does not make a strip, so no vertices and no node are left.
    PrepareTrailGeometry(trails, 1, Matrix4x4f::identity);
    EXPECT_EQ(trail.GetPositionCount(), 0);
    EXPECT_EQ(trail.GetVertexCount(), 0);
    VisibleRendererListFixture visible(std::vector<TrailRenderer*>{&trail});
    RenderNodeQueue queue;
    RenderNodeQueue::PrepareFromCullResults(visible.Input(), 0, queue);
    EXPECT_EQ(queue.GetRendererNodeCount(), 0);
}

TEST_F(LineRendererTest, AnEmptiedTrailDestroysItsObjectOnlyWhilePlayingAndAfterPoints)
{
    struct Case
    {
        bool autodestruct, playing, recorded, reloaded, skip;
        bool destroys;
    };
    // Destruction needs all of these: autodestruct set, the world playing, a point seen earlier
    // and no skip. The second to fifth cases each take one of them away; the last shows that a
    // reload with autodestruct set keeps the memory of points.
    for (const Case c : {Case{true, true, true, false, false, true}, Case{true, false, true, false, false, false},
                         Case{false, true, true, false, false, false}, Case{true, true, false, false, false, false},
                         Case{true, true, true, false, true, false}, Case{true, true, true, true, false, true}})
    {
        s_Now = 0.0;
        // The reset removes the point recorded on waking, so a case without recording has never
        // had a live point when it is checked.
        TrailRenderer& trail = Make<TrailRenderer>("TrailRenderer");
        trail.SetAutodestruct(c.autodestruct);
        SetIsWorldPlaying(c.playing);
        if (c.recorded)
        {
            trail.AddPoint(Vector3f(1, 2, 3));
            // This call does more than check: finding a live point is what the trail remembers,
            // and the later pass needs that memory to destroy.
            EXPECT_FALSE(trail.RemoveExpiredPoints(false));  // live: seen
        }
        if (c.reloaded)
        {
            ASSERT_TRUE(ReadObjectBytes(trail, WriteObjectBytes(trail)));
        }
        s_Now = 10.0;
        // At time 10 a point of time 0 is past the lifetime of 5. The trail is still read after a
        // true result, so the call must not delete the object on the spot.
        EXPECT_EQ(trail.RemoveExpiredPoints(c.skip), c.destroys)
            << c.autodestruct << c.playing << c.recorded << c.reloaded << c.skip;
        // Points expire in every case. Skipping holds back the destruction only, not the removal.
        EXPECT_EQ(trail.GetPositionCount(), 0);
    }
    // A trail loaded without autodestruct forgets it had points: setting it later does not destroy.
    s_Now = 0.0;
    TrailRenderer& loaded = Make<TrailRenderer>("TrailRenderer");
    SetIsWorldPlaying(true);
    loaded.AddPoint(Vector3f(0, 0, 0));
    // Lets the trail notice its live point, so that the reload has something to forget. Without
    // this pass the final check would hold for a trail that had never seen a point.
    loaded.RemoveExpiredPoints(false);
    ASSERT_TRUE(ReadObjectBytes(loaded, WriteObjectBytes(loaded)));
    loaded.SetAutodestruct(true);
    s_Now = 10.0;
    EXPECT_FALSE(loaded.RemoveExpiredPoints(false));
}
}  // namespace
