// The scene's mesh-drawn effects and the cutting code's records: the segment effect and its chain
// (the mesh layout, its own mesh and material, the material's values), the lightning bolt line
// (its shapes, timer, frames and sheets) and the edge, edge-hit and preset records.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Game/EngineTests/Tests/PrefabResourceTest.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/Effects/LightningBoltLine.h"
#include "Game/Scene/Effects/MeshEffectValues.h"
#include "Game/Scene/Effects/MeshMaterialEffectA.h"
#include "Game/Scene/Effects/MeshRecords.h"
#include "Game/Scene/SceneObjects.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/LineRenderer.h"

namespace mesh_effects_tests
{
using Game::LightningBoltLine;
using Game::MeshMaterialEffectA;
using Game::PrefabAttacher;

// Builds small scenes of segments, chains and bolts, steps them so that their components start,
// then reads back the meshes, material values and line points and compares them with worked
// numbers. Order matters throughout: what a test sets before the first Step is what the component
// starts with, and a later change shows only after a direct call to Update or to a redraw. The
// helpers below return parts that have not started yet, and the bolt fixture further down adds a
// started one on the same base. The last test checks plain records and needs no scene step.
class MeshEffectsTest : public PrefabResourceTest
{
protected:
    // A segment on a new object with a mesh filter and a renderer of the material (none: null).
    MeshMaterialEffectA* Segment(const char* name, VexraEngine::Material* material)
    {
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, name);
        object->AddComponent<VexraEngine::MeshFilter>();
        auto* renderer = object->AddComponent<VexraEngine::MeshRenderer>();
        // With no material the renderer is left without one, which is how the second test reaches
        // the logged case.
        if (material != nullptr)
            renderer->set_sharedMaterial(material);
        // The effect joins last, beside a filter and a renderer that already exist, and has not
        // started when the caller gets it. Points, colours and flags can therefore still be set
        // before the first Step.
        return object->AddComponent<MeshMaterialEffectA>();
    }
    static VexraEngine::Mesh* MeshOf(VexraEngine::Component* part)
    {
        // Gives null until the segment has started, because the filter is added without a mesh;
        // the first test checks exactly that.
        return part->GetComponent<VexraEngine::MeshFilter>()->get_sharedMesh();
    }
    static float ValueOf(VexraEngine::Material* material)
    {
        // Reads through the property name the effect itself declares, so a renamed property can't
        // leave the test looking at a different value from the one written.
        return material->GetFloat(cv::Str(Game::MeshEffectValues::kValueProperty));
    }
};

TEST_F(MeshEffectsTest, TheSegmentMeshHoldsBothEndsInTheLayoutOfEightVertices)
{
    MeshMaterialEffectA* fresh = Segment("Fresh", NewMaterial("Band"));
    EXPECT_EQ(fresh->get_StartPoint(), Vector3f(0, 0, 0));
    EXPECT_EQ(fresh->get_EndPoint(), Vector3f(0, 0, 100));
    // Before Start there is no mesh: the setter stores the point and re-shapes nothing.
    fresh->set_StartPoint(Vector3f(1, 2, 3));
    EXPECT_EQ(MeshOf(fresh), nullptr);
    // Starting builds the mesh from the stored points: the start (1, 2, 3) set above and the
    // untouched default end (0, 0, 100).
    Step();
    VexraEngine::Mesh* mesh = MeshOf(fresh);
    ASSERT_NE(mesh, nullptr);
    cv::Array<Vector3f>* positions = mesh->get_vertices();
    cv::Array<Vector3f>* normals = mesh->get_normals();
    cv::Array<Vector2f>* uv = mesh->get_uv();
    cv::Array<Vector2f>* uv2 = mesh->get_uv2();
    ASSERT_EQ(positions->Length(), 8);
    // What one vertex is expected to hold: the end it sits on and its entries in the two
    // coordinate sets.
    struct Row
    {
        bool atStart;
        Vector2f first, second;
    };
    // The band is four pairs of vertices, two pairs at each end. uv.x falls from 1 through 0.5 to
    // 0 along it and uv.y names the side. uv2.x is 1 for the outer pairs (0, 1, 6, 7) and 0 for
    // the inner ones (2 to 5). uv2.y is +1 on the side uv.y = 1 at the start, but on the side uv.y
    // = 0 at the end, where the direction to the other end is reversed.
    const Row rows[8] = {{true, {1, 1}, {1, 1}},       {true, {1, 0}, {1, -1}},    {true, {0.5f, 1}, {0, 1}},
                         {true, {0.5f, 0}, {0, -1}},   {false, {0.5f, 0}, {0, 1}}, {false, {0.5f, 1}, {0, -1}},
                         {false, {0, 0}, {1, 1}},      {false, {0, 1}, {1, -1}}};
    const Vector3f start(1, 2, 3), end(0, 0, 100);
    for (int32_t v = 0; v < 8; ++v)
    {
        SCOPED_TRACE(v);
        EXPECT_EQ((*positions)[v], rows[v].atStart ? start : end);
        // The normal holds the opposite end's position, not a surface direction, so a vertex
        // carries both ends of the segment. Recalculating the normals would destroy this.
        EXPECT_EQ((*normals)[v], rows[v].atStart ? end : start);
        EXPECT_EQ((*uv)[v], rows[v].first);
        EXPECT_EQ((*uv2)[v], rows[v].second);
    }
    // Six triangles: both caps and the body, each joining one side of the band to the other, and
    // together using every vertex; a cap's triangles stay at their end.
    cv::Array<int32_t>* triangles = mesh->get_triangles();
    ASSERT_EQ(triangles->Length(), 18);
    std::set<int32_t> used;
    for (int32_t t = 0; t < 18; t += 3)
    {
        // Collects the uv.y values of one triangle. Two different values mean it reaches from side
        // 0 to side 1; a single value would mean its corners all lie along one side.
        std::set<float> sides;
        for (int32_t k = 0; k < 3; ++k)
        {
            const int32_t index = (*triangles)[t + k];
            used.insert(index);
            sides.insert((*uv)[index].y);
        }
        EXPECT_EQ(sides.size(), 2u) << "triangle " << t / 3 << " spans the band";
    }
    EXPECT_EQ(used.size(), 8u);

    // The end points move the current mesh's positions and normals, the stored points stay.
    fresh->SetEndpoints(Vector3f(5, 0, 0), Vector3f(6, 0, 0));
    // The second call must replace the first, not add to it: vertex 0 ends at 7 with 8 as its
    // normal, vertex 7 at 8. The mesh stays the same object, so references to it remain good.
    fresh->SetEndpoints(Vector3f(7, 0, 0), Vector3f(8, 0, 0));
    EXPECT_EQ(MeshOf(fresh), mesh);
    EXPECT_EQ(mesh->get_vertices()->Elements()[0], Vector3f(7, 0, 0));
    EXPECT_EQ(mesh->get_normals()->Elements()[0], Vector3f(8, 0, 0));
    EXPECT_EQ(mesh->get_vertices()->Elements()[7], Vector3f(8, 0, 0));
    EXPECT_EQ(fresh->get_StartPoint(), start);
}

TEST_F(MeshEffectsTest, TheSegmentDrivesItsOwnMaterialAndReleasesItsMeshAndMaterial)
{
    VexraEngine::Material* shared = NewMaterial("Band");
    shared->set_color(ColorRGBAf(0, 1, 0, 1));
    // The shared material starts green with the value 7, both different from what the segments are
    // given, so the direction of the copy shows in the results.
    shared->SetFloat(cv::Str(Game::MeshEffectValues::kValueProperty), 7.0f);
    MeshMaterialEffectA* pushed = Segment("Pushed", shared);
    // The flag decides which way values flow at the start. With it, the component's red and 20 go
    // to the material; without it, as in the second segment, the component takes over the
    // material's green and 7.
    pushed->set_OverrideMaterial(true);
    pushed->set_EffectColor(ColorRGBAf(1, 0, 0, 1));
    pushed->set_EffectValue(20.0f);
    MeshMaterialEffectA* adopted = Segment("Adopted", shared);
    adopted->set_EffectColor(ColorRGBAf(1, 0, 0, 1));
    Step();
    VexraEngine::Material* own = pushed->material;
    ASSERT_NE(own, nullptr);
    // The segment works on an instance of its own. Writing to the shared material would turn the
    // other segment red as well, which the check on the shared colour below would catch.
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->get_color(), ColorRGBAf(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(ValueOf(own), 20.0f);
    EXPECT_EQ(adopted->get_EffectColor(), ColorRGBAf(0, 1, 0, 1)) << "a colour set before Start is lost";
    EXPECT_FLOAT_EQ(adopted->get_EffectValue(), 7.0f);
    EXPECT_EQ(shared->get_color(), ColorRGBAf(0, 1, 0, 1));

    // Two colours in one frame: the last is written once, on the next update.
    pushed->set_EffectColor(ColorRGBAf(0, 0, 1, 1));
    pushed->set_EffectColor(ColorRGBAf(1, 1, 0, 1));
    EXPECT_EQ(own->get_color(), ColorRGBAf(1, 0, 0, 1)) << "not at once";
    // Update is called directly, so the pending colour is written by this one call and not by a
    // whole scene step.
    pushed->Update();
    EXPECT_EQ(own->get_color(), ColorRGBAf(1, 1, 0, 1));
    // Grey is put on the material behind the component's back. If Update wrote the colour on each
    // call, yellow would return here; the grey stays because nothing is pending.
    own->set_color(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    pushed->Update();
    EXPECT_EQ(own->get_color(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1)) << "written once only";

    // A renderer without a material: logged, nothing to drive.
    MeshMaterialEffectA* bare = Segment("Bare", nullptr);
    {
        // The capture has to be open before the step, since the message comes when the segment
        // starts.
        LogCapture log;
        Step();
        EXPECT_TRUE(log.Contains("MeshMaterialEffectA: Bare has no material to drive"));
    }
    EXPECT_EQ(bare->material, nullptr);
    EXPECT_NE(MeshOf(bare), nullptr) << "the mesh is still built";

    // The IDs are taken while the objects still exist. After the destruction the pointers can't be
    // read any more, but an ID can still be looked up and gives null once its object is gone.
    const int32_t meshID = Native(MeshOf(pushed))->GetInstanceID(), materialID = Native(own)->GetInstanceID();
    const int32_t objectID = Native(pushed->get_gameObject())->GetInstanceID();
    VexraEngine::Object::Destroy(pushed->get_gameObject());
    // Two steps leave room for the object to go first and for the mesh and the material it owned
    // to follow.
    Step();
    Step();
    EXPECT_EQ(Object::IDToPointer(objectID), nullptr);
    EXPECT_EQ(Object::IDToPointer(meshID), nullptr) << "the segment's mesh goes with it";
    EXPECT_EQ(Object::IDToPointer(materialID), nullptr) << "and its material instance";
    // The shared material belongs to the test and must outlive the segment; releasing it along
    // with the instance would break other users of it.
    EXPECT_NE(Object::IDToPointer(Native(shared)->GetInstanceID()), nullptr);
}

TEST_F(MeshEffectsTest, TheChainLaysOneSegmentPerPairOfPointsAndReshapesThem)
{
    VexraEngine::GameObject* prefab = AddPrefab("effects/segment", "Segment");
    prefab->AddComponent<VexraEngine::MeshFilter>();
    prefab->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Band"));
    prefab->AddComponent<MeshMaterialEffectA>()->set_OverrideMaterial(true);
    // The prefab is switched off so that it doesn't run as a segment itself. The loop below
    // switches the laid segments on before the second step, in which they build their meshes.
    prefab->SetActive(false);
    VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Chain");
    // The chain stands away from the origin on purpose: a segment left at the world's origin would
    // show a local position of (0, -1, 0) and fail the check below.
    object->get_transform()->set_position(Vector3f(0, 1, 0));
    auto* chain = object->AddComponent<PrefabAttacher>();
    chain->segmentPrefab = prefab;
    chain->points = PointArray({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}});
    Step();
    ASSERT_NE(chain->segments, nullptr);
    // Four points make three segments, 0-1, 1-2 and 2-3, so segment i runs from point i to point i
    // + 1.
    ASSERT_EQ(chain->segments->Length(), 3);
    EXPECT_EQ(object->get_transform()->get_childCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        MeshMaterialEffectA* segment = (*chain->segments)[i];
        segment->get_gameObject()->SetActive(true);
    }
    Step();
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        MeshMaterialEffectA* segment = (*chain->segments)[i];
        EXPECT_EQ(segment->get_transform()->get_parent(), object->get_transform());
        EXPECT_EQ(segment->get_transform()->get_localPosition(), Vector3f(0, 0, 0));
        EXPECT_EQ(segment->get_StartPoint(), (*chain->points)[i]);
        EXPECT_EQ(segment->get_EndPoint(), (*chain->points)[i + 1]);
        EXPECT_EQ(MeshOf(segment)->get_vertices()->Elements()[7], (*chain->points)[i + 1]);
    }
    // Five points for three segments: the last one, (9, 9, 9), would need a fourth. The third
    // segment now begins at the new point 2, (1, 1, 5), in its mesh, while its stored start is
    // still (1, 1, 0).
    chain->SetPoints(PointArray({{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {2, 1, 5}, {9, 9, 9}}));
    EXPECT_EQ(MeshOf((*chain->segments)[2])->get_vertices()->Elements()[0], Vector3f(1, 1, 5));
    EXPECT_EQ((*chain->segments)[2]->get_StartPoint(), Vector3f(1, 1, 0)) << "the stored points stay";
    chain->set_EffectValue(6.0f);
    chain->set_EffectColor(ColorRGBAf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(chain->get_EffectValue(), 6.0f);
    for (MeshMaterialEffectA* segment : *chain->segments)
    {
        // The chain hands the value and the colour to its segments; a segment's own Update then
        // brings the pending colour to its material.
        segment->Update();
        EXPECT_FLOAT_EQ(ValueOf(segment->material), 6.0f);
        EXPECT_EQ(segment->material->get_color(), ColorRGBAf(0, 0, 1, 1));
    }

    // One point: no segments; no prefab: logged, none either.
    auto* lone = MakeSceneChild(nullptr, "Lone")->AddComponent<PrefabAttacher>();
    lone->segmentPrefab = prefab;
    lone->points = PointArray({{0, 0, 0}});
    auto* bare = MakeSceneChild(nullptr, "Bare")->AddComponent<PrefabAttacher>();
    // Two points would give one segment, so the empty array below can come only from the missing
    // prefab. In both cases the array exists with length 0 and is not null.
    bare->points = PointArray({{0, 0, 0}, {1, 0, 0}});
    LogCapture log;
    Step();
    ASSERT_NE(lone->segments, nullptr);
    EXPECT_EQ(lone->segments->Length(), 0);
    ASSERT_NE(bare->segments, nullptr);
    EXPECT_EQ(bare->segments->Length(), 0);
    EXPECT_TRUE(log.Contains("PrefabAttacher: Bare has no segment prefab"));
}

// A bolt with known ends, already started and in manual mode, so that a test decides when it
// draws. The helpers read the result from the renderer and its material, which is what ends up on
// screen, not from the bolt's own fields.
class LightningBoltTest : public MeshEffectsTest
{
protected:
    LightningBoltLine* Bolt(int32_t generations, int32_t seed)
    {
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Bolt");
        object->AddComponent<VexraEngine::LineRenderer>()->set_sharedMaterial(NewMaterial("Sheet"));
        auto* bolt = object->AddComponent<LightningBoltLine>();
        bolt->StartPosition = Vector3f(0, 0, 0);
        // The length of 4 sets the bound used in the next test: the first offset is 0.15 x 4 =
        // 0.6, the halves after it sum to less than 1.2, and a tenth of slack gives 1.32.
        bolt->EndPosition = Vector3f(4, 0, 0);
        bolt->Generations = generations;
        bolt->Seed = seed;
        // Set before the step, so that the bolt doesn't draw while it starts and the line is empty
        // when the caller gets it.
        bolt->ManualMode = true;
        Step();
        return bolt;
    }
    static std::vector<Vector3f> Line(LightningBoltLine* bolt)
    {
        // The points come from the native renderer behind the wrapper; the vector takes its size
        // from the renderer's count, so an emptied line gives an empty vector.
        auto* line = static_cast<LineRenderer*>(Native(bolt->GetComponent<VexraEngine::LineRenderer>()));
        std::vector<Vector3f> points(static_cast<size_t>(line->GetPositionsCount()));
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = line->GetPosition(static_cast<int32_t>(i));
        return points;
    }
    static Vector2f Offset(LightningBoltLine* bolt)
    {
        return bolt->GetComponent<VexraEngine::LineRenderer>()->get_material()->get_mainTextureOffset();
    }
};

TEST_F(LightningBoltTest, GenerationsGiveTheirPointsBetweenTheEnds)
{
    struct Case
    {
        int32_t generations;
        size_t points;
    };
    // Each generation splits every piece in two, so n generations give 2^n + 1 points: 3 give 9
    // and 8 give 257. Nine generations are over the limit and draw nothing, not a shortened bolt.
    for (const Case c : {Case{0, 2}, Case{1, 3}, Case{3, 9}, Case{6, 65}, Case{8, 257}, Case{9, 0}})
    {
        SCOPED_TRACE(c.generations);
        LightningBoltLine* bolt = Bolt(c.generations, 7);
        EXPECT_TRUE(Line(bolt).empty()) << "manual mode draws nothing by itself";
        bolt->Trigger();
        const std::vector<Vector3f> line = Line(bolt);
        ASSERT_EQ(line.size(), c.points);
        // Past the limit there are no ends to compare, and front() on an empty vector would be
        // undefined.
        if (line.empty())
            continue;
        EXPECT_EQ(line.front(), Vector3f(0, 0, 0));
        EXPECT_EQ(line.back(), Vector3f(4, 0, 0));
        // Each point within the sum of the halving offsets (0.15 of 4, then halves) of the line.
        for (const Vector3f& p : line)
            EXPECT_LT(std::sqrt(p.y * p.y + p.z * p.z), 2.0f * 0.6f * 1.1f + 1e-4f);
        // Without generations the line is just its two fixed ends, so a redraw has nothing to
        // vary.
        if (c.generations == 0)
            continue;
        bolt->Trigger();
        EXPECT_NE(Line(bolt), line) << "a new shape each redraw";
    }
    // The same seed draws the same bolt.
    LightningBoltLine* first = Bolt(5, 42);
    LightningBoltLine* second = Bolt(5, 42);
    first->Trigger();
    second->Trigger();
    // The two bolts are separate objects triggered one after the other. Exact equality shows that
    // each draws from its own seeded sequence; with a shared one the second bolt would continue
    // where the first left off.
    EXPECT_EQ(Line(first), Line(second));
}

TEST_F(LightningBoltTest, TheTimerCarriesItsOvershootAndManualModeStaysEmpty)
{
    LightningBoltLine* bolt = Bolt(2, 3);
    // A timer below zero has run over by that much, and the next period is shortened by it: 0.05 -
    // 0.03 = 0.02. A positive rest, as in the 0.01 below, is not added, so the period is the full
    // 0.05.
    bolt->timer = -0.03f;
    bolt->Trigger();
    EXPECT_NEAR(bolt->timer, 0.02f, 1e-6f);
    bolt->timer = 0.01f;
    bolt->Trigger();
    EXPECT_NEAR(bolt->timer, 0.05f, 1e-6f) << "no overshoot";
    // Setting the timer to zero by hand makes it run out in this Update, whatever the length of
    // the frame.
    bolt->timer = 0.0f;
    bolt->Update();
    EXPECT_TRUE(Line(bolt).empty()) << "manual mode empties the line when its timer runs out";
    bolt->ManualMode = false;
    bolt->timer = 0.0f;
    bolt->Update();
    // Two generations give 2^2 + 1 = 5 points.
    EXPECT_EQ(Line(bolt).size(), 5u) << "otherwise it redraws";
}

TEST_F(LightningBoltTest, FramesFollowTheAnimationModeOverTheSheet)
{
    struct Case
    {
        const char* name;
        int32_t rows, columns, mode;
        std::vector<Vector2f> offsets;  // after each redraw
        Vector2f scale;
    };
    // Ping-pong turns round without repeating an end frame: 0, 1, 2, 3, 2, 1, 0, 1. The loop walks
    // along a row before it moves to the next, so frame 2 of a 2 x 2 sheet is at (0, 0.5). The
    // scale is one over the columns and one over the rows, and a column count of 0 is taken as 1.
    const Case cases[] = {
        {"ping-pong over 4", 1, 4, 3, {{0, 0}, {0.25f, 0}, {0.5f, 0}, {0.75f, 0}, {0.5f, 0}, {0.25f, 0}, {0, 0}, {0.25f, 0}}, {0.25f, 1}},
        {"loop over 2 x 2", 2, 2, 2, {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}}, {0.5f, 0.5f}},
        {"none", 1, 4, 0, {{0, 0}, {0, 0}}, {0.25f, 1}},
        {"no columns: one", 1, 0, 3, {{0, 0}, {0, 0}, {0, 0}}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Bolt");
        object->AddComponent<VexraEngine::LineRenderer>()->set_sharedMaterial(NewMaterial("Sheet"));
        auto* bolt = object->AddComponent<LightningBoltLine>();
        // The sheet's size is set before the step, so the scale is already right when the bolt has
        // started.
        bolt->Rows = c.rows;
        bolt->Columns = c.columns;
        bolt->AnimationMode = c.mode;
        bolt->ManualMode = true;
        bolt->Generations = 1;
        Step();
        VexraEngine::Material* material = bolt->GetComponent<VexraEngine::LineRenderer>()->get_material();
        // The vector holds the scale in x and y; the offset is read separately after each redraw.
        // The first redraw shows frame 0, not frame 1.
        const Vector4f scaleAndOffset = material->GetTextureScaleAndOffsetImpl(VexraEngine::Shader::PropertyToID(CV_LIT(u"_MainTex")));
        EXPECT_EQ(Vector2f(scaleAndOffset.x, scaleAndOffset.y), c.scale);
        for (size_t i = 0; i < c.offsets.size(); ++i)
        {
            bolt->Trigger();
            EXPECT_EQ(Offset(bolt), c.offsets[i]) << "redraw " << i;
        }
    }
    // A random frame stays on the sheet.
    LightningBoltLine* random = Bolt(1, 9);
    random->Columns = 4;
    random->AnimationMode = 1;
    // This bolt has already started with its former sheet size, so the change of columns has to be
    // announced before a redraw uses it.
    random->UpdateFromMaterialChange();
    std::set<float> seen;
    for (int i = 0; i < 40; ++i)
    {
        random->Trigger();
        seen.insert(Offset(random).x);
    }
    // Forty draws must reach all four frames and nothing else; the fixed seed keeps the outcome
    // the same from run to run. Quarters are exact in binary, so the floats can be compared as set
    // members.
    EXPECT_EQ(seen, (std::set<float>{0.0f, 0.25f, 0.5f, 0.75f}));
}

TEST_F(MeshEffectsTest, TheRecordsKeepTheirRulesAndRefuseMarshalling)
{
    auto* a = cv::New<Game::MeshVertex>();
    auto* b = cv::New<Game::MeshVertex>();
    a->position = Vector3f(1, 2, 3);
    b->position = Vector3f(4, 6, 8);
    auto* edge = cv::New<Game::MeshEdge>();
    edge->Construct(a, b);
    // The direction is the second position minus the first, (4 - 1, 6 - 2, 8 - 3), and keeps its
    // length; it is not normalised.
    EXPECT_EQ(edge->direction, Vector3f(3, 4, 5));
    for (const auto& [first, second] : {std::pair{a, (Game::MeshVertex*)nullptr}, std::pair{(Game::MeshVertex*)nullptr, b}})
    {
        try
        {
            cv::New<Game::MeshEdge>()->Construct(first, second);
            // Without this a Construct that accepted the null vertex would pass unnoticed, as the
            // check in the handler would not run.
            ADD_FAILURE() << "no error for a null vertex";
        }
        catch (System::Exception* error)
        {
            EXPECT_NE(cv::As<System::NullReferenceException>(error), nullptr);
        }
    }
    const std::string expected =
        "Cannot marshal field 'splitA' of type 'EdgeHit': Reference type field marshaling is not supported.";
    // Both vertices are real, so the refusal comes from the type of the field and not from a null
    // in it.
    const Game::EdgeHit hit{a, b, 0.5f, 3};
    char native[64] = {};
    for (int way = 0; way < 2; ++way)
    {
        // Starts empty for each direction, so a call that doesn't throw leaves nothing that
        // matches the expected text.
        std::string message;
        try
        {
            if (way == 0)
                Game::EdgeHit::MarshalToNative(hit, native);
            else
                Game::EdgeHit::MarshalFromNative(native);
        }
        catch (System::Exception* error)
        {
            message = Utf8Of(error->get_Message());
        }
        EXPECT_EQ(message, expected) << (way == 0 ? "to native" : "from native");
    }
    auto* preset = cv::New<Game::TransformPreset>();
    // A new preset applies all three parts and holds the identity. The scale has to start at 1,
    // since a zero scale applied by default would collapse the object.
    EXPECT_TRUE(preset->setPosition && preset->setRotation && preset->setScale);
    EXPECT_EQ(preset->position, Vector3f(0, 0, 0));
    EXPECT_EQ(preset->rotation, Vector3f(0, 0, 0));
    EXPECT_EQ(preset->scale, Vector3f(1, 1, 1));
}
}  // namespace mesh_effects_tests
