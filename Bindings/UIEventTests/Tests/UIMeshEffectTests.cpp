// The mesh effects: offsets clamped, alpha scaled by the vertex's, the copies drawn underneath,
// inactive effects, and the mesh form through a builder.
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "UI/Effects/MeshEffects.h"

namespace UIEventTests
{
using namespace VexraEngine::UI;
using VexraEngine::UIVertex;

namespace
{
// Runs the mesh effects directly on hand-made quads and reads the resulting vertices back, without
// a canvas or a pass. Quad supplies the source geometry and Effect an effect on a fresh object
// without a graphic. Shadow and Outline turn the four-vertex quad into a list of six vertices per
// copy, with the copies first and the source last, so the tests find each copy at a multiple of
// six.
class MeshEffectTest : public UIEventTest
{
protected:
    // A builder holding one quad of half-transparent white vertices.
    VertexHelper* Quad()
    {
        VertexHelper* builder = Keep(VertexHelper::Create());
        UIVertex quad[4];
        // Lower left, upper left, upper right, lower right. Vertex 0 lies at the origin, so in a
        // copy its position equals the copy's offset.
        const float corners[4][2] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
        for (int i = 0; i < 4; ++i)
        {
            quad[i].position = Vector3f(corners[i][0], corners[i][1], 0.0f);
            quad[i].color = ColorRGBA32(255, 255, 255, 128);
        }
        builder->AppendQuad(quad);
        return builder;
    }
    template <class T>
    T* Effect(bool active = true)
    {
        VexraEngine::GameObject* object = Make("Effect");
        T* effect = Add<T>(object);
        if (!active)
            effect->set_enabled(false);
        return effect;
    }
};

TEST_F(MeshEffectTest, TheShadowClampsItsOffsetAndScalesTheCopysAlphaByTheVertexs)
{
    Shadow* shadow = Effect<Shadow>();
    shadow->set_copyOffset(Vector2f(1000.0f, -1000.0f));
    // Each axis is clamped on its own to 600 in either direction.
    EXPECT_EQ(shadow->get_copyOffset(), Vector2f(600.0f, -600.0f));
    shadow->set_copyOffset(Vector2f(2.0f, -3.0f));
    VertexHelper* builder = Quad();
    shadow->ModifyMesh(builder);
    // Six vertices for the copy and six for the source.
    ASSERT_EQ(builder->get_vertexCount(), 12);
    UIVertex vertex;
    builder->ReadVertex(vertex, 0);
    // The shadow's own alpha is 127, as the unscaled case below shows; 127 * 128 / 255 is 63.7,
    // cut to 63.
    EXPECT_EQ(vertex.color.a, 63);
    EXPECT_EQ(vertex.color.r, 0);
    EXPECT_EQ(vertex.position, Vector3f(2.0f, -3.0f, 0.0f));
    builder->ReadVertex(vertex, 6);
    EXPECT_EQ(vertex.position, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(vertex.color.a, 128);
    shadow->set_scaleByVertexAlpha(false);
    VertexHelper* plain = Quad();
    shadow->ModifyMesh(plain);
    plain->ReadVertex(vertex, 0);
    EXPECT_EQ(vertex.color.a, 127);
}

TEST_F(MeshEffectTest, TheOutlineDrawsFourCopiesThenTheSourceAndInactiveEffectsLeaveTheGeometry)
{
    Outline* outline = Effect<Outline>();
    VertexHelper* builder = Quad();
    outline->ModifyMesh(builder);
    // Four copies and the source, at six vertices each.
    ASSERT_EQ(builder->get_vertexCount(), 30);
    // The default offset (1, -1) with every combination of signs, in drawing order.
    const float expected[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
    UIVertex vertex;
    for (int copy = 0; copy < 4; ++copy)
    {
        builder->ReadVertex(vertex, copy * 6);
        EXPECT_EQ(vertex.position, Vector3f(expected[copy][0], expected[copy][1], 0.0f)) << copy;
    }
    builder->ReadVertex(vertex, 24);
    EXPECT_EQ(vertex.position, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(vertex.color.a, 128);

    VertexHelper* untouched = Quad();
    Effect<Shadow>(false)->ModifyMesh(untouched);
    Effect<Outline>(false)->ModifyMesh(untouched);
    EXPECT_EQ(untouched->get_vertexCount(), 4);
    // Unlike the two above, this effect writes its channel even while disabled: vertex 2 at (2, 2)
    // gets the uv1 (2, 2).
    Effect<PositionAsUV1>(false)->ModifyMesh(untouched);
    untouched->ReadVertex(vertex, 2);
    EXPECT_EQ(vertex.uv1, Vector2f(2.0f, 2.0f));

    VertexHelper* empty = Keep(VertexHelper::Create());
    outline->ModifyMesh(empty);
    EXPECT_EQ(empty->get_vertexCount(), 0);
}

TEST_F(MeshEffectTest, TheMeshFormGivesTheBuildersGeometryAndAnEffectWithoutGraphicMarksNothing)
{
    Shadow* shadow = Effect<Shadow>();
    // With no graphic on the object, the colour setter below has nothing to mark dirty and must
    // cope with that.
    EXPECT_EQ(shadow->get_meshOwner(), nullptr);
    shadow->set_copyColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    VexraEngine::Mesh* mesh = Keep(cv::New<VexraEngine::Mesh>());
    mesh->Construct();
    Quad()->CopyToMesh(mesh);
    shadow->ModifyMesh(mesh);
    VertexHelper* direct = Quad();
    shadow->ModifyMesh(direct);
    VertexHelper* fromMesh = Keep(VertexHelper::Create(mesh));
    // Compared first, because the loop reads both builders with the same index.
    ASSERT_EQ(fromMesh->get_vertexCount(), direct->get_vertexCount());
    UIVertex a;
    UIVertex b;
    for (int32_t i = 0; i < direct->get_vertexCount(); ++i)
    {
        fromMesh->ReadVertex(a, i);
        direct->ReadVertex(b, i);
        EXPECT_EQ(a.position, b.position) << i;
        EXPECT_EQ(a.color.a, b.color.a) << i;
    }
}
}  // namespace
}  // namespace UIEventTests
