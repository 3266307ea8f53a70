// Runtime shaders drawn on Mesa: the fixture shaders written by vexra-shader are loaded, parsed into
// runtime shaders and applied to a full-screen triangle, whose centre is read back: keyword
// variants chosen by the best match (local and global keywords), a variant that fails to link,
// shaders running on their fallback or the error shader, fallback chains, use passes, grab passes,
// and render jobs applying passes while the main thread changes keywords and loads a shader.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/CGProgram.h"
#include "Runtime/Lumaform/GrabPass.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/RuntimeShaderBuilder.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/Tests/FullScreenTriangle.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kSize = 32;

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    EXPECT_FALSE(text.empty()) << path;
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kMagenta{255, 0, 255}, kBlack{0, 0, 0};

class RuntimeShaderDraw;
RuntimeShaderDraw* s_Fixture = nullptr;

bool CameraQuery(RenderingCameraViewport& out)
{
    out.pixelRect = Rectf{0.0f, 0.0f, static_cast<float>(kSize), static_cast<float>(kSize)};
    return true;
}

class RuntimeShaderDraw : public GlesDevice
{
protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        if (kShaderTagLightMode.id == 0)
            InitializeShaderTags();
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterClass(*GetTypeRegistry(), TextAsset::MakeRegistration(49));
        RegisterClass(*GetTypeRegistry(), Shader::MakeRegistration(48));
        RegisterClass(*GetTypeRegistry(), Texture::MakeRegistration(27, true));
        RegisterClass(*GetTypeRegistry(), RenderTexture::MakeRegistration(84));
        RegisterCGProgramClass();
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();

        InstallGfxDeviceGLESFactory();
        ASSERT_NE(&MakeDevice(), nullptr);
        UseRenderbufferBackBuffer(kSize, kSize);
        SetGfxDevice(m_Device);
        AimAtBackBuffer(*m_Device, kSize);

        m_Global = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        m_Context.m_GlobalProperties = m_Global;
        GetDefaultPassContext().m_GlobalProperties = m_Global;
        GetDefaultPassContext().m_EnabledKeywords.Reset();
        m_Material = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        m_Material->SetFloat(ShaderPropertyName::Find("_Brightness"), 1.0f);
        s_Fixture = this;
        SetBuiltinShaderLoader(&LoadBuiltin);
        m_Triangle.Create(*m_Device);
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            Shader::ProcessQueuedShaders();
            Lumaform::GrabPass::ReleaseTextures();
            GetRenderBufferManager().Cleanup();
            for (Shader* shader : m_Shaders)
                Object::Delete(shader);
            if (m_ErrorShader != nullptr)
                Object::Delete(m_ErrorShader);
            Shader::DestroyDefaultRuntimeShader();
            SetBuiltinShaderLoader(nullptr);
            SetRenderingCameraQuery(nullptr);
            m_Triangle.Destroy(*m_Device);
            GetDefaultPassContext().m_GlobalProperties = nullptr;
            GetDefaultPassContext().m_EnabledKeywords.Reset();
            VEXRA_DELETE(m_Global, MemLabel::Shader);
            VEXRA_DELETE(m_Material, MemLabel::Shader);
            SetGfxDevice(nullptr);
            ReleaseBackBuffer();
            Object::CleanupObjectModel();
            TypeRegistryCleanup();
        }
        s_Fixture = nullptr;
        GlesDevice::TearDown();
    }

    static Shader* LoadBuiltin(const char* name)
    {
        if (std::string(name) != "Internal-ErrorShader.shader" || s_Fixture == nullptr)
            return nullptr;
        if (s_Fixture->m_ErrorShader == nullptr)
        {
            std::string path(VEXRA_BUILT_SHADERS_DIR);
            path.append("/Internal-ErrorShader.bin");
            s_Fixture->m_ErrorShader = s_Fixture->Read(path);
        }
        return s_Fixture->m_ErrorShader;
    }

    Shader* Read(const std::string& path)
    {
        const std::vector<uint8_t> bytes = ReadFile(path);
        Shader* shader = Object::Produce<Shader>(MemLabel::Shader);
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        StreamedBinaryRead reader;
        reader.Init(kNoTransferOptions, MemLabel::Shader);
        reader.InitRead(cacher, 0, bytes.size());
        shader->VirtualTransfer(reader);
        shader->PostReadHook();
        return shader;
    }

    // A fixture shader, read and awakened; the shaders it names are those loaded before it (as a
    // baked build lists them).
    Shader* Load(const char* name)
    {
        Shader::GetErrorShader();
        std::string path(VEXRA_LUMAFORM_SHADERS);
        path.append("/").append(name).append(".bin");
        Shader* shader = Read(path);
        for (Shader* other : m_Shaders)
            shader->GetDependencies().push_back(PPtr<Shader>(other));
        shader->AwakeFromLoad(kDidLoadFromDisk);
        m_Shaders.push_back(shader);
        return shader;
    }

    // Applies pass 0 of the shader's active subshader, draws the triangle over black and answers
    // the centre's colour.
    Rgb Draw(Shader& shader, const PassApplyContext& context, int32_t pass = 0)
    {
        ClearScreen();
        DrawPass(shader, context, pass);
        return Centre();
    }
    // Black, and depth back at the far plane whatever depth writing the last pass left on.
    void ClearScreen()
    {
        m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState{1, 8}));
        m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }
    void DrawPass(Shader& shader, const PassApplyContext& context, int32_t pass)
    {
        Lumaform::RuntimeShader* runtime = shader.GetRuntimeShader();
        ASSERT_NE(runtime, nullptr);
        Lumaform::Pass* applied = runtime->GetActiveSubShader().GetPass(pass);
        Lumaform::ApplyPass(*applied, 0, m_Material, context, &shader, pass, nullptr, nullptr);
        if (applied->m_Kind != Lumaform::kPassNormal)
            return;
        m_Triangle.Draw(*m_Device);
    }
    Rgb Centre()
    {
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
        const uint8_t* p = &pixels[(static_cast<size_t>(kSize / 2) * kSize + kSize / 2) * 4];
        return Rgb{p[0], p[1], p[2]};
    }
    PassApplyContext Keywords(std::initializer_list<const char*> names) const
    {
        PassApplyContext context = m_Context;
        for (const char* name : names)
            context.m_EnabledKeywords.Enable(ShaderKeywords::GetIndex(name));
        return context;
    }

    std::vector<Shader*> m_Shaders;
    Shader* m_ErrorShader = nullptr;
    ShaderPropertySheet* m_Global = nullptr;
    ShaderPropertySheet* m_Material = nullptr;
    PassApplyContext m_Context;
    FullScreenTriangle m_Triangle;
};
}  // namespace

TEST_F(RuntimeShaderDraw, TheBestKeywordVariantDrawsAndGlobalKeywordsChooseToo)
{
    Shader* shader = Load("Keywords");
    ASSERT_TRUE(shader->GetIsSupported());
    EXPECT_EQ(shader->GetRuntimeShader()->m_Queue, 3100);   // "Transparent+100"
    // {RED_ON, FOG_EXP}: RED_ON scores 1, {} 0, BLUE_ON -16.
    EXPECT_EQ(Draw(*shader, Keywords({"RED_ON", "FOG_EXP"})), kRed);
    EXPECT_EQ(Draw(*shader, Keywords({})), kGreen);
    // The global keyword set of the shared context, as the scripting side enables it.
    ShaderScripting::EnableKeyword("BLUE_ON");
    EXPECT_TRUE(ShaderScripting::IsKeywordEnabled("BLUE_ON"));
    PassApplyContext global = GetDefaultPassContext();
    EXPECT_EQ(Draw(*shader, global), kBlue);
    ShaderScripting::DisableKeyword("BLUE_ON");
    EXPECT_EQ(Draw(*shader, GetDefaultPassContext()), kGreen);
    // A material value reaches the program's uniform.
    m_Material->SetFloat(ShaderPropertyName::Find("_Brightness"), 0.5f);
    const Rgb half = Draw(*shader, Keywords({"RED_ON"}));
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_EQ(half.g, 0);
    // Variants were made on first use: the vertex stage of the pass caches each keyword set once.
    const Lumaform::Program* vertex = shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0)->m_State.GetProgram(
        Lumaform::kStageVertex);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->GetSubProgramCount(), 3u);
    EXPECT_EQ(vertex->GetCacheSize(), 4u);   // {RED_ON, FOG_EXP}, {}, {BLUE_ON}, {RED_ON}
}

TEST_F(RuntimeShaderDraw, AVariantThatFailsToLinkIsDroppedAtFirstUseAndTheNextBestDraws)
{
    Shader* shader = Load("Broken");
    ASSERT_TRUE(shader->GetIsSupported());
    Lumaform::Pass* pass = shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0);
    const Lumaform::Program* vertex = pass->m_State.GetProgram(Lumaform::kStageVertex);
    ASSERT_EQ(vertex->GetSubProgramCount(), 2u);   // the broken one is made only when asked for
    EXPECT_EQ(Draw(*shader, Keywords({"BROKEN_ON"})), kGreen);
    EXPECT_EQ(vertex->GetSubProgramCount(), 1u);   // removed from the pass's stages
    EXPECT_TRUE(vertex->GetFailedKeywordSets().Contains(ShaderKeywordSet::FromString("BROKEN_ON")));
    EXPECT_EQ(Draw(*shader, Keywords({"BROKEN_ON"})), kGreen);
    EXPECT_TRUE(shader->GetIsSupported());
}

TEST_F(RuntimeShaderDraw, WithJobifiedRenderingAFailedVariantIsReportedDrawnMagentaAndRecheckedLater)
{
    Shader* shader = Load("Broken");
    // Only the broken variant is left to choose from: {} fails too once it is marked failed.
    Lumaform::Pass* pass = shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0);
    pass->m_State.GetProgram(Lumaform::kStageVertex)->AddFailedKeywordSet(ShaderKeywordSet());
    PassApplyContext jobs = Keywords({"BROKEN_ON"});
    jobs.m_RenderingIsJobified = true;
    LogCapture log;
    Lumaform::SubProgram* out[Lumaform::kStageCount];
    pass->m_State.SelectSubPrograms(shader, out, jobs.m_EnabledKeywords, true);
    const Lumaform::Pass* errorPass = Shader::GetErrorShader()->GetRuntimeShader()->GetActiveSubShader().GetPass(0);
    EXPECT_EQ(out[Lumaform::kStageVertex], errorPass->m_State.GetProgram(Lumaform::kStageVertex)->GetSubProgram(0));
    EXPECT_EQ(Draw(*shader, jobs), kMagenta);
    EXPECT_TRUE(log.Contains(
        "ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram can not be removed."));
    EXPECT_EQ(pass->m_State.GetProgram(Lumaform::kStageVertex)->GetSubProgramCount(), 2u);   // not removed
    EXPECT_EQ(Shader::GetQueuedShaderCount(), 2u);   // once per failing selection
    // The re-check removes what cannot run; nothing is left, so the shader goes to the error shader.
    Shader::ProcessQueuedShaders();
    EXPECT_EQ(Shader::GetQueuedShaderCount(), 0u);
    EXPECT_FALSE(shader->GetIsSupported());
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetDefaultRuntimeShader());
    // The error shader's own pass reuses the GL program the job-time selection bound, whose
    // view-projection matrix the sheets' values (none has one) had overwritten: it reads magenta.
    EXPECT_EQ(Draw(*shader, jobs), kMagenta);
    EXPECT_EQ(Draw(*Shader::GetErrorShader(), m_Context), kMagenta);
}

TEST_F(RuntimeShaderDraw, AShaderThatCannotRunUsesItsFallbackOrTheErrorShader)
{
    Shader* keywords = Load("Keywords");
    ASSERT_NE(keywords, nullptr);
    {
        LogCapture log;
        Shader* shader = Load("NoFallback");
        EXPECT_FALSE(shader->GetIsSupported());
        EXPECT_TRUE(log.Console().find("WARNING: Shader Unsupported: 'Test/NoFallback' - Setting to default shader.\n") != std::string::npos);
        EXPECT_EQ(Draw(*shader, m_Context), kMagenta);
    }
    Shader* shader = Load("AllBroken");
    EXPECT_TRUE(shader->GetIsSupported());
    EXPECT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 1u);   // only the fallback's
    EXPECT_EQ(Draw(*shader, Keywords({"BLUE_ON"})), kBlue);
    // The error shader itself is not supported.
    EXPECT_FALSE(Shader::GetErrorShader()->GetIsSupported());
}

namespace
{
// The number of variants of the shader's first pass (every stage) that hold a device program.
size_t VariantsMadeOnTheDevice(Shader& shader)
{
    const Lumaform::Pass* pass = shader.GetRuntimeShader()->GetActiveSubShader().GetPass(0);
    size_t made = 0;
    for (int32_t stage = 0; stage < Lumaform::kStageCount; ++stage)
        if (const Lumaform::Program* program = pass->m_State.GetProgram(stage))
            for (size_t i = 0; i < program->GetSubProgramCount(); ++i)
                made += program->GetSubProgram(i)->GetGpuProgram() != nullptr ? 1 : 0;
    return made;
}
}  // namespace

TEST_F(RuntimeShaderDraw, InAFirstUseScopeNoVariantIsMadeOnTheDeviceUntilAPassDrawsWithIt)
{
    // Loaded plainly, each stage's first variant is made at load (vertex and fragment).
    Shader* eager = Load("Keywords");
    EXPECT_EQ(VariantsMadeOnTheDevice(*eager), 2u);
    EXPECT_FALSE(Lumaform::DeviceProgramsOnFirstUse::IsActive());
    Shader* deferred = nullptr;
    {
        const Lumaform::DeviceProgramsOnFirstUse outer;
        {
            const Lumaform::DeviceProgramsOnFirstUse nested;
        }
        EXPECT_TRUE(Lumaform::DeviceProgramsOnFirstUse::IsActive()) << "scopes nest";
        deferred = Load("Keywords");
    }
    EXPECT_FALSE(Lumaform::DeviceProgramsOnFirstUse::IsActive());
    ASSERT_TRUE(deferred->GetIsSupported());
    EXPECT_EQ(VariantsMadeOnTheDevice(*deferred), 0u);
    // The first draw makes the variant it selects, in both stages, and draws as the eager one does.
    EXPECT_EQ(Draw(*deferred, Keywords({"RED_ON"})), kRed);
    EXPECT_EQ(VariantsMadeOnTheDevice(*deferred), 2u);
    EXPECT_EQ(Draw(*deferred, Keywords({})), Draw(*eager, Keywords({})));
    EXPECT_EQ(Draw(*deferred, Keywords({"BLUE_ON"})), kBlue);
    EXPECT_EQ(VariantsMadeOnTheDevice(*deferred), 6u);
}

TEST_F(RuntimeShaderDraw, InAFirstUseScopeAShaderThatCannotRunDrawsAsItWouldHaveWhenCheckedAtLoad)
{
    Load("Keywords");
    Shader* withFallback = nullptr;
    Shader* alone = nullptr;
    {
        const Lumaform::DeviceProgramsOnFirstUse onFirstUse;
        withFallback = Load("AllBroken");
        LogCapture log;
        alone = Load("NoFallback");
        EXPECT_FALSE(log.Contains("Shader Unsupported")) << "nothing was made on the device to find it out";
    }
    // A shader with a fallback is still checked at load: its broken subshader is gone, the
    // fallback's draws.
    EXPECT_TRUE(withFallback->GetIsSupported());
    EXPECT_EQ(withFallback->GetRuntimeShader()->GetSubShaderCount(), 1u);
    EXPECT_EQ(Draw(*withFallback, Keywords({"BLUE_ON"})), kBlue);
    // A shader with nothing to turn to finds its broken variant at its first draw, which draws the
    // error shader's pass; it is then replaced by the error shader, as the check at load would have.
    EXPECT_EQ(VariantsMadeOnTheDevice(*alone), 0u);
    EXPECT_EQ(Draw(*alone, m_Context), kMagenta);
    Shader::ProcessQueuedShaders();
    EXPECT_FALSE(alone->GetIsSupported());
    EXPECT_EQ(alone->GetRuntimeShader(), Shader::GetDefaultRuntimeShader());
    EXPECT_EQ(Draw(*alone, m_Context), kMagenta);
}

TEST_F(RuntimeShaderDraw, AFallbackChainKeepsItsSubshaderOrderAndAUsePassDrawsTheOtherShadersPass)
{
    Load("ChainC");
    Load("ChainB");
    Shader* a = Load("ChainA");
    const Lumaform::RuntimeShader& runtime = *a->GetRuntimeShader();
    ASSERT_EQ(runtime.GetSubShaderCount(), 3);
    EXPECT_EQ(runtime.GetSubShader(0).m_LOD, 300);
    EXPECT_EQ(runtime.GetSubShader(1).m_LOD, 200);
    EXPECT_EQ(runtime.GetSubShader(2).m_LOD, 100);
    EXPECT_EQ(runtime.GetSubShader(1).GetPass(0)->m_Name, "B");
    // The fallbacks' passes are shared, not copied.
    EXPECT_EQ(runtime.GetSubShader(2).GetPass(0),
              m_Shaders[0]->GetRuntimeShader()->GetSubShader(0).GetPass(0));
    EXPECT_EQ(Draw(*a, m_Context), kRed);
    Lumaform::SetGlobalMaximumLOD(250);
    a->GetRuntimeShader()->PostLoad(a);
    EXPECT_EQ(a->GetActiveSubShaderIndex(), 1);
    EXPECT_EQ(Draw(*a, m_Context), kBlue);
    Lumaform::SetGlobalMaximumLOD(INT32_MAX);

    Shader* keywords = Load("Keywords");
    Shader* uses = Load("Uses");
    ASSERT_TRUE(uses->GetIsSupported());
    EXPECT_EQ(uses->GetRuntimeShader()->GetActiveSubShader().GetPass(0),
              keywords->GetRuntimeShader()->GetActiveSubShader().GetPass(0));
    EXPECT_EQ(Draw(*uses, Keywords({"RED_ON"})), kRed);
}

TEST_F(RuntimeShaderDraw, AGrabPassSamplesTheFirstDrawAndItsTexturesGoBackToThePool)
{
    GetGraphicsCaps().npotRenderTextureSupport = 2;
    SetRenderingCameraQuery(&CameraQuery);
    Shader* keywords = Load("Keywords");
    Shader* grab = Load("Grab");
    ASSERT_TRUE(grab->GetIsSupported());
    ASSERT_EQ(grab->GetRuntimeShader()->GetActiveSubShader().GetPassCount(), 2);
    ClearScreen();
    DrawPass(*keywords, Keywords({"RED_ON"}), 0);
    DrawPass(*grab, m_Context, 0);   // the grab
    RenderTexture* first = Lumaform::GrabPass::GetSharedTexture();
    ASSERT_NE(first, nullptr);
    ClearScreen();
    DrawPass(*grab, m_Context, 1);   // draws what was grabbed
    EXPECT_EQ(Centre(), kRed);
    // A second shared grab takes a fresh texture (the first went back) and copies again.
    DrawPass(*keywords, Keywords({"BLUE_ON"}), 0);
    DrawPass(*grab, m_Context, 0);
    ClearScreen();
    DrawPass(*grab, m_Context, 1);
    EXPECT_EQ(Centre(), kBlue);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1u);
    Lumaform::GrabPass::ReleaseTextures();
    EXPECT_EQ(Lumaform::GrabPass::GetSharedTexture(), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

TEST_F(RuntimeShaderDraw, ANamedGrabIsCopiedOncePerCamera)
{
    GetGraphicsCaps().npotRenderTextureSupport = 2;
    SetRenderingCameraQuery(&CameraQuery);
    Shader* keywords = Load("Keywords");
    const int32_t name = ShaderPropertyName::Find("_NamedGrab");
    bool already = true;
    ClearScreen();
    DrawPass(*keywords, Keywords({"RED_ON"}), 0);
    RenderTexture* first = Lumaform::GrabPass::GetTexture(name, false, true, already);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(already);
    RenderTexture* second = Lumaform::GrabPass::GetTexture(name, false, true, already);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(already);
    EXPECT_EQ(Lumaform::GrabPass::GetNamedTextureCount(), 1u);
    Lumaform::GrabPass::ReleaseTextures();
    EXPECT_EQ(Lumaform::GrabPass::GetNamedTextureCount(), 0u);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

TEST_F(RuntimeShaderDraw, RenderJobsApplyPassesWhileTheMainThreadChangesKeywordsAndLoadsAShader)
{
    // The jobs only choose variants and read the state records: the GL context belongs to this
    // thread, so they stop short of the device.
    Shader* shader = Load("Keywords");
    Lumaform::Pass* pass = shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0);
    // Every keyword set the jobs ask for is made on this thread first (variants make GL programs).
    for (const char* keyword : {"RED_ON", "BLUE_ON", "FOG_EXP"})
        Draw(*shader, Keywords({keyword}));
    std::atomic<bool> stop{false};
    std::atomic<int> chosen{0};
    std::vector<std::thread> jobs;
    for (int j = 0; j < 3; ++j)
    {
        const PassApplyContext copy = Keywords({j == 0 ? "RED_ON" : j == 1 ? "BLUE_ON" : "FOG_EXP"});
        jobs.emplace_back([&, copy] {
            while (!stop.load())
            {
                PassApplyContext context = copy;
                context.m_RenderingIsJobified = true;
                Lumaform::SubProgram* out[Lumaform::kStageCount];
                pass->m_State.SelectSubPrograms(shader, out, context.m_EnabledKeywords, true);
                if (out[Lumaform::kStageVertex] != nullptr && pass->m_State.FindDeviceStates(0) != nullptr)
                    chosen.fetch_add(1);
            }
        });
    }
    // The main thread's changes overlap the jobs' selections: they start once the jobs run and the
    // jobs stop only after they kept choosing meanwhile (bounded, should a job never choose).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (chosen.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    for (int i = 0; i < 20; ++i)
    {
        ShaderScripting::EnableKeyword(i % 2 == 0 ? "BLUE_ON" : "RED_ON");
        shader->GetRuntimeShader()->PrepareStates(static_cast<uint32_t>(i + 1), m_Material, m_Global);
    }
    Load("ChainC");
    const int before = chosen.load();
    while (chosen.load() < before + 100 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop.store(true);
    for (std::thread& job : jobs)
        job.join();
    EXPECT_GT(chosen.load(), 0);
    EXPECT_EQ(Draw(*shader, Keywords({"RED_ON"})), kRed);
}
