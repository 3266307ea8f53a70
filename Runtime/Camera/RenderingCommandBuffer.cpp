#include "Runtime/Camera/RenderingCommandBuffer.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
constexpr uint32_t kMaxColorTargets = 8;

bool HasEightByteValues(uint32_t id)
{
    return id == kRenderCommandCopyCounterValue || id == kRenderCommandIssuePluginEvent ||
           id == kRenderCommandMarkerA || id == kRenderCommandMarkerB;
}

// Length of the fixed commands from their arguments' start; 0 for the counted ones.
uint32_t FixedLength(uint32_t id)
{
    static const uint32_t kLengths[kRenderCommandLast + 1] = {
        12, 80, 88, 88, 16, 24, 0, 24, 16, 28, 24, 24, 124, 16, 68, 32, 28,
        52, 8, 20, 68, 16, 8, 0, 0, 0, 132, 16, 8, 8, 16, 8, 8};
    return kLengths[id];
}

size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

int32_t ReadInt(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
}

RenderingCommandBuffer::RenderingCommandBuffer(MemoryLabel label, const char* name)
    : ThreadSharedObject(label), m_Stream(label), m_Name(name)
{
}

RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& other, MemoryLabel label)
    : ThreadSharedObject(label), m_Stream(other.m_Stream, label), m_RenderNodeCount(other.m_RenderNodeCount),
      m_Name(other.m_Name)
{
}

void RenderingCommandBuffer::Clear()
{
    m_Stream.clear();
    m_RenderNodeCount = 0;
}

void AppendRenderingCommand(RenderingCommandBuffer& buffer, uint32_t id, const void* args, size_t size)
{
    dynamic_array<uint8_t>& stream = buffer.GetStreamForWriting();
    const size_t at = AlignUp(stream.size(), 4);
    const size_t argsAt = HasEightByteValues(id) ? AlignUp(at + 4, 8) : at + 4;
    const size_t old = stream.size();
    stream.resize_uninitialized(argsAt + size);
    std::memset(stream.data() + old, 0, argsAt - old);
    std::memcpy(stream.data() + at, &id, sizeof(id));
    if (size != 0)
        std::memcpy(stream.data() + argsAt, args, size);
    if (id == kRenderCommandDrawRenderer || id == kRenderCommandDrawMesh || id == kRenderCommandDrawMeshInstanced ||
        id == kRenderCommandDrawMeshInstancedIndirect)
        buffer.AddRenderNodes(1);
}

RenderingCommandReader::RenderingCommandReader(const RenderingCommandBuffer& buffer) : m_Buffer(buffer) {}

bool RenderingCommandReader::Fail(const core::string& message)
{
    ErrorString(message.c_str());
    m_Failed = true;
    m_Position = m_Buffer.GetStream().size();
    return false;
}

bool RenderingCommandReader::Next(RenderingCommandView& command)
{
    const dynamic_array<uint8_t>& stream = m_Buffer.GetStream();
    const size_t size = stream.size();
    if (m_Failed || m_Position >= size)
        return false;
    const size_t at = AlignUp(m_Position, 4);
    if (at + 4 > size)
        return Fail(Format("RenderingCommandBuffer: a command id runs past the end of the stream at byte %zu in %s",
                           at, m_Buffer.GetName()));
    uint32_t id;
    std::memcpy(&id, stream.data() + at, sizeof(id));
    if (id > kRenderCommandLast)
        return Fail(Format("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s",
                           static_cast<int32_t>(id), m_PreviousID, m_Buffer.GetName()));
    const size_t argsAt = HasEightByteValues(id) ? AlignUp(at + 4, 8) : at + 4;
    const uint8_t* args = stream.data() + argsAt;
    const size_t available = argsAt <= size ? size - argsAt : 0;

    // The counted commands: the count lies in the fixed head, checked first.
    uint64_t length = FixedLength(id);
    size_t head = length;
    if (id == kRenderCommandSetComputeValueParam)
        head = 12;
    else if (id == kRenderCommandSetGlobalFloatArray || id == kRenderCommandSetGlobalVectorArray ||
             id == kRenderCommandSetGlobalMatrixArray)
        head = 8;
    if (head > available)
        return Fail(Format("RenderingCommandBuffer: command %u at byte %zu runs past the end of the stream in %s", id,
                           at, m_Buffer.GetName()));
    if (id == kRenderCommandSetComputeValueParam)
        length = 12 + static_cast<uint64_t>(static_cast<uint32_t>(ReadInt(args + 8)));
    else if (head == 8 && length == 0)
    {
        const int32_t count = ReadInt(args + 4);
        if (count < 0)
            return Fail(Format("RenderingCommandBuffer: command %u at byte %zu has a negative count %d in %s", id, at,
                               count, m_Buffer.GetName()));
        const uint64_t element = id == kRenderCommandSetGlobalFloatArray ? 4 : (id == kRenderCommandSetGlobalVectorArray ? 16 : 64);
        length = 8 + element * static_cast<uint64_t>(count);
    }
    if (length > available)
        return Fail(Format("RenderingCommandBuffer: command %u at byte %zu runs past the end of the stream in %s", id,
                           at, m_Buffer.GetName()));

    if (id == kRenderCommandSetRenderTargetMulti)
    {
        const uint32_t colors = static_cast<uint32_t>(ReadInt(args));
        if (colors > kMaxColorTargets)
            return Fail(Format("RenderingCommandBuffer: SetRenderTarget with %d colour targets (at most 8) in %s",
                               ReadInt(args), m_Buffer.GetName()));
    }
    if (id == kRenderCommandSetGlobalVector || id == kRenderCommandSetGlobalMatrix)
    {
        FastPropertyName property;
        property.index = ReadInt(args);
        const bool vector = id == kRenderCommandSetGlobalVector;
        if ((vector && property.IsBuiltinVector() && property.BuiltinIndex() >= kShaderVecCount) ||
            (!vector && property.IsBuiltinMatrix() && property.BuiltinIndex() >= kShaderMatCount))
            return Fail(Format("RenderingCommandBuffer: built-in %s index %d out of range in %s",
                               vector ? "vector" : "matrix", property.BuiltinIndex(), m_Buffer.GetName()));
    }

    command.id = id;
    command.args = args;
    command.length = static_cast<uint32_t>(length);
    command.offset = static_cast<uint32_t>(at);
    m_Position = argsAt + length;
    m_PreviousID = static_cast<int32_t>(id);
    return true;
}

CommandBufferEventLists::CommandBufferEventLists(int32_t eventCount, MemoryLabel label)
    : m_EventCount(eventCount), m_Label(label)
{
    VEXRA_ASSERT(eventCount >= 0 && eventCount <= kMaxEvents);
    for (int32_t e = 0; e < kMaxEvents; ++e)
    {
        m_Buffers[e] = dynamic_array<RenderingCommandBuffer*>(label);
        m_Masks[e] = dynamic_array<uint32_t>(label);
    }
}

CommandBufferEventLists::CommandBufferEventLists(CommandBufferEventLists& source)
    : CommandBufferEventLists(source.m_EventCount, source.m_Label)
{
    for (int32_t e = 0; e < m_EventCount; ++e)
    {
        for (size_t i = 0; i < source.m_Buffers[e].size(); ++i)
        {
            RenderingCommandBuffer*& theirs = source.m_Buffers[e][i];
            m_Buffers[e].push_back(theirs);
            m_Masks[e].push_back(source.m_Masks[e][i]);
            if (theirs != nullptr)
                theirs = VEXRA_NEW(RenderingCommandBuffer, m_Label)(*theirs, m_Label);
        }
    }
}

CommandBufferEventLists::~CommandBufferEventLists()
{
    ClearAll();
}

void CommandBufferEventLists::AddBuffer(int32_t event, RenderingCommandBuffer* buffer, uint32_t mask)
{
    VEXRA_ASSERT(event >= 0 && event < m_EventCount);
    if (buffer != nullptr)
        buffer->Retain();
    m_Buffers[event].push_back(buffer);
    m_Masks[event].push_back(mask);
}

void CommandBufferEventLists::ClearEvent(int32_t event)
{
    VEXRA_ASSERT(event >= 0 && event < m_EventCount);
    for (RenderingCommandBuffer* buffer : m_Buffers[event])
        if (buffer != nullptr)
            buffer->Release();
    m_Buffers[event].clear_dealloc();
    m_Masks[event].clear_dealloc();
}

void CommandBufferEventLists::ClearAll()
{
    for (int32_t e = 0; e < m_EventCount; ++e)
        ClearEvent(e);
}

int32_t CommandBufferEventLists::CountBuffers() const
{
    int32_t count = 0;
    for (int32_t e = 0; e < m_EventCount; ++e)
        count += static_cast<int32_t>(m_Buffers[e].size());
    return count;
}

namespace
{
template <class T>
T ReadValue(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// A global vector or matrix: built-in names into the device's tables (the reader checked the
// index against their size), other names into the context's global sheet.
template <class Value>
void SetGlobalValue(const RenderingCommandView& c, GfxDevice& device, PassApplyContext& context)
{
    FastPropertyName name;
    name.index = ReadInt(c.args);
    const Value value = ReadValue<Value>(c.args + 4);
    constexpr bool kVector = std::is_same_v<Value, Vector4f>;
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    if (kVector ? name.IsBuiltinVector() : name.IsBuiltinMatrix())
    {
        if constexpr (kVector)
            builtins.SetVector(name.BuiltinIndex(), value);
        else
            builtins.SetMatrix(name.BuiltinIndex(), value);
    }
    else if (context.m_GlobalProperties != nullptr && ShaderPropertyName::IsSheetNameID(name.index))
    {
        if constexpr (kVector)
            context.m_GlobalProperties->SetVector(name.index, value);
        else
            context.m_GlobalProperties->SetMatrix(name.index, value);
    }
}

void RunCommand(const RenderingCommandView& c, GfxDevice& device, PassApplyContext& context)
{
    switch (c.id)
    {
        case kRenderCommandSetGlobalFloat:
        {
            const int32_t id = ReadInt(c.args);
            if (context.m_GlobalProperties != nullptr && ShaderPropertyName::IsSheetNameID(id))
                context.m_GlobalProperties->SetFloat(id, ReadValue<float>(c.args + 4));
            break;
        }
        case kRenderCommandSetGlobalVector:
            SetGlobalValue<Vector4f>(c, device, context);
            break;
        case kRenderCommandSetGlobalMatrix:
            SetGlobalValue<Matrix4x4f>(c, device, context);
            break;
        case kRenderCommandSetViewProjectionMatrices:
            if (c.args[128] != 0)
                device.SetProjectionMatrix(ReadValue<Matrix4x4f>(c.args));
            if (c.args[129] != 0)
                device.SetViewMatrix(ReadValue<Matrix4x4f>(c.args + 64));
            break;
        case kRenderCommandSetGlobalDepthBias:
            device.SetGlobalDepthBias(ReadValue<float>(c.args), ReadValue<float>(c.args + 4));
            break;
        default:
            break;
    }
}
}

bool ExecuteRenderingCommandBuffer(const RenderingCommandBuffer& buffer, GfxDevice& device, PassApplyContext& context,
                                   bool keepState)
{
    float bias = 0.0f;
    float slopeBias = 0.0f;
    device.GetGlobalDepthBias(bias, slopeBias);
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();

    RenderingCommandReader reader(buffer);
    RenderingCommandView command;
    while (reader.Next(command))
        RunCommand(command, device, context);

    if (!keepState)
    {
        device.SetGlobalDepthBias(bias, slopeBias);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    return !reader.Failed();
}
