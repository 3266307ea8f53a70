/*
 * Records rendering commands as a packed byte stream and replays them on the graphics device.
 * AppendRenderingCommand writes an id and its arguments; RenderingCommandReader walks the stream
 * and hands out a command only after checking its bounds; CommandExecution then runs it, reading
 * its arguments at fixed byte offsets. Writer, reader and execution must therefore agree on each
 * command's layout. Objects are mostly named by instance id and looked up during the run, while
 * temporary targets are found by name in a table that has to be set before the first command.
 * CommandBufferEventLists holds counted references to buffers, sorted by event.
 */
#include "Runtime/Camera/RenderingCommandBuffer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ProceduralDrawing.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Lumaform/ComputeBuffer.h"
#include "Runtime/Lumaform/ComputeShader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Textures/CopyTexture.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureShaderProperties.h"

namespace
{
// Sizes the arrays for saved and newly bound colour targets; the reader rejects streams that ask
// for more, so later code can index with the stream's count.
constexpr uint32_t kMaxColorTargets = 8;

// The arguments of these ids start on an 8-byte boundary of the stream. The writer and the reader
// both ask this function, because a different answer on either side would shift the arguments by
// four bytes.
bool HasEightByteValues(uint32_t id)
{
    return id == kRenderCommandCopyCounterValue || id == kRenderCommandIssuePluginEvent ||
           id == kRenderCommandMarkerA || id == kRenderCommandMarkerB;
}

// Length of the fixed commands from their arguments' start; 0 for the counted ones.
uint32_t FixedLength(uint32_t id)
{
    // Indexed by command id, so the entries must stay in the order of the ids and a new command
    // needs its length at the matching place. There is no range check here: the caller has to
    // reject ids above kRenderCommandLast first.
    static const uint32_t kLengths[kRenderCommandLast + 1] = {
        12, 80, 88, 88, 16, 24, 0, 24, 16, 28, 24, 24, 124, 16, 68, 32, 28,
        52, 8, 20, 68, 16, 8, 0, 0, 0, 132, 16, 8, 8, 16, 8, 8};
    return kLengths[id];
}

// Rounds up to a multiple: 13 with alignment 4 gives 16 / 4 * 4 = 16, and 12 stays 12 because 15 /
// 4 is 3.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Copied with memcpy because the bytes need not be aligned for an int in memory, and reading them
// through a cast pointer would break the aliasing rules.
int32_t ReadInt(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
}

RenderingCommandBuffer::RenderingCommandBuffer(MemoryLabel label, const char* name)
    : ThreadSharedObject(label), m_Stream(label), m_PropertyBlocks(label), m_Name(name)
{
}

// The copy shares the property blocks, so it takes its own reference on each. Temporary targets
// are not copied: they belong to the run of one buffer, and two owners would both give them back.
RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& other, MemoryLabel label)
    : ThreadSharedObject(label), m_Stream(other.m_Stream, label), m_PropertyBlocks(other.m_PropertyBlocks, label),
      m_RenderNodeCount(other.m_RenderNodeCount), m_Name(other.m_Name)
{
    for (ShaderPropertySheet* block : m_PropertyBlocks)
        if (block != nullptr)
            block->Retain();
}

void RenderingCommandBuffer::ReleasePropertyBlocks()
{
    for (ShaderPropertySheet* block : m_PropertyBlocks)
        if (block != nullptr)
            block->Release();
    m_PropertyBlocks.clear_dealloc();
}

// The stream and the blocks go together, since draw commands in the stream refer to blocks by
// index.
void RenderingCommandBuffer::Clear()
{
    m_Stream.clear();
    m_RenderNodeCount = 0;
    ReleasePropertyBlocks();
}

// The buffer takes its own reference and the caller keeps the one it had. A null block still takes
// up an entry, so the returned index, which is what a draw command stores, stays equal to the
// position in the array.
int32_t RenderingCommandBuffer::AddPropertyBlock(ShaderPropertySheet* block)
{
    if (block != nullptr)
        block->Retain();
    m_PropertyBlocks.push_back(block);
    return static_cast<int32_t>(m_PropertyBlocks.size()) - 1;
}

// An index outside the array, -1 included, gives null, and the draw then runs without extra
// properties.
ShaderPropertySheet* RenderingCommandBuffer::GetPropertyBlock(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_PropertyBlocks.size() ? m_PropertyBlocks[index] : nullptr;
}

void AppendRenderingCommand(RenderingCommandBuffer& buffer, uint32_t id, const void* args, size_t size)
{
    dynamic_array<uint8_t>& stream = buffer.GetStreamForWriting();
    const size_t at = AlignUp(stream.size(), 4);
    // Offsets are counted from the start of the stream. With 16 bytes already written, an ordinary
    // command puts its id at 16 and its arguments at 20; one with 8-byte values puts the id at 16
    // and its arguments at 24, leaving four bytes of padding.
    const size_t argsAt = HasEightByteValues(id) ? AlignUp(at + 4, 8) : at + 4;
    const size_t old = stream.size();
    stream.resize_uninitialized(argsAt + size);
    // The resize leaves the new bytes undefined, so the gaps are zeroed to give equal commands
    // equal bytes. This covers the id's place as well and must come before the id is written.
    std::memset(stream.data() + old, 0, argsAt - old);
    std::memcpy(stream.data() + at, &id, sizeof(id));
    if (size != 0)
        std::memcpy(stream.data() + argsAt, args, size);
    if (id == kRenderCommandDrawRenderer || id == kRenderCommandDrawMesh || id == kRenderCommandDrawMeshInstanced ||
        id == kRenderCommandDrawMeshInstancedIndirect)
        buffer.AddRenderNodes(1);
}

RenderingCommandReader::RenderingCommandReader(const RenderingCommandBuffer& buffer) : m_Buffer(buffer) {}

// Moves to the end of the stream as well as setting the flag, because after a malformed command
// the start of the next one is unknown. Returning false lets Next pass the result straight on.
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
    // Reaching the end gives false without a failure; callers tell the two cases apart with
    // Failed.
    if (m_Failed || m_Position >= size)
        return false;
    const size_t at = AlignUp(m_Position, 4);
    // One to three leftover bytes cannot hold an id. In a stream of 14 bytes with the position at
    // 12, the id would end at 16, so this is reported instead of read.
    if (at + 4 > size)
        return Fail(Format("RenderingCommandBuffer: a command id runs past the end of the stream at byte %zu in %s",
                           at, m_Buffer.GetName()));
    uint32_t id;
    std::memcpy(&id, stream.data() + at, sizeof(id));
    // Must come before FixedLength, which uses the id as a table index without checking it.
    if (id > kRenderCommandLast)
        return Fail(Format("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s",
                           static_cast<int32_t>(id), m_PreviousID, m_Buffer.GetName()));
    const size_t argsAt = HasEightByteValues(id) ? AlignUp(at + 4, 8) : at + 4;
    const uint8_t* args = stream.data() + argsAt;
    // Alignment can push the arguments' start past the end of the stream. The plain subtraction
    // would then wrap round to a huge size, so it becomes 0 and the checks below fail as intended.
    const size_t available = argsAt <= size ? size - argsAt : 0;

    // The counted commands: the count lies in the fixed head, checked first.
    uint64_t length = FixedLength(id);
    // The head is the part that must be present before a count can be read from it: 12 bytes where
    // the count lies at offset 8, and 8 bytes where it lies at offset 4. For a fixed command the
    // head is already the whole length.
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
        // Some fixed commands are also 8 bytes long, so the head alone does not identify an array
        // command; the table's length of 0 does.
        const int32_t count = ReadInt(args + 4);
        if (count < 0)
            return Fail(Format("RenderingCommandBuffer: command %u at byte %zu has a negative count %d in %s", id, at,
                               count, m_Buffer.GetName()));
        // The size is computed in 64 bits so that a large count cannot wrap: 3 matrices need 8 +
        // 64 * 3 = 200 bytes, and the largest int count still gives a true length, which the next
        // check compares with what is left.
        const uint64_t element = id == kRenderCommandSetGlobalFloatArray ? 4 : (id == kRenderCommandSetGlobalVectorArray ? 16 : 64);
        length = 8 + element * static_cast<uint64_t>(count);
    }
    if (length > available)
        return Fail(Format("RenderingCommandBuffer: command %u at byte %zu runs past the end of the stream in %s", id,
                           at, m_Buffer.GetName()));

    if (id == kRenderCommandSetRenderTargetMulti)
    {
        // Read as unsigned, so a negative count turns into a large one and is rejected by the same
        // comparison.
        const uint32_t colors = static_cast<uint32_t>(ReadInt(args));
        if (colors > kMaxColorTargets)
            return Fail(Format("RenderingCommandBuffer: SetRenderTarget with %d colour targets (at most 8) in %s",
                               ReadInt(args), m_Buffer.GetName()));
    }
    // Built-in values are later written straight into the device's tables by index, so an index
    // outside a table has to be stopped here. Other names go to a property sheet and need no such
    // check.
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

    // The view points into the buffer's own stream and is good only until that stream is changed,
    // so commands must not be appended while a reader is in use.
    command.id = id;
    command.args = args;
    command.length = static_cast<uint32_t>(length);
    command.offset = static_cast<uint32_t>(at);
    // The raw end is stored without rounding; the next call aligns it, just as the writer did when
    // it appended the following command.
    m_Position = argsAt + length;
    m_PreviousID = static_cast<int32_t>(id);
    return true;
}

CommandBufferEventLists::CommandBufferEventLists(int32_t eventCount, MemoryLabel label)
    : m_EventCount(eventCount), m_Label(label)
{
    // The arrays are sized for kMaxEvents whatever the count is, so the count only limits which of
    // them may be used.
    VEXRA_ASSERT(eventCount >= 0 && eventCount <= kMaxEvents);
    for (int32_t e = 0; e < kMaxEvents; ++e)
    {
        m_Buffers[e] = dynamic_array<RenderingCommandBuffer*>(label);
        m_Masks[e] = dynamic_array<uint32_t>(label);
    }
}

// The new lists take over the source's buffers and the source is left with copies, which is why
// the parameter is not const. Work queued with the new lists can then replay the original objects
// while the source's own entries are separate ones.
CommandBufferEventLists::CommandBufferEventLists(CommandBufferEventLists& source)
    : CommandBufferEventLists(source.m_EventCount, source.m_Label)
{
    for (int32_t e = 0; e < m_EventCount; ++e)
    {
        for (size_t i = 0; i < source.m_Buffers[e].size(); ++i)
        {
            // A reference to the slot itself: the pointer is first handed to the new list, its
            // reference moving along without a Retain, and then the slot is overwritten with the
            // copy. Masks are copied at the same index to keep the two arrays in step.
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

// Adds one entry to both arrays even for a null buffer, because a buffer and its mask are matched
// by index. The list holds its own reference until the event is cleared.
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


RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseRenderingTempTargets(m_TempTargets);
    ReleasePropertyBlocks();
}

// Emptying the table makes a second call harmless, which matters because a buffer's targets are
// released both after a run and in its destructor.
void ReleaseRenderingTempTargets(RenderingTempTargets& table)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    for (const RenderingTempTarget& entry : table)
        if (entry.texture != nullptr)
            pool.ReleaseTempBuffer(entry.texture);
    table.clear_dealloc();
}

// Works only while a table is set, which ExecuteRenderingCommandBuffer does before it runs
// commands. An unknown name gives null without a message here; Resolve reports it together with
// the command it came from.
RenderTexture* RenderingCommandBuffer::FindTempRT(int32_t nameID) const
{
    if (m_ActiveTempRTs == nullptr)
    {
        FastPropertyName name;
        name.index = nameID;
        ErrorString(Format("CommandBuffer %s FindTempRT %s called while command buffer is not setup for execution "
                           "(m_ActiveTempRTs is NULL)",
                           GetName(), name.GetName())
                        .c_str());
        return nullptr;
    }
    for (const RenderingTempTarget& entry : *m_ActiveTempRTs)
        if (entry.nameID == nameID)
            return entry.texture;
    return nullptr;
}

// Temporary targets outlive the run that made them and go back to the pool only here. A table
// shared by the caller is not touched, only forgotten, and stays the caller's to release.
void RenderingCommandBuffer::CleanupAfterExecution()
{
    ReleaseRenderingTempTargets(m_TempTargets);
    m_ActiveTempRTs = nullptr;
}

void CommandBufferEventLists::CleanupAfterRendering()
{
    for (int32_t e = 0; e < m_EventCount; ++e)
        for (RenderingCommandBuffer* buffer : m_Buffers[e])
            if (buffer != nullptr)
                buffer->CleanupAfterExecution();
}

// The result of a run is not passed back to the walk, so a malformed buffer reports its error and
// does not stop the ones selected after it.
void CommandBufferEventLists::ExecuteEvent(int32_t event, uint32_t mask, GfxDevice& device, PassApplyContext& context)
{
    ForEachSelected(event, mask,
                    [&](RenderingCommandBuffer& buffer) { ExecuteRenderingCommandBuffer(buffer, device, context); });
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

// An identifier takes 12 bytes of the arguments, so the field after a target lies 12 bytes further
// on.
RenderTargetIdentifier ReadTarget(const uint8_t* p)
{
    return ReadValue<RenderTargetIdentifier>(p);
}

// Id 0 means no object and skips the lookup. Callers must expect null, since an object can be gone
// by the time its command runs.
template <class T>
T* FindObject(int32_t instanceID)
{
    return instanceID == 0 ? nullptr : PPtr<T>::FromInstanceID(instanceID).Get();
}

// Both hooks are set from outside through the setters below; until then the commands that depend
// on them draw nothing.
CommandBufferMeshDrawer gMeshDrawer = nullptr;
CommandBufferRendererLookup gRendererLookup = nullptr;

constexpr int32_t kBuiltinTargetCurrentActive = 1;
constexpr int32_t kBuiltinTargetCameraTarget = 2;
constexpr int32_t kBuiltinTargetCount = 20;

// One run of a buffer: the state it put aside and what it changed.
class CommandExecution
{
public:
    CommandExecution(RenderingCommandBuffer& buffer, GfxDevice& device, PassApplyContext& context)
        : m_Buffer(buffer), m_Device(device), m_Context(context)
    {
    }
    ~CommandExecution()
    {
        if (m_Nodes != nullptr)
            VEXRA_DELETE(m_Nodes, MemLabel::Renderer);
    }
    CommandExecution(const CommandExecution&) = delete;
    CommandExecution& operator=(const CommandExecution&) = delete;

    void Save();
    void Restore();
    void Run(const RenderingCommandView& c);

private:
    bool Resolve(int32_t builtinType, int32_t nameID, const char* label, RenderTexture*& texture);
    bool ResolveTexture(const RenderTargetIdentifier& target, const char* label, Texture*& texture);
    template <class Value>
    void SetGlobalValue(const RenderingCommandView& c);
    Material* FindMaterial(int32_t instanceID);
    // The material's passes a draw runs (pass -1: all), or false with the command's report.
    bool PassRange(Material& material, int32_t pass, const char* command, int32_t& first, int32_t& end);
    void DrawProcedural(const RenderingCommandView& c, bool indirect);
    void DrawMesh(const RenderingCommandView& c);
    void DrawRenderer(const RenderingCommandView& c);
    void DrawMeshInstanced(const RenderingCommandView& c, bool indirect);
    // Each pass of [first, end) applied, the command's block handed over, then the mesh drawn.
    void DrawMeshPasses(Material& material, int32_t first, int32_t end, int32_t block, CommandBufferMeshDraw& draw);
    // The command's property block as the next draw's properties (none for -1 or a bad index).
    void ApplyPropertyBlock(int32_t block);
    void SetRenderTarget(const RenderingCommandView& c);
    void SetRenderTargetMulti(const RenderingCommandView& c);
    void CopyTexture(const RenderingCommandView& c);
    void Blit(const RenderingCommandView& c);
    void GetTemporaryRT(const RenderingCommandView& c);
    void SetShadowSamplingMode(const RenderingCommandView& c);
    void RunCompute(const RenderingCommandView& c);

    RenderingCommandBuffer& m_Buffer;
    GfxDevice& m_Device;
    PassApplyContext& m_Context;

    // The members from here to the stencil flag are filled by Save and read back by Restore.
    float m_Bias = 0.0f;
    float m_SlopeBias = 0.0f;
    Matrix4x4f m_World, m_View, m_Projection;
    int32_t m_ColorCount = 0;
    RenderSurfaceHandle m_Colors[kMaxColorTargets] = {};
    RenderSurfaceHandle m_Depth = nullptr;
    RenderTexture* m_Textures[kMaxColorTargets] = {};
    int32_t m_CubeFace = -1;
    bool m_ApplyStencil = true;

    // Set by the commands that rebind targets, so that Restore leaves the targets alone when none
    // of them did.
    bool m_TargetsChanged = false;
    bool m_MatricesChanged = false;
    // Id 0 with a null pointer is a valid starting state for this cache, because id 0 finds no
    // object anyway.
    int32_t m_LastMaterialID = 0;
    Material* m_LastMaterial = nullptr;
    RenderTexture* m_ShadowMap = nullptr;
    int32_t m_ShadowMapFilter = 0;
    RenderNodeQueue* m_Nodes = nullptr;   // the renderers' nodes of this run (made on first use)
    PageBuffer m_NodePages;
};

void CommandExecution::Save()
{
    m_Device.GetGlobalDepthBias(m_Bias, m_SlopeBias);
    m_World = m_Device.GetWorldMatrix();
    m_View = m_Device.GetViewMatrix();
    m_Projection = m_Device.GetProjectionMatrix();
    // Limited to the size of the arrays it indexes.
    m_ColorCount = std::min<int32_t>(m_Device.GetActiveRenderTargetCount(), kMaxColorTargets);
    for (int32_t i = 0; i < m_ColorCount; ++i)
    {
        m_Colors[i] = m_Device.GetActiveRenderColorSurface(i);
        m_Textures[i] = RenderTexture::GetActive(static_cast<uint32_t>(i));
    }
    m_Depth = m_Device.GetActiveRenderDepthSurface();
    m_CubeFace = m_Device.GetRenderTargetValues()[1];
    m_ApplyStencil = m_Context.m_ApplyStencilState;
    // The commands run with stencil state applied, whatever the caller had chosen; the caller's
    // choice was kept just above and is put back by Restore.
    m_Context.m_ApplyStencilState = true;
}

void CommandExecution::Restore()
{
    if (m_ShadowMap != nullptr)
    {
        m_ShadowMap->SetShadowSamplingMode(0);
        m_ShadowMap->SetFilterMode(m_ShadowMapFilter);
    }
    if (m_TargetsChanged)
    {
        // Surfaces and textures are given back together, so that both the device's binding and the
        // active render textures match what Save found. With no colour target saved, the call
        // without a texture is used instead.
        if (m_ColorCount > 0)
            RenderTexture::SetActiveSurfaces(m_ColorCount, m_Colors, m_Depth, m_Textures, 0, m_CubeFace, 0, 0);
        else
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    }
    m_Context.m_ApplyStencilState = m_ApplyStencil;
    m_Device.SetGlobalDepthBias(m_Bias, m_SlopeBias);
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // Must follow the three matrices above, because the built-in shader values are derived from
    // what the device holds at this moment.
    if (m_MatricesChanged)
        SetCameraBuiltinMatricesFromDevice(m_Device);
}

// A target of a command by its built-in type: 1 the bound colour target 0, 2 the current camera's
// target (null: the back buffer), 3 to 19 the current camera's built-in textures (its depth and
// depth-normals textures; a missing one is reported), any other type the temporary target of the
// name id (-1: what the caller preset).
bool CommandExecution::Resolve(int32_t builtinType, int32_t nameID, const char* label, RenderTexture*& texture)
{
    if (builtinType == kBuiltinTargetCurrentActive)
    {
        texture = RenderTexture::GetActive(0);
        return true;
    }
    if (builtinType >= kBuiltinTargetCameraTarget && builtinType < kBuiltinTargetCount)
    {
        RenderManager* manager = GetRenderManager();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        RenderTexture* builtin = camera != nullptr ? camera->GetBuiltinRenderTexture(builtinType) : nullptr;
        if (builtin != nullptr || builtinType == kBuiltinTargetCameraTarget)
        {
            // For the camera target null is a valid answer, so it counts as found; for the other
            // built-in textures null means the camera does not have one.
            texture = builtin;
            return true;
        }
        ErrorString(Format("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                           builtinType, m_Buffer.GetName(), label)
                        .c_str());
        return false;
    }
    // Texture is left as it was. A caller that first looked up the instance id thus keeps that
    // object, which makes the order here built-in type, then name, then instance id.
    if (nameID == -1)
        return true;
    if (RenderTexture* found = m_Buffer.FindTempRT(nameID))
    {
        texture = found;
        return true;
    }
    FastPropertyName name;
    name.index = nameID;
    ErrorString(Format("CommandBuffer: temporary render texture %s not found while executing %s (%s)", name.GetName(),
                       m_Buffer.GetName(), label)
                    .c_str());
    return false;
}

// A texture argument: the object of the instance id when there is one, else the resolved target.
bool CommandExecution::ResolveTexture(const RenderTargetIdentifier& target, const char* label, Texture*& texture)
{
    // Unlike in Resolve's other callers, the instance id wins over the built-in type here. True
    // can still come with a null texture, for example when the camera draws to the back buffer, so
    // callers that need one must test for it.
    texture = FindObject<Texture>(target.instanceID);
    if (texture != nullptr)
        return true;
    RenderTexture* resolved = nullptr;
    if (!Resolve(target.builtinType, target.nameID, label, resolved))
        return false;
    texture = resolved;
    return true;
}

// A global vector or matrix: built-in names into the device's tables (the reader checked the
// index against their size), other names into the context's global sheet.
template <class Value>
void CommandExecution::SetGlobalValue(const RenderingCommandView& c)
{
    FastPropertyName name;
    name.index = ReadInt(c.args);
    const Value value = ReadValue<Value>(c.args + 4);
    constexpr bool kVector = std::is_same_v<Value, Vector4f>;
    BuiltinShaderParamValues& builtins = m_Device.GetBuiltinParamValues();
    if (kVector ? name.IsBuiltinVector() : name.IsBuiltinMatrix())
    {
        // Decided at compile time, because each setter takes only its own value type and the other
        // branch would not compile.
        if constexpr (kVector)
            builtins.SetVector(name.BuiltinIndex(), value);
        else
            builtins.SetMatrix(name.BuiltinIndex(), value);
    }
    else if (m_Context.m_GlobalProperties != nullptr && ShaderPropertyName::IsSheetNameID(name.index))
    {
        if constexpr (kVector)
            m_Context.m_GlobalProperties->SetVector(name.index, value);
        else
            m_Context.m_GlobalProperties->SetMatrix(name.index, value);
    }
}

// Runs of draws with one material look it up once (objects are not destroyed during a run).
Material* CommandExecution::FindMaterial(int32_t instanceID)
{
    // The id is compared, not the pointer, so a material that was not found is remembered too and
    // is not searched for again on each draw.
    if (instanceID != m_LastMaterialID)
    {
        m_LastMaterial = FindObject<Material>(instanceID);
        m_LastMaterialID = instanceID;
    }
    return m_LastMaterial;
}

// Turns the pass argument into a half-open range. With 3 passes, -1 gives 0 to 3, 2 gives 2 to 3,
// and 3 is reported. A material without passes accepts -1 and yields an empty range, so nothing is
// drawn.
bool CommandExecution::PassRange(Material& material, int32_t pass, const char* command, int32_t& first, int32_t& end)
{
    const int32_t passCount = material.GetPassCount();
    if (pass < -1 || pass >= passCount)
    {
        ErrorString(Format("RenderingCommandBuffer: invalid pass index %i in %s", pass, command).c_str());
        return false;
    }
    first = pass == -1 ? 0 : pass;
    end = pass == -1 ? passCount : pass + 1;
    return true;
}

void CommandExecution::DrawProcedural(const RenderingCommandView& c, bool indirect)
{
    // The 64 bytes before this hold the world matrix. Both forms share the layout; only the values
    // at 76 and 80 mean something different, and the indirect form takes them as unsigned.
    Material* material = FindMaterial(ReadInt(c.args + 64));
    int32_t first = 0, end = 0;
    if (material == nullptr ||
        !PassRange(*material, ReadInt(c.args + 68), indirect ? "DrawProceduralIndirect" : "DrawProcedural", first, end))
        return;
    m_Device.SetWorldMatrixAndType(ReadValue<Matrix4x4f>(c.args), 1);
    // Kept so that changes to the enabled keywords while passes are applied do not carry over to
    // the next command.
    const ShaderKeywordSet keywords = m_Context.m_EnabledKeywords;
    const int32_t topology = ReadInt(c.args + 72);
    const int32_t block = ReadInt(c.args + 84);
    for (int32_t p = first; p < end; ++p)
    {
        if (material->SetPass(p, m_Context) == -1)
            continue;
        // Handed over again for each pass and after SetPass, because the block counts for the next
        // draw only and has to come on top of the pass that was just applied.
        ApplyPropertyBlock(block);
        if (indirect)
            Graphics::DrawProceduralIndirect(topology, static_cast<uint32_t>(ReadInt(c.args + 76)),
                                             static_cast<uint32_t>(ReadInt(c.args + 80)));
        else
            Graphics::DrawProcedural(topology, ReadInt(c.args + 76), ReadInt(c.args + 80));
    }
    m_Context.m_EnabledKeywords = keywords;
}

void CommandExecution::ApplyPropertyBlock(int32_t block)
{
    if (const ShaderPropertySheet* properties = m_Buffer.GetPropertyBlock(block))
        m_Device.SetShaderPropertiesCopied(*properties);
}

// The draw record is reused across passes and only its channel mask changes. That mask is what
// SetPass returned; -1 means the pass could not be applied, and it is skipped without stopping the
// others.
void CommandExecution::DrawMeshPasses(Material& material, int32_t first, int32_t end, int32_t block,
                                      CommandBufferMeshDraw& draw)
{
    for (int32_t p = first; p < end; ++p)
    {
        const int32_t channels = material.SetPass(p, m_Context);
        if (channels == -1)
            continue;
        ApplyPropertyBlock(block);
        draw.channelMask = static_cast<uint32_t>(channels);
        gMeshDrawer(draw);
    }
}

void CommandExecution::DrawMesh(const RenderingCommandView& c)
{
    Mesh* mesh = FindObject<Mesh>(ReadInt(c.args + 64));
    Material* material = FindMaterial(ReadInt(c.args + 68));
    int32_t first = 0, end = 0;
    // The pass check stands last because it needs a material; the earlier tests protect that
    // dereference.
    if (mesh == nullptr || material == nullptr || gMeshDrawer == nullptr ||
        !PassRange(*material, ReadValue<int16_t>(c.args + 74), "DrawMesh", first, end))
        return;
    CommandBufferMeshDraw draw;
    draw.mesh = mesh;
    // Submesh and pass are packed as two 16-bit values at 72 and 74, between the material id and
    // the block index.
    draw.subMeshIndex = ReadValue<int16_t>(c.args + 72);
    m_Device.SetWorldMatrixAndType(ReadValue<Matrix4x4f>(c.args), 0);
    const ShaderKeywordSet keywords = m_Context.m_EnabledKeywords;
    DrawMeshPasses(*material, first, end, ReadInt(c.args + 76), draw);
    m_Context.m_EnabledKeywords = keywords;
}

void CommandExecution::DrawRenderer(const RenderingCommandView& c)
{
    BaseRenderer* renderer = gRendererLookup != nullptr ? gRendererLookup(ReadInt(c.args)) : nullptr;
    Material* material = FindMaterial(ReadInt(c.args + 4));
    const int32_t subMeshIndex = ReadValue<int16_t>(c.args + 8);
    int32_t first = 0, end = 0;
    if (renderer == nullptr || material == nullptr ||
        !PassRange(*material, ReadValue<int16_t>(c.args + 10), "DrawRenderer", first, end))
        return;
    if (m_Nodes == nullptr)
    {
        m_Nodes = VEXRA_NEW(RenderNodeQueue, MemLabel::Renderer)(MemLabel::Renderer);
        m_NodePages.Init(m_Nodes->GetPageAllocator());
    }
    // The index the new node will get, taken before appending. The renderer has to return this
    // same index once it has filled the node; any other result means there is nothing to draw.
    const uint32_t index = static_cast<uint32_t>(m_Nodes->GetNodeCount());
    m_Nodes->AppendNode();
    RenderNodeAddRequest request;
    request.renderer = renderer;
    request.outputIndex = index;
    request.pageBuffer = &m_NodePages;
    if (renderer->AddAsRenderNode(*m_Nodes, request) != static_cast<int32_t>(index))
        return;
    const RenderNode& node = m_Nodes->GetNode(index);
    if (node.drawOne == nullptr)
        return;
    const int32_t count = node.staticBatchSubMeshCount;
    // For a batched renderer the submesh is relative to its first one and held inside its range:
    // with first 5 and count 3, submesh 1 becomes 6 and submesh 7 becomes 5 + 2 = 7. With count 0
    // the index is added unchanged.
    const int32_t subMesh = node.staticBatchFirstSubMesh + (count != 0 && subMeshIndex >= count ? count - 1 : subMeshIndex);
    m_Device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    const ShaderKeywordSet keywords = m_Context.m_EnabledKeywords;
    for (int32_t p = first; p < end; ++p)
    {
        const int32_t channels = material->SetPass(p, m_Context);
        if (channels != -1)
            m_Nodes->GetNode(index).drawOne(*m_Nodes, index, static_cast<uint32_t>(channels), static_cast<uint32_t>(subMesh));
    }
    m_Context.m_EnabledKeywords = keywords;
}

// The direct form draws one instance per entry of its block's object-to-world array (a block
// without one draws nothing); the indirect form takes its instances from the argument buffer.
void CommandExecution::DrawMeshInstanced(const RenderingCommandView& c, bool indirect)
{
    // The names are looked up once, on the first instanced draw, and reused by later ones.
    static const int32_t kObjectToWorldArray = ShaderPropertyName::Find("vexra_ObjectToWorldArray");
    static const int32_t kInstancingOn = ShaderKeywords::GetIndex("INSTANCING_ON");
    static const int32_t kProceduralInstancingOn = ShaderKeywords::GetIndex("PROCEDURAL_INSTANCING_ON");
    Mesh* mesh = FindObject<Mesh>(ReadInt(c.args));
    Material* material = FindMaterial(ReadInt(c.args + 4));
    if (mesh == nullptr || material == nullptr || gMeshDrawer == nullptr)
        return;
    if (!indirect && !material->GetEnableInstancingVariants())
    {
        ErrorStringObject(Format("CommandBuffer: material '%s' cannot be used with DrawMeshInstanced because it "
                                 "doesn't enable instancing.",
                                 material->GetName())
                              .c_str(),
                          material->GetInstanceID());
        return;
    }
    int32_t first = 0, end = 0;
    if (!PassRange(*material, ReadValue<int16_t>(c.args + 10),
                   indirect ? "DrawMeshInstancedIndirect" : "DrawMeshInstanced", first, end))
        return;
    // The first 12 bytes are laid out alike in both forms. The direct one has its block right
    // after them, while the indirect one has the argument buffer at 12 and its offset at 16, which
    // moves the block to 20.
    const int32_t block = ReadInt(c.args + (indirect ? 20 : 12));
    CommandBufferMeshDraw draw;
    draw.mesh = mesh;
    draw.subMeshIndex = ReadValue<int16_t>(c.args + 8);
    if (indirect)
    {
        draw.argumentBuffer = static_cast<uint32_t>(ReadInt(c.args + 12));
        draw.argumentOffset = static_cast<uint32_t>(ReadInt(c.args + 16));
        if (draw.argumentBuffer == 0)
            return;
    }
    else
    {
        const ShaderPropertySheet* properties = m_Buffer.GetPropertyBlock(block);
        // The array must exist with matrix type. A missing block and a missing array both give -1,
        // so one test covers the two; an array of 50 matrices draws 50 instances.
        const int32_t array =
            properties != nullptr ? properties->FindPropertyIndex(kObjectToWorldArray, kShaderPropertyMatrix) : -1;
        if (array < 0)
            return;
        draw.instanceCount = static_cast<uint32_t>(properties->GetPropertyCount(array));
    }
    const ShaderKeywordSet keywords = m_Context.m_EnabledKeywords;
    // Enabled before the passes are applied, since SetPass receives this context and needs the
    // instancing keyword to be in it. The copy taken above removes it again afterwards.
    m_Context.m_EnabledKeywords.Enable(indirect ? kProceduralInstancingOn : kInstancingOn);
    DrawMeshPasses(*material, first, end, block, draw);
    m_Context.m_EnabledKeywords = keywords;
}

void CommandExecution::SetRenderTarget(const RenderingCommandView& c)
{
    const RenderTargetIdentifier target = ReadTarget(c.args);
    // Looked up first as the preset for Resolve, which replaces it when the command names a
    // built-in or temporary target. If that fails, the current targets stay bound.
    RenderTexture* texture = FindObject<RenderTexture>(target.instanceID);
    if (!Resolve(target.builtinType, target.nameID, "SetRenderTarget", texture))
        return;
    RenderTexture::SetActive(texture, ReadInt(c.args + 12), ReadInt(c.args + 16), ReadInt(c.args + 20), 0);
    m_TargetsChanged = true;
}

void CommandExecution::SetRenderTargetMulti(const RenderingCommandView& c)
{
    // After the count come three blocks of 8 ints, always at full size: instance ids at 4,
    // built-in types at 36 and names at 68. The depth target follows at 100, and three more ints
    // bring the total to 124 bytes.
    const int32_t count = ReadInt(c.args);  // at most 8: the reader checked it
    RenderSurfaceHandle colors[kMaxColorTargets] = {};
    RenderTexture* textures[kMaxColorTargets] = {};
    bool resolved = true;
    // Takes the texture by reference because it may change it: a texture that has neither surface
    // after creation is set to null, so that it is not recorded as active while the back buffer is
    // bound in its place.
    auto surfaceOf = [](RenderTexture*& texture, bool color) -> RenderSurfaceHandle {
        texture = RenderTexture::CreateIfNeeded(texture);
        RenderSurfaceHandle surface = nullptr;
        if (texture != nullptr)
            surface = color ? texture->GetColorSurface() : texture->GetDepthSurface();
        if (texture != nullptr && texture->GetColorSurface() == nullptr && texture->GetDepthSurface() == nullptr)
            texture = nullptr;
        return surface;
    };
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t id = ReadInt(c.args + 4 + 4 * i);
        const int32_t type = ReadInt(c.args + 36 + 4 * i);
        const int32_t name = ReadInt(c.args + 68 + 4 * i);
        textures[i] = FindObject<RenderTexture>(id);
        // Resolve stands before the && so that it runs for each target even after a failure, and
        // one run reports all the missing ones.
        resolved = Resolve(type, name, "SetRenderTarget color buffer", textures[i]) && resolved;
        colors[i] = surfaceOf(textures[i], true);
        if (colors[i] == nullptr)
            colors[i] = m_Device.GetBackBufferColorSurface();
    }
    const RenderTargetIdentifier depthTarget = ReadTarget(c.args + 100);
    RenderTexture* depthTexture = FindObject<RenderTexture>(depthTarget.instanceID);
    resolved = Resolve(depthTarget.builtinType, depthTarget.nameID, "SetRenderTarget depth buffer", depthTexture) &&
               resolved;
    RenderSurfaceHandle depth = surfaceOf(depthTexture, false);
    if (depth == nullptr)
        depth = m_Device.GetBackBufferDepthSurface();
    // The binding is all or nothing: a single unresolved target leaves the previous ones in place.
    if (!resolved || count == 0)
        return;
    RenderTexture::SetActiveSurfaces(count, colors, depth, textures, ReadInt(c.args + 112), ReadInt(c.args + 116),
                                     ReadInt(c.args + 120), 0);
    m_TargetsChanged = true;
}

void CommandExecution::CopyTexture(const RenderingCommandView& c)
{
    Texture* source = nullptr;
    Texture* destination = nullptr;
    if (!ResolveTexture(ReadTarget(c.args), "Copy source", source) ||
        !ResolveTexture(ReadTarget(c.args + 36), "Copy destination", destination) || source == nullptr ||
        destination == nullptr)
        return;
    auto at = [&c](int32_t offset) { return ReadInt(c.args + offset); };
    // The source's numbers start at 12 and the destination's at 48. The value at 64 says how many
    // of them count: none for 1, one on each side for 2, two on each side for 3, and the full
    // region for 4. Other values copy nothing.
    switch (at(64))
    {
        case 1:
            Graphics::CopyTexture(source, destination);
            break;
        case 2:
            Graphics::CopyTexture(source, at(12), destination, at(48));
            break;
        case 3:
            Graphics::CopyTexture(source, at(12), at(16), destination, at(48), at(52));
            break;
        case 4:
            Graphics::CopyTexture(source, at(12), at(16), at(20), at(24), at(28), at(32), destination, at(48), at(52),
                                  at(56), at(60));
            break;
        default:
            break;
    }
}

void CommandExecution::Blit(const RenderingCommandView& c)
{
    static const int32_t kMainTex = ShaderPropertyName::Find("_MainTex");
    const RenderTargetIdentifier sourceTarget = ReadTarget(c.args);
    Texture* source = FindObject<Texture>(sourceTarget.instanceID);
    // The currently bound target is left out here and filled in after the flags are chosen, so a
    // blit from it never gets the main texture flag.
    if (source == nullptr && sourceTarget.builtinType != kBuiltinTargetCurrentActive)
    {
        RenderTexture* resolved = nullptr;
        if (Resolve(sourceTarget.builtinType, sourceTarget.nameID, "Blit source", resolved))
            source = resolved;
    }
    Material* material = FindObject<Material>(ReadInt(c.args + 24));
    const uint32_t flags = source != nullptr && material != nullptr && material->HasProperty(kMainTex)
                               ? Graphics::kBlitSetTarget | Graphics::kBlitUsesMainTex
                               : Graphics::kBlitSetTarget;
    if (source == nullptr && sourceTarget.builtinType == kBuiltinTargetCurrentActive)
        source = RenderTexture::GetActive(0);

    const RenderTargetIdentifier destinationTarget = ReadTarget(c.args + 12);
    RenderTexture* destination = FindObject<RenderTexture>(destinationTarget.instanceID);
    if (!Resolve(destinationTarget.builtinType, destinationTarget.nameID, "Blit destination", destination))
        return;
    // The slice is carried over only when drawing into the target that is already bound; another
    // destination starts at slice 0.
    const int32_t slice =
        destinationTarget.builtinType == kBuiltinTargetCurrentActive ? m_Device.GetRenderTargetValues()[2] : 0;
    // The pass is stored in 16 bits and sign is restored by the cast, so 65535 arrives as -1.
    if (material != nullptr)
        Graphics::BlitMaterial(m_Context, source, destination, slice, material,
                               static_cast<int16_t>(ReadValue<uint16_t>(c.args + 28)), flags, -1, Vector2f(1, 1),
                               Vector2f(0, 0));
    else
        Graphics::Blit(m_Context, source, destination, slice, false);
    // Set for both kinds of blit, since the destination may remain bound and Restore has to bring
    // the saved targets back.
    m_TargetsChanged = true;
}

void CommandExecution::GetTemporaryRT(const RenderingCommandView& c)
{
    const int32_t nameID = ReadInt(c.args);
    RenderTextureDesc desc;
    desc.width = ReadInt(c.args + 4);
    desc.height = ReadInt(c.args + 8);
    desc.antiAliasing = ReadInt(c.args + 12);
    desc.volumeDepth = ReadInt(c.args + 16);
    desc.colorFormat = ReadInt(c.args + 20);
    desc.depthFormat = ReadInt(c.args + 24);
    desc.dimension = ReadInt(c.args + 28);
    desc.shadowSamplingMode = ReadInt(c.args + 32);
    desc.vrUsage = ReadInt(c.args + 36);
    desc.flags = static_cast<uint32_t>(ReadInt(c.args + 40));
    RenderBufferManager& pool = GetRenderBufferManager();
    // A set byte replaces the recorded value with one chosen from the pool's stereo mode at the
    // time of the run, so a buffer recorded earlier follows the current mode.
    if (c.args[48] != 0)
        desc.vrUsage = pool.GetStereoMode() != 0 ? 2 : 0;
    // The pool refuses descriptions it cannot make (logged): the command then does nothing.
    RenderTexture* texture = pool.GetTempBufferWithDesc(desc);
    if (texture == nullptr)
        return;
    texture->SetFilterMode(ReadInt(c.args + 44));
    RenderingTempTargets* table = m_Buffer.GetActiveTempTargets();
    VEXRA_ASSERT(table != nullptr);
    // The table now answers for the texture: later commands find it here by name, and whoever
    // releases the table returns it to the pool.
    table->push_back(RenderingTempTarget{nameID, texture});
    // The texture is also made a global property under the same name, so shaders can read it
    // without a further command.
    if (m_Context.m_GlobalProperties != nullptr && ShaderPropertyName::IsSheetNameID(nameID))
        SetTextureProperty(*m_Context.m_GlobalProperties, nameID, texture);
}

void CommandExecution::SetShadowSamplingMode(const RenderingCommandView& c)
{
    const RenderTargetIdentifier target = ReadTarget(c.args);
    RenderTexture* texture = FindObject<RenderTexture>(target.instanceID);
    if (!Resolve(target.builtinType, target.nameID, "Shadowmap", texture) || texture == nullptr ||
        texture->GetColorFormat() != kRTFormatShadowMap)
        return;
    const int32_t mode = ReadInt(c.args + 12);
    // One shadow map is tracked at a time. Moving to another first puts the previous one back. The
    // filter is saved only on the change of map: a repeated command on the same map would
    // otherwise save the filter that this function had set itself.
    if (m_ShadowMap != texture)
    {
        if (m_ShadowMap != nullptr)
        {
            m_ShadowMap->SetShadowSamplingMode(0);
            m_ShadowMap->SetFilterMode(m_ShadowMapFilter);
        }
        m_ShadowMap = texture;
        m_ShadowMapFilter = texture->GetFilterMode();
    }
    texture->SetShadowSamplingMode(mode);
    if (mode == 1)
        texture->SetFilterMode(0);
}

void CommandExecution::Run(const RenderingCommandView& c)
{
    ShaderPropertySheet* globals = m_Context.m_GlobalProperties;
    // Read for all commands, although only some of them start with a name. The read stays in
    // bounds because the shortest arguments the reader lets through are 8 bytes long.
    const int32_t nameID = ReadInt(c.args);
    // False without a global sheet too, so the cases that test it need no null check of their own.
    const bool sheetName = globals != nullptr && ShaderPropertyName::IsSheetNameID(nameID);
    switch (c.id)
    {
        case kRenderCommandDrawProcedural:
            DrawProcedural(c, false);
            break;
        case kRenderCommandDrawProceduralIndirect:
            DrawProcedural(c, true);
            break;
        case kRenderCommandDrawMeshInstanced:
        case kRenderCommandDrawMeshInstancedIndirect:
            DrawMeshInstanced(c, c.id == kRenderCommandDrawMeshInstancedIndirect);
            break;
        case kRenderCommandDrawRenderer:
            DrawRenderer(c);
            break;
        case kRenderCommandDrawMesh:
            DrawMesh(c);
            break;
        case kRenderCommandSetComputeValueParam:
        case kRenderCommandSetComputeTextureParam:
        case kRenderCommandSetComputeBufferParam:
        case kRenderCommandDispatchCompute:
        case kRenderCommandCopyCounterValue:
            RunCompute(c);
            break;
        case kRenderCommandSetRenderTarget:
            SetRenderTarget(c);
            break;
        case kRenderCommandSetRenderTargetMulti:
            SetRenderTargetMulti(c);
            break;
        case kRenderCommandSetViewport:
            m_Device.SetViewport(RectInt{ReadInt(c.args), ReadInt(c.args + 4), ReadInt(c.args + 8), ReadInt(c.args + 12)});
            break;
        case kRenderCommandCopyTexture:
            CopyTexture(c);
            break;
        case kRenderCommandBlit:
            Blit(c);
            break;
        case kRenderCommandClearRenderTarget:
            m_Device.Clear(static_cast<uint32_t>(ReadInt(c.args + 16)), ReadValue<ColorRGBAf>(c.args),
                           ReadValue<float>(c.args + 20), ReadInt(c.args + 24));
            break;
        case kRenderCommandGetTemporaryRT:
            GetTemporaryRT(c);
            break;
        case kRenderCommandSetGlobalFloat:
            if (sheetName)
                globals->SetFloat(nameID, ReadValue<float>(c.args + 4));
            break;
        case kRenderCommandSetGlobalVector:
            SetGlobalValue<Vector4f>(c);
            break;
        case kRenderCommandSetGlobalMatrix:
            SetGlobalValue<Matrix4x4f>(c);
            break;
        case kRenderCommandSetGlobalTexture:
        {
            if (!sheetName)
                break;
            const RenderTargetIdentifier target = ReadTarget(c.args + 4);
            Texture* texture = FindObject<Texture>(target.instanceID);
            // With type -1 the object is set as it is, null included, so a command can also clear
            // the texture. Other types go through ResolveTexture, where a missing target leaves
            // the property unchanged.
            if (target.builtinType == -1)
                SetTextureProperty(*globals, nameID, texture);
            else if (ResolveTexture(target, "SetGlobalTexture", texture))
                SetTextureProperty(*globals, nameID, texture);
            break;
        }
        case kRenderCommandSetGlobalBuffer:
            if (sheetName)
                globals->SetBuffer(nameID, static_cast<uint32_t>(ReadInt(c.args + 4)));
            break;
        case kRenderCommandSetGlobalFloatArray:
        case kRenderCommandSetGlobalVectorArray:
        case kRenderCommandSetGlobalMatrixArray:
            if (sheetName)
            {
                const int32_t type = c.id == kRenderCommandSetGlobalFloatArray    ? kShaderPropertyFloat
                                     : c.id == kRenderCommandSetGlobalVectorArray ? kShaderPropertyVector
                                                                                  : kShaderPropertyMatrix;
                // The elements are read straight from the stream; the count at offset 4 is in
                // elements, and the reader has already checked that they all fit.
                globals->SetArray(nameID, type, c.args + 8, ReadInt(c.args + 4));
            }
            break;
        case kRenderCommandSetViewProjectionMatrices:
            // Two flag bytes after the matrices say which of them to apply, so a command can
            // change one and keep the other. The built-in shader values are refreshed once, after
            // both.
            if (c.args[128] != 0)
                m_Device.SetProjectionMatrix(ReadValue<Matrix4x4f>(c.args));
            if (c.args[129] != 0)
                m_Device.SetViewMatrix(ReadValue<Matrix4x4f>(c.args + 64));
            SetCameraBuiltinMatricesFromDevice(m_Device);
            m_MatricesChanged = true;
            break;
        case kRenderCommandSetShadowSamplingMode:
            SetShadowSamplingMode(c);
            break;
        case kRenderCommandSetGlobalDepthBias:
            m_Device.SetGlobalDepthBias(ReadValue<float>(c.args), ReadValue<float>(c.args + 4));
            break;
        case kRenderCommandSetShaderKeyword:
            // The first int is a keyword index here, not a property name. Save and Restore do not
            // cover the keywords, so the change stays in the context after the run.
            if (c.args[4] != 0)
                m_Context.m_EnabledKeywords.Enable(nameID);
            else
                m_Context.m_EnabledKeywords.Disable(nameID);
            break;
        case kRenderCommandIssuePluginEvent:
        {
            // A function pointer only this process's own streams carry (never read from data).
            using PluginEventCallback = void (*)(int32_t);
            const PluginEventCallback callback = ReadValue<PluginEventCallback>(c.args);
            if (callback == nullptr)
                break;
            m_Device.BeforePluginEvent();
            callback(ReadInt(c.args + 8));
            m_Device.AfterPluginEvent();
            m_LastMaterialID = 0;  // the callback may have destroyed objects
            m_LastMaterial = nullptr;
            break;
        }
        default:
            // The markers.
            break;
    }
}

// Compute commands whose compute shader is gone do nothing.
void CommandExecution::RunCompute(const RenderingCommandView& c)
{
    // Handled before the shader lookup because these arguments begin with a pointer, whose first
    // four bytes are no instance id.
    if (c.id == kRenderCommandCopyCounterValue)
    {
        // Raw pointers only this process's own streams carry (never read from data).
        ComputeBuffer::CopyCount(ReadValue<const ComputeBuffer*>(c.args), ReadValue<const ComputeBuffer*>(c.args + 8),
                                 ReadValue<uint32_t>(c.args + 16));
        return;
    }
    ComputeShader* shader = FindObject<ComputeShader>(ReadInt(c.args));
    if (shader == nullptr)
        return;
    // Only the commands other than the value parameter have a kernel at this place; there the same
    // bytes hold the parameter's name, and the value's size follows at 8.
    const int32_t kernel = ReadInt(c.args + 4);
    switch (c.id)
    {
        case kRenderCommandSetComputeValueParam:
            // The reader checked that the n value bytes lie inside the command.
            shader->SetValueParam(ReadInt(c.args + 4), ReadInt(c.args + 8), c.args + 12);
            break;
        case kRenderCommandSetComputeTextureParam:
        {
            Texture* texture = nullptr;
            if (ResolveTexture(ReadTarget(c.args + 12), "SetComputeTextureParam", texture) && texture != nullptr)
                shader->SetTextureParam(kernel, ReadInt(c.args + 8), texture->GetTextureID(), texture->GetDimension());
            break;
        }
        case kRenderCommandSetComputeBufferParam:
            shader->SetBufferParam(kernel, ReadInt(c.args + 8), static_cast<ComputeBufferID>(ReadInt(c.args + 12)));
            break;
        case kRenderCommandDispatchCompute:
        {
            // Both ways of dispatching share one layout: buffer id 0 selects the three group
            // counts at 8, 12 and 16, and another id takes them from that buffer at the offset
            // stored at 24.
            const ComputeBufferID arguments = static_cast<ComputeBufferID>(ReadInt(c.args + 20));
            if (arguments == 0)
                shader->Dispatch(kernel, static_cast<uint32_t>(ReadInt(c.args + 8)),
                                 static_cast<uint32_t>(ReadInt(c.args + 12)), static_cast<uint32_t>(ReadInt(c.args + 16)));
            else
                shader->DispatchIndirect(kernel, arguments, static_cast<uint32_t>(ReadInt(c.args + 24)));
            break;
        }
        default:
            break;
    }
}
}  // namespace

void SetCommandBufferMeshDrawer(CommandBufferMeshDrawer drawer)
{
    gMeshDrawer = drawer;
}

void SetCommandBufferRendererLookup(CommandBufferRendererLookup lookup)
{
    gRendererLookup = lookup;
}

bool ExecuteRenderingCommandBuffer(RenderingCommandBuffer& buffer, GfxDevice& device, PassApplyContext& context,
                                   bool keepState, RenderingTempTargets* sharedTempTargets)
{
    // An empty buffer returns before anything is set up, so it costs no state saving and its table
    // of active targets stays as it was.
    if (buffer.GetStream().empty())
        return true;
    // Must precede the first command, because creating and finding temporary targets both go
    // through this table. A shared table lets several buffers see each other's targets. The
    // pointer stays set after the run until CleanupAfterExecution.
    buffer.SetActiveTempTargets(sharedTempTargets != nullptr ? sharedTempTargets : &buffer.GetOwnTempTargets());
    CommandExecution execution(buffer, device, context);
    execution.Save();

    RenderingCommandReader reader(buffer);
    RenderingCommandView command;
    // Each command is checked just before it runs, not the whole stream beforehand, so the
    // commands ahead of a malformed one have already taken effect when the loop stops.
    while (reader.Next(command))
        execution.Run(command);

    // Runs after a failed stream as well, so the caller gets its state back either way. With
    // keepState the targets, matrices, depth bias and shadow map settings stay as the commands
    // left them.
    if (!keepState)
        execution.Restore();
    return !reader.Failed();
}
