// The sine arc and its band, the figure overlay copy and the float-key order: the arc's points
// with the defaults and in the object's space, too few points, the band's vertex layout, the
// band's own material instance and the values it is given, the overlay copy's own material and its
// missing pieces, and sorting with missing records and NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Game/EngineTests/Tests/PrefabResourceTest.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/Effects/MeshEffectValues.h"
#include "Game/Scene/Effects/MeshMaterialEffectB.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/Support/FigureOverlayBehaviour.h"
#include "Game/Scene/Support/SineArcBehaviour.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace SineArcOverlayTests
{
using Game::FloatKeyComparer;
using Game::FloatKeyRecord;
using Game::MeshMaterialEffectB;
using Game::SineArcBehaviour;

// Checks a curve drawn as a flat band, a second material layer over a figure's body, and the
// ordering of records by a float key. The fixture builds small scenes by hand: an arc computes
// points and hands them to a band, which turns them into a mesh and later drives a material. Work
// done at start-up is reached through a frame step, while other steps are called directly, so
// where a test steps decides which state it sees. Expected values are worked out by hand from
// small inputs.
class SineArcOverlayTest : public PrefabResourceTest
{
protected:
    static cv::Array<Vector3f>* Points(std::initializer_list<Vector3f> points)
    {
        auto* array = cv::Array<Vector3f>::New(static_cast<int32_t>(points.size()));
        int32_t i = 0;
        for (const Vector3f& p : points)
            array->Elements()[i++] = p;
        return array;
    }
    // No renderer is added and callers do not step a frame, so this band serves checks of points
    // and mesh only. The filter has to be there because MeshOf reads the mesh through it.
    MeshMaterialEffectB* Band()
    {
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Band");
        object->AddComponent<VexraEngine::MeshFilter>();
        return object->AddComponent<MeshMaterialEffectB>();
    }
    // Dereferences the filter unchecked, so the part's object must have one. Call it again after
    // each rebuild: a pointer kept from before still names the earlier mesh.
    static VexraEngine::Mesh* MeshOf(VexraEngine::Component* part)
    {
        return part->GetComponent<VexraEngine::MeshFilter>()->get_mesh();
    }
};

// Covers the arc from its bare points to its band, then shrinks the count below what a band needs.
// No frame is stepped, so everything seen here comes from direct calls.
TEST_F(SineArcOverlayTest, TheDefaultArcRisesFromTheOriginToPiJustUnderOneHigh)
{
    VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Arc");
    auto* arc = object->AddComponent<SineArcBehaviour>();
    cv::Array<Vector3f>* points = arc->ArcPoints();
    ASSERT_EQ(points->Length(), 50);
    EXPECT_TRUE(Near((*points)[0], Vector3f(0.0f, 0.0f, 0.0f)));
    EXPECT_NEAR((*points)[49].x, 3.14159274f, 1e-5f);
    EXPECT_NEAR((*points)[49].y, 0.0f, 1e-5f);
    float top = 0.0f, topX = 0.0f;
    // Fifty evenly spaced angles are pi/49, about 0.064, apart, so none falls on pi/2. The nearest
    // are indices 24 and 25, at about 1.539 and 1.603, where the sine is about 0.9995. Either may
    // win the strict comparison through rounding, and the 0.04 tolerance on topX admits both.
    for (int32_t i = 0; i < 50; ++i)
        if ((*points)[i].y > top)
            top = (*points)[i].y, topX = (*points)[i].x;
    EXPECT_LT(top, 1.0f);
    EXPECT_GT(top, 0.999f);
    EXPECT_NEAR(topX, 1.57f, 0.04f);

    // Moving and scaling the object after the first call shows that ArcPoints reads the transform
    // each time. The last point goes from x = 3.1416 to 10 + 2 * 3.1416, about 16.283.
    object->get_transform()->set_position(Vector3f(10.0f, 0.0f, 0.0f));
    object->get_transform()->set_localScale(Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(Near((*arc->ArcPoints())[49], Vector3f(10.0f + 2.0f * 3.14159274f, 0.0f, 0.0f))) << "in the object's space";

    arc->lineMaterial = NewMaterial("Line");
    arc->arcColour = ColorRGBAf(0.5f, 1.0f, 0.0f, 1.0f);
    arc->Build();
    ASSERT_NE(arc->band, nullptr);
    EXPECT_EQ(arc->band->get_transform()->get_parent(), object->get_transform());
    EXPECT_TRUE(arc->band->overrideMaterial);
    EXPECT_EQ(arc->band->effectColor, arc->arcColour);
    EXPECT_FLOAT_EQ(arc->band->effectValue, 55.0f);
    // The renderer still holds the very material given to the arc because the band has not been
    // started; a started band swaps in an instance of its own.
    EXPECT_EQ(arc->band->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial(), arc->lineMaterial);
    // Two vertices for each point plus one extra pair at each end: 104 for fifty points.
    EXPECT_EQ(MeshOf(arc->band)->get_vertexCount(), 2 * 50 + 4);
    // Handing the child the world-space points instead would transform them twice and put the last
    // one at 10 + 2 * 16.283, about 42.57.
    EXPECT_TRUE(Near((*arc->band->points)[49], Vector3f(3.14159274f, 0.0f, 0.0f)))
        << "the band on the child takes the points in the arc's space, so its transform applies once";

    // The fifty-point build comes first on purpose: a rebuild with too few points must leave none
    // of the old ones on the band. ArcPoints still returns an array of the requested length, empty
    // rather than null for zero.
    for (int32_t count : {2, 1, 0})
    {
        arc->segmentCount = count;
        arc->Build();
        EXPECT_EQ(arc->band->points, nullptr) << count << " points build no band";
        EXPECT_EQ(arc->ArcPoints()->Length(), count);
    }
    // With one point there is no interval to divide pi by, and a step of pi / (count - 1) would
    // divide by zero. The expected value is the local origin carried to the object's position.
    arc->segmentCount = 1;
    EXPECT_TRUE(Near((*arc->ArcPoints())[0], Vector3f(10.0f, 0.0f, 0.0f))) << "one point stands at the first angle";
}

// Pins the vertex layout that the band's data relies on. The three points differ from each other,
// so each attribute shows which point it was taken from.
TEST_F(SineArcOverlayTest, ThreePointsGiveTenVerticesInTheBandLayoutAndTwoChangeNothing)
{
    MeshMaterialEffectB* band = Band();
    const Vector3f p0(0, 0, 0), p1(1, 2, 0), p2(3, 0, 1);
    band->SetPoints(Points({p0, p1, p2}));
    VexraEngine::Mesh* mesh = MeshOf(band);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->get_vertexCount(), 10);
    cv::Array<int32_t>* triangles = mesh->get_triangles();
    // Triangle t uses vertices t + 2, t + 1, t, so ten vertices give eight triangles and 24
    // indices. The index order is the same for each one, as in a strip whose winding is not
    // corrected.
    const int32_t expected[24] = {2, 1, 0, 3, 2, 1, 4, 3, 2, 5, 4, 3, 6, 5, 4, 7, 6, 5, 8, 7, 6, 9, 8, 7};
    ASSERT_EQ(triangles->Length(), 24);
    for (int32_t i = 0; i < 24; ++i)
        EXPECT_EQ((*triangles)[i], expected[i]) << "index " << i;
    cv::Array<Vector3f>* vertices = mesh->get_vertices();
    cv::Array<Vector3f>* normals = mesh->get_normals();
    cv::Array<Vector4f>* tangents = mesh->get_tangents();
    cv::Array<Vector2f>* uv2 = mesh->get_uv2();
    EXPECT_EQ((*vertices)[4], p1) << "the one middle pair";
    // Normals and tangents carry neighbouring points here, not surface directions, so
    // recalculating them on this mesh would destroy the band's data.
    EXPECT_EQ((*normals)[5], p0) << "holds the point behind";
    EXPECT_EQ((*tangents)[4], Vector4f(p2.x, p2.y, p2.z, 0.0f)) << "and the one ahead";
    // The last point fills two pairs, vertices 6 to 9. It has no point ahead, so the one behind
    // stands in both slots.
    for (int32_t v = 6; v < 10; ++v)
    {
        EXPECT_EQ((*vertices)[v], p2);
        EXPECT_EQ((*normals)[v], p1);
        EXPECT_EQ((*tangents)[v], Vector4f(p1.x, p1.y, p1.z, 0.0f));
    }
    EXPECT_EQ((*uv2)[0], Vector2f(1.0f, -1.0f)) << "the start cap";
    EXPECT_EQ((*uv2)[5], Vector2f(0.0f, -1.0f));
    EXPECT_EQ((*uv2)[9], Vector2f(1.0f, -1.0f)) << "the end cap";
    EXPECT_EQ((*mesh->get_uv())[8], Vector2f(0.0f, 0.0f));

    // Compares the array's identity, not its contents, so a copy of the same three points would
    // fail too.
    cv::Array<Vector3f>* kept = band->points;
    band->SetPoints(Points({p0, p1}));
    EXPECT_EQ(band->points, kept) << "two points change nothing";
    EXPECT_EQ(MeshOf(band), mesh);
    // A null array must be survived and must not stop the next build. That build repeats p0 as its
    // last point, which still counts as a point of its own: 2 * 4 + 4 = 12.
    band->SetPoints(nullptr);
    band->SetPoints(Points({p0, p1, p2, p0}));
    EXPECT_NE(MeshOf(band), mesh) << "a new mesh each build";
    EXPECT_EQ(MeshOf(band)->get_vertexCount(), 12);
}

TEST_F(SineArcOverlayTest, TheBandDrivesItsOwnMaterialInstanceWithItsColourValueAndScale)
{
    const auto value = [](VexraEngine::Material* material) {
        return material->GetFloat(cv::Str(Game::MeshEffectValues::kValueProperty));
    };
    const auto scale = [](VexraEngine::Material* material) {
        return material->GetFloat(cv::Str(Game::MeshEffectValues::kScaleProperty));
    };
    VexraEngine::Material* shared = NewMaterial("Line");
    shared->set_color(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    shared->SetFloat(cv::Str(Game::MeshEffectValues::kValueProperty), 7.0f);
    // The option, colour, size and points are all set before the frame that starts the band,
    // because start-up decides which way the values flow: from the band to the material or the
    // reverse.
    const auto make = [&](const char* name, bool option) {
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, name);
        object->get_transform()->set_localScale(Vector3f(1.0f, 2.0f, 3.0f));
        object->AddComponent<VexraEngine::MeshFilter>();
        object->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(shared);
        auto* band = object->AddComponent<MeshMaterialEffectB>();
        band->SetOption(option);
        band->SetColour(1.0f, 0.0f, 0.5f, 1.0f);
        band->SetSize(55.0f);
        band->SetPoints(Points({Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(2, 0, 0)}));
        return band;
    };
    // Both bands share one material and start in the same step, so a write to the shared material
    // by the first could show up in the second's adopted values.
    MeshMaterialEffectB* pushed = make("Pushed", true);
    MeshMaterialEffectB* adopted = make("Adopted", false);
    Step();  // started by the engine

    VexraEngine::Material* own = pushed->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared) << "an instance of its own";
    EXPECT_EQ(pushed->material, own);
    EXPECT_EQ(own->get_color(), ColorRGBAf(1.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(value(own), 55.0f);
    // The local scale is (1, 2, 3) without a parent, so the mean is (1 + 2 + 3) / 3 = 2.
    EXPECT_FLOAT_EQ(scale(own), 2.0f) << "the mean of the world scale";
    EXPECT_FALSE(pushed->colorDirty || pushed->valueDirty);
    EXPECT_EQ(shared->get_color(), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)) << "the shared material untouched";
    EXPECT_FLOAT_EQ(value(shared), 7.0f);

    // The colour and the 55 passed in before start-up are replaced by the shared material's green
    // and 7.
    EXPECT_EQ(adopted->effectColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)) << "without the option the material's values win";
    EXPECT_FLOAT_EQ(adopted->effectValue, 7.0f);
    EXPECT_NE(adopted->material, own);

    // The setters only record the change and raise a dirty flag; Update writes it. Two colours set
    // before one Update therefore cost one write, and the first never reaches the material.
    pushed->set_EffectValue(12.0f);
    pushed->set_EffectColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    pushed->set_EffectColor(ColorRGBAf(1.0f, 1.0f, 0.0f, 0.5f));
    pushed->get_transform()->set_localScale(Vector3f(3.0f, 3.0f, 3.0f));
    EXPECT_FLOAT_EQ(value(own), 55.0f) << "not at once";
    pushed->Update();
    EXPECT_FLOAT_EQ(value(own), 12.0f) << "on the next frame";
    EXPECT_EQ(own->get_color(), ColorRGBAf(1.0f, 1.0f, 0.0f, 0.5f)) << "the last colour";
    EXPECT_FLOAT_EQ(scale(own), 3.0f) << "the moved transform's scale";
    EXPECT_FALSE(pushed->colorDirty || pushed->valueDirty);

    VexraEngine::GameObject* bare = MakeSceneChild(nullptr, "Bare");
    bare->AddComponent<VexraEngine::MeshFilter>();
    bare->AddComponent<VexraEngine::MeshRenderer>();
    auto* lonely = bare->AddComponent<MeshMaterialEffectB>();
    // The capture must exist before the step, since the message is logged during start-up.
    LogCapture log;
    Step();
    EXPECT_TRUE(log.Contains("MeshMaterialEffectB: Bare has no material to drive"));
    EXPECT_EQ(lonely->material, nullptr);
    lonely->set_EffectValue(3.0f);
    lonely->Update();
    // The flag stays raised when there is no material, so the pending value is not lost by an
    // Update that could not write it.
    EXPECT_TRUE(lonely->valueDirty) << "nothing to write to";

    // The inspector's mark on the exposed accessors only.
    const auto marked = [](const char* name) {
        const cv::Method* method = cv::FindMethod(MeshMaterialEffectB::StaticClass(), name);
        // A missing method counts as unmarked, so renaming one of the six accessors fails the loop
        // below instead of crashing it.
        return method != nullptr && method->attributeCount == 1 &&
               method->attributes[0].attributeClass == Game::ExposePropertyAttribute::StaticClass();
    };
    for (const char* name : {"get_OverrideMaterial", "set_OverrideMaterial", "get_EffectColor", "set_EffectColor",
                             "get_EffectValue", "set_EffectValue"})
        EXPECT_TRUE(marked(name)) << name;
    EXPECT_FALSE(marked("SetPoints"));
    EXPECT_FALSE(marked("get_Points"));
}

TEST_F(SineArcOverlayTest, TheOverlayCopyOfTheBodyGetsItsOwnMaterialSetFromTheFields)
{
    VexraEngine::Material* overlay = NewMaterial("Overlay");
    VexraEngine::GameObject* figure = MakeSceneChild(nullptr, "Figure");
    // Kept inactive so that the engine does not start the behaviour before the material is
    // registered; the first Setup is called by hand.
    figure->SetActive(false);
    VexraEngine::GameObject* body = MakeSceneChild(figure->get_transform(), "Body");
    body->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Skin"));
    auto* behaviour = figure->AddComponent<Game::FigureOverlayBehaviour>();
    // Three different values, so that two properties written the wrong way round would be noticed.
    behaviour->overlayFloatA = 0.25f;
    behaviour->overlayFloatB = 0.5f;
    behaviour->overlayFloatById = 0.75f;
    behaviour->overlayTint = ColorRGBAf(1.0f, 0.0f, 0.5f, 1.0f);

    behaviour->Setup();
    EXPECT_EQ(behaviour->overlayCopy, nullptr) << "no overlay material at the path: no copy";
    EXPECT_EQ(figure->get_transform()->get_childCount(), 1);

    // Registering the material only now shows that the earlier failed Setup does not block a later
    // one. The figure then has two children, the body and a single copy.
    m_Resources->AddEntry("units/overlay", Native(overlay)->GetInstanceID());
    figure->SetActive(true);
    Step();  // started by the engine
    ASSERT_NE(behaviour->overlayCopy, nullptr);
    EXPECT_EQ(behaviour->overlayCopy->get_parent(), figure->get_transform());
    EXPECT_EQ(figure->get_transform()->get_childCount(), 2);
    VexraEngine::Material* own = behaviour->overlayCopy->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, overlay) << "an instance of its own: the loaded material is shared";
    EXPECT_FLOAT_EQ(own->GetFloat(Game::HashedNames::Get(Game::HashedNames::kBlend)), 0.75f);
    EXPECT_FLOAT_EQ(own->GetFloat(cv::Str(Game::FigureOverlayBehaviour::kFloatPropertyA)), 0.25f);
    EXPECT_FLOAT_EQ(own->GetFloat(cv::Str(Game::FigureOverlayBehaviour::kFloatPropertyB)), 0.5f);
    EXPECT_EQ(own->GetColor(cv::Str(Game::FigureOverlayBehaviour::kTintProperty)), behaviour->overlayTint);
    EXPECT_EQ(body->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial()->get_name(), cv::Str("Skin")) << "the body kept";

    VexraEngine::GameObject* bare = MakeSceneChild(nullptr, "Bare");
    auto* lonely = bare->AddComponent<Game::FigureOverlayBehaviour>();
    lonely->Setup();
    EXPECT_EQ(lonely->overlayCopy, nullptr) << "no body child: no copy";
}

TEST_F(SineArcOverlayTest, FloatKeysSortAscendingWithMissingRecordsLastAndNaNFirst)
{
    const auto record = [](float key) {
        auto* r = cv::New<FloatKeyRecord>();
        r->key = key;
        return r;
    };
    auto* list = cv::New<cv::List<FloatKeyRecord*>>();
    list->Add(record(3.0f));
    list->Add(nullptr);
    list->Add(record(1.0f));
    // Sort wants a strict less-than, so the three-way result is tested for below zero; equal keys
    // must answer false both ways round.
    list->Sort([](FloatKeyRecord* a, FloatKeyRecord* b) { return FloatKeyComparer::Compare(a, b) < 0; });
    ASSERT_NE((*list)[0], nullptr);
    EXPECT_FLOAT_EQ((*list)[0]->key, 1.0f);
    EXPECT_FLOAT_EQ((*list)[1]->key, 3.0f);
    EXPECT_EQ((*list)[2], nullptr);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(FloatKeyComparer::Compare(nullptr, nullptr), 0);
    // Plain comparisons with NaN are all false, which would make it equal to every number and
    // break the ordering that a sort needs. Placing it below even -1e30, and equal to itself,
    // keeps the order consistent.
    EXPECT_EQ(FloatKeyComparer::Compare(record(nan), record(-1e30f)), -1);
    EXPECT_EQ(FloatKeyComparer::Compare(record(0.0f), record(nan)), 1);
    EXPECT_EQ(FloatKeyComparer::Compare(record(nan), record(nan)), 0);
    EXPECT_EQ(FloatKeyComparer::Compare(record(2.0f), record(2.0f)), 0);
}
}  // namespace SineArcOverlayTests
