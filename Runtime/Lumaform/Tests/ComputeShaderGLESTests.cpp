// Compute shaders and compute buffers on the OpenGL ES device on Mesa (surfaceless, a device of
// ES 3.1 level or above): the variant of the highest lower level runs, the shader builder's asset
// runs as read, a kernel writes a compute
// buffer read back through GetData, its counter copies into another buffer, values stay inside
// their constant buffer, and transfers past a buffer's size are cut or refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Lumaform/ComputeBuffer.h"
#include "Runtime/Lumaform/ComputeShader.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// Every invocation takes a slot through the buffer's counter and writes _Base + _Step x its index
// + _Other + _Tail at its index. Whichever of the two buffers comes first in the constant-buffer
// block, the other follows it there.
const char* const kFillKernel =
    "#version 310 es\n"
    "layout(local_size_x = 8) in;\n"
    "layout(std140) uniform Params { uint _Base; uint _Step; };\n"
    "layout(std140) uniform Extra { uint _Other; uint _Tail; };\n"
    "layout(std430, binding = 0) buffer Filled { uint values[]; };\n"
    "layout(binding = 0, offset = 0) uniform atomic_uint Filled_counter;\n"
    "void main() {\n"
    "    atomicCounterIncrement(Filled_counter);\n"
    "    values[gl_GlobalInvocationID.x] = _Base + _Step * gl_GlobalInvocationID.x + _Other + _Tail;\n"
    "}\n";
// The same kernel that does not compile: the level-2 variant must not be chosen.
const char* const kBrokenKernel = "#version 310 es\nnot a kernel\n";

class ComputeShaderGles : public GlesDevice
{
protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterClass(*GetTypeRegistry(), ComputeShader::MakeRegistration(72));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        InstallGfxDeviceGLESFactory();
        ASSERT_NE(&MakeDevice(), nullptr);
        SetGfxDevice(m_Device);
        if (!GetGraphicsCaps().supportsComputeShaders || GetGraphicsCaps().gles.level < 3)
            GTEST_SKIP() << "the context has no compute shaders";
        m_Shader = Object::Produce<ComputeShader>();
        const int32_t renderer = m_Device->GetRendererType();
        m_Shader->AddKernel(renderer, 2, "Fill", kBrokenKernel);
        m_Shader->AddKernel(renderer, 3, "Fill", kFillKernel);
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            if (m_Shader != nullptr)
                Object::Delete(m_Shader);
            SetGfxDevice(nullptr);
            Object::CleanupObjectModel();
            TypeRegistryCleanup();
        }
        GlesDevice::TearDown();
    }
    std::vector<uint32_t> Read(const ComputeBuffer& buffer, size_t words)
    {
        std::vector<uint32_t> out(words, 0xDEADBEEFu);
        buffer.GetData(out.data(), words * 4);
        return out;
    }
    void SetUint(const char* name, uint32_t value) { m_Shader->SetValueParam(ShaderPropertyName::Find(name), 4, &value); }

    ComputeShader* m_Shader = nullptr;
};
}  // namespace

// The level-3 kernel runs on the higher-level device; it fills the buffer, GetData returns the
// values, and the buffer's counter (32 invocations) copies into another buffer.
TEST_F(ComputeShaderGles, AKernelWritesABufferAndItsCounterCopies)
{
    const int32_t fill = m_Shader->FindKernel("Fill");
    ASSERT_EQ(fill, 0);
    EXPECT_EQ(m_Shader->GetActiveVariant(23, 0).level, 3);
    uint32_t group[3] = {};
    ASSERT_TRUE(m_Shader->GetKernelThreadGroupSizes(fill, group));
    EXPECT_EQ(group[0], 8u);

    ComputeBuffer filled(32, 4, kComputeBufferTypeCounter);
    ComputeBuffer tally(2, 4, 0);
    const uint32_t zeros[2] = {0, 0};
    tally.SetData(zeros, sizeof(zeros));
    filled.SetCounterValue(0);
    SetUint("_Base", 10);
    SetUint("_Other", 1000);
    // 16 bytes for a 4-byte value at byte 4 of its 16-byte buffer (a scalar counts 16 bytes): only
    // 12 land, in its own buffer, and the head of the buffer after it keeps its value.
    const uint32_t step[4] = {3, 7, 7, 7};
    const uint32_t tail[4] = {0, 7, 7, 7};
    EXPECT_TRUE(m_Shader->SetValueParam(ShaderPropertyName::Find("_Step"), sizeof(step), step));
    EXPECT_TRUE(m_Shader->SetValueParam(ShaderPropertyName::Find("_Tail"), sizeof(tail), tail));
    EXPECT_TRUE(m_Shader->SetBufferParam(fill, ShaderPropertyName::Find("Filled"), filled.GetBufferHandle()));
    LogCapture log;
    ASSERT_TRUE(m_Shader->Dispatch(fill, 4, 1, 1));
    EXPECT_EQ(log.Count(), 0u);

    const std::vector<uint32_t> values = Read(filled, 32);
    for (uint32_t i = 0; i < 32; ++i)
        ASSERT_EQ(values[i], 10 + 3 * i + 1000) << i;
    ComputeBuffer::CopyCount(&filled, &tally, 4);
    EXPECT_EQ(Read(tally, 2), (std::vector<uint32_t>{0, 32}));
}

// Transfers are bounded by the buffer: data in whole elements up to its size, counter copies as
// 4 aligned bytes inside it; a plain buffer has no counter to copy.
TEST_F(ComputeShaderGles, TransfersStayInsideTheBuffers)
{
    ComputeBuffer buffer(4, 4, 0);
    const uint32_t many[25] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t zeros[4] = {};
    buffer.SetData(zeros, sizeof(zeros));
    buffer.SetData(many, 10);  // two whole elements
    EXPECT_EQ(Read(buffer, 4), (std::vector<uint32_t>{1, 2, 0, 0}));
    buffer.SetData(many, sizeof(many));  // cut to the buffer's 16 bytes
    std::vector<uint32_t> out(8, 0xDEADBEEFu);
    buffer.GetData(out.data(), out.size() * 4);  // reads only 16 bytes
    EXPECT_EQ(out, (std::vector<uint32_t>{1, 2, 3, 4, 0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu}));

    ComputeBuffer counter(4, 4, kComputeBufferTypeAppend);
    counter.SetCounterValue(9);
    struct Case
    {
        uint32_t offset;
        bool refused;
    };
    for (const Case& c : {Case{2, true}, Case{16, true}, Case{0xFFFFFFFCu, true}, Case{12, false}})
    {
        LogCapture log;
        ComputeBuffer::CopyCount(&counter, &buffer, c.offset);
        EXPECT_EQ(log.Count(), c.refused ? 1u : 0u) << c.offset;
    }
    LogCapture log;
    ComputeBuffer::CopyCount(&buffer, &counter, 0);  // no counter: nothing
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(Read(buffer, 4)[0], 1u);
}

// Dispatch refusals: a kernel out of range, and a kernel whose program did not build.
TEST_F(ComputeShaderGles, BadKernelsAreRefusedWithTheirMessages)
{
    ComputeShader* broken = Object::Produce<ComputeShader>();
    broken->AddKernel(m_Device->GetRendererType(), 3, "Broken", kBrokenKernel);
    struct Case
    {
        ComputeShader* shader;
        int32_t kernel;
        const char* message;
    };
    {
        LogCapture compile;  // the compile error of the broken program
        broken->GetKernelCount();
    }
    for (const Case& c : {Case{m_Shader, 1, "Kernel index (1) out of range"},
                          Case{broken, 0, "Kernel at index (0) is invalid"}})
    {
        LogCapture log;
        EXPECT_FALSE(c.shader->Dispatch(c.kernel, 1, 1, 1));
        ASSERT_EQ(log.Count(), 1u) << c.message;
        EXPECT_EQ(log.Messages()[0].message, c.message);
    }
    Object::Delete(broken);
}

// The shader builder's fixture asset, read as stored: its Fill kernel writes _Base + index, its
// Add kernel (another constant buffer, still dirty after the first dispatch) adds _Step.
TEST_F(ComputeShaderGles, TheBuiltAssetRunsItsKernels)
{
    std::ifstream file(std::string(VEXRA_BUILT_SHADERS_DIR) + "/FixtureCompute.bin", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    ComputeShader* built = Object::Produce<ComputeShader>();
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::Shader);
    reader.InitRead(cacher, 0, bytes.size());
    built->VirtualTransfer(reader);
    EXPECT_EQ(reader.EndReading(), bytes.size());
    built->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_STREQ(built->GetName(), "Hidden/FixtureCompute");

    const int32_t fill = built->FindKernel("Fill");
    const int32_t add = built->FindKernel("Add");
    ASSERT_EQ(fill, 0);
    ASSERT_EQ(add, 1);
    ComputeBuffer values(8, 4, kComputeBufferTypeCounter);
    values.SetCounterValue(0);
    const int32_t base = 20, step = 5;
    built->SetValueParam(ShaderPropertyName::Find("_Base"), 4, &base);
    built->SetValueParam(ShaderPropertyName::Find("_Step"), 4, &step);
    const int32_t valuesID = ShaderPropertyName::Find("Values");
    EXPECT_TRUE(built->SetBufferParam(fill, valuesID, values.GetBufferHandle()));
    EXPECT_TRUE(built->SetBufferParam(add, valuesID, values.GetBufferHandle()));
    LogCapture log;
    ASSERT_TRUE(built->Dispatch(fill, 2, 1, 1));
    ASSERT_TRUE(built->Dispatch(add, 2, 1, 1));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(Read(values, 8), (std::vector<uint32_t>{25, 26, 27, 28, 29, 30, 31, 32}));
    Object::Delete(built);
}
