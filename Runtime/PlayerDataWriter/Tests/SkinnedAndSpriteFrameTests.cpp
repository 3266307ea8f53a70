// Skinned meshes and sprites rendered through the camera frame (the render manager's cameras, the
// forward loop) on the OpenGL ES device, read back against golden images kept as text: the
// two-bone cylinder with its upper bone turned 90 degrees and a blend shape at 50 %, and a sprite
// scene of a simple, a sliced and a tiled sprite and two batched ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/SharedMeshRenderingData.h"
#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteTiling.h"
#include "Runtime/Meshes/Tests/MeshFixture.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"

namespace
{
constexpr int32_t kSize = 64;
using scenerender::CameraLine;

class SkinnedAndSpriteFrame : public SceneRenderTest
{
protected:
    SkinnedAndSpriteFrame() : SceneRenderTest(kSize) {}

    void Dress(Renderer& renderer, Material* material)
    {
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
    }
    Transform& AddChild(const char* name, Transform& parent, const Vector3f& local)
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"Transform"});
        Transform& transform = *static_cast<Transform*>(go->GetTransform());
        transform.SetParent(&parent, kWorldPositionStays);
        transform.SetLocalPosition(local);
        return transform;
    }
    Mesh& MakeCylinder()
    {
        Mesh* mesh = Keep(Object::Produce<Mesh>());
        mesh->Reset();
        mesh->SetName("Cylinder");
        FillTwoBoneCylinder(*mesh);
        return *mesh;
    }
    // The camera and the cylinder's renderer at (0, -1, 5) with its two bones: the upper one at
    // y = 1 turned 90 degrees about z.
    SkinnedMeshRenderer& LoadBentCylinderScene(Mesh& mesh)
    {
        LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + "Body @0,-1,5\n+ SkinnedMeshRenderer\n");
        GameObject* body = scenetest::FindByName("Body");
        EXPECT_NE(nullptr, body);
        Transform& root = *static_cast<Transform*>(body->GetTransform());
        Transform& lower = AddChild("Lower", root, Vector3f(0, 0, 0));
        Transform& upper = AddChild("Upper", lower, Vector3f(0, 1, 0));
        upper.SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
        SkinnedMeshRenderer& renderer = *body->QueryComponent<SkinnedMeshRenderer>();
        renderer.SetMesh(&mesh);
        const PPtr<Transform> bones[2] = {&lower, &upper};
        renderer.SetBones(bones, 2);
        renderer.SetQuality(4);
        Dress(renderer, Flat(0.9f, 0.6f, 0.1f));
        return renderer;
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
    }
};

TEST_F(SkinnedAndSpriteFrame, ABentCylinderWithAHalfBlendShapeMatchesItsGolden)
{
    Mesh& mesh = MakeCylinder();
    // One blend shape pushing every vertex out along its normal by 0.3 at full weight.
    BlendShapeData& shapes = mesh.GetWritableBlendShapes();
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const float angle = static_cast<float>(v % 8) * 0.785398163f;
        shapes.vertices.push_back(BlendShapeVertex{Vector3f(0.3f * std::cos(angle), 0, 0.3f * std::sin(angle)),
                                                   Vector3f(0, 0, 0), Vector3f(0, 0, 0), v});
    }
    shapes.shapes.push_back(MeshBlendShape{0, mesh.GetVertexCount(), false, false});
    MeshBlendShapeChannel channel;
    channel.name = "swell";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    mesh.RecalculateBounds();

    SkinnedMeshRenderer& renderer = LoadBentCylinderScene(mesh);
    renderer.SetBlendShapeWeight(0, 50.0f);
    ComponentOf<Camera>("Cam").SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.2f, 1.0f));

    const std::vector<uint8_t> frame = RenderFrame();
    golden::Expect(frame, kSize, "SkinnedCylinderFrame.ppm.txt", 2);
    // The lower half stands below the centre; the upper half reaches left at the joint's height,
    // not up: the top of the picture stays clear.
    EXPECT_GT(At(frame, 32, 22)[0], 200);
    EXPECT_GT(At(frame, 22, 32)[0], 200);
    EXPECT_LT(At(frame, 32, 56)[0], 40);
}

TEST_F(SkinnedAndSpriteFrame, TheCylinderSkinnedOnTheGpuLooksAsOnTheCpu)
{
    SkinnedMeshRenderer& renderer = LoadBentCylinderScene(MakeCylinder());
    const std::vector<uint8_t> cpu = RenderFrame();
    ASSERT_NE(nullptr, renderer.GetSkinnedRenderingData());
    EXPECT_NE(kGfxBufferModeGpuWritten, renderer.GetSkinnedRenderingData()->GetVertexBuffer(0)->desc.mode);
    if (!GetGraphicsCaps().gles.hasTransformFeedback)
        GTEST_SKIP() << "no transform feedback";
    const bool saved = GetGraphicsCaps().hasGPUSkinning;
    GetGraphicsCaps().hasGPUSkinning = true;
    const std::vector<uint8_t> gpu = RenderFrame();
    GetGraphicsCaps().hasGPUSkinning = saved;
    // The frame came from the vertices the GPU wrote.
    ASSERT_NE(nullptr, renderer.GetSkinnedRenderingData());
    EXPECT_EQ(kGfxBufferModeGpuWritten, renderer.GetSkinnedRenderingData()->GetVertexBuffer(0)->desc.mode);
    ASSERT_EQ(cpu.size(), gpu.size());
    int worst = 0;
    for (size_t i = 0; i < cpu.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<int>(cpu[i]) - static_cast<int>(gpu[i])));
    EXPECT_LE(worst, 2);
    EXPECT_GT(At(gpu, 22, 32)[0], 200);
}

TEST_F(SkinnedAndSpriteFrame, SimpleSlicedTiledAndBatchedSpritesMatchTheirGolden)
{
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + "Simple @-1.3,-0.6,5\n+ SpriteRenderer\n" +
                   "Sliced @0,-0.6,5\n+ SpriteRenderer\n" + "Tiled @1.3,-0.6,5\n+ SpriteRenderer\n" +
                   "PairA @-0.5,0.9,5\n+ SpriteRenderer\n" + "PairB @0.5,0.9,5\n+ SpriteRenderer\n");
    // One 32 x 32 pixel sprite at 40 pixels a unit (0.8 units) with borders of 8 pixels.
    Sprite* sprite = Keep(Object::Produce<Sprite>());
    sprite->Reset();
    sprite->SetRect(Rectf{0, 0, 32, 32});
    sprite->SetPixelsToUnits(40);
    sprite->SetPivot(Vector2f(0.5f, 0.5f));
    sprite->SetBorder(Vector4f(8, 8, 8, 8));
    Material* material = Flat(0.2f, 0.8f, 0.9f);
    struct Setup
    {
        const char* name;
        int32_t drawMode;
        Vector2f size;
    };
    for (const Setup& s : {Setup{"Simple", 0, {0, 0}}, Setup{"Sliced", 1, {1.0f, 0.5f}}, Setup{"Tiled", 2, {1.0f, 0.5f}},
                           Setup{"PairA", 0, {0, 0}}, Setup{"PairB", 0, {0, 0}}})
    {
        SpriteRenderer& renderer = ComponentOf<SpriteRenderer>(s.name);
        renderer.SetSprite(sprite);
        if (s.drawMode != 0)
        {
            renderer.SetDrawMode(s.drawMode);
            renderer.SetSize(s.size);
        }
        Dress(renderer, material);
    }
    ComponentOf<Camera>("Cam").SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.2f, 1.0f));

    const std::vector<uint8_t> frame = RenderFrame();
    golden::Expect(frame, kSize, "SpriteSceneFrame.ppm.txt", 2);
    EXPECT_GT(At(frame, 32, 24)[2], 200);   // the sliced sprite at the centre below
    EXPECT_LT(At(frame, 32, 32)[2], 60);    // the gap between the rows
}
}  // namespace
