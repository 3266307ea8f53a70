// VexraEngine.ComputeShader and VexraEngine.ComputeBuffer on the OpenGL ES device on Mesa
// (surfaceless, the kernel of ES 3.1 level): a script's kernel writes its compute buffer, GetData
// returns the values and the counter copies into another buffer; the buffer's record goes once
// and its calls raise afterwards; bad arguments raise.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lumaform/ComputeBuffer.h"
#include "Runtime/Lumaform/ComputeShader.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
using ManagedBuffer = VexraEngine::ComputeBuffer;
using ManagedShader = VexraEngine::ComputeShader;

// Each invocation counts itself through the buffer's counter and writes _Offset + 2 x its index.
const char* const kDoubleKernel =
    "#version 310 es\nlayout(local_size_x = 4) in;\nlayout(std140) uniform Params { int _Offset; };\n"
    "layout(std430, binding = 0) buffer Result { int values[]; };\n"
    "layout(binding = 0, offset = 0) uniform atomic_uint Result_counter;\n"
    "void main() { atomicCounterIncrement(Result_counter); "
    "values[gl_GlobalInvocationID.x] = _Offset + 2 * int(gl_GlobalInvocationID.x); }\n";

class ComputeBindings : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        if (!m_Context.Create())
            GTEST_SKIP() << "no surfaceless OpenGL ES context: " << m_Context.GetError();
        if (!TextureHandleMap::Exists())
        {
            TextureHandleMap::Create();
            m_OwnsMap = true;
        }
        m_Device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(m_Device, nullptr);
        SetGfxDevice(m_Device);
        if (!GetGraphicsCaps().supportsComputeShaders)
            GTEST_SKIP() << "the context has no compute shaders";
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        if (m_Device != nullptr)
        {
            SetGfxDevice(nullptr);
            VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
        }
        m_Context.Destroy();
        if (m_OwnsMap)
            TextureHandleMap::Destroy();
        GetGraphicsCaps() = m_SavedCaps;
    }
    ManagedShader* MakeShader()
    {
        ComputeShader* shader = Object::Produce<ComputeShader>();
        m_Made.push_back(shader->GetInstanceID());
        shader->AddKernel(m_Device->GetRendererType(), 3, "Double", kDoubleKernel);
        return static_cast<ManagedShader*>(Wrap(shader));
    }

    EglSurfacelessContext m_Context;
    GraphicsCaps m_SavedCaps;
    GfxDevice* m_Device = nullptr;
    bool m_OwnsMap = false;
};

std::vector<int32_t> Elements(cv::Array<int32_t>* array) { return {array->Elements(), array->Elements() + array->Length()}; }

cv::Array<int32_t>* NewInts(int32_t length) { return cv::Array<int32_t>::New(length); }
}  // namespace

// A script's kernel fills its buffer, GetData gives the values, the counter (8 invocations)
// copies into the other buffer at its offset.
TEST_F(ComputeBindings, AScriptsKernelWritesItsBufferAndTheCounterCopies)
{
    ManagedShader* shader = MakeShader();
    ManagedBuffer* result = ManagedBuffer::Create(8, 4, kComputeBufferTypeCounter);
    ManagedBuffer* counts = ManagedBuffer::Create(2, 4);
    EXPECT_EQ(result->get_count(), 8);
    EXPECT_EQ(result->get_stride(), 4);
    cv::Array<int32_t>* zeros = NewInts(2);
    counts->SetData(zeros, 4);
    result->SetCounterValue(0);

    const int32_t kernel = shader->FindKernel(cv::Str("Double"));
    ASSERT_EQ(kernel, 0);
    EXPECT_EQ(shader->FindKernel(cv::Str("Missing")), -1);
    shader->SetInt(cv::Str("_Offset"), 100);
    shader->SetBuffer(kernel, cv::Str("Result"), result);
    LogCapture log;
    shader->Dispatch(kernel, 2, 1, 1);
    EXPECT_EQ(log.Count(), 0u);

    cv::Array<int32_t>* values = NewInts(8);
    result->GetData(values, 4);
    EXPECT_EQ(Elements(values), (std::vector<int32_t>{100, 102, 104, 106, 108, 110, 112, 114}));
    ManagedBuffer::CopyCount(result, counts, 4);
    cv::Array<int32_t>* copied = NewInts(2);
    counts->GetData(copied, 4);
    EXPECT_EQ(Elements(copied), (std::vector<int32_t>{0, 8}));
    result->Release();
    counts->Release();
}

// Released once (Release twice and the finalizer are harmless), then every call raises; bad
// arguments raise before touching the device.
TEST_F(ComputeBindings, ReleasedBuffersAndBadArgumentsRaise)
{
    ManagedBuffer* buffer = ManagedBuffer::Create(4, 4);
    cv::Array<int32_t>* values = NewInts(4);
    EXPECT_MANAGED_THROW(buffer->SetData(values, -1), System::ArgumentException,
                         "elementSize must not be negative (-1)");
    EXPECT_MANAGED_THROW(ManagedBuffer::CopyCount(nullptr, buffer, 0), System::ArgumentNullException, "Value cannot be null.");
    EXPECT_MANAGED_THROW(ManagedBuffer::CopyCount(buffer, buffer, -4), System::ArgumentException,
                         "dstOffset must not be negative (-4)");
    buffer->Release();
    EXPECT_EQ(buffer->m_Ptr, nullptr);
    buffer->Release();
    buffer->Finalize();
    EXPECT_MANAGED_THROW(buffer->get_count(), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(buffer->GetData(values, 4), System::NullReferenceException, "GetRef");

    ManagedShader* shader = MakeShader();
    EXPECT_MANAGED_THROW(shader->SetInt(cv::Str(), 1), System::ArgumentNullException, "Value cannot be null.");
    EXPECT_MANAGED_THROW(shader->Dispatch(0, -1, 1, 1), System::ArgumentException,
                         "thread group counts must not be negative (-1, 1, 1)");
}

// Data goes in whole elements of the buffer and never past its size, whatever the array holds.
TEST_F(ComputeBindings, SetDataCopiesWholeElementsUpToTheBuffersSize)
{
    struct Case
    {
        int32_t length;        // ints in the script's array
        int32_t elementSize;   // bytes per element as the script says
        std::vector<int32_t> stored;
    };
    const Case cases[] = {
        {6, 4, {1, 2, 3, 4}},     // more than the buffer holds: its four elements
        {2, 4, {1, 2, -1, -1}},   // fewer: the rest keeps its values
        {6, 1, {1, -1, -1, -1}},  // 6 bytes: one whole element
        {0, 4, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length * 100 + c.elementSize);
        ManagedBuffer* buffer = ManagedBuffer::Create(4, 4);
        cv::Array<int32_t>* fill = NewInts(4);
        for (int32_t i = 0; i < 4; ++i)
            (*fill)[i] = -1;
        buffer->SetData(fill, 4);
        cv::Array<int32_t>* values = NewInts(c.length);
        for (int32_t i = 0; i < c.length; ++i)
            (*values)[i] = i + 1;
        buffer->SetData(values, c.elementSize);
        cv::Array<int32_t>* read = NewInts(6);
        for (int32_t i = 0; i < 6; ++i)
            (*read)[i] = 7;
        buffer->GetData(read, 4);   // six asked for, four there
        std::vector<int32_t> expected = c.stored;
        expected.insert(expected.end(), {7, 7});
        EXPECT_EQ(Elements(read), expected);
        buffer->Release();
    }
}

// A script's command buffer records the kernel's buffer and dispatch, runs through
// Graphics.ExecuteCommandBuffer and fills the buffer; a camera holds it on an event; once released
// its calls raise.
TEST_F(ComputeBindings, AScriptsCommandBufferDispatchesAndACameraHoldsIt)
{
    ManagedShader* shader = MakeShader();
    ManagedBuffer* result = ManagedBuffer::Create(4, 4, kComputeBufferTypeCounter);
    shader->SetInt(cv::Str("_Offset"), 7);
    using ManagedCommands = VexraEngine::Rendering::CommandBuffer;
    ManagedCommands* commands = ManagedCommands::Create();
    commands->set_name(cv::Str("Scripted"));
    EXPECT_EQ(Utf8Of(commands->get_name()), "Scripted");
    commands->SetComputeBufferParam(static_cast<VexraEngine::ComputeShader*>(shader), 0,
                                    ShaderPropertyName::Find("Result"), result);
    commands->DispatchCompute(shader, 0, 1, 1, 1);
    EXPECT_GT(commands->get_sizeInBytes(), 0);
    LogCapture log;
    VexraEngine::Graphics::ExecuteCommandBuffer(commands);
    EXPECT_EQ(log.Count(), 0u);
    cv::Array<int32_t>* values = NewInts(4);
    result->GetData(values, 4);
    EXPECT_EQ(Elements(values), (std::vector<int32_t>{7, 9, 11, 13}));

    GameObject* go = MakeGameObject("Camera");
    Camera* camera = static_cast<Camera*>(AddComponent(*go, Camera::GetClassTypeStatic()));
    ASSERT_NE(camera, nullptr);
    auto* managedCamera = static_cast<VexraEngine::Camera*>(Wrap(camera));
    managedCamera->AddCommandBuffer(10, commands);
    EXPECT_EQ(managedCamera->get_commandBufferCount(), 1);
    EXPECT_MANAGED_THROW(managedCamera->AddCommandBuffer(23, commands), System::ArgumentException,
                         "CameraEvent 23 is out of range");
    commands->Release();  // the camera keeps its own reference
    EXPECT_EQ(camera->GetCommandBufferLists().GetBuffer(10, 0)->GetName(), std::string("Scripted"));
    managedCamera->RemoveAllCommandBuffers();
    EXPECT_EQ(managedCamera->get_commandBufferCount(), 0);
    EXPECT_MANAGED_THROW(commands->Clear(), System::NullReferenceException, "GetRef");
    result->Release();
}

// Indirect dispatch from scripts: the group counts come from an argument buffer, directly and
// through a command buffer; a null argument buffer raises.
TEST_F(ComputeBindings, IndirectDispatchesTakeTheirGroupsFromTheArgumentBuffer)
{
    ManagedShader* shader = MakeShader();
    ManagedBuffer* arguments = ManagedBuffer::Create(4, 4);
    cv::Array<int32_t>* groups = NewInts(4);
    const int32_t counts[4] = {0, 1, 1, 1};   // the groups sit at byte offset 4
    std::copy(counts, counts + 4, groups->Elements());
    arguments->SetData(groups, 4);
    using ManagedCommands = VexraEngine::Rendering::CommandBuffer;
    for (const bool throughCommands : {false, true})
    {
        ManagedBuffer* result = ManagedBuffer::Create(8, 4, kComputeBufferTypeCounter);
        cv::Array<int32_t>* zeros = NewInts(8);
        result->SetData(zeros, 4);
        shader->SetInt(cv::Str("_Offset"), throughCommands ? 50 : 10);
        shader->SetBuffer(0, cv::Str("Result"), result);
        LogCapture log;
        if (throughCommands)
        {
            ManagedCommands* commands = ManagedCommands::Create();
            commands->Internal_DispatchComputeIndirect(shader, 0, arguments, 4);
            VexraEngine::Graphics::ExecuteCommandBuffer(commands);
            commands->Release();
        }
        else
            shader->DispatchIndirect(0, arguments, 4);
        EXPECT_EQ(log.Count(), 0u);
        cv::Array<int32_t>* values = NewInts(8);
        result->GetData(values, 4);
        const int32_t base = throughCommands ? 50 : 10;
        EXPECT_EQ(Elements(values), (std::vector<int32_t>{base, base + 2, base + 4, base + 6, 0, 0, 0, 0}))
            << throughCommands;  // one group of four
        result->Release();
    }
    EXPECT_MANAGED_THROW(shader->DispatchIndirect(0, nullptr, 0), System::ArgumentNullException, "Value cannot be null.");
    ManagedCommands* commands = ManagedCommands::Create();
    EXPECT_MANAGED_THROW(commands->Internal_DispatchComputeIndirect(shader, 0, nullptr, 0), System::ArgumentNullException,
                         "Value cannot be null.");
    commands->Release();
    arguments->Release();
}

// A recorded kernel texture names the texture by its instance id (none: 0) with no target of
// the buffer's own; the stream holds the kernel and the property name id.
TEST_F(ComputeBindings, RecordedKernelTexturesNameTheTextureByItsInstanceID)
{
    ManagedShader* shader = MakeShader();
    RenderTexture* texture = Object::Produce<RenderTexture>();
    m_Made.push_back(texture->GetInstanceID());
    using ManagedCommands = VexraEngine::Rendering::CommandBuffer;
    ManagedCommands* commands = ManagedCommands::Create();
    const int32_t nameID = ShaderPropertyName::Find("_Source");
    commands->SetComputeTextureParam(shader, 0, nameID, static_cast<VexraEngine::Texture*>(Wrap(texture)));
    commands->SetComputeTextureParam(shader, 0, nameID, nullptr);
    const RenderingCommandBuffer& native = *static_cast<RenderingCommandBuffer*>(commands->m_Ptr);
    RenderingCommandReader reader(native);
    RenderingCommandView command;
    for (const int32_t expected : {texture->GetInstanceID(), 0})
    {
        ASSERT_TRUE(reader.Next(command));
        ASSERT_EQ(command.id, kRenderCommandSetComputeTextureParam);
        int32_t words[6];
        ASSERT_EQ(command.length, sizeof(words));
        std::memcpy(words, command.args, sizeof(words));
        EXPECT_EQ(words[0], static_cast<::ComputeShader*>(Scripting::NativePointerOfWrapper(shader))->GetInstanceID());
        EXPECT_EQ(words[1], 0);
        EXPECT_EQ(words[2], nameID);
        EXPECT_EQ(words[3], expected);
        EXPECT_EQ(words[5], -1);
    }
    EXPECT_FALSE(reader.Next(command));
    EXPECT_FALSE(reader.Failed());
    LogCapture log;
    VexraEngine::Graphics::ExecuteCommandBuffer(commands);   // the kernel has no such texture: nothing
    EXPECT_EQ(log.Count(), 0u);
    commands->Release();
}

// Random-write targets: an index below 0 or at the device's limit raises with its text; binding
// resets the counter unless it is kept, and the device holds a target until they are cleared.
// (The counter of a buffer reads back once a kernel used it.)
TEST_F(ComputeBindings, RandomWriteTargetsCheckTheirIndexAndResetTheCounter)
{
    const int32_t limit = GetGraphicsCaps().maxRandomWriteTargets;
    ASSERT_GT(limit, 0);
    ManagedBuffer* target = ManagedBuffer::Create(4, 4, kComputeBufferTypeCounter);
    ManagedBuffer* counts = ManagedBuffer::Create(1, 4);
    using VexraEngine::Graphics;
    EXPECT_MANAGED_THROW(Graphics::Internal_SetRandomWriteTargetBuffer(-1, target, false),
                         System::IndexOutOfRangeException, "index must be positive");
    EXPECT_MANAGED_THROW(Graphics::Internal_SetRandomWriteTargetBuffer(limit, target, false),
                         System::IndexOutOfRangeException,
                         ("index (" + std::to_string(limit) + ") must be less than the number of random write targets (" +
                          std::to_string(limit) + ")")
                             .c_str());
    EXPECT_MANAGED_THROW(Graphics::Internal_SetRandomWriteTargetBuffer(0, nullptr, false),
                         System::NullReferenceException, "GetRef");
    ManagedShader* shader = MakeShader();
    shader->SetInt(cv::Str("_Offset"), 0);
    shader->SetBuffer(0, cv::Str("Result"), target);
    for (const bool keep : {true, false})
    {
        shader->Dispatch(0, 1, 1, 1);   // the counter stands at 4 or 8
        target->SetCounterValue(5);
        Graphics::Internal_SetRandomWriteTargetBuffer(0, target, keep);
        EXPECT_TRUE(m_Device->HasActiveRandomWriteTarget()) << keep;
        ManagedBuffer::CopyCount(target, counts, 0);
        cv::Array<int32_t>* copied = NewInts(1);
        counts->GetData(copied, 4);
        EXPECT_EQ(copied->Elements()[0], keep ? 5 : 0) << keep;
        Graphics::ClearRandomWriteTargets();
        EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget()) << keep;
    }
    target->Release();
    counts->Release();
}
