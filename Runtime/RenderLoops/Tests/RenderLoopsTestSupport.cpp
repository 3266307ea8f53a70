/*
 * Fixture code that runs render loops against a recording device and logs what they draw. SetUp
 * installs the device and creates an empty queue, AddNode fills that queue with nodes whose
 * callbacks append to one static log, and TakeDraws drains the log. The log is static because the
 * callbacks are plain functions with no access to the fixture, so it is cleared at both ends of
 * each test.
 */
#include "Runtime/RenderLoops/Tests/RenderLoopsTestSupport.h"

#include <cstring>

#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Reads the current device at the moment of the call, so a record keeps the value in force for
// that draw even if it changes later.
Vector4f CurrentLightmapST()
{
    return GetGfxDevice().GetBuiltinParamValues().vectors[FindBuiltinVectorSlot("vexra_LightmapST")];
}

void RecordOneDraw(RenderNodeQueue&, uint32_t nodeIndex, uint32_t, uint32_t)
{
    RenderLoopsTest::Draws().push_back({"one " + std::to_string(nodeIndex), CurrentLightmapST()});
}

void RecordBatchDraw(RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t, uint32_t)
{
    std::string text = "batch";
    for (int32_t i = 0; i < batch.count; ++i)
        text += " " + std::to_string(batch.nodeIndices[i]);
    RenderLoopsTest::Draws().push_back({text, CurrentLightmapST()});
}
}  // namespace

void AddColorClearBuffer(CommandBufferEventLists& lists, int32_t event, uint32_t mask, float red)
{
    RenderingCommandBuffer* buffer = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Test)(MemLabel::Test, "Light");
    // Colour, the colour flag, depth 1, stencil 0.
    const float color[4] = {red, 0.0f, 0.0f, 1.0f};
    // Colour fills bytes 0 to 15, flags start at 16, depth at 20 and stencil at 24, giving 28.
    // Stencil is not copied in; it stays zero from this initialiser.
    uint8_t args[28] = {};
    const uint32_t flags = 1;
    const float depth = 1.0f;
    std::memcpy(args, color, sizeof(color));
    std::memcpy(args + 16, &flags, 4);
    std::memcpy(args + 20, &depth, 4);
    AppendRenderingCommand(*buffer, kRenderCommandClearRenderTarget, args, sizeof(args));
    lists.AddBuffer(event, buffer, mask);
    buffer->Release();
}

std::vector<RenderLoopsTest::DrawRecord>& RenderLoopsTest::Draws()
{
    static std::vector<DrawRecord> s_Draws;
    return s_Draws;
}

void RenderLoopsTest::SetUp()
{
    if (!FastPropertyNamesInitialized())
        InitializeFastPropertyNames();
    // A zero id marks the tags as not yet set up. Names and tags outlive a single test, so later
    // tests skip both steps.
    if (kShaderTagLightMode.id == 0)
        InitializeShaderTags();
    // Copied before the device is created, so TearDown can undo changes made by the device or the
    // test.
    m_SavedCaps = GetGraphicsCaps();
    m_Device = VEXRA_NEW(SpyGfxDevice, MemLabel::GfxDevice)(kGfxRendererOpenGLES3x);
    SetGfxDevice(m_Device);
    m_Queue = VEXRA_NEW(RenderNodeQueue, MemLabel::Renderer)(MemLabel::Renderer);
    Draws().clear();
}

void RenderLoopsTest::TearDown()
{
    VEXRA_DELETE(m_Queue, MemLabel::Renderer);
    // Uninstalled before it is deleted, so the current device never points at freed memory.
    SetGfxDevice(nullptr);
    VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
    GetGraphicsCaps() = m_SavedCaps;
    Draws().clear();
}

RenderNode& RenderLoopsTest::AddNode(uint32_t batchFlags)
{
    RenderNode& node = m_Queue->AppendNode();
    node.drawOne = &RecordOneDraw;
    node.drawBatch = &RecordBatchDraw;
    node.batchFlags = batchFlags;
    return node;
}

// Returns only the texts and empties the log, so a test that needs the lightmap values must read
// Draws() first. A second call returns just the draws made since.
std::vector<std::string> RenderLoopsTest::TakeDraws()
{
    std::vector<std::string> texts;
    for (const DrawRecord& record : Draws())
        texts.push_back(record.text);
    Draws().clear();
    return texts;
}
