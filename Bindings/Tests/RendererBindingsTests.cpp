// VexraEngine.Renderer, MeshFilter, Projector, MaterialPropertyBlock, Gizmos and the immediate GL calls
// through their internal calls: material slots by one and by all, the renderer's own instance
// made once, property blocks copied only when they changed, sorting refusals, the block's handle
// rule, GL.Begin's modes reaching the device as its primitives, the device form of a projection
// and the skybox clear.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/Projector.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// Drives the script wrappers of renderers, mesh filters, projectors, property blocks and GL calls,
// and compares what they return with the state of the native objects or with what a spy device
// recorded. Tests that need a device make it as a local and install it globally, so they must
// unset it before they return; changed caps and camera hooks are likewise put back by the test
// that changed them. Wrappers are compared with native objects through instance IDs or Native.
class RendererBindingsTest : public BindingsTest
{
protected:
    // Adds a MeshRenderer to a new game object and hands back both sides of it: the wrapper as the
    // result and the native object through the pointer argument. Both are typed as the base
    // Renderer, since the tests use only what it offers.
    VexraEngine::Renderer* MakeRenderer(::Renderer** native)
    {
        GameObject* gameObject = MakeGameObject("Drawn");
        Component* component = AddComponent(*gameObject, MeshRenderer::GetClassTypeStatic());
        *native = static_cast<::Renderer*>(component);
        return static_cast<VexraEngine::Renderer*>(Wrap(component));
    }
    static int32_t IDOf(ScriptingObject* wrapper) { return Scripting::InstanceIDOfWrapper(wrapper); }
    static float FloatOf(const ShaderPropertySheet& sheet, int32_t id)
    {
        // A missing property reads as -1, which cannot be mistaken for a stored value because the
        // tests store only 2, 3 and 5.
        const int32_t index = sheet.FindPropertyIndex(id, kShaderPropertyFloat);
        return index >= 0 ? sheet.GetFloat(index) : -1.0f;
    }
};

// The primitive and channels each immediate begin hands the device.
class BeginRecordingDevice : public SpyGfxDevice
{
public:
    void ImmediateBegin(int32_t primitive, int32_t channelMask) override
    {
        // The primitive is noted before the call goes on to the spy, so the spy's own handling
        // still takes place.
        begins.push_back(primitive);
        SpyGfxDevice::ImmediateBegin(primitive, channelMask);
    }
    std::vector<int32_t> begins;
};
}  // namespace

TEST_F(RendererBindingsTest, SettingTheFirstMaterialKeepsTheOtherSlots)
{
    // A renderer with no slots grows to one when its first material is set; with one or three
    // slots the count stays as it was.
    struct Case
    {
        int32_t slotsBefore;
        int32_t slotsAfter;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{3, 3}})
    {
        SCOPED_TRACE(c.slotsBefore);
        ::Renderer* native = nullptr;
        VexraEngine::Renderer* renderer = MakeRenderer(&native);
        VexraEngine::Material* kept = NewMaterial("Kept");
        // The slots must exist before they are filled. Each gets the same material, so a slot
        // disturbed by the setter would show a different ID.
        native->SetMaterialCount(c.slotsBefore);
        for (int32_t i = 0; i < c.slotsBefore; ++i)
            native->SetMaterial(PPtr<Material>::FromInstanceID(IDOf(kept)), i);
        VexraEngine::Material* first = NewMaterial("First");
        renderer->set_sharedMaterial(first);
        // This stops the test on a wrong count, since the loop below reads slots up to slotsAfter.
        ASSERT_EQ(native->GetMaterialCount(), c.slotsAfter);
        EXPECT_EQ(native->GetMaterial(0).GetInstanceID(), IDOf(first));
        for (int32_t i = 1; i < c.slotsAfter; ++i)
            EXPECT_EQ(native->GetMaterial(i).GetInstanceID(), IDOf(kept));
        EXPECT_EQ(renderer->get_sharedMaterial(), first);
        renderer->set_material(nullptr);  // a null material empties slot 0 only
        EXPECT_EQ(native->GetMaterialCount(), c.slotsAfter);
        EXPECT_EQ(renderer->get_sharedMaterial(), nullptr);
    }
}

TEST_F(RendererBindingsTest, TheMaterialArraysSetEverySlotAndAnEmptyOneLeavesNone)
{
    ::Renderer* native = nullptr;
    VexraEngine::Renderer* renderer = MakeRenderer(&native);
    VexraEngine::Material* a = NewMaterial("A");
    // Only element 0 is filled, so the array carries a null in its second place. That null still
    // takes a slot: it is stored as instance ID 0 and read back as nullptr.
    auto* two = cv::Array<VexraEngine::Material*>::New(2);
    (*two)[0] = a;
    renderer->set_sharedMaterials(two);
    ASSERT_EQ(native->GetMaterialCount(), 2);
    EXPECT_EQ(native->GetMaterial(0).GetInstanceID(), IDOf(a));
    EXPECT_EQ(native->GetMaterial(1).GetInstanceID(), 0);
    cv::Array<VexraEngine::Material*>* shared = renderer->get_sharedMaterials();
    ASSERT_EQ(shared->Length(), 2);
    EXPECT_EQ((*shared)[0], a);
    EXPECT_EQ((*shared)[1], nullptr);

    // An empty array is valid and removes the slots, after which the single getter answers null
    // instead of raising. A null array is an error for both setters.
    renderer->set_sharedMaterials(cv::Array<VexraEngine::Material*>::New(0));
    EXPECT_EQ(native->GetMaterialCount(), 0);
    EXPECT_EQ(renderer->get_sharedMaterial(), nullptr);
    EXPECT_EQ(renderer->get_sharedMaterials()->Length(), 0);
    EXPECT_MANAGED_THROW(renderer->set_materials(nullptr), System::NullReferenceException, "material array is null");
    EXPECT_MANAGED_THROW(renderer->set_sharedMaterials(nullptr), System::NullReferenceException, "material array is null");
    EXPECT_EQ(native->GetMaterialCount(), 0);
}

TEST_F(RendererBindingsTest, TheRenderersOwnMaterialIsCopiedOnce)
{
    ::Renderer* native = nullptr;
    VexraEngine::Renderer* renderer = MakeRenderer(&native);
    VexraEngine::Material* shared = NewMaterial("Stone");
    renderer->set_sharedMaterial(shared);
    // The first read copies the shared material, names the copy after it and puts it in slot 0.
    // That is why later reads, the shared getter included, return this same copy and not "Stone".
    VexraEngine::Material* own = renderer->get_material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_STREQ(Native(own)->GetName(), "Stone (Instance)");
    EXPECT_EQ(renderer->get_material(), own);
    EXPECT_EQ(renderer->get_sharedMaterial(), own);
    cv::Array<VexraEngine::Material*>* all = renderer->get_materials();
    ASSERT_EQ(all->Length(), 1);
    EXPECT_EQ((*all)[0], own);
    // The renderer made this copy itself, so the test records its ID by hand.
    m_Made.push_back(IDOf(own));
}

TEST_F(RendererBindingsTest, AnUnchangedPropertyBlockIsCopiedOnce)
{
    ::Renderer* native = nullptr;
    VexraEngine::Renderer* renderer = MakeRenderer(&native);
    VexraEngine::MaterialPropertyBlock* block = VexraEngine::MaterialPropertyBlock::Create();
    // The block's handle points at its native sheet. The test writes through it directly, and such
    // writes must still be noticed as changes to the block.
    auto* sheet = static_cast<ShaderPropertySheet*>(block->m_Ptr);
    const int32_t tint = ShaderPropertyName::Find("_Tint");
    sheet->SetFloat(tint, 2.0f);
    renderer->SetPropertyBlock(block);
    ASSERT_EQ(FloatOf(native->GetWritablePropertyBlock(), tint), 2.0f);
    // The renderer's sheet is changed behind the block: a second copy of the unchanged block
    // would put 2 back.
    native->GetWritablePropertyBlock().SetFloat(tint, 5.0f);
    // The block still holds 2 and has not changed since it was last set, so the copy is skipped
    // and the 5 written above survives.
    renderer->SetPropertyBlock(block);
    EXPECT_EQ(FloatOf(native->GetWritablePropertyBlock(), tint), 5.0f);
    // A changed block is copied again.
    sheet->SetFloat(tint, 3.0f);
    // Writing 3 marks the block as changed, so this time the copy happens and replaces the 5.
    renderer->SetPropertyBlock(block);
    EXPECT_EQ(FloatOf(native->GetWritablePropertyBlock(), tint), 3.0f);
    // Null releases the renderer's sheet: a new empty one is made on the next use.
    renderer->SetPropertyBlock(nullptr);
    EXPECT_FALSE(native->GetWritablePropertyBlock().HasProperty(tint));

    // Destroying the block frees the sheet and clears the handle. The cleared handle is what makes
    // the second call harmless and lets SetTexture raise instead of using a freed sheet.
    block->DestroyBlock();
    block->DestroyBlock();  // a second release finds nothing to free
    EXPECT_EQ(block->m_Ptr, nullptr);
    EXPECT_MANAGED_THROW(block->SetTexture(tint, nullptr), System::NullReferenceException, "GetRef");
    renderer->SetPropertyBlock(block);  // a block without its sheet clears, as null does
}

TEST_F(RendererBindingsTest, SortingRefusesUnknownLayersAndKeepsSixteenBitOrders)
{
    ::Renderer* native = nullptr;
    VexraEngine::Renderer* renderer = MakeRenderer(&native);
    // The current layer is read first, so the test does not depend on what the default ID is.
    const int32_t before = renderer->get_sortingLayerID();
    {
        LogCapture log;
        renderer->set_sortingLayerID(0x5EED);
        EXPECT_EQ(log.CountOf("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in "
                              "the list)."),
                  1u);
    }
    // The unknown ID is logged and dropped, and the layer set before stays.
    EXPECT_EQ(renderer->get_sortingLayerID(), before);
    renderer->set_sortingOrder(70000);
    // The order is kept in 16 bits, so 70000 wraps to 70000 - 65536 = 4464. Values that fit, such
    // as -3 below, are kept as given, sign included.
    EXPECT_EQ(renderer->get_sortingOrder(), static_cast<int16_t>(70000));
    renderer->set_sortingOrder(-3);
    EXPECT_EQ(native->GetSortingOrder(), -3);
}

TEST_F(RendererBindingsTest, EnabledShadowsAndTheMeshFilter)
{
    ::Renderer* native = nullptr;
    VexraEngine::Renderer* renderer = MakeRenderer(&native);
    renderer->set_enabled(false);
    EXPECT_FALSE(native->GetEnabled());
    EXPECT_FALSE(renderer->get_enabled());
    renderer->set_enabled(true);
    EXPECT_TRUE(native->GetEnabled());

    // The filter goes on the same game object as the renderer.
    GameObject& host = native->GetGameObject();
    auto* filter = static_cast<VexraEngine::MeshFilter*>(Wrap(AddComponent(host, MeshFilter::GetClassTypeStatic())));
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->SetName("Cube");
    const Vector3f corners[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(mesh->SetVertices(corners, 3));
    m_Made.push_back(mesh->GetInstanceID());
    filter->set_sharedMesh(static_cast<VexraEngine::Mesh*>(Wrap(mesh)));
    EXPECT_EQ(Native(filter->get_sharedMesh()), mesh);
    VexraEngine::Mesh* own = nullptr;
    {
        LogCapture editModeWarning;  // no world is playing here
        // As with materials, the first read of the filter's own mesh makes a copy and puts it in
        // place of the shared one. The second read returns that copy, and from then on the shared
        // getter gives it as well.
        own = filter->get_mesh();
    }
    ASSERT_NE(own, nullptr);
    EXPECT_NE(Native(own), mesh);
    EXPECT_EQ(filter->get_mesh(), own);
    EXPECT_EQ(filter->get_sharedMesh(), own);
    m_Made.push_back(IDOf(own));
    // Own and shared mesh are one slot, so clearing it through set_mesh also empties what
    // get_sharedMesh returns.
    filter->set_mesh(nullptr);
    EXPECT_EQ(filter->get_sharedMesh(), nullptr);

    // Only the native component goes; the wrapper stays reachable, and calls on it raise from here
    // on.
    DestroyObject(native);
    EXPECT_MANAGED_THROW(renderer->get_sharedMaterial(), System::NullReferenceException, "");
}

TEST_F(RendererBindingsTest, GizmosResolveAndDrawNothing)
{
    // Internal calls are looked up by their full signature text, in which a by-reference parameter
    // carries an ampersand. The text must match exactly to lead to this function.
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Gizmos::INTERNAL_set_color(VexraEngine.Color&)"),
              reinterpret_cast<cv::InternalFunction>(&Gizmos_INTERNAL_set_color));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Renderer::SetPropertyBlock(VexraEngine.MaterialPropertyBlock)"),
              reinterpret_cast<cv::InternalFunction>(&Renderer_SetPropertyBlock));
    SpyGfxDevice device;
    SetGfxDevice(&device);
    device.SetRecording(true);
    VexraEngine::Gizmos::DrawLine(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    VexraEngine::Gizmos::set_color(ColorRGBAf(1, 0, 0, 1));
    // Recording was switched on before the gizmo calls, so an empty list means that neither of
    // them reached the device.
    EXPECT_TRUE(device.GetCalls().empty());
    SetGfxDevice(nullptr);
}

// Each accepted mode is begun and ended by itself and must reach the device once, as the device's
// own primitive value. The refused modes are the numbers around and between the accepted ones, 0,
// 3 and 6 among them.
TEST_F(RendererBindingsTest, GLBeginTakesFiveModesAndRefusesTheRest)
{
    BeginRecordingDevice device;
    SetGfxDevice(&device);
    struct Case
    {
        int32_t mode;
        int32_t primitive;
    };
    for (const Case& c : {Case{1, kPrimitiveLines}, Case{2, kPrimitiveLineStrip}, Case{4, kPrimitiveTriangles},
                          Case{5, kPrimitiveTriangleStrip}, Case{7, kPrimitiveQuads}})
    {
        // Earlier cases are dropped, so the count of one below belongs to this mode alone.
        device.begins.clear();
        VexraEngine::GL::BeginInternal(c.mode);
        VexraEngine::GL::End();
        ASSERT_EQ(device.begins.size(), 1u) << c.mode;
        EXPECT_EQ(device.begins[0], c.primitive) << c.mode;
    }
    device.begins.clear();
    for (int32_t mode : {-1, 0, 3, 6, 8})
        EXPECT_MANAGED_THROW(VexraEngine::GL::Begin(mode), VexraEngine::VexraException, "Invalid mode for GL.Begin");
    // The modes are checked before the device is called, so a refused one leaves no begin behind.
    EXPECT_TRUE(device.begins.empty());
    SetGfxDevice(nullptr);
}

TEST_F(RendererBindingsTest, AProjectorsMaterialIsSetAndReadByReference)
{
    GameObject* gameObject = MakeGameObject("Slide");
    auto* native = static_cast<::Projector*>(AddComponent(*gameObject, ::Projector::GetClassTypeStatic()));
    auto* projector = static_cast<VexraEngine::Projector*>(Wrap(native));
    // The cast above is not checked at run time, so the wrapper's class is compared before a
    // projector call is made through it.
    ASSERT_EQ(projector->GetClass(), VexraEngine::Projector::StaticClass()) << "scripts see the projector's own class";
    EXPECT_EQ(projector->get_material(), nullptr);
    VexraEngine::Material* material = NewMaterial("Cookie");
    projector->set_material(material);
    EXPECT_EQ(native->GetMaterial(), Native(material));
    EXPECT_EQ(projector->get_material(), material);
    // Null is accepted and empties the reference, which returns the projector to the state it
    // started in.
    projector->set_material(nullptr);
    EXPECT_EQ(native->GetMaterial(), nullptr);

    DestroyObject(native);
    EXPECT_MANAGED_THROW(projector->get_material(), System::NullReferenceException, "");
}

// The device converts a copy of the matrix for its clip depth; only without -1..1 clip depth does
// rendering into a texture flip it as well.
TEST_F(RendererBindingsTest, TheGPUProjectionFollowsTheClipDepthFlagAndTheTextureTarget)
{
    SpyGfxDevice device;
    SetGfxDevice(&device);
    // The cases below change a flag in the global caps, so a full copy is taken to be put back at
    // the end.
    const GraphicsCaps saved = GetGraphicsCaps();
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    // The first two fields are the input and the third is the flip expected from them. Only the
    // last case flips: the clip depth is not -1..1 and the target is a texture. With -1..1 clip
    // depth, a texture target changes nothing.
    struct Case
    {
        bool minusOneToOne;
        bool intoTexture;
        bool flipped;
    };
    for (const Case& c : {Case{true, false, false}, Case{true, true, false}, Case{false, false, false},
                          Case{false, true, true}})
    {
        SCOPED_TRACE(testing::Message() << c.minusOneToOne << c.intoTexture);
        GetGraphicsCaps().usesMinusOneToOneClipDepth = c.minusOneToOne;
        // The device call converts its argument in place, so it works on a copy; the original
        // projection is needed again for the next case.
        Matrix4x4f expected = projection;
        device.CalculateDeviceProjectionMatrix(expected, c.minusOneToOne, c.flipped);
        // A separate copy is passed in, so that it can be compared with the untouched original
        // afterwards.
        const Matrix4x4f given = projection;
        Matrix4x4f result;
        GL_INTERNAL_CALL_GetGPUProjectionMatrix(&given, c.intoTexture ? 1 : 0, &result);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(result.m_Data[i], expected.m_Data[i]) << i;
        EXPECT_EQ(given.m_Data[5], projection.m_Data[5]) << "the argument is not changed";
    }
    GetGraphicsCaps().usesMinusOneToOneClipDepth = false;
    // The loop takes its expected values from the device's own conversion. This part checks the
    // flip without it: element 5 is the vertical scale on the diagonal, and flipping for a texture
    // negates it.
    Matrix4x4f flipped, straight;
    GL_INTERNAL_CALL_GetGPUProjectionMatrix(&projection, 1, &flipped);
    GL_INTERNAL_CALL_GetGPUProjectionMatrix(&projection, 0, &straight);
    EXPECT_FLOAT_EQ(flipped.m_Data[5], -straight.m_Data[5]);
    GetGraphicsCaps() = saved;
    SetGfxDevice(nullptr);
}

// Without a camera, or with one that has no skybox material, the skybox clear touches nothing.
TEST_F(RendererBindingsTest, ASkyboxClearNeedsACameraWithASkybox)
{
    SpyGfxDevice device;
    SetGfxDevice(&device);
    device.SetRecording(true);
    VexraEngine::GL::ClearWithSkybox(true, nullptr);
    GameObject* gameObject = MakeGameObject("Eye");
    auto* camera = static_cast<VexraEngine::Camera*>(Wrap(AddComponent(*gameObject, Camera::GetClassTypeStatic())));
    // Calls recorded so far are dropped, so the list checked below covers only the clear made with
    // the camera.
    device.ClearCalls();
    VexraEngine::GL::ClearWithSkybox(true, camera);
    EXPECT_TRUE(device.GetCalls().empty());
    SetGfxDevice(nullptr);
}

// A camera with a skybox: its skybox projection and view reach the device, and depth and stencil
// are cleared only when asked (the material has no shader, so the skybox itself draws nothing).
TEST_F(RendererBindingsTest, ASkyboxClearTakesTheCamerasSkyboxMatrices)
{
    // The hook below is a lambda that captures nothing, so it reaches the material through a
    // static variable instead of a local one.
    static Material* skybox = nullptr;
    const CameraRenderLoopHooks* savedHooks = GetCameraRenderLoopHooks();
    // The hooks in place are copied and only the skybox one is replaced, so other camera behaviour
    // stays as it was. If none are installed, the copy starts from default values.
    CameraRenderLoopHooks hooks = savedHooks != nullptr ? *savedHooks : CameraRenderLoopHooks{};
    hooks.skyboxMaterial = [](Camera&) { return skybox; };
    skybox = static_cast<Material*>(Native(NewMaterial("Sky")));
    SetCameraRenderLoopHooks(&hooks);
    SpyGfxDevice device;
    SetGfxDevice(&device);
    device.SetRecording(true);
    GameObject* gameObject = MakeGameObject("Eye");
    auto* native = static_cast<Camera*>(AddComponent(*gameObject, Camera::GetClassTypeStatic()));
    auto* camera = static_cast<VexraEngine::Camera*>(Wrap(native));
    for (bool clearDepth : {false, true})
    {
        SCOPED_TRACE(clearDepth);
        device.ClearCalls();
        // Resetting to identity keeps the matrix left by the first pass from satisfying the
        // comparison in the second.
        device.SetProjectionMatrix(Matrix4x4f::identity);
        VexraEngine::GL::ClearWithSkybox(clearDepth, camera);
        // The clear is counted per pass: none when clearDepth is false and exactly one when it is
        // true. The matrices are set in both cases.
        EXPECT_EQ(clearDepth ? 1u : 0u, device.CountCalls("Clear"));
        // The expected matrix comes from the camera itself, using its near distance, so the test
        // follows the camera's settings and fixes no numbers of its own.
        const Matrix4x4f expected = native->GetSkyboxProjectionMatrix(native->GetNear());
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(device.GetProjectionMatrix().m_Data[i], expected.m_Data[i]) << i;
    }
    SetGfxDevice(nullptr);
    // The installed hooks are a local of this test, so the earlier pointer, which may be null,
    // goes back before the test returns.
    SetCameraRenderLoopHooks(savedHooks);
}
