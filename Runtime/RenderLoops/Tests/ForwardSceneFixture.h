#pragma once
// The render loops' test scene: the object model with the fixture shaders and a shared renderer
// scene to add nodes, projectors and lights to (ForwardScene), its recording-device fixture
// (ForwardSceneTest) and the node callbacks that log what the nodes drew. Test-only: every test
// file that includes it gets its own copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/LightTestRecords.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/Tests/FullScreenTriangle.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// What the nodes drew, in order: the node index for renderer nodes (once per draw), "projector
// <queue>" for projector nodes.
std::vector<std::string> g_Draws;
FullScreenTriangle* g_Triangle = nullptr;   // set: renderer nodes draw it on the device
int32_t g_Batches = 0;   // runs drawn with dynamic batching allowed

void LogOne(RenderNodeQueue&, uint32_t node, uint32_t, uint32_t)
{
    g_Draws.push_back(std::to_string(node));
    if (g_Triangle != nullptr)
        g_Triangle->Draw(GetGfxDevice());
}
void LogBatch(RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t, uint32_t)
{
    g_Batches += (batch.flags & kRenderNodeBatchDynamicBatching) != 0 ? 1 : 0;
    for (int32_t i = 0; i < batch.count; ++i)
        g_Draws.push_back(std::to_string(batch.nodeIndices[i]));
}
void LogProjector(RenderNodeQueue& queue, uint32_t node, uint32_t, uint32_t, uint32_t)
{
    g_Draws.push_back("projector " + std::to_string(queue.GetNode(node).layer));
}

const char* LightModeName(int32_t mode)
{
    switch (mode)
    {
        case kLightModeForwardBase: return "FORWARDBASE";
        case kLightModeForwardAdd: return "FORWARDADD";
        case kLightModeShadowCaster: return "SHADOWCASTER";
        default: return "ALWAYS";
    }
}

// The object model with shaders, a global sheet, the fixture shaders and an empty shared scene
// to add nodes, projectors and lights to; the current device is the caller's.
class ForwardScene
{
protected:
    // extra: further classes of the object model (render textures for the shadow maps).
    void StartScene(const std::vector<ClassListEntry>& extra = {})
    {
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        if (kShaderTagLightMode.id == 0)
            InitializeShaderTags();
        ShaderKeywords::Initialize();
        static std::vector<ClassListEntry> entries;
        entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        entries.push_back({48, "Shader", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &Shader::MakeRegistration});
        entries.insert(entries.end(), extra.begin(), extra.end());
        StartObjectModelWithClasses(entries);
        m_Global = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        SetGlobalShaderProperties(m_Global);
        GetDefaultPassContext().m_GlobalProperties = m_Global;
        GetDefaultPassContext().m_EnabledKeywords.Reset();
        SetBuiltinShaderLoader(&LoadFixtureBuiltinShader);
        Shader::GetErrorShader();
        m_Lit = LoadShader("ForwardLit");
        m_Transparent = LoadShader("ForwardTransparent");
        m_Replace = LoadShader("ReplaceByType");
        m_Scene = VEXRA_NEW(SharedRendererScene, MemLabel::TempJobAlloc)(MemLabel::TempJobAlloc);
        g_Draws.clear();
    }
    void StopScene()
    {
        m_Scene->Release();   // the scene's light records hold their own references
        for (SharedMaterialData* material : m_Materials)
            material->Release(MemLabel::Material);
        for (Object* shader : m_Shaders)
            Object::Delete(shader);
        DeleteFixtureBuiltinShaders();
        Shader::DestroyDefaultRuntimeShader();
        SetBuiltinShaderLoader(nullptr);
        GetDefaultPassContext().m_GlobalProperties = nullptr;
        GetDefaultPassContext().m_EnabledKeywords.Reset();
        SetGlobalShaderProperties(nullptr);
        VEXRA_DELETE(m_Global, MemLabel::Shader);
        StopObjectModel();
    }

    Shader* LoadShader(const char* name)
    {
        Shader* shader = ReadFixtureShader(std::string(VEXRA_RENDERLOOPS_SHADERS) + "/" + name + ".bin");
        shader->AwakeFromLoad(kDidLoadFromDisk);
        m_Shaders.push_back(shader);
        return shader;
    }
    SharedMaterialData* MakeMaterial(Shader* shader)
    {
        SharedMaterialData* material = SharedMaterialData::Create();
        material->m_SourceShader = shader;
        material->m_OwnerInstanceID = static_cast<int32_t>(m_Materials.size() + 1) * 2;
        material->m_PropertiesValid = true;
        m_Materials.push_back(material);
        return material;
    }
    // A renderer node of one material slot at z (the camera looks along +z from the origin).
    RenderNode& AddNode(SharedMaterialData* material, float z, int32_t customQueue = -1, float x = 0.0f)
    {
        RenderNodeQueue& queue = m_Scene->GetRenderNodeQueue();
        RenderNode& node = queue.AppendNode();
        node.worldMatrix.SetTranslate(Vector3f(x, 0, z));
        node.worldBounds = AABB(Vector3f(x, 0, z), Vector3f(0.5f, 0.5f, 0.5f));
        node.drawOne = &LogOne;
        node.drawBatch = &LogBatch;
        node.batchFlags = 0;
        node.typeWord = static_cast<uint32_t>(queue.GetNodeCount());
        node.materialCount = 1;
        node.materials = m_Slots.emplace_back(std::make_unique<RenderNodeMaterial>()).get();
        node.materials->sharedMaterialData = material;
        node.materials->customRenderQueue = customQueue;
        material->Retain();
        queue.SetNodeKindCounts(static_cast<int32_t>(queue.GetNodeCount()), 0);
        return node;
    }
    void AddProjector(int32_t renderQueue)
    {
        RenderNodeQueue& queue = m_Scene->GetRenderNodeQueue();
        RenderNode& node = queue.AppendNode();
        node.nodeKind = kRenderNodeKindProjector;
        node.layer = renderQueue;
        node.drawCustom = &LogProjector;
        queue.SetNodeKindCounts(queue.GetRendererNodeCount(), queue.GetProjectorNodeCount() + 1);
    }
    // Point lights in a row along x from at, the i-th of intensity firstIntensity + i x step.
    void AddPointLights(int32_t count, const Vector3f& at, float firstIntensity = 1.0f, float step = 1.0f)
    {
        ActiveLightSummary summary;
        for (int32_t i = 0; i < count; ++i)
        {
            SharedLightData& data = m_LightData.Make(2, at + Vector3f(static_cast<float>(i), 0, 0), 20.0f,
                                                    firstIntensity + step * static_cast<float>(i));
            ActiveLight& record = AppendActiveLight(m_Lights);
            record = MakeActiveRecord(data);
            record.screenRects[0] = Rectf(0, 0, 1, 1);   // on the whole screen: the additive scissor
            ++summary.visiblePointCount;
        }
        m_Scene->SetActiveLights(m_Lights, summary);
        m_Scene->PrepareLightLists(kRenderingPathForward);
    }
    RenderLoopContext* MakeContext()
    {
        RenderLoopContext* context = VEXRA_NEW(RenderLoopContext, MemLabel::TempJobAlloc)();
        m_Scene->Retain();
        context->scene = m_Scene;
        context->renderNodes = &m_Scene->GetRenderNodeQueue();
        context->secondRenderNodes = &m_Scene->GetSecondRenderNodeQueue();
        context->pixelViewport = Rectf(0, 0, 64, 64);
        return context;
    }

    // The loop's records as "<node> <light mode>".
    static std::vector<std::string> Records(const ForwardShaderRenderLoop& loop)
    {
        std::vector<std::string> out;
        for (const ForwardPassEntry& record : loop.passes)
            out.push_back(std::to_string(loop.entries[record.entryIndex].nodeIndex) + " " +
                          LightModeName(static_cast<int32_t>((record.flags >> kForwardPassLightModeShift) & 0xFF)));
        return out;
    }

    ShaderPropertySheet* m_Global = nullptr;
    Shader* m_Lit = nullptr;
    Shader* m_Transparent = nullptr;
    Shader* m_Replace = nullptr;
    SharedRendererScene* m_Scene = nullptr;
    std::vector<Object*> m_Shaders;
    std::vector<SharedMaterialData*> m_Materials;
    std::vector<std::unique_ptr<RenderNodeMaterial>> m_Slots;
    TestLightData m_LightData;
    dynamic_array<ActiveLight> m_Lights{MemLabel::Renderer};   // no references held (MakeActiveRecord)
};

// The scene on the recording device, every GLSL kind made as an empty recorded program.
class ForwardSceneTest : public ::testing::Test, protected ForwardScene
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supportedShaderTypeCount = 0;
        for (int32_t type = kShaderGpuProgramGLSLFirst; type <= kShaderGpuProgramGLSLLast; ++type)
            caps.supportedShaderTypes[caps.supportedShaderTypeCount++] = type;
        SetGpuProgramFactories(&GetRecordedProgramFactories());
        SetGfxDevice(&m_Device);
        StartScene(ExtraClasses());
    }
    // Classes a derived fixture adds to the object model.
    virtual std::vector<ClassListEntry> ExtraClasses() const { return {}; }
    void TearDown() override
    {
        StopScene();
        SetGfxDevice(nullptr);
        SetGpuProgramFactories(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }

    SpyGfxDevice m_Device{kGfxRendererOpenGLES3x};
    GraphicsCaps m_SavedCaps;
};
}  // namespace
