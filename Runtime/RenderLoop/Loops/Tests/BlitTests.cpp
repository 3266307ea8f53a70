// Blits with the built-in copy shader on the recording device: one quad per pass, a pass index out
// of range refused with its message, and the device's matrices and wireframe state put back. (The
// blit code lives with the cameras; its shader-reading fixture is this area's.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/RenderLoop/Loops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Shaders/Lumaform/PassApplication.h"
#include "Runtime/Shaders/Lumaform/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Builds a small object model, a recording device and a one-pass copy material for each test. Much
// of what SetUp installs is global, so TearDown has to undo it or later tests would inherit it.
class BlitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        if (kShaderTagLightMode.id == 0)
            InitializeShaderTags();
        ShaderKeywords::Initialize();
        // The list is static and outlives SetUp; assign refills it for each test, so the Shader
        // entry added below does not pile up.
        static std::vector<ClassListEntry> entries;
        entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        for (ClassListEntry& entry : entries)
            if (entry.classID == 21)
                entry.makeRegistration = &Material::MakeRegistration;
        entries.push_back({48, "Shader", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                           &Shader::MakeRegistration});
        StartObjectModelWithClasses(entries);
        // Every GLSL kind is a program kind of the recording device, made as empty programs.
        m_SavedCaps = GetGraphicsCaps();
        // This reference edits the global caps in place, which is why a copy was saved first.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supportedShaderTypeCount = 0;
        // The count doubles as the write index; starting from 0, it leaves just the GLSL range in
        // the list.
        for (int32_t type = kShaderGpuProgramGLSLFirst; type <= kShaderGpuProgramGLSLLast; ++type)
            caps.supportedShaderTypes[caps.supportedShaderTypeCount++] = type;
        // Device, program factories and shader loader are installed before the first shader is
        // requested below.
        SetGfxDevice(&m_Device);
        SetGpuProgramFactories(&GetRecordedProgramFactories());
        SetBuiltinShaderLoader(&LoadFixtureBuiltinShader);
        // One sheet is published in two places, the global properties and the default pass
        // context; both pointers must be cleared before it is freed.
        m_Global = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        SetGlobalShaderProperties(m_Global);
        GetDefaultPassContext().m_GlobalProperties = m_Global;
        Shader::GetErrorShader();
        m_Shader = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/BlitCopy.bin");
        m_Shader->AwakeFromLoad(kDidLoadFromDisk);
        m_Material = Material::CreateMaterial(m_Shader, 0);
        // The refusal messages quote this name, so the expected texts below depend on it.
        m_Material->SetName("Copy");
    }
    void TearDown() override
    {
        // The material goes before the shader it was created from.
        Object::Delete(m_Material);
        Object::Delete(m_Shader);
        DeleteFixtureBuiltinShaders();
        Shader::DestroyDefaultRuntimeShader();
        SetBuiltinShaderLoader(nullptr);
        // Both pointers to the sheet are cleared before the delete below, so neither is left
        // dangling.
        GetDefaultPassContext().m_GlobalProperties = nullptr;
        SetGlobalShaderProperties(nullptr);
        VEXRA_DELETE(m_Global, MemLabel::Shader);
        SetGpuProgramFactories(nullptr);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        // The object model stops last, after the objects made under it are deleted.
        StopObjectModel();
    }

    // A fixture object is made per test, so each test starts with a fresh device and its own call
    // counts.
    SpyGfxDevice m_Device{kGfxRendererOpenGLES3x};
    GraphicsCaps m_SavedCaps;
    ShaderPropertySheet* m_Global = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
};

TEST_F(BlitTest, EveryPassDrawsOneQuadAndTheDeviceStateComesBack)
{
    // A perspective matrix set beforehand gives the test a distinct value to find again after the
    // blit.
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    m_Device.SetProjectionMatrix(projection);
    m_Device.SetRecording(true);
    // Pass -1 asks for every pass. The copy shader has one, so a single quad is expected: one
    // begin and four vertices.
    Graphics::BlitMaterial(GetDefaultPassContext(), nullptr, nullptr, 0, m_Material, -1, 0, -1, Vector2f(1, 1),
                           Vector2f(0, 0));
    m_Device.SetRecording(false);
    EXPECT_EQ(1u, m_Device.CountCalls("ImmediateBegin"));
    EXPECT_EQ(4u, m_Device.CountCalls("ImmediateVertex"));
    // The elements are compared exactly, since the saved matrix should return unchanged and not be
    // recomputed.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(projection.GetPtr()[i], m_Device.GetProjectionMatrix().GetPtr()[i]) << "element " << i;
    EXPECT_FALSE(m_Device.GetWireframe());
}

TEST_F(BlitTest, APassOutOfRangeIsRefusedWithItsMessage)
{
    LogCapture log;
    m_Device.SetRecording(true);
    // With one pass, 1 is the first index past the end, and -2 lies just below the -1 that means
    // every pass.
    for (int32_t pass : {1, -2})
        Graphics::BlitMaterial(GetDefaultPassContext(), nullptr, nullptr, 0, m_Material, pass, 0, -1, Vector2f(1, 1),
                               Vector2f(0, 0));
    m_Device.SetRecording(false);
    EXPECT_EQ(1u, log.CountOf("Invalid pass number (1) for Graphics.Blit (Material \"Copy\" with 1 passes)"));
    EXPECT_EQ(1u, log.CountOf("Invalid pass number (-2) for Graphics.Blit (Material \"Copy\" with 1 passes)"));
    // The refusal has to come before any drawing or state change, so neither call may be recorded.
    EXPECT_EQ(0u, m_Device.CountCalls("ImmediateBegin"));
    EXPECT_EQ(0u, m_Device.CountCalls("SetProjectionMatrix")) << "nothing saved or changed";
}
}  // namespace
