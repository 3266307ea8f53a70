/*
 * Implements two devices that need no GPU. The first is generated from the operation list: it logs
 * the name of the operation called, then returns an empty answer or runs the GfxDevice version.
 * The second builds on it, logging a call and then keeping buffers, state objects, targets and
 * draws in CPU memory so that engine code gets usable results. Chunk draws and property sheets are
 * copied during the call, so the records stay readable after their sources change, until
 * ClearDraws drops them.
 */
#include "Runtime/GfxDevice/SpyGfxDevice.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

// ---------------------------------------------------------------------------------------------
// RecordingGfxDevice: generated from the operation list.

namespace
{
// Uses the parameters so the generated bodies raise no unused-parameter warnings. The pack may be
// empty, for operations without parameters.
template <class... Arguments>
inline void IgnoreArguments(const Arguments&...)
{
}

// What a device without a back end answers: nothing, null, false or zero.
template <class Result>
inline Result NoAnswer()
{
    // For void the return is discarded at compile time; for other types Result{} yields null,
    // false or zero.
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}
}  // namespace
#define VEXRA_GFX_IGNORE(...) IgnoreArguments(__VA_ARGS__)
// The arguments come as a parenthesised list, so placing it after VEXRA_GFX_IGNORE forms a macro
// call. Returning NoAnswer<void>() is legal in a void function, so one body serves all result
// types.
#define VEXRA_GFX_FORWARD_PURE(result, name, arguments) \
    VEXRA_GFX_IGNORE arguments;                          \
    return NoAnswer<result>()
// The qualified name makes the call non-virtual; a plain call would dispatch back to the override
// and recurse.
#define VEXRA_GFX_FORWARD_BASE(result, name, arguments) return GfxDevice::name arguments
// Pasting kind selects the PURE or BASE body above. The name is logged before forwarding, so
// operations that the base version calls in turn appear after it in the log.
#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) \
    result RecordingGfxDevice::name parameters qualifier                            \
    {                                                                               \
        Record(#name);                                                              \
        VEXRA_GFX_FORWARD_##kind(result, name, arguments);                          \
    }
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION
#undef VEXRA_GFX_FORWARD_PURE
#undef VEXRA_GFX_FORWARD_BASE
#undef VEXRA_GFX_IGNORE

// Compares text, not pointers, because equal string literals need not share an address.
size_t RecordingGfxDevice::CountCalls(const char* name) const
{
    size_t count = 0;
    for (const char* call : m_Calls)
        count += std::strcmp(call, name) == 0 ? 1 : 0;
    return count;
}

// ---------------------------------------------------------------------------------------------
// SpyGfxDevice

namespace
{
// The bytes stand in for GPU memory. Methods below cast GfxBuffer pointers to this type unchecked,
// so they must be given buffers made by this device's CreateBuffer.
class SpyBuffer final : public GfxBuffer
{
public:
    std::vector<uint8_t> bytes;
};

// Builds a map key from the kind letter followed by the raw bytes of the description, so a 12-byte
// description gives a 13-byte key. The letter keeps two kinds apart even when their bytes agree.
template <class Description>
std::vector<uint8_t> KeyOf(char kind, const Description& description)
{
    std::vector<uint8_t> key(1 + sizeof(description));
    key[0] = static_cast<uint8_t>(kind);
    std::memcpy(key.data() + 1, &description, sizeof(description));
    return key;
}
}  // namespace

class SpyGfxDevice::SpyDeclarationCache final : public VertexDeclarationCache
{
public:
    // Must happen in this destructor: once the base destructor runs, the DestroyVertexDeclaration
    // override can no longer be reached.
    ~SpyDeclarationCache() override { DestroyAllDeclarations(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override
    {
        return VEXRA_NEW(VertexDeclaration, MemLabel::VertexData)(layout);
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        VEXRA_DELETE(declaration, MemLabel::VertexData);
    }
};

SpyGfxDevice::SpyGfxDevice(int32_t renderer, MemoryLabel label)
    : RecordingGfxDevice(label), m_Declarations(VEXRA_NEW(SpyDeclarationCache, label)())
{
    m_Renderer = renderer;
}

SpyGfxDevice::~SpyGfxDevice()
{
    // The base's teardown runs no pure operation: release what goes through them first.
    EndGeometryJobFrame();
    ReleaseDynamicVBO();
    ReleaseDefaultBuffers();
    // DeleteBuffer unlinks the head it is given, so the list shrinks on each pass and the loop
    // ends.
    while (GetBufferListHead() != nullptr)
        DeleteBuffer(GetBufferListHead());
    if (m_BackBufferColor != nullptr)
        DeallocRenderSurface(m_BackBufferColor);
    if (m_BackBufferDepth != nullptr)
        DeallocRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    // State objects were allocated as raw memory without a constructor, so they are freed without
    // a destructor call.
    for (auto& entry : m_StateObjects)
        VEXRA_FREE(m_MemLabel, entry.second);
    VEXRA_DELETE(m_Declarations, m_MemLabel);
}

// Returns the same object for equal descriptions. Indexing the map inserts a null slot for a new
// key, and holding a reference to that slot lets the new object be stored without a second lookup.
template <class Object, class Description>
static Object* FindOrCreateState(std::map<std::vector<uint8_t>, void*>& objects, char kind,
                                 const Description& description, MemoryLabel label)
{
    void*& slot = objects[KeyOf(kind, description)];
    if (slot == nullptr)
    {
        Object* object = static_cast<Object*>(VEXRA_MALLOC(label, sizeof(Object)));
        std::memcpy(&object->source, &description, sizeof(description));
        slot = object;
    }
    return static_cast<Object*>(slot);
}

DeviceBlendState* SpyGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    // Logged before the lookup, so repeats count as calls but not as objects: three calls with one
    // state give three log entries and one state object. The other three state kinds work the same
    // way.
    RecordingGfxDevice::CreateBlendState(state);
    return FindOrCreateState<DeviceBlendState>(m_StateObjects, 'b', state, m_MemLabel);
}

DeviceDepthState* SpyGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    RecordingGfxDevice::CreateDepthState(state);
    return FindOrCreateState<DeviceDepthState>(m_StateObjects, 'd', state, m_MemLabel);
}

DeviceStencilState* SpyGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    RecordingGfxDevice::CreateStencilState(state);
    return FindOrCreateState<DeviceStencilState>(m_StateObjects, 's', state, m_MemLabel);
}

DeviceRasterState* SpyGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    RecordingGfxDevice::CreateRasterState(state);
    return FindOrCreateState<DeviceRasterState>(m_StateObjects, 'r', state, m_MemLabel);
}

size_t SpyGfxDevice::GetStateObjectCount() const
{
    return m_StateObjects.size();
}

// Contents start as zeros unless initialData is given, which must then supply desc.size bytes. The
// buffer joins the device's list, from which the destructor releases any still alive.
GfxBuffer* SpyGfxDevice::CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags)
{
    RecordingGfxDevice::CreateBuffer(desc, initialData, flags);
    SpyBuffer* buffer = VEXRA_NEW(SpyBuffer, m_MemLabel)();
    buffer->desc = desc;
    buffer->bytes.assign(desc.size, 0);
    if (initialData != nullptr)
        std::memcpy(buffer->bytes.data(), initialData, desc.size);
    AddBufferToList(buffer);
    ++m_LiveBuffers;
    return buffer;
}

// Replaces the whole contents, so data must hold as many bytes as the buffer was created with.
void SpyGfxDevice::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    RecordingGfxDevice::UpdateBuffer(buffer, data, flags);
    auto* spy = static_cast<SpyBuffer*>(buffer);
    std::memcpy(spy->bytes.data(), data, spy->bytes.size());
}

void* SpyGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    RecordingGfxDevice::BeginBufferWrite(buffer, offset, size);
    auto* spy = static_cast<SpyBuffer*>(buffer);
    // Subtracting instead of adding offset and size avoids overflow. In a 100-byte buffer at
    // offset 60, a size of 40 passes and 41 is refused. A refused write is not counted as open, so
    // it must not be followed by EndBufferWrite.
    if (m_RefuseBufferWrites || offset > spy->bytes.size() || size > spy->bytes.size() - offset)
        return nullptr;
    ++m_OpenWrites;
    return spy->bytes.data() + offset;
}

// The caller wrote straight into the buffer's bytes, so nothing is copied here; the call only
// balances the open-write count.
void SpyGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    RecordingGfxDevice::EndBufferWrite(buffer, bytesWritten);
    --m_OpenWrites;
}

void SpyGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    RecordingGfxDevice::DeleteBuffer(buffer);
    // Deleting null is logged but changes nothing else.
    if (buffer == nullptr)
        return;
    RemoveBufferFromList(buffer);
    --m_LiveBuffers;
    VEXRA_DELETE(static_cast<SpyBuffer*>(buffer), m_MemLabel);
}

// The pointer stays valid until the buffer is deleted, since its storage is sized once at
// creation.
uint8_t* SpyGfxDevice::GetBufferData(GfxBuffer* buffer)
{
    return static_cast<SpyBuffer*>(buffer)->bytes.data();
}

VertexDeclaration* SpyGfxDevice::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    RecordingGfxDevice::GetVertexDeclaration(layout);
    return m_Declarations->GetVertexDeclaration(layout);
}

void SpyGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                               const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration);
    // The ranges and the current world matrix are copied, but the index buffer is kept only as a
    // pointer and the streams only as a count.
    m_BufferDraws.push_back(
        BufferDraw{indexBuffer, streamCount, std::vector<DrawBuffersRange>(ranges, ranges + rangeCount), GetWorldMatrix()});
}

bool SpyGfxDevice::IsShaderActive(int32_t stage) const
{
    RecordingGfxDevice::IsShaderActive(stage);
    // Only the vertex stage can be active. With m_ShaderActive off, ImmediateModeRecord::End
    // reports its missing-pass error and skips the draw, unless noPassCheck is set.
    return m_ShaderActive && stage == kShaderVertex;
}

size_t SpyGfxDevice::RenderSurfaceStructMemorySize(bool colorSurface) const
{
    RecordingGfxDevice::RenderSurfaceStructMemorySize(colorSurface);
    return sizeof(RenderSurfaceBase) + 16;
}

bool SpyGfxDevice::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t createFlags)
{
    RecordingGfxDevice::CreateColorRenderSurfacePlatform(surface, createFlags);
    // m_FailSurfaces makes colour and depth creation fail alike, which lets callers' failure paths
    // run.
    return !m_FailSurfaces;
}

bool SpyGfxDevice::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t createFlags)
{
    RecordingGfxDevice::CreateDepthRenderSurfacePlatform(surface, createFlags);
    return !m_FailSurfaces;
}

void SpyGfxDevice::SetViewport(const RectInt& rect)
{
    RecordingGfxDevice::SetViewport(rect);
    m_Viewport = rect;
}

RectInt SpyGfxDevice::GetViewport() const
{
    RecordingGfxDevice::GetViewport();
    return m_Viewport;
}

RenderSurfaceHandle SpyGfxDevice::GetActiveRenderColorSurface(int32_t index) const
{
    RecordingGfxDevice::GetActiveRenderColorSurface(index);
    if (index < 0 || index >= 8)
        return nullptr;
    // A colour count of 0 means the back buffer is the target, and it has a single colour surface
    // at index 0. The depth and count queries below apply the same rule, so the count is then 1.
    return m_Targets.colorCount > 0 ? m_Targets.color[index] : (index == 0 ? m_BackBufferColor : nullptr);
}

RenderSurfaceHandle SpyGfxDevice::GetActiveRenderDepthSurface() const
{
    RecordingGfxDevice::GetActiveRenderDepthSurface();
    return m_Targets.colorCount > 0 ? m_Targets.depth : m_BackBufferDepth;
}

int32_t SpyGfxDevice::GetActiveRenderTargetCount() const
{
    RecordingGfxDevice::GetActiveRenderTargetCount();
    return m_Targets.colorCount > 0 ? m_Targets.colorCount : 1;
}

void SpyGfxDevice::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    RecordingGfxDevice::SetRenderTargetsImpl(setup);
    m_Targets = setup;
}

void SpyGfxDevice::SetBackfaceMode(bool backface)
{
    RecordingGfxDevice::SetBackfaceMode(backface);
    m_Backface = backface;
}

DynamicVBO* SpyGfxDevice::CreateDynamicVBO()
{
    RecordingGfxDevice::CreateDynamicVBO();
    // The buffer receives a static function and this device as its user data, which
    // RecordChunkDraw casts back.
    return VEXRA_NEW(CpuDynamicVBO, m_MemLabel)(&RecordChunkDraw, this, m_MemLabel);
}

// Copies a chunk's contents into a record of its own, because the chunk's memory may be reused
// after the draw. Missing vertex data, index data or ranges leave the matching vector empty.
void SpyGfxDevice::RecordChunkDraw(const DynamicVBODraw& draw, void* userData)
{
    auto& device = *static_cast<SpyGfxDevice*>(userData);
    ChunkDraw record;
    record.topology = draw.topology;
    record.vertexCount = draw.vertexCount;
    record.indexCount = draw.indexCount;
    record.channelMask = draw.channelMask;
    record.stride = draw.stride;
    record.declaration = draw.declaration;
    const auto* vertices = static_cast<const uint8_t*>(draw.chunk->vertexData);
    if (vertices != nullptr)
        record.vertices.assign(vertices, vertices + static_cast<size_t>(draw.vertexCount) * draw.stride);
    if (draw.chunk->indexData != nullptr)
        record.indices.assign(draw.chunk->indexData, draw.chunk->indexData + draw.indexCount);
    record.world = device.GetWorldMatrix();
    if (draw.ranges != nullptr && draw.rangeCount > 0)
        record.ranges.assign(draw.ranges, draw.ranges + draw.rangeCount);
    device.m_ChunkDraws.push_back(std::move(record));
}

// Drops the recorded draws and sheets but leaves the call log alone, so CountCalls still includes
// earlier draws.
void SpyGfxDevice::ClearDraws()
{
    m_ChunkDraws.clear();
    m_BufferDraws.clear();
    m_AppliedSheets.clear();
}

// Takes a snapshot of a sheet, so later changes to it do not alter the record. Values are keyed by
// id and kind together, and each stores its element count with ElementSize(kind) times count
// bytes.
void SpyGfxDevice::RecordSheet(const ShaderPropertySheet& properties, bool shared)
{
    AppliedSheet sheet;
    sheet.shared = shared;
    for (int32_t i = 0; i < properties.GetPropertyCount(); ++i)
    {
        const int32_t id = properties.GetPropertyID(i);
        const int32_t kind = properties.GetPropertyKind(i);
        ShaderPropertySheet::Value value;
        // The id and kind were just read from this same sheet, so the lookup's result is not
        // checked.
        properties.Find(id, kind, value);
        const auto* bytes = static_cast<const uint8_t*>(value.data);
        sheet.values[{id, kind}] = {value.count, std::vector<uint8_t>(bytes, bytes + ShaderPropertySheet::ElementSize(kind) * value.count)};
    }
    m_AppliedSheets.push_back(std::move(sheet));
}

void SpyGfxDevice::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    RecordingGfxDevice::SetShaderPropertiesCopied(properties);
    RecordSheet(properties, false);
}

void SpyGfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    // Logs the name directly instead of calling the recording version, so no base implementation
    // runs for this call.
    Record("SetShaderPropertiesShared");
    RecordSheet(properties, true);
}

// Reads the first float of one element, so for a kind with 16-byte elements, element 2 is read at
// byte 32. A missing property or an element past the count gives NaN, which compares unequal to
// any expected value. The element index must not be negative.
float SpyGfxDevice::AppliedSheet::Float(int32_t id, int32_t kind, int32_t element) const
{
    const auto it = values.find({id, kind});
    if (it == values.end() || element >= it->second.first)
        return __builtin_nanf("");
    float value;
    // Copied with memcpy because the value is stored as plain bytes, not as float objects.
    std::memcpy(&value, it->second.second.data() + static_cast<size_t>(element) * ShaderPropertySheet::ElementSize(kind), sizeof(value));
    return value;
}
