// The Metal device's draw path on the Metal kit against the kit calls it makes, in the same run:
// - BM_DeviceDraws1000 (a frame of 1,000 indexed draws through GfxDeviceMetal: programs bound
//   once, each draw's pipeline key, state and constant block, its stream and its draw call, then
//   the present) against BM_KitDraws1000 (the same frame's encoder calls issued directly: a
//   command buffer, a render pass, the pipeline and depth-stencil state once, per draw the vertex
//   buffer and the draw, then the commit). The peer is the floor the device adds to. Goal: within
//   1.5x.
// Medians of interleaved repetitions, with their ratios and the load average.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

namespace
{
// Both benchmarks use this count for their draw loop and for SetItemsProcessed, so their items per
// second stay comparable only while they share it.
constexpr int32_t kDraws = 1000;

// One source serves both sides: the device gets it wrapped in program blobs, the kit compiles it
// directly. The entry names vertMain and fragMain are looked up by string below, so renaming one
// here means changing those calls too.
const char kSource[] =
    "#include <metal_stdlib>\nusing namespace metal;\n"
    "struct In { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; };\n"
    "struct Out { float4 position [[position]]; half4 color; };\n"
    "vertex Out vertMain(In input [[stage_in]]) { Out o; o.position = input.position; return o; }\n"
    "fragment half4 fragMain(Out input [[stage_in]]) { return input.color; }\n";

// Each blob carries the whole source and differs only in its entry name. The length is sizeof
// minus 1 because the array's size counts the terminating zero.
core::string Blob(const char* entry) { return WriteMetalProgramBlob(entry, kSource, sizeof(kSource) - 1); }

// Everything created before the loop is set up once and stays untimed; an iteration is one whole
// frame from BeginFrame to PresentFrame.
void BM_DeviceDraws1000(benchmark::State& state)
{
    // The size equals the 64 x 64 textures BM_KitDraws1000 renders into, so both sides clear the
    // same number of pixels.
    MetalPlatformSetDisplaySize(64, 64);
    auto* device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    if (device == nullptr)
    {
        state.SkipWithError("no Metal device");
        return;
    }
    // Logging is turned off here and in the kit benchmark, so neither side's time includes it.
    device->GetMetalDevice()->log().setEnabled(false);
    GpuProgramCreationOutput output;
    output.bindings[0] = 0;
    output.bindings[2] = 1;
    GpuProgram* vertex = CreateGpuProgramMetal(kShaderGpuProgramMetalVS, Blob("vertMain"), output);
    GpuProgram* fragment = CreateGpuProgramMetal(kShaderGpuProgramMetalFS, Blob("fragMain"), output);
    VertexChannelLayout layout{};
    // Three floats fill bytes 0 to 11 and the four colour bytes start at 12, so a vertex uses 16
    // bytes of its 32-byte stride.
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatUNorm8, 4};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    // Room for 64 vertices of 32 bytes, 2048 bytes in all. Every vertex is the same, so the
    // triangles have no area and the time goes to issuing draws rather than to filling pixels.
    std::vector<uint8_t> vertices(64 * 32, 0);
    GfxBuffer* vertexBuffer = device->CreateBuffer(
        GfxBufferDesc{64 * 32, kGfxBufferTargetVertex, kGfxBufferModeImmutable, 32}, vertices.data(), 0);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    GfxBuffer* indexBuffer =
        device->CreateBuffer(GfxBufferDesc{sizeof(indices), kGfxBufferTargetIndex, kGfxBufferModeImmutable, 2}, indices, 0);
    device->SetRasterState(device->CreateRasterState(GfxRasterState{2, 0, 0.0f}));
    device->SetDepthState(device->CreateDepthState(GfxDepthState{1, 2}));
    // The stride here has to agree with the 32 the buffer was created with and with the offsets in
    // the layout.
    const VertexStreamSource stream{vertexBuffer, 32};
    DrawBuffersRange range;
    range.indexCount = 6;
    // Stages past the first two are null through aggregate initialisation.
    GpuProgram* programs[kGfxShaderStageCount] = {vertex, fragment};
    for (auto _ : state)
    {
        device->BeginFrame();
        device->Clear(1 | 2 | 4, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device->SetShadersThreadable(programs, nullptr, nullptr);
        // Nothing changes between draws, so the loop shows what the device spends on a draw whose
        // state is already set.
        for (int32_t i = 0; i < kDraws; ++i)
            device->DrawBuffers(indexBuffer, &stream, 1, &range, 1, declaration);
        device->EndFrame();
        device->PresentFrame(0);
    }
    // Guards against a meaningless fast result: if the frame statistics show no draw after the
    // loop ran, the timing is reported as an error.
    if (device->GetFrameStats().frame.drawCalls == 0 && state.iterations() > 0)
        state.SkipWithError("no draw was issued");
    // The buffers and programs are destroyed through the device, so they must go before it does.
    device->DeleteBuffer(vertexBuffer);
    device->DeleteBuffer(indexBuffer);
    device->DestroyGpuProgram(vertex);
    device->DestroyGpuProgram(fragment);
    VEXRA_DELETE(device, MemLabel::GfxDevice);
    MetalPlatformShutdownRendering();
    state.SetItemsProcessed(state.iterations() * kDraws);
}
// Wall time is used because waiting for submitted work would not show up in the calling thread's
// CPU time.
BENCHMARK(BM_DeviceDraws1000)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

void BM_KitDraws1000(benchmark::State& state)
{
    mtl::MTLDevice* device = mtl::MTLCreateSystemDefaultDevice();
    device->log().setEnabled(false);
    mtl::MTLCommandQueue* queue = device->newCommandQueue();
    mtl::MTLTextureDescriptor colorDescriptor;
    colorDescriptor.pixelFormat = mtl::MTLPixelFormatBGRA8Unorm;
    colorDescriptor.width = colorDescriptor.height = 64;
    colorDescriptor.usage = mtl::MTLTextureUsageRenderTarget;
    mtl::MTLTexture* color = device->newTextureWithDescriptor(&colorDescriptor);
    // Copying the colour descriptor keeps size and usage equal for both attachments; only the
    // pixel format differs.
    mtl::MTLTextureDescriptor depthDescriptor = colorDescriptor;
    depthDescriptor.pixelFormat = mtl::MTLPixelFormatDepth32Float;
    mtl::MTLTexture* depth = device->newTextureWithDescriptor(&depthDescriptor);
    mtl::MTLLibrary* library = device->newLibraryWithSource(kSource, nullptr, nullptr);
    mtl::MTLRenderPipelineDescriptor pipelineDescriptor;
    mtl::MTLFunction* vertexFunction = library->newFunctionWithName("vertMain");
    mtl::MTLFunction* fragmentFunction = library->newFunctionWithName("fragMain");
    pipelineDescriptor.setVertexFunction(vertexFunction);
    pipelineDescriptor.setFragmentFunction(fragmentFunction);
    // The pipeline's attachment formats must match those of the textures bound in the pass below.
    pipelineDescriptor.colorAttachments[0].pixelFormat = mtl::MTLPixelFormatBGRA8Unorm;
    pipelineDescriptor.depthAttachmentPixelFormat = mtl::MTLPixelFormatDepth32Float;
    mtl::MTLRenderPipelineState* pipeline = device->newRenderPipelineStateWithDescriptor(&pipelineDescriptor, nullptr);
    mtl::MTLDepthStencilDescriptor depthStencilDescriptor;
    mtl::MTLDepthStencilState* depthStencil = device->newDepthStencilStateWithDescriptor(&depthStencilDescriptor);
    std::vector<uint8_t> vertices(64 * 32, 0);
    mtl::MTLBuffer* vertexBuffer = device->newBufferWithBytes(vertices.data(), vertices.size(), 0);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    mtl::MTLBuffer* indexBuffer = device->newBufferWithBytes(indices, sizeof(indices), 0);
    for (auto _ : state)
    {
        mtl::MTLCommandBuffer* commands = queue->commandBuffer();
        commands->enqueue();
        // The descriptor is built anew each frame, so its cost is part of the peer's time, and it
        // is released once the encoder has been made from it.
        auto* pass = mtl::MTLRenderPassDescriptor::renderPassDescriptor();
        pass->colorAttachments[0].setTexture(color);
        pass->colorAttachments[0].loadAction = mtl::MTLLoadActionClear;
        pass->colorAttachments[0].storeAction = mtl::MTLStoreActionStore;
        pass->depthAttachment.setTexture(depth);
        pass->depthAttachment.loadAction = mtl::MTLLoadActionClear;
        mtl::MTLRenderCommandEncoder* encoder = commands->renderCommandEncoderWithDescriptor(pass);
        pass->release();
        encoder->setRenderPipelineState(pipeline);
        encoder->setDepthStencilState(depthStencil);
        encoder->setCullMode(mtl::MTLCullModeBack);
        encoder->setDepthBias(0, 0, 0);
        for (int32_t i = 0; i < kDraws; ++i)
        {
            // The binding is repeated although the buffer never changes, so that the floor
            // includes one stream binding per draw.
            encoder->setVertexBuffer(vertexBuffer, 0, 0);
            encoder->drawIndexedPrimitives(mtl::MTLPrimitiveTypeTriangle, 6, mtl::MTLIndexTypeUInt16, indexBuffer, 0, 1);
        }
        // Encoding must end before the commit. Waiting for completion puts the execution of the
        // frame into the measured time and keeps frames from piling up across iterations.
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        commands->release();
    }
    // The objects made from the device are released first, then the queue, and the device last.
    mtl::MTLRelease(vertexBuffer);
    mtl::MTLRelease(indexBuffer);
    mtl::MTLRelease(depthStencil);
    mtl::MTLRelease(pipeline);
    mtl::MTLRelease(vertexFunction);
    mtl::MTLRelease(fragmentFunction);
    mtl::MTLRelease(library);
    mtl::MTLRelease(color);
    mtl::MTLRelease(depth);
    queue->release();
    device->release();
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_KitDraws1000)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}  // namespace

// The main thread is identified and attached to the memory manager before a benchmark creates a
// device, and detached only after the last maintenance pass.
int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    // The names must match the registered functions. The device comes first and its peer second,
    // so with medians of 3 ms and 2 ms the ratio is 1.5, just at the goal.
    const int result =
        RunInterleavedComparisons("MetalDrawBenchmark", argc, argv, {{"BM_DeviceDraws1000", "BM_KitDraws1000"}});
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
