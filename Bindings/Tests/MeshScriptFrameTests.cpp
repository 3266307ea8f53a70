// A mesh a script builds from lists (positions, colours, two texture-coordinate sets, two
// sub-meshes) drawn by a mesh renderer on the OpenGL ES device (Mesa, surfaceless) through a camera
// frame: the read-back matches its golden image, each sub-mesh in its own material.
#include <string>

#include "Bindings/Tests/ScriptedFrameTest.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Player/Tests/GoldenImage.h"

namespace
{
constexpr int32_t kSize = 64;
template <class T>
using ManagedList = System::Collections::Generic::List<T>;

template <class T>
ManagedList<T>* ListOf(std::initializer_list<T> values)
{
    auto* list = cv::New<ManagedList<T>>();
    // Room for more than the count: only the count may reach the mesh.
    list->EnsureCapacity(static_cast<int32_t>(values.size()) * 2 + 3);
    for (const T& value : values)
        list->Add(value);
    return list;
}

class MeshScriptFrame : public ScriptedFrameTest
{
protected:
    MeshScriptFrame() : ScriptedFrameTest(kSize) {}
};

// Two quads side by side at z = 3: the left one sub-mesh 0 with a colour per corner, the right one
// sub-mesh 1, whose material tints it by half in red; the blended shader multiplies the white
// texture at uv0, the vertex colour and the material's tint.
TEST_F(MeshScriptFrame, AMeshBuiltFromListsDrawsItsTwoSubMeshesAsItsGolden)
{
    using scenerender::CameraLine;
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + scenerender::Quad("Panel", "0,0,3"));
    auto* camera = static_cast<VexraEngine::Camera*>(Scripting::WrapperForObject(&ComponentOf<Camera>("Cam")));
    camera->set_backgroundColor(ColorRGBAf(0, 0, 0, 1));
    auto* filter =
        static_cast<VexraEngine::MeshFilter*>(Scripting::WrapperForObject(&ComponentOf<MeshFilter>("Panel")));
    auto* renderer =
        static_cast<VexraEngine::Renderer*>(Scripting::WrapperForObject(&ComponentOf<MeshRenderer>("Panel")));

    // What the script does.
    VexraEngine::Mesh* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    mesh->SetVertices(ListOf<Vector3f>({{-1.5f, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1.5f, 1, 0},
                                        {0.1f, -1, 0}, {1.5f, -1, 0}, {1.5f, 1, 0}, {0.1f, 1, 0}}));
    mesh->SetColors(ListOf<ColorRGBAf>({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                                        {0, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}));
    mesh->SetUVs(0, ListOf<Vector2f>({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    mesh->SetUVs(1, ListOf<Vector4f>({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1},
                                      {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}}));
    mesh->set_subMeshCount(2);
    mesh->SetTriangles(ListOf<int32_t>({0, 2, 1, 0, 3, 2}), 0);
    mesh->SetTriangles(ListOf<int32_t>({4, 6, 5, 4, 7, 6}), 1);
    filter->set_sharedMesh(mesh);
    auto* materials = cv::Array<VexraEngine::Material*>::New(2);
    (*materials)[0] = static_cast<VexraEngine::Material*>(
        Scripting::WrapperForObject(MakeMaterial("ParticleAlphaBlended", "_TintColor", ColorRGBAf(1, 1, 1, 1))));
    (*materials)[1] = static_cast<VexraEngine::Material*>(
        Scripting::WrapperForObject(MakeMaterial("ParticleAlphaBlended", "_TintColor", ColorRGBAf(0.5f, 1, 1, 1))));
    renderer->set_sharedMaterials(materials);

    ASSERT_EQ(mesh->get_vertexCount(), 8);
    EXPECT_EQ(mesh->get_uv2()->Length(), 8);
    EXPECT_EQ(mesh->get_colors32()->Length(), 8);
    EXPECT_EQ(mesh->GetTriangles(1)->Length(), 6);

    LogCapture log;
    const std::vector<uint8_t> frame = RenderFrame();
    ASSERT_EQ(frame.size(), static_cast<size_t>(kSize * kSize * 4));
    golden::Expect(frame, kSize, "MeshFromListsFrame.ppm.txt", 2);
    const auto at = [&](int32_t x, int32_t y) { return &frame[(static_cast<size_t>(y) * kSize + x) * 4]; };
    // Beside the quads the clear colour; the right quad's flat cyan-white gradient halved in red,
    // the left quad's corner colours blending towards its middle.
    const uint8_t* corner = at(1, 1);
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
    const uint8_t* right = at(48, 32);
    EXPECT_LT(right[0], 200);
    EXPECT_GT(right[1], 240);
    EXPECT_GT(right[2], 240);
    const uint8_t* left = at(16, 32);
    EXPECT_GT(left[0] + left[1] + left[2], 200);
}
}  // namespace
