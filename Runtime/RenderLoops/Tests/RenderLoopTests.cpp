// The per-camera render loop over a small culled scene of mesh renderers: the entry lists by
// queue (custom queues, shadows-only nodes, material slots) with their sort values, the sort
// distance of each sort mode, the path dispatch with the fixed stages after it, the wireframe flag
// restored, and the camera's perform-render hook reaching the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halos.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/BatchRendering/MeshNodeDrawing.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsTestSupport.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/ReportOnce.h"
#include "Runtime/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/RenderLoops/ShadowMapJob.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/LineStripGeometry.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/RenderLoopStages.h"
#include "Runtime/RenderLoops/RenderLoopsStartup.h"
#include "Runtime/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/RenderLoops/MotionVectors.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Camera/CameraStack.h"
#include <algorithm>
#include <memory>
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
// A recording device that keeps the wireframe and sRGB-write flags as a back end does.
class WireframeDevice final : public SpyGfxDevice
{
public:
    void SetWireframe(bool wire) override
    {
        SpyGfxDevice::SetWireframe(wire);
        m_Wire = wire;
    }
    bool GetWireframe() const override { return m_Wire; }
    void SetSRGBWrite(bool enable) override
    {
        SpyGfxDevice::SetSRGBWrite(enable);
        m_SRGB = enable;
    }
    bool GetSRGBWrite() override { return m_SRGB; }
    // With logging on: "stencil <ref>" for every object-pass stencil state (write mask 239), "light
    // stencil <read mask> <ref>" for the lights' (compare equal), "mark <ref>" for volume marking, "clear <bits>
    // <r>" for clears, "targets <colour count>" for every target binding and "quad" for every
    // immediate-mode primitive (blits).
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override
    {
        SpyGfxDevice::SetStencilState(state, stencilRef);
        if (m_Log && state != nullptr && state->source.stencilEnable != 0 && state->source.writeMask == 239)
        {
            m_Events.push_back("stencil " + std::to_string(stencilRef));
            // With probe logging on, the first reflection cube the pass was set up with.
            if (m_LogProbes)
                m_Events.push_back("probe " + std::to_string(
                                                  GetBuiltinParamValues().textures[FindBuiltinTextureSlot("vexra_SpecCube0")].textureID));
        }
        if (m_Log && state != nullptr && state->source.stencilEnable != 0 && state->source.front.comp == 3)
            m_Events.push_back("light stencil " + std::to_string(state->source.readMask) + " " + std::to_string(stencilRef));
        if (m_Log && state != nullptr && state->source.stencilEnable != 0 && state->source.front.zFail == 5)
            m_Events.push_back("mark " + std::to_string(stencilRef));
    }
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, int32_t stencil) override
    {
        SpyGfxDevice::Clear(flags, color, depth, stencil);
        m_Sequence.push_back("clear " + std::to_string(static_cast<int>(color.r)));
        if (m_Log)
            m_Events.push_back("clear " + std::to_string(flags) + " " + std::to_string(static_cast<int32_t>(color.r)));
    }
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        SpyGfxDevice::SetRenderTargetsImpl(setup);
        if (m_Log)
            m_Events.push_back("targets " + std::to_string(setup.colorCount));
    }
    void ImmediateBegin(int32_t primitive, int32_t channelMask) override
    {
        SpyGfxDevice::ImmediateBegin(primitive, channelMask);
        if (m_Log)
            m_Events.push_back("quad");
    }
    void ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination) override
    {
        SpyGfxDevice::ResolveDepthIntoTexture(source, destination);
        if (m_Log)
            m_Events.push_back("resolve depth");
    }
    void ImmediateEnd() override
    {
        SpyGfxDevice::ImmediateEnd();
        m_Sequence.push_back("quad");
    }
    void SetRendererKind(int32_t kind) { m_Renderer = kind; }
    bool m_Log = false;
    bool m_LogProbes = false;
    std::vector<std::string> m_Events;
    // Clears ("clear <red>") and immediate draws ("quad") in order, logging on or off.
    std::vector<std::string> m_Sequence;

private:
    bool m_Wire = false;
    bool m_SRGB = false;
};

// The stages the loop ran, in order.
std::vector<std::string> g_Stages;
Material* g_SkyboxMaterial = nullptr;

bool g_RecordFog = false;   // the forward stages also note the render settings' fog flag
void RecordForward(RenderLoopContext&, RenderObjectList& list, CullResults&, const ForwardListFlags& flags)
{
    const RenderSettings* settings = g_RecordFog ? GetRenderSettings() : nullptr;
    g_Stages.push_back(std::string(flags.opaque ? "forward opaque" : "forward transparent") +
                       (flags.afterDeferred ? " after deferred" : "") + (flags.clearCamera ? " clear" : "") + " " +
                       std::to_string(list.size()) +
                       (settings != nullptr ? (settings->GetUseFog() ? " fog" : " no fog") : ""));
    CurrentGraphicsDevice().SetWireframe(true);   // a path that changes the flag
}
void RecordDeferred(const char* name, RenderObjectList& opaque, DeferredPathOutput& out)
{
    g_Stages.push_back(name);
    out.forwardList.assign(opaque.begin(), opaque.end());
}
const RenderLoopStages kRecordingStages = {
    &RecordForward,
    [](RenderLoopContext&, RenderObjectList& opaque, CullResults&, DeferredPathOutput& out) { RecordDeferred("deferred shading", opaque, out); },
    [](RenderLoopContext&, RenderObjectList& opaque, CullResults&, DeferredPathOutput& out) { RecordDeferred("legacy deferred", opaque, out); },
    [](Camera&) { return g_SkyboxMaterial; },
    [](Material*, Camera&) { g_Stages.push_back("skybox"); },
    [](RenderLoopContext&, CullResults&) { g_Stages.push_back("motion vectors"); },
    [](RenderLoopContext&, RenderObjectList&) { g_Stages.push_back("depth pass"); },
    [](RenderLoopContext&, RenderObjectList&, Shader*, ShaderTagID) { g_Stages.push_back("replacement pass"); },
};

class RenderLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Render textures for the depth textures and the image filters' temporaries.
        // The graphics and quality settings, shaders and lights for the depth textures' rules.
        StartRendererObjectModel({{27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
                                   &Texture::MakeRegistration},
                                  {84, "RenderTexture", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                   &RenderTexture::MakeRegistration},
                                  {30, "GraphicsSettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                   &GraphicsSettings::MakeRegistration},
                                  {47, "QualitySettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                   &QualitySettings::MakeRegistration},
                                  {48, "Shader", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                   &Shader::MakeRegistration},
                                  {108, "Light", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                                   &Light::MakeRegistration},
                                  RendererTestClassEntry(157, "LightmapSettings", 3, &LightmapSettings::MakeRegistration),
                                  RendererTestClassEntry(120, "LineRenderer", 25, &LineRenderer::MakeRegistration),
                                  RendererTestClassEntry(28, "Texture2D", 27, &Texture2D::MakeRegistration),
                                  RendererTestClassEntry(104, "RenderSettings", 3, &RenderSettings::MakeRegistration),
                                  {94, "ScriptMapper", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                   &ScriptMapper::MakeRegistration}},
                                 true, true);
        CreateTextureLookupMap();
        GetFixedSizeScreenManager().SetSize(200, 100);
        CreateJobQueue(2);
        SetIsWorldPlaying(true);
        MarkBuilt(Material::GetDefaultMaterial());
        m_Device = VEXRA_NEW(WireframeDevice, MemLabel::GfxDevice)();
        SetGfxDevice(m_Device);
        InstallCameraRenderLoopHooks();
        m_Mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        m_Mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        g_Stages.clear();
        g_SkyboxMaterial = nullptr;
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        Object::Delete(m_Mesh);
        for (Material* material : m_Materials)
            Object::Delete(material);
        Object::Delete(Material::GetDefaultMaterial());
        RemoveCameraRenderLoopHooks();
        // The pool's textures give their surfaces back to the device while it still exists.
        GetRenderBufferManager().Cleanup();
        SetGfxDevice(nullptr);
        VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
        SetIsWorldPlaying(false);
        DestroyJobQueue();
        DestroyTextureLookupMap();
        StopObjectModel();
        GetFixedSizeScreenManager().SetSize(0, 0);
    }
    static void MarkBuilt(Material* material)
    {
        SharedMaterialData* data = material->GetSharedMaterialData();
        data->m_PropertiesValid = true;
        data->Release();
    }
    Material* MakeMaterial(int32_t customQueue)
    {
        Material* material = Object::Produce<Material>(MemLabel::Material);
        material->SetRenderQueue(customQueue);
        MarkBuilt(material);
        m_Materials.push_back(material);
        return material;
    }
    // The fixture's screen-space shadow collector with recorded programs (shadow-map format and
    // GLSL programs supported); the unload forgets its material and empties the setting.
    Shader* LoadScreenShadowCollector()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supportsRenderTextureFormat[kShadowFormatShadowMap] = true;
        caps.supportedShaderTypeCount = 0;
        for (int32_t type = kShaderGpuProgramGLSLFirst; type <= kShaderGpuProgramGLSLLast; ++type)
            caps.supportedShaderTypes[caps.supportedShaderTypeCount++] = type;
        SetGpuProgramFactories(&GetRecordedProgramFactories());
        Shader* collector = ReadFixtureShader(std::string(VEXRA_RENDERLOOPS_SHADERS) + "/ScreenShadowFilters.bin");
        collector->AwakeFromLoad(kDidLoadFromDisk);
        return collector;
    }
    void UnloadScreenShadowCollector(Shader* collector, BuiltinShaderSettings& setting)
    {
        ForgetScreenSpaceShadowMaterial();
        setting.m_Shader = PPtr<Shader>();
        Object::Delete(collector);
        SetGpuProgramFactories(nullptr);
    }
    Camera& MakeCamera(const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", {"Transform", "Camera"});
        m_Objects.push_back(go);
        static_cast<Transform*>(go->GetTransform())->SetPosition(position);
        return *go->QueryComponent<Camera>();
    }
    MeshRenderer& MakeCube(const Vector3f& position, std::initializer_list<Material*> materials, int32_t castShadows = 1)
    {
        GameObject* go = CreateGameObjectWithComponents("Cube", {"Transform", "MeshFilter", "MeshRenderer"});
        m_Objects.push_back(go);
        static_cast<Transform*>(go->GetTransform())->SetPosition(position);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Mesh));
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(static_cast<int32_t>(materials.size()));
        int32_t slot = 0;
        for (Material* material : materials)
            renderer.SetMaterial(PPtr<Material>(material), slot++);
        renderer.SetShadowCastingMode(castShadows);
        return renderer;
    }
    // Culls camera and runs the loop on path with the recording stages; the context stays in the
    // loop until ReleaseRenderLoopContext.
    CameraRenderLoop& Render(Camera& camera, int32_t path, const RenderLoopStages* stages = &kRecordingStages,
                             ShadowMapCache* shadowCache = nullptr)
    {
        CullResults results;
        camera.CullWithFlags(results, 0);
        EXPECT_TRUE(results.IsCullingDone());
        CameraRenderLoop& loop = *camera.GetRenderLoop();
        CreateRenderLoopContext(camera, *results.GetOrCreateSharedRendererScene(), loop);
        loop.context->stages = stages;
        RunCameraRenderLoop(loop, path, results, shadowCache, false);
        return loop;
    }

    WireframeDevice* m_Device = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Material*> m_Materials;
};

// Image filters that note their component's name among the stages and copy nothing.
void RecordFilterA(void* component, RenderTexture*, RenderTexture*)
{
    g_Stages.push_back(std::string("filter A ") + static_cast<Component*>(component)->GetClassName());
}
void RecordFilterB(void* component, RenderTexture*, RenderTexture*)
{
    g_Stages.push_back(std::string("filter B ") + static_cast<Component*>(component)->GetClassName());
}
std::vector<std::string> FilterNames(const ImageFilterArray& filters)
{
    std::vector<std::string> out;
    for (const ImageFilter& f : filters)
        out.push_back(std::string(f.render == &RecordFilterA ? "A " : "B ") + static_cast<Component*>(f.component)->GetClassName());
    return out;
}

struct EntryView
{
    int32_t queue;
    int32_t material;
    float z;
    bool operator==(const EntryView&) const = default;
};
std::vector<EntryView> View(const RenderLoopContext& context, const RenderObjectList& list)
{
    std::vector<EntryView> out;
    for (const RenderObjectEntry& e : list)
        out.push_back(EntryView{e.renderQueue, e.materialIndex,
                                context.renderNodes->GetNode(e.nodeIndex).worldBounds.GetCenter().z});
    return out;
}
}  // namespace

TEST_F(RenderLoopTest, EntriesSplitByQueueInNodeOrderAndShadowsOnlyNodesAddNone)
{
    Camera& camera = MakeCamera();
    Material* shaderQueue = MakeMaterial(-1);   // no shader: the "Geometry" queue
    Material* q2500 = MakeMaterial(2500);
    Material* q2501 = MakeMaterial(2501);
    Material* q4999 = MakeMaterial(4999);
    MakeCube(Vector3f(0, 0, 5), {shaderQueue, q2501});
    MakeCube(Vector3f(1, 0, 8), {q2500});
    MakeCube(Vector3f(-1, 0, 11), {q4999}, 3);   // shadows only: culled out of the camera's nodes
    MakeCube(Vector3f(0, 1, 14), {q2501, q2500});
    for (int32_t mode : {0, 2})
        MakeCube(Vector3f(0, -1, 17.0f + static_cast<float>(mode)), {q4999}, mode);

    CameraRenderLoop& loop = Render(camera, kRenderingPathForward);
    const RenderLoopContext& context = *loop.context;
    ASSERT_EQ(context.renderNodes->GetRendererNodeCount(), 5);
    // Node order within each list; the culled nodes come in the scene's order.
    std::vector<EntryView> opaque = View(context, context.opaqueList);
    std::vector<EntryView> transparent = View(context, context.transparentList);
    EXPECT_EQ(opaque, (std::vector<EntryView>{{2000, 0, 5}, {2500, 0, 8}, {2500, 1, 14}}));
    EXPECT_EQ(transparent, (std::vector<EntryView>{{2501, 1, 5}, {2501, 0, 14}, {4999, 0, 17}, {4999, 0, 19}}));

    for (const RenderObjectList* list : {&context.opaqueList, &context.transparentList})
        for (const RenderObjectEntry& e : *list)
        {
            const RenderNode& node = context.renderNodes->GetNode(e.nodeIndex);
            const Vector3f c = node.worldBounds.GetCenter();
            EXPECT_FLOAT_EQ(e.viewDepth, c.z);   // the camera looks along +z from the origin
            EXPECT_FLOAT_EQ(e.sortDistance, -(c.x * c.x + c.y * c.y + c.z * c.z));
            EXPECT_EQ(e.subShaderIndex, -1);
            EXPECT_EQ(e.subMeshIndex, e.materialIndex);
            EXPECT_EQ(e.groupWord >> 12, 0xFFFFFu);
            const uint32_t sortID = static_cast<uint32_t>(node.materials[e.materialIndex].sharedMaterialData->m_OwnerInstanceID) & 0xFFFu;
            EXPECT_EQ(e.batchingKey, sortID << 20);
            EXPECT_EQ(e.staticBatchWord, e.subMeshIndex | ((node.typeWord & 0xFFFFu) << 16));
        }

    // A shadows-only node that reaches the queue (cast-shadows bits 6-7 both set) adds no entry;
    // modes 0 to 2 do.
    RenderLoopContext& writable = *loop.context;
    writable.renderNodes->GetNode(3).rendererFlags |= 0xC0u;
    writable.renderNodes->GetNode(1).rendererFlags &= ~0xC0u;
    BuildRenderObjectLists(writable, nullptr, ShaderTagID());
    EXPECT_EQ(View(context, context.opaqueList), (std::vector<EntryView>{{2000, 0, 5}, {2500, 0, 8}, {2500, 1, 14}}));
    EXPECT_EQ(View(context, context.transparentList), (std::vector<EntryView>{{2501, 1, 5}, {2501, 0, 14}, {4999, 0, 19}}));
    ReleaseRenderLoopContext(loop);
    EXPECT_EQ(loop.context, nullptr);
}

TEST_F(RenderLoopTest, SortDistancesOfEachModeRunFromFarToNear)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -2));
    RenderLoopContext context;
    context.camera = &camera;
    SetupTransparencySorting(context, false, false);
    EXPECT_EQ(context.transparencySortMode, kTransparencySortPerspective);
    const Vector3f near(0, 0, 1), far(3, 0, 6);
    struct Case
    {
        int32_t mode;
        float bias;
        Vector3f p;
        float expected;
    };
    const Case cases[] = {
        {kTransparencySortPerspective, 0.0f, far, -(9.0f + 64.0f)},
        {kTransparencySortPerspective, 0.0f, near, -9.0f},
        {kTransparencySortPerspective, 1.0f, near, -16.0f},    // h = 3 + 1
        {kTransparencySortPerspective, -5.0f, near, 4.0f},     // h = -2: -(h * |h|)
        {kTransparencySortOrthographic, 0.0f, far, -8.0f},     // view-space z
        {kTransparencySortOrthographic, 0.5f, near, -3.5f},
        {kTransparencySortCustomAxis, 0.0f, far, -3.0f},       // axis (1, 0, 0)
        {kTransparencySortCustomAxis, 2.0f, near, -2.0f},
    };
    context.transparencySortAxis = Vector3f(1, 0, 0);
    for (const Case& c : cases)
    {
        context.transparencySortMode = c.mode;
        const SortDistance d = ComputeSortDistance(context, c.p, c.bias);
        EXPECT_FLOAT_EQ(d.sortDistance, c.expected) << c.mode << " " << c.bias;
        EXPECT_FLOAT_EQ(d.viewDepth, c.p.z + 2.0f) << c.mode;
    }
    context.transparencySortMode = kTransparencySortPerspective;
    EXPECT_LT(ComputeSortDistance(context, far, 0).sortDistance, ComputeSortDistance(context, near, 0).sortDistance);

    // Mode 0 of an orthographic camera sorts orthographically; a camera's own mode holds once set.
    camera.SetOrthographic(true);
    camera.SetTransparencySortMode(0);
    SetupTransparencySorting(context, true, true);
    EXPECT_EQ(context.transparencySortMode, kTransparencySortOrthographic);
    EXPECT_TRUE(context.projectorsSuppressed);
    EXPECT_TRUE(context.hasReplacementShader);
    camera.SetTransparencySortMode(kTransparencySortCustomAxis);
    SetupTransparencySorting(context, false, false);
    EXPECT_EQ(context.transparencySortMode, kTransparencySortCustomAxis);
}

TEST_F(RenderLoopTest, EachPathRunsThenTheFixedStagesAndTheWireframeFlagIsRestored)
{
    Camera& camera = MakeCamera();
    Material* opaque = MakeMaterial(2000);
    Material* transparent = MakeMaterial(3000);
    MakeCube(Vector3f(0, 0, 5), {opaque, transparent});
    MakeCube(Vector3f(0, 0, 9), {opaque});
    Material* sky = MakeMaterial(-1);
    struct Case
    {
        int32_t path;
        uint32_t clearFlags;
        bool skyboxMaterial;
        std::vector<std::string> stages;
    };
    const std::vector<Case> cases = {
        {kRenderingPathVertexLit, Camera::kSkybox, true,
         {"forward opaque clear 2", "skybox", "motion vectors", "forward transparent 1"}},
        {kRenderingPathForward, Camera::kSolidColor, true, {"forward opaque clear 2", "motion vectors", "forward transparent 1"}},
        {kRenderingPathForward, Camera::kSkybox, false, {"forward opaque clear 2", "motion vectors", "forward transparent 1"}},
        {kRenderingPathLegacyDeferred, Camera::kSkybox, true,
         {"legacy deferred", "forward opaque after deferred 2", "skybox", "motion vectors", "forward transparent 1"}},
        {kRenderingPathDeferredShading, Camera::kDepthOnly, false,
         {"deferred shading", "forward opaque after deferred 2", "motion vectors", "forward transparent 1"}},
    };
    for (const Case& c : cases)
    {
        g_Stages.clear();
        g_SkyboxMaterial = c.skyboxMaterial ? sky : nullptr;
        camera.SetClearFlags(c.clearFlags);
        for (bool wireframe : {false, true})
        {
            g_Stages.clear();
            m_Device->SetWireframe(wireframe);
            CameraRenderLoop& loop = Render(camera, c.path);
            EXPECT_EQ(m_Device->GetWireframe(), wireframe) << c.path;
            ReleaseRenderLoopContext(loop);
        }
        EXPECT_EQ(g_Stages, c.stages) << c.path;
    }
}

TEST_F(RenderLoopTest, ForwardObjectsAfterDeferredShadingDrawWithoutFogAndFogComesBack)
{
    Camera& camera = MakeCamera();
    MakeCube(Vector3f(0, 0, 5), {MakeMaterial(2000), MakeMaterial(3000)});
    RenderSettings* settings = Object::Produce<RenderSettings>();
    SetGameManager(kRenderSettings, settings);
    g_RecordFog = true;
    struct Case
    {
        int32_t path;
        bool fog;
        std::vector<std::string> forward;
    };
    const Case cases[] = {
        {kRenderingPathDeferredShading, true, {"forward opaque after deferred 1 no fog", "forward transparent 1 fog"}},
        {kRenderingPathDeferredShading, false, {"forward opaque after deferred 1 no fog", "forward transparent 1 no fog"}},
        {kRenderingPathLegacyDeferred, true, {"forward opaque after deferred 1 fog", "forward transparent 1 fog"}},
    };
    for (const Case& c : cases)
    {
        settings->SetUseFog(c.fog);
        g_Stages.clear();
        ReleaseRenderLoopContext(Render(camera, c.path));
        std::vector<std::string> forward;
        for (const std::string& stage : g_Stages)
            if (stage.rfind("forward", 0) == 0)
                forward.push_back(stage);
        EXPECT_EQ(forward, c.forward) << c.path << " " << c.fog;
        EXPECT_EQ(settings->GetUseFog(), c.fog);
    }
    g_RecordFog = false;
    SetGameManager(kRenderSettings, nullptr);
    Object::Delete(settings);
}

TEST_F(RenderLoopTest, TheCamerasPerformRenderHookRunsTheLoopWithTheDefaultStages)
{
    Camera& camera = MakeCamera();
    MakeCube(Vector3f(0, 0, 5), {MakeMaterial(2000), MakeMaterial(3000)});
    camera.SetClearFlags(Camera::kSkybox);
    m_Device->SetWireframe(true);
    CullResults results;
    camera.CullWithFlags(results, 0);
    CameraRenderLoop* loop = camera.GetRenderLoop();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop, camera.GetRenderLoop());
    CreateRenderLoopContext(camera, *results.GetOrCreateSharedRendererScene(), *loop);
    RenderLoopContext* context = loop->context;
    EXPECT_EQ(context->stages, &GetDefaultRenderLoopStages());
    EXPECT_EQ(context->scene->GetRefCount(), 2);   // the results' and the context's
    context->Retain();                             // a job still holding the context

    Camera::DefaultPerformRenderFunction::Get()(&camera, kRenderingPathForward, &results);
    EXPECT_EQ(context->opaqueList.size(), 1u);
    EXPECT_EQ(context->transparentList.size(), 1u);
    EXPECT_TRUE(m_Device->GetWireframe());
    // No camera or no results: nothing happens.
    Camera::DefaultPerformRenderFunction::Get()(nullptr, kRenderingPathForward, &results);
    Camera::DefaultPerformRenderFunction::Get()(&camera, kRenderingPathForward, nullptr);

    ReleaseRenderLoopContext(*loop);
    EXPECT_EQ(loop->context, nullptr);
    EXPECT_EQ(context->GetRefCount(), 1);   // it outlives the render while the job holds it
    context->Release();
}

TEST_F(RenderLoopTest, GroupsStaticBatchRangesAndTheColourSpaceShapeTheEntries)
{
    Camera& camera = MakeCamera();
    Material* first = MakeMaterial(2000);
    Material* second = MakeMaterial(2000);
    MakeCube(Vector3f(0, 0, 5), {first, second, first});
    MakeCube(Vector3f(0, 0, 9), {first});
    SetActiveColorSpaceQuery([] { return int32_t(kLinearColorSpace); });
    CameraRenderLoop& loop = Render(camera, kRenderingPathForward);
    SetActiveColorSpaceQuery(nullptr);
    EXPECT_TRUE(m_Device->GetSRGBWrite());   // linear colour space: sRGB writes on
    RenderLoopContext& context = *loop.context;
    ASSERT_EQ(context.opaqueList.size(), 4u);

    // A static-batch range draws its first sub-mesh plus the slot, clamped to the range.
    RenderNode& batched = context.renderNodes->GetNode(0);
    batched.staticBatchFirstSubMesh = 4;
    batched.staticBatchSubMeshCount = 2;
    // The second node sorts by its group: the group's centre and sorting value; an index past the
    // scene's table means no group.
    const SharedRendererSceneRecord groups[2] = {{Vector3f(0, 0, 30), Vector3f(1, 1, 1), 7u},
                                                 {Vector3f(0, 0, 40), Vector3f(1, 1, 1), 9u}};
    context.scene->CopyPlayerRecords(groups, 2);
    RenderNode& grouped = context.renderNodes->GetNode(1);
    grouped.sortingGroupWord = (1u << 12) | 3u;
    BuildRenderObjectLists(context, nullptr, ShaderTagID());
    ASSERT_EQ(context.opaqueList.size(), 4u);
    EXPECT_EQ(context.opaqueList[0].subMeshIndex, 4);
    EXPECT_EQ(context.opaqueList[1].subMeshIndex, 5);
    EXPECT_EQ(context.opaqueList[2].subMeshIndex, 5);
    EXPECT_EQ(context.opaqueList[2].materialIndex, 2);
    const RenderObjectEntry& group = context.opaqueList[3];
    EXPECT_EQ(group.sortingValue, 9);
    EXPECT_FLOAT_EQ(group.viewDepth, 40.0f);
    EXPECT_FLOAT_EQ(group.sortDistance, -1600.0f);
    EXPECT_EQ(group.groupWord, (1u << 12) | 3u);

    grouped.sortingGroupWord = (2u << 12);
    BuildRenderObjectLists(context, nullptr, ShaderTagID());
    EXPECT_EQ(context.opaqueList[3].sortingValue, static_cast<int32_t>(grouped.sortingValue));
    EXPECT_FLOAT_EQ(context.opaqueList[3].viewDepth, 9.0f);
    ReleaseRenderLoopContext(loop);

    // Gamma colour space: sRGB writes off.
    CameraRenderLoop& again = Render(camera, kRenderingPathForward);
    EXPECT_FALSE(m_Device->GetSRGBWrite());
    ReleaseRenderLoopContext(again);
}

TEST_F(RenderLoopTest, ImageFiltersFollowTheirComponentsOrderAndRunAfterOpaqueAndAtTheEnd)
{
    GameObject* go = CreateGameObjectWithComponents("Camera", {"Transform", "Camera", "MeshFilter"});
    m_Objects.push_back(go);
    Camera& camera = *go->QueryComponent<Camera>();
    Component* transform = go->GetTransform();
    Component* meshFilter = go->QueryComponent<MeshFilter>();
    MakeCube(Vector3f(0, 0, 5), {MakeMaterial(2000), MakeMaterial(3000)});

    // Components order the entries whatever the order of adding; the same component and function
    // twice keep one entry; an entry added again with the other flag moves to the other array.
    camera.AddImageFilter(ImageFilter{meshFilter, &RecordFilterA, false, false});
    camera.AddImageFilter(ImageFilter{&camera, &RecordFilterA, false, false});
    camera.AddImageFilter(ImageFilter{transform, &RecordFilterA, false, false});
    camera.AddImageFilter(ImageFilter{transform, &RecordFilterB, false, false});
    camera.AddImageFilter(ImageFilter{transform, &RecordFilterA, false, false});
    EXPECT_EQ(FilterNames(camera.GetFinalImageFilters()),
              (std::vector<std::string>{"B Transform", "A Transform", "A Camera", "A MeshFilter"}));
    camera.AddImageFilter(ImageFilter{&camera, &RecordFilterA, false, true});
    EXPECT_EQ(FilterNames(camera.GetAfterOpaqueImageFilters()), (std::vector<std::string>{"A Camera"}));
    camera.RemoveImageFilter(ImageFilter{transform, &RecordFilterA, false, false});
    EXPECT_EQ(FilterNames(camera.GetFinalImageFilters()), (std::vector<std::string>{"B Transform", "A MeshFilter"}));

    // After opaque geometry (and motion vectors), before transparent geometry; the final chain at
    // the end; every temporary of both chains back in the pool.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDefault] = true;
    GetGraphicsCaps().npotRenderTextureSupport = 2;
    LogCapture log;
    CameraRenderLoop& loop = Render(camera, kRenderingPathForward);
    camera.ApplyImageFilters(false);
    ReleaseRenderLoopContext(loop);
    GetGraphicsCaps() = savedCaps;
    EXPECT_EQ(g_Stages, (std::vector<std::string>{"forward opaque clear 1", "motion vectors", "filter A Camera",
                                                  "forward transparent 1", "filter B Transform", "filter A MeshFilter"}));
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());

    // Without filters the stacks need no intermediate for this camera.
    EXPECT_TRUE(camera.HasImageFilters());
    camera.RemoveImageFilter(ImageFilter{&camera, &RecordFilterA, false, true});
    camera.RemoveImageFilter(ImageFilter{transform, &RecordFilterB, false, false});
    camera.RemoveImageFilter(ImageFilter{meshFilter, &RecordFilterA, false, false});
    EXPECT_FALSE(camera.HasImageFilters());
}

namespace
{
int32_t g_ProbeID = -1;
// Notes the global float the camera's command buffers set, when the filter runs.
void RecordProbeFilter(void*, RenderTexture*, RenderTexture*)
{
    const ShaderPropertySheet* globals = GetDefaultPassContext().m_GlobalProperties;
    const int32_t at = globals->FindFloatOffset(g_ProbeID);
    g_Stages.push_back("filter sees " + std::to_string(at >= 0 ? globals->GetFloat(at) : -1.0f));
}

void AppendSetGlobalFloat(RenderingCommandBuffer& buffer, int32_t id, float value)
{
    int32_t args[2] = {id, 0};
    std::memcpy(&args[1], &value, 4);
    AppendRenderingCommand(buffer, kRenderCommandSetGlobalFloat, args, sizeof(args));
}
}  // namespace

// Buffers on the events around the after-opaque image filters run there in a rendered frame.
TEST_F(RenderLoopTest, CommandBuffersOnCameraEventsRunAtThoseEvents)
{
    GameObject* go = CreateGameObjectWithComponents("Camera", {"Transform", "Camera"});
    m_Objects.push_back(go);
    Camera& camera = *go->QueryComponent<Camera>();
    MakeCube(Vector3f(0, 0, 5), {MakeMaterial(2000)});
    g_ProbeID = ShaderPropertyName::Find("_CommandBufferProbe");
    ShaderPropertySheet globalSheet(MemLabel::Test);
    PassApplyContext& passContext = GetDefaultPassContext();
    ShaderPropertySheet* const savedGlobals = passContext.m_GlobalProperties;
    passContext.m_GlobalProperties = &globalSheet;
    camera.AddImageFilter(ImageFilter{&camera, &RecordProbeFilter, false, true});

    RenderingCommandBuffer* before = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Test)(MemLabel::Test, "Before");
    RenderingCommandBuffer* after = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Test)(MemLabel::Test, "After");
    AppendSetGlobalFloat(*before, g_ProbeID, 1.0f);
    AppendSetGlobalFloat(*after, g_ProbeID, 2.0f);
    camera.GetCommandBufferLists().AddBuffer(kCameraEventBeforeImageEffectsOpaque, before, 0xFFFFFFFFu);
    camera.GetCommandBufferLists().AddBuffer(kCameraEventAfterImageEffectsOpaque, after, 0xFFFFFFFFu);
    before->Release();
    after->Release();
    EXPECT_EQ(camera.GetCommandBufferLists().CountBuffers(), 2);

    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDefault] = true;
    GetGraphicsCaps().npotRenderTextureSupport = 2;
    LogCapture log;
    CameraRenderLoop& loop = Render(camera, kRenderingPathForward);
    ReleaseRenderLoopContext(loop);
    GetGraphicsCaps() = savedCaps;
    EXPECT_NE(std::find(g_Stages.begin(), g_Stages.end(), "filter sees " + std::to_string(1.0f)), g_Stages.end());
    ASSERT_GE(globalSheet.FindFloatOffset(g_ProbeID), 0);
    EXPECT_EQ(globalSheet.GetFloat(globalSheet.FindFloatOffset(g_ProbeID)), 2.0f);
    passContext.m_GlobalProperties = savedGlobals;
    camera.GetCommandBufferLists().ClearAll();
    camera.RemoveImageFilter(ImageFilter{&camera, &RecordProbeFilter, false, true});
}

namespace
{
// Notes what the camera's depth texture is while the main pass would run.
struct DepthTextureProbe final : Camera::PerformRenderFunction
{
    void operator()(Camera* camera, int32_t, CullResults*) override
    {
        RenderTexture* texture = camera->GetDepthTexture();
        names.push_back(texture != nullptr ? texture->GetName() : "none");
        if (texture != nullptr)
            formats.push_back(texture->GetColorFormat());
        taken.push_back(GetRenderBufferManager().GetTakenCount());
    }
    std::vector<std::string> names;
    std::vector<int32_t> formats;
    std::vector<size_t> taken;
};
}  // namespace

TEST_F(RenderLoopTest, AForwardCameraAskingForDepthGetsATemporaryDepthTextureForItsRenderOnly)
{
    Camera& camera = MakeCamera();
    MakeCube(Vector3f(0, 0, 5), {MakeMaterial(2000)});
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] = true;
    GetGraphicsCaps().npotRenderTextureSupport = 2;
    DepthTextureProbe probe;
    // No mode, depth, motion vectors (stored with depth), depth-normals alone (no settings name a
    // depth-normals shader: no texture).
    for (int32_t mode : std::initializer_list<int32_t>{0, Camera::kDepthTexDepth, Camera::kDepthTexMotionVectors, Camera::kDepthTexDepthNormals})
    {
        camera.SetDepthTextureMode(mode);
        CullResults results;
        camera.CullWithFlags(results, 0);
        camera.Render(results, Camera::kRenderFlagNoCallbacks, probe);
        EXPECT_EQ(nullptr, camera.GetDepthTexture()) << mode;
        EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount()) << "released after the render, mode " << mode;
    }
    GetGraphicsCaps() = savedCaps;
    EXPECT_EQ(probe.names, (std::vector<std::string>{"none", "Camera DepthTexture", "Camera DepthTexture", "none"}));
    EXPECT_EQ(probe.formats, (std::vector<int32_t>{kRTFormatDepth, kRTFormatDepth}));
    EXPECT_EQ(probe.taken, (std::vector<size_t>{0, 1, 1, 0}));

    // Without depth render textures there is none either.
    camera.SetDepthTextureMode(Camera::kDepthTexDepth);
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] = false;
    CullResults results;
    camera.CullWithFlags(results, 0);
    camera.Render(results, Camera::kRenderFlagNoCallbacks, probe);
    GetGraphicsCaps() = savedCaps;
    EXPECT_EQ(probe.names.back(), "none");
}

namespace
{
// What the camera's depth textures are while its main pass and its final image filter run, the
// soft-particle keyword with them, and the shader the depth-normals pass was handed.
struct DepthTexturesSeen
{
    std::vector<std::string> seen;
    Shader* depthNormalsShader = nullptr;
    static DepthTexturesSeen& Get()
    {
        static DepthTexturesSeen s;
        return s;
    }
    void Note(const char* when, Camera& camera)
    {
        const RenderTexture* depth = camera.GetDepthTexture();
        const RenderTexture* normals = camera.GetDepthNormalsTexture();
        seen.push_back(std::string(when) + ": " + (depth != nullptr ? depth->GetName() : "none") + ", " +
                       (normals != nullptr ? normals->GetName() : "none") +
                       (GetDefaultPassContext().m_EnabledKeywords.IsEnabled(kKeywordSoftParticlesOn) ? ", soft" : ""));
    }
};
struct DepthTexturesProbe final : Camera::PerformRenderFunction
{
    void operator()(Camera* camera, int32_t, CullResults*) override { DepthTexturesSeen::Get().Note("main", *camera); }
};
void NoteDepthTexturesFilter(void* component, RenderTexture*, RenderTexture*)
{
    DepthTexturesSeen::Get().Note("filter", *static_cast<Camera*>(static_cast<Component*>(component)));
}
void RecordDepthNormalsPass(CullResults&, Shader* shader)
{
    DepthTexturesSeen::Get().depthNormalsShader = shader;
}

// For one test: graphics and quality settings as the project's (the last quality level, with
// soft particles and shadows), depth, colour and non-power-of-two render textures, and a global
// sheet; all put back at the end of the scope.
struct ProjectSettingsScope
{
    ProjectSettingsScope()
        : graphics(Object::Produce<GraphicsSettings>()), quality(Object::Produce<QualitySettings>()),
          savedCaps(GetGraphicsCaps()), savedGlobals(GetGlobalShaderProperties())
    {
        quality->Reset();
        SetGameManager(kGraphicsSettings, graphics);
        SetGameManager(kQualitySettings, quality);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        caps.supportsRenderTextureFormat[0] = true;
        caps.supportsRenderTextureFormat[kRTFormatDefault] = true;
        caps.npotRenderTextureSupport = 2;
        SetGlobalShaderProperties(&globals);
    }
    ~ProjectSettingsScope()
    {
        SetGlobalShaderProperties(savedGlobals);
        GetGraphicsCaps() = savedCaps;
        SetGameManager(kQualitySettings, nullptr);
        SetGameManager(kGraphicsSettings, nullptr);
        Object::Delete(quality);
        Object::Delete(graphics);
        GetDefaultPassContext().m_EnabledKeywords.Reset();
    }
    GraphicsSettings* graphics;
    QualitySettings* quality;
    GraphicsCaps savedCaps;
    ShaderPropertySheet* savedGlobals;
    ShaderPropertySheet globals{MemLabel::Shader};
};

// A hard-shadowed directional sun over the project's quality level (shadows on within 40 units, the
// given cascades) on a device that holds native shadow maps and cube targets.
Light& MakeShadowedSun(ProjectSettingsScope& project, int32_t cascades, std::vector<GameObject*>& objects)
{
    QualitySetting& level = project.quality->GetLevels()[project.quality->GetCurrentIndex()];
    level.shadows = 2;
    level.shadowDistance = 40.0f;
    level.shadowCascades = cascades;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasNativeShadowMap = true;
    caps.hasRenderToCubemap = true;
    caps.maxRenderTextureSize = 4096;
    caps.supportsRenderTextureFormat[kShadowFormatShadowMap] = true;
    GameObject* go = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
    objects.push_back(go);
    Light& sun = *go->QueryComponent<Light>();
    sun.SetLightType(kLightDirectional);
    sun.SetShadows(kShadowsHard);
    static_cast<Transform*>(go->GetTransform())->SetRotation(EulerToQuaternion(Vector3f(1.0f, 0.2f, 0.0f)));
    return sun;
}
}  // namespace

TEST_F(RenderLoopTest, DepthNormalsComeFromTheSettingsShaderAndLastUntilTheFinalFilters)
{
    Camera& camera = MakeCamera();
    MakeCube(Vector3f(0, 0, 5), {MakeMaterial(2000)});
    ProjectSettingsScope project;
    Shader* shader = Object::Produce<Shader>(MemLabel::Shader);
    BuiltinShaderSettings& depthNormals = project.graphics->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals);
    depthNormals.m_Shader = PPtr<Shader>(shader);
    // The installed hooks, the depth-normals pass recorded instead of drawn.
    const CameraRenderLoopHooks* installed = GetCameraRenderLoopHooks();
    CameraRenderLoopHooks hooks = *installed;
    hooks.renderDepthNormalsPass = &RecordDepthNormalsPass;
    SetCameraRenderLoopHooks(&hooks);
    camera.AddImageFilter(ImageFilter{&camera, &NoteDepthTexturesFilter, false, false});

    DepthTexturesSeen& seen = DepthTexturesSeen::Get();
    seen = DepthTexturesSeen{};
    DepthTexturesProbe probe;
    auto render = [&](int32_t mode) {
        camera.SetDepthTextureMode(mode);
        CullResults results;
        camera.CullWithFlags(results, 0);
        camera.Render(results, Camera::kRenderFlagNoCallbacks, probe);
        EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount()) << "mode " << mode;
    };
    render(Camera::kDepthTexDepthNormals);
    EXPECT_EQ(shader, seen.depthNormalsShader);
    const int32_t normalsID = ShaderPropertyName::Find("_CameraDepthNormalsTexture");
    const int32_t lastNormalsID = ShaderPropertyName::Find("_LastCameraDepthNormalsTexture");
    EXPECT_GE(project.globals.FindProperty(normalsID), 0);
    EXPECT_GE(project.globals.FindProperty(lastNormalsID), 0);
    render(Camera::kDepthTexDepth | Camera::kDepthTexDepthNormals);
    // Mode 0 turns the pass off; an orthographic camera has no soft particles.
    depthNormals.m_Mode = 0;
    seen.depthNormalsShader = nullptr;
    camera.SetOrthographic(true);
    render(Camera::kDepthTexDepth | Camera::kDepthTexDepthNormals);
    EXPECT_EQ(nullptr, seen.depthNormalsShader);
    EXPECT_FALSE(GetDefaultPassContext().m_EnabledKeywords.IsEnabled(kKeywordSoftParticlesOn));
    EXPECT_EQ(seen.seen, (std::vector<std::string>{
                             "main: none, Camera DepthNormalsTexture",
                             "filter: none, Camera DepthNormalsTexture",
                             "main: Camera DepthTexture, Camera DepthNormalsTexture, soft",
                             "filter: Camera DepthTexture, Camera DepthNormalsTexture, soft",
                             "main: Camera DepthTexture, none",
                             "filter: Camera DepthTexture, none",
                         }));

    camera.RemoveImageFilter(ImageFilter{&camera, &NoteDepthTexturesFilter, false, false});
    SetCameraRenderLoopHooks(installed);
    Object::Delete(shader);
}

namespace
{
// Runs a command buffer while the camera renders (in place of its render loop).
struct CommandBufferProbe final : Camera::PerformRenderFunction
{
    RenderingCommandBuffer* buffer = nullptr;
    void operator()(Camera*, int32_t, CullResults*) override
    {
        ExecuteRenderingCommandBuffer(*buffer, CurrentGraphicsDevice(), GetDefaultPassContext());
    }
};
}  // namespace

// The camera's depth and depth-normals textures are built-in targets 3 and 4 while it renders
// with them; a built-in target the camera does not have (one it did not render, or type 5) is
// reported with the command's label and leaves the property alone.
TEST_F(RenderLoopTest, CommandBuffersNameTheCamerasDepthTexturesAsBuiltinTargets)
{
    Camera& camera = MakeCamera();
    MakeCube(Vector3f(0, 0, 5), {MakeMaterial(2000)});
    ProjectSettingsScope project;
    const bool ownManager = GetRenderManager() == nullptr;
    if (ownManager)
        RenderManager::InitializeClass();
    Shader* shader = Object::Produce<Shader>(MemLabel::Shader);
    project.graphics->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader = PPtr<Shader>(shader);
    const CameraRenderLoopHooks* installed = GetCameraRenderLoopHooks();
    CameraRenderLoopHooks hooks = *installed;
    hooks.renderDepthNormalsPass = &RecordDepthNormalsPass;
    SetCameraRenderLoopHooks(&hooks);

    const int32_t probes[3] = {ShaderPropertyName::Find("_ProbeDepth"), ShaderPropertyName::Find("_ProbeNormals"),
                               ShaderPropertyName::Find("_ProbeType5")};
    RenderingCommandBuffer buffer(MemLabel::Test, "Builtins");
    for (int32_t i = 0; i < 3; ++i)
    {
        const int32_t args[4] = {probes[i], 0, 3 + i, -1};
        AppendRenderingCommand(buffer, kRenderCommandSetGlobalTexture, args, sizeof(args));
    }
    CommandBufferProbe probe;
    probe.buffer = &buffer;
    GetRenderManager()->SetCurrentCamera(&camera);   // as the render manager's frame does
    auto textureOf = [&](const char* name) {
        const int32_t offset = project.globals.FindProperty(ShaderPropertyName::Find(name));
        return offset >= 0 ? project.globals.GetTextureValue(offset).textureID : 0u;
    };
    auto reported = [](const LogCapture& log, int32_t type) {
        const std::string text = "CommandBuffer: built-in render texture type " + std::to_string(type) +
                                 " not found while executing Builtins (SetGlobalTexture)";
        int32_t count = 0;
        for (const auto& m : log.Messages())
            count += m.message == text ? 1 : 0;
        return count;
    };
    {
        camera.SetDepthTextureMode(Camera::kDepthTexDepth | Camera::kDepthTexDepthNormals);
        CullResults results;
        camera.CullWithFlags(results, 0);
        LogCapture log;
        camera.Render(results, Camera::kRenderFlagNoCallbacks, probe);
        EXPECT_NE(textureOf("_LastCameraDepthTexture"), 0u);
        EXPECT_EQ(textureOf("_ProbeDepth"), textureOf("_LastCameraDepthTexture"));
        EXPECT_NE(textureOf("_LastCameraDepthNormalsTexture"), 0u);
        EXPECT_EQ(textureOf("_ProbeNormals"), textureOf("_LastCameraDepthNormalsTexture"));
        EXPECT_EQ(reported(log, 3), 0);
        EXPECT_EQ(reported(log, 4), 0);
        EXPECT_EQ(reported(log, 5), 1);
        EXPECT_EQ(textureOf("_ProbeType5"), 0u);
    }
    {
        camera.SetDepthTextureMode(0);
        CullResults results;
        camera.CullWithFlags(results, 0);
        LogCapture log;
        camera.Render(results, Camera::kRenderFlagNoCallbacks, probe);
        EXPECT_EQ(reported(log, 3), 1);
        EXPECT_EQ(reported(log, 4), 1);
    }
    buffer.CleanupAfterExecution();
    GetRenderManager()->SetCurrentCamera(nullptr);
    SetCameraRenderLoopHooks(installed);
    Object::Delete(shader);
    if (ownManager)
        RenderManager::CleanupClass();
}

// Screen-space shadows read the depth texture: a forward camera that asks for none gets one while
// the tier uses cascaded shadow maps and a directional light with shadows is visible.
TEST_F(RenderLoopTest, AVisibleShadowedSunGivesAForwardCameraADepthTexture)
{
    Camera& camera = MakeCamera();
    MakeCube(Vector3f(0, 0, 5), {MakeMaterial(2000)});
    ProjectSettingsScope project;
    for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
        project.graphics->GetTierSettings(tier).useCascadedShadowMaps = true;
    GameObject* go = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
    m_Objects.push_back(go);
    Light& sun = *go->QueryComponent<Light>();
    sun.SetLightType(kLightDirectional);

    DepthTexturesSeen& seen = DepthTexturesSeen::Get();
    seen = DepthTexturesSeen{};
    DepthTexturesProbe probe;
    auto render = [&](const char* what) {
        seen.seen.push_back(what);
        CullResults results;
        camera.CullWithFlags(results, 0);
        camera.Render(results, Camera::kRenderFlagNoCallbacks, probe);
    };
    render("no shadows");
    sun.SetShadows(kShadowsHard);
    render("shadows");
    project.quality->GetLevels()[project.quality->GetCurrentIndex()].shadows = 0;
    render("quality without shadows");
    EXPECT_EQ(seen.seen, (std::vector<std::string>{"no shadows", "main: none, none", "shadows",
                                                   "main: Camera DepthTexture, none, soft", "quality without shadows",
                                                   "main: none, none"}));
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
}

namespace
{
// Notes, while the main pass would run, the loop's context and the active render target.
struct TargetProbe final : Camera::PerformRenderFunction
{
    void operator()(Camera* camera, int32_t, CullResults*) override
    {
        const RenderLoopContext* context = camera->GetRenderLoop()->context;
        contextCameras.push_back(context != nullptr ? context->camera : nullptr);
        targets.push_back(RenderTexture::GetActive(0));
    }
    std::vector<Camera*> contextCameras;
    std::vector<RenderTexture*> targets;
};
}  // namespace

TEST_F(RenderLoopTest, ACameraRenderHasItsLoopContextAndDrawsIntoItsTargetThenTheBackBuffer)
{
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDefault] = true;
    GetGraphicsCaps().npotRenderTextureSupport = 2;
    Camera& offscreen = MakeCamera();
    Camera& onscreen = MakeCamera();
    MakeCube(Vector3f(0, 0, 5), {MakeMaterial(2000)});
    RenderTexture* target = Object::Produce<RenderTexture>();
    target->Reset();
    target->SetWidth(32);
    target->SetHeight(32);
    target->AwakeFromLoad(kDefaultAwakeFromLoad);
    offscreen.SetTargetTexture(target);
    TargetProbe probe;
    for (Camera* camera : {&offscreen, &onscreen})
    {
        CullResults results;
        camera->CullWithFlags(results, 0);
        camera->Render(results, Camera::kRenderFlagNoCallbacks | Camera::kRenderFlagSetViewport, probe);
        EXPECT_EQ(nullptr, camera->GetRenderLoop()->context) << "released when the render ends";
    }
    EXPECT_EQ(probe.contextCameras, (std::vector<Camera*>{&offscreen, &onscreen}));
    EXPECT_EQ(probe.targets, (std::vector<RenderTexture*>{target, nullptr}));
    EXPECT_TRUE(target->IsCreated());
    GetGraphicsCaps() = savedCaps;
    offscreen.SetTargetTexture(nullptr);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    Object::Delete(target);
}

TEST_F(RenderLoopTest, ScreenSpaceShadowMaterialFollowsTheSettingAndItsAbsenceIsReportedOnce)
{
    const char kDisabled[] = "Screenspace cascaded shadow map support is disabled in graphics settings";
    InitCleanupList list;   // the report-once set lives while the start-up list does
    RegisterLogMessagesStaticIn(list);
    list.RunInit();
    {
        LogCapture log;
        EXPECT_EQ(nullptr, GetScreenSpaceShadowMaterial());   // no graphics settings at all
        ProjectSettingsScope project;
        BuiltinShaderSettings& setting = project.graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
        EXPECT_EQ(nullptr, GetScreenSpaceShadowMaterial());   // no shader named
        Shader* first = Object::Produce<Shader>(MemLabel::Shader);
        Shader* second = Object::Produce<Shader>(MemLabel::Shader);
        setting.m_Shader = PPtr<Shader>(first);
        setting.m_Mode = 0;
        EXPECT_EQ(nullptr, GetScreenSpaceShadowMaterial());   // turned off
        EXPECT_EQ(1u, log.CountOf(kDisabled));
        for (const auto& message : log.Messages())
            if (message.message == kDisabled)
            {
                EXPECT_EQ(uint32_t(kLogModeWarning), message.mode & uint32_t(kLogModeWarning));
            }

        setting.m_Mode = 1;
        Material* material = GetScreenSpaceShadowMaterial();
        ASSERT_NE(nullptr, material);
        EXPECT_EQ(first, material->GetShader());
        EXPECT_EQ(material, GetScreenSpaceShadowMaterial());
        setting.m_Shader = PPtr<Shader>(second);
        EXPECT_EQ(material, GetScreenSpaceShadowMaterial());
        EXPECT_EQ(second, material->GetShader());
        ForgetScreenSpaceShadowMaterial();
        setting.m_Shader = PPtr<Shader>();
        Object::Delete(first);
        Object::Delete(second);
    }
    list.RunCleanup();
}

// Without a collector shader the collection gives nothing, reports the disabled support once and
// gives the light's map back to the pool.
TEST_F(RenderLoopTest, ScreenSpaceCollectionWithoutItsShaderGivesTheMapBack)
{
    InitCleanupList list;
    RegisterLogMessagesStaticIn(list);
    list.RunInit();
    {
        ProjectSettingsScope project;
        GetGraphicsCaps().supportsRenderTextureFormat[kShadowFormatShadowMap] = true;
        Camera& camera = MakeCamera();
        LogCapture log;
        ShaderKeywordSet keywords;
        keywords.Enable(kKeywordShadowsScreen);
        for (int32_t frame = 0; frame < 2; ++frame)
        {
            RenderTexture* map =
                AcquireShadowMapTexture(GetShadowMapShape(kShadowLightDirectional, 64, 2), kShadowFormatShadowMap, false);
            ASSERT_NE(nullptr, map);
            EXPECT_EQ(nullptr, RenderScreenSpaceShadowMap(camera, nullptr, map, 1, kShadowProjectionCloseFit, keywords, true));
            EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
        }
        EXPECT_EQ(1u, log.CountOf("Screenspace cascaded shadow map support is disabled in graphics settings"));
    }
    list.RunCleanup();
}

// With the settings' collector: "Screenspace ShadowMap" of the camera's size made, the map given
// back, the quad drawn once and the keywords left for the lighting passes.
TEST_F(RenderLoopTest, ScreenSpaceCollectionDrawsIntoItsTextureAndLeavesTheScreenKeywords)
{
    ProjectSettingsScope project;
    Shader* collector = LoadScreenShadowCollector();
    BuiltinShaderSettings& setting = project.graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
    setting.m_Shader = PPtr<Shader>(collector);
    setting.m_Mode = 1;
    Camera& camera = MakeCamera();
    for (const int32_t shadowType : {1, 2})
    {
        RenderTexture* map =
            AcquireShadowMapTexture(GetShadowMapShape(kShadowLightDirectional, 64, 2), kShadowFormatShadowMap, false);
        ASSERT_NE(nullptr, map);
        ShaderKeywordSet keywords;
        keywords.Enable(kKeywordShadowsCube);
        m_Device->SetRecording(true);
        m_Device->ClearCalls();
        RenderTexture* collected =
            RenderScreenSpaceShadowMap(camera, nullptr, map, shadowType, kShadowProjectionStableFit, keywords, true);
        m_Device->SetRecording(false);
        ASSERT_NE(nullptr, collected);
        EXPECT_STREQ("Screenspace ShadowMap", collected->GetName());
        EXPECT_EQ(camera.GetPixelRectRounded().width, collected->GetWidth());
        EXPECT_EQ(1u, m_Device->CountCalls("ImmediateEnd"));
        EXPECT_EQ(1u, GetRenderBufferManager().GetTakenCount());   // the collected texture only
        EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsScreen));
        EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsDepth));
        EXPECT_FALSE(keywords.IsEnabled(kKeywordShadowsCube));
        EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsSplitSpheres));
        EXPECT_EQ(shadowType == 2, keywords.IsEnabled(kKeywordShadowsSoft));
        GetRenderBufferManager().ReleaseTempBuffer(collected);
    }
    UnloadScreenShadowCollector(collector, setting);
}

// The light's screen-space mask buffers: the before-mask ones after the texture's clear and
// before the quad, the after-mask ones after the quad, both into the collected texture and under
// the keywords of their moment; without a collector shader neither runs.
TEST_F(RenderLoopTest, ScreenSpaceCollectionRunsTheLightsMaskBuffersAroundItsQuad)
{
    ProjectSettingsScope project;
    Shader* collector = LoadScreenShadowCollector();
    BuiltinShaderSettings& setting = project.graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
    Camera& camera = MakeCamera();
    struct Case
    {
        const char* name;
        bool before, after, collector;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no buffers", false, false, true, {"clear 1", "quad"}},
        {"before the mask", true, false, true, {"clear 1", "clear 12", "quad"}},
        {"after the mask", false, true, true, {"clear 1", "quad", "clear 13"}},
        {"both", true, true, true, {"clear 1", "clear 12", "quad", "clear 13"}},
        {"no collector", true, true, false, {}},
    };
    for (const Case& c : cases)
    {
        setting.m_Shader = c.collector ? PPtr<Shader>(collector) : PPtr<Shader>();
        setting.m_Mode = 1;
        CommandBufferEventLists lists(kLightEventCount, MemLabel::Test);
        if (c.before)
            AddColorClearBuffer(lists, kLightEventBeforeScreenspaceMask, 0xFFFFFFFFu, 12.0f);
        if (c.after)
            AddColorClearBuffer(lists, kLightEventAfterScreenspaceMask, 0xFFFFFFFFu, 13.0f);
        // The other events are not the collection's.
        for (const LightEvent other : {kLightEventBeforeShadowMap, kLightEventAfterShadowMap,
                                       kLightEventBeforeShadowMapPass, kLightEventAfterShadowMapPass})
            AddColorClearBuffer(lists, other, 0xFFFFFFFFu, 20.0f + static_cast<float>(other));
        RenderTexture* map =
            AcquireShadowMapTexture(GetShadowMapShape(kShadowLightDirectional, 64, 2), kShadowFormatShadowMap, false);
        ASSERT_NE(nullptr, map);
        ShaderKeywordSet keywords;
        m_Device->m_Sequence.clear();
        RenderTexture* collected =
            RenderScreenSpaceShadowMap(camera, &lists, map, 1, kShadowProjectionCloseFit, keywords, true);
        EXPECT_EQ(c.expected, m_Device->m_Sequence) << c.name;
        EXPECT_EQ(c.collector, collected != nullptr) << c.name;
        if (collected != nullptr)
        {
            EXPECT_EQ(collected, RenderTexture::GetActive(0)) << c.name;   // the buffers left the target
            EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsScreen)) << c.name;
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
            GetRenderBufferManager().ReleaseTempBuffer(collected);
        }
        EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount()) << c.name;
    }
    UnloadScreenShadowCollector(collector, setting);
}

TEST_F(RenderLoopTest, ShadowMapTexturesComeFromThePoolByShapeAndFormat)
{
    ProjectSettingsScope project;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.supportsRenderTextureFormat[kShadowFormatShadowMap] = true;
    const ShadowMapShape twoCascades = GetShadowMapShape(kShadowLightDirectional, 256, 2);
    RenderTexture* map = AcquireShadowMapTexture(twoCascades, kShadowFormatShadowMap,
                                                 ShadowMapUsesBilinearFilter(kShadowFormatShadowMap, false, true, 1));
    ASSERT_NE(nullptr, map);
    EXPECT_STREQ("Shadowmap", map->GetName());
    EXPECT_EQ(256, map->GetWidth());
    EXPECT_EQ(128, map->GetHeight());
    EXPECT_EQ(kShadowFormatShadowMap, map->GetColorFormat());
    EXPECT_EQ(1, map->GetFilterMode());
    EXPECT_TRUE(map->IsCreated());
    GetRenderBufferManager().ReleaseTempBuffer(map);
    // A size the pool refuses gives no map.
    EXPECT_EQ(nullptr, AcquireShadowMapTexture(ShadowMapShape{}, kShadowFormatShadowMap, false));

    EXPECT_FALSE(ShadowMapUsesBilinearFilter(kShadowFormatDepthFallback, true, true, 2));
    EXPECT_FALSE(ShadowMapUsesBilinearFilter(kShadowFormatShadowMap, false, false, 1));
    EXPECT_TRUE(ShadowMapUsesBilinearFilter(kShadowFormatShadowMap, false, false, 2));
    EXPECT_TRUE(ShadowMapUsesBilinearFilter(kShadowFormatShadowMap, true, false, 1));
    GetRenderBufferManager().Cleanup();
}

// A line that casts shadows has its strip built again for the light's view when the light's caster
// nodes are made; the camera's node keeps the strip built for the camera.
TEST_F(RenderLoopTest, ShadowCastingLinesBuildTheirStripForTheLightsView)
{
    Camera& camera = MakeCamera();
    ProjectSettingsScope project;
    MakeShadowedSun(project, 1, m_Objects);
    GameObject* lineObject = CreateGameObjectWithComponents("Line", {"Transform", "LineRenderer"});
    m_Objects.push_back(lineObject);
    LineRenderer& line = *lineObject->QueryComponent<LineRenderer>();
    line.Reset();
    const Vector3f points[3] = {{-1, 0, 5}, {0, 1, 6}, {1, 0, 7}};
    line.SetPositionsCount(3);
    line.SetPositions(points, 3);
    line.SetMaterialCount(1);
    line.SetMaterial(PPtr<Material>(MakeMaterial(2000)), 0);
    ASSERT_EQ(line.GetParameters().alignment, 0);  // faces the view: the strip differs per view

    auto strip = [&](const Matrix4x4f& worldToView) {
        Matrix4x4f viewToWorld;
        Matrix4x4f::InvertAffine(worldToView, viewToWorld);
        std::vector<LineStripVertex> built(static_cast<size_t>(line.GetVertexCount()));
        LineStripVertex* cursor = built.data();
        BuildLineStrip(cursor, line.GetParameters(), worldToView, viewToWorld, points, 3, false);
        return built;
    };
    auto nodeStrip = [&](const RenderNodeQueue& queue) {
        for (int32_t i = 0; i < queue.GetRendererNodeCount(); ++i)
            if (queue.GetNode(i).renderer == &line)
            {
                const LineNodeData& data = *static_cast<const LineNodeData*>(queue.GetNode(i).typeData);
                std::vector<LineStripVertex> out(data.vertexCount);
                std::memcpy(out.data(), static_cast<const uint8_t*>(data.chunk.vertexData) + data.vertexByteOffset,
                            out.size() * sizeof(LineStripVertex));
                return out;
            }
        ADD_FAILURE() << "no node of the line";
        return std::vector<LineStripVertex>();
    };
    auto same = [](const std::vector<LineStripVertex>& a, const std::vector<LineStripVertex>& b) {
        return !a.empty() && a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(LineStripVertex)) == 0;
    };

    CullResults results;
    camera.CullWithFlags(results, 0);
    SharedRendererScene* scene = results.GetOrCreateSharedRendererScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(results.shadowedLights.empty());
    PreparedShadowMap* prepared = PrepareShadowMapJob(results, 0, MinMaxAABB(Vector3f(-5, -1, 0), Vector3f(5, 1, 12)),
                                                      ShadowMapCameraValuesOf(camera, 200, 100));
    ASSERT_NE(prepared, nullptr);
    SyncShadowMapSetupJob(prepared->header);
    m_Device->ReleaseSharedGeometryJobChunk();
    const std::vector<LineStripVertex> forLight = strip(prepared->light.worldToLocal);
    const std::vector<LineStripVertex> forCamera = strip(camera.GetWorldToCameraMatrix());
    ASSERT_FALSE(same(forLight, forCamera));
    EXPECT_TRUE(same(nodeStrip(*prepared->casters), forLight));
    EXPECT_TRUE(same(nodeStrip(scene->GetRenderNodeQueue()), forCamera));
    ReleaseShadowMapJob(prepared);
}

// A shadowed light of a camera's culling gets its map prepared: caster nodes from its caster lists,
// the shape from the quality level's cascades (two side by side, one for an orthographic camera),
// the setup job run; every refusal gives no map.
TEST_F(RenderLoopTest, AShadowedLightsMapIsPreparedFromTheCullResultsOrRefused)
{
    Camera& camera = MakeCamera();
    Material* material = MakeMaterial(2000);
    MakeCube(Vector3f(0, 0, 5), {material});
    MakeCube(Vector3f(1, 0, 8), {material});
    MakeCube(Vector3f(-1, 0, 9), {material}, 0);   // casts no shadow
    ProjectSettingsScope project;
    for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
        project.graphics->GetTierSettings(tier).useCascadedShadowMaps = true;
    Light& sun = MakeShadowedSun(project, 2, m_Objects);
    QualitySetting& level = project.quality->GetLevels()[project.quality->GetCurrentIndex()];

    const MinMaxAABB receivers(Vector3f(-5, -1, 0), Vector3f(5, 1, 12));
    auto prepare = [&](const MinMaxAABB& box, auto check) {
        CullResults results;
        camera.CullWithFlags(results, 0);
        results.GetOrCreateSharedRendererScene();
        const ShadowMapCameraValues values = ShadowMapCameraValuesOf(camera, 200, 100);
        PreparedShadowMap* prepared =
            results.shadowedLights.empty() ? nullptr : PrepareShadowMapJob(results, 0, box, values);
        check(prepared);
        ReleaseShadowMapJob(prepared);
    };
    prepare(receivers, [&](PreparedShadowMap* prepared) {
        ASSERT_NE(nullptr, prepared);
        SyncShadowMapSetupJob(prepared->header);
        EXPECT_EQ(2, prepared->casters->GetRendererNodeCount());
        EXPECT_EQ(2, prepared->splits.count);
        EXPECT_EQ(prepared->header.shape.width, 2 * prepared->header.shape.height);
        EXPECT_EQ(prepared->header.casterRanges.size(), prepared->header.casterBounds.size());
        EXPECT_EQ(kShadowFormatShadowMap, prepared->header.format);
        EXPECT_EQ(sun.GetInstanceID(), prepared->lightInstanceID);
        EXPECT_EQ(&sun.GetCommandBufferLists(), prepared->header.lightCommandBuffers);
    });
    // Refused: nothing receives.
    prepare(MinMaxAABB(), [](PreparedShadowMap* prepared) { EXPECT_EQ(nullptr, prepared); });
    // The tier's cascades off: one cascade whatever the quality level asks.
    for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
        project.graphics->GetTierSettings(tier).useCascadedShadowMaps = false;
    level.shadowCascades = 4;
    prepare(receivers, [](PreparedShadowMap* prepared) {
        ASSERT_NE(nullptr, prepared);
        EXPECT_EQ(1, prepared->splits.count);
        EXPECT_EQ(prepared->header.shape.width, prepared->header.shape.height);
    });
    // An orthographic camera: one cascade.
    for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
        project.graphics->GetTierSettings(tier).useCascadedShadowMaps = true;
    camera.SetOrthographic(true);
    prepare(receivers, [](PreparedShadowMap* prepared) {
        ASSERT_NE(nullptr, prepared);
        EXPECT_EQ(1, prepared->splits.count);
    });
    camera.SetOrthographic(false);

    // A point light on a device with none of its formats: no map (and no message).
    sun.SetShadows(kShadowsNone);
    GameObject* bulb = CreateGameObjectWithComponents("Bulb", {"Transform", "Light"});
    m_Objects.push_back(bulb);
    static_cast<Transform*>(bulb->GetTransform())->SetPosition(Vector3f(0, 2, 6));
    Light& point = *bulb->QueryComponent<Light>();
    point.SetLightType(kLightPoint);
    point.SetRange(8.0f);
    point.SetShadows(kShadowsHard);
    prepare(receivers, [](PreparedShadowMap* prepared) {
        ASSERT_NE(nullptr, prepared);
        EXPECT_TRUE(prepared->header.shape.cube);
    });
    for (int32_t format : {0, 12, 14, 15})
        GetGraphicsCaps().supportsRenderTextureFormat[format] = false;
    LogCapture log;
    prepare(receivers, [](PreparedShadowMap* prepared) { EXPECT_EQ(nullptr, prepared); });
    EXPECT_TRUE(log.Messages().empty());
}

// A forward loop draws with the lightmaps as they were when it was prepared: it holds the settings'
// snapshot until it ends, and a change meanwhile leaves that snapshot as it was.
TEST_F(RenderLoopTest, AForwardLoopDrawsWithTheLightmapSnapshotOfItsPreparation)
{
    LightmapSettings* settings = Object::Produce<LightmapSettings>();
    SetGameManager(27, settings);
    const int32_t mode = settings->PeekSharedData().lightmapMode;
    const RenderObjectList empty(MemLabel::TempJobAlloc);
    ForwardLoopSettings loopSettings;
    for (bool changeWhileDrawing : {false, true})
    {
        RenderLoopContext* context = VEXRA_NEW(RenderLoopContext, MemLabel::TempJobAlloc)();
        ForwardShaderRenderLoop* loop = PrepareForwardShaderRenderLoop(*context, empty, loopSettings);
        context->Release();
        ASSERT_EQ(loop->lightmaps, &settings->PeekSharedData());
        EXPECT_EQ(loop->lightmaps->GetRefCount(), 2);
        if (changeWhileDrawing)
        {
            settings->SetLightmapsMode(mode == LightmapSettings::kDirectional ? LightmapSettings::kNonDirectional
                                                                             : LightmapSettings::kDirectional);
            EXPECT_NE(loop->lightmaps, &settings->PeekSharedData()) << "the settings changed a copy";
            EXPECT_EQ(loop->lightmaps->lightmapMode, mode);
        }
        // The loop's end (its last reference, as after its jobs have run).
        loop->Release();
        EXPECT_EQ(settings->PeekSharedData().GetRefCount(), 1) << "the loop let its snapshot go";
    }
    SetGameManager(27, nullptr);
    Object::Delete(settings);
}

namespace
{
struct RendererDraw
{
    uint32_t subMesh;
    float worldX;
};
std::vector<RendererDraw> g_RendererDraws;
void RecordRendererDraw(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, uint32_t subMesh)
{
    EXPECT_LT(nodeIndex, queue.GetNodeCount());
    g_RendererDraws.push_back({subMesh, CurrentGraphicsDevice().GetWorldMatrix().Get(0, 3)});
}

// The fixture's built-in shader loader and recorded GPU programs for shaders read from the test
// shaders' folder, with the GLSL program types supported; put back on leaving.
struct FixtureShaderScope
{
    FixtureShaderScope() : savedCaps(GetGraphicsCaps())
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supportedShaderTypeCount = 0;
        for (int32_t type = kShaderGpuProgramGLSLFirst; type <= kShaderGpuProgramGLSLLast; ++type)
            caps.supportedShaderTypes[caps.supportedShaderTypeCount++] = type;
        SetBuiltinShaderLoader(&LoadFixtureBuiltinShader);
        SetGpuProgramFactories(&GetRecordedProgramFactories());
        Shader::GetErrorShader();
    }
    ~FixtureShaderScope()
    {
        for (Shader* shader : shaders)
            Object::Delete(shader);
        DeleteFixtureBuiltinShaders();
        Shader::DestroyDefaultRuntimeShader();
        SetGpuProgramFactories(nullptr);
        SetBuiltinShaderLoader(nullptr);
        GetGraphicsCaps() = savedCaps;
    }
    Shader* Load(const char* name)
    {
        Shader* shader = ReadFixtureShader(std::string(VEXRA_RENDERLOOPS_SHADERS) + "/" + name + ".bin");
        shader->AwakeFromLoad(kDidLoadFromDisk);
        shaders.push_back(shader);
        return shader;
    }
    GraphicsCaps savedCaps;
    std::vector<Shader*> shaders;
};
}  // namespace

// DrawRenderer flattens the renderer into a node and draws it through the node's callback with
// the node's world matrix, every pass of the material (-1) or the one named, on the sub-mesh the
// command names; a pass past the shader's reports, and an instance id that is not a renderer
// draws nothing.
TEST_F(RenderLoopTest, DrawRendererDrawsTheRenderersNodeWithTheCommandsMaterial)
{
    FixtureShaderScope shaders;
    Shader* shader = shaders.Load("ForwardLit");
    Material* material = Material::CreateMaterial(shader, 0);
    MarkBuilt(material);
    MeshRenderer& cube = MakeCube(Vector3f(3, 0, 0), {material});
    const int32_t passes = material->GetPassCount();
    ASSERT_GE(passes, 1);
    SetMeshRenderNodeDrawCallbacks(&RecordRendererDraw, nullptr);
    struct Case
    {
        int32_t renderer;
        int16_t subMesh, pass;
        uint32_t draws;
        const char* message;
    };
    const Case cases[] = {
        {cube.GetInstanceID(), 0, -1, static_cast<uint32_t>(passes), nullptr},
        {cube.GetInstanceID(), 2, 0, 1, nullptr},
        {cube.GetInstanceID(), 0, 9, 0, "RenderingCommandBuffer: invalid pass index 9 in DrawRenderer"},
        {material->GetInstanceID(), 0, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        RenderingCommandBuffer buffer(MemLabel::Test, "Renderers");
        const int32_t args[3] = {c.renderer, material->GetInstanceID(),
                                 static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(c.pass)) << 16) |
                                                      static_cast<uint16_t>(c.subMesh))};
        AppendRenderingCommand(buffer, kRenderCommandDrawRenderer, args, sizeof(args));
        EXPECT_EQ(buffer.GetRenderNodeCount(), 1u);
        g_RendererDraws.clear();
        m_Device->SetWorldMatrix(Matrix4x4f::identity);
        LogCapture log;
        EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext())) << c.pass;
        ASSERT_EQ(g_RendererDraws.size(), c.draws) << c.pass;
        for (const RendererDraw& draw : g_RendererDraws)
        {
            EXPECT_EQ(draw.subMesh, static_cast<uint32_t>(c.subMesh)) << c.pass;
            EXPECT_EQ(draw.worldX, 3.0f) << c.pass;
        }
        int32_t reports = 0;
        for (const auto& m : log.Messages())
            reports += c.message != nullptr && m.message == c.message ? 1 : 0;
        EXPECT_EQ(reports, c.message != nullptr ? 1 : 0) << c.pass;
        EXPECT_EQ(m_Device->GetWorldMatrix().Get(0, 3), 0.0f) << c.pass;   // the world matrix of before
    }
    InstallMeshNodeDrawCallbacks();
    Object::Delete(material);
}

// A halo draws only with a halo texture, the render settings' or the built-in one: with its shader
// and a halo in view but neither texture, nothing is drawn.
TEST_F(RenderLoopTest, AHaloWithoutAHaloTextureDrawsNothing)
{
    Camera& camera = MakeCamera();
    ProjectSettingsScope project;
    FixtureShaderScope shaders;
    project.graphics->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader = PPtr<Shader>(shaders.Load("ForwardLit"));
    RenderSettings* settings = Object::Produce<RenderSettings>();
    SetGameManager(kRenderSettings, settings);
    Texture2D* texture = Object::Produce<Texture2D>();
    ASSERT_EQ(nullptr, ::GetHaloTexture());   // the built-in textures are not made in this fixture
    GetHalos().clear();
    const int32_t handle = AddHalo();
    HaloEntry& halo = GetHalos()[0];
    ASSERT_EQ(handle, halo.handle);
    halo.position = Vector3f(0, 0, 5);
    halo.color = ColorRGBA32(255, 200, 100, 255);
    for (Texture2D* haloTexture : {texture, static_cast<Texture2D*>(nullptr)})
    {
        settings->SetHaloTexture(haloTexture);
        m_Device->ClearDraws();
        RenderHalos(camera, camera.GetWorldToCameraMatrix());
        EXPECT_EQ(haloTexture != nullptr ? 1u : 0u, m_Device->GetChunkDraws().size()) << (haloTexture != nullptr);
    }
    // Nor without any render settings.
    SetGameManager(kRenderSettings, nullptr);
    m_Device->ClearDraws();
    RenderHalos(camera, camera.GetWorldToCameraMatrix());
    EXPECT_TRUE(m_Device->GetChunkDraws().empty());
    GetHalos().clear();
    ForgetHaloMaterial();
    Object::Delete(settings);
    Object::Delete(texture);
}

namespace
{
// The recording stages with the real deferred paths.
const RenderLoopStages kDeferredShadingStages = [] {
    RenderLoopStages stages = kRecordingStages;
    stages.deferredShading = &RenderDeferredShading;
    stages.legacyDeferred = &RenderLegacyDeferred;
    return stages;
}();

// A deferred camera rendering into a 64 x 32 target inside a single-camera stack (whose built-in
// textures the G-buffer takes), with the fixture's deferred shaders and the graphics settings'
// "m_Deferred" named or not.
class DeferredShadingTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        m_Project = std::make_unique<ProjectSettingsScope>();
        m_Shaders = std::make_unique<FixtureShaderScope>();
        GetGraphicsCaps().hasDeferredPasses = true;
        GetGraphicsCaps().maxRenderTargets = 8;
        m_DeferredLit = m_Shaders->Load("DeferredLit");
        m_ForwardOnly = m_Shaders->Load("ForwardLit");
        m_Deferred = m_Shaders->Load("DeferredShading");
        m_OnePass = m_Shaders->Load("ForwardTransparent");
        m_LegacyLit = m_Shaders->Load("LegacyDeferredLit");
        ForgetDeferredMaterials();
    }
    void TearDown() override
    {
        ForgetDeferredMaterials();
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        if (m_Target != nullptr)
            Object::Delete(m_Target);
        m_Shaders.reset();
        m_Project.reset();
        RenderLoopTest::TearDown();
    }
    void NameDeferredShader(Shader* shader)
    {
        m_Project->graphics->GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(shader);
    }
    Material* MaterialWith(Shader* shader, int32_t queue = -1)
    {
        Material* material = MakeMaterial(-1);
        material->SetShader(shader);
        material->SetRenderQueue(queue);
        MarkBuilt(material);
        return material;
    }
    Camera& MakeDeferredCamera(bool withTarget = true, bool hdr = false)
    {
        Camera& camera = MakeCamera();
        camera.SetRenderingPath(kRenderingPathDeferredShading);
        camera.SetClearFlags(Camera::kSolidColor);
        if (withTarget)
        {
            m_Target = Object::Produce<RenderTexture>();
            m_Target->SetWidth(64);
            m_Target->SetHeight(32);
            m_Target->SetDepth(2);
            if (hdr)
            {
                constexpr int32_t kHalfFloat = 2;
                GetGraphicsCaps().supportsRenderTextureFormat[kHalfFloat] = true;
                m_Target->SetFormat(kHalfFloat);
                camera.SetAllowHDR(true);
            }
            EXPECT_TRUE(m_Target->Create());
            camera.SetTargetTexture(m_Target);
        }
        return camera;
    }
    // One render of the camera inside its own stack, device events logged.
    void RenderInStack(Camera& camera, int32_t path = kRenderingPathDeferredShading,
                       const RenderLoopStages* stages = &kDeferredShadingStages)
    {
        CameraStackState stack;
        stack.BeginSingleCamera(camera);
        g_Stages.clear();
        m_Device->m_Events.clear();
        m_Device->m_Log = true;
        // The camera's shadow-map cache of the render, emptied when it ends.
        ShadowMapCache cache;
        CameraRenderLoop& loop = Render(camera, path, stages, &cache);
        m_Device->m_Log = false;
        cache.ReleaseTextures();
        ReleaseRenderLoopContext(loop);
        stack.EndSingleCamera();
        stack.ReleaseTargets();
    }
    std::vector<std::string> Events(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& e : m_Device->m_Events)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }

    std::unique_ptr<ProjectSettingsScope> m_Project;
    std::unique_ptr<FixtureShaderScope> m_Shaders;
    Shader* m_DeferredLit = nullptr;
    Shader* m_ForwardOnly = nullptr;
    Shader* m_Deferred = nullptr;
    Shader* m_OnePass = nullptr;
    Shader* m_LegacyLit = nullptr;
    RenderTexture* m_Target = nullptr;
};
}  // namespace

TEST_F(DeferredShadingTest, WithoutAUsableDeferredShaderThePathDrawsNothing)
{
    Camera& camera = MakeDeferredCamera();
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    // No shader named, then one with a single pass (reported against the shader).
    for (Shader* shader : {static_cast<Shader*>(nullptr), m_OnePass})
    {
        NameDeferredShader(shader);
        LogCapture log;
        RenderInStack(camera);
        EXPECT_EQ(g_Stages, (std::vector<std::string>{"motion vectors", "forward transparent 0"}));
        EXPECT_TRUE(Events("stencil").empty());
        EXPECT_EQ(log.CountOf("This custom render path shader needs to have at least 2 passes."), shader != nullptr ? 1u : 0u);
    }
}

TEST_F(DeferredShadingTest, TheGBufferIsMarkedInStencilAndWhatCannotBeDeferredGoesForward)
{
    NameDeferredShader(m_Deferred);
    Camera& camera = MakeDeferredCamera();
    // A light that leaves out layers 3 and 9: layer 3 gets stencil bit 3, layer 9 bit 2.
    GameObject* lightObject = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
    m_Objects.push_back(lightObject);
    Light& sun = *lightObject->QueryComponent<Light>();
    sun.SetLightType(kLightDirectional);
    sun.SetCullingMask(~((1u << 3) | (1u << 9)));
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    MeshRenderer& layered = MakeCube(Vector3f(1, 0, 6), {MaterialWith(m_DeferredLit)});
    layered.GetGameObject().SetLayer(3);
    MakeCube(Vector3f(-1, 0, 7), {MaterialWith(m_ForwardOnly)});   // no deferred sub-shader
    MakeCube(Vector3f(0, 1, 8), {MaterialWith(m_DeferredLit, 3000)});   // transparent
    RenderInStack(camera);

    EXPECT_EQ(g_Stages, (std::vector<std::string>{"forward opaque after deferred 1", "motion vectors",
                                                  "forward transparent 1"}));
    // Shadows are off: every node lies beyond the shadow distance (bit 5). Neither is lightmapped
    // nor probe-lit (bit 6); the layered one carries its layer's bit.
    std::vector<std::string> stencil = Events("stencil");
    std::sort(stencil.begin(), stencil.end());
    EXPECT_EQ(stencil, (std::vector<std::string>{"stencil 224", "stencil 232"}));
    // The four slots bound and cleared to black with depth and stencil, then the final pass over
    // the camera target clears only its colour.
    const std::vector<std::string>& events = m_Device->m_Events;
    const auto mrt = std::find(events.begin(), events.end(), "targets 4");
    ASSERT_NE(mrt, events.end());
    ASSERT_NE(mrt + 1, events.end());
    EXPECT_EQ(*(mrt + 1), "clear 7 0");
    EXPECT_EQ(Events("clear").back(), "clear 1 0");
}

TEST_F(DeferredShadingTest, ACameraWhoseGBufferCannotBeMadeRendersThatFrameForward)
{
    NameDeferredShader(m_Deferred);
    Camera& camera = MakeDeferredCamera(false);   // the screen's size for the slots...
    GetFixedSizeScreenManager().SetSize(0, 0);    // ...which is none: the stack cannot make them
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    MakeCube(Vector3f(0, 0, 6), {MaterialWith(m_ForwardOnly)});
    LogCapture log;
    RenderInStack(camera);
    EXPECT_GE(log.CountOf("Failed to create temporary builtin render texture (type 10 size -1x-1 color format 0 depth format 0)"), 1u);
    // Both opaque entries go forward over a cleared camera; nothing was drawn into a G-buffer.
    EXPECT_EQ(g_Stages, (std::vector<std::string>{"forward opaque after deferred 2", "motion vectors",
                                                  "forward transparent 0"}));
    EXPECT_TRUE(Events("stencil").empty());
    EXPECT_EQ(Events("clear"), (std::vector<std::string>{"clear 7 0"}));
    GetFixedSizeScreenManager().SetSize(200, 100);
}

namespace
{
// Command buffers on two camera events that set the global float probe to the given values.
void AddEventProbes(Camera& camera, int32_t probe, CameraEvent first, float firstValue, CameraEvent second,
                    float secondValue)
{
    RenderingCommandBuffer* a = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Test)(MemLabel::Test, "First");
    RenderingCommandBuffer* b = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Test)(MemLabel::Test, "Second");
    AppendSetGlobalFloat(*a, probe, firstValue);
    AppendSetGlobalFloat(*b, probe, secondValue);
    camera.GetCommandBufferLists().AddBuffer(first, a, 0xFFFFFFFFu);
    camera.GetCommandBufferLists().AddBuffer(second, b, 0xFFFFFFFFu);
    a->Release();
    b->Release();
}
}  // namespace

TEST_F(DeferredShadingTest, AnHDRCameraLightsItsOwnTargetAndGetsNoFinalBlitButItsFinalPassEvents)
{
    NameDeferredShader(m_Deferred);
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    const int32_t probe = ShaderPropertyName::Find("_DeferredFinalProbe");
    for (bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        Camera& camera = MakeDeferredCamera(true, hdr);
        AddEventProbes(camera, probe, kCameraEventBeforeFinalPass, 8.0f, kCameraEventAfterFinalPass, 9.0f);
        ShaderPropertySheet& globals = *GetDefaultPassContext().m_GlobalProperties;
        globals.SetFloat(probe, 0.0f);
        RenderInStack(camera);
        EXPECT_EQ(globals.GetFloat(globals.FindFloatOffset(probe)), 9.0f);
        // The HDR camera's target is cleared and bound as the fourth colour target of the
        // G-buffer; only the LDR camera composes its lighting buffer with a blit.
        EXPECT_EQ(Events("quad").size(), hdr ? 0u : 1u);
        const std::vector<std::string>& events = m_Device->m_Events;
        if (hdr)
        {
            const auto three = std::find(events.begin(), events.end(), "targets 3");
            ASSERT_NE(three, events.end());
            EXPECT_NE(std::find(three, events.end(), "targets 4"), events.end());
            EXPECT_EQ(Events("clear").size(), 2u);
        }
        else
            EXPECT_EQ(std::find(events.begin(), events.end(), "targets 3"), events.end());
        camera.GetCommandBufferLists().ClearAll();
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        Object::Delete(m_Target);
        m_Target = nullptr;
    }
}

namespace
{
Mesh* g_LightVolume = nullptr;
Mesh* LightVolumeLookup(const char*)
{
    return g_LightVolume;
}
}  // namespace

TEST_F(DeferredShadingTest, EachLightDrawsUnderTheStencilOfItsLightingModeAndLayers)
{
    NameDeferredShader(m_Deferred);
    Camera& camera = MakeDeferredCamera();
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    struct LightSpec
    {
        int32_t bakedMask;   // the baking output's lightmapping mask: 0 realtime, 4 mixed, 2 baked
        uint32_t cullingMask;
        float intensity;
    };
    // The brightest directional light is the main light, drawn last.
    // (Baked lights never reach the lights the culling hands over; their two passes are pinned
    // by DeferredStencil.LightPassPlansPerLightingMode.)
    const LightSpec specs[] = {{0, ~0u, 3.0f}, {4, ~0u, 1.0f}, {0, ~(1u << 3), 1.0f}};
    for (const LightSpec& spec : specs)
    {
        GameObject* go = CreateGameObjectWithComponents("Light", {"Transform", "Light"});
        m_Objects.push_back(go);
        Light& light = *go->QueryComponent<Light>();
        light.SetLightType(kLightDirectional);
        light.SetIntensity(spec.intensity);
        light.SetCullingMask(spec.cullingMask);
        if (spec.bakedMask != 0)
            light.SetBakingOutput(LightBakingOutput{-1, -1, spec.bakedMask});
    }
    RenderInStack(camera);
    // Directional lights draw as quads without marking. Mixed lights test bit 6 too; a light that
    // leaves out layer 3 reads that layer's bit (3) as well.
    std::vector<std::string> lights = Events("light stencil");
    std::sort(lights.begin(), lights.end());
    EXPECT_EQ(lights, (std::vector<std::string>{"light stencil 128 128", "light stencil 136 128", "light stencil 192 192"}));
    EXPECT_EQ(Events("light stencil").back(), "light stencil 128 128");   // the main light
    EXPECT_TRUE(Events("mark").empty());
    EXPECT_EQ(Events("quad").size(), 3u + 1u);   // three light quads and the final blit
}

// The number of maps the camera's shadow cache held when the forward objects after a deferred
// path were drawn (-1: not drawn).
int32_t g_CachedMapsForForward = -1;
void NoteCachedMapsForForward(RenderLoopContext& context, RenderObjectList&, CullResults&, const ForwardListFlags& flags)
{
    if (flags.opaque && flags.afterDeferred)
        g_CachedMapsForForward = context.shadowCache != nullptr ? static_cast<int32_t>(context.shadowCache->entries.size()) : 0;
}

// A shadowed spot light over a deferred cube: its map is drawn (its clear to depth 1) after the
// G-buffer and right before the light's own passes. Without shadow receivers among the forward
// objects (a cube the path hands back that does not receive them) the map goes back to the pool
// after the light and the cache is empty when the forward objects draw; with one (the cube receiving)
// the map stays in the camera's cache for the forward objects, which draw with it rather than
// drawing it again. With every receiver beyond the shadow distance no map is drawn.
TEST_F(DeferredShadingTest, AShadowedLightDrawsItsMapRightBeforeItsLightAndKeepsItOnlyForForwardReceivers)
{
    RenderLoopStages stages = kDeferredShadingStages;
    stages.forwardList = &NoteCachedMapsForForward;
    NameDeferredShader(m_Deferred);
    Camera& camera = MakeDeferredCamera();
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    Light& spot = MakeShadowedSun(*m_Project, 1, m_Objects);
    spot.SetLightType(kLightSpot);
    spot.SetRange(12.0f);
    spot.SetSpotAngle(60.0f);
    Transform& place = *static_cast<Transform*>(spot.GetGameObject().GetTransform());
    place.SetPosition(Vector3f(0, 4, 5));
    place.SetRotation(EulerToQuaternion(Vector3f(90.0f, 0.0f, 0.0f) * kDeg2Rad));
    spot.SetEnabled(false);
    spot.SetEnabled(true);
    // A cube drawn forward, which receives shadows or not.
    MeshRenderer& forward = MakeCube(Vector3f(1.5f, 0, 5), {MaterialWith(m_ForwardOnly)});
    for (bool forwardReceiver : {false, true})
    {
        SCOPED_TRACE(forwardReceiver ? "a forward receiver" : "no forward receiver");
        forward.SetReceiveShadows(forwardReceiver);
        g_CachedMapsForForward = -1;
        RenderInStack(camera, kRenderingPathDeferredShading, &stages);
        EXPECT_EQ(g_CachedMapsForForward, forwardReceiver ? 1 : 0);
        const std::vector<std::string>& events = m_Device->m_Events;
        const auto mapClear = std::find(events.begin(), events.end(), "clear 7 1");
        const auto light = std::find_if(events.begin(), events.end(),
                                        [](const std::string& e) { return e.rfind("light stencil", 0) == 0; });
        ASSERT_NE(mapClear, events.end());
        ASSERT_NE(light, events.end());
        EXPECT_LT(mapClear - events.begin(), light - events.begin());
        EXPECT_EQ(std::count(events.begin(), events.end(), "clear 7 1"), 1);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    }
    // Every receiver beyond the shadow distance, a caster that receives nothing within it (and
    // inside the widened cone): the receivers' box stays empty, no map is drawn and the light
    // still lights, unshadowed.
    m_Project->quality->GetLevels()[m_Project->quality->GetCurrentIndex()].shadowDistance = 2.0f;
    forward.SetReceiveShadows(false);
    MakeCube(Vector3f(0, 0, 1.5f), {MaterialWith(m_DeferredLit)}).SetReceiveShadows(false);
    spot.SetSpotAngle(120.0f);
    RenderInStack(camera, kRenderingPathDeferredShading, &stages);
    EXPECT_EQ(std::count(m_Device->m_Events.begin(), m_Device->m_Events.end(), "clear 7 1"), 0);
    EXPECT_EQ(Events("light stencil").size(), 1u);
}

TEST_F(DeferredShadingTest, APointLightIsMarkedAndDrawnAsItsVolumeAndNotAtAllWithoutItsMesh)
{
    NameDeferredShader(m_Deferred);
    Camera& camera = MakeDeferredCamera();
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    GameObject* go = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
    m_Objects.push_back(go);
    static_cast<Transform*>(go->GetTransform())->SetPosition(Vector3f(0, 0, 6));
    Light& lamp = *go->QueryComponent<Light>();
    lamp.SetLightType(kLightPoint);
    lamp.SetRange(2.0f);
    Mesh* sphere = Object::Produce<Mesh>();
    sphere->Reset();
    const Vector3f corners[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    ASSERT_TRUE(sphere->SetVertices(corners, 3));
    const uint32_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(sphere->SetIndices(indices, 3, 0, kPrimitiveTriangles));
    for (Mesh* volume : {static_cast<Mesh*>(nullptr), sphere})
    {
        SCOPED_TRACE(volume != nullptr ? "with its mesh" : "without");
        g_LightVolume = volume;
        SetDeferredLightMeshLookup(volume != nullptr ? &LightVolumeLookup : nullptr);
        m_Device->ClearDraws();
        RenderInStack(camera);
        // The volume twice (marking, lighting) with its mesh, not at all without.
        EXPECT_EQ(m_Device->GetBufferDraws().size(), volume != nullptr ? 2u : 0u);
        // Marked in bit 4 (reference 192, no layers), then drawn where the mark is (read 144).
        EXPECT_EQ(Events("mark"), (std::vector<std::string>{"mark 192"}));
        EXPECT_EQ(Events("light stencil"), (std::vector<std::string>{"light stencil 144 144"}));
        EXPECT_EQ(Events("quad").size(), 1u);   // the final blit only: the volume is a mesh
    }
    SetDeferredLightMeshLookup(nullptr);
    g_LightVolume = nullptr;
    Object::Delete(sphere);
}

namespace
{
bool g_DeferredGraphicsJobs = false;
}  // namespace

// Enough nodes for four G-buffer jobs: with graphics jobs on four workers the device sees the
// same stencil references, target bindings, clears and light passes in the same order as with
// one job, frame after frame.
TEST_F(DeferredShadingTest, GBufferJobsOnFourWorkersDrawAsOneJob)
{
    NameDeferredShader(m_Deferred);
    Camera& camera = MakeDeferredCamera();
    GameObject* lightObject = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
    m_Objects.push_back(lightObject);
    Light& sun = *lightObject->QueryComponent<Light>();
    sun.SetLightType(kLightDirectional);
    sun.SetCullingMask(~0x1Eu);   // layers 1-4 get bits 3-0
    Mesh* triangle = Object::Produce<Mesh>();
    triangle->Reset();
    const Vector3f corners[3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}};
    ASSERT_TRUE(triangle->SetVertices(corners, 3));
    const uint32_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(triangle->SetIndices(indices, 3, 0, kPrimitiveTriangles));
    Material* materials[3] = {MaterialWith(m_DeferredLit), MaterialWith(m_DeferredLit), MaterialWith(m_DeferredLit)};
    for (int32_t i = 0; i < 600; ++i)
    {
        MeshRenderer& cube = MakeCube(Vector3f(static_cast<float>(i % 30) - 15.0f, static_cast<float>(i / 30) * 0.5f - 5.0f,
                                               10.0f + static_cast<float>(i % 7)),
                                      {materials[i % 3]});
        cube.GetGameObject().QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(triangle));
        cube.GetGameObject().SetLayer(static_cast<uint32_t>(i % 5));
    }
    // A job starts by applying its first node's state even where one long job would have gone on
    // with the same state: the same reference set twice in a row counts once.
    auto frame = [&] {
        RenderInStack(camera);
        std::vector<std::string> seen;
        for (const std::string& event : m_Device->m_Events)
            if (seen.empty() || seen.back() != event || event.rfind("stencil", 0) != 0)
                seen.push_back(event);
        return seen;
    };
    const std::vector<std::string> oneJob = frame();
    EXPECT_GT(Events("stencil").size(), 100u);

    GfxDeviceHooks hooks;
    hooks.graphicsJobsEnabled = [] { return g_DeferredGraphicsJobs; };
    SetGfxDeviceHooks(&hooks);
    DestroyJobQueue();
    CreateJobQueue(4);
    g_DeferredGraphicsJobs = true;
    ASSERT_TRUE(GfxDeviceAsyncCommand::RunsOnJobQueue(*m_Device));
    ASSERT_EQ(GfxDeviceAsyncCommand::GetRenderJobLimit(*m_Device), 4);
    for (int32_t round = 0; round < 3; ++round)
        EXPECT_EQ(frame(), oneJob) << round;
    g_DeferredGraphicsJobs = false;
    SetGfxDeviceHooks(nullptr);
    DestroyJobQueue();
    CreateJobQueue(2);
    Object::Delete(triangle);
}

// The legacy path: the base pass marks stencil as the G-buffer does, objects without a legacy
// sub-shader go forward, the lights add into a light buffer cleared to white (black for HDR) with
// the lighting material's pass 0 (1 for HDR), and the final pass runs between its camera events.
// Without a lighting material the final pass reads the built-in white texture instead.
TEST_F(DeferredShadingTest, LegacyDeferredMarksItsBasePassLightsALightBufferAndHandsBackTheRest)
{
    Camera& camera = MakeDeferredCamera();
    GameObject* lightObject = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
    m_Objects.push_back(lightObject);
    lightObject->QueryComponent<Light>()->SetLightType(kLightDirectional);
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_LegacyLit)});
    MakeCube(Vector3f(1, 0, 6), {MaterialWith(m_DeferredLit)});   // no legacy sub-shader
    const int32_t probe = ShaderPropertyName::Find("_LegacyFinalProbe");
    RenderingCommandBuffer* after = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Test)(MemLabel::Test, "After");
    AppendSetGlobalFloat(*after, probe, 9.0f);
    camera.GetCommandBufferLists().AddBuffer(kCameraEventAfterFinalPass, after, 0xFFFFFFFFu);
    after->Release();
    ShaderPropertySheet& globals = *GetDefaultPassContext().m_GlobalProperties;
    for (bool lighting : {true, false})
    {
        SCOPED_TRACE(lighting ? "lighting material" : "none");
        m_Project->graphics->GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred).m_Shader =
            PPtr<Shader>(lighting ? m_Deferred : nullptr);
        globals.SetFloat(probe, 0.0f);
        RenderInStack(camera, kRenderingPathLegacyDeferred);
        EXPECT_EQ(g_Stages, (std::vector<std::string>{"forward opaque after deferred 1", "motion vectors",
                                                      "forward transparent 0"}));
        EXPECT_EQ(Events("stencil"), (std::vector<std::string>{"stencil 224"}));
        EXPECT_EQ(Events("light stencil"), lighting ? std::vector<std::string>{"light stencil 128 128"}
                                                    : std::vector<std::string>{});
        // The normals texture cleared to black with depth and stencil, the light buffer's colour
        // to white, the camera's colour for the final pass.
        EXPECT_EQ(Events("clear"), lighting ? (std::vector<std::string>{"clear 7 0", "clear 1 1", "clear 1 0"})
                                            : (std::vector<std::string>{"clear 7 0", "clear 1 0"}));
        EXPECT_EQ(globals.GetFloat(globals.FindFloatOffset(probe)), 9.0f);
    }
    camera.GetCommandBufferLists().ClearAll();
}

// Which opaque entries draw motion, and with which pass: none of mode 0; of mode 1 only what
// moved, has last-position data or its own motion pass; of mode 2 (no motion forced) every one.
TEST_F(DeferredShadingTest, MotionRecordsCoverMovingDeformingAndForcedObjects)
{
    Shader* motion = m_Shaders->Load("MotionVectors");
    Shader* ownPass = m_Shaders->Load("MotionLit");
    Camera& camera = MakeDeferredCamera();
    Material* plain = MaterialWith(m_ForwardOnly);
    struct Case
    {
        const char* name;
        Shader* shader;
        uint32_t mode;
        bool moved;
        bool lastPosition;
        bool drawn;
        bool ownPassUsed;
    };
    const Case cases[] = {
        {"mode 0, moved", m_ForwardOnly, 0, true, false, false, false},
        {"still", m_ForwardOnly, 1, false, false, false, false},
        {"moved", m_ForwardOnly, 1, true, false, true, false},
        {"forced no motion", m_ForwardOnly, 2, false, false, true, false},
        {"skinned with last positions", m_ForwardOnly, 1, false, true, true, false},
        {"own motion pass", ownPass, 1, false, false, true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        MakeCube(Vector3f(static_cast<float>(i), 0, 5.0f + static_cast<float>(i)),
                 {cases[i].shader == m_ForwardOnly ? plain : MaterialWith(cases[i].shader)});
    CullResults results;
    camera.CullWithFlags(results, 0);
    CameraRenderLoop& loop = *camera.GetRenderLoop();
    CreateRenderLoopContext(camera, *results.GetOrCreateSharedRendererScene(), loop);
    RenderLoopContext& context = *loop.context;
    SetupTransparencySorting(context, false, false);
    BuildRenderObjectLists(context, nullptr, ShaderTagID());
    ASSERT_EQ(context.opaqueList.size(), std::size(cases));
    for (const RenderObjectEntry& entry : context.opaqueList)
    {
        RenderNode& node = context.renderNodes->GetNode(entry.nodeIndex);
        const Case& c = cases[static_cast<size_t>(std::lround(node.worldBounds.GetCenter().x))];
        node.rendererFlags = (node.rendererFlags & ~(3u << 10) & ~(1u << 9)) | (c.mode << 10) | (c.lastPosition ? 1u << 9 : 0u);
        node.prevWorldMatrix = node.worldMatrix;
        if (c.moved)
            node.prevWorldMatrix.SetTranslate(Vector3f(0, 3, 0));
    }
    Material* fallbackMaterial = MaterialWith(motion);
    SharedMaterialData* fallback = fallbackMaterial->GetSharedMaterialData();
    int32_t fallbackIndex = 0;
    Lumaform::Pass* fallbackPass = motion->GetRuntimeShader()->GetActiveSubShader().GetPass(fallbackIndex);
    dynamic_array<MotionRecord> records(MemLabel::Test);
    BuildMotionRecords(context.opaqueList, *context.renderNodes, fallback, motion, fallbackPass, fallbackIndex,
                       Matrix4x4f::identity, Matrix4x4f::identity, records);
    std::vector<std::string> drawn, expected;
    for (const MotionRecord& record : records)
    {
        const RenderNode& node = context.renderNodes->GetNode(context.opaqueList[record.entryIndex].nodeIndex);
        const Case& c = cases[static_cast<size_t>(std::lround(node.worldBounds.GetCenter().x))];
        drawn.push_back(std::string(c.name) + (record.pass != fallbackPass ? " (own pass)" : ""));
    }
    for (const Case& c : cases)
        if (c.drawn)
            expected.push_back(std::string(c.name) + (c.ownPassUsed ? " (own pass)" : ""));
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
    fallback->Release();
    ReleaseRenderLoopContext(loop);
}

// The pass runs only for a camera that asks for depth and motion vectors: the camera's motion as
// one quad, then the objects, and the texture bound for what follows. (A mode of motion vectors
// without depth cannot be set: the camera stores them with depth.)
TEST_F(DeferredShadingTest, MotionVectorsNeedDepthAndMotionBitsAndBindTheirTexture)
{
    Shader* motion = m_Shaders->Load("MotionVectors");
    m_Project->graphics->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).m_Shader = PPtr<Shader>(motion);
    GetGraphicsCaps().supportsRenderTextureFormat[13] = true;
    ASSERT_TRUE(MotionVectorsSupported());
    Camera& camera = MakeDeferredCamera();
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_ForwardOnly)});
    const int32_t textureID = ShaderPropertyName::Find("_CameraMotionVectorsTexture");
    ShaderPropertySheet& globals = *GetDefaultPassContext().m_GlobalProperties;
    // Depth alone gets none; motion vectors are stored with depth, so asking for them runs.
    for (int32_t mode : {0, static_cast<int32_t>(Camera::kDepthTexDepth), static_cast<int32_t>(Camera::kDepthTexMotionVectors)})
    {
        SCOPED_TRACE(mode);
        camera.SetDepthTextureMode(mode);
        CameraStackState stack;
        stack.BeginSingleCamera(camera);
        CullResults results;
        camera.CullWithFlags(results, 0);
        CameraRenderLoop& loop = *camera.GetRenderLoop();
        CreateRenderLoopContext(camera, *results.GetOrCreateSharedRendererScene(), loop);
        SetupTransparencySorting(*loop.context, false, false);
        BuildRenderObjectLists(*loop.context, nullptr, ShaderTagID());
        m_Device->m_Events.clear();
        m_Device->m_Log = true;
        RenderMotionVectors(*loop.context, results);
        m_Device->m_Log = false;
        const bool runs = (camera.GetDepthTextureMode() & Camera::kDepthTexMotionVectors) != 0;
        EXPECT_EQ(runs, mode == Camera::kDepthTexMotionVectors);
        EXPECT_EQ(Events("quad").size(), runs ? 1u : 0u);
        EXPECT_EQ(globals.FindProperty(textureID) >= 0, runs);
        ReleaseRenderLoopContext(loop);
        stack.EndSingleCamera();
        stack.ReleaseTargets();
    }
    ForgetMotionVectorMaterial();
}

// The depth copy of the OpenGL-family devices and the depth-normals texture, on both deferred
// paths: made and bound; when either cannot be made (here: the screen-sized texture of a zero-sized screen) the camera renders
// the frame forward instead of binding a missing texture.
TEST_F(DeferredShadingTest, DepthCopyAndDepthNormalsAreBoundOrTheFrameGoesForward)
{
    NameDeferredShader(m_Deferred);
    ScriptMapper* mapper = Object::Produce<ScriptMapper>(MemLabel::BaseObject);
    SetGameManager(kScriptMapper, mapper);
    mapper->Insert(PPtr<Shader>(m_Deferred), core::string("Hidden/Internal-CombineDepthNormals"));
    Camera& camera = MakeDeferredCamera();
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    MakeCube(Vector3f(0, 0, 6), {MaterialWith(m_LegacyLit)});
    ShaderPropertySheet& globals = *GetDefaultPassContext().m_GlobalProperties;
    const int32_t depthID = ShaderPropertyName::Find("_CameraDepthTexture");
    const int32_t normalsID = ShaderPropertyName::Find("_CameraDepthNormalsTexture");
    struct Case
    {
        const char* name;
        bool glesKind;
        bool depthNormals;
        bool screen;
        std::vector<std::string> forward;
        bool depthBound, normalsBound;
    };
    const Case cases[] = {
        {"no copy on this device", false, false, true, {}, false, false},   // {}: the one cube each path hands back
        {"copy", true, false, true, {}, true, false},
        {"copy cannot be made", true, false, false, {"forward opaque after deferred 2"}, false, false},
        {"depth-normals", false, true, true, {}, false, true},
        {"depth-normals cannot be made", false, true, false, {"forward opaque after deferred 2"}, false, false},
    };
    for (const Case& c : cases)
    {
        for (int32_t path : {kRenderingPathDeferredShading, kRenderingPathLegacyDeferred})
        {
            SCOPED_TRACE(::testing::Message() << c.name << " on path " << path);
            globals.Clear();
            m_Device->SetRendererKind(c.glesKind ? kGfxRendererOpenGLES3x : 0);
            camera.SetDepthTextureMode(c.depthNormals ? Camera::kDepthTexDepthNormals : 0);
            GetFixedSizeScreenManager().SetSize(c.screen ? 200 : 0, c.screen ? 100 : 0);
            LogCapture log;
            RenderInStack(camera, path);
            std::vector<std::string> forward;
            for (const std::string& stage : g_Stages)
                if (stage.rfind("forward opaque", 0) == 0)
                    forward.push_back(stage);
            // Each path defers one of the two cubes and hands the other back.
            EXPECT_EQ(forward, c.forward.empty() ? std::vector<std::string>{"forward opaque after deferred 1"} : c.forward);
            EXPECT_EQ(Events("resolve depth").size(), c.glesKind && c.screen ? 1u : 0u);
            EXPECT_EQ(globals.FindProperty(depthID) >= 0, c.depthBound);
            EXPECT_EQ(globals.FindProperty(normalsID) >= 0, c.normalsBound);
            EXPECT_EQ(log.Console().find("Failed to create temporary builtin render texture") != std::string::npos, !c.screen);
        }
    }
    m_Device->SetRendererKind(0);
    GetFixedSizeScreenManager().SetSize(200, 100);
    SetGameManager(kScriptMapper, nullptr);
    Object::Delete(mapper);
}

// Without a reflections material (or with its setting off) reflections are off: no reflection
// events, nothing added. With one, the reflections run between camera events 21 and 22 and are
// added into the lighting buffer with the material's second pass.
TEST_F(DeferredShadingTest, ReflectionsAreOffWithoutTheirMaterialAndAddedIntoTheLightingWithIt)
{
    NameDeferredShader(m_Deferred);
    Camera& camera = MakeDeferredCamera();
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    const int32_t probe = ShaderPropertyName::Find("_ReflectionEventsProbe");
    AddEventProbes(camera, probe, kCameraEventBeforeReflections, 21.0f, kCameraEventAfterReflections, 22.0f);
    ShaderPropertySheet& globals = *GetDefaultPassContext().m_GlobalProperties;
    BuiltinShaderSettings& setting = m_Project->graphics->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections);
    struct Case
    {
        const char* name;
        Shader* shader;
        int32_t mode;
        bool on;
    };
    const Case cases[] = {{"no material", nullptr, 1, false}, {"setting off", m_Deferred, 0, false}, {"on", m_Deferred, 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setting.m_Shader = PPtr<Shader>(c.shader);
        setting.m_Mode = c.mode;
        globals.SetFloat(probe, 0.0f);
        RenderInStack(camera);
        EXPECT_EQ(globals.GetFloat(globals.FindFloatOffset(probe)), c.on ? 22.0f : 0.0f);
        EXPECT_EQ(Events("quad").size(), c.on ? 2u : 1u);   // the added reflections, the final blit
    }
    camera.GetCommandBufferLists().ClearAll();
}

// The G-buffer and legacy base passes draw each node with its reflection probes (here the scene's
// default reflection), except when the reflections pass provides reflections: then with the black cube.
TEST_F(DeferredShadingTest, GBufferPassesDrawWithTheNodesReflectionProbesUnlessReflectionsAreDeferred)
{
    NameDeferredShader(m_Deferred);
    Camera& camera = MakeDeferredCamera();
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    MakeCube(Vector3f(1, 0, 6), {MaterialWith(m_LegacyLit)});
    const bool ownManager = GetReflectionProbes() == nullptr;
    if (ownManager)
        CreateReflectionProbesManager();
    Texture2D* sky = Object::Produce<Texture2D>();   // stands for a cube here: only its id is drawn with
    GetReflectionProbes()->SetDefaultReflection(sky->GetInstanceID(), 1.0f);
    const std::string skyProbe = "probe " + std::to_string(sky->GetTextureID());
    const std::string blackProbe = "probe " + std::to_string(GetBlackCubeTextureID());
    ASSERT_NE(skyProbe, blackProbe);
    BuiltinShaderSettings& setting = m_Project->graphics->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections);
    setting.m_Shader = PPtr<Shader>(m_Deferred);
    struct Case
    {
        const char* name;
        int32_t path;
        int32_t reflectionsMode;
        std::string expected;
    };
    // The reflections pass leaves its last cube on the device: the frames without it come first.
    const Case cases[] = {{"reflections off", kRenderingPathDeferredShading, 0, skyProbe},
                          {"legacy", kRenderingPathLegacyDeferred, 1, skyProbe},
                          {"deferred reflections", kRenderingPathDeferredShading, 1, blackProbe}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setting.m_Mode = c.reflectionsMode;
        m_Device->m_LogProbes = true;
        RenderInStack(camera, c.path);
        m_Device->m_LogProbes = false;
        // The first draw after the G-buffer's stencil is the deferred node's.
        const std::vector<std::string>& events = m_Device->m_Events;
        const auto marked = std::find_if(events.begin(), events.end(),
                                         [](const std::string& e) { return e.rfind("stencil", 0) == 0; });
        ASSERT_NE(marked, events.end());
        const auto draw = std::find_if(marked, events.end(), [](const std::string& e) { return e.rfind("probe", 0) == 0; });
        ASSERT_NE(draw, events.end());
        EXPECT_EQ(*draw, c.expected) << ::testing::PrintToString(Events("probe"));
    }
    setting.m_Shader = PPtr<Shader>();
    Object::Delete(sky);
    if (ownManager)
        DestroyReflectionProbesManager();
}

// The entries handed back are drawn into the camera's depth (the depth pass over them) before it
// is copied, on both paths, when the camera asks for depth and the device samples its depth
// buffer; not otherwise (no shadowed sun here).
TEST_F(DeferredShadingTest, HandedBackEntriesDrawTheirDepthWhenTheCameraAsksForDepth)
{
    NameDeferredShader(m_Deferred);
    Camera& camera = MakeDeferredCamera();
    MakeCube(Vector3f(0, 0, 5), {MaterialWith(m_DeferredLit)});
    MakeCube(Vector3f(0, 0, 6), {MaterialWith(m_LegacyLit)});
    struct Case
    {
        bool sampledDepth;
        int32_t mode;
        bool drawn;
    };
    const Case cases[] = {{true, Camera::kDepthTexDepth, true}, {true, 0, false}, {false, Camera::kDepthTexDepth, false}};
    for (const Case& c : cases)
        for (int32_t path : {kRenderingPathDeferredShading, kRenderingPathLegacyDeferred})
        {
            SCOPED_TRACE(::testing::Message() << c.sampledDepth << " " << c.mode << " path " << path);
            GetGraphicsCaps().hasNativeDepthTexture = c.sampledDepth;
            GetGraphicsCaps().hasStencilInDepthTexture = c.sampledDepth;
            camera.SetDepthTextureMode(c.mode);
            RenderInStack(camera, path);
            const auto depth = std::find(g_Stages.begin(), g_Stages.end(), "depth pass");
            EXPECT_EQ(depth != g_Stages.end(), c.drawn);
            if (depth != g_Stages.end())
            {
                EXPECT_EQ(depth, g_Stages.begin());   // before the forward objects
            }
        }
}
