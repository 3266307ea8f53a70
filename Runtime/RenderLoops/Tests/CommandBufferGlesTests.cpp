// Command buffers executed on the OpenGL ES device on Mesa (surfaceless), read back: a temporary
// target cleared green through the buffer and blitted into a render texture reads back green, and
// the matrices, targets and depth bias are those of before; malformed streams report once and
// put the state back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/ComputeBuffer.h"
#include "Runtime/Lumaform/ComputeShader.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/RenderLoops/RenderLoopsStartup.h"
#include "Runtime/RenderLoops/Tests/BlitGlesWorld.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/TextureShaderProperties.h"

namespace
{
constexpr int32_t kCommandTargetSize = BlitGlesWorld::kSize;

struct MeshArgs
{
    Matrix4x4f world;
    int32_t mesh, material;
    int16_t subMesh, pass;
    int32_t block;
};
static_assert(sizeof(MeshArgs) == 80);
struct InstancedArgs
{
    int32_t mesh, material;
    int16_t subMesh, pass;
    int32_t block;
};
static_assert(sizeof(InstancedArgs) == 16);
struct InstancedIndirectArgs
{
    int32_t mesh, material;
    int16_t subMesh, pass;
    uint32_t arguments, offset;
    int32_t block;
};
static_assert(sizeof(InstancedIndirectArgs) == 24);

template <class T>
void AppendArgs(RenderingCommandBuffer& buffer, uint32_t id, const T& args)
{
    AppendRenderingCommand(buffer, id, &args, sizeof(args));
}

// The argument records of the commands these tests write.
struct CommandTemporaryArgs
{
    int32_t nameID;
    int32_t desc[8];   // width, height, anti-aliasing, volume depth, colour format, depth format, dimension, sampling
    int32_t vrUsage;
    uint32_t flags;
    int32_t filterMode;
    uint8_t stereo;
    uint8_t pad[3];
};
static_assert(sizeof(CommandTemporaryArgs) == 52);
struct CommandTargetArgs
{
    RenderTargetIdentifier target;
    int32_t mip, face, slice;
};
struct CommandClearArgs
{
    float color[4];
    uint32_t flags;
    float depth;
    int32_t stencil;
};
struct CommandBlitArgs
{
    RenderTargetIdentifier source, destination;
    int32_t material;
    uint16_t pass;
    uint16_t pad;
};
struct CommandBiasArgs
{
    float bias, slope;
};

RenderTargetIdentifier ByTemporary(int32_t nameID) { return RenderTargetIdentifier{0, 0, nameID}; }
RenderTargetIdentifier ByObject(const RenderTexture* texture) { return RenderTargetIdentifier{texture->GetInstanceID(), 0, -1}; }

class CommandBufferGlesTest : public BlitGlesWorld
{
protected:
    void SetUp() override
    {
        BlitGlesWorld::SetUp();
        if (IsSkipped())
            return;
        MapCopyShader();
        m_TempName = ShaderPropertyName::Find("_CommandBufferTemp");
        m_Target = MakeRenderTexture(0, kCommandTargetSize, kCommandTargetSize);
        m_Target->SetDepth(0);
        ASSERT_TRUE(m_Target->Create());
        RenderTexture::SetActive(m_Target, 0, -1, 0, 0);
        m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    }
    // GetTemporaryRT of a 16 x 16 colour texture without depth, made the target.
    void AppendTemporaryTarget(RenderingCommandBuffer& buffer)
    {
        CommandTemporaryArgs temporary = {m_TempName, {kCommandTargetSize, kCommandTargetSize, 1, 1, 0, 0, kTexDim2D, 2}, 0, 0, 1, 0, {}};
        AppendArgs(buffer, kRenderCommandGetTemporaryRT, temporary);
        AppendArgs(buffer, kRenderCommandSetRenderTarget, CommandTargetArgs{ByTemporary(m_TempName), 0, -1, 0});
    }
    Matrix4x4f Translation(float x)
    {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(x, 0, 0));
        return m;
    }
    // Known matrices and depth bias on the device, the back buffer bound.
    void SetKnownState()
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        m_Device->SetViewMatrix(Translation(2));  // (the view resets the world matrix)
        m_Device->SetProjectionMatrix(Translation(3));
        m_Device->SetWorldMatrix(Translation(1));
        m_BackBuffer = m_Device->GetActiveRenderColorSurface(0);
        m_Device->SetGlobalDepthBias(0.5f, 0.25f);
    }
    void ExpectKnownState(const char* what)
    {
        EXPECT_EQ(RenderTexture::GetActive(0), nullptr) << what;
        EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), m_BackBuffer) << what;
        EXPECT_EQ(m_Device->GetWorldMatrix().Get(0, 3), 1.0f) << what;
        EXPECT_EQ(m_Device->GetViewMatrix().Get(0, 3), 2.0f) << what;
        EXPECT_EQ(m_Device->GetProjectionMatrix().Get(0, 3), 3.0f) << what;
        float bias = 0, slope = 0;
        m_Device->GetGlobalDepthBias(bias, slope);
        EXPECT_EQ(bias, 0.5f) << what;
        EXPECT_EQ(slope, 0.25f) << what;
    }
    std::vector<uint8_t> ReadTarget(RenderTexture* texture)
    {
        RenderTexture::SetActive(texture, 0, -1, 0, 0);
        std::vector<uint8_t> pixels = ReadPixels(0, 0, kCommandTargetSize, kCommandTargetSize);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        return pixels;
    }

    // A quad over the whole clip space, without texture coordinates.
    Mesh* MakeQuad()
    {
        Mesh* quad = Object::Produce<Mesh>();
        Keep(quad);
        quad->Reset();
        const Vector3f corners[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
        EXPECT_TRUE(quad->SetVertices(corners, 4));
        const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        EXPECT_TRUE(quad->SetIndices(indices, 6, 0, kPrimitiveTriangles));
        return quad;
    }

    int32_t m_TempName = -1;
    RenderSurfaceHandle m_BackBuffer = nullptr;
    RenderTexture* m_Target = nullptr;
};
}  // namespace

// GetTemporaryRT, SetRenderTarget, a green clear and a Blit into a render texture: the texture
// reads back green everywhere, the temporary target is a global texture until the clean-up gives
// it back to the pool, and the device's targets, matrices and depth bias are those of before.
TEST_F(CommandBufferGlesTest, ClearedTemporaryTargetBlitsGreenAndTheStateComesBack)
{
    RenderingCommandBuffer buffer(MemLabel::Test, "Green");
    AppendTemporaryTarget(buffer);
    AppendArgs(buffer, kRenderCommandClearRenderTarget, CommandClearArgs{{0, 1, 0, 1}, 1, 1.0f, 0});
    AppendArgs(buffer, kRenderCommandBlit, CommandBlitArgs{ByTemporary(m_TempName), ByObject(m_Target), 0, 0, 0});
    AppendArgs(buffer, kRenderCommandSetGlobalDepthBias, CommandBiasArgs{4, 8});
    SetKnownState();
    LogCapture log;
    EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext()));
    EXPECT_EQ(log.Count(), 0u);
    ExpectKnownState("after the run");

    ASSERT_EQ(buffer.GetOwnTempTargets().size(), 1u);
    RenderTexture* temporary = buffer.GetOwnTempTargets()[0].texture;
    const int32_t offset = m_Global->FindProperty(m_TempName);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(m_Global->GetTextureValue(offset).textureID, temporary->GetTextureID());
    const std::vector<uint8_t> pixels = ReadTarget(m_Target);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(pixels[i], 0) << i / 4;
        ASSERT_EQ(pixels[i + 1], 255) << i / 4;
        ASSERT_EQ(pixels[i + 2], 0) << i / 4;
    }
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1u);
    buffer.CleanupAfterExecution();
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_EQ(buffer.GetActiveTempTargets(), nullptr);
}

// A stream with nine colour targets, a built-in vector index of 114 or a count past the end,
// after commands that changed the target and the depth bias: one report, and the state of before.
TEST_F(CommandBufferGlesTest, MalformedStreamsReportOnceAndRestore)
{
    struct Case
    {
        const char* what;
        void (*bad)(RenderingCommandBuffer&);
    };
    const Case cases[] = {
        {"nine colour targets",
         [](RenderingCommandBuffer& b) {
             int32_t words[31] = {9};
             AppendArgs(b, kRenderCommandSetRenderTargetMulti, words);
         }},
        {"built-in vector 114",
         [](RenderingCommandBuffer& b) {
             const int32_t words[5] = {static_cast<int32_t>(0x40000000u | 114u), 0, 0, 0, 0};
             AppendArgs(b, kRenderCommandSetGlobalVector, words);
         }},
        {"count past the end",
         [](RenderingCommandBuffer& b) {
             const int32_t words[6] = {ShaderPropertyName::Find("_Vectors"), 2, 0, 0, 0, 0};
             AppendArgs(b, kRenderCommandSetGlobalVectorArray, words);
         }},
    };
    for (const Case& c : cases)
    {
        RenderingCommandBuffer buffer(MemLabel::Test, "Bad");
        AppendTemporaryTarget(buffer);
        AppendArgs(buffer, kRenderCommandSetGlobalDepthBias, CommandBiasArgs{4, 8});
        c.bad(buffer);
        SetKnownState();
        LogCapture log;
        EXPECT_FALSE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext())) << c.what;
        EXPECT_EQ(log.Count(), 1u) << c.what;
        ExpectKnownState(c.what);
        buffer.CleanupAfterExecution();
    }
}

// A target named by a temporary texture that was never made: reported, and the target stays.
TEST_F(CommandBufferGlesTest, MissingTemporaryTargetLeavesTheTarget)
{
    RenderingCommandBuffer buffer(MemLabel::Test, "Missing");
    AppendArgs(buffer, kRenderCommandSetRenderTarget, CommandTargetArgs{ByTemporary(m_TempName), 0, -1, 0});
    AppendArgs(buffer, kRenderCommandClearRenderTarget, CommandClearArgs{{1, 0, 0, 1}, 1, 1.0f, 0});
    RenderTexture::SetActive(m_Target, 0, -1, 0, 0);
    LogCapture log;
    EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext(), true));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message.rfind("CommandBuffer: temporary render texture _CommandBufferTemp not found "
                                              "while executing Missing (SetRenderTarget)",
                                              0),
              0u);
    EXPECT_EQ(RenderTexture::GetActive(0), m_Target);
    const std::vector<uint8_t> pixels = ReadTarget(m_Target);  // the clear went to the target
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
}

// Procedural draws: every pass (-1) or one pass of the material, counted as draws with their
// vertices; a pass past the shader's reports and draws nothing.
TEST_F(CommandBufferGlesTest, ProceduralDrawsRunTheirPasses)
{
    struct ProceduralArgs
    {
        Matrix4x4f world;
        int32_t material, pass, topology, vertexCount, instanceCount, block;
    };
    static_assert(sizeof(ProceduralArgs) == 88);
    struct Case
    {
        int32_t pass;
        uint32_t draws;
        const char* message;
    };
    const int32_t passes = m_Material->GetPassCount();
    ASSERT_GE(passes, 1);
    for (const Case& c : {Case{-1, static_cast<uint32_t>(passes), nullptr}, Case{0, 1, nullptr},
                          Case{5, 0, "RenderingCommandBuffer: invalid pass index 5 in DrawProcedural"}})
    {
        RenderingCommandBuffer buffer(MemLabel::Test, "Procedural");
        const ProceduralArgs args = {Translation(4), m_Material->GetInstanceID(), c.pass, kPrimitiveTriangles, 3, 1, -1};
        AppendArgs(buffer, kRenderCommandDrawProcedural, args);
        m_Device->GetFrameStats().ResetFrame();
        SetKnownState();
        LogCapture log;
        EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext())) << c.pass;
        EXPECT_EQ(m_Device->GetFrameStats().frame.drawCalls, c.draws) << c.pass;
        EXPECT_EQ(m_Device->GetFrameStats().frame.vertices, 3 * c.draws) << c.pass;
        ASSERT_EQ(log.Count(), c.message != nullptr ? 1u : 0u) << c.pass;
        if (c.message != nullptr)
        {
            EXPECT_EQ(log.Messages()[0].message, c.message);
        }
        ExpectKnownState("after the draws");  // the world matrix of the command is not kept
    }
}

// Compute through a stream: a value, a buffer, a dispatch and a counter copy; the kernel's values
// read back and the counter (8 invocations) lands in the other buffer.
TEST_F(CommandBufferGlesTest, ComputeCommandsFillABufferAndCopyItsCounter)
{
    if (!GetGraphicsCaps().supportsComputeShaders)
        GTEST_SKIP() << "the context has no compute shaders";
    ComputeShader* shader = Object::Produce<ComputeShader>();
    Keep(shader);
    shader->AddKernel(m_Device->GetRendererType(), 3, "Scale",
                      "#version 310 es\nlayout(local_size_x = 4) in;\nlayout(std140) uniform Params { uint _Scale; };\n"
                      "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
                      "layout(binding = 0, offset = 0) uniform atomic_uint Out_counter;\n"
                      "void main() { atomicCounterIncrement(Out_counter); "
                      "values[gl_GlobalInvocationID.x] = _Scale * gl_GlobalInvocationID.x; }\n");
    ComputeBuffer out(8, 4, kComputeBufferTypeCounter);
    ComputeBuffer tally(1, 4, 0);
    out.SetCounterValue(0);
    const int32_t id = shader->GetInstanceID();

    RenderingCommandBuffer buffer(MemLabel::Test, "Compute");
    const int32_t value[4] = {id, ShaderPropertyName::Find("_Scale"), 4, 5};
    AppendArgs(buffer, kRenderCommandSetComputeValueParam, value);
    const int32_t bind[4] = {id, 0, ShaderPropertyName::Find("Out"), static_cast<int32_t>(out.GetBufferHandle())};
    AppendArgs(buffer, kRenderCommandSetComputeBufferParam, bind);
    const int32_t dispatch[7] = {id, 0, 2, 1, 1, 0, 0};
    AppendArgs(buffer, kRenderCommandDispatchCompute, dispatch);
    struct CounterArgs
    {
        const ComputeBuffer* source;
        const ComputeBuffer* destination;
        uint32_t offset, pad;
    } counter = {&out, &tally, 0, 0};
    AppendArgs(buffer, kRenderCommandCopyCounterValue, counter);

    LogCapture log;
    EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext()));
    EXPECT_EQ(log.Count(), 0u);
    std::vector<uint32_t> values(8, 0xDEADBEEFu);
    out.GetData(values.data(), 32);
    EXPECT_EQ(values, (std::vector<uint32_t>{0, 5, 10, 15, 20, 25, 30, 35}));
    uint32_t count = 0;
    tally.GetData(&count, 4);
    EXPECT_EQ(count, 8u);
}

// Mesh draws through the render loops' mesh drawing: a quad over the whole target drawn with the
// copy material (no texture: black) for every pass (-1) or the one named, counted as draws; a pass
// past the shader's is reported and draws nothing; the world matrix of before comes back.
TEST_F(CommandBufferGlesTest, MeshDrawsRunThroughTheMeshDrawing)
{
    InstallCameraRenderLoopHooks();
    Mesh* quad = MakeQuad();
    struct Case
    {
        int16_t pass;
        uint32_t draws;
        bool reported;
    };
    const uint32_t passes = static_cast<uint32_t>(m_Material->GetPassCount());
    for (const Case& c : {Case{-1, passes, false}, Case{0, 1, false}, Case{7, 0, true}})
    {
        RenderingCommandBuffer buffer(MemLabel::Test, "Meshes");
        const MeshArgs args{Translation(4), quad->GetInstanceID(), m_Material->GetInstanceID(), 0, c.pass, -1};
        AppendArgs(buffer, kRenderCommandDrawMesh, args);
        SetKnownState();
        m_Device->GetFrameStats().ResetFrame();
        LogCapture log;
        EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext())) << c.pass;
        EXPECT_EQ(m_Device->GetFrameStats().frame.drawCalls, c.draws) << c.pass;
        ASSERT_EQ(log.Count(), c.reported ? 1u : 0u) << c.pass;
        if (c.reported)
        {
            EXPECT_EQ(log.Messages()[0].message, "RenderingCommandBuffer: invalid pass index 7 in DrawMesh");
        }
        ExpectKnownState("after the mesh draws");
    }
    RemoveCameraRenderLoopHooks();
}

// The shadow sampling mode: only a shadow-map texture is touched; mode 1 also samples it by
// point; afterwards it is back at mode 0 with its own filter, unless the state is kept.
TEST_F(CommandBufferGlesTest, ShadowSamplingModeTouchesOnlyShadowMapsAndComesBack)
{
    RenderTexture* shadowMap = MakeRenderTexture(kRTFormatShadowMap, kCommandTargetSize, kCommandTargetSize);
    RenderTexture* colour = MakeRenderTexture(0, kCommandTargetSize, kCommandTargetSize);
    struct SamplingArgs
    {
        RenderTargetIdentifier target;
        int32_t mode;
    };
    struct Case
    {
        RenderTexture* texture;
        bool keepState;
        int32_t mode, filter;   // afterwards
    };
    for (const Case& c : {Case{shadowMap, false, 0, 1}, Case{shadowMap, true, 1, 0}, Case{colour, false, 2, 1}})
    {
        c.texture->SetShadowSamplingMode(c.texture == shadowMap ? 0 : 2);
        c.texture->SetFilterMode(1);
        RenderingCommandBuffer buffer(MemLabel::Test, "Sampling");
        AppendArgs(buffer, kRenderCommandSetShadowSamplingMode, SamplingArgs{ByObject(c.texture), 1});
        LogCapture log;
        EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext(), c.keepState));
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_EQ(c.texture->GetShadowSamplingMode(), c.mode) << c.keepState;
        EXPECT_EQ(c.texture->GetFilterMode(), c.filter) << c.keepState;
    }
}

// Two colour targets at once (a render texture and a temporary one) with the back buffer's depth:
// a clear reaches both, and afterwards the back buffer is bound again.
TEST_F(CommandBufferGlesTest, SeveralColourTargetsAreClearedTogether)
{
    RenderingCommandBuffer buffer(MemLabel::Test, "Multi");
    CommandTemporaryArgs temporary = {m_TempName, {kCommandTargetSize, kCommandTargetSize, 1, 1, 0, 0, kTexDim2D, 2}, 0, 0, 1, 0, {}};
    AppendArgs(buffer, kRenderCommandGetTemporaryRT, temporary);
    struct MultiArgs
    {
        int32_t count;
        int32_t instanceIDs[8], builtinTypes[8], nameIDs[8];
        RenderTargetIdentifier depth;
        int32_t mip, face, slice;
    } multi = {2, {m_Target->GetInstanceID()}, {}, {-1, m_TempName, -1, -1, -1, -1, -1, -1}, {}, 0, -1, 0};
    static_assert(sizeof(MultiArgs) == 124);
    AppendArgs(buffer, kRenderCommandSetRenderTargetMulti, multi);
    AppendArgs(buffer, kRenderCommandClearRenderTarget, CommandClearArgs{{0, 0, 1, 1}, 1, 1.0f, 0});
    SetKnownState();
    LogCapture log;
    EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext()));
    EXPECT_EQ(log.Count(), 0u);
    ExpectKnownState("after two targets");
    ASSERT_EQ(buffer.GetOwnTempTargets().size(), 1u);
    for (RenderTexture* texture : {m_Target, buffer.GetOwnTempTargets()[0].texture})
    {
        const std::vector<uint8_t> pixels = ReadTarget(texture);
        EXPECT_EQ(pixels[0], 0);
        EXPECT_EQ(pixels[2], 255);
    }
    buffer.CleanupAfterExecution();
}

// A draw's property block is the draw's properties: the copy material samples the block's green
// "_MainTex" over the whole target; without the block the quad does not come out green.
TEST_F(CommandBufferGlesTest, MeshDrawsTakeTheirPropertyBlock)
{
    InstallCameraRenderLoopHooks();
    Mesh* quad = MakeQuad();
    RenderTexture* green = MakeRenderTexture(0, kCommandTargetSize, kCommandTargetSize);
    green->SetDepth(0);
    ASSERT_TRUE(green->Create());
    RenderTexture::SetActive(green, 0, -1, 0, 0);
    m_Device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    ShaderPropertySheet* block = VEXRA_NEW(ShaderPropertySheet, MemLabel::Test)(MemLabel::Test);
    SetPropertyBlockTexture(*block, ShaderPropertyName::Find("_MainTex"), green);
    Matrix4x4f identity;
    identity.SetIdentity();
    for (const bool withBlock : {true, false})
    {
        RenderingCommandBuffer buffer(MemLabel::Test, "Block");
        const int32_t index = buffer.AddPropertyBlock(block);
        AppendArgs(buffer, kRenderCommandSetRenderTarget, CommandTargetArgs{ByObject(m_Target), 0, -1, 0});
        AppendArgs(buffer, kRenderCommandClearRenderTarget, CommandClearArgs{{0, 0, 0, 1}, 1, 1.0f, 0});
        AppendArgs(buffer, kRenderCommandDrawMesh,
                   MeshArgs{identity, quad->GetInstanceID(), m_Material->GetInstanceID(), 0, 0, withBlock ? index : -1});
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        m_Device->SetViewMatrix(identity);
        m_Device->SetProjectionMatrix(identity);
        LogCapture log;
        EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext()));
        EXPECT_EQ(log.Count(), 0u);
        const std::vector<uint8_t> pixels = ReadTarget(m_Target);
        const size_t centre = (kCommandTargetSize / 2 * kCommandTargetSize + kCommandTargetSize / 2) * 4;
        EXPECT_EQ(pixels[centre + 1] == 255 && pixels[centre] == 0, withBlock) << withBlock;
    }
    EXPECT_EQ(block->GetRefCount(), 1);  // the buffers gave their references back
    block->Release();
    RemoveCameraRenderLoopHooks();
}

namespace
{
struct RecordedMeshDraw
{
    CommandBufferMeshDraw draw;
    bool instancing, proceduralInstancing;
};
std::vector<RecordedMeshDraw> g_RecordedDraws;
bool RecordMeshDraw(const CommandBufferMeshDraw& draw)
{
    const ShaderKeywordSet& keywords = GetDefaultPassContext().m_EnabledKeywords;
    g_RecordedDraws.push_back({draw, keywords.IsEnabled(ShaderKeywords::GetIndex("INSTANCING_ON")),
                               keywords.IsEnabled(ShaderKeywords::GetIndex("PROCEDURAL_INSTANCING_ON"))});
    return true;
}
}  // namespace

// The instanced mesh draws: the direct one draws as many instances as its block's object-to-world
// array holds, only with a material that enables instancing (else the report, nothing drawn) and
// only with such an array; the indirect one hands over its argument buffer and offset; each with
// its keyword on during the draw and off afterwards.
TEST_F(CommandBufferGlesTest, InstancedMeshDrawsCarryTheirInstancesAndKeywords)
{
    Mesh* quad = MakeQuad();
    ShaderPropertySheet* matrices = VEXRA_NEW(ShaderPropertySheet, MemLabel::Test)(MemLabel::Test);
    const Matrix4x4f instances[3] = {Translation(0), Translation(1), Translation(2)};
    matrices->SetArray(ShaderPropertyName::Find("vexra_ObjectToWorldArray"), kShaderPropertyMatrix, instances, 3);
    ShaderPropertySheet* plain = VEXRA_NEW(ShaderPropertySheet, MemLabel::Test)(MemLabel::Test);
    plain->SetFloat(ShaderPropertyName::Find("_Plain"), 1.0f);
    const int32_t mesh = quad->GetInstanceID();
    const int32_t material = m_Material->GetInstanceID();
    const std::string refusal = std::string("CommandBuffer: material '") + m_Material->GetName() +
                                "' cannot be used with DrawMeshInstanced because it doesn't enable instancing.";
    struct Case
    {
        const char* what;
        bool indirect, instancingMaterial;
        int32_t block;   // 0 the matrices, 1 the plain block
        uint32_t draws, instances, arguments, offset;
        const char* message;
    };
    const Case cases[] = {
        {"direct", false, true, 0, 1, 3, 0, 0, nullptr},
        {"no instancing", false, false, 0, 0, 0, 0, 0, refusal.c_str()},
        {"no matrices", false, true, 1, 0, 0, 0, 0, nullptr},
        {"indirect", true, false, 1, 1, 1, 77, 20, nullptr},
        {"indirect without arguments", true, false, -1, 0, 0, 0, 0, nullptr},
    };
    SetCommandBufferMeshDrawer(&RecordMeshDraw);
    for (const Case& c : cases)
    {
        m_Material->SetEnableInstancingVariants(c.instancingMaterial);
        RenderingCommandBuffer buffer(MemLabel::Test, "Instanced");
        buffer.AddPropertyBlock(matrices);
        buffer.AddPropertyBlock(plain);
        if (c.indirect)
            AppendArgs(buffer, kRenderCommandDrawMeshInstancedIndirect,
                       InstancedIndirectArgs{mesh, material, 0, 0, c.block < 0 ? 0u : 77u, 20, c.block});
        else
            AppendArgs(buffer, kRenderCommandDrawMeshInstanced, InstancedArgs{mesh, material, 0, 0, c.block});
        EXPECT_EQ(buffer.GetRenderNodeCount(), 1u) << c.what;
        g_RecordedDraws.clear();
        LogCapture log;
        EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext())) << c.what;
        ASSERT_EQ(log.Count(), c.message != nullptr ? 1u : 0u) << c.what;
        if (c.message != nullptr)
        {
            EXPECT_EQ(log.Messages()[0].message, c.message);
        }
        ASSERT_EQ(g_RecordedDraws.size(), c.draws) << c.what;
        for (const RecordedMeshDraw& r : g_RecordedDraws)
        {
            EXPECT_EQ(r.draw.mesh, quad) << c.what;
            EXPECT_EQ(r.draw.instanceCount, c.instances) << c.what;
            EXPECT_EQ(r.draw.argumentBuffer, c.arguments) << c.what;
            EXPECT_EQ(r.draw.argumentOffset, c.offset) << c.what;
            EXPECT_EQ(r.instancing, !c.indirect) << c.what;
            EXPECT_EQ(r.proceduralInstancing, c.indirect) << c.what;
        }
        const ShaderKeywordSet& keywords = GetDefaultPassContext().m_EnabledKeywords;
        EXPECT_FALSE(keywords.IsEnabled(ShaderKeywords::GetIndex("INSTANCING_ON"))) << c.what;
        EXPECT_FALSE(keywords.IsEnabled(ShaderKeywords::GetIndex("PROCEDURAL_INSTANCING_ON"))) << c.what;
    }
    SetCommandBufferMeshDrawer(nullptr);
    m_Material->SetEnableInstancingVariants(false);

    // Through the render loops' mesh drawing: three instances of the quad's four vertices.
    InstallCameraRenderLoopHooks();
    m_Material->SetEnableInstancingVariants(true);
    RenderingCommandBuffer buffer(MemLabel::Test, "Instanced");
    AppendArgs(buffer, kRenderCommandDrawMeshInstanced, InstancedArgs{mesh, material, 0, 0, buffer.AddPropertyBlock(matrices)});
    m_Device->GetFrameStats().ResetFrame();
    EXPECT_TRUE(ExecuteRenderingCommandBuffer(buffer, *m_Device, GetDefaultPassContext()));
    EXPECT_EQ(m_Device->GetFrameStats().frame.drawCalls, 1u);
    EXPECT_EQ(m_Device->GetFrameStats().frame.vertices, 12u);
    m_Material->SetEnableInstancingVariants(false);
    RemoveCameraRenderLoopHooks();
    matrices->Release();
    plain->Release();
}
