// Runtime shader objects without a GPU: queue names, render path selection, light modes and the
// always-pass mask, keyword matching, the device support of blend states, the render-state values
// resolved into device descriptions (clamping, stencil faces by cull mode, state keys), and the
// property references that make a pass rebuild its states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/ShaderProgram.h"
#include "Runtime/Lumaform/Tests/LumaformTestSupport.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

using namespace Lumaform;

namespace
{
class RuntimeShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        if (kShaderTagLightMode.id == 0)
            InitializeShaderTags();
        m_SavedCaps = GetGraphicsCaps();
        m_Device = VEXRA_NEW(SpyGfxDevice, MemLabel::GfxDevice)(kGfxRendererOpenGLES3x);
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
        GetGraphicsCaps() = m_SavedCaps;
    }
    static Pass* MakePass(const char* lightMode)
    {
        Pass* pass = VEXRA_NEW(Pass, MemLabel::Shader)(kPassNormal);
        if (lightMode != nullptr)
            pass->m_Tags[kShaderTagLightMode.id] = GetShaderTagID(lightMode).id;
        pass->ComputeLightModeAndFlags();
        return pass;
    }
    static SubShader* MakeSubShader(std::initializer_list<const char*> lightModes, int32_t lod = 0)
    {
        SubShader* subShader = VEXRA_NEW(SubShader, MemLabel::Shader)();
        for (const char* mode : lightModes)
            subShader->AddPass(MakePass(mode));
        subShader->m_LOD = lod;
        return subShader;
    }
    static ShaderKeywordSet Set(const char* names) { return ShaderKeywordSet::FromString(names); }

    SpyGfxDevice* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
};
}  // namespace

TEST_F(RuntimeShaderTest, QueueNamesParseWithOffsetsAndRefuseOtherWords)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t queue;
    };
    const Case cases[] = {{"Transparent+100", true, 3100}, {"Geometry-1", true, 1999}, {"Overlay 1", true, 4001},
                          {"AlphaTest+50", true, 2500},    {"background", true, 1000}, {"Transparently", false, 0},
                          {"Foo", false, 0},               {"", false, 0}};
    for (const Case& c : cases)
    {
        int32_t queue = 0;
        EXPECT_EQ(ParseQueueName(c.text, queue), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }
}

TEST_F(RuntimeShaderTest, RenderPathsGoToTheFirstServingSubshaderUnlessAnEarlierPathUsesAnEarlierOne)
{
    {
        // A (Forward), B (Vertex and Forward): path 0 takes B, path 2 A.
        RuntimeShader shader;
        shader.m_SubShaders = {MakeSubShader({"ForwardBase"}), MakeSubShader({"Vertex", "ForwardBase"})};
        shader.PostLoad(nullptr);
        EXPECT_EQ(shader.m_SubShaderForPath[kRenderPathVertex], 1);
        EXPECT_EQ(shader.m_SubShaderForPath[kRenderPathForward], 0);
    }
    {
        // A (Vertex), B (Forward): path 2's entry B is cleared because path 0 uses A.
        RuntimeShader shader;
        shader.m_SubShaders = {MakeSubShader({"Vertex"}), MakeSubShader({"ForwardBase"})};
        shader.PostLoad(nullptr);
        EXPECT_EQ(shader.m_SubShaderForPath[kRenderPathVertex], 0);
        EXPECT_EQ(shader.m_SubShaderForPath[kRenderPathForward], -1);
    }
    {
        // Over the LOD limit everything is skipped and the active subshader is 0; a pass without a
        // light mode alone serves Vertex and Forward; an unknown light mode is 13.
        RuntimeShader shader;
        shader.m_MaximumLOD = 100;
        shader.m_SubShaders = {MakeSubShader({nullptr}, 200), MakeSubShader({"Custom"}, 300)};
        shader.PostLoad(nullptr);
        EXPECT_EQ(shader.m_ActiveSubShader, 0);
        EXPECT_EQ(shader.m_SubShaders[0]->m_RenderPathMask, 5);
        EXPECT_EQ(shader.m_SubShaders[1]->GetPass(0)->m_State.m_LightMode, kLightModeNeverExecuted);
        for (int32_t path = 0; path < kRenderPathCount; ++path)
            EXPECT_EQ(shader.m_SubShaderForPath[path], -1);
    }
    {
        // A "RenderPipeline" tag with a value excludes its subshader; a bad queue keeps 2000.
        RuntimeShader shader;
        shader.m_SubShaders = {MakeSubShader({nullptr}), MakeSubShader({nullptr})};
        shader.m_SubShaders[0]->m_Tags[kShaderTagRenderPipeline.id] = GetShaderTagID("SomePipeline").id;
        shader.m_SubShaders[1]->m_Tags[kShaderTagQueue.id] = GetShaderTagID("Foo").id;
        shader.m_SubShaders[1]->m_Tags[kShaderTagForceNoShadowCasting.id] = GetShaderTagID("yes").id;
        LogCapture log;
        shader.PostLoad(nullptr);
        EXPECT_EQ(shader.m_ActiveSubShader, 1);
        EXPECT_EQ(shader.m_Queue, 2000);
        EXPECT_TRUE(log.Contains("Shader Unknown uses undefined Queue: 'Foo'"));
        EXPECT_TRUE(shader.m_SubShaders[1]->m_CastShadows);
    }
}

TEST_F(RuntimeShaderTest, TheBestVariantScoresMatchesMinusSixteenPerExtraKeywordAndSkipsFailedSets)
{
    EXPECT_EQ(ScoreKeywordMatch(Set("A"), Set("A B")), 1);
    EXPECT_EQ(ScoreKeywordMatch(Set("A B C"), Set("A B")), -14);
    EXPECT_EQ(ScoreKeywordMatch(Set("A"), Set("")), -16);
    Program* program = VEXRA_NEW(Program, MemLabel::Shader)(3, kStageVertex);
    const std::vector<uint8_t> none;
    for (const char* keywords : {"", "A", "A B C", "D"})
        program->AddSubProgram(VEXRA_NEW(SubProgram, MemLabel::Shader)("", 4, none, Set(keywords), kStageVertex, nullptr));
    EXPECT_EQ(program->FindBestSubProgram(Set("A B"))->GetKeywords(), Set("A"));
    EXPECT_EQ(program->FindBestSubProgram(Set(""))->GetKeywords(), Set(""));
    // Equal scores keep the earlier variant ({A} and {D} both score 1 for {A D}... after {}).
    EXPECT_EQ(program->FindBestSubProgram(Set("A D"))->GetKeywords(), Set("A"));
    program->AddFailedKeywordSet(Set("A"));
    EXPECT_EQ(program->FindBestSubProgram(Set("A B"))->GetKeywords(), Set(""));
    program->RemoveFailedSubPrograms({Set("A")});
    EXPECT_EQ(program->GetSubProgramCount(), 3u);
    program->Release();
}

TEST_F(RuntimeShaderTest, BlendStatesTheDeviceCannotDoMakeThePassUnsupported)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasSeparateAlphaBlend = true;
    struct Case
    {
        float colorOp, alphaOp;
        bool sub, advanced;
        bool supported;
    };
    const Case cases[] = {{1, 1, false, false, false}, {1, 1, true, false, true},  {22, 22, false, true, true},
                          {0, 22, false, true, false},  {22, 22, false, false, false}};
    for (const Case& c : cases)
    {
        caps.hasBlendSub = c.sub;
        caps.hasBlendAdvanced = c.advanced;
        PassState state;
        state.m_Blend[0].blendOp = ShaderValue{c.colorOp, -1};
        state.m_Blend[0].blendOpAlpha = ShaderValue{c.alphaOp, -1};
        state.AddDeviceStates(0, nullptr, nullptr);
        EXPECT_EQ(state.IsBlendSupported(), c.supported) << c.colorOp << " " << c.alphaOp;
    }
}

TEST_F(RuntimeShaderTest, StateValuesAreResolvedClampedAndCachedPerStateKey)
{
    const int32_t src = ShaderPropertyName::Find("_SrcBlend");
    const int32_t mask = ShaderPropertyName::Find("_StencilMask");
    PassState state;
    state.m_Blend[0].srcBlend = ShaderValue{0.0f, src};
    state.m_Blend[0].colorMask = ShaderValue{20.0f, -1};
    state.m_StencilReadMask = ShaderValue{0.0f, mask};
    state.m_Culling = ShaderValue{2.0f, -1};
    state.m_Stencil.comparison = ShaderValue{3.0f, -1};
    state.m_StencilBack.comparison = ShaderValue{6.0f, -1};
    ShaderPropertySheet one(MemLabel::Shader), two(MemLabel::Shader);
    one.SetFloat(src, 5.0f);
    one.SetFloat(mask, 511.0f);
    two.SetFloat(src, 7.0f);
    const std::vector<int32_t> used = {src, mask};
    const uint32_t keyOne = ComputePropertyValuesHash(used, &one, nullptr);
    const uint32_t keyTwo = ComputePropertyValuesHash(used, &two, nullptr);
    EXPECT_NE(keyOne, keyTwo);
    EXPECT_EQ(ComputePropertyValuesHash({}, &one, nullptr), 0u);
    EXPECT_TRUE(state.AddDeviceStates(keyOne, &one, nullptr));
    EXPECT_TRUE(state.AddDeviceStates(keyTwo, &two, nullptr));
    EXPECT_FALSE(state.AddDeviceStates(keyTwo, &two, nullptr));
    const DeviceStateSet* first = state.FindDeviceStates(keyOne);
    const DeviceStateSet* second = state.FindDeviceStates(keyTwo);
    ASSERT_NE(first, second);
    EXPECT_EQ(state.FindDeviceStates(12345), first);   // unknown keys use the first record
    EXPECT_EQ(first->blendDesc.renderTarget[0].srcBlend, 5);
    EXPECT_EQ(second->blendDesc.renderTarget[0].srcBlend, 7);
    EXPECT_EQ(first->blendDesc.renderTarget[0].writeMask, 15);   // 20 clamps to 15
    const GfxStencilState& stencil = first->stencil->source;
    EXPECT_EQ(stencil.readMask, 255);   // 511 truncated to a byte
    // Cull back: front faces take the both-faces group, back faces the back group.
    EXPECT_EQ(stencil.front.comp, 3);
    EXPECT_EQ(stencil.back.comp, 6);
    EXPECT_EQ(stencil.stencilEnable, 1);
}

TEST_F(RuntimeShaderTest, PropertiesOnlyGlobalSheetsCanGiveMakeThePassRebuildItsStates)
{
    const int32_t declared = ShaderPropertyName::Find("_Declared");
    const int32_t undeclared = ShaderPropertyName::Find("_OnlyGlobal");
    ShaderPropertySheet defaults(MemLabel::Shader);
    defaults.SetFloat(declared, 1.0f);
    std::vector<int32_t> used;
    PassState cached;
    cached.m_Blend[0].srcBlend = ShaderValue{0.0f, declared};
    cached.CollectPropertyReferences(&defaults, used);
    EXPECT_FALSE(cached.m_RebuildEveryApplication);
    PassState rebuilt;
    rebuilt.m_ZTest = ShaderValue{0.0f, undeclared};
    rebuilt.CollectPropertyReferences(&defaults, used);
    EXPECT_TRUE(rebuilt.m_RebuildEveryApplication);
    EXPECT_EQ(used, (std::vector<int32_t>{declared, undeclared}));

    // Built-in names of every kind (vector, matrix, texture) are no sheet properties.
    PassState builtins;
    builtins.m_Blend[0].srcBlend = ShaderValue{0.0f, ShaderPropertyName::Find("_LightColor0")};
    builtins.m_ZTest = ShaderValue{0.0f, ShaderPropertyName::Find("_LightMatrix0")};
    builtins.m_Culling = ShaderValue{0.0f, ShaderPropertyName::Find("white")};
    builtins.CollectPropertyReferences(&defaults, used);
    EXPECT_FALSE(builtins.m_RebuildEveryApplication);
    EXPECT_EQ(used, (std::vector<int32_t>{declared, undeclared}));
}

// A program of the stage prepare test: the vertex program reads a vector, the fragment program a
// scalar and a vector, the geometry program nothing (no parameter set).
struct StageProgram final : GpuProgram
{
    explicit StageProgram(const core::string& source)
    {
        std::vector<int32_t> used;
        hasParameters = source != "geometry";
        if (source == "vertex")
            parameters.AddValueParameter(ShaderPropertyName::Find("_StageA"), 0, 0, 0, 4, -1, &used);
        if (source == "fragment")
        {
            parameters.AddValueParameter(ShaderPropertyName::Find("_StageB"), 0, 0, 0, 1, -1, &used);
            parameters.AddValueParameter(ShaderPropertyName::Find("_StageA"), 1, 0, 0, 4, -1, &used);
        }
        parameters.FinalizeParameters();
    }
    const GpuProgramParameters* GetProgramParameters() const override { return hasParameters ? &parameters : nullptr; }
    GpuProgramParameters parameters;
    bool hasParameters = true;
};

GpuProgram* MakeStageProgram(int32_t, const core::string& source, GpuProgramCreationOutput&)
{
    return VEXRA_NEW(StageProgram, MemLabel::GfxDevice)(source);
}

// The stages' values go one after the other into the one buffer, after what it held; each stage's
// pointer is its start in the buffer as it ends up (it grew and moved while the stages wrote), and
// its bytes are what the program's values alone would be. Empty slots and a program without a
// parameter set point nowhere.
TEST_F(RuntimeShaderTest, StageParametersShareOneBufferAndPointAfterItsLastMove)
{
    static const GpuProgramFactories factories{&MakeStageProgram, nullptr};
    SetGpuProgramFactories(&factories);
    GetGraphicsCaps().supportedShaderTypes[0] = 4;   // the caps are restored after the test
    GetGraphicsCaps().supportedShaderTypeCount = 1;
    auto make = [](const char* source, int32_t stage) {
        const std::string text(source);
        SubProgram* sub = VEXRA_NEW(SubProgram, MemLabel::Shader)("Stage", 4, std::vector<uint8_t>(text.begin(), text.end()),
                                                                  ShaderKeywordSet(), stage, nullptr);
        sub->CreateGpuProgram();
        return sub;
    };
    SubProgram* subPrograms[kStageCount] = {nullptr, make("vertex", kStageVertex), make("fragment", kStageFragment),
                                            make("geometry", kStageGeometry), nullptr, nullptr};
    ASSERT_NE(subPrograms[kStageFragment]->GetGpuProgram(), nullptr);
    ShaderPropertySheet material(MemLabel::Shader), global(MemLabel::Shader);
    material.SetVector(ShaderPropertyName::Find("_StageA"), Vector4f(1, 2, 3, 4));
    global.SetFloat(ShaderPropertyName::Find("_StageB"), 7.0f);

    GpuProgramParamValues buffer(MemLabel::Shader);
    buffer.push_back(0xAB);   // what the buffer held
    ShaderStageParameters out;
    PrepareShaderStageParameters(buffer, out, subPrograms, &material, &global, nullptr);

    GpuProgramParamValues alone[2] = {GpuProgramParamValues(MemLabel::Shader), GpuProgramParamValues(MemLabel::Shader)};
    for (int32_t i = 0; i < 2; ++i)
        PrepareValues(*subPrograms[kStageVertex + i]->GetGpuProgram()->GetProgramParameters(), &material, &global,
                      alone[i], nullptr, nullptr);
    ASSERT_EQ(buffer.size(), 1 + alone[0].size() + alone[1].size());
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(out.values[kStageVertex], buffer.data() + 1);
    EXPECT_EQ(out.values[kStageFragment], buffer.data() + 1 + alone[0].size());
    EXPECT_EQ(0, std::memcmp(out.values[kStageVertex], alone[0].data(), alone[0].size()));
    EXPECT_EQ(0, std::memcmp(out.values[kStageFragment], alone[1].data(), alone[1].size()));
    for (int32_t slot = 0; slot < kStageCount; ++slot)
    {
        SCOPED_TRACE(slot);
        const GpuProgram* program = subPrograms[slot] != nullptr ? subPrograms[slot]->GetGpuProgram() : nullptr;
        EXPECT_EQ(out.programs[slot], program);
        EXPECT_EQ(out.parameters[slot], program != nullptr ? program->GetProgramParameters() : nullptr);
        if (slot == kStageNone || slot > kStageFragment)
        {
            EXPECT_EQ(out.values[slot], nullptr);
        }
    }
    for (SubProgram* sub : subPrograms)
        if (sub != nullptr)
            VEXRA_DELETE(sub, MemLabel::Shader);
    SetGpuProgramFactories(nullptr);
}

// The vertex inputs a sub-program binds reach the device as the creation's input bindings (a
// device that binds attributes by index, Metal, lays its pipelines' inputs out from them);
// channels without a binding stay -1.
namespace
{
int32_t s_SeenBindings[8];
GpuProgram* RecordBindings(int32_t, const core::string& source, GpuProgramCreationOutput& output)
{
    std::copy(output.bindings, output.bindings + 8, s_SeenBindings);
    return VEXRA_NEW(StageProgram, MemLabel::GfxDevice)(source);
}
}  // namespace

TEST_F(RuntimeShaderTest, ChannelBindingsReachTheDeviceAsInputBindings)
{
    static const GpuProgramFactories factories{&RecordBindings, nullptr};
    SetGpuProgramFactories(&factories);
    GetGraphicsCaps().supportedShaderTypes[0] = 4;   // the caps are restored after the test
    GetGraphicsCaps().supportedShaderTypeCount = 1;
    std::fill(s_SeenBindings, s_SeenBindings + 8, 99);
    const std::string text("vertex");
    SubProgram* sub = VEXRA_NEW(SubProgram, MemLabel::Shader)("Bound", 4, std::vector<uint8_t>(text.begin(), text.end()),
                                                              ShaderKeywordSet(), kStageVertex, nullptr);
    sub->SetChannelBinding(0, 0);   // position at input 0
    sub->SetChannelBinding(3, 2);   // first texture coordinate at input 2
    sub->CreateGpuProgram();
    ASSERT_NE(sub->GetGpuProgram(), nullptr);
    EXPECT_EQ(std::vector<int32_t>(s_SeenBindings, s_SeenBindings + 8), (std::vector<int32_t>{0, -1, -1, 2, -1, -1, -1, -1}));
    VEXRA_DELETE(sub, MemLabel::Shader);
    SetGpuProgramFactories(nullptr);
}

TEST_F(RuntimeShaderTest, UnsupportedPassesTakeThePassesOfTheirRenderPathWithThem)
{
    // A FORWARDADD pass without programs is unsupported; the FORWARDBASE pass of the same path goes
    // with it, and with nothing left the subshader is dropped.
    SubShader* subShader = MakeSubShader({"ForwardBase", "ForwardAdd"});
    LogCapture log;
    EXPECT_FALSE(subShader->RemoveUnsupportedPasses("Test/Forward"));
    EXPECT_TRUE(log.Console().find("WARNING: Shader Unsupported: 'Test/Forward' - All passes removed\n") != std::string::npos);
    VEXRA_DELETE(subShader, MemLabel::Shader);
    // An unsupported pass tagged "Vertex" drops its subshader without the all-passes line.
    SubShader* vertex = MakeSubShader({"Vertex"});
    LogCapture quiet;
    EXPECT_FALSE(vertex->RemoveUnsupportedPasses("Test/Vertex"));
    EXPECT_EQ(quiet.Console().find("All passes removed"), std::string::npos);
    EXPECT_TRUE(quiet.Console().find("WARNING: Shader Unsupported: 'Test/Vertex' - Pass '' has no vertex shader\n") != std::string::npos);
    VEXRA_DELETE(vertex, MemLabel::Shader);
}

namespace
{
std::vector<uint8_t> ReadFixture(const char* name)
{
    std::string path(VEXRA_LUMAFORM_SHADERS);
    path.append("/").append(name).append(".bin");
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}
}  // namespace

// A shader whose blob lacks the running platform has no program data: every vertex variant would be
// left without code, so none is kept, and the shader ends unsupported with the usual line.
TEST_F(LumaformTest, AShaderWithoutTheRunningPlatformsProgramsEndsUnsupported)
{
    if (kShaderTagLightMode.id == 0)
        InitializeShaderTags();
    SpyGfxDevice* device = VEXRA_NEW(SpyGfxDevice, MemLabel::GfxDevice)(kGfxRendererOpenGLES20);
    SetGfxDevice(device);
    const std::vector<uint8_t> bytes = ReadFixture("Keywords");
    ASSERT_FALSE(bytes.empty());
    LogCapture log;
    Shader* shader = Object::Produce<Shader>(MemLabel::Shader);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::Shader);
    reader.InitRead(cacher, 0, bytes.size());
    shader->VirtualTransfer(reader);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(log.Contains("Desired shader compiler platform 5 is not available in shader blob"));
    EXPECT_NE(log.Console().find("WARNING: Shader Unsupported: 'Test/Keywords' - Setting to default shader.\n"),
              std::string::npos);
    EXPECT_FALSE(shader->GetIsSupported());
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetDefaultRuntimeShader());
    Object::Delete(shader);
    SetGfxDevice(nullptr);
    VEXRA_DELETE(device, MemLabel::GfxDevice);
}

// The default context takes the global sheet of the moment: a sheet installed and then taken away
// (a scope's own sheet, a start-up's sheet released) is never kept, while a sheet set on the
// context itself stays until the context is given another.
TEST(DefaultPassContext, FollowsTheGlobalSheetUnlessOneIsSetOnIt)
{
    PassApplyContext& context = GetDefaultPassContext();
    ShaderPropertySheet* const savedGlobal = GetGlobalShaderProperties();
    ShaderPropertySheet* const savedOwn = context.m_GlobalProperties;
    ShaderPropertySheet first(MemLabel::Test);
    ShaderPropertySheet second(MemLabel::Test);
    ShaderPropertySheet own(MemLabel::Test);
    context.m_GlobalProperties = nullptr;

    SetGlobalShaderProperties(&first);
    EXPECT_EQ(GetDefaultPassContext().m_GlobalProperties, &first);
    SetGlobalShaderProperties(&second);
    EXPECT_EQ(GetDefaultPassContext().m_GlobalProperties, &second);
    SetGlobalShaderProperties(nullptr);
    EXPECT_EQ(GetDefaultPassContext().m_GlobalProperties, nullptr);

    SetGlobalShaderProperties(&first);
    EXPECT_EQ(GetDefaultPassContext().m_GlobalProperties, &first);
    context.m_GlobalProperties = &own;
    SetGlobalShaderProperties(&second);
    EXPECT_EQ(GetDefaultPassContext().m_GlobalProperties, &own);

    SetGlobalShaderProperties(savedGlobal);
    context.m_GlobalProperties = savedOwn;
}
