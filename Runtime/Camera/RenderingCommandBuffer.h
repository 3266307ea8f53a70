#pragma once
// A named, reference-counted list of rendering commands in one byte stream, replayed at fixed
// points of a camera's or a light's frame. Streams are written only by the engine's own API
// (AppendRenderingCommand); the reader still checks every command it walks: the id, that the
// command with its counted part lies inside the stream, at most 8 colour targets, and the
// built-in indices of global vectors (below 114) and matrices (below 19). The first bad command
// is reported once and ends the walk.
//
// Layout: each command starts at a multiple of 4 with a 32-bit id; its arguments follow at the
// next multiple of 4, or of 8 for the commands that carry 8-byte values (CopyCounterValue,
// IssuePluginEvent and the two markers). Those 8-byte values are raw pointers that only this
// process's own streams carry; streams are never read from files or the network.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

enum RenderingCommandID : uint32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandDrawMeshInstanced = 4,
    kRenderCommandDrawMeshInstancedIndirect = 5,
    kRenderCommandSetComputeValueParam = 6,
    kRenderCommandSetComputeTextureParam = 7,
    kRenderCommandSetComputeBufferParam = 8,
    kRenderCommandDispatchCompute = 9,
    kRenderCommandCopyCounterValue = 10,
    kRenderCommandSetRenderTarget = 11,
    kRenderCommandSetRenderTargetMulti = 12,
    kRenderCommandSetViewport = 13,
    kRenderCommandCopyTexture = 14,
    kRenderCommandBlit = 15,
    kRenderCommandClearRenderTarget = 16,
    kRenderCommandGetTemporaryRT = 17,
    kRenderCommandSetGlobalFloat = 18,
    kRenderCommandSetGlobalVector = 19,
    kRenderCommandSetGlobalMatrix = 20,
    kRenderCommandSetGlobalTexture = 21,
    kRenderCommandSetGlobalBuffer = 22,
    kRenderCommandSetGlobalFloatArray = 23,
    kRenderCommandSetGlobalVectorArray = 24,
    kRenderCommandSetGlobalMatrixArray = 25,
    kRenderCommandSetViewProjectionMatrices = 26,
    kRenderCommandSetShadowSamplingMode = 27,
    kRenderCommandSetGlobalDepthBias = 28,
    kRenderCommandSetShaderKeyword = 29,
    kRenderCommandIssuePluginEvent = 30,
    kRenderCommandMarkerA = 31,
    kRenderCommandMarkerB = 32,
    kRenderCommandLast = 32,
};

// Three 32-bit fields inside commands: a texture's instance id (0 none), a built-in render texture
// type, a temporary render texture's property name id (-1 none).
struct RenderTargetIdentifier
{
    int32_t instanceID = 0;
    int32_t builtinType = 0;
    int32_t nameID = -1;
};
static_assert(sizeof(RenderTargetIdentifier) == 12);

class RenderTexture;
class ShaderPropertySheet;

// A temporary render texture taken by GetTemporaryRT, under its property name id.
struct RenderingTempTarget
{
    int32_t nameID;
    RenderTexture* texture;
};
using RenderingTempTargets = dynamic_array<RenderingTempTarget>;

// Gives every texture of the table back to the temporary pool, in table order, and empties it.
void ReleaseRenderingTempTargets(RenderingTempTargets& table);

class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    explicit RenderingCommandBuffer(MemoryLabel label, const char* name = "");
    // Copies name, stream, node count and property blocks, each block with a reference of its own
    // (only between executions).
    RenderingCommandBuffer(const RenderingCommandBuffer& other, MemoryLabel label);
    // Gives back temporary textures a run left without its clean-up; drops the property blocks.
    ~RenderingCommandBuffer() override;

    // Empties the stream and drops the property blocks' references; the node count becomes 0.
    void Clear();

    // Per-draw property blocks the draw commands name by index (-1: none). Adding one takes a
    // reference to it (null is kept as a null entry) and answers its index.
    int32_t AddPropertyBlock(ShaderPropertySheet* block);
    // The block of an index, null for -1, an index outside the array or a null entry.
    ShaderPropertySheet* GetPropertyBlock(int32_t index) const;
    int32_t GetPropertyBlockCount() const { return static_cast<int32_t>(m_PropertyBlocks.size()); }

    const dynamic_array<uint8_t>& GetStream() const { return m_Stream; }
    dynamic_array<uint8_t>& GetStreamForWriting() { return m_Stream; }
    uint32_t GetRenderNodeCount() const { return m_RenderNodeCount; }
    void AddRenderNodes(uint32_t count) { m_RenderNodeCount += count; }
    const char* GetName() const { return m_Name.c_str(); }
    void SetName(const char* name) { m_Name = name; }

    // The temporary targets a run made in the buffer's own table (until CleanupAfterExecution),
    // and the table in use during a run (the own one or the caller's; null outside a run).
    RenderingTempTargets& GetOwnTempTargets() { return m_TempTargets; }
    RenderingTempTargets* GetActiveTempTargets() const { return m_ActiveTempRTs; }
    void SetActiveTempTargets(RenderingTempTargets* table) { m_ActiveTempRTs = table; }
    // The texture of the first entry of the active table with that name id; null when none (and,
    // with the error, outside a run).
    RenderTexture* FindTempRT(int32_t nameID) const;
    // After the camera finished rendering: the own temporary targets go back to the pool and the
    // active table is forgotten.
    void CleanupAfterExecution();

private:
    void ReleasePropertyBlocks();

    dynamic_array<uint8_t> m_Stream;
    dynamic_array<ShaderPropertySheet*> m_PropertyBlocks;
    RenderingTempTargets m_TempTargets;
    RenderingTempTargets* m_ActiveTempRTs = nullptr;
    uint32_t m_RenderNodeCount = 0;
    core::string m_Name;
};

// Appends one command with its argument bytes at the layout's alignment; draws that use a render
// node add one to the buffer's node count.
void AppendRenderingCommand(RenderingCommandBuffer& buffer, uint32_t id, const void* args, size_t size);

// One command of a stream: its id, where its arguments begin and how many bytes they span.
struct RenderingCommandView
{
    uint32_t id;
    const uint8_t* args;
    uint32_t length;
    uint32_t offset;  // of the id in the stream
};

// Walks a buffer's stream command by command. Next answers false at the end and at the first bad
// command, which it reports (with the buffer's name) and remembers in Failed.
class RenderingCommandReader
{
public:
    explicit RenderingCommandReader(const RenderingCommandBuffer& buffer);
    bool Next(RenderingCommandView& command);
    bool Failed() const { return m_Failed; }

private:
    bool Fail(const core::string& message);

    const RenderingCommandBuffer& m_Buffer;
    size_t m_Position = 0;
    int32_t m_PreviousID = -1;
    bool m_Failed = false;
};

class GfxDevice;
struct PassApplyContext;

// The command buffers of a camera (23 events) or a light (6 events): per event, buffers (each
// holding one reference) with a 32-bit mask that decides which runs of the event use them.
class CommandBufferEventLists
{
public:
    CommandBufferEventLists(int32_t eventCount, MemoryLabel label);
    // Same events; the new lists take over the source's buffers and the source gets deep copies,
    // so the two share no buffer afterwards (null entries stay null in both).
    CommandBufferEventLists(CommandBufferEventLists& source);
    ~CommandBufferEventLists();
    CommandBufferEventLists& operator=(const CommandBufferEventLists&) = delete;

    // Adds a reference to buffer.
    void AddBuffer(int32_t event, RenderingCommandBuffer* buffer, uint32_t mask);
    // Drops the event's references (a buffer held elsewhere lives on).
    void ClearEvent(int32_t event);
    void ClearAll();
    // CleanupAfterExecution of every buffer of every event.
    void CleanupAfterRendering();
    // Executes (ExecuteRenderingCommandBuffer, state put back, own temporary tables) the event's
    // buffers whose mask shares a bit with mask, in order.
    void ExecuteEvent(int32_t event, uint32_t mask, GfxDevice& device, PassApplyContext& context);
    int32_t CountBuffers() const;
    int32_t GetEventCount() const { return m_EventCount; }
    int32_t GetBufferCount(int32_t event) const { return static_cast<int32_t>(m_Buffers[event].size()); }
    RenderingCommandBuffer* GetBuffer(int32_t event, int32_t i) const { return m_Buffers[event][i]; }

    // The event's buffers whose mask shares a bit with mask, in order (nulls skipped).
    template <class Function>
    void ForEachSelected(int32_t event, uint32_t mask, Function function) const
    {
        for (size_t i = 0; i < m_Buffers[event].size(); ++i)
            if ((m_Masks[event][i] & mask) != 0 && m_Buffers[event][i] != nullptr)
                function(*m_Buffers[event][i]);
    }

private:
    enum { kMaxEvents = 23 };
    int32_t m_EventCount;
    MemoryLabel m_Label;
    dynamic_array<RenderingCommandBuffer*> m_Buffers[kMaxEvents];
    dynamic_array<uint32_t> m_Masks[kMaxEvents];
};

class GfxDevice;
struct PassApplyContext;

class Mesh;
// One mesh draw of a command: a sub-mesh with the channels of the pass just applied, as many
// instances as instanceCount, or, with an argument buffer, the instances and ranges the buffer's
// arguments at argumentOffset give.
struct CommandBufferMeshDraw
{
    uint32_t channelMask = 0;
    Mesh* mesh = nullptr;
    int32_t subMeshIndex = 0;
    uint32_t instanceCount = 1;
    uint32_t argumentBuffer = 0;   // a compute buffer handle; 0: a direct draw
    uint32_t argumentOffset = 0;
};
// Draws one mesh draw on the current device (false when nothing was drawn). The mesh drawing sits
// above this area: the render loops' start-up sets it, and without it the mesh commands (DrawMesh,
// DrawMeshInstanced and its indirect form) draw nothing.
using CommandBufferMeshDrawer = bool (*)(const CommandBufferMeshDraw& draw);
void SetCommandBufferMeshDrawer(CommandBufferMeshDrawer drawer);

class BaseRenderer;
// The renderer of an instance id, its transform brought up to date (null when the object is gone
// or is not a renderer). The
// renderer components sit above this area: the render loops' start-up sets the lookup, and
// without it DrawRenderer commands draw nothing.
using CommandBufferRendererLookup = BaseRenderer* (*)(int32_t instanceID);
void SetCommandBufferRendererLookup(CommandBufferRendererLookup lookup);

// Runs a buffer's commands on the device in stream order; the first bad command (reported once by
// the reader) ends the run. Answers false after a bad command. Unless keepState is set, what the
// commands changed is put back afterwards, also after a bad command: a shadow map's sampling and
// filter mode, the render targets (colour surfaces with their textures, depth surface and cube
// face, only when a command changed them), the context's stencil flag, the global depth bias and
// the projection, view and world matrices. GetTemporaryRT adds to sharedTempTargets when given,
// else to the buffer's own table (given back by CleanupAfterExecution).
//
// Run: the procedural draws (DrawProcedural and its indirect form), DrawMesh and the instanced
// mesh draws (DrawMeshInstanced, whose instances are the entries of its block's
// "vexra_ObjectToWorldArray", and DrawMeshInstancedIndirect), each pass of the material (or the
// command's one) with the command's property block as the per-draw properties, compute parameters,
// dispatches and counter copies, render targets (one or up to 8 colour targets), viewport, texture
// copies, blits, clears, temporary targets, the global properties (floats, vectors, matrices,
// textures, buffers and their arrays; built-in vectors and matrices into the device's tables after
// the reader checked their index), view and projection matrices (the camera's built-in matrices
// follow, SetCameraBuiltinMatricesFromDevice), shadow sampling mode, depth bias, keywords and
// plug-in events. DrawRenderer flattens the renderer into a node of a queue of the run's own
// (released when the run ends) and draws it with the node's world matrix and draw callback, each
// pass of the command's material (or the one named), on the node's first sub-mesh plus the
// command's index (clamped to the node's sub-mesh count when it has one).
bool ExecuteRenderingCommandBuffer(RenderingCommandBuffer& buffer, GfxDevice& device, PassApplyContext& context,
                                   bool keepState = false, RenderingTempTargets* sharedTempTargets = nullptr);
