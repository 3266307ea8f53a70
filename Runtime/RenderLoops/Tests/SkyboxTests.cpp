// Skybox drawing: the sphere's geometry and the cube's vertices, which passes a six-pass and any
// other sky draws and with which ranges, the matrices and sun values of a camera's skybox draw on
// the recording device, and the sky read back from the OpenGL ES device on Mesa.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/RenderLoops/Skybox.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/Tests/FullScreenTriangle.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Drives the skybox code in three ways: sphere, cube and pass selection on a plain recording
// device, a camera's draws on one that copies its matrices, and real pixels in an OpenGL ES back
// buffer. SkyScene sets up the process-wide state the camera tests share; s_Sun is the object its
// light hook hands to the sky, null meaning no sun. Both fixtures set the graphics device before
// starting the scene and stop the scene before clearing the device, because the sky's cached
// buffers belong to it. Materials come from SkyMaterial and stay owned by the scene.
Object* s_Sun = nullptr;
Object* FindSun() { return s_Sun; }
// Ignores the object it is given, so a test can expect exactly (1, 0.5, 0.25, 1) whichever object
// stands in as the sun.
ColorRGBAf SunColor(Object&) { return ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f); }

// The object model with cameras, materials, shaders and transforms, the shader names and
// keywords, a global sheet, a camera at the origin looking along +z and the skies' materials.
class SkyScene
{
public:
    // Needs the graphics device to be set already and a matching Stop afterwards, since much of
    // what it changes is global and would leak into the next test. The size becomes the screen's
    // width and height; the OpenGL ES fixture passes its back buffer's side.
    void Start(int32_t size)
    {
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        // An id of 0 means the tags have not been made yet, so a later Start in the same process
        // skips this step.
        if (kShaderTagLightMode.id == 0)
            InitializeShaderTags();
        ShaderKeywords::Initialize();
        static std::vector<ClassListEntry> entries;
        // The list is static and outlives a test; assigning begins again from the plain table, so
        // the Shader entry pushed below does not pile up from one Start to the next.
        entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        for (ClassListEntry& entry : entries)
        {
            // Camera and Material get their registration functions here because the list must be
            // complete when StartObjectModelWithClasses receives it.
            if (entry.classID == Camera::GetClassIDStatic())
                entry.makeRegistration = &Camera::MakeRegistration;
            if (entry.classID == 21)
                entry.makeRegistration = &Material::MakeRegistration;
        }
        entries.push_back({48, "Shader", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &Shader::MakeRegistration});
        StartObjectModelWithClasses(entries);
        GetFixedSizeScreenManager().SetSize(size, size);
        // The scene owns this sheet, but the global shader properties and the default pass context
        // both point to it, so Stop clears both pointers before it deletes the sheet.
        m_Global = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        SetGlobalShaderProperties(m_Global);
        GetDefaultPassContext().m_GlobalProperties = m_Global;
        GetDefaultPassContext().m_EnabledKeywords.Reset();
        SetBuiltinShaderLoader(&LoadFixtureBuiltinShader);
        s_Sun = nullptr;
        // RenderSkybox finds its light through these two hooks: a test places a sun by setting
        // s_Sun, and the null set above leaves the sky without one.
        GetRenderSettingsHooks().findMainDirectionalLight = &FindSun;
        GetRenderSettingsHooks().getLightColor = &SunColor;
        // The position (1, 2, 3) and the far plane of 100 are what the matrix test builds its
        // expected world matrix from: a translation by (1, 2, 3) and a scale of 10 * 100 = 1000.
        m_Camera = &MakeTestCamera("Camera", Vector3f(1, 2, 3));
        m_Camera->SetFar(100.0f);
    }
    void Stop()
    {
        // Goes first, while the device that made the sphere and cube buffers is still the current
        // one.
        ReleaseSkyboxBuffers();
        DestroyGameObjectHierarchy(m_Camera->GetGameObject());
        // Materials stand before shaders in this list, so each material is deleted while its
        // shader still exists.
        for (Object* object : m_Objects)
            Object::Delete(object);
        m_Objects.clear();
        DeleteFixtureBuiltinShaders();
        Shader::DestroyDefaultRuntimeShader();
        SetBuiltinShaderLoader(nullptr);
        // Default hooks replace the test's, so no later code in the process asks FindSun for an
        // object.
        GetRenderSettingsHooks() = RenderSettingsHooks();
        GetDefaultPassContext().m_GlobalProperties = nullptr;
        GetDefaultPassContext().m_EnabledKeywords.Reset();
        SetGlobalShaderProperties(nullptr);
        VEXRA_DELETE(m_Global, MemLabel::Shader);
        // Comes last, because the deletions above still work on objects of the running object
        // model.
        StopObjectModel();
    }
    // Reads a fixture shader by its file name without the ending, wakes it as if loaded from disk
    // and wraps it in a new material. Both objects go into m_Objects and are deleted by Stop, so a
    // test must not delete the returned material.
    Material* SkyMaterial(const char* shaderName)
    {
        Shader::GetErrorShader();
        Shader* shader = ReadFixtureShader(std::string(VEXRA_RENDERLOOPS_SHADERS) + "/" + shaderName + ".bin");
        shader->AwakeFromLoad(kDidLoadFromDisk);
        m_Objects.push_back(shader);
        Material* material = Material::CreateMaterial(shader, 0);
        // Materials go to the front and shaders to the back. After SkySphere the list is material,
        // shader; after SkyFaces it is material 2, material 1, shader 1, shader 2, the order
        // Stop's deletion relies on.
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }

    Camera* m_Camera = nullptr;
    ShaderPropertySheet* m_Global = nullptr;
    std::vector<Object*> m_Objects;
};

// A subshader of passes of the given light modes, made in code.
Lumaform::SubShader* MakeSubShader(const std::vector<int32_t>& lightModes)
{
    // The caller deletes the result, and the passes go with it. A pass's index is its mode's place
    // in the list, which the expected indices in the pass test count on.
    Lumaform::SubShader* subShader = new Lumaform::SubShader();
    for (int32_t mode : lightModes)
    {
        Lumaform::Pass* pass = VEXRA_NEW(Lumaform::Pass, MemLabel::Shader)(Lumaform::kPassNormal);
        pass->m_State.m_LightMode = mode;
        subShader->AddPass(pass);   // the subshader releases it
    }
    return subShader;
}

// Compares bits, not values: a rounding difference, or 0 against -0, counts as unequal. That suits
// matrices that should be put back untouched, or that are built by the same steps in the same
// order.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(&a, &b, sizeof(Matrix4x4f)) == 0;
}

// Half the length of the cross product of two edges; the sign is lost, so the winding does not
// matter.
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

// The recording device that also keeps the world and projection matrices of each buffer draw.
class MatrixSpyGfxDevice : public SpyGfxDevice
{
public:
    // Copies the matrices before forwarding the draw, because RenderSkybox restores the old ones
    // before it returns and a test asking the device afterwards would see those instead.
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override
    {
        worlds.push_back(GetWorldMatrix());
        projections.push_back(GetProjectionMatrix());
        SpyGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration);
    }
    // Entry n belongs to the nth buffer draw since the device was made. ClearDraws empties the
    // base class's list and not these, so a test that clears draws cannot match the two lists by
    // index.
    std::vector<Matrix4x4f> worlds, projections;
};

// Runs the scene on the recording device. The program factories and the device are in place before
// the scene starts, since its shaders make their programs through them; TearDown undoes this in
// reverse and puts the saved capabilities back last.
class SkyboxSpyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        // Every GLSL kind is a program kind of the recording device, made as empty programs.
        GraphicsCaps& caps = GetGraphicsCaps();
        // The count restarts at 0, so the list holds just the GLSL kinds, whatever an earlier
        // device left there.
        caps.supportedShaderTypeCount = 0;
        for (int32_t type = kShaderGpuProgramGLSLFirst; type <= kShaderGpuProgramGLSLLast; ++type)
            caps.supportedShaderTypes[caps.supportedShaderTypeCount++] = type;
        SetGpuProgramFactories(&GetRecordedProgramFactories());
        SetGfxDevice(&m_Device);
        m_Scene.Start(64);
    }
    void TearDown() override
    {
        m_Scene.Stop();
        SetGfxDevice(nullptr);
        SetGpuProgramFactories(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // Gives the value the device holds at the moment of the call, which after a RenderSkybox is
    // what that draw left behind.
    Vector4f Builtin(const char* name) const
    {
        int32_t index = -1;
        EXPECT_TRUE(GetBuiltinVectorParamIndex(name, index)) << name;
        return m_Device.GetBuiltinParamValues().vectors[index];
    }

    GraphicsCaps m_SavedCaps;
    MatrixSpyGfxDevice m_Device;
    SkyScene m_Scene;
};
}  // namespace

TEST(SkyboxGeometry, TheSphereIsClosedAndFinerAtTheHorizonAndTheCubeHasItsFaces)
{
    std::vector<Vector3f> triangles;
    BuildSkyboxSphere(triangles);
    ASSERT_EQ(triangles.size() % 3, 0u);
    // 8 * 64 * 3 is 1536 vertices, so the sphere must have more than 512 triangles.
    EXPECT_GT(triangles.size(), 8u * 64 * 3);
    float area = 0.0f;
    size_t nearHorizon = 0, nearTop = 0;
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        area += TriangleArea(triangles[t], triangles[t + 1], triangles[t + 2]);
        // The height of the triangle's centroid above or below the horizon; taking the absolute
        // value folds the lower half onto the upper.
        const float y = std::fabs(triangles[t].y + triangles[t + 1].y + triangles[t + 2].y) / 3.0f;
        // Both bands cover the same total height, 0.4 over the two halves, and on a sphere bands
        // of equal height have equal area. A higher count near the horizon therefore means smaller
        // triangles there, not more surface.
        nearHorizon += y < 0.2f ? 1 : 0;
        nearTop += y > 0.8f ? 1 : 0;
    }
    for (const Vector3f& v : triangles)
        ASSERT_NEAR(Magnitude(v), 1.0f, 1e-5f);
    // Flat triangles cover a little less than the unit sphere, with no gaps and no overlaps.
    const float unitSphere = 4.0f * 3.14159265f;
    // The unit sphere's area is about 12.57, so the sum must lie between about 12.19 and 12.57. A
    // hole would pull it down and doubled triangles would push it over.
    EXPECT_GT(area, unitSphere * 0.97f);
    EXPECT_LT(area, unitSphere);
    // The same height band holds more triangles at the horizon than at the poles.
    EXPECT_GT(nearHorizon, 2 * nearTop);

    SpyGfxDevice device;
    SetGfxDevice(&device);
    GfxBuffer* cube = GetSkyboxCubeBuffer();
    // A vertex takes 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in all; 6
    // faces of 6 vertices make 36, and 36 * 24 = 864.
    EXPECT_EQ(cube->desc.size, 864u);
    // The second call must return the cached buffer, not make another; the live count of 2 further
    // down depends on this too.
    EXPECT_EQ(GetSkyboxCubeBuffer(), cube);
    const uint8_t* bytes = device.GetBufferData(cube);
    struct Vertex
    {
        float x, y, z;
        uint8_t color[4];
        float u, v;
    };
    // The memcpy below reads the raw buffer through this struct, so its size must equal the stride
    // the buffer was built with.
    static_assert(sizeof(Vertex) == kSkyboxCubeStride);
    Vertex vertices[kSkyboxCubeVertexCount];
    std::memcpy(vertices, bytes, sizeof(vertices));
    // Face 0's second triangle (c0, c2, c3) and face 5's first corner.
    EXPECT_EQ(vertices[3].x, -1.0f);
    // Face f starts at vertex 6 * f with triangles (c0, c1, c2) and (c0, c2, c3). Vertices 3 to 5
    // are thus the second triangle of face 0, and vertex 30 is the first corner of face 5.
    EXPECT_EQ(vertices[4].x, 1.0f);
    EXPECT_EQ(vertices[4].y, -1.0f);
    EXPECT_EQ(vertices[4].u, 1.0f);
    EXPECT_EQ(vertices[4].v, 0.0f);
    EXPECT_EQ(vertices[5].u, 0.0f);
    EXPECT_EQ(vertices[30].y, -1.0f);
    EXPECT_EQ(vertices[30].z, 1.0f);
    EXPECT_EQ(vertices[30].color[3], 255);
    uint32_t count = 0;
    GfxBuffer* sphere = GetSkyboxSphereBuffer(count);
    EXPECT_EQ(count, triangles.size());
    EXPECT_EQ(sphere->desc.size, count * kSkyboxSphereStride);
    EXPECT_EQ(device.GetLiveBufferCount(), 2);
    // The buffers must go before the local device does, or the cache would keep pointers to a
    // device that no longer exists.
    ReleaseSkyboxBuffers();
    EXPECT_EQ(device.GetLiveBufferCount(), 0);
    SetGfxDevice(nullptr);
}

TEST(SkyboxPasses, SixPassesDrawTheFacesAndOthersTheSphereWithTheirEligiblePasses)
{
    SpyGfxDevice device;
    SetGfxDevice(&device);
    struct Case
    {
        std::vector<int32_t> lightModes;
        bool onePass;
        // The pass indices handed to the callback, in order; with the cube they also choose the
        // faces.
        std::vector<int32_t> applied;
        bool cube;
    };
    const int32_t always = kLightModeAlways, vertex = kLightModeVertex, base = kLightModeForwardBase,
                  add = kLightModeForwardAdd, caster = kLightModeShadowCaster;
    // The fourth case shows which modes the sphere accepts: of always, add, vertex, caster and
    // base, passes 0, 2 and 4 are drawn, while the additive and shadow-caster passes are left out.
    // Five or seven passes take the sphere, as the cube needs exactly six.
    const Case cases[] = {
        {{always, always, always, always, always, always}, false, {0, 1, 2, 3, 4, 5}, true},
        // Six faces draw whatever the light modes; the one-pass flag asks for the sphere.
        {{add, caster, add, caster, add, caster}, false, {0, 1, 2, 3, 4, 5}, true},
        {{always, always, always, always, always, always}, true, {0, 1, 2, 3, 4, 5}, false},
        {{always, add, vertex, caster, base}, false, {0, 2, 4}, false},
        {{always, always, always, always, always, always, always}, false, {0, 1, 2, 3, 4, 5, 6}, false},
    };
    uint32_t sphereCount = 0;
    GetSkyboxSphereBuffer(sphereCount);
    for (const Case& c : cases)
    {
        Lumaform::SubShader* subShader = MakeSubShader(c.lightModes);
        device.ClearDraws();
        std::vector<int32_t> applied;
        // Returning true tells DrawSkyboxPasses that the pass was applied and may be drawn; the
        // last part of this test returns false for one pass.
        DrawSkyboxPasses(*subShader, c.onePass, [&](Lumaform::Pass&, int32_t index) {
            applied.push_back(index);
            return true;
        });
        EXPECT_EQ(applied, c.applied);
        const std::vector<SpyGfxDevice::BufferDraw>& draws = device.GetBufferDraws();
        ASSERT_EQ(draws.size(), c.applied.size());
        for (size_t i = 0; i < draws.size(); ++i)
        {
            ASSERT_EQ(draws[i].ranges.size(), 1u);
            EXPECT_EQ(draws[i].ranges[0].topology, kPrimitiveTriangles);
            // The face follows the pass index, so pass 3 draws from vertex 18; the sphere is drawn
            // whole from vertex 0 for each pass.
            EXPECT_EQ(draws[i].ranges[0].firstVertex, c.cube ? c.applied[i] * 6u : 0u);
            EXPECT_EQ(draws[i].ranges[0].vertexCount, c.cube ? 6u : sphereCount);
        }
        delete subShader;
    }
    // A pass that cannot be applied or has an unusable program is skipped.
    Lumaform::SubShader* subShader = MakeSubShader({always, always, always, always, always, always});
    // Pass 1 is unusable and the callback refuses pass 4, leaving 0, 2, 3 and 5. Their faces keep
    // their places: the second draw starts at 2 * 6 = 12 and the fourth at 5 * 6 = 30, so a
    // skipped pass does not shift the others.
    subShader->GetPass(1)->m_State.m_HasUnusableProgram = true;
    device.ClearDraws();
    DrawSkyboxPasses(*subShader, false, [](Lumaform::Pass&, int32_t index) { return index != 4; });
    ASSERT_EQ(device.GetBufferDraws().size(), 4u);
    EXPECT_EQ(device.GetBufferDraws()[1].ranges[0].firstVertex, 12u);
    EXPECT_EQ(device.GetBufferDraws()[3].ranges[0].firstVertex, 30u);
    delete subShader;
    ReleaseSkyboxBuffers();
    SetGfxDevice(nullptr);
}

TEST_F(SkyboxSpyTest, ACameraSkyDrawsAroundItAtInfinityAndRestoresTheMatrices)
{
    Matrix4x4f world, view, projection;
    // Three different matrices, none of them the identity, so a matrix that is reset or swapped
    // instead of restored shows up in the comparisons below.
    world.SetTranslate(Vector3f(5, 6, 7));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    m_Device.SetViewMatrix(view);
    m_Device.SetWorldMatrix(world);
    m_Device.SetProjectionMatrix(projection);

    // A null material draws nothing.
    m_Device.SetRecording(true);
    RenderSkybox(nullptr, *m_Scene.m_Camera);
    EXPECT_TRUE(m_Device.GetCalls().empty());

    // Matrices seen by the draws: recorded through a device that copies them at each draw.
    Material* sphere = m_Scene.SkyMaterial("SkySphere");
    ASSERT_TRUE(sphere->GetShader()->GetIsSupported());
    // The subshader has two passes while one draw is expected, which is what shows that a pass was
    // left out.
    ASSERT_EQ(sphere->GetShader()->GetRuntimeShader()->GetActiveSubShader().GetPassCount(), 2);
    m_Device.ClearDraws();
    RenderSkybox(sphere, *m_Scene.m_Camera);
    ASSERT_EQ(m_Device.GetBufferDraws().size(), 1u);   // the shadow-caster pass is not drawn
    uint32_t sphereCount = 0;
    GetSkyboxSphereBuffer(sphereCount);
    EXPECT_EQ(m_Device.GetBufferDraws()[0].ranges[0].vertexCount, sphereCount);
    EXPECT_TRUE(SameMatrix(m_Device.GetWorldMatrix(), world));
    EXPECT_TRUE(SameMatrix(m_Device.GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(m_Device.GetProjectionMatrix(), projection));
    // Without a sun the sky sees a light from (0, 0, -1) and black.
    EXPECT_EQ(Builtin("_WorldSpaceLightPos0"), Vector4f(0, 0, -1, 0));
    EXPECT_EQ(Builtin("_LightColor0"), Vector4f(0, 0, 0, 0));

    Material* faces = m_Scene.SkyMaterial("SkyFaces");
    m_Device.ClearDraws();
    RenderSkybox(faces, *m_Scene.m_Camera);
    ASSERT_EQ(m_Device.GetBufferDraws().size(), 6u);
    for (uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(m_Device.GetBufferDraws()[face].ranges[0].firstVertex, face * 6);
}

TEST_F(SkyboxSpyTest, TheSkyMatricesAndTheSunAsItsLight)
{
    Material* sphere = m_Scene.SkyMaterial("SkySphere");
    Camera& camera = *m_Scene.m_Camera;
    RenderSkybox(sphere, camera);
    ASSERT_EQ(m_Device.worlds.size(), 1u);
    // Around the camera at ten times the far plane.
    Matrix4x4f world;
    // The comparison is bitwise, so the translation and the scale must be combined in this order.
    world.SetTranslate(Vector3f(1, 2, 3));
    world.Scale(Vector3f(1000, 1000, 1000));
    EXPECT_TRUE(SameMatrix(m_Device.worlds[0], world));
    // The camera's projection with the near plane at 1% and the far plane at infinity.
    const float nearPlane = camera.GetNear() * 0.01f;
    const Matrix4x4f& sky = m_Device.projections[0];
    const Matrix4x4f lens = camera.GetSkyboxProjectionMatrix(nearPlane);
    EXPECT_FLOAT_EQ(sky.Get(0, 0), lens.Get(0, 0));
    EXPECT_FLOAT_EQ(sky.Get(1, 1), lens.Get(1, 1));
    // These are the limits of -(f + n) / (f - n) and -2fn / (f - n) as f grows, moved by 1e-6. A
    // point at distance d gets the depth 1 - 1e-6 - n(2 - 1e-6) / d: exactly -1 at d = n and just
    // under 1 far away, so the far plane never clips the sphere.
    EXPECT_FLOAT_EQ(sky.Get(2, 2), 1e-6f - 1.0f);
    EXPECT_FLOAT_EQ(sky.Get(2, 3), nearPlane * (1e-6f - 2.0f));
    EXPECT_EQ(sky.Get(3, 2), -1.0f);
    EXPECT_EQ(sky.Get(3, 3), 0.0f);
    // An orthographic camera sees the identity made infinite.
    camera.SetOrthographic(true);
    RenderSkybox(sphere, camera);
    ASSERT_EQ(m_Device.projections.size(), 2u);
    // A 1 on the diagonal is a 90 degree view, and -1 at (3, 2) divides by depth, so the
    // orthographic camera still gets a perspective sky.
    EXPECT_EQ(m_Device.projections[1].Get(0, 0), 1.0f);
    EXPECT_EQ(m_Device.projections[1].Get(3, 2), -1.0f);

    // The sun: (0, 0, -1) turned by its transform, and its colour.
    GameObject* sun = CreateGameObjectWithComponents("Sun", {"Transform"});
    // A quarter turn about x takes (0, 0, -1) to (0, 1, 0), the direction expected below; its w of
    // 0 marks a direction rather than a position.
    static_cast<Transform*>(sun->GetTransform())->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
    // FindSun hands out this raw pointer, so the sun has to live until the last RenderSkybox of
    // the test.
    s_Sun = sun->GetTransform();
    GetDefaultPassContext().m_EnabledKeywords.Enable(ShaderKeywords::GetIndex("POINT"));
    RenderSkybox(sphere, camera);
    const Vector4f light = Builtin("_WorldSpaceLightPos0");
    EXPECT_NEAR(light.x, 0.0f, 1e-5f);
    EXPECT_NEAR(light.y, 1.0f, 1e-5f);
    EXPECT_NEAR(light.z, 0.0f, 1e-5f);
    EXPECT_EQ(light.w, 0.0f);
    EXPECT_EQ(Builtin("_LightColor0"), Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    // The light-type keywords are off for the sky only, not in the shared context.
    EXPECT_TRUE(GetDefaultPassContext().m_EnabledKeywords.IsEnabled(ShaderKeywords::GetIndex("POINT")));
    // A copy of the shared context: SetupSkyboxSun turns the keyword off in the context it is
    // given, so RenderSkybox can leave the default one as it was.
    PassApplyContext context = GetDefaultPassContext();
    SetupSkyboxSun(m_Device.GetBuiltinParamValues(), context);
    EXPECT_FALSE(context.m_EnabledKeywords.IsEnabled(ShaderKeywords::GetIndex("POINT")));
    EXPECT_EQ(Builtin("vexra_SHAr"), Vector4f(0, 0, 0, 0));
    DestroyGameObjectHierarchy(*sun);
}

namespace
{
constexpr int32_t kSkyBackBufferSize = 16;

// Runs the same scene on a real OpenGL ES device. Where the base class skips, SetUp returns before
// a device is made, and TearDown then leaves out the scene and the back buffer.
class SkyboxGlesTest : public GlesDevice
{
protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        InstallGfxDeviceGLESFactory();
        ASSERT_NE(&MakeDevice(), nullptr);
        UseRenderbufferBackBuffer(kSkyBackBufferSize, kSkyBackBufferSize);
        SetGfxDevice(m_Device);
        AimAtBackBuffer(*m_Device, kSkyBackBufferSize);
        m_Scene.Start(kSkyBackBufferSize);
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // The scene's buffers and shaders go while the device is current, then the back
            // buffer, and the base class ends the rest.
            m_Scene.Stop();
            SetGfxDevice(nullptr);
            ReleaseBackBuffer();
        }
        GlesDevice::TearDown();
    }
    SkyScene m_Scene;
};
}  // namespace

TEST_F(SkyboxGlesTest, TheSphereSkyReadsBackSkyAboveAndGroundBelowTheHorizon)
{
    Material* sphere = m_Scene.SkyMaterial("SkySphere");
    ASSERT_TRUE(sphere->GetShader()->GetIsSupported());
    // Read back as bytes the sky tint is 0.2 * 255 = 51, 0.4 * 255 = 102 and 255, and the ground
    // tint is 102, 204 and 0.
    sphere->SetColor(ShaderPropertyName::Find("_SkyTint"), ColorRGBAf(0.2f, 0.4f, 1.0f, 1.0f));
    sphere->SetColor(ShaderPropertyName::Find("_GroundTint"), ColorRGBAf(0.4f, 0.8f, 0.0f, 1.0f));
    Camera& camera = *m_Scene.m_Camera;
    // The sphere is centred on the camera's position, so the device needs this camera's view for
    // the eye to sit in its middle.
    m_Device->SetViewMatrix(camera.GetWorldToCameraMatrix());
    // Black matches neither tint, so a pixel the sphere fails to cover cannot pass.
    m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    RenderSkybox(sphere, camera);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSkyBackBufferSize, kSkyBackBufferSize);
    // Rows from the bottom: the lower rows see the ground, the upper rows the sky, every pixel
    // covered (the sphere lies beyond the far plane, drawn at infinity).
    auto pixel = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * kSkyBackBufferSize + x) * 4]; };
    for (int x : {0, kSkyBackBufferSize / 2, kSkyBackBufferSize - 1})
    {
        // Row 14 of 16, and row 1 below: one row in from each edge and far from the horizon in the
        // middle.
        const uint8_t* top = pixel(x, kSkyBackBufferSize - 2);
        EXPECT_NEAR(top[0], 51, 2);
        EXPECT_NEAR(top[1], 102, 2);
        EXPECT_NEAR(top[2], 255, 2);
        const uint8_t* bottom = pixel(x, 1);
        EXPECT_NEAR(bottom[0], 102, 2);
        EXPECT_NEAR(bottom[1], 204, 2);
        EXPECT_NEAR(bottom[2], 0, 2);
    }
}

TEST_F(SkyboxGlesTest, AroundTheOriginTheSkyFillsAFaceViewUpwardsAndTheGroundOneDownwards)
{
    Material* sphere = m_Scene.SkyMaterial("SkySphere");
    ASSERT_TRUE(sphere->GetShader()->GetIsSupported());
    sphere->SetColor(ShaderPropertyName::Find("_SkyTint"), ColorRGBAf(0.2f, 0.4f, 1.0f, 1.0f));
    sphere->SetColor(ShaderPropertyName::Find("_GroundTint"), ColorRGBAf(0.4f, 0.8f, 0.0f, 1.0f));
    // A cube-face render: 90 degrees, near 0.1, far 10, the view at the origin.
    Matrix4x4f projection;
    // At 90 degrees even a corner ray, along (1, 1, 1) when looking up, stays well above the
    // horizon, so one colour must fill the whole face.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    m_Device->SetProjectionMatrix(projection);
    const Matrix4x4f world = m_Device->GetWorldMatrix();
    struct Face
    {
        float forwardY;  // the view looks along (0, forwardY, 0)
        uint8_t rgb[3];
    };
    for (const Face& face : {Face{1.0f, {51, 102, 255}}, Face{-1.0f, {102, 204, 0}}})
    {
        Matrix4x4f view;
        view.SetIdentity();
        view.Get(1, 1) = 0.0f;
        // With forwardY = 1 the point (0, 1, 0) lands at view z = -1, in front of the eye; with -1
        // the point (0, -1, 0) does. Both matrices are pure rotations, so the winding is kept.
        view.Get(1, 2) = face.forwardY;
        view.Get(2, 1) = -face.forwardY;
        view.Get(2, 2) = 0.0f;
        m_Device->SetViewMatrix(view);
        m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // The 5 falls between the near plane at 0.1 and the far plane at 10.
        ASSERT_TRUE(DrawSkyboxAroundOrigin(*sphere, -1, 5.0f));
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSkyBackBufferSize, kSkyBackBufferSize);
        // Every pixel of the face sees the sky (or the ground): the sphere lies within the planes.
        for (size_t at = 0; at < pixels.size(); at += 4)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(pixels[at + c], face.rgb[c], 2) << "looking " << face.forwardY << ", texel " << at / 4;
        EXPECT_TRUE(SameMatrix(m_Device->GetWorldMatrix(), world));
    }
}
