// The Metal device's buffers, compute buffers, compute programs, dispatches and random-write
// targets.
#include <algorithm>
#include <cstring>

#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"

using namespace metal;

namespace
{
// The thread-group size follows the source in a compute blob.
constexpr size_t kComputeTrailer = 12;
}  // namespace

// --- Vertex and index buffers ------------------------------------------------------------------

GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t)
{
    auto* buffer = VEXRA_NEW(BufferMetal, MemLabel::GfxDevice)(m_Device, &m_Deferred, desc, initialData, false, false);
    // Pairs with RemoveBufferFromList in DeleteBuffer, so a buffer made here has to be destroyed
    // there to leave the device's list again.
    AddBufferToList(buffer);
    return buffer;
}

// Replaces the buffer's contents from data, which must hold at least the smaller of the described
// and the allocated size. With a described size of 100 in an allocation of 256, 100 bytes are
// read. Null for either pointer leaves the buffer as it was.
void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    auto* metal = static_cast<BufferMetal*>(buffer);
    if (metal == nullptr || data == nullptr)
        return;
    if (void* target = metal->BeginWrite(0, 0))
        std::memcpy(target, data, std::min<size_t>(metal->desc.size, metal->allocation.size));
    metal->EndWrite();
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    auto* metal = static_cast<BufferMetal*>(buffer);
    // The caller's values are size_t while BeginWrite takes 32 bits. Without this test an offset
    // of 4294967312 would be cut down to 16, and the caller would write near the start of the
    // buffer.
    if (metal == nullptr || offset > UINT32_MAX || size > UINT32_MAX)
        return nullptr;
    return metal->BeginWrite(static_cast<uint32_t>(offset), static_cast<uint32_t>(size));
}

// Closes a write opened with BeginBufferWrite. The byte count handed in is ignored, since EndWrite
// takes no arguments.
void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->EndWrite();
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The buffer leaves the list before it is deleted, while the pointer still names a live
    // object.
    RemoveBufferFromList(buffer);
    auto* metal = static_cast<BufferMetal*>(buffer);
    VEXRA_DELETE(metal, MemLabel::GfxDevice);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->SetName(name);
}

void* GfxDeviceMetal::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    auto* metal = static_cast<BufferMetal*>(buffer);
    // Handing out the native buffer counts as a use, because the caller may encode commands with
    // it that this device does not see.
    metal->MarkUsed();
    return metal->GetBuffer();
}

void* GfxDeviceMetal::GetNativeIndexBufferPointer(GfxBuffer* buffer) { return GetNativeVertexBufferPointer(buffer); }

// --- Compute buffers ---------------------------------------------------------------------------

ComputeBufferMetal* GfxDeviceMetal::FindComputeBuffer(ComputeBufferID buffer) const
{
    // An unknown ID gives null rather than an error, and a lookup does not add an entry to the
    // map. Callers have to test the result.
    auto it = m_ComputeBuffers.find(buffer);
    return it != m_ComputeBuffers.end() ? it->second : nullptr;
}

void GfxDeviceMetal::CreateComputeBufferFromData(ComputeBufferID buffer, int32_t count, int32_t stride, uint32_t flags)
{
    // The product is taken in 64 bits: 65536 elements of 65536 bytes make 4294967296, which the
    // next test refuses, where a 32-bit product would wrap to 0. A zero or negative count or
    // stride also ends up as size 0.
    const uint64_t size = count > 0 && stride > 0 ? static_cast<uint64_t>(count) * static_cast<uint64_t>(stride) : 0;
    // The limit leaves room for the kDataOffset bytes in front of the data, so that offset plus
    // size still fits in 32 bits. ID 0 is refused because the random-write slots use 0 for "no
    // buffer".
    if (size == 0 || size > UINT32_MAX - ComputeBufferMetal::kDataOffset || buffer == 0)
    {
        ErrorString("Metal: refused a compute buffer of no or too large a size");
        return;
    }
    // A buffer already stored under this ID is destroyed first. Otherwise the assignment below
    // would overwrite the map's pointer and the old object would be lost.
    DestroyComputeBuffer(buffer);
    m_ComputeBuffers[buffer] = VEXRA_NEW(ComputeBufferMetal, MemLabel::GfxDevice)(
        m_Device, &m_Deferred, buffer, static_cast<uint32_t>(size), (flags & 6u) != 0);
}

void GfxDeviceMetal::DestroyComputeBuffer(ComputeBufferID buffer)
{
    auto it = m_ComputeBuffers.find(buffer);
    if (it == m_ComputeBuffers.end())
        return;
    // Slots hold IDs, not pointers. If they were left alone, a later buffer created under the same
    // ID would be bound as a random-write target without having been set as one.
    for (ComputeBufferID& target : m_RandomWriteBuffers)
        if (target == buffer)
            target = 0;
    // The object is deleted through the iterator, so the map entry may only be erased afterwards.
    VEXRA_DELETE(it->second, MemLabel::GfxDevice);
    m_ComputeBuffers.erase(it);
}

// Blocks until the GPU has finished the command buffer that last wrote this buffer, then gives
// that command buffer up. The writer is a reference to the buffer's own dataWriter or
// counterWriter, so the two can be waited for separately. A null writer means there is nothing to
// wait for.
void GfxDeviceMetal::WaitForGpuWrite(ComputeBufferMetal& buffer, mtl::MTLCommandBuffer*& writer)
{
    if (writer == nullptr)
        return;
    // Command buffer statuses are ordered, and anything below Committed has not been sent yet.
    // Waiting for such a command buffer would never end. The render pass is closed before
    // submission because a command buffer cannot be committed with an open encoder, and a fresh
    // one is set up for the work that follows.
    if (writer->status() < mtl::MTLCommandBufferStatusCommitted)
    {
        // The writer is the current command buffer: send it to the GPU first.
        EndRenderPass();
        buffer.gpuWritten = false;
        SubmitCommandBuffer(false);
        EnsureCommandBuffer();
    }
    if (writer->status() != mtl::MTLCommandBufferStatusCompleted)
        writer->waitUntilCompleted();
    // Every GPU write is recorded with its command buffer: once the writer has completed, the
    // data is there (no further submission of the current command buffer is needed).
    buffer.gpuWritten = false;
    mtl::MTLRelease(writer);
}

void GfxDeviceMetal::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    ComputeBufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || data == nullptr || size == 0)
        return;
    // Too large a write is refused as a whole, whereas GetComputeBufferData shortens too large a
    // read.
    if (size > buffer->DataSize())
    {
        ErrorString("Metal: SetComputeBufferData was given more bytes than the buffer holds");
        return;
    }
    // Both writers are waited for, so the CPU does not write into the buffer while earlier GPU
    // work may still be changing it.
    WaitForGpuWrite(*buffer, buffer->dataWriter);
    WaitForGpuWrite(*buffer, buffer->counterWriter);
    // The data begins kDataOffset bytes into the buffer, so the counter at its start keeps its
    // value.
    if (void* target = buffer->BeginWrite(ComputeBufferMetal::kDataOffset, static_cast<uint32_t>(size)))
        std::memcpy(target, data, size);
    buffer->EndWrite();
}

void GfxDeviceMetal::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    ComputeBufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || destination == nullptr || size == 0)
        return;
    if (size > buffer->DataSize())
    {
        ErrorString("Metal: GetComputeBufferData was asked for more bytes than the buffer holds");
        size = buffer->DataSize();
    }
    // A read of the data depends on the data writer alone; a pending write of the counter does not
    // hold it up.
    WaitForGpuWrite(*buffer, buffer->dataWriter);
    std::memcpy(destination, buffer->GetCPU() + ComputeBufferMetal::kDataOffset, size);
}

// Sets the counter from a CPU value, in spite of the name: the four bytes at the start of the
// buffer are overwritten, once the GPU is done with them. Buffers without a counter are passed
// over.
void GfxDeviceMetal::CopyComputeBufferCount(ComputeBufferID id, int32_t value)
{
    ComputeBufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr || !buffer->hasCounter)
        return;
    WaitForGpuWrite(*buffer, buffer->counterWriter);
    if (void* target = buffer->BeginWrite(0, 4))
        std::memcpy(target, &value, 4);
    buffer->EndWrite();
}

// Copies the source's four-byte counter into the destination's data at a byte offset. The copy is
// encoded for the GPU, so it takes its place among the other commands and the CPU does not wait
// for the counter's value.
void GfxDeviceMetal::CopyComputeBuffer(ComputeBufferID sourceID, int32_t destinationID, int32_t offset)
{
    ComputeBufferMetal* source = FindComputeBuffer(sourceID);
    ComputeBufferMetal* destination = FindComputeBuffer(static_cast<ComputeBufferID>(destinationID));
    if (source == nullptr || destination == nullptr)
        return;
    // The negative test has to come first, as the cast would turn -4 into a huge number. With 16
    // bytes of data, offset 12 ends exactly at 16 and passes, while 13 is refused.
    if (offset < 0 || static_cast<uint64_t>(offset) + 4 > destination->DataSize())
    {
        ErrorString("Metal: a counter copy lies past the end of its destination buffer");
        return;
    }
    if (!BeginOutsidePass())
        return;
    mtl::MTLBlitCommandEncoder* blit = m_CommandBuffer->blitCommandEncoder();
    blit->copyFromBuffer(source->GetBuffer(), source->GetOffset(), destination->GetBuffer(),
                         destination->GetOffset() + ComputeBufferMetal::kDataOffset + static_cast<uint32_t>(offset), 4);
    blit->endEncoding();
    source->MarkUsed();
    destination->MarkUsed();
    // Recording the write is what makes a later SetComputeBufferData or GetComputeBufferData on
    // the destination wait for this command buffer.
    destination->RecordGpuWrite(m_CommandBuffer);
}

void* GfxDeviceMetal::GetNativeComputeBufferPointer(ComputeBufferID id)
{
    ComputeBufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr)
        return nullptr;
    buffer->MarkUsed();
    return buffer->GetBuffer();
}

// --- Random-write targets ----------------------------------------------------------------------

void GfxDeviceMetal::SetRandomWriteTarget(int32_t index, TextureID texture, ComputeBufferID buffer)
{
    if (index < 0 || index > 7)
    {
        ErrorString("Random write target index out of bounds");
        return;
    }
    // The highest index bounds the loop in BindRandomWriteTargets. It can only grow here, even
    // when a slot is set back to 0; ClearRandomWriteTargets is what resets it.
    m_RandomWriteHighest = std::max(m_RandomWriteHighest, index);
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = buffer;
}

// The other kind of target is passed as 0, so a slot holds a texture or a buffer but not both.
void GfxDeviceMetal::SetRandomWriteTargetTexture(int32_t index, TextureID texture) { SetRandomWriteTarget(index, texture, 0); }

void GfxDeviceMetal::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer) { SetRandomWriteTarget(index, 0, buffer); }

void GfxDeviceMetal::ClearRandomWriteTargets()
{
    std::fill(std::begin(m_RandomWriteTextures), std::end(m_RandomWriteTextures), 0);
    std::fill(std::begin(m_RandomWriteBuffers), std::end(m_RandomWriteBuffers), 0);
    // With -1 the loop in BindRandomWriteTargets, which runs from 0 up to and including this
    // index, does not run at all.
    m_RandomWriteHighest = -1;
}

// --- Compute programs and dispatch -------------------------------------------------------------

ComputeProgramHandle GfxDeviceMetal::CreateComputeProgram(const uint8_t* source, size_t size)
{
    if (!GetGraphicsCaps().supportsComputeShaders)
        return ComputeProgramHandle{};
    if (source == nullptr || size < kComputeTrailer)
    {
        ErrorString("Metal: refused a compute blob shorter than its thread-group size");
        return ComputeProgramHandle{};
    }
    // The blob is shader source followed by three 32-bit thread counts: a blob of 1012 bytes has
    // 1000 bytes of source. The counts are copied out with memcpy because they need not be aligned
    // after text of arbitrary length.
    const size_t length = size - kComputeTrailer;
    uint32_t threads[3];
    std::memcpy(threads, source + length, sizeof(threads));
    mtl::MTLLibrary* library = NewLibraryFromSource(*m_Device, reinterpret_cast<const char*>(source), length, true);
    if (library == nullptr)
    {
        PrintConsole("Metal: Failed to create compute library\n");
        return ComputeProgramHandle{};
    }
    mtl::MTLFunction* function = library->newFunctionWithName("computeMain");
    // The library is needed only to get the function, so it is released here whether or not the
    // entry point was found.
    library->release();
    if (function == nullptr)
    {
        PrintConsole("Metal: Failed to get shader entry point\n");
        return ComputeProgramHandle{};
    }
    mtl::MTLComputePipelineState* pipeline = CreateComputePipelineState(function);
    if (pipeline == nullptr)
    {
        function->release();
        return ComputeProgramHandle{};
    }
    // The product is the number of threads in one group, for example 8 * 8 * 1 = 64. A group with
    // a zero dimension is refused along with one above the pipeline's limit.
    const uint64_t total = static_cast<uint64_t>(threads[0]) * threads[1] * threads[2];
    if (total == 0 || total > pipeline->maxTotalThreadsPerThreadgroup())
    {
        PrintConsole("Metal: Compute shader has %d threads in a threadgroup which is more than the supported max of %d "
                     "in this device\n",
                     static_cast<int>(total), static_cast<int>(pipeline->maxTotalThreadsPerThreadgroup()));
        function->release();
        return ComputeProgramHandle{};
    }
    auto* program = VEXRA_NEW(MetalComputeProgram, MemLabel::GfxDevice)();
    mtl::MTLAssign(program->pipeline, pipeline);
    // The program takes over the function reference obtained above, and DestroyComputeProgram
    // releases it. The failure paths have to release it themselves.
    program->function = function;
    std::memcpy(program->threads, threads, sizeof(threads));
    return ComputeProgramHandle{program};
}

// Removes the device's references to the program before freeing it. The comparisons read
// program->pipeline, so they must come before the releases. The handle is emptied at the end,
// which makes a second call with it do nothing.
void GfxDeviceMetal::DestroyComputeProgram(ComputeProgramHandle& handle)
{
    auto* program = static_cast<MetalComputeProgram*>(handle.object);
    if (program == nullptr)
        return;
    if (m_ComputeProgram == program)
        m_ComputeProgram = nullptr;
    for (auto it = m_ComputePipelines.begin(); it != m_ComputePipelines.end();)
    {
        if (it->second == program->pipeline)
        {
            mtl::MTLRelease(it->second);
            // Erasing returns the next entry, so the iterator is advanced only in the other
            // branch.
            it = m_ComputePipelines.erase(it);
        }
        else
            ++it;
    }
    if (m_CurrentComputePipeline == program->pipeline)
        m_CurrentComputePipeline = nullptr;
    mtl::MTLRelease(program->pipeline);
    mtl::MTLRelease(program->function);
    VEXRA_DELETE(program, MemLabel::GfxDevice);
    handle.object = nullptr;
}

// Metal allows one open encoder at a time on a command buffer, so the render and compute encoders
// are both closed before a blit or compute encoder is opened. False means that there is no command
// buffer to encode into.
bool GfxDeviceMetal::BeginOutsidePass()
{
    EndRenderPass();
    EndComputeEncoder();
    EnsureCommandBuffer();
    return m_CommandBuffer != nullptr;
}

void GfxDeviceMetal::EndComputeEncoder()
{
    if (m_ComputeEncoder != nullptr)
        m_ComputeEncoder->endEncoding();
    m_ComputeEncoder = nullptr;
}

// Starts a compute sequence: after it come UpdateComputeConstantBuffers and
// UpdateComputeResources, then one dispatch, which closes the encoder again. Another dispatch
// needs another call of this method.
void GfxDeviceMetal::BeginComputeEncoding(ComputeProgramHandle handle)
{
    auto* program = static_cast<MetalComputeProgram*>(handle.object);
    if (program == nullptr)
        return;
    if (!BeginOutsidePass())
        return;
    m_ComputeEncoder = m_CommandBuffer->computeCommandEncoder();
    // The render encoder has been ended, and its bindings went with it. Marking the state stale
    // makes the next draw send it all again.
    InvalidateState();
    m_ComputeProgram = program;
    m_CurrentComputePipeline = nullptr;
    m_ComputeEncoder->setComputePipelineState(program->pipeline);
    m_CurrentComputePipeline = program->pipeline;
}

void GfxDeviceMetal::BindComputeBuffer(ComputeBufferID id, int32_t index, bool written, int32_t stage)
{
    ComputeBufferMetal* buffer = FindComputeBuffer(id);
    // Buffer indices run from 0 to 30, and stage 0 is compute. An unknown buffer or a value
    // outside these ranges binds nothing.
    if (buffer == nullptr || index < 0 || index >= 31 || stage < 0 || stage > kMetalStageFragment)
        return;
    if (stage != 0)
        EnsureRenderPass();
    if (stage == 0 ? m_ComputeEncoder == nullptr : m_RenderEncoder == nullptr)
        return;
    buffer->MarkUsed();
    // The buffer is bound from its start, not from kDataOffset, so the shader sees the counter
    // area in front of the data.
    BindStageBuffer(stage, buffer->GetBuffer(), buffer->GetOffset(), index);
    if (written)
        buffer->RecordGpuWrite(m_CommandBuffer);
}

void GfxDeviceMetal::UpdateComputeConstantBuffers(int32_t count, const uint8_t* data, const uint32_t* sizes,
                                                  const uint32_t* offsets, const int32_t* bindIndices)
{
    if (m_ComputeEncoder == nullptr || count <= 0 || data == nullptr)
        return;
    // All blocks are registered before FinishLayout, and only then are their addresses asked for
    // and filled. A negative bind index marks a block that the program does not use; both loops
    // skip it.
    m_Ring->NewLayout();
    for (int32_t i = 0; i < count; ++i)
        if (bindIndices[i] >= 0)
            m_Ring->Register(0, static_cast<int32_t>(sizes[i]), bindIndices[i]);
    m_Ring->FinishLayout();
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t* block = bindIndices[i] >= 0 ? m_Ring->Address(0, bindIndices[i]) : nullptr;
        if (block == nullptr)
            continue;
        // The offsets are relative to data. With sizes {64, 32} and offsets {0, 64}, the second
        // block is copied from bytes 64 to 95.
        std::memcpy(block, data + offsets[i], sizes[i]);
        BindStageBuffer(0, m_Ring->Buffer(), m_Ring->BindOffset(0, bindIndices[i]), bindIndices[i]);
    }
}

void GfxDeviceMetal::UpdateComputeResources(const void* bindings)
{
    const auto* resources = static_cast<const MetalComputeResources*>(bindings);
    if (resources == nullptr || m_ComputeProgram == nullptr || m_ComputeEncoder == nullptr)
        return;
    if (m_CurrentComputePipeline != m_ComputeProgram->pipeline)
    {
        m_ComputeEncoder->setComputePipelineState(m_ComputeProgram->pipeline);
        m_CurrentComputePipeline = m_ComputeProgram->pipeline;
    }
    for (int32_t i = 0; i < resources->textureCount; ++i)
    {
        if (resources->textureIDs[i] == 0)
            continue;
        const GfxTextureParam entry = {resources->textureUnits[i], resources->textureUnits[i], resources->textureIDs[i]};
        SetTextures(0, 1, &entry);
    }
    for (int32_t i = 0; i < resources->bufferCount; ++i)
        BindComputeBuffer(resources->bufferIDs[i], resources->bufferIndices[i], false);
    for (int32_t i = 0; i < resources->randomWriteCount; ++i)
    {
        // The top bit tells textures from buffers and the other bits hold the index: 0x80000002 is
        // a texture at unit 2, while 0x00000002 is a buffer at index 2. Buffers are bound as
        // written, so a later CPU access waits for this command buffer.
        const uint32_t index = resources->randomWriteIndices[i];
        if ((index & 0x80000000u) != 0)
        {
            const GfxTextureParam entry = {static_cast<int32_t>(index & 0x7FFFFFFFu),
                                           static_cast<int32_t>(index & 0x7FFFFFFFu), resources->randomWriteTextures[i]};
            SetTextures(0, 1, &entry);
        }
        else
            BindComputeBuffer(resources->randomWriteBuffers[i], static_cast<int32_t>(index), true);
    }
}

void GfxDeviceMetal::DispatchComputeProgram(ComputeProgramHandle handle, uint32_t x, uint32_t y, uint32_t z)
{
    auto* program = static_cast<MetalComputeProgram*>(handle.object);
    if (program == nullptr || m_ComputeEncoder == nullptr || m_ComputeProgram != program)
    {
        ErrorString("Metal: a dispatch without its compute program bound was passed over");
        return;
    }
    m_ComputeEncoder->dispatchThreadgroups(mtl::MTLSize{x, y, z},
                                           mtl::MTLSize{program->threads[0], program->threads[1], program->threads[2]});
    // Ending the encoder here means that the bindings made for this dispatch do not reach the next
    // one.
    EndComputeEncoder();
}

// Takes the group counts from a compute buffer. With indirect support the GPU reads them when the
// dispatch runs; otherwise ReadIndirectArguments fetches them on the CPU and an ordinary dispatch
// is encoded. Arguments that cannot be used skip the dispatch, but the encoder is still closed.
void GfxDeviceMetal::DispatchComputeProgramIndirect(ComputeProgramHandle handle, ComputeBufferID buffer, uint32_t offset)
{
    auto* program = static_cast<MetalComputeProgram*>(handle.object);
    if (program == nullptr || m_ComputeEncoder == nullptr || m_ComputeProgram != program)
    {
        ErrorString("Metal: a dispatch without its compute program bound was passed over");
        return;
    }
    const mtl::MTLSize threads{program->threads[0], program->threads[1], program->threads[2]};
    ComputeBufferMetal* arguments = FindComputeBuffer(buffer);
    if (arguments != nullptr && arguments->GetBuffer() != nullptr)
    {
        if (GetGraphicsCaps().metal.hasIndirectDrawAndDispatch)
        {
            // Three 32-bit group counts take 12 bytes. The sum is made in 64 bits so that an
            // offset near the 32-bit limit cannot wrap and pass the test.
            if (static_cast<uint64_t>(offset) + 12 <= arguments->DataSize())
            {
                arguments->MarkUsed();
                m_ComputeEncoder->dispatchThreadgroupsWithIndirectBuffer(
                    arguments->GetBuffer(), arguments->GetOffset() + ComputeBufferMetal::kDataOffset + offset, threads);
            }
            else
                ErrorString("Metal: indirect arguments lie past the end of their buffer");
        }
        else
        {
            uint32_t groups[3];
            if (ReadIndirectArguments(*arguments, offset, groups, 3))
                m_ComputeEncoder->dispatchThreadgroups(mtl::MTLSize{groups[0], groups[1], groups[2]}, threads);
        }
    }
    EndComputeEncoder();
}
