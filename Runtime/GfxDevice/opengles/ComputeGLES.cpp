/*
 * Runs compute shaders on OpenGL ES: it compiles and reflects programs, keeps compute and constant
 * buffers in pooled GL buffers, binds resources and dispatches. The state object maps engine ids
 * to buffers, and the device methods at the end forward to it, creating it on first need. Writes
 * are stamped with a time and later uses mark the barrier kinds they depend on; those barriers
 * must go out before the GL command that reads the data. Append counters share one table buffer
 * while bound and return to their own small buffer when another takes their slot.
 */
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

// --- Barriers -----------------------------------------------------------------------------------

uint32_t GlBarrierBit(GlBarrierKind kind)
{
    // Indexed directly by the barrier kind, so the order here must follow the enumeration. A kind
    // out of range would read past the table.
    static constexpr uint32_t kBits[kGlBarrierKindCount] = {
        GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT, GL_UNIFORM_BARRIER_BIT,
        GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
        GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT, GL_BUFFER_UPDATE_BARRIER_BIT,
        GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT, GL_ATOMIC_COUNTER_BARRIER_BIT,
        GL_SHADER_STORAGE_BARRIER_BIT,
    };
    return kBits[kind];
}

// Makes an earlier write visible at once, for callers about to touch the buffer themselves. With
// counter 7, a write stamped 7 and the last barrier at 3, the barrier goes out, lastIssued becomes
// 7 and the counter 8. A second call for that write then returns at once, while a write stamped 8
// needs a new barrier.
void GlMemoryBarriers::IssueNow(GlApi& api, GlBarrierKind kind, int64_t writeTime)
{
    if (lastIssued[kind] >= writeTime)
        return;
    // Where the driver has no such entry point the bookkeeping still advances, so the callers need
    // no second path.
    if (api.gl.glMemoryBarrier != nullptr)
        api.gl.glMemoryBarrier(GlBarrierBit(kind));
    lastIssued[kind] = counter++;
    // This kind has just been satisfied, so a later batch must not issue it again.
    pending &= ~GlBarrierBit(kind);
}

// Issues several kinds in one GL call. There is no comparison of times here: the caller has
// already chosen the bits.
void GlMemoryBarriers::Issue(GlApi& api, uint32_t issue)
{
    if (api.gl.glMemoryBarrier != nullptr)
        api.gl.glMemoryBarrier(issue);
    // One mask can cover many kinds, so each kind whose bit is set gets its own time updated.
    for (int32_t kind = 0; kind < kGlBarrierKindCount; ++kind)
        if ((issue & GlBarrierBit(static_cast<GlBarrierKind>(kind))) != 0)
            lastIssued[kind] = counter;
    pending &= ~issue;
}

// --- Programs -----------------------------------------------------------------------------------

namespace
{
// The stage number handed to the shader compiler for compute sources.
constexpr int32_t kComputeStage = 5;

// Merges the fresh table into the kernel's: entries found by name keep their place and take the
// new values, entries no longer present go, new ones are appended.
template <class Entry, class Update>
void MergeByName(dynamic_array<Entry>& kept, const dynamic_array<Entry>& fresh, Update update)
{
    // Walks from the back so that erasing an entry does not move those still to be visited. With
    // A, B kept and B, C fresh, B is updated, A is erased and C is appended, leaving B, C.
    for (size_t i = kept.size(); i-- > 0;)
    {
        const auto found = std::find_if(fresh.begin(), fresh.end(),
                                        [&](const Entry& e) { return e.nameID == kept[i].nameID; });
        if (found == fresh.end())
            kept.erase(kept.begin() + i);
        else
            update(kept[i], *found);
    }
    // The search runs over the growing table, so a new name that occurs twice in the fresh list is
    // appended only once.
    for (const Entry& entry : fresh)
        if (std::find_if(kept.begin(), kept.end(), [&](const Entry& e) { return e.nameID == entry.nameID; }) == kept.end())
            kept.push_back(entry);
}

// Translates a reflected parameter into the form SetComputeUniform reads. A four-component vector
// arrives with 4 columns and leaves as 4 rows by 1 column; a matrix keeps its shape. The array
// size is at least 1, so the expected element count never becomes zero because of it.
ComputeKernelUniform KernelUniformOf(const ValueParameter& p)
{
    // The kind selects the family of GL setters later: 0 float, 2 unsigned, and 1 for all other
    // base types, which are set as signed integers.
    const int32_t kind = p.baseType == kGlslParamFloat ? 0 : p.baseType == kGlslParamUInt ? 2 : 1;
    // Vectors carry their width in columns; the compute setter counts it as rows.
    const bool matrix = (p.flags & 1u) != 0;
    return ComputeKernelUniform{p.nameID, p.index, kind, std::max(p.arraySize, 1), matrix ? p.rows : p.columns,
                                matrix ? p.columns : 1};
}
}  // namespace

ComputeStateGLES::ComputeStateGLES(GfxDeviceGLES& device, GlApi& api) : m_Device(device), m_Api(api) {}

// Gives the buffers back to the pool. Texture views are deleted through the device, which must
// therefore still be working when this runs.
ComputeStateGLES::~ComputeStateGLES()
{
    // DestroyComputeBuffer erases its entry from the map, so taking the first entry each time ends
    // the loop and avoids holding an iterator that has become invalid.
    while (!m_Buffers.empty())
        DestroyComputeBuffer(m_Buffers.begin()->first);
    for (auto& [id, buffer] : m_ConstantBuffers)
        buffer->ReleaseToPool();
    m_ConstantBuffers.clear();
    if (m_CounterTable != nullptr)
        m_CounterTable->ReleaseToPool();
    m_CounterTable = nullptr;
}

// Both conditions count: the capability may be switched off although the driver exports the
// function, and calling a missing function would crash. Most creating, binding and dispatching
// paths ask this first.
bool ComputeStateGLES::Enabled() const
{
    return GetGraphicsCaps().gles.hasComputeShaders && m_Api.gl.glDispatchCompute != nullptr;
}

// Null for an unknown id. Id 0 is never found, because CreateComputeBuffer refuses it.
ComputeBufferGLES* ComputeStateGLES::Find(ComputeBufferID id) const
{
    const auto found = m_Buffers.find(id);
    return found != m_Buffers.end() ? found->second : nullptr;
}

const ComputeBufferGLES* ComputeStateGLES::FindBuffer(ComputeBufferID id) const
{
    return Find(id);
}

// A program handle points to a heap integer holding the GL name. An empty handle gives 0, which
// the callers take as nothing to do.
uint32_t ComputeStateGLES::ProgramName(ComputeProgramHandle program)
{
    return program.object != nullptr ? static_cast<uint32_t>(*static_cast<const int32_t*>(program.object)) : 0u;
}

// Compiles, links and boxes the program name. On failure the returned handle is empty, which the
// other methods accept and ignore.
ComputeProgramHandle ComputeStateGLES::CreateComputeProgram(const uint8_t* source, size_t size)
{
    if (!Enabled() || source == nullptr || size == 0)
        return ComputeProgramHandle{};
    uint32_t shader = m_Api.CompileShader(kComputeStage, reinterpret_cast<const char*>(source), size);
    if (!m_Api.CheckShaderCompiled(shader))
        return ComputeProgramHandle{};
    uint32_t program = m_Api.CreateComputeProgramObject(shader);
    m_Api.DeleteShader(shader);   // the program keeps it as long as it needs it
    GLint linked = 0;
    m_Api.gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A program that failed to link is of no use to a caller, so it is deleted here and its name
    // does not leave this method.
    if (linked != GL_TRUE)
    {
        ErrorString("ERROR: Unable to link compute shader!");
        m_Api.DeleteProgram(program);
        return ComputeProgramHandle{};
    }
    // Freed in DestroyComputeProgram under the same memory label; the two must stay in step.
    int32_t* handle = VEXRA_NEW(int32_t, MemLabel::GfxDevice)(static_cast<int32_t>(program));
    return ComputeProgramHandle{handle};
}

// Clears the caller's handle, so a second call on it does nothing. Other copies of the handle
// still point to the freed integer and must not be used afterwards.
void ComputeStateGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    if (program.object == nullptr)
        return;
    int32_t* handle = static_cast<int32_t*>(program.object);
    uint32_t name = static_cast<uint32_t>(*handle);
    m_Api.DeleteProgram(name);
    VEXRA_DELETE(handle, MemLabel::GfxDevice);
    program.object = nullptr;
}

// Reads the linked program's resources and writes them into the kernel's tables. With merge set,
// entries already there keep their position and description and take over only where the program
// expects them. If compute is unavailable or the handle is empty, the kernel stays as it was.
void ComputeStateGLES::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeKernelResources& kernel,
                                                      bool merge)
{
    const uint32_t name = ProgramName(program);
    if (!Enabled() || name == 0)
        return;
    // Samplers get their units while the program is current.
    const uint32_t previous = m_Api.GetCurrentProgram();
    // The previous program is put back right after the reflection, so the rest of the device does
    // not notice the change.
    m_Api.UseProgram(name);
    GpuProgramParameters params;
    ReflectGLSLUniforms(m_Api, name, params, nullptr);
    m_Api.UseProgram(previous);

    // Filled completely before the kernel is touched, so that replacing and merging can start from
    // the same tables.
    ComputeKernelResources fresh;
    GLint groupSize[3] = {0, 0, 0};
    m_Api.gl.glGetProgramiv(name, GL_COMPUTE_WORK_GROUP_SIZE, groupSize);
    for (const ConstantBufferParameter& cb : params.GetConstantBuffers())
    {
        // The binding is the buffer's position in the reflected list, 0, 1, 2 and so on. Its
        // uniforms are converted in the same way as those outside any block.
        ComputeKernelConstantBuffer entry{cb.nameID, static_cast<int32_t>(fresh.constantBuffers.size()), cb.size, {}};
        for (const ValueParameter& p : cb.values)
            entry.uniforms.push_back(KernelUniformOf(p));
        fresh.constantBuffers.push_back(std::move(entry));
    }
    for (const ValueParameter& p : params.GetValues())
        fresh.uniforms.push_back(KernelUniformOf(p));
    // The third value differs by table: buffers pass on the parameter's first, textures their
    // dimension, and images a fixed -1.
    for (const BufferParameter& b : params.GetBuffers())
        fresh.buffers.push_back(ComputeKernelBinding{b.nameID, b.bindIndex, b.first});
    for (const GpuTextureParameter& t : params.GetTextures())
        fresh.textures.push_back(ComputeKernelBinding{t.nameID, t.bindIndex, t.dimension});
    for (const ImageParameter& i : params.GetImages())
        fresh.images.push_back(ComputeKernelBinding{i.nameID, i.unit, -1});

    // The thread group size belongs to the program and is taken over in both modes.
    for (int32_t axis = 0; axis < 3; ++axis)
        kernel.threadGroupSize[axis] = groupSize[axis];
    // Without merging the fresh tables replace the old ones whole, and moving them avoids copying
    // the nested uniform lists.
    if (!merge)
    {
        kernel.constantBuffers = std::move(fresh.constantBuffers);
        kernel.buffers = std::move(fresh.buffers);
        kernel.textures = std::move(fresh.textures);
        kernel.images = std::move(fresh.images);
        kernel.uniforms = std::move(fresh.uniforms);
        return;
    }
    // Everything else in a kept entry stays as the kernel had it.
    const auto bindingOnly = [](ComputeKernelBinding& kept, const ComputeKernelBinding& found) {
        kept.binding = found.binding;
        kept.counterBinding = found.counterBinding;
    };
    MergeByName(kernel.buffers, fresh.buffers, bindingOnly);
    MergeByName(kernel.textures, fresh.textures, bindingOnly);
    MergeByName(kernel.images, fresh.images, bindingOnly);
    // A kept constant buffer retains its size and its uniform list; only an appended one brings
    // the reflected layout with it.
    MergeByName(kernel.constantBuffers, fresh.constantBuffers,
                [](ComputeKernelConstantBuffer& kept, const ComputeKernelConstantBuffer& found) {
                    kept.binding = found.binding;
                });
    MergeByName(kernel.uniforms, fresh.uniforms,
                [](ComputeKernelUniform& kept, const ComputeKernelUniform& found) { kept.location = found.location; });
}

// Sets one uniform by program name, without making the program current. The data is counted in
// 4-byte elements against rows x columns x array size before GL is given the pointer.
void ComputeStateGLES::SetComputeUniform(ComputeProgramHandle program, const ComputeKernelUniform& p, const void* data,
                                         size_t byteSize)
{
    const uint32_t name = ProgramName(program);
    if (!Enabled() || name == 0 || data == nullptr)
        return;
    // Widening the first factor makes the whole product 64 bits wide. An array of two
    // four-component vectors expects 4 x 1 x 2 = 8 elements.
    const int64_t expected = static_cast<int64_t>(p.rows) * p.columns * p.arraySize;
    const int64_t given = static_cast<int64_t>(byteSize / 4);
    // Too much data is only worth a warning, because GL reads as many elements as the uniform has.
    // Too little is refused, since GL would read past the end: for 8 expected elements, 40 bytes
    // warn and 28 bytes fail.
    if (given > expected)
        WarningString(Format("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The "
                             "excess data is being discarded.",
                             static_cast<int32_t>(given), static_cast<int32_t>(expected))
                          .c_str());
    else if (given < expected)
    {
        ErrorString(Format("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not "
                           "set uniform.",
                           static_cast<int32_t>(given), static_cast<int32_t>(expected))
                        .c_str());
        return;
    }
    GlEntryPoints& gl = m_Api.gl;
    const GLint location = p.location;
    const GLsizei count = p.arraySize;
    const GLfloat* f = static_cast<const GLfloat*>(data);
    const GLint* i = static_cast<const GLint*>(data);
    const GLuint* u = static_cast<const GLuint*>(data);
    // Only float uniforms can be matrices here. An integer one with several columns falls through
    // to the test below and is left unset.
    if (p.kind == 0 && p.columns > 1)
    {
        // rows x columns: GL names matrices columns x rows.
        using Setter = PFNGLPROGRAMUNIFORMMATRIX2FVPROC;
        // Indexed by rows - 2, then columns - 2. Three rows by four columns picks row 1, column 2
        // of the table: the setter GL names 4x3.
        const Setter setters[3][3] = {
            {gl.glProgramUniformMatrix2fv, gl.glProgramUniformMatrix3x2fv, gl.glProgramUniformMatrix4x2fv},
            {gl.glProgramUniformMatrix2x3fv, gl.glProgramUniformMatrix3fv, gl.glProgramUniformMatrix4x3fv},
            {gl.glProgramUniformMatrix2x4fv, gl.glProgramUniformMatrix3x4fv, gl.glProgramUniformMatrix4fv},
        };
        // The bounds keep the indices inside the table, and a setter the driver lacks is skipped.
        // GL_FALSE means the data is already column by column.
        if (p.rows >= 2 && p.rows <= 4 && p.columns <= 4 && setters[p.rows - 2][p.columns - 2] != nullptr)
            setters[p.rows - 2][p.columns - 2](name, location, count, GL_FALSE, f);
        return;
    }
    if (p.columns != 1 || p.rows < 1 || p.rows > 4)
        return;
    // Combines kind and width into one number: floats take 1 to 4, signed integers 5 to 8,
    // unsigned ones 9 to 12. An unsigned three-component vector gives 8 + 3 = 11.
    switch ((p.kind == 0 ? 0 : p.kind == 1 ? 4 : 8) + p.rows)
    {
        case 1: gl.glProgramUniform1fv(name, location, count, f); break;
        case 2: gl.glProgramUniform2fv(name, location, count, f); break;
        case 3: gl.glProgramUniform3fv(name, location, count, f); break;
        case 4: gl.glProgramUniform4fv(name, location, count, f); break;
        case 5: gl.glProgramUniform1iv(name, location, count, i); break;
        case 6: gl.glProgramUniform2iv(name, location, count, i); break;
        case 7: gl.glProgramUniform3iv(name, location, count, i); break;
        case 8: gl.glProgramUniform4iv(name, location, count, i); break;
        case 9: gl.glProgramUniform1uiv(name, location, count, u); break;
        case 10: gl.glProgramUniform2uiv(name, location, count, u); break;
        case 11: gl.glProgramUniform3uiv(name, location, count, u); break;
        case 12: gl.glProgramUniform4uiv(name, location, count, u); break;
        default: break;
    }
}

// --- Constant buffers ---------------------------------------------------------------------------

void ComputeStateGLES::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* outIDs)
{
    // An id of 0 marks a buffer that was not made, and the update and destroy methods pass over
    // it.
    for (int32_t i = 0; i < count; ++i)
    {
        outIDs[i] = 0;
        if (!Enabled())
            continue;
        outIDs[i] = m_Device.CreateComputeBufferID();
        // A size of 0 is raised to 1 so that the pool is not asked for an empty buffer.
        m_ConstantBuffers[outIDs[i]] = GetBufferPool().Acquire(std::max<uint32_t>(sizes[i], 1), kGlBufferUsageUniform, true);
    }
}

// Sets the given ids to 0, so calling it twice with the same array does no harm. An id that is not
// in the map is zeroed as well.
void ComputeStateGLES::DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* ids)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (ids[i] == 0)
            continue;
        const auto found = m_ConstantBuffers.find(ids[i]);
        if (found != m_ConstantBuffers.end())
        {
            found->second->ReleaseToPool();
            m_ConstantBuffers.erase(found);
        }
        ids[i] = 0;
    }
}

// Uploads the buffers whose dirty bit is set and binds them all. The data of buffer i starts at
// its own offset in the shared block.
void ComputeStateGLES::UpdateComputeConstantBuffers(int32_t count, const ComputeBufferID* ids, uint32_t dirtyMask,
                                                    const uint8_t* data, const uint32_t* sizes,
                                                    const uint32_t* offsets, const int32_t* bindings)
{
    if (!Enabled())
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // A buffer the program does not use, or whose binding the device cannot offer, is passed
        // over before the upload as well as the bind.
        if (bindings[i] < 0 || bindings[i] >= GetGraphicsCaps().gles.maxUniformBufferBindings)
            continue;
        const auto found = m_ConstantBuffers.find(ids[i]);
        if (found == m_ConstantBuffers.end())
            continue;
        // A reference into the map, so that a replacement acquired below is stored under the same
        // id.
        DataBufferGLES*& buffer = found->second;
        // The mask has 32 bits, and shifting by 32 or more is undefined; a buffer past that is
        // bound with what it holds.
        if (i < 32 && (dirtyMask & (1u << i)) != 0)
        {
            // Earlier dispatches may still read a buffer in use, so the new values go into another
            // one from the pool. One that has become too small is exchanged in the same way.
            if (buffer->IsInUse() || buffer->GetSize() < sizes[i])
            {
                buffer->ReleaseToPool();
                buffer = GetBufferPool().Acquire(std::max<uint32_t>(sizes[i], 1), kGlBufferUsageUniform, false);
            }
            buffer->Upload(0, sizes[i], data + offsets[i]);
        }
        m_Api.BindUniformBufferBase(bindings[i], buffer->GetName());
        // Marked on each bind, changed or not, because the next update decides by this whether it
        // may write in place.
        buffer->MarkUsed();
    }
}

// --- Compute buffers ----------------------------------------------------------------------------

void ComputeStateGLES::CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags)
{
    // An id that already has a buffer keeps it; the second request is ignored.
    if (!Enabled() || id == 0 || Find(id) != nullptr)
        return;
    // Multiplied in 64 bits: 65536 elements of 65536 bytes would wrap to 0 in 32 bits. Sizes of 0
    // or above 2^31 - 1 are refused, and the id then stays unknown.
    const uint64_t size = static_cast<uint64_t>(count) * stride;
    if (size == 0 || size > 0x7FFFFFFFu)
    {
        ErrorString(Format("GLES: compute buffer of %u elements of %u bytes refused", count, stride).c_str());
        return;
    }
    auto* buffer = VEXRA_NEW(ComputeBufferGLES, MemLabel::GfxDevice)();
    buffer->count = count;
    buffer->stride = stride;
    buffer->flags = flags;
    buffer->storage = GetBufferPool().Acquire(size, kGlBufferUsageCompute, true);
    // A shader may bind the buffer before any data is uploaded, so the storage is prepared here
    // and not left to the first upload.
    buffer->storage->EnsureStorage(size);
    // One 32-bit counter in a buffer of its own. The other methods take a null counter as the sign
    // that the buffer has none.
    if ((flags & (kComputeBufferAppend | kComputeBufferCounter)) != 0)
    {
        buffer->counter = GetBufferPool().Acquire(4, kGlBufferUsageCompute, true);
        buffer->counter->EnsureStorage(4);
    }
    m_Buffers[id] = buffer;
}

// Unknown ids are ignored. The texture view goes first, while the storage it refers to is still
// held.
void ComputeStateGLES::DestroyComputeBuffer(ComputeBufferID id)
{
    const auto found = m_Buffers.find(id);
    if (found == m_Buffers.end())
        return;
    ComputeBufferGLES* buffer = found->second;
    if (buffer->textureView != 0)
        m_Device.DeleteTexture(buffer->textureView);
    buffer->storage->ReleaseToPool();
    if (buffer->counter != nullptr)
        buffer->counter->ReleaseToPool();
    // Must come before the delete: the slot table holds a plain pointer to this buffer, which
    // PlaceCounter would otherwise follow later.
    FreeCounterSlot(*buffer);
    VEXRA_DELETE(buffer, MemLabel::GfxDevice);
    m_Buffers.erase(found);
}

// Writes from the start of the buffer. More data than the buffer holds is refused outright and not
// cut short.
void ComputeStateGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    ComputeBufferGLES* buffer = Find(id);
    if (buffer == nullptr || data == nullptr || size == 0)
        return;
    if (size > buffer->Size())
    {
        ErrorString(Format("GLES: %zu bytes of compute buffer data refused: the buffer holds %llu", size,
                           static_cast<unsigned long long>(buffer->Size()))
                        .c_str());
        return;
    }
    GlMemoryBarriers& barriers = m_Device.GetBarriers();
    // Whether the GPU still uses the storage decides between taking another buffer and writing in
    // place. Only writing in place needs a barrier, because only then can an earlier shader write
    // concern the same memory.
    if (buffer->storage->IsInUse())
    {
        // The GPU may still read it: a fresh buffer takes the data, the old one finishes its frame.
        buffer->storage->ReleaseToPool();
        buffer->storage = GetBufferPool().Acquire(buffer->Size(), kGlBufferUsageCompute, size < buffer->Size());
        buffer->storage->EnsureStorage(buffer->Size());
    }
    else
        barriers.IssueNow(m_Api, kGlBarrierBufferUpdate, buffer->writeTime);
    buffer->storage->Upload(0, size, data);
    // The upload counts as a write, so later uses compare their barriers against this time.
    buffer->writeTime = barriers.counter;
    barriers.MarkRead(kGlBarrierBufferUpdate, buffer->writeTime);
}

void ComputeStateGLES::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    ComputeBufferGLES* buffer = Find(id);
    if (buffer == nullptr || destination == nullptr || size == 0)
        return;
    if (size > buffer->Size())
    {
        ErrorString(Format("GLES: read of %zu bytes refused: the compute buffer holds %llu", size,
                           static_cast<unsigned long long>(buffer->Size()))
                        .c_str());
        return;
    }
    // Shader writes are not guaranteed to show up in a mapping until this barrier has been issued,
    // so it has to precede the map.
    m_Device.GetBarriers().IssueNow(m_Api, kGlBarrierBufferUpdate, buffer->writeTime);
    const void* mapped = buffer->storage->Map(0, size, GL_MAP_READ_BIT);
    // On failure the destination is left untouched and the caller learns of it only through the
    // log.
    if (mapped == nullptr)
    {
        ErrorString("GLES: the compute buffer could not be mapped for reading");
        return;
    }
    std::memcpy(destination, mapped, size);
    buffer->storage->Unmap();
}

// The current value lives in the shared table while the buffer owns a slot, and in its own counter
// buffer otherwise. Both are written, so the value holds wherever the next reader looks.
void ComputeStateGLES::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value)
{
    ComputeBufferGLES* buffer = Find(id);
    if (buffer == nullptr || buffer->counter == nullptr)
        return;
    GlMemoryBarriers& barriers = m_Device.GetBarriers();
    barriers.IssueNow(m_Api, kGlBarrierBufferUpdate, buffer->counterTime);
    buffer->counter->Upload(0, 4, &value);
    if (buffer->counterSlot >= 0 && m_CounterTable != nullptr)
        m_CounterTable->Upload(static_cast<uint64_t>(buffer->counterSlot) * 4, 4, &value);
}

// Copies the counter, as one 32-bit value, into another compute buffer on the GPU, without a
// read-back. A source without a counter is ignored silently.
void ComputeStateGLES::CopyComputeBufferCount(ComputeBufferID sourceID, ComputeBufferID destinationID,
                                              uint32_t destinationOffset)
{
    ComputeBufferGLES* source = Find(sourceID);
    ComputeBufferGLES* destination = Find(destinationID);
    // The storage index is recorded by PlaceCounter, and the table is created there too.
    if (source == nullptr || destination == nullptr || source->counter == nullptr || source->storageIndex < 0 ||
        m_CounterTable == nullptr)
        return;
    // The offset must be a multiple of 4 and leave room for 4 bytes: in a 16-byte buffer 12 is
    // accepted and 16 refused. The sum is 64 bits wide so that an offset near the 32-bit limit
    // cannot wrap past the test.
    if (destinationOffset % 4 != 0 || static_cast<uint64_t>(destinationOffset) + 4 > destination->Size())
    {
        ErrorString(Format("GLES: counter copy to offset %u refused: the compute buffer holds %llu", destinationOffset,
                           static_cast<unsigned long long>(destination->Size()))
                        .c_str());
        return;
    }
    GlMemoryBarriers& barriers = m_Device.GetBarriers();
    // The counter may last have been changed by an upload or by a shader, and the destination may
    // have been written as well. All three must be settled before the copy reads or overwrites
    // them.
    barriers.IssueNow(m_Api, kGlBarrierBufferUpdate, source->counterTime);
    barriers.IssueNow(m_Api, kGlBarrierAtomicCounter, source->counterTime);
    barriers.IssueNow(m_Api, kGlBarrierBufferUpdate, destination->writeTime);
    // While the buffer owns a slot its own counter buffer may be out of date, so the copy has to
    // take the table's value.
    const bool inSlot = source->counterSlot >= 0 && m_CounterOwners[source->counterSlot] == source;
    if (inSlot)
        destination->storage->CopyFrom(*m_CounterTable, static_cast<uint64_t>(source->counterSlot) * 4, destinationOffset, 4);
    else
        destination->storage->CopyFrom(*source->counter, 0, destinationOffset, 4);
    destination->writeTime = barriers.WriteTime();
}

// Gives the GL name, or 0 for an unknown id. An upload can exchange the storage for another pooled
// buffer, so the name should be fetched again and not kept.
uint32_t ComputeStateGLES::GetNativeComputeBufferPointer(ComputeBufferID id) const
{
    const ComputeBufferGLES* buffer = Find(id);
    return buffer != nullptr ? buffer->storage->GetName() : 0u;
}

// Gives up the slot without saving its value. PlaceCounter copies the value before it calls this;
// when a buffer is destroyed the value is simply dropped.
void ComputeStateGLES::FreeCounterSlot(ComputeBufferGLES& buffer)
{
    if (buffer.counterSlot >= 0 && m_CounterOwners[buffer.counterSlot] == &buffer)
        m_CounterOwners[buffer.counterSlot] = nullptr;
    buffer.counterSlot = -1;
}

// Makes the buffer readable through a texture unit or image unit by wrapping it in a buffer
// texture. The view is created on first need, kept with the buffer and deleted with it. The result
// is 0 if the format is unsupported or there is no texture id map to enter the record in.
TextureID ComputeStateGLES::TextureViewOf(ComputeBufferGLES& buffer)
{
    if (buffer.textureView != 0)
        return buffer.textureView;
    const int32_t row = m_Api.Translation().RowOfTextureFormat(24, false);
    if (row == kGlFormatUnsupported || !TextureHandleMap::Exists())
        return 0;
    buffer.textureView = m_Device.CreateTextureID();
    TextureRecordGLES* record = m_Device.FindOrCreateTextureRecord(buffer.textureView, GL_TEXTURE_BUFFER);
    record->name = m_Api.GenTexture();
    record->target = GL_TEXTURE_BUFFER;
    // Kept because binding the view as an image needs the internal format again.
    record->internalFormat = m_Api.Translation().FormatRow(row).internalFormat;
    m_Api.SetTextureBuffer(record->name, row, buffer.storage->GetName());
    return buffer.textureView;
}

// Moves the buffer's counter into the table slot its shader expects and binds the table. If A
// holds slot 0 and B is placed at offset 0, A's value returns to A's own buffer and B's is copied
// in. The caller must have checked that the buffer has a counter and that the offset lies inside
// the table.
void ComputeStateGLES::PlaceCounter(ComputeBufferGLES& buffer, const ComputeBufferBindingInfo& info)
{
    GlMemoryBarriers& barriers = m_Device.GetBarriers();
    buffer.storageIndex = info.storageIndex;
    buffer.counterOffset = info.counterOffset;
    // The table is made when the first counter is bound, so programs without counters do not pay
    // for it.
    if (m_CounterTable == nullptr)
    {
        m_CounterTable = GetBufferPool().Acquire(kCounterSlots * 4, kGlBufferUsageScratch, true);
        m_CounterTable->EnsureStorage(kCounterSlots * 4);
    }
    // Each counter is 4 bytes wide, so offset 8 is slot 2.
    const int32_t slot = info.counterOffset / 4;
    ComputeBufferGLES* occupant = m_CounterOwners[slot];
    if (occupant != nullptr && occupant != &buffer)
    {
        // The previous owner's counter goes home before the slot changes hands.
        barriers.IssueNow(m_Api, kGlBarrierAtomicCounter, occupant->counterTime);
        occupant->counter->CopyFrom(*m_CounterTable, static_cast<uint64_t>(slot) * 4, 0, 4);
        m_CounterOwners[slot] = nullptr;
        occupant->counterSlot = -1;
    }
    // A buffer arriving at this slot brings its value along, from its former slot if it still owns
    // one and otherwise from its own buffer. One that is already here needs no copy, only the
    // barrier for its last change.
    if (occupant != &buffer)
    {
        barriers.IssueNow(m_Api, kGlBarrierAtomicCounter, buffer.counterTime);
        const bool ownsOldSlot = buffer.counterSlot >= 0 && m_CounterOwners[buffer.counterSlot] == &buffer;
        if (ownsOldSlot)
            m_CounterTable->CopyFrom(*m_CounterTable, static_cast<uint64_t>(buffer.counterSlot) * 4,
                                     static_cast<uint64_t>(slot) * 4, 4);
        else
            m_CounterTable->CopyFrom(*buffer.counter, 0, static_cast<uint64_t>(slot) * 4, 4);
    }
    else
        barriers.MarkRead(kGlBarrierAtomicCounter, buffer.counterTime);
    buffer.counterTime = barriers.counter;
    // The old slot may be given up only now, because the copy above still read from it.
    if (buffer.counterSlot >= 0 && buffer.counterSlot != slot)
        FreeCounterSlot(buffer);
    // Slot and owner are set together and cleared together, so a slot number of 0 or more always
    // names an entry that points back to its buffer.
    buffer.counterSlot = slot;
    m_CounterOwners[slot] = &buffer;
    // The whole table is bound from its start; the offset compiled into the shader then finds the
    // right slot.
    m_Api.BindAtomicCounterBufferBase(info.storageIndex, m_CounterTable->GetName());
}

// The two top bits of the binding say how the buffer is bound. With bit 31 it is read through a
// texture unit, with bit 30 alone it is written as an image, and with neither it is a storage
// buffer. So 0x80000003 is texture unit 3 and 0x40000002 image unit 2.
void ComputeStateGLES::BindBuffer(ComputeBufferID id, int32_t binding, const ComputeBufferBindingInfo& info, bool read,
                                  bool written)
{
    ComputeBufferGLES* buffer = Find(id);
    if (buffer == nullptr)
        return;
    GlMemoryBarriers& barriers = m_Device.GetBarriers();
    const uint32_t asTexture = static_cast<uint32_t>(binding) & 0xC0000000u;
    // INT_MAX means no binding at all, only the tracking and the counter below. It has bit 30 set
    // and would pass for an image, so it must be tested first.
    if (binding == INT_MAX)
    {
    }
    else if (asTexture != 0)
    {
        if (!GetGraphicsCaps().gles.hasTextureBuffer || m_Api.gl.glTexBufferEXT == nullptr)
            return;
        const TextureID view = TextureViewOf(*buffer);
        const TextureRecordGLES* record = m_Device.FindTextureRecord(view);
        if (record == nullptr)
            return;
        // Bit 31 is the sign, and the unit is in the low 16 bits.
        if (binding < 0)
        {
            const int32_t unit = binding & 0xFFFF;
            if (unit >= kGlMaxTextureUnits)
                return;
            barriers.MarkRead(kGlBarrierTextureFetch, buffer->writeTime);
            m_Api.BindTextureOnUnit(unit, record->name, GL_TEXTURE_BUFFER);
        }
        else if (m_Api.gl.glBindImageTexture != nullptr)
            m_Api.gl.glBindImageTexture(static_cast<GLuint>(binding & 0x3FFFFFFF), record->name, 0, GL_TRUE, 0,
                                        GL_WRITE_ONLY, record->internalFormat);
    }
    else if (binding < GetGraphicsCaps().gles.maxShaderStorageBindings)
        m_Api.BindShaderStorageBufferBase(binding, buffer->storage->GetName());
    else
    {
        ErrorString(Format("GLES: storage buffer binding %d is beyond the device's %d", binding,
                           GetGraphicsCaps().gles.maxShaderStorageBindings)
                        .c_str());
        return;
    }

    // Marking the storage as used makes a later upload choose a fresh buffer, and marking the read
    // queues the barrier for the last write.
    if (read)
    {
        buffer->storage->MarkUsed();
        barriers.MarkRead(kGlBarrierShaderStorage, buffer->writeTime);
        if (buffer->counter != nullptr)
            barriers.MarkRead(kGlBarrierCommand, buffer->writeTime);
    }
    // The new time is taken after the read was marked, so the barrier asked for above concerns the
    // earlier write and not this one.
    if (written)
    {
        buffer->writeTime = barriers.WriteTime();
        buffer->storage->MarkUpdated();
    }
    // PlaceCounter uses the offset as an index without checking it, so the limits of both the
    // device and the table are enforced here.
    if (buffer->counter != nullptr && info.storageIndex >= 0 &&
        info.storageIndex < GetGraphicsCaps().gles.maxAtomicCounterBindings && info.counterOffset >= 0 &&
        info.counterOffset / 4 < kCounterSlots)
        PlaceCounter(*buffer, info);
}

void ComputeStateGLES::BindImageTexture(int32_t unit, TextureID texture)
{
    TextureRecordGLES* record = m_Device.FindTextureRecord(texture);
    if (record == nullptr || record->name == 0 || m_Api.gl.glBindImageTexture == nullptr)
        return;
    GlMemoryBarriers& barriers = m_Device.GetBarriers();
    // The earlier write is marked before the time is overwritten; the other way round its barrier
    // would be judged against the new write.
    barriers.MarkRead(kGlBarrierShaderImageAccess, record->writeTime);
    record->writeTime = barriers.WriteTime();
    // A texture whose format the device did not make (a render surface) is taken as 8-bit RGBA.
    const uint32_t format = record->internalFormat != 0 ? record->internalFormat : GL_RGBA8;
    // Binds level 0 with all its layers, for writing only.
    m_Api.gl.glBindImageTexture(static_cast<GLuint>(unit), record->name, 0, GL_TRUE, 0, GL_WRITE_ONLY, format);
}

// Binds a dispatch's textures, buffers and writable images, leaving the barriers they call for to
// the dispatch itself. It must therefore run before the dispatch that relies on them.
void ComputeStateGLES::UpdateComputeResources(const ComputeResourceBindings& b)
{
    if (!Enabled())
        return;
    GlMemoryBarriers& barriers = m_Device.GetBarriers();
    for (int32_t i = 0; i < b.textureCount; ++i)
    {
        if (b.textureIDs[i] == 0)
            continue;
        const TextureRecordGLES* record = m_Device.FindTextureRecord(b.textureIDs[i]);
        if (record == nullptr)
            continue;
        barriers.MarkRead(kGlBarrierTextureFetch, record->writeTime);
        // The shader's declared dimension decides the target when it is given; otherwise the
        // texture's own target is used.
        const uint32_t target = b.textureDimensions != nullptr
                                    ? m_Api.Translation().TextureTarget(b.textureDimensions[i])
                                    : record->target;
        // Only the low two bits select the sampler kind.
        const int32_t kind = b.samplerFlags != nullptr ? static_cast<int32_t>(b.samplerFlags[i] & 3u) : kGlSamplerKindNone;
        SetTextureOnUnit(m_Device.GetBoundState(), record->name, target, b.textureUnits[i], kind);
    }
    static const ComputeBufferBindingInfo kNone;
    for (int32_t i = 0; i < b.bufferCount; ++i)
        BindBuffer(b.bufferIDs[i], b.bufferBindings[i], b.bufferBindingInfo != nullptr ? b.bufferBindingInfo[i] : kNone,
                   true, false);
    // A negative binding means a texture, with the unit in the remaining bits: 0x80000001 is image
    // unit 1. Anything else is a buffer the shader writes. The arrays run in parallel, one entry
    // per image.
    for (int32_t i = 0; i < b.imageCount; ++i)
    {
        if (b.imageBindings[i] < 0)
            BindImageTexture(b.imageBindings[i] & 0x7FFFFFFF, b.imageTextureIDs[i]);
        else
            BindBuffer(b.imageBufferIDs[i], b.imageBindings[i],
                       b.imageBindingInfo != nullptr ? b.imageBindingInfo[i] : kNone, false, true);
    }
}

// --- Dispatch -----------------------------------------------------------------------------------

void ComputeStateGLES::DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z)
{
    const uint32_t name = ProgramName(program);
    if (!Enabled() || name == 0)
        return;
    // The program is made current first, then the waiting barriers are applied, and only then does
    // the dispatch run, so that it sees the results of earlier writes.
    ApplyProgram(m_Device.GetBoundState(), name, false, 0, 0);
    m_Device.GetBarriers().Apply(m_Api, kGlBarriersDispatch);
    m_Api.DispatchCompute(x, y, z);
}

void ComputeStateGLES::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID argumentsID,
                                                      uint32_t offset)
{
    const uint32_t name = ProgramName(program);
    ComputeBufferGLES* arguments = argumentsID != 0 ? Find(argumentsID) : nullptr;
    if (!Enabled() || name == 0 || arguments == nullptr)
        return;
    // The arguments are three 32-bit group counts, 12 bytes. A 16-byte buffer accepts offsets 0
    // and 4 and refuses 8, since 8 + 12 = 20.
    if (offset % 4 != 0 || static_cast<uint64_t>(offset) + 12 > arguments->Size())
    {
        ErrorString(Format("GLES: indirect dispatch refused: arguments at offset %u pass the end of a %llu-byte buffer",
                           offset, static_cast<unsigned long long>(arguments->Size()))
                        .c_str());
        return;
    }
    ApplyProgram(m_Device.GetBoundState(), name, false, 0, 0);
    GlMemoryBarriers& barriers = m_Device.GetBarriers();
    // The counts may have been written by an earlier dispatch, so the command barrier joins those
    // every dispatch applies.
    barriers.MarkRead(kGlBarrierCommand, arguments->writeTime);
    barriers.Apply(m_Api, kGlBarriersDispatch | GlBarrierBit(kGlBarrierCommand));
    arguments->storage->MarkUsed();
    m_Api.DispatchComputeIndirect(arguments->storage->GetName(), offset);
}

// --- Random-write targets -----------------------------------------------------------------------

void ComputeStateGLES::SetRandomWriteTarget(int32_t index, TextureID texture, ComputeBufferID buffer)
{
    // As an unsigned number a negative index becomes very large, so one comparison rejects both
    // ends.
    if (static_cast<uint32_t>(index) >= kRandomWriteTargets)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    // Remembers how far the loops in the clearing and binding methods must go. Setting a target to
    // 0 does not lower it; only clearing does.
    m_HighestRandomWrite = std::max(m_HighestRandomWrite, index);
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = buffer;
}

void ComputeStateGLES::ClearRandomWriteTargets()
{
    for (int32_t i = 0; i <= m_HighestRandomWrite; ++i)
    {
        m_RandomWriteTextures[i] = 0;
        m_RandomWriteBuffers[i] = 0;
    }
    // With -1 those loops do not run at all.
    m_HighestRandomWrite = -1;
}

void ComputeStateGLES::BindRandomWriteTargets()
{
    if (!Enabled())
        return;
    static const ComputeBufferBindingInfo kNone;
    for (int32_t i = 0; i <= m_HighestRandomWrite; ++i)
    {
        // A texture takes precedence. The device's setters pass 0 for the other kind, so an index
        // holds at most one of the two, and the index itself is the binding.
        if (m_RandomWriteTextures[i] != 0)
            BindImageTexture(i, m_RandomWriteTextures[i]);
        else if (m_RandomWriteBuffers[i] != 0)
            BindBuffer(m_RandomWriteBuffers[i], i, kNone, false, true);
    }
}

// The device's side.

void GfxDeviceGLES::BindComputeBufferForShader(ComputeBufferID id, int32_t binding, int32_t counterBinding,
                                               int32_t counterOffset, bool read, bool written)
{
    GetCompute().BindBuffer(id, binding, ComputeBufferBindingInfo{counterBinding, counterOffset}, read, written);
}

// Creates the compute state on first use, so a device that runs no compute never allocates it.
ComputeStateGLES& GfxDeviceGLES::GetCompute()
{
    if (m_Compute == nullptr)
        m_Compute = VEXRA_NEW(ComputeStateGLES, MemLabel::GfxDevice)(*this, m_Api);
    return *m_Compute;
}

// The pointer is cleared so that a later GetCompute starts afresh and does not return the deleted
// object.
void GfxDeviceGLES::DestroyCompute()
{
    if (m_Compute != nullptr)
        VEXRA_DELETE(m_Compute, MemLabel::GfxDevice);
    m_Compute = nullptr;
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    GetCompute().SetComputeBufferData(buffer, data, size);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    GetCompute().GetComputeBufferData(buffer, destination, size);
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    GetCompute().SetRandomWriteTarget(index, texture, 0);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    GetCompute().SetRandomWriteTarget(index, 0, buffer);
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    GetCompute().ClearRandomWriteTargets();
}

bool GfxDeviceGLES::HasActiveRandomWriteTarget() const
{
    // Asks the state only if there is one; a mere question should not create it.
    return m_Compute != nullptr && m_Compute->HasActiveRandomWriteTarget();
}

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* source, size_t size)
{
    return GetCompute().CreateComputeProgram(source, size);
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    GetCompute().DestroyComputeProgram(program);
}

void GfxDeviceGLES::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* handles)
{
    GetCompute().CreateComputeConstantBuffers(count, sizes, handles);
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int32_t count, const ComputeBufferID* handles)
{
    // The operation's ids are the caller's to zero.
    for (int32_t i = 0; i < count; ++i)
    {
        ComputeBufferID id = handles[i];
        GetCompute().DestroyComputeConstantBuffers(1, &id);
    }
}

void GfxDeviceGLES::CreateComputeBufferFromData(ComputeBufferID buffer, int32_t count, int32_t stride, uint32_t flags)
{
    // Tested while still signed: a count of -1 would otherwise turn into 4294967295 elements.
    if (count > 0 && stride > 0)
        GetCompute().CreateComputeBuffer(buffer, static_cast<uint32_t>(count), static_cast<uint32_t>(stride), flags);
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID buffer)
{
    // Without a compute state no buffer can exist, so there is nothing to create it for.
    if (m_Compute != nullptr)
        m_Compute->DestroyComputeBuffer(buffer);
}

// The first number carries the address of the caller's kernel tables, which must stay valid for
// the call. The two unnamed parameters are not used.
void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle program, uint64_t first, uint64_t, uint64_t,
                                                   bool flag)
{
    if (first != 0)
        GetCompute().ResolveComputeProgramResources(
            program, *reinterpret_cast<ComputeKernelResources*>(static_cast<uintptr_t>(first)), flag);
}

void GfxDeviceGLES::UpdateComputeResources(const void* bindings)
{
    if (bindings != nullptr)
        GetCompute().UpdateComputeResources(*static_cast<const ComputeResourceBindings*>(bindings));
}

// Unpacks a block of words holding the buffer count, the dirty mask and then three arrays of that
// length: sizes, offsets and bindings. With 2 buffers, sizes are words 0 and 1 of the arrays,
// offsets 2 and 3, bindings 4 and 5.
void GfxDeviceGLES::UpdateComputeConstantBuffers(const ComputeBufferID* handles, const uint8_t* values,
                                                 const int32_t* counts)
{
    if (counts == nullptr || counts[kComputeConstantCountWord] <= 0)
        return;
    const int32_t count = counts[kComputeConstantCountWord];
    const int32_t* arrays = counts + kComputeConstantArraysWord;
    GetCompute().UpdateComputeConstantBuffers(count, handles, static_cast<uint32_t>(counts[kComputeConstantDirtyWord]),
                                              values, reinterpret_cast<const uint32_t*>(arrays),
                                              reinterpret_cast<const uint32_t*>(arrays + count), arrays + 2 * count);
}

// Despite the name this sets the buffer's counter to the given value; no buffer is copied.
void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID buffer, int32_t value)
{
    GetCompute().SetComputeBufferCounterValue(buffer, static_cast<uint32_t>(value));
}

// Copies the source's counter, not its contents. The second argument is the id of the destination
// buffer and the third the byte offset in it.
void GfxDeviceGLES::CopyComputeBuffer(ComputeBufferID source, int32_t destination, int32_t offset)
{
    // Caught before the cast, so that the message shows the negative number the caller passed.
    if (offset < 0)
    {
        ErrorString(Format("GLES: counter copy to offset %d refused", offset).c_str());
        return;
    }
    GetCompute().CopyComputeBufferCount(source, static_cast<ComputeBufferID>(destination), static_cast<uint32_t>(offset));
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z)
{
    GetCompute().DispatchComputeProgram(program, x, y, z);
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID buffer, uint32_t offset)
{
    GetCompute().DispatchComputeProgramIndirect(program, buffer, offset);
}

void* GfxDeviceGLES::GetNativeComputeBufferPointer(ComputeBufferID buffer)
{
    // The GL name is carried in the pointer's value and must not be dereferenced. It is null for
    // an unknown buffer or when no compute state exists.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(m_Compute != nullptr ? m_Compute->GetNativeComputeBufferPointer(buffer) : 0u));
}
