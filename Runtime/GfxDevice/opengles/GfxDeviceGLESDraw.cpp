// The OpenGL ES device's programs and draws: binding a pass's GLSL program with its parameters,
// pointing the vertex attributes at the draw's streams from the vertex declaration, the indexed,
// non-indexed, instanced, indirect and procedural draws, and their statistics.
#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

namespace
{
// SetShadersThreadable compares m_ImplType with this value before its static_cast to
// GlslGpuProgramGLES; a program of another kind is handled as if no program were set.
constexpr int32_t kGlslProgramKind = 6;

// Topologies GL draws as they are (quads are turned into triangles before they reach a device).
bool IsDrawableTopology(int32_t topology)
{
    // The range test depends on the enumerators' order: a topology added between triangles and
    // points is accepted here unless it is excluded by name, as quads are.
    return topology >= kPrimitiveTriangles && topology <= kPrimitivePoints && topology != kPrimitiveQuads;
}

// An instance count of 0 stands for a plain draw and counts as one instance, so the products in
// AddDrawStats don't drop to zero.
uint32_t InstancesOf(uint32_t instanceCount) { return instanceCount != 0 ? instanceCount : 1; }
}  // namespace

// --- Programs -----------------------------------------------------------------------------------

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                         const uint8_t* const* values)
{
    // Just the vertex slot is consulted. The GL program found there carries the other stages too,
    // so entries for them in the array have no effect here.
    GpuProgram* vertex = programs != nullptr ? programs[kShaderVertex] : nullptr;
    GlesDrawState& draw = m_DrawState;
    if (vertex != nullptr && vertex->m_ImplType == kGlslProgramKind)
    {
        draw.program = static_cast<GlslGpuProgramGLES*>(vertex);
        // Without parameters from the caller, the program's own are used. The draw state keeps
        // this pointer and the values pointer rather than copies, so what they point at has to
        // stay alive while the program is bound.
        draw.parameters = parameters != nullptr && parameters[kShaderVertex] != nullptr ? parameters[kShaderVertex]
                                                                                         : &draw.program->GetParameters();
        draw.values = values != nullptr ? values[kShaderVertex] : nullptr;
        // With no values the size is 0, which sends ApplyBoundProgram down the path that makes the
        // program current without sending parameters.
        ApplyBoundProgram(draw.values, draw.values != nullptr ? draw.parameters->GetValueBufferSize() : 0);
    }
    else
    {
        // With the program null, HasDrawableProgram fails and the draws return early, so a program
        // of the wrong kind can't leave the previous one drawing.
        draw.program = nullptr;
        draw.parameters = nullptr;
        draw.values = nullptr;
    }
    // The matrix table is rebuilt in full on each bind, because its records point into the
    // parameters chosen above.
    for (int32_t slot = 0; slot < kGlesBuiltinMatrixCount; ++slot)
    {
        GlesBuiltinMatrixEntry& entry = draw.matrices[slot];
        // The entry is reset before the checks, so a slot the new program doesn't use can't keep a
        // record pointer or buffer index from the previous program.
        entry = GlesBuiltinMatrixEntry{};
        if (draw.parameters == nullptr)
            continue;
        entry.record = &draw.parameters->GetBuiltinMatrix(slot);
        // A negative index marks a matrix the program doesn't have. A used matrix whose
        // constantBuffer key is 0 lies outside any constant buffer and needs no lookup.
        entry.used = entry.record->index >= 0;
        if (!entry.used || entry.record->constantBuffer == 0)
            continue;
        // A matrix in a constant buffer: the program's block of that key, by its whole name id and
        // size in the device's set (where the program's own values for the block go).
        for (const ConstantBufferParameter& buffer : draw.parameters->GetConstantBuffers())
        {
            if (ConstantBufferKey(buffer.nameID, buffer.size) != entry.record->constantBuffer)
                continue;
            const uint32_t nameID = static_cast<uint32_t>(buffer.nameID);
            const uint32_t size = static_cast<uint32_t>(buffer.size);
            // The block is looked up first and created without data if the device has none yet, so
            // a matrix has a destination even when no values for the block have arrived.
            entry.constantBuffer = m_UniformBuffers.FindConstantBuffer(nameID, size);
            if (entry.constantBuffer < 0)
                entry.constantBuffer = m_UniformBuffers.CreateConstantBuffer(nameID, size, nullptr);
            break;
        }
    }
}

// Shared by SetShadersThreadable and SetShaderPropertiesCopied. With values, the program applies
// itself together with its parameters; with null or empty values it is just made current, along
// with its tessellation, patch and clip distance state. A program that can't draw changes nothing.
void GfxDeviceGLES::ApplyBoundProgram(const uint8_t* values, size_t size)
{
    GlslGpuProgramGLES* program = m_DrawState.program;
    if (!HasDrawableProgram())
        return;
    // The program made current, and the values that changed since it last sent them.
    if (values != nullptr && size != 0)
    {
        program->ApplyGpuProgramParameters(*this, values, values + size);
        // The stream wrote the sheets' values (zeros where no sheet has one) over built-in matrices
        // the device had sent: they all go again before the draw, as to a program new to them.
        if (program->ValuesShareBuiltinMatrices() && m_MatrixProgram == program)
            m_MatrixProgram = nullptr;
    }
    else
        ApplyProgram(m_State, program->GetProgram(), program->HasTessellation(), program->GetPatchVertices(),
                     program->GetClipDistanceMask());
}

// Builds the parameter values from the property sheet and applies them to the program already
// bound, so it has to follow SetShadersThreadable; with no program or parameters it does nothing.
// The bytes are written to draw.sheetValues, while draw.values keeps pointing at what the bind was
// given.
void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    GlesDrawState& draw = m_DrawState;
    if (draw.program == nullptr || draw.parameters == nullptr)
        return;
    WriteSheetValues(*draw.parameters, properties, draw.sheetValues);
    if (draw.sheetValues.empty())
        return;
    ApplyBoundProgram(draw.sheetValues.data(), draw.sheetValues.size());
}

// Answers for the linked program as a whole: if it is unsupported or has no GL name, no stage
// counts as active, whatever stages it was written with.
bool GfxDeviceGLES::IsShaderActive(int32_t stage) const
{
    const GlslGpuProgramGLES* program = m_DrawState.program;
    if (program == nullptr || !program->IsSupported() || program->GetProgram() == 0)
        return false;
    // One GL program holds every stage it was built with; vertex and fragment always.
    switch (stage)
    {
        case kShaderVertex:
        case kShaderFragment: return true;
        case kShaderGeometry: return program->HasGeometryStage();
        case kShaderHull:
        case kShaderDomain: return program->HasTessellation();
        default: return false;
    }
}

void GfxDeviceGLES::DestroySubProgram(SubProgram*) {}

// Clears the device's pointers to the program before the base class destroys it. Both are compared
// by address, so a stale m_MatrixProgram could match a new program allocated at the same place,
// and that program would be taken as having its matrices already.
void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    if (program == m_MatrixProgram)
        m_MatrixProgram = nullptr;
    if (program == m_DrawState.program)
    {
        // The parameters and the matrix records may point inside the program itself, as
        // SetShadersThreadable falls back to the program's own, so they have to go together with
        // it.
        m_DrawState.program = nullptr;
        m_DrawState.parameters = nullptr;
        m_DrawState.values = nullptr;
        for (GlesBuiltinMatrixEntry& entry : m_DrawState.matrices)
            entry = GlesBuiltinMatrixEntry{};
    }
    GfxThreadableDevice::DestroyGpuProgram(program);
}

void GfxDeviceGLES::UpdateConstantBuffer(int32_t id, size_t size, const void* data)
{
    // Sizes above 32 bits are refused because the casts below would cut them down to a smaller,
    // wrong size.
    if (id < 0 || data == nullptr || size == 0 || size > 0xFFFFFFFFu)
        return;
    // The size is part of the lookup: data of 128 bytes for an id that so far had a 64-byte buffer
    // doesn't overwrite that one, but goes to a buffer of its own.
    const int32_t index = m_UniformBuffers.FindConstantBuffer(static_cast<uint32_t>(id), static_cast<uint32_t>(size));
    if (index >= 0)
        m_UniformBuffers.SetConstantData(index, 0, data, static_cast<uint32_t>(size));
    else
        m_UniformBuffers.CreateConstantBuffer(static_cast<uint32_t>(id), static_cast<uint32_t>(size), data);
}

bool GfxDeviceGLES::HasDrawableProgram() const
{
    const GlslGpuProgramGLES* program = m_DrawState.program;
    return program != nullptr && program->IsSupported() && program->GetProgram() != 0;
}

uint32_t GfxDeviceGLES::DrawChannelMask(const VertexDeclaration& declaration) const
{
    // The channels the vertex stage reads; every present channel without a program.
    if (m_DrawState.program != nullptr)
        return m_DrawState.program->GetChannelMask();
    // One bit per present channel: a layout with just channels 0 and 2 gives binary 101, or 5.
    uint32_t mask = 0;
    for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
        if (declaration.layout.channels[channel].dimension != 0)
            mask |= 1u << channel;
    return mask;
}

// --- Vertex attributes --------------------------------------------------------------------------

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

// Points GL's attributes at the streams and disables the rest. Attribute numbers are the rank of a
// channel among the mask's set bits: for mask binary 1011, channels 0, 1 and 3 become attributes
// 0, 1 and 2. When the inputs match the last recorded binding, the GL calls are skipped.
void GfxDeviceGLES::SetVertexAttributes(uint32_t channelMask, const VertexDeclaration& declaration,
                                        const VertexStreamSource* streams, int32_t baseVertex, int32_t streamCount,
                                        int32_t defaultVertexCount)
{
    // The streams' GL names, resolved once a draw (buffers are replaced, never overwritten, so the
    // name and not the engine's buffer says what GL reads).
    GlesAttributeBinding& last = m_AttributeBinding;
    const int32_t maxAttributes = std::min<int32_t>(GetGraphicsCaps().gles.maxVertexAttribs, kGlMaxVertexAttribs);
    uint32_t names[kGlesAttributeBindingStreams];
    // The comparison needs the streams to fit the fixed names array. When it isn't keyed, names
    // stays unfilled, and the code below resolves each name from its stream instead.
    const bool keyed = streamCount <= kGlesAttributeBindingStreams && m_Api.IsCaching();
    if (keyed)
    {
        bool same = last.declaration == &declaration && last.channelMask == channelMask && last.baseVertex == baseVertex &&
                    last.streamCount == streamCount && last.maxAttributes == maxAttributes &&
                    last.epoch == m_Api.GetAttributeEpoch();
        // The loop runs to the end even after a mismatch, because the names it gathers are used
        // again for the attributes and for the new record.
        for (int32_t s = 0; s < streamCount; ++s)
        {
            names[s] = GetBufferName(streams[s].buffer);
            same = same && names[s] == last.names[s] && streams[s].stride == last.strides[s];
        }
        if (same)
            return;
    }
    // Cleared below when the result depends on something the record doesn't hold. A default stream
    // depends on the vertex count, which isn't compared, so such a binding must be worked out
    // again for the next draw.
    bool reusable = keyed;
    uint32_t bound = 0;
    int32_t attribute = 0;
    // Stops after the highest set bit. A mask of 0 runs no iteration, and the call after the loop
    // then disables all the attributes.
    for (int32_t channel = 0; channel < kVertexChannelCount && (1u << channel) <= channelMask; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        // The number is taken before the checks that may skip the channel, so a channel without
        // data still uses up its number and the later ones keep theirs.
        const int32_t index = attribute++;
        const ChannelInfo& info = declaration.layout.channels[channel];
        if (info.dimension == 0 || info.stream > streamCount)
            continue;
        uint32_t name = 0;
        uint32_t stride = 0;
        if (info.stream == streamCount)
        {
            // One past the given streams: a stream of default values, when the draw has a vertex count.
            reusable = false;
            if (defaultVertexCount != 0)
            {
                GfxBuffer* buffer = GetDefaultVertexBuffer(
                    channel == kVertexChannelNormal || channel == kVertexChannelTangent ? 1 : 0, defaultVertexCount);
                name = GetBufferName(buffer);
                stride = buffer != nullptr ? buffer->desc.stride : 0;
            }
        }
        else
        {
            name = keyed ? names[info.stream] : GetBufferName(streams[info.stream].buffer);
            stride = streams[info.stream].stride;
        }
        // A channel without a buffer doesn't stop the draw; it stays out of bound, and its
        // attribute is disabled after the loop.
        if (name == 0)
            continue;
        if (index >= maxAttributes)
        {
            PrintConsole("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", index,
                         maxAttributes);
            reusable = false;
            continue;
        }
        // A declaration names formats 0-4 and up to four components; anything else is not drawn.
        if (info.format > 4 || info.dimension > 4)
            continue;
        const int32_t kind = info.format == 4 ? 2 : info.format == kChannelFormatUNorm8 ? 1 : 0;
        // UNorm8 channels are passed as four components whatever the declared dimension; the other
        // formats pass their dimension as it is.
        const int32_t components = info.format == kChannelFormatUNorm8 ? 4 : info.dimension;
        // The base vertex is folded into the pointer: offset 12, base 100 and stride 32 give 12 +
        // 3200 = 3212. The product is taken in 64 bits so a large base doesn't wrap at 32.
        const uintptr_t offset = info.offset + static_cast<uintptr_t>(static_cast<int64_t>(baseVertex) * stride);
        m_Api.SetVertexAttribute(index, name, kind, components, info.format, static_cast<int32_t>(stride),
                                 reinterpret_cast<const void*>(offset));
        bound |= 1u << index;
    }
    // Attributes left enabled by an earlier draw would go on reading that draw's buffers, so those
    // not set above are switched off.
    m_Api.DisableVertexAttributesExcept(bound, 1, maxAttributes);
    if (!reusable)
    {
        // A null declaration can't equal the address of a reference, so the next call is sure to
        // miss and set everything again.
        last.declaration = nullptr;
        return;
    }
    last.declaration = &declaration;
    last.channelMask = channelMask;
    last.baseVertex = baseVertex;
    last.streamCount = streamCount;
    last.maxAttributes = maxAttributes;
    // Read again after the attribute calls above, so that a change they made to the epoch is part
    // of the record and doesn't make the next comparison fail.
    last.epoch = m_Api.GetAttributeEpoch();
    for (int32_t s = 0; s < streamCount; ++s)
    {
        last.names[s] = names[s];
        last.strides[s] = streams[s].stride;
    }
}

// --- Draws --------------------------------------------------------------------------------------

void GfxDeviceGLES::AddDrawStats(int32_t topology, uint32_t count, uint32_t vertices, uint32_t instanceCount,
                                 bool firstOfBatch)
{
    // For 30 indices of a triangle list over 20 vertices with 4 instances, this adds 1 draw call,
    // 10 * 4 = 40 primitives and 20 * 4 = 80 vertices.
    const uint32_t instances = InstancesOf(instanceCount);
    const uint32_t primitives = static_cast<uint32_t>(GetPrimitiveCount(topology, static_cast<int32_t>(count)));
    GfxDeviceStats::Frame& frame = m_Stats.frame;
    ++frame.drawCalls;
    frame.primitives += primitives * instances;
    frame.vertices += vertices * instances;
    if (firstOfBatch)
        ++frame.batches;
}

// Reports the mismatch and lets the draw go ahead. The flag in the draw state keeps the same error
// from being logged again at the next draw.
void GfxDeviceGLES::CheckGeometryTopology(int32_t topology)
{
    const GlslGpuProgramGLES* program = m_DrawState.program;
    if (program == nullptr || !program->HasGeometryStage() || program->GetGeometryInputPrimitive() == topology ||
        m_DrawState.reportedTopologyMismatch)
        return;
    m_DrawState.reportedTopologyMismatch = true;
    ErrorString("The given primitive topology does not match with the topology expected by the geometry shader");
}

// Called once the draws are issued. Buffers for which GetDataBuffer gives null, such as an absent
// index buffer, are passed over.
void GfxDeviceGLES::MarkDrawBuffersUsed(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount)
{
    if (DataBufferGLES* data = GetDataBuffer(indexBuffer))
        data->MarkUsed();
    for (int32_t i = 0; i < streamCount; ++i)
        if (DataBufferGLES* data = GetDataBuffer(streams[i].buffer))
            data->MarkUsed();
    m_UniformBuffers.MarkBuffersUsed();
}

// Draws the ranges with one program and one set of streams. A null index buffer means a
// non-indexed draw, whereas an index buffer without a GL name cancels the call, so that indexed
// ranges are never drawn as plain vertices.
void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    // A program that failed to build draws nothing (never with whatever was bound before).
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0 || streamCount < 0 || !HasDrawableProgram())
        return;
    if (streamCount > 0 && streams == nullptr)
        return;
    const uint32_t indexName = GetBufferName(indexBuffer);
    if (indexBuffer != nullptr && indexName == 0)
        return;
    const uint32_t mask = DrawChannelMask(*declaration);
    // Default streams cover every vertex a range may read, base vertex included.
    int64_t defaultVertices = 0;
    // Ranges with base 100, first 0, count 50 and base 0, first 20, count 40 end at 150 and 60, so
    // 150 vertices are needed. A negative base counts as 0, and the sum is 64-bit until it is
    // clamped below.
    for (int32_t i = 0; i < rangeCount; ++i)
        defaultVertices = std::max<int64_t>(defaultVertices, static_cast<int64_t>(std::max(ranges[i].baseVertex, 0)) +
                                                                 ranges[i].firstVertex + ranges[i].vertexCount);
    const int32_t defaultCount = static_cast<int32_t>(std::min<int64_t>(defaultVertices, 0x7FFFFFFF));
    const bool baseVertexSupported = GetGraphicsCaps().gles.hasBaseVertex;
    // With base vertex support the attributes are set once at base 0 and DrawElements receives the
    // base of each range; without it, the loop moves the pointers instead.
    if (baseVertexSupported)
        SetVertexAttributes(mask, *declaration, streams, 0, streamCount, defaultCount);
    PrepareDraw(kGlBarriersDraw);
    const bool geometryStage = m_DrawState.program->HasGeometryStage();
    int32_t previousBase = 0;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& r = ranges[i];
        // The first range has to set the attributes even when its base equals the initial 0, as
        // nothing has done so yet. Bases 0, 0, 100 lead to two calls, for the first and third
        // ranges.
        if (!baseVertexSupported && (i == 0 || r.baseVertex != previousBase))
        {
            SetVertexAttributes(mask, *declaration, streams, r.baseVertex, streamCount, defaultCount);
            previousBase = r.baseVertex;
        }
        if (!IsDrawableTopology(r.topology))
            continue;
        if (geometryStage)
            CheckGeometryTopology(r.topology);
        // Desktop GL ignores the point size a shader writes unless this capability is on, while
        // OpenGL ES has no such switch. It is turned off again right after the range.
        const bool points = r.topology == kPrimitivePoints && IsGlLevelDesktop(m_Level);
        if (points)
            m_Api.Enable(kGlCapProgramPointSize);
        const int32_t instances = static_cast<int32_t>(std::min<uint32_t>(r.instanceCount, 0x7FFFFFFF));
        if (indexBuffer != nullptr)
        {
            m_Api.BindElementBuffer(indexName);
            // Without base vertex support the base is already in the attribute pointers; passing
            // it here as well would apply it twice.
            m_Api.DrawElements(r.topology, r.firstIndexByte, static_cast<int32_t>(r.indexCount),
                               baseVertexSupported ? r.baseVertex : 0, instances);
        }
        else
            m_Api.DrawArrays(r.topology, static_cast<int32_t>(r.firstVertex), static_cast<int32_t>(r.vertexCount), instances);
        if (points)
            m_Api.Disable(kGlCapProgramPointSize);
        // Primitives are counted from the indices of an indexed range and from the vertices
        // otherwise; the vertex total uses vertexCount in both cases.
        AddDrawStats(r.topology, indexBuffer != nullptr ? r.indexCount : r.vertexCount, r.vertexCount, r.instanceCount,
                     i == 0);
    }
    MarkDrawBuffersUsed(indexBuffer, streams, streamCount);
    AfterDrawCall();
}

// Resolves an argument buffer to its GL name, leaving name at 0 on failure. It also records the
// read and the use, so callers test their other conditions first and call it when the draw is
// otherwise ready.
bool GfxDeviceGLES::FindIndirectArguments(ComputeBufferID buffer, uint32_t offset, uint32_t argumentBytes,
                                          uint32_t& name)
{
    name = 0;
    if (buffer == 0 || !GetGraphicsCaps().gles.hasDrawIndirect)
        return false;
    const ComputeBufferGLES* arguments = GetCompute().FindBuffer(buffer);
    if (arguments == nullptr || arguments->storage == nullptr || arguments->storage->GetName() == 0)
        return false;
    // GL reads the arguments from the offset on: all of them must lie inside the buffer.
    if ((offset & 3u) != 0 || static_cast<uint64_t>(offset) + argumentBytes > arguments->Size())
    {
        // In a 32-byte buffer at offset 16, 16 bytes of arguments fit exactly, while 20 would end
        // at 36 and are refused. The sum is 64-bit, so an offset near the 32-bit limit can't wrap
        // round and pass.
        ErrorString("GLES: indirect draw arguments lie outside their buffer; the draw is skipped");
        return false;
    }
    // Arguments a shader wrote are read only after a command barrier.
    m_Barriers.MarkRead(kGlBarrierCommand, arguments->writeTime);
    arguments->storage->MarkUsed();
    name = arguments->storage->GetName();
    return true;
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                        int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                                        VertexDeclaration* declaration, ComputeBufferID argumentBuffer)
{
    // The topology and the arguments' byte offset come with the first range.
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0 || streamCount < 0 || !HasDrawableProgram() ||
        !IsDrawableTopology(ranges[0].topology) || (streamCount > 0 && streams == nullptr))
        return;
    const uint32_t indexName = GetBufferName(indexBuffer);
    if (indexBuffer != nullptr && indexName == 0)
        return;
    uint32_t arguments = 0;
    const uint32_t offset = ranges[0].firstIndexByte;
    // An indexed indirect command is five 32-bit words, 20 bytes; a non-indexed one is four, 16
    // bytes.
    if (!FindIndirectArguments(argumentBuffer, offset, indexBuffer != nullptr ? 20u : 16u, arguments))
        return;
    // The vertex count lies in the argument buffer and isn't known here, so 0 is passed: channels
    // that would need a default stream get no buffer and are disabled.
    SetVertexAttributes(DrawChannelMask(*declaration), *declaration, streams, 0, streamCount, 0);
    // Has to follow FindIndirectArguments, which notes the read of shader-written arguments that
    // the indirect barrier mask is there to cover.
    PrepareDraw(kGlBarriersIndirectDraw);
    CheckGeometryTopology(ranges[0].topology);
    if (indexBuffer != nullptr)
    {
        m_Api.BindElementBuffer(indexName);
        m_Api.DrawElementsIndirect(ranges[0].topology, arguments, offset);
    }
    else
        m_Api.DrawArraysIndirect(ranges[0].topology, arguments, offset);
    MarkDrawBuffersUsed(indexBuffer, streams, streamCount);
    AfterDrawCall();
}

// Common setup of the four null geometry draws. It doesn't clear m_AttributeBinding, so
// SetVertexAttributes relies on its epoch comparison to notice that the attributes were switched
// off in between.
void GfxDeviceGLES::PrepareProceduralDraw(int32_t topology, uint32_t requiredBarriers)
{
    // Nothing is read from vertex buffers: no attribute stays pointed at an earlier draw's buffer.
    const int32_t maxAttributes = std::min<int32_t>(GetGraphicsCaps().gles.maxVertexAttribs, kGlMaxVertexAttribs);
    for (int32_t index = 0; index < maxAttributes; ++index)
        m_Api.DisableVertexAttribute(index);
    PrepareDraw(requiredBarriers);
    CheckGeometryTopology(topology);
}

void GfxDeviceGLES::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    // An instance count of 0 is let through, as in DrawBuffers; just negative counts are refused.
    if (!HasDrawableProgram() || !IsDrawableTopology(topology) || vertexCount <= 0 || instanceCount < 0)
        return;
    PrepareProceduralDraw(topology, kGlBarriersDraw);
    m_Api.DrawArrays(topology, 0, vertexCount, instanceCount);
    AfterDrawCall();
}

void GfxDeviceGLES::DrawNullGeometryIndirect(int32_t topology, ComputeBufferID buffer, uint32_t offset)
{
    uint32_t arguments = 0;
    // The argument lookup comes last in the chain, so a draw refused for its program or topology
    // leaves the buffer's tracking untouched.
    if (!HasDrawableProgram() || !IsDrawableTopology(topology) || !FindIndirectArguments(buffer, offset, 16, arguments))
        return;
    PrepareProceduralDraw(topology, kGlBarriersIndirectDraw);
    m_Api.DrawArraysIndirect(topology, arguments, offset);
    AfterDrawCall();
}

void GfxDeviceGLES::DrawIndexedNullGeometry(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount,
                                            int32_t instanceCount, int32_t firstIndex)
{
    // There is no fallback to a non-indexed draw here: without a GL name for the index buffer,
    // nothing is drawn.
    const uint32_t indexName = GetBufferName(indexBuffer);
    if (indexName == 0 || !HasDrawableProgram() || !IsDrawableTopology(topology) || indexCount <= 0 || firstIndex < 0 ||
        instanceCount < 0)
        return;
    PrepareProceduralDraw(topology, kGlBarriersDraw);
    m_Api.BindElementBuffer(indexName);
    // Indices are taken as 16-bit, so the first index becomes a byte offset by doubling: index 30
    // starts at byte 60. Widening before the multiplication keeps a large index from overflowing.
    m_Api.DrawElements(topology, static_cast<size_t>(firstIndex) * 2u, indexCount, 0, instanceCount);
    if (DataBufferGLES* data = GetDataBuffer(indexBuffer))
        data->MarkUsed();
    AfterDrawCall();
}

void GfxDeviceGLES::DrawIndexedNullGeometryIndirect(int32_t topology, GfxBuffer* indexBuffer, ComputeBufferID buffer,
                                                    uint32_t offset)
{
    const uint32_t indexName = GetBufferName(indexBuffer);
    uint32_t arguments = 0;
    if (indexName == 0 || !HasDrawableProgram() || !IsDrawableTopology(topology) ||
        !FindIndirectArguments(buffer, offset, 20, arguments))
        return;
    PrepareProceduralDraw(topology, kGlBarriersIndirectDraw);
    m_Api.BindElementBuffer(indexName);
    // The offset is a byte position in the argument buffer, not in the index buffer; GL takes the
    // first index from the arguments themselves.
    m_Api.DrawElementsIndirect(topology, arguments, offset);
    if (DataBufferGLES* data = GetDataBuffer(indexBuffer))
        data->MarkUsed();
    AfterDrawCall();
}

// --- Dynamic geometry and skinning --------------------------------------------------------------

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    // Chunks are written into the device's dynamic buffers, one buffer per chunk of a frame.
    return VEXRA_NEW(GenericDynamicVBO, m_MemLabel)(*this, kGfxBufferModeDynamic, 0, 0);
}

