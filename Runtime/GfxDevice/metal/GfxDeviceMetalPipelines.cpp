// The Metal device's pipeline, compute-pipeline and depth-stencil state caches, and its two
// built-in shader sets: the final blit and the clear by drawing ("Hidden/InternalClearMetal").
#include <cstdio>
#include <string>

#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

using namespace metal;

namespace
{
// The final blit: a quad of (clip x, clip y, u, v) vertices sampling texture 0.
constexpr char kBlitSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct BlitIn { float4 positionAndUV [[attribute(0)]]; };\n"
    "struct BlitOut { float4 position [[position]]; float2 uv; };\n"
    "vertex BlitOut vprog(BlitIn input [[stage_in]])\n"
    "{\n"
    "    BlitOut output;\n"
    "    output.position = float4(input.positionAndUV.xy, 0.0, 1.0);\n"
    "    output.uv = input.positionAndUV.zw;\n"
    "    return output;\n"
    "}\n"
    "fragment half4 fshader(BlitOut input [[stage_in]], texture2d<half> source [[texture(0)]])\n"
    "{\n"
    "    constexpr sampler linearClamp(address::clamp_to_edge, filter::linear);\n"
    "    return source.sample(linearClamp, input.uv);\n"
    "}\n";

// The clear by drawing: position and colour, transformed by the Globals block at buffer 0.
constexpr char kClearSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct Globals { float4 hlslcc_mtx4x4vexra_ObjectToWorld[4]; float4 hlslcc_mtx4x4vexra_MatrixVP[4]; };\n"
    "struct ClearIn { float4 position [[attribute(0)]]; half4 color [[attribute(1)]]; };\n"
    "struct ClearOut { float4 position [[position]]; half4 color; };\n"
    "vertex ClearOut mtlClearVertexShader(ClearIn input [[stage_in]], constant Globals& globals [[buffer(0)]])\n"
    "{\n"
    "    ClearOut output;\n"
    "    float4 world = globals.hlslcc_mtx4x4vexra_ObjectToWorld[0] * input.position.x;\n"
    "    world = globals.hlslcc_mtx4x4vexra_ObjectToWorld[1] * input.position.y + world;\n"
    "    world = globals.hlslcc_mtx4x4vexra_ObjectToWorld[2] * input.position.z + world;\n"
    "    world = globals.hlslcc_mtx4x4vexra_ObjectToWorld[3] * input.position.w + world;\n"
    "    float4 clip = globals.hlslcc_mtx4x4vexra_MatrixVP[0] * world.x;\n"
    "    clip = globals.hlslcc_mtx4x4vexra_MatrixVP[1] * world.y + clip;\n"
    "    clip = globals.hlslcc_mtx4x4vexra_MatrixVP[2] * world.z + clip;\n"
    "    output.position = globals.hlslcc_mtx4x4vexra_MatrixVP[3] * world.w + clip;\n"
    "    output.color = input.color;\n"
    "    return output;\n"
    "}\n"
    "fragment half4 mtlClearFragmentShader(ClearOut input [[stage_in]]) { return input.color; }\n";

// Four corners, each x, y, u, v: the first is (-1, 1) with uv (0, 0). Clip y points up while v
// grows downwards, so the top left corner of the target samples the first texel row and the image
// is not turned upside down. PrepareBlit describes the same 16 byte vertex, so the two must change
// together.
constexpr float kBlitVertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
// Two triangles, 0-1-2 and 2-3-0, share the diagonal from top left to bottom right. The type
// matches the UInt16 index type and the count of 6 in BlitTexture's draw.
constexpr uint16_t kBlitIndices[6] = {0, 1, 2, 2, 3, 0};
// Bits 0 and 2, since 5 = 1 | 4: the position and colour channels that ClearInOpenPass binds.
// Another channel in the clear layout would need its bit here, or the pipeline would skip it.
constexpr int32_t kClearChannelMask = 5;

// With data the buffer starts as a copy of it; with null it only has the requested length. The
// caller owns the result, and ReleaseBuiltinShaders releases the ones kept by the blit.
mtl::MTLBuffer* NewMetalBuffer(mtl::MTLDevice& device, const void* data, uint64_t length)
{
    return data != nullptr ? device.newBufferWithBytes(data, length, 0) : device.newBufferWithLength(length, 0);
}

// Turns the kind and component count unpacked from a vertex channel entry into a Metal format.
// Combinations with no entry here give MTLVertexFormatInvalid rather than a near match.
mtl::MTLVertexFormat VertexFormatOf(uint32_t kind, uint32_t components)
{
    switch (kind)
    {
        case 0:
        {
            // Indexed directly by component count, so slot 0 has to stay as a placeholder: 3
            // components pick Float3, and 5 is refused by the range check before the array is
            // read.
            static constexpr mtl::MTLVertexFormat kFloats[] = {mtl::MTLVertexFormatInvalid, mtl::MTLVertexFormatFloat,
                                                               mtl::MTLVertexFormatFloat2, mtl::MTLVertexFormatFloat3,
                                                               mtl::MTLVertexFormatFloat4};
            return components <= 4 ? kFloats[components] : mtl::MTLVertexFormatInvalid;
        }
        // Half floats start at two components here; a count of 1 falls through the chain to the
        // invalid format.
        case 1:
            return components == 2 ? mtl::MTLVertexFormatHalf2
                   : components == 3 ? mtl::MTLVertexFormatHalf3
                   : components == 4 ? mtl::MTLVertexFormatHalf4
                                     : mtl::MTLVertexFormatInvalid;
        // The component count is ignored for this kind: the four bytes are read together and reach
        // the shader as 0 to 1 values, unlike kind 3, which keeps them as integers.
        case 2: return mtl::MTLVertexFormatUChar4Normalized;
        case 3:
            return components == 2 ? mtl::MTLVertexFormatUChar2
                   : components == 3 ? mtl::MTLVertexFormatUChar3
                   : components == 4 ? mtl::MTLVertexFormatUChar4
                                     : mtl::MTLVertexFormatInvalid;
        default: return mtl::MTLVertexFormatInvalid;
    }
}

// The table position is the engine's factor number, and that order differs from Metal's own enum,
// so a plain cast would choose wrong factors. For example 5 gives SourceAlpha and 10 gives
// OneMinusSourceAlpha, the usual pair for transparency. Numbers from 11 up fall back to One.
mtl::MTLBlendFactor BlendFactorOf(uint8_t factor)
{
    static constexpr mtl::MTLBlendFactor kFactors[] = {
        mtl::MTLBlendFactorZero,           mtl::MTLBlendFactorOne,
        mtl::MTLBlendFactorDestinationColor, mtl::MTLBlendFactorSourceColor,
        mtl::MTLBlendFactorOneMinusDestinationColor, mtl::MTLBlendFactorSourceAlpha,
        mtl::MTLBlendFactorOneMinusSourceColor, mtl::MTLBlendFactorDestinationAlpha,
        mtl::MTLBlendFactorOneMinusDestinationAlpha, mtl::MTLBlendFactorSourceAlphaSaturated,
        mtl::MTLBlendFactorOneMinusSourceAlpha};
    return factor < 11 ? kFactors[factor] : mtl::MTLBlendFactorOne;
}

// Here the engine's numbers 0 to 4 match Metal's Add, Subtract, ReverseSubtract, Min and Max, so a
// cast is enough. The range check keeps other numbers from becoming an undefined enum value and
// turns them into Add.
mtl::MTLBlendOperation BlendOperationOf(uint8_t operation)
{
    return operation <= 4 ? static_cast<mtl::MTLBlendOperation>(operation) : mtl::MTLBlendOperationAdd;
}

// The default vertex channel for inputs the declaration lacks: four floats at stream 4.
constexpr uint32_t kDefaultChannelEntry = 4 | 0 << 8 | 0 << 16 | 4u << 24;
}  // namespace

// Depth is stored reversed, with the far end at 0, so the ordering tests are mirrored: engine 2
// (less) becomes Greater and 4 (less or equal) becomes GreaterEqual. Equal, NotEqual, Never and
// Always do not depend on direction and stay as they are. Both 0 and anything above 8 mean Always.
uint64_t MetalDepthCompare(uint8_t engineCompare)
{
    static constexpr mtl::MTLCompareFunction kReversed[] = {
        mtl::MTLCompareFunctionAlways,       mtl::MTLCompareFunctionNever,    mtl::MTLCompareFunctionGreater,
        mtl::MTLCompareFunctionEqual,        mtl::MTLCompareFunctionGreaterEqual, mtl::MTLCompareFunctionLess,
        mtl::MTLCompareFunctionNotEqual,     mtl::MTLCompareFunctionLessEqual,    mtl::MTLCompareFunctionAlways};
    return engineCompare <= 8 ? kReversed[engineCompare] : mtl::MTLCompareFunctionAlways;
}

// Uses the same engine numbering as MetalDepthCompare but without mirroring, because stencil
// values are not reversed: 2 stays Less here, while it is Greater for depth. Sharing one table
// between the two would break one of them.
uint64_t MetalStencilCompare(uint8_t engineCompare)
{
    static constexpr mtl::MTLCompareFunction kStencil[] = {
        mtl::MTLCompareFunctionAlways,    mtl::MTLCompareFunctionNever,   mtl::MTLCompareFunctionLess,
        mtl::MTLCompareFunctionEqual,     mtl::MTLCompareFunctionLessEqual, mtl::MTLCompareFunctionGreater,
        mtl::MTLCompareFunctionNotEqual,  mtl::MTLCompareFunctionGreaterEqual, mtl::MTLCompareFunctionAlways};
    return engineCompare <= 8 ? kStencil[engineCompare] : mtl::MTLCompareFunctionAlways;
}

// Everything the final blit keeps between calls. PrepareBlit creates it on first use and
// ReleaseBuiltinShaders frees it; its pipeline lives here and not in m_Pipelines, so
// ForgetProgramPipelines never touches it.
struct GfxDeviceMetal::BlitResources
{
    mtl::MTLFunction* vertex = nullptr;
    mtl::MTLFunction* fragment = nullptr;
    mtl::MTLBuffer* vertices = nullptr;
    mtl::MTLBuffer* indices = nullptr;
    mtl::MTLVertexDescriptor* layout = nullptr;
    mtl::MTLRenderPipelineState* pipeline = nullptr;
    // The pixel format the current pipeline was built for. PrepareBlit compares it with the
    // target's format to decide whether the pipeline can be reused.
    uint64_t targetFormat = 0;
    // Set before the first compile is tried, so a source that fails to compile is not compiled
    // again on each blit; the null functions then make every later PrepareBlit return false.
    bool prepared = false;
};

// The programs and vertex layout of the clear. Pipeline keys hold the addresses of all three, so
// this object has to outlive the cached pipelines made from it; ReleaseBuiltinShaders removes
// those first.
struct GfxDeviceMetal::ClearResources
{
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    MetalVertexLayout layout{};
};

// --- Pipeline states ------------------------------------------------------------------------------

mtl::MTLRenderPipelineState* GfxDeviceMetal::CreateRenderPipelineState(const RenderPipelineKey& key)
{
    // A hit may be a null state: failed creations are cached too, so a bad combination costs one
    // attempt and one log message instead of one per draw. Callers therefore have to check for
    // null.
    if (auto it = m_Pipelines.find(key); it != m_Pipelines.end())
        return it->second;
    // A program whose compilation failed has no function: it gives no pipeline either.
    if (key.vertexProgram == nullptr || key.fragmentProgram == nullptr || key.vertexProgram->GetFunction() == nullptr ||
        key.fragmentProgram->GetFunction() == nullptr)
        return nullptr;
    // The descriptor is a local with the default values, so a field that is not set below keeps
    // Metal's default.
    mtl::MTLRenderPipelineDescriptor descriptor;
    descriptor.depthAttachmentPixelFormat = static_cast<mtl::MTLPixelFormat>(key.depthFormat);
    descriptor.stencilAttachmentPixelFormat = static_cast<mtl::MTLPixelFormat>(key.stencilFormat);
    // Metal needs at least one sample, so a count of 0 or less in the key is raised to 1.
    descriptor.sampleCount = static_cast<uint64_t>(key.sampleCount > 0 ? key.sampleCount : 1);
    const GfxBlendState* blend = key.blendState != nullptr ? &key.blendState->source : nullptr;
    // Bit 0 of the blend flags asks for alpha to coverage. It is applied only with more than one
    // sample, as there is no coverage to spread over a single one.
    if (key.sampleCount > 1 && blend != nullptr)
        descriptor.alphaToCoverageEnabled = (blend->flags & 1) != 0;
    for (int32_t i = 0; i < m_Active.colorCount && i < 8; ++i)
    {
        mtl::MTLRenderPipelineColorAttachmentDescriptor& color = descriptor.colorAttachments[i];
        color.pixelFormat = static_cast<mtl::MTLPixelFormat>(key.colorFormats[i]);
        // Without a blend state, or for an attachment with no format, the defaults stay: blending
        // off and all channels written.
        if (blend == nullptr || key.colorFormats[i] == 0)
            continue;
        // Bit 1 of the flags means each attachment has its own blend settings. Without it, the
        // settings of target 0 are used for every attachment, and the other array entries are not
        // read.
        const GfxBlendTarget& target = blend->renderTarget[(blend->flags & 2) != 0 ? i : 0];
        // One times source plus zero times destination is just the source, so blending can be
        // turned off. The write mask has to be full for this shortcut because it is only copied in
        // the other branch: with One, Zero, Add and a mask of 0, the test fails, blending is
        // enabled with the same factors, and the mask of 0 gets through.
        const bool replace = target.srcBlend == 1 && target.dstBlend == 0 && target.srcBlendAlpha == 1 &&
                             target.dstBlendAlpha == 0 && target.blendOp == 0 && target.blendOpAlpha == 0 &&
                             target.writeMask == 15;
        color.blendingEnabled = !replace;
        if (!replace)
        {
            color.rgbBlendOperation = BlendOperationOf(target.blendOp);
            color.alphaBlendOperation = BlendOperationOf(target.blendOpAlpha);
            color.sourceRGBBlendFactor = BlendFactorOf(target.srcBlend);
            color.destinationRGBBlendFactor = BlendFactorOf(target.dstBlend);
            color.sourceAlphaBlendFactor = BlendFactorOf(target.srcBlendAlpha);
            color.destinationAlphaBlendFactor = BlendFactorOf(target.dstBlendAlpha);
            color.writeMask = target.writeMask;
        }
    }
    descriptor.setVertexFunction(key.vertexProgram->GetFunction());
    descriptor.setFragmentFunction(key.fragmentProgram->GetFunction());
    if (!key.fragmentProgram->GetName().empty())
        descriptor.label = key.fragmentProgram->GetName().c_str();
    // Builds the vertex layout by joining three things: the channels the key enables, the
    // attribute index the vertex program gave each channel, and where the declaration stores it.
    auto* layout = new mtl::MTLVertexDescriptor();
    // Marks the streams that at least one attribute reads, so that only those get a buffer layout
    // below. Slot 4 stands for the default channel stream.
    bool streamUsed[5] = {};
    for (int32_t channel = 0; channel < 8; ++channel)
    {
        // A negative binding means the shader has no input for this channel. The upper bound
        // protects the fixed attribute array of the descriptor.
        const int32_t attribute = key.vertexProgram->m_Bindings[channel];
        if ((key.channelMask & (1 << channel)) == 0 || attribute < 0 || attribute >= mtl::MTLVertexDescriptor::kMaxAttributes)
            continue;
        // An entry packs four bytes, from low to high: stream, offset, kind, component count. For
        // example 0x04001000 is stream 0, offset 16, kind 0, 4 components, so a Float4 starting 16
        // bytes into the vertex.
        uint32_t entry = key.vertexDeclaration != nullptr ? key.vertexDeclaration->channels[channel] : 0;
        // A component count of 0 marks a channel the declaration does not have, and a missing
        // declaration gives 0 for all of them. The shader still declares the input, so it is
        // pointed at the default stream instead of being left out.
        if ((entry >> 24) == 0)
            entry = kDefaultChannelEntry;
        const uint32_t stream = entry & 0xFF;
        mtl::MTLVertexDescriptor::Attribute& a = layout->attributes[attribute];
        a.format = VertexFormatOf((entry >> 16) & 0xFF, entry >> 24);
        a.offset = (entry >> 8) & 0xFF;
        // Vertex streams share the buffer argument table with the constant buffers, so they are
        // shifted past them. With a first index of 1, as in the clear, stream 0 is buffer 1 and
        // buffer 0 stays free for the globals.
        a.bufferIndex = static_cast<uint64_t>(key.firstVertexBufferIndex) + stream;
        if (stream <= 4)
            streamUsed[stream] = true;
    }
    for (uint32_t stream = 0; stream < 4; ++stream)
    {
        if (!streamUsed[stream] || key.strides[stream] == 0)
            continue;
        mtl::MTLVertexDescriptor::Layout& l = layout->layouts[key.firstVertexBufferIndex + stream];
        l.stride = key.strides[stream];
        l.stepFunction = mtl::MTLVertexStepFunctionPerVertex;
        l.stepRate = 1;
    }
    // The default stream does not advance: with the constant step function every vertex reads the
    // same 16 bytes, one float4. Metal requires a step rate of 0 for that function.
    if (streamUsed[4])
    {
        mtl::MTLVertexDescriptor::Layout& l = layout->layouts[key.firstVertexBufferIndex + 4];
        l.stride = 16;
        l.stepFunction = mtl::MTLVertexStepFunctionConstant;
        l.stepRate = 0;
    }
    descriptor.setVertexDescriptor(layout);
    layout->release();
    mtl::NSError* error = nullptr;
    mtl::MTLRenderPipelineState* state = m_Device->newRenderPipelineStateWithDescriptor(&descriptor, &error);
    if (error != nullptr)
    {
        PrintConsole("Metal: Error creating pipeline state (%s): %s\n%s", key.vertexProgram->GetName().c_str(),
                     error->localizedDescription().c_str(), error->localizedFailureReason().c_str());
        error->release();
    }
    // Stored even when the state is null, which is what keeps a failing key from being tried and
    // logged again. ForgetProgramPipelines removes the entry when either program goes away.
    m_Pipelines.emplace(key, state);
    return state;
}

mtl::MTLComputePipelineState* GfxDeviceMetal::CreateComputePipelineState(mtl::MTLFunction* function)
{
    // Works like the render pipeline cache, with the function pointer alone as the key. A null
    // result from a failed creation is cached and returned in the same way.
    if (auto it = m_ComputePipelines.find(function); it != m_ComputePipelines.end())
        return it->second;
    mtl::MTLComputePipelineDescriptor descriptor;
    descriptor.setComputeFunction(function);
    mtl::NSError* error = nullptr;
    mtl::MTLComputePipelineState* state = m_Device->newComputePipelineStateWithDescriptor(&descriptor, 0, nullptr, &error);
    if (error != nullptr)
    {
        PrintConsole("Metal: Error creating compute pipeline state: %s\n%s", error->localizedDescription().c_str(),
                     error->localizedFailureReason().c_str());
        error->release();
    }
    m_ComputePipelines.emplace(function, state);
    return state;
}

mtl::MTLDepthStencilState* GfxDeviceMetal::CreateDepthStencilState(const DepthStencilKey& key)
{
    // States are shared between all draws with an equal key, so the descriptor below is built once
    // per key.
    if (auto it = m_DepthStencilStates.find(key); it != m_DepthStencilStates.end())
        return it->second;
    mtl::MTLDepthStencilDescriptor descriptor;
    // A face left null gets no stencil test in Metal. That is the result when the key has no
    // stencil state, when stencil is not allowed, or when the comparison of that face is 0.
    mtl::MTLStencilDescriptor* front = nullptr;
    mtl::MTLStencilDescriptor* back = nullptr;
    if (key.stencil != nullptr && key.stencilAllowed)
    {
        const GfxStencilState& s = key.stencil->source;
        // The operations are cast directly, so the engine's numbers must equal Metal's, such as 0
        // for keep and 1 for zero. Only the comparison goes through a table. The masks are common
        // to both faces.
        auto face = [&s](const GfxStencilFace& f) {
            auto* d = new mtl::MTLStencilDescriptor();
            d->stencilCompareFunction = static_cast<mtl::MTLCompareFunction>(MetalStencilCompare(f.comp));
            d->stencilFailureOperation = static_cast<mtl::MTLStencilOperation>(f.fail);
            d->depthFailureOperation = static_cast<mtl::MTLStencilOperation>(f.zFail);
            d->depthStencilPassOperation = static_cast<mtl::MTLStencilOperation>(f.pass);
            d->readMask = s.readMask;
            d->writeMask = s.writeMask;
            return d;
        };
        if (s.front.comp != 0)
            front = face(s.front);
        if (s.back.comp != 0)
            back = face(s.back);
    }
    // Without a depth state the test is 8, Always, and the line after next turns writing off, so
    // depth has no influence at all.
    const uint8_t compare = key.depth != nullptr ? key.depth->source.depthFunc : 8;
    descriptor.depthCompareFunction = static_cast<mtl::MTLCompareFunction>(MetalDepthCompare(compare));
    // Writing needs both the depth state to ask for it and the key to permit it, so one depth
    // state can serve passes where depth may be written and passes where it may not.
    descriptor.depthWriteEnabled = key.depthWritable != 0 && key.depth != nullptr && key.depth->source.depthWrite != 0;
    // When rendering is flipped, the winding flips too, and front triangles count as back ones.
    // Exchanging the two descriptors keeps each face's stencil settings with the intended
    // triangles, on devices whose caps ask for it.
    const bool swap = GetGraphicsCaps().metal.swapStencilFaces && key.flipFaces != 0;
    descriptor.setFrontFaceStencil(swap ? back : front);
    descriptor.setBackFaceStencil(swap ? front : back);
    // Drops the references that the face lambda created with new, once the descriptor has been
    // given both.
    mtl::MTLRelease(front);
    mtl::MTLRelease(back);
    char label[32];
    // The number is the cache size before this state is added, so the first state is
    // DepthState_#0.
    std::snprintf(label, sizeof(label), "DepthState_#%i", static_cast<int>(m_DepthStencilStates.size()));
    descriptor.label = label;
    mtl::MTLDepthStencilState* state = m_Device->newDepthStencilStateWithDescriptor(&descriptor);
    m_DepthStencilStates.emplace(key, state);
    return state;
}

// Cache keys hold raw program pointers. If an entry outlived its program, a new program allocated
// at the same address could match it and draw with the old shaders, so this has to run before a
// program is freed.
void GfxDeviceMetal::ForgetProgramPipelines(const GpuProgramMetal* program)
{
    for (auto it = m_Pipelines.begin(); it != m_Pipelines.end();)
    {
        if (it->first.vertexProgram == program || it->first.fragmentProgram == program)
        {
            mtl::MTLRelease(it->second);
            // Erasing invalidates the iterator, so the loop continues from the one erase returns
            // and only advances itself in the other branch.
            it = m_Pipelines.erase(it);
        }
        else
            ++it;
    }
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    // The pipelines go first, while the pointer still identifies the program; the base class call
    // at the end comes last, after nothing here refers to it any more.
    if (program != nullptr)
        ForgetProgramPipelines(static_cast<const GpuProgramMetal*>(program));
    // No stage keeps a program that is gone.
    for (int32_t stage = 0; stage < kGfxShaderStageCount; ++stage)
        if (m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            // The parameters belong to the program that was bound, so they are cleared together
            // with it.
            m_Parameters[stage] = nullptr;
        }
    GfxThreadableDevice::DestroyGpuProgram(program);
}

// --- The final blit -------------------------------------------------------------------------------

bool GfxDeviceMetal::PrepareBlit(mtl::MTLTexture* target)
{
    // The set-up is done on the first blit, and later calls only come back to the check of the
    // target format. A return of true means the shader functions exist, not that the pipeline was
    // built, which is why BlitTexture also tests the pipeline.
    if (m_Blit == nullptr)
        m_Blit = VEXRA_NEW(BlitResources, MemLabel::GfxDevice)();
    BlitResources& blit = *m_Blit;
    if (!blit.prepared)
    {
        blit.prepared = true;
        if (mtl::MTLLibrary* library = NewLibraryFromSource(*m_Device, kBlitSource, sizeof(kBlitSource), true))
        {
            blit.vertex = library->newFunctionWithName("vprog");
            blit.fragment = library->newFunctionWithName("fshader");
            library->release();
        }
        blit.vertices = NewMetalBuffer(*m_Device, kBlitVertices, sizeof(kBlitVertices));
        blit.indices = NewMetalBuffer(*m_Device, kBlitIndices, sizeof(kBlitIndices));
        blit.layout = new mtl::MTLVertexDescriptor();
        blit.layout->attributes[0].format = mtl::MTLVertexFormatFloat4;
        blit.layout->attributes[0].offset = 0;
        blit.layout->attributes[0].bufferIndex = 0;
        // 16 bytes are the four floats of one kBlitVertices corner, read as a single float4 that
        // the shader splits into position and uv.
        blit.layout->layouts[0].stride = 16;
        blit.layout->layouts[0].stepFunction = mtl::MTLVertexStepFunctionPerVertex;
        blit.layout->layouts[0].stepRate = 1;
    }
    if (blit.vertex == nullptr || blit.fragment == nullptr)
        return false;
    // Only one pipeline is kept. Blitting in turn to targets of two different formats rebuilds it
    // on each change.
    if (blit.pipeline != nullptr && blit.targetFormat == target->pixelFormat())
        return true;
    mtl::MTLRelease(blit.pipeline);
    mtl::MTLRenderPipelineDescriptor descriptor;
    descriptor.sampleCount = 1;
    descriptor.colorAttachments[0].pixelFormat = target->pixelFormat();
    descriptor.colorAttachments[0].blendingEnabled = false;
    descriptor.setVertexFunction(blit.vertex);
    descriptor.setFragmentFunction(blit.fragment);
    descriptor.setVertexDescriptor(blit.layout);
    descriptor.label = "Final Blit";
    mtl::NSError* error = nullptr;
    blit.pipeline = m_Device->newRenderPipelineStateWithDescriptor(&descriptor, &error);
    if (error != nullptr)
    {
        PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription().c_str(),
                     error->localizedFailureReason().c_str());
        error->release();
    }
    // After a failed creation the pipeline is null, so the check above does not pass even with
    // this format recorded, and the next blit tries again.
    blit.targetFormat = target->pixelFormat();
    return true;
}

void GfxDeviceMetal::BlitTexture(mtl::MTLTexture* source, int32_t sourceSlice, int32_t sourceLevel,
                                 mtl::MTLTexture* target, int32_t targetSlice, int32_t targetLevel)
{
    // PrepareBlit has to come before the pipeline test, since it is what creates m_Blit.
    if (source == nullptr || target == nullptr || !PrepareBlit(target) || m_Blit->pipeline == nullptr)
        return;
    mtl::MTLTexture* view = nullptr;
    // The shader takes a plain 2D texture and its sampler has no mip filter, so it reads level 0.
    // Any other slice, level or texture type needs a 2D view that makes the wanted image slice 0,
    // level 0 of its own; slice 3, level 2 becomes a view with the ranges {2, 1} and {3, 1}.
    if (sourceSlice != 0 || sourceLevel != 0 || source->textureType() != mtl::MTLTextureType2D)
    {
        if (!GetGraphicsCaps().metal.hasTextureViews)
        {
            PrintConsole("Metal: device doesn't support creating texture view with specific slice and level, skipping blit\n");
            return;
        }
        view = source->newTextureViewWithPixelFormat(source->pixelFormat(), mtl::MTLTextureType2D,
                                                     mtl::NSRange{static_cast<uint64_t>(sourceLevel), 1},
                                                     mtl::NSRange{static_cast<uint64_t>(sourceSlice), 1});
        if (view == nullptr)
            return;
    }
    // Metal allows one open encoder per command buffer, so the current pass is closed before the
    // blit opens its own. The checks that skip the blit come earlier, so a skipped blit leaves the
    // caller's pass open.
    EndRenderPass();
    EnsureCommandBuffer();
    auto* pass = mtl::MTLRenderPassDescriptor::renderPassDescriptor();
    pass->colorAttachments[0].setTexture(target);
    pass->colorAttachments[0].slice = static_cast<uint64_t>(targetSlice);
    pass->colorAttachments[0].level = static_cast<uint64_t>(targetLevel);
    // The quad covers the whole target, so the old contents need not be loaded.
    pass->colorAttachments[0].loadAction = mtl::MTLLoadActionDontCare;
    pass->colorAttachments[0].storeAction = mtl::MTLStoreActionStore;
    mtl::MTLRenderCommandEncoder* encoder = m_CommandBuffer->renderCommandEncoderWithDescriptor(pass);
    pass->release();
    encoder->setRenderPipelineState(m_Blit->pipeline);
    // No culling, so the winding of the quad does not matter.
    encoder->setCullMode(mtl::MTLCullModeNone);
    encoder->setVertexBuffer(m_Blit->vertices, 0, 0);
    encoder->setFragmentTexture(view != nullptr ? view : source, 0);
    encoder->drawIndexedPrimitives(mtl::MTLPrimitiveTypeTriangle, 6, mtl::MTLIndexTypeUInt16, m_Blit->indices, 0);
    encoder->endEncoding();
    mtl::MTLRelease(view);
}

void GfxDeviceMetal::BlitTextureID(TextureID source, mtl::MTLTexture* target)
{
    // An id with no texture record is ignored, and the open pass is left alone.
    if (const MetalTextureRecord* record = FindTexture(source))
        BlitTexture(record->texture, 0, 0, target, 0, 0);
}

// --- The clear by drawing ---------------------------------------------------------------------------

void GfxDeviceMetal::ClearInOpenPass(uint32_t clearFlags, const ColorRGBAf& color)
{
    // Built on the first clear and kept. If compiling fails, m_Clear still exists, so it is not
    // compiled again, and later calls return at the function check below.
    if (m_Clear == nullptr)
    {
        m_Clear = VEXRA_NEW(ClearResources, MemLabel::GfxDevice)();
        m_Clear->vertex = VEXRA_NEW(GpuProgramMetal, MemLabel::GfxDevice)();
        m_Clear->fragment = VEXRA_NEW(GpuProgramMetal, MemLabel::GfxDevice)();
        CreateFromMetalSource(*m_Clear->vertex, kMetalStageVertex, kClearSource, sizeof(kClearSource) - 1,
                              "mtlClearVertexShader");
        CreateFromMetalSource(*m_Clear->fragment, kMetalStageFragment, kClearSource, sizeof(kClearSource) - 1,
                              "mtlClearFragmentShader");
        m_Clear->vertex->SetName("Hidden/InternalClearMetal");
        m_Clear->fragment->SetName("Hidden/InternalClearMetal");
        // All channels start as unbound, so that only position at attribute 0 and colour at
        // attribute 1 reach the pipeline's vertex layout, matching the attribute numbers in
        // kClearSource.
        for (int32_t& binding : m_Clear->vertex->m_Bindings)
            binding = -1;
        m_Clear->vertex->m_Bindings[0] = 0;   // position
        m_Clear->vertex->m_Bindings[2] = 1;   // colour
        m_Clear->layout.channels[0] = PackMetalVertexChannel(0, 0, 0, 4);
        // Colour follows the four position floats, hence offset 16. It is stored as four floats,
        // and Metal converts them to the half4 that the shader declares.
        m_Clear->layout.channels[2] = PackMetalVertexChannel(0, 16, 0, 4);
    }
    if (m_Clear->vertex->GetFunction() == nullptr || m_RenderEncoder == nullptr)
        return;
    // The states of the clear: colour written only when cleared, depth always passing (written
    // when cleared), stencil zeroed when cleared.
    GfxBlendState blend{};
    for (GfxBlendTarget& target : blend.renderTarget)
        target = GfxBlendTarget{15, 1, 0, 1, 0, 0, 0, 0};
    blend.renderTarget[0].writeMask = (clearFlags & 1) != 0 ? 15 : 0;
    blend.flags = 2;
    // The depth test 8 is Always, so the quad is never rejected by what is already in the buffer.
    // Without the depth flag, it passes but writes nothing.
    GfxDepthState depth{static_cast<uint8_t>((clearFlags & 2) != 0 ? 1 : 0), 8};
    GfxStencilState stencil{};
    stencil.readMask = stencil.writeMask = 0xFF;
    stencil.front = stencil.back = GfxStencilFace{8, 0, 0, 0};
    if ((clearFlags & 4) != 0)
    {
        stencil.stencilEnable = 1;
        // Operation 1 is zero in Metal's numbering. With a comparison that always passes and a
        // full write mask, each covered pixel gets stencil 0.
        stencil.front.pass = stencil.back.pass = 1;
    }
    // Starts from the device's current key and replaces what the clear decides itself. The
    // pipeline then comes from the shared cache, so repeating the same clear on the same kind of
    // pass does not build it again.
    RenderPipelineKey key = MakeRenderPipelineKey();
    key.vertexProgram = m_Clear->vertex;
    key.fragmentProgram = m_Clear->fragment;
    key.vertexDeclaration = &m_Clear->layout;
    key.blendState = CreateBlendState(blend);
    key.channelMask = kClearChannelMask;
    // Eight floats of 4 bytes: the size of the ClearVertex struct below, which must stay in step
    // with this number.
    key.strides[0] = 32;
    // Metal requires the pipeline's formats to equal those of the pass it is used in, so they are
    // read from the textures attached to the open pass.
    for (int32_t i = 0; i < m_Active.colorCount && i < 8; ++i)
        if (mtl::MTLTexture* texture = m_PassDescriptor->colorAttachments[i].texture)
            key.colorFormats[i] = texture->pixelFormat();
    if (mtl::MTLTexture* texture = m_PassDescriptor->depthAttachment.texture)
        key.depthFormat = texture->pixelFormat();
    if (mtl::MTLTexture* texture = m_PassDescriptor->stencilAttachment.texture)
        key.stencilFormat = texture->pixelFormat();
    mtl::MTLTexture* first = m_PassDescriptor->colorAttachments[0].texture;
    key.sampleCount = first != nullptr ? static_cast<int32_t>(first->sampleCount()) : 1;
    // The shader reads its globals from buffer 0, so the vertices start at buffer 1; the
    // setVertexBytes and setVertexBuffer calls below use the same two slots.
    key.firstVertexBufferIndex = 1;
    mtl::MTLRenderPipelineState* pipeline = CreateRenderPipelineState(key);
    DepthStencilKey depthKey = MakeDepthStencilKey();
    depthKey.depth = CreateDepthState(depth);
    depthKey.stencil = CreateStencilState(stencil);
    depthKey.depthWritable = 1;
    // When stencil is not cleared, no stencil descriptors are made at all, and the stencil
    // contents stay as they were.
    depthKey.stencilAllowed = (clearFlags & 4) != 0 ? 1 : 0;
    mtl::MTLDepthStencilState* depthStencil = CreateDepthStencilState(depthKey);
    // Returns before anything is encoded, so the state set on the caller's encoder is unchanged
    // when there is no pipeline.
    if (pipeline == nullptr)
        return;

    // Object-to-world identity; view-projection over 0..1 in x and y, depth at the far end
    // (0 on the reversed range).
    float globals[32] = {};
    // Both matrices are stored by columns, four floats each: 0 to 15 are object-to-world and 16 to
    // 31 are view-projection.
    globals[0] = globals[5] = globals[10] = globals[15] = 1.0f;
    globals[16 + 0] = 2.0f;
    globals[16 + 5] = 2.0f;
    // Floats 12 to 15 of a matrix are its last column, the translation. With the scale of 2, x = 0
    // becomes -1 and x = 1 becomes 1, so the unit square fills clip space.
    globals[16 + 12] = -1.0f;
    globals[16 + 13] = -1.0f;
    globals[16 + 15] = 1.0f;
    struct ClearVertex
    {
        float position[4];
        float color[4];
    };
    MetalScratchAllocation vertices;
    auto* quad = static_cast<ClearVertex*>(m_Scratch->Allocate(4 * sizeof(ClearVertex), &vertices, 16));
    // In triangle strip order: the first three corners make one half of the square and the last
    // three the other.
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // The z of -100 has no effect, since the third column of the view-projection is all zero: the
    // corner (1, 0, -100, 1) becomes clip (1, -1, 0, 1), which is depth 0.
    for (int32_t i = 0; i < 4; ++i)
        quad[i] = ClearVertex{{corners[i][0], corners[i][1], -100.0f, 1.0f}, {color.r, color.g, color.b, color.a}};
    m_RenderEncoder->setRenderPipelineState(pipeline);
    m_RenderEncoder->setDepthStencilState(depthStencil);
    m_RenderEncoder->setCullMode(mtl::MTLCullModeNone);
    m_RenderEncoder->setStencilReferenceValue(0);
    // The 128 bytes are copied into the command stream by Metal, so the local array may go out of
    // scope after the draw.
    m_RenderEncoder->setVertexBytes(globals, sizeof(globals), 0);
    m_RenderEncoder->setVertexBuffer(vertices.buffer, vertices.offset, 1);
    m_RenderEncoder->drawPrimitives(mtl::MTLPrimitiveTypeTriangleStrip, 0, 4);
    vertices.Release();
    // The caller's states are sent again before its next draw.
    InvalidateState();
}

void GfxDeviceMetal::ReleaseBuiltinShaders()
{
    // Setting the pointer back to null afterwards makes the next blit or clear start from scratch,
    // including a new compile.
    if (m_Blit != nullptr)
    {
        mtl::MTLRelease(m_Blit->vertex);
        mtl::MTLRelease(m_Blit->fragment);
        mtl::MTLRelease(m_Blit->vertices);
        mtl::MTLRelease(m_Blit->indices);
        mtl::MTLRelease(m_Blit->layout);
        mtl::MTLRelease(m_Blit->pipeline);
        VEXRA_DELETE(m_Blit, MemLabel::GfxDevice);
        m_Blit = nullptr;
    }
    if (m_Clear != nullptr)
    {
        // The cached pipelines go before the programs, because their keys point to these programs
        // and to the layout inside m_Clear.
        ForgetProgramPipelines(m_Clear->vertex);
        ForgetProgramPipelines(m_Clear->fragment);
        VEXRA_DELETE(m_Clear->vertex, MemLabel::GfxDevice);
        VEXRA_DELETE(m_Clear->fragment, MemLabel::GfxDevice);
        VEXRA_DELETE(m_Clear, MemLabel::GfxDevice);
        m_Clear = nullptr;
    }
}
