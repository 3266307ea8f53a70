#pragma once
// The Metal stand-in's command side: command queues, command buffers, render, blit and compute
// encoders, render pass descriptors, and the layer with its drawables.
//
//     mtl::MTLCommandQueue* queue = device->newCommandQueue();
//     mtl::MTLCommandBuffer* commands = queue->commandBuffer();   // +1: the caller releases it
//     commands->enqueue();
//     mtl::MTLBlitCommandEncoder* blit = commands->blitCommandEncoder();
//     blit->copyFromTexture(source, 0, 0, {}, size, target, 0, 0, {});
//     blit->endEncoding();
//     commands->addCompletedHandler([](mtl::MTLCommandBuffer*) { ... });   // on the timeline thread
//     commands->commit();
//
// Work that the kit executes (load and store actions, multisample resolves, blit copies, mip
// generation, the draws of the built-in final blit and clear) runs on the CPU when the command
// buffer is committed, in encoding order, on the committing thread. Everything else is recorded
// in the device's command log. The GPU timeline (one thread for the process) then completes the
// committed command buffers in commit order and runs their completion handlers on that thread;
// in manual mode (MTLTimelineSetManualCompletion) it completes one buffer per
// MTLTimelineCompleteNext, so tests decide when the GPU has finished.
//
// Encoders are owned by the command buffer that made them (callers retain them to keep them
// longer); a command buffer belongs to its caller, and the timeline keeps it from its commit until
// it has completed.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Kits/Metal/MTLDevice.h"

namespace mtl
{
class MTLCommandBuffer;
class CAMetalDrawable;

struct MTLRenderPassAttachmentDescriptor
{
    MTLRenderPassAttachmentDescriptor() = default;
    MTLRenderPassAttachmentDescriptor(const MTLRenderPassAttachmentDescriptor&) = delete;
    MTLRenderPassAttachmentDescriptor& operator=(const MTLRenderPassAttachmentDescriptor&) = delete;
    ~MTLRenderPassAttachmentDescriptor();
    void setTexture(MTLTexture* value) { MTLAssign(texture, value); }
    void setResolveTexture(MTLTexture* value) { MTLAssign(resolveTexture, value); }

    MTLTexture* texture = nullptr;
    uint64_t level = 0, slice = 0, depthPlane = 0;
    MTLLoadAction loadAction = MTLLoadActionDontCare;
    MTLStoreAction storeAction = MTLStoreActionDontCare;
    MTLTexture* resolveTexture = nullptr;
    uint64_t resolveLevel = 0, resolveSlice = 0;
    MTLClearColor clearColor{0, 0, 0, 1};
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

class MTLRenderPassDescriptor final : public MTLObject
{
public:
    // A new descriptor (+1: the caller releases it).
    static MTLRenderPassDescriptor* renderPassDescriptor() { return new MTLRenderPassDescriptor(); }
    MTLRenderPassAttachmentDescriptor colorAttachments[8];
    MTLRenderPassAttachmentDescriptor depthAttachment;
    MTLRenderPassAttachmentDescriptor stencilAttachment;
};

class MTLCommandEncoder : public MTLObject
{
public:
    void endEncoding();
    bool isEnded() const { return m_Ended; }

protected:
    MTLCommandEncoder(MTLCommandBuffer* buffer, const char* kind);
    virtual void onEnd() {}
    MTLCommandBuffer* m_Buffer;
    MTLCommandLog& log();
    std::string m_Name;
    bool m_Ended = false;
};

class MTLRenderCommandEncoder final : public MTLCommandEncoder
{
public:
    MTLRenderCommandEncoder(MTLCommandBuffer* buffer, const MTLRenderPassDescriptor& descriptor);
    ~MTLRenderCommandEncoder() override;

    void setRenderPipelineState(MTLRenderPipelineState* state);
    void setDepthStencilState(MTLDepthStencilState* state);
    void setViewport(const MTLViewport& viewport);
    void setScissorRect(const MTLScissorRect& rect);
    void setCullMode(MTLCullMode mode);
    void setFrontFacingWinding(bool counterClockwise);
    void setDepthBias(float bias, float slopeScale, float clamp);
    void setStencilReferenceValue(uint32_t value);
    void setTriangleFillModeLines(bool lines);
    void setVertexBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setVertexBufferOffset(uint64_t offset, uint64_t index);
    void setVertexBytes(const void* bytes, uint64_t length, uint64_t index);
    void setFragmentBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setVertexTexture(MTLTexture* texture, uint64_t index);
    void setFragmentTexture(MTLTexture* texture, uint64_t index);
    void setFragmentSamplerState(MTLSamplerState* sampler, uint64_t index);
    void setVertexSamplerState(MTLSamplerState* sampler, uint64_t index);
    void drawPrimitives(MTLPrimitiveType type, uint64_t vertexStart, uint64_t vertexCount, uint64_t instanceCount = 1);
    void drawIndexedPrimitives(MTLPrimitiveType type, uint64_t indexCount, MTLIndexType indexType,
                               MTLBuffer* indexBuffer, uint64_t indexBufferOffset, uint64_t instanceCount = 1);
    // Indirect draws: the arguments are read by the GPU (recorded only).
    void drawPrimitivesIndirect(MTLPrimitiveType type, MTLBuffer* indirectBuffer, uint64_t indirectBufferOffset);
    void drawIndexedPrimitivesIndirect(MTLPrimitiveType type, MTLIndexType indexType, MTLBuffer* indexBuffer,
                                       uint64_t indexBufferOffset, MTLBuffer* indirectBuffer,
                                       uint64_t indirectBufferOffset);

private:
    struct BoundBuffer
    {
        MTLBuffer* buffer = nullptr;
        uint64_t offset = 0;
        std::vector<uint8_t> bytes;   // setVertexBytes
    };
    void onEnd() override;
    void executeBuiltinDraw(uint64_t vertexCount, const uint16_t* indices, uint64_t indexCount);
    // A draw of a pipeline whose functions carry an OpenGL ES program (MTLGles.h): its inputs are
    // copied now and it runs with the command buffer's work. False when the pipeline has none.
    bool encodeGlesDraw(MTLPrimitiveType type, uint64_t vertexStart, uint64_t count, uint64_t instances,
                        const uint8_t* indices, MTLIndexType indexType);
    const uint8_t* vertexBufferBytes(uint64_t index) const;

    struct Attachment
    {
        MTLTexture* texture = nullptr;
        uint64_t level = 0, slice = 0;
        MTLStoreAction storeAction = MTLStoreActionDontCare;
        MTLTexture* resolveTexture = nullptr;
        uint64_t resolveLevel = 0, resolveSlice = 0;
    };
    Attachment m_Color[8];
    Attachment m_Depth;
    Attachment m_Stencil;
    MTLRenderPipelineState* m_Pipeline = nullptr;
    MTLDepthStencilState* m_DepthStencil = nullptr;
    MTLViewport m_Viewport;
    MTLScissorRect m_Scissor;
    bool m_HasScissor = false;
    BoundBuffer m_VertexBuffers[31];
    MTLTexture* m_FragmentTextures[31] = {};
    MTLSamplerState* m_FragmentSamplers[31] = {};
    MTLCullMode m_CullMode = MTLCullModeNone;
    bool m_CounterClockwise = false;
};

class MTLBlitCommandEncoder final : public MTLCommandEncoder
{
public:
    explicit MTLBlitCommandEncoder(MTLCommandBuffer* buffer);
    // Copies a region between textures of the same pixel size (formats may differ); regions
    // outside either texture are refused and logged.
    void copyFromTexture(MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel, MTLOrigin sourceOrigin,
                         MTLSize sourceSize, MTLTexture* destination, uint64_t destinationSlice,
                         uint64_t destinationLevel, MTLOrigin destinationOrigin);
    void copyFromBuffer(MTLBuffer* source, uint64_t sourceOffset, MTLBuffer* destination, uint64_t destinationOffset,
                        uint64_t size);
    // Fills levels 1 and up of every slice with the 2x2 average of the level above.
    void generateMipmapsForTexture(MTLTexture* texture);
};

class MTLComputeCommandEncoder final : public MTLCommandEncoder
{
public:
    explicit MTLComputeCommandEncoder(MTLCommandBuffer* buffer);
    void setComputePipelineState(MTLComputePipelineState* state);
    void setBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index);
    void setTexture(MTLTexture* texture, uint64_t index);
    void setSamplerState(MTLSamplerState* sampler, uint64_t index);
    void dispatchThreadgroups(MTLSize groups, MTLSize threadsPerGroup);
    void dispatchThreadgroupsWithIndirectBuffer(MTLBuffer* indirectBuffer, uint64_t indirectBufferOffset,
                                                MTLSize threadsPerGroup);
};

enum MTLCommandBufferStatus : uint64_t
{
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusEnqueued = 1,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusCompleted = 4,
};

class MTLCommandQueue final : public MTLObject
{
public:
    explicit MTLCommandQueue(MTLDevice* device);
    ~MTLCommandQueue() override;
    MTLDevice* device() const { return m_Device; }
    // A new command buffer (+1).
    MTLCommandBuffer* commandBuffer();

private:
    friend class MTLCommandBuffer;
    MTLDevice* m_Device;
};

class MTLCommandBuffer final : public MTLObject
{
public:
    using Handler = std::function<void(MTLCommandBuffer*)>;
    MTLCommandBuffer(MTLCommandQueue* queue, uint32_t serial);
    ~MTLCommandBuffer() override;

    MTLDevice* device() const { return m_Device; }
    MTLCommandLog& log() { return m_Device->log(); }
    void enqueue();
    // Runs the encoded work, then hands the buffer to the GPU timeline.
    void commit();
    // Blocks until the timeline has completed the buffer (never returns in manual mode unless
    // another thread steps the timeline).
    void waitUntilCompleted();
    void addCompletedHandler(Handler handler);
    void presentDrawable(CAMetalDrawable* drawable);
    MTLCommandBufferStatus status() const;

    // Encoders (borrowed: the command buffer keeps them); only one may be open at a time.
    MTLRenderCommandEncoder* renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor);
    MTLBlitCommandEncoder* blitCommandEncoder();
    MTLComputeCommandEncoder* computeCommandEncoder();

    // Encoders add their CPU work here; it runs at commit.
    void addWork(std::function<void()> work) { m_Work.push_back(std::move(work)); }
    const std::string& name() const { return m_Name; }

private:
    friend struct MTLTimeline;
    void complete();
    template <class T>
    T* keepEncoder(T* encoder);

    MTLDevice* m_Device;
    std::string m_Name;
    std::vector<std::function<void()>> m_Work;
    std::vector<Handler> m_Handlers;
    std::vector<MTLObject*> m_Kept;
    std::vector<CAMetalDrawable*> m_Presented;
    std::atomic<uint64_t> m_Status{MTLCommandBufferStatusNotEnqueued};
};

// The GPU timeline's controls (process-wide).
void MTLTimelineSetManualCompletion(bool manual);
bool MTLTimelineIsManual();
// Manual mode: completes the oldest committed buffer and waits until its handlers have run;
// false when none is committed and not complete.
bool MTLTimelineCompleteNext();
// Committed buffers not yet complete.
size_t MTLTimelinePendingCount();
// Automatic mode: waits until every committed buffer is complete.
void MTLTimelineWaitIdle();

// The layer of a display: drawables of its size and format, handed out in turn.
class CAMetalLayer final : public MTLObject
{
public:
    explicit CAMetalLayer(MTLDevice* device, uint32_t drawableCount = 3);
    ~CAMetalLayer() override;
    MTLDevice* device() const { return m_Device; }
    // A new device takes effect for drawables made after it (kept by the layer).
    void setDevice(MTLDevice* device);
    void setPixelFormat(MTLPixelFormat format);
    // Settings the display reads (recorded only: drawables are always readable and presented at
    // once here).
    void setPresentsWithTransaction(bool value) { m_PresentsWithTransaction = value; }
    bool presentsWithTransaction() const { return m_PresentsWithTransaction; }
    void setDrawsAsynchronously(bool value) { m_DrawsAsynchronously = value; }
    bool drawsAsynchronously() const { return m_DrawsAsynchronously; }
    void setFramebufferOnly(bool value) { m_FramebufferOnly = value; }
    bool framebufferOnly() const { return m_FramebufferOnly; }
    void setBackgroundColor(const MTLClearColor& color) { m_BackgroundColor = color; }
    const MTLClearColor& backgroundColor() const { return m_BackgroundColor; }
    MTLPixelFormat pixelFormat() const { return m_Format; }
    // Re-made drawables take the new size.
    void setDrawableSize(uint64_t width, uint64_t height);
    uint64_t drawableWidth() const { return m_Width; }
    uint64_t drawableHeight() const { return m_Height; }
    // The next drawable (borrowed: the layer keeps it); null while drawables are unavailable.
    CAMetalDrawable* nextDrawable();
    // Tests: the layer has no drawable to give (as when every one is still on screen).
    void setDrawablesAvailable(bool available) { m_DrawablesAvailable = available; }
    // The texture of the last drawable whose command buffer was committed with it (null before).
    MTLTexture* lastPresentedTexture() const { return m_LastPresented; }
    uint64_t presentCount() const { return m_Presents; }
    // Called with each presented drawable's texture on the committing thread, once the work of the
    // command buffer that presents it has run (its bytes are the frame); null: none (the default).
    using PresentHandler = void (*)(CAMetalLayer& layer, MTLTexture& presented, void* userData);
    void setPresentHandler(PresentHandler handler, void* userData)
    {
        m_PresentHandler = handler;
        m_PresentHandlerData = userData;
    }
    void* presentHandlerData() const { return m_PresentHandlerData; }

private:
    friend class CAMetalDrawable;
    void remake();
    MTLDevice* m_Device;
    MTLPixelFormat m_Format = MTLPixelFormatBGRA8Unorm;
    uint64_t m_Width = 64, m_Height = 64;
    bool m_PresentsWithTransaction = false, m_DrawsAsynchronously = false, m_FramebufferOnly = true;
    bool m_DrawablesAvailable = true;
    MTLClearColor m_BackgroundColor{0, 0, 0, 0};
    std::vector<CAMetalDrawable*> m_Drawables;
    uint32_t m_Next = 0;
    MTLTexture* m_LastPresented = nullptr;
    uint64_t m_Presents = 0;
    PresentHandler m_PresentHandler = nullptr;
    void* m_PresentHandlerData = nullptr;
};

class CAMetalDrawable final : public MTLObject
{
public:
    CAMetalDrawable(CAMetalLayer* layer, MTLTexture* texture, uint32_t index);
    ~CAMetalDrawable() override;
    MTLTexture* texture() const { return m_Texture; }
    CAMetalLayer* layer() const { return m_Layer; }
    // Called when a command buffer that presents it runs.
    void markPresented();

private:
    CAMetalLayer* m_Layer;
    MTLTexture* m_Texture;
};
}  // namespace mtl
