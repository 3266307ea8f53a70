// The Metal device's draw path: programs and their constant blocks, render state sent lazily
// before a draw, textures and samplers per stage and unit, pipeline and depth-stencil states
// chosen per draw, the draws with their statistics, buffers and compute buffers.
#include <algorithm>
#include <cstring>

#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalConstantRing.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

using namespace metal;

namespace
{
const RenderSurfaceMetal* DrawSurfaceOf(RenderSurfaceBase* surface) { return static_cast<const RenderSurfaceMetal*>(surface); }

// The Metal primitive type for a topology value, with the number of primitives that a vertex or
// index count makes. The draws need the type alone and pass a count of 0; CountDraw uses the
// number.
struct Topology
{
    mtl::MTLPrimitiveType type;
    uint32_t primitives;
};

// Incomplete primitives are dropped by integer division: 10 vertices give 3 triangles in case 0,
// and 10 / 4 * 2 = 4 triangles in case 2, where four vertices count as two triangles. The strips
// test the count first, as subtracting from a smaller unsigned value would wrap. An unknown
// topology counts no primitives.
Topology TopologyOf(int32_t topology, uint32_t n)
{
    switch (topology)
    {
        case 0: return {mtl::MTLPrimitiveTypeTriangle, n / 3};
        case 1: return {mtl::MTLPrimitiveTypeTriangleStrip, n > 2 ? n - 2 : 0};
        case 2: return {mtl::MTLPrimitiveTypeTriangle, n / 4 * 2};
        case 3: return {mtl::MTLPrimitiveTypeLine, n / 2};
        case 4: return {mtl::MTLPrimitiveTypeLineStrip, n > 1 ? n - 1 : 0};
        case 5: return {mtl::MTLPrimitiveTypePoint, n};
        default: return {mtl::MTLPrimitiveTypeTriangle, 0};
    }
}

// Adds one draw to the frame's statistics. Primitives and vertices are multiplied by the
// instances: 6 vertices of topology 0 drawn 10 times add 20 primitives and 60 vertices. A batch is
// counted for the first range alone, so a call with three ranges adds three draw calls and one
// batch.
void CountDraw(GfxDeviceStats& stats, int32_t topology, uint32_t count, uint32_t instances, bool firstRange)
{
    const uint32_t primitives = TopologyOf(topology, count).primitives;
    GfxDeviceStats::Frame& frame = stats.frame;
    frame.drawCalls += 1;
    frame.primitives += primitives * instances;
    frame.vertices += count * instances;
    if (firstRange)
        frame.batches += 1;
}

// Gives null for a missing surface and for one whose creation failed, so ApplyDrawState can treat
// both as an absent attachment.
const RenderSurfaceMetal* UsableSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr || (surface->flags & kSurfaceCreationFailed) != 0)
        return nullptr;
    return DrawSurfaceOf(surface);
}

// Built-in matrices in binding order: world, inverse world, view, inverse view, projection,
// view-projection.
constexpr int32_t kBuiltinMatrixCount = 6;
}  // namespace

// --- Programs ----------------------------------------------------------------------------------

namespace
{
// The programs name their stage's blocks 0 (vertex) and 1 (fragment); the ring keeps them by
// the device's stage index (1 vertex, 2 fragment).
uint8_t* RingBlockOf(void* ring, int32_t programStage, int32_t index)
{
    return static_cast<MetalConstantRing*>(ring)->Address(programStage + 1, index);
}
}  // namespace

// Makes the given programs current and lays out the constant ring for them. The work takes two
// passes: the first stores the programs and registers all their blocks, the second writes the
// values. Values can only be written once FinishLayout has closed the layout. A null array, or a
// null entry for a stage, leaves that stage without a program, parameters or values.
void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                          const uint8_t* const* values)
{
    EnsureRenderPass();
    m_Ring->NewLayout();
    // The shader system hands its arrays in its own stage order (kShaderVertex, kShaderFragment,
    // then the stages Metal has none of); the device keeps them by its stage index.
    const uint8_t* stageValues[kGfxShaderStageCount] = {};
    for (int32_t stage = 1; stage < kGfxShaderStageCount; ++stage)
    {
        // Stages other than vertex and fragment get -1, which clears their program and parameters
        // instead of reading the caller's arrays.
        const int32_t from = stage == kMetalStageVertex ? kShaderVertex : stage == kMetalStageFragment ? kShaderFragment : -1;
        m_Programs[stage] = programs != nullptr && from >= 0 ? static_cast<GpuProgramMetal*>(programs[from]) : nullptr;
        m_Parameters[stage] = parameters != nullptr && from >= 0 ? parameters[from] : nullptr;
        stageValues[stage] = values != nullptr && from >= 0 ? values[from] : nullptr;
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        const auto& buffers = m_Parameters[stage]->GetConstantBuffers();
        // A block is registered under its position in the list. BindBuiltinMatrices and
        // BeforeDrawCall use the same position to find and bind it, so the three have to agree.
        for (size_t i = 0; i < buffers.size(); ++i)
            m_Ring->Register(stage, buffers[i].size, static_cast<int32_t>(i));
    }
    m_Ring->FinishLayout();
    for (int32_t stage = 1; stage < kGfxShaderStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr || stageValues[stage] == nullptr)
            continue;
        // The value buffer is the parameter block's size (what the shader system prepared for it).
        const uint8_t* start = stageValues[stage];
        ApplyGpuProgramParameters(*m_Programs[stage], *m_Parameters[stage], start,
                                  start + m_Parameters[stage]->GetValueBufferSize(), *this, RingBlockOf, m_Ring);
    }
}

bool GfxDeviceMetal::IsShaderActive(int32_t stage) const
{
    // Stage 0 gives false in practice only if nothing was stored there; SetShadersThreadable fills
    // the entries from 1 upwards.
    return stage >= 0 && stage < kGfxShaderStageCount && m_Programs[stage] != nullptr;
}

void GfxDeviceMetal::DestroySubProgram(SubProgram*) {}

// Writes values from a property sheet into the blocks of the programs already set. It makes no new
// layout, so SetShadersThreadable must have run for these programs first. The value buffer is
// temporary and is rebuilt for each stage.
void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    EnsureRenderPass();
    for (int32_t stage = 1; stage < kGfxShaderStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        GpuProgramParamValues values(MemLabel::GfxDevice);
        WriteSheetValues(*m_Parameters[stage], properties, values);
        ApplyGpuProgramParameters(*m_Programs[stage], *m_Parameters[stage], values.data(), values.data() + values.size(),
                                  *this, RingBlockOf, m_Ring);
    }
}

// --- Render state ------------------------------------------------------------------------------

void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state) { m_Blend = state; }

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    // States are compared by address. Passing the same object again sends nothing, even if its
    // contents have changed in the meantime.
    if (state != m_Raster)
        m_RasterDirty = true;
    m_Raster = state;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state != m_DepthState)
        m_DepthStencilDirty = true;
    m_DepthState = state;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // The reference value goes to the encoder together with the depth-stencil state, so a change
    // of either one marks both to be sent.
    if (state == m_StencilState && stencilRef == m_StencilRef)
        return;
    m_StencilState = state;
    m_StencilRef = stencilRef;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_InvertProjectionMatrix)
        return;
    GfxThreadableDevice::SetInvertProjectionMatrix(invert);
    // Inversion affects both groups of state: ApplyDrawState counts it as a flip of the front-face
    // winding and also passes it to the depth-stencil key as flipFaces.
    m_RasterDirty = m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxThreadableDevice::SetGlobalDepthBias(bias, slopeBias);
    // The global bias is added to the raster state's own bias in ApplyDrawState, so the sum has to
    // be sent again.
    m_RasterDirty = true;
}

namespace
{
// Stores a raster-affecting value; a change makes the raster state go out again.
template <class T>
void SetRasterValue(T& field, T value, bool& dirty)
{
    if (field != value)
        dirty = true;
    field = value;
}
}  // namespace

// These four setters send nothing themselves. They store a value that ApplyDrawState combines with
// the raster state at the next draw, and setting an unchanged value costs no extra encoder calls.
void GfxDeviceMetal::SetUserBackfaceMode(bool enable) { SetRasterValue(m_UserBackface, enable, m_RasterDirty); }
void GfxDeviceMetal::SetForceCullMode(int32_t cullMode) { SetRasterValue(m_ForceCull, cullMode, m_RasterDirty); }
void GfxDeviceMetal::SetWireframe(bool wire) { SetRasterValue(m_Wireframe, wire, m_RasterDirty); }
void GfxDeviceMetal::SetOddNegativeScale(bool odd) { SetRasterValue(m_OddNegativeScale, odd, m_RasterDirty); }

// Forgets what the current encoder has been told, because a new encoder starts without bindings or
// state. The texture records are kept on purpose: ApplyDrawState reads them to bind the textures
// again when m_TextureRebind is set.
void GfxDeviceMetal::InvalidateState()
{
    m_RasterDirty = m_DepthStencilDirty = m_TextureRebind = true;
    for (int32_t stage = 1; stage <= 2; ++stage)
        for (int32_t i = 0; i < 31; ++i)
        {
            m_BoundBuffers[stage][i] = nullptr;
            // No real offset is -1, so this cannot be mistaken for a binding at offset 0.
            m_BoundOffsets[stage][i] = -1;
        }
    m_CurrentPipeline = nullptr;
    m_CurrentComputePipeline = nullptr;
    // A reference of -1 differs from any normal one, so the next SetStencilState is not taken for
    // a repeat, even with the same state object.
    m_StencilRef = -1;
}

// --- Textures ----------------------------------------------------------------------------------

mtl::MTLTexture* GfxDeviceMetal::FallbackTexture()
{
    // Created on first use and kept. BindTexture puts this texture, a single texel with all four
    // bytes 0, wherever an ID has no texture behind it, so a shader does not sample an empty unit.
    if (m_Fallback == nullptr)
    {
        mtl::MTLTextureDescriptor descriptor;
        m_Fallback = m_Device->newTextureWithDescriptor(&descriptor);
        m_Fallback->setLabel("VexraBlack");
        const uint8_t black[4] = {0, 0, 0, 0};
        m_Fallback->replaceRegion(mtl::MTLRegionMake2D(0, 0, 1, 1), 0, 0, black, 4, 0);
    }
    return m_Fallback;
}

// Sends one texture and its sampler to the open encoder of the stage. An unknown ID gets the
// fallback texture and a default sampler key. Compute puts the sampler at the texture's own unit,
// whereas the render stages use samplerIndex and bind no sampler when it is negative. Without a
// matching encoder nothing is sent.
void GfxDeviceMetal::BindTexture(int32_t stage, const GfxTextureParam& entry)
{
    const MetalTextureRecord* record = FindTexture(entry.textureID);
    mtl::MTLTexture* texture = record != nullptr && record->texture != nullptr ? record->texture : FallbackTexture();
    mtl::MTLSamplerState* sampler =
        GetSamplerState(record != nullptr ? record->sampler : MetalSamplerKey{1, 0, 1, 0});
    const auto unit = static_cast<uint64_t>(entry.bindIndex);
    if (stage == 0)
    {
        if (m_ComputeEncoder == nullptr)
            return;
        m_ComputeEncoder->setTexture(texture, unit);
        m_ComputeEncoder->setSamplerState(sampler, unit);
        return;
    }
    if (m_RenderEncoder == nullptr)
        return;
    if (stage == kMetalStageFragment)
    {
        m_RenderEncoder->setFragmentTexture(texture, unit);
        if (entry.samplerIndex >= 0)
            m_RenderEncoder->setFragmentSamplerState(sampler, static_cast<uint64_t>(entry.samplerIndex));
    }
    else if (stage == kMetalStageVertex)
    {
        m_RenderEncoder->setVertexTexture(texture, unit);
        if (entry.samplerIndex >= 0)
            m_RenderEncoder->setVertexSamplerState(sampler, static_cast<uint64_t>(entry.samplerIndex));
    }
}

// Binds textures for a stage and keeps a record of them, which lets ApplyDrawState repeat the
// bindings on a new encoder. Units outside 0 to 31 are skipped one by one, and the remaining
// entries still go through.
void GfxDeviceMetal::SetTextures(int32_t stage, int32_t count, const GfxTextureParam* textures)
{
    if (stage < 0 || stage >= kGfxShaderStageCount || textures == nullptr)
        return;
    if (stage != 0)
        EnsureRenderPass();
    for (int32_t i = 0; i < count; ++i)
    {
        const GfxTextureParam& entry = textures[i];
        if (entry.bindIndex < 0 || entry.bindIndex >= 32)
            continue;
        // While every binding is to be sent again at the next draw, only the record changes.
        const bool pending = stage != 0 && m_TextureRebind;
        // A texture already bound at its render unit is not sent again. Stage 0 is left out of
        // this shortcut, because each compute sequence has a new encoder with nothing bound.
        if (stage != 0 && !pending && m_BoundTextures[stage][entry.bindIndex] == entry.textureID)
            continue;
        if (!pending)
            BindTexture(stage, entry);
        m_BoundTextures[stage][entry.bindIndex] = entry.textureID;
        m_BoundSamplerUnits[stage][entry.bindIndex] = entry.samplerIndex;
    }
}

// --- State application -------------------------------------------------------------------------

void GfxDeviceMetal::BindStageBuffer(int32_t stage, mtl::MTLBuffer* buffer, uint64_t offset, int32_t index)
{
    if (index < 0 || index >= 31)
        return;
    if (stage == kMetalStageVertex && m_RenderEncoder != nullptr)
        m_RenderEncoder->setVertexBuffer(buffer, offset, static_cast<uint64_t>(index));
    else if (stage == kMetalStageFragment && m_RenderEncoder != nullptr)
        m_RenderEncoder->setFragmentBuffer(buffer, offset, static_cast<uint64_t>(index));
    else if (stage != kMetalStageVertex && stage != kMetalStageFragment && m_ComputeEncoder != nullptr)
        m_ComputeEncoder->setBuffer(buffer, offset, static_cast<uint64_t>(index));
    m_BoundBuffers[stage][index] = buffer;
    m_BoundOffsets[stage][index] = static_cast<int64_t>(offset);
}

// Writes the built-in matrices into the ring blocks of the bound programs. BeforeDrawCall runs it
// ahead of binding the blocks, so a changed matrix reaches the draw without the programs being set
// again.
void GfxDeviceMetal::BindBuiltinMatrices()
{
    if (m_WorldViewDirty)
    {
        MultiplyMatrices4x4(m_BuiltinParamValues.matrices[kShaderMatView], m_WorldMatrix, m_WorldViewMatrix);
        m_WorldViewDirty = false;
    }
    // The inverse world matrix only when a bound program reads it.
    bool inverseUsed = false;
    // Index 1 is the inverse world matrix in the order listed below. If no program asks for it,
    // the inversion is skipped and inverseWorld stays unset; nothing copies it then, because the
    // copy loop passes over records with a negative index.
    for (int32_t stage = 1; stage < kGfxShaderStageCount; ++stage)
        inverseUsed |= m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr &&
                       m_Parameters[stage]->GetBuiltinMatrix(1).index >= 0;
    Matrix4x4f inverseWorld;
    if (inverseUsed)
        Matrix4x4f::Invert(m_WorldMatrix, inverseWorld);
    // The position in this array is the number given to GetBuiltinMatrix, so reordering the
    // entries would put the wrong matrices into the shaders.
    const Matrix4x4f* matrices[kBuiltinMatrixCount] = {
        &m_WorldMatrix,
        &inverseWorld,
        &m_BuiltinParamValues.matrices[kShaderMatView],
        &m_BuiltinParamValues.matrices[kShaderMatInvView],
        &m_BuiltinParamValues.matrices[kShaderMatProj],
        &m_BuiltinParamValues.matrices[kShaderMatViewProj],
    };
    for (int32_t stage = 1; stage < kGfxShaderStageCount; ++stage)
    {
        const GpuProgramParameters* parameters = m_Parameters[stage];
        if (m_Programs[stage] == nullptr || parameters == nullptr)
            continue;
        const auto& buffers = parameters->GetConstantBuffers();
        for (int32_t m = 0; m < kBuiltinMatrixCount; ++m)
        {
            const BuiltinMatrixParameter& record = parameters->GetBuiltinMatrix(m);
            if (record.index < 0)
                continue;
            for (size_t b = 0; b < buffers.size(); ++b)
            {
                // A matrix record names its block by a key made from name and size, not by
                // position. The search turns that key into the position under which the block was
                // registered, and stops at the first match.
                if (ConstantBufferKey(buffers[b].nameID, buffers[b].size) != record.constantBuffer)
                    continue;
                // A matrix is 64 bytes and record.index is its byte offset in the block. In a
                // block of 256 bytes an index of 192 just fits; 208 would end at 272 and is
                // skipped.
                if (record.index + 64 <= buffers[b].size)
                    if (uint8_t* target = m_Ring->Address(stage, static_cast<int32_t>(b)))
                        std::memcpy(target + record.index, matrices[m]->GetPtr(), 64);
                break;
            }
        }
    }
}

// Binds the slots set through SetRandomWriteTarget to the fragment stage, using the slot number as
// the unit or buffer index. A texture is tried first, then a buffer. An empty slot holds buffer ID
// 0, which CreateComputeBufferFromData never stores, so the lookup gives null and nothing is
// bound.
void GfxDeviceMetal::BindRandomWriteTargets()
{
    for (int32_t index = 0; index <= m_RandomWriteHighest; ++index)
    {
        if (m_RandomWriteTextures[index] != 0)
        {
            // A sampler index of -1 makes BindTexture leave the samplers alone, since a write
            // target is not sampled.
            const GfxTextureParam entry{index, -1, m_RandomWriteTextures[index]};
            SetTextures(kMetalStageFragment, 1, &entry);
        }
        else if (ComputeBufferMetal* buffer = FindComputeBuffer(m_RandomWriteBuffers[index]))
        {
            BindStageBuffer(kMetalStageFragment, buffer->GetBuffer(), buffer->GetOffset(), index);
            // A draw can write to this buffer, so the command buffer is recorded as its writer,
            // and a later GetComputeBufferData waits for it.
            buffer->RecordGpuWrite(m_CommandBuffer);
        }
    }
}

// Prepares the constant blocks and random-write targets of one draw. The matrices are written
// first so that the ring offsets bound in the loop cover them, and CarryForward follows once those
// offsets have been bound. ApplyDrawState calls this when it has a pipeline and an encoder.
void GfxDeviceMetal::BeforeDrawCall()
{
    EnsureRenderPass();
    BindBuiltinMatrices();
    for (int32_t stage = 1; stage < kGfxShaderStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        const auto& buffers = m_Parameters[stage]->GetConstantBuffers();
        for (size_t b = 0; b < buffers.size() && b < 31; ++b)
            BindStageBuffer(stage, m_Ring->Buffer(), m_Ring->BindOffset(stage, static_cast<int32_t>(b)),
                            static_cast<int32_t>(b));
    }
    m_Ring->CarryForward();
    BindRandomWriteTargets();
}

// Brings the encoder up to date for a draw: builds the pipeline key from programs, declaration and
// attachments, fetches the pipeline, then sends what has changed. It also sets m_MissingChannel
// and m_FirstVertexBufferIndex, which the draw methods read afterwards, so it has to run before
// they bind streams. On false no draw may be encoded.
bool GfxDeviceMetal::ApplyDrawState(const VertexDeclaration* declaration, const VertexStreamSource* streams,
                                    int32_t streamCount, uint32_t channelMask)
{
    EnsureRenderPass();
    const RenderSurfaceMetal* depthSurface = UsableSurface(m_Active.depth);
    mtl::MTLTexture* depthTexture = depthSurface != nullptr ? depthSurface->texture : nullptr;
    mtl::MTLTexture* stencilTexture = depthSurface != nullptr ? depthSurface->stencilTexture : nullptr;
    // An attachment counts as present only if it has a texture with a valid pixel format. Depth
    // and stencil are judged separately, as a surface may carry one without the other.
    const bool depthPresent = depthTexture != nullptr && depthTexture->pixelFormat() != mtl::MTLPixelFormatInvalid;
    const bool stencilPresent = stencilTexture != nullptr && stencilTexture->pixelFormat() != mtl::MTLPixelFormatInvalid;

    RenderPipelineKey key = MakeRenderPipelineKey();
    key.vertexProgram = m_Programs[kMetalStageVertex];
    key.fragmentProgram = m_Programs[kMetalStageFragment];
    const auto* metalDeclaration = static_cast<const VertexDeclarationMetal*>(declaration);
    key.vertexDeclaration = metalDeclaration != nullptr ? &metalDeclaration->metal : nullptr;
    // The blend state is part of the pipeline key, which is why SetBlendState needs no dirty flag.
    key.blendState = m_Blend;
    key.channelMask = static_cast<int32_t>(channelMask);
    for (int32_t i = 0; i < streamCount && i < 4; ++i)
        key.strides[i] = static_cast<uint8_t>(streams[i].stride & 0xFF);
    for (int32_t i = 0; i < m_Active.colorCount && i < 8; ++i)
    {
        const RenderSurfaceMetal* color = UsableSurface(m_Active.color[i]);
        key.colorFormats[i] = color != nullptr && color->texture != nullptr ? static_cast<uint64_t>(color->texture->pixelFormat()) : 0u;
    }
    if (const RenderSurfaceMetal* first = UsableSurface(m_Active.color[0]))
        key.sampleCount = (first->deviceFlags & 0x4) != 0 && !GetGraphicsCaps().metal.hasStoreAndResolve
                              ? 1
                              : std::max(1, first->samples);
    else
        key.sampleCount = 1;
    // 0 is Metal's invalid pixel format and stands for an attachment that is not there.
    key.depthFormat = depthPresent ? static_cast<uint64_t>(depthTexture->pixelFormat()) : 0u;
    key.stencilFormat = stencilPresent ? static_cast<uint64_t>(stencilTexture->pixelFormat()) : 0u;
    key.depthWrite = depthPresent && m_DepthState != nullptr ? m_DepthState->source.depthWrite : 0;
    key.stencilPresent = stencilPresent ? 1 : 0;
    m_MissingChannel = false;
    if (metalDeclaration != nullptr)
        for (int32_t c = 0; c < 8; ++c)
            if ((channelMask & (1u << c)) != 0 && (metalDeclaration->metal.channels[c] >> 24) == 0)
                m_MissingChannel = true;
    key.missingChannel = m_MissingChannel ? 1 : 0;
    const GpuProgramParameters* vertexParameters = m_Parameters[kMetalStageVertex];
    // Vertex streams come after the buffers that the vertex program uses itself. With one buffer
    // and two constant blocks the first stream is at index 3. The key carries this number, because
    // the pipeline's vertex layout has to name the same indices.
    m_FirstVertexBufferIndex =
        vertexParameters != nullptr
            ? static_cast<int32_t>(vertexParameters->GetBuffers().size() + vertexParameters->GetConstantBuffers().size())
            : 0;
    key.firstVertexBufferIndex = m_FirstVertexBufferIndex;

    mtl::MTLRenderPipelineState* pipeline = CreateRenderPipelineState(key);
    // Failure is reported before BeforeDrawCall, so a draw that cannot happen does not bind
    // constant blocks or move the ring forward.
    if (pipeline == nullptr || m_RenderEncoder == nullptr)
        return false;
    BeforeDrawCall();
    if (pipeline != m_CurrentPipeline)
    {
        m_RenderEncoder->setRenderPipelineState(pipeline);
        m_CurrentPipeline = pipeline;
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        DepthStencilKey depthKey = MakeDepthStencilKey();
        depthKey.depth = m_DepthState;
        depthKey.stencil = m_StencilState;
        depthKey.flipFaces = m_InvertProjectionMatrix ? 1 : 0;
        depthKey.depthWritable = depthPresent ? 1 : 0;
        depthKey.stencilAllowed = stencilPresent ? 1 : 0;
        mtl::MTLDepthStencilState* depthStencil = CreateDepthStencilState(depthKey);
        if (depthPresent)
            m_RenderEncoder->setDepthStencilState(depthStencil);
        m_RenderEncoder->setStencilReferenceValue(static_cast<uint32_t>(m_StencilRef));
    }
    // Without a raster state the flag stays set, so the settings go out at the first draw that has
    // one.
    if (m_RasterDirty && m_Raster != nullptr)
    {
        m_RasterDirty = false;
        // A forced cull mode replaces the one in the raster state, and -1 means that none is
        // forced. Of the resulting values, 1 culls front faces, 2 back faces and others nothing.
        const int32_t cull = m_ForceCull != -1 ? m_ForceCull : m_Raster->source.cullMode;
        m_RenderEncoder->setCullMode(cull == 1 ? mtl::MTLCullModeFront : (cull == 2 ? mtl::MTLCullModeBack : mtl::MTLCullModeNone));
        // Each of the three conditions reverses the winding, so two of them cancel out. An odd
        // negative scale under an inverted projection gives 2 flips and the normal winding; a user
        // backface mode on top makes 3 and reverses it. With culling off the winding is not
        // reversed.
        const int32_t flips = (m_OddNegativeScale ? 1 : 0) + (m_UserBackface ? 1 : 0) + (m_InvertProjectionMatrix ? 1 : 0);
        m_RenderEncoder->setFrontFacingWinding(cull != 0 && (flips & 1) != 0);
        // The state's bias and the global bias are added and sent with the opposite sign: 1 and
        // 0.5 give -1.5.
        m_RenderEncoder->setDepthBias(-(m_Raster->source.depthBias + m_GlobalDepthBias),
                                      -(m_Raster->source.slopeScaledDepthBias + m_GlobalSlopeDepthBias), 0.0f);
        m_RenderEncoder->setTriangleFillModeLines(m_Wireframe);
    }
    // This has to follow BeforeDrawCall. While the flag is set, SetTextures only records
    // render-stage textures, including the random-write ones set there, and this loop is what
    // sends them. Clearing the flag earlier would lose nothing from the record but leave the units
    // unbound.
    if (m_TextureRebind)
    {
        for (int32_t stage = 1; stage < kGfxShaderStageCount; ++stage)
            for (int32_t unit = 0; unit < 32; ++unit)
                if (m_BoundTextures[stage][unit] != 0)
                    BindTexture(stage, GfxTextureParam{unit, m_BoundSamplerUnits[stage][unit], m_BoundTextures[stage][unit]});
        m_TextureRebind = false;
    }
    return true;
}

// Supplies the value 1 in all four components for channels that the vertex declaration lacks. It
// sits four places after the first stream, past the four streams whose strides the pipeline key
// holds: with a first index of 3 the streams take 3 to 6 and this buffer takes 7.
void GfxDeviceMetal::BindDefaultVertexBuffer()
{
    if (m_DefaultVertexBuffer == nullptr)
    {
        const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        m_DefaultVertexBuffer = m_Device->newBufferWithBytes(ones, sizeof(ones), 0);
        m_DefaultVertexBuffer->setLabel("DefaultVertexBuffer");
    }
    BindStageBuffer(kMetalStageVertex, m_DefaultVertexBuffer, 0, m_FirstVertexBufferIndex + 4);
}

// --- Draws -------------------------------------------------------------------------------------

uint32_t GfxDeviceMetal::DrawChannelMask(const VertexDeclaration& declaration) const
{
    if (m_DrawChannelMask != 0)
        return m_DrawChannelMask;
    uint32_t mask = 0;
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
        if (declaration.layout.channels[c].dimension != 0)
            mask |= 1u << c;
    return mask;
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    return m_Declarations->GetVertexDeclaration(layout);
}

// Draws one or more ranges with a single set of state. Programs, blend state and vertex
// declaration are fixed for the whole call by ApplyDrawState; between ranges just the stream
// offsets, the counts and the topology may differ.
void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                 const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    if (declaration == nullptr || rangeCount < 1 || ranges == nullptr)
        return;
    if (!ApplyDrawState(declaration, streams, streamCount, DrawChannelMask(*declaration)))
        return;
    auto* index = static_cast<BufferMetal*>(indexBuffer);
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // The base vertex is applied by moving the stream offsets, so streams are bound again when
        // it differs from the previous range. A stride of 32 and a base vertex of 100 add 3200
        // bytes. The sum is signed, because a base vertex may be negative, and it is held at 0 or
        // above.
        if ((r == 0 || range.baseVertex != ranges[r - 1].baseVertex) && streams != nullptr)
            for (int32_t i = 0; i < streamCount; ++i)
            {
                auto* stream = static_cast<BufferMetal*>(streams[i].buffer);
                if (stream == nullptr)
                    continue;
                stream->MarkUsed();
                const int64_t offset = static_cast<int64_t>(streams[i].stride) * range.baseVertex;
                BindStageBuffer(kMetalStageVertex, stream->GetBuffer(),
                                static_cast<uint64_t>(std::max<int64_t>(0, stream->GetOffset() + offset)),
                                m_FirstVertexBufferIndex + i);
            }
        if (m_MissingChannel)
            BindDefaultVertexBuffer();
        // An instance count of 0 stands for an ordinary draw and becomes 1.
        const uint32_t instances = range.instanceCount != 0 ? range.instanceCount : 1;
        const Topology topology = TopologyOf(range.topology, 0);
        if (index != nullptr)
        {
            index->MarkUsed();
            // The range start is already in bytes, so it is added to the buffer offset unscaled.
            // Indices are 16 bits wide.
            m_RenderEncoder->drawIndexedPrimitives(topology.type, range.indexCount, mtl::MTLIndexTypeUInt16,
                                                   index->GetBuffer(), index->GetOffset() + range.firstIndexByte,
                                                   instances);
        }
        else
            m_RenderEncoder->drawPrimitives(topology.type, range.firstVertex, range.vertexCount, instances);
        CountDraw(m_Stats, range.topology, index != nullptr ? range.indexCount : range.vertexCount, instances, r == 0);
    }
}

// Copies argument words out of a compute buffer on the CPU, for devices without indirect draws and
// dispatches. With 64 bytes of data, three words at offset 52 end at 64 and are accepted; at 56
// they would end at 68, so the method logs an error and returns false without touching words.
bool GfxDeviceMetal::ReadIndirectArguments(const ComputeBufferMetal& buffer, uint32_t offset, uint32_t* words,
                                           uint32_t count)
{
    const uint64_t end = static_cast<uint64_t>(offset) + count * 4u;
    if (buffer.GetCPU() == nullptr || end > buffer.DataSize())
    {
        ErrorString("Metal: indirect arguments lie past the end of their buffer");
        return false;
    }
    std::memcpy(words, buffer.GetCPU() + ComputeBufferMetal::kDataOffset + offset, count * 4u);
    return true;
}

// Draws with counts taken from a compute buffer. The first range gives just the topology and, in
// firstIndexByte, the offset of the arguments within that buffer; without ranges both are 0.
// Streams are bound at their own offsets, with no base vertex added.
void GfxDeviceMetal::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                         const DrawBuffersRange* ranges, int32_t rangeCount,
                                         VertexDeclaration* declaration, ComputeBufferID argumentBuffer)
{
    ComputeBufferMetal* arguments = FindComputeBuffer(argumentBuffer);
    if (declaration == nullptr || arguments == nullptr || arguments->GetBuffer() == nullptr)
        return;
    const int32_t topologyValue = rangeCount > 0 && ranges != nullptr ? ranges[0].topology : 0;
    const uint32_t offset = rangeCount > 0 && ranges != nullptr ? ranges[0].firstIndexByte : 0;
    if (!ApplyDrawState(declaration, streams, streamCount, DrawChannelMask(*declaration)))
        return;
    for (int32_t i = 0; i < streamCount && streams != nullptr; ++i)
        if (auto* stream = static_cast<BufferMetal*>(streams[i].buffer))
        {
            stream->MarkUsed();
            BindStageBuffer(kMetalStageVertex, stream->GetBuffer(), stream->GetOffset(), m_FirstVertexBufferIndex + i);
        }
    if (m_MissingChannel)
        BindDefaultVertexBuffer();
    const mtl::MTLPrimitiveType type = TopologyOf(topologyValue, 0).type;
    auto* index = static_cast<BufferMetal*>(indexBuffer);
    if (GetGraphicsCaps().metal.hasIndirectDrawAndDispatch)
    {
        // Metal's indirect arguments are five 32-bit words for an indexed draw and four for a
        // plain one, hence 20 and 16 bytes.
        if (static_cast<uint64_t>(offset) + (index != nullptr ? 20u : 16u) > arguments->DataSize())
        {
            ErrorString("Metal: indirect arguments lie past the end of their buffer");
            return;
        }
        arguments->MarkUsed();
        const uint64_t at = arguments->GetOffset() + ComputeBufferMetal::kDataOffset + offset;
        if (index != nullptr)
        {
            index->MarkUsed();
            m_RenderEncoder->drawIndexedPrimitivesIndirect(type, mtl::MTLIndexTypeUInt16, index->GetBuffer(),
                                                           index->GetOffset(), arguments->GetBuffer(), at);
        }
        else
            m_RenderEncoder->drawPrimitivesIndirect(type, arguments->GetBuffer(), at);
        return;
    }
    uint32_t words[3] = {};
    if (!ReadIndirectArguments(*arguments, offset, words, index != nullptr ? 2 : 3))
        return;
    if (index != nullptr)
    {
        index->MarkUsed();
        m_RenderEncoder->drawIndexedPrimitives(type, words[0], mtl::MTLIndexTypeUInt16, index->GetBuffer(),
                                               index->GetOffset(), words[1]);
    }
    else
        m_RenderEncoder->drawPrimitives(type, words[2], words[0], words[1]);
}

// Draws without vertex streams, so the vertex program has to produce its positions from the vertex
// number or from buffers it reads. With no declaration the pipeline key has no vertex layout and
// no channel can be missing. An instance count of 0 or less becomes 1, and a negative vertex count
// becomes 0.
void GfxDeviceMetal::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    if (!ApplyDrawState(nullptr, nullptr, 0, 0))
        return;
    const uint32_t instances = instanceCount > 0 ? static_cast<uint32_t>(instanceCount) : 1;
    const uint32_t count = vertexCount > 0 ? static_cast<uint32_t>(vertexCount) : 0;
    m_RenderEncoder->drawPrimitives(TopologyOf(topology, 0).type, 0, count, instances);
    CountDraw(m_Stats, topology, count, instances, true);
}

void GfxDeviceMetal::DrawIndexedNullGeometry(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount,
                                             int32_t instanceCount, int32_t firstIndex)
{
    auto* index = static_cast<BufferMetal*>(indexBuffer);
    // The index buffer is tested first, so a call without one changes no encoder state.
    if (index == nullptr || !ApplyDrawState(nullptr, nullptr, 0, 0))
        return;
    const uint32_t instances = instanceCount > 0 ? static_cast<uint32_t>(instanceCount) : 1;
    const uint32_t count = indexCount > 0 ? static_cast<uint32_t>(indexCount) : 0;
    index->MarkUsed();
    m_RenderEncoder->drawIndexedPrimitives(TopologyOf(topology, 0).type, count, mtl::MTLIndexTypeUInt16,
                                           index->GetBuffer(),
                                           index->GetOffset() + static_cast<uint64_t>(std::max(0, firstIndex)) * 2,
                                           instances);
    CountDraw(m_Stats, topology, count, instances, true);
}

void GfxDeviceMetal::DrawNullGeometryIndirect(int32_t topology, ComputeBufferID buffer, uint32_t offset)
{
    ComputeBufferMetal* arguments = FindComputeBuffer(buffer);
    // The tests run from left to right, so state is applied only after the argument buffer has
    // been found.
    if (arguments == nullptr || arguments->GetBuffer() == nullptr || !ApplyDrawState(nullptr, nullptr, 0, 0))
        return;
    arguments->MarkUsed();
    // The offset counts from the start of the data, so kDataOffset is added to step over the
    // counter area at the front of the compute buffer.
    m_RenderEncoder->drawPrimitivesIndirect(TopologyOf(topology, 0).type, arguments->GetBuffer(),
                                            arguments->GetOffset() + ComputeBufferMetal::kDataOffset + offset);
}

void GfxDeviceMetal::DrawIndexedNullGeometryIndirect(int32_t topology, GfxBuffer* indexBuffer, ComputeBufferID buffer,
                                                     uint32_t offset)
{
    ComputeBufferMetal* arguments = FindComputeBuffer(buffer);
    auto* index = static_cast<BufferMetal*>(indexBuffer);
    if (index == nullptr || arguments == nullptr || arguments->GetBuffer() == nullptr ||
        !ApplyDrawState(nullptr, nullptr, 0, 0))
        return;
    // Both buffers are read by the GPU when the draw runs, after this method has returned, so both
    // are marked as used.
    arguments->MarkUsed();
    index->MarkUsed();
    m_RenderEncoder->drawIndexedPrimitivesIndirect(TopologyOf(topology, 0).type, mtl::MTLIndexTypeUInt16,
                                                   index->GetBuffer(), index->GetOffset(), arguments->GetBuffer(),
                                                   arguments->GetOffset() + ComputeBufferMetal::kDataOffset + offset);
}
