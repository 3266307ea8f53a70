#include "Kits/Metal/MTLCommands.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Kits/Metal/MTLGles.h"
#include "Kits/Metal/MTLPixels.h"

namespace mtl
{
// --- The GPU timeline ----------------------------------------------------------------------------

struct MTLTimeline
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<MTLCommandBuffer*> committed;
    std::thread thread;
    bool manual = false;
    bool stopping = false;
    uint32_t stepsRequested = 0;
    uint64_t completedCount = 0;

    static MTLTimeline& Get()
    {
        static MTLTimeline timeline;
        return timeline;
    }
    ~MTLTimeline()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            manual = false;
        }
        changed.notify_all();
        if (thread.joinable())
            thread.join();
    }
    void Submit(MTLCommandBuffer* buffer)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!thread.joinable())
            thread = std::thread([this] { Run(); });
        committed.push_back(buffer);
        changed.notify_all();
    }
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            changed.wait(lock, [this] { return (!committed.empty() && (!manual || stepsRequested > 0)) || (stopping && committed.empty()); });
            if (committed.empty())
                return;
            MTLCommandBuffer* buffer = committed.front();
            if (manual)
                --stepsRequested;
            lock.unlock();
            buffer->complete();
            // The buffer is released before it counts as done: its release may drop the last hold
            // on the device, and whoever waits for the timeline to go idle may tear down what the
            // device's memory came from.
            buffer->release();
            lock.lock();
            committed.pop_front();
            ++completedCount;
            changed.notify_all();
        }
    }
};

void MTLTimelineSetManualCompletion(bool manual)
{
    MTLTimeline& timeline = MTLTimeline::Get();
    {
        std::lock_guard<std::mutex> lock(timeline.mutex);
        timeline.manual = manual;
        timeline.stepsRequested = 0;
    }
    timeline.changed.notify_all();
}

bool MTLTimelineIsManual()
{
    MTLTimeline& timeline = MTLTimeline::Get();
    std::lock_guard<std::mutex> lock(timeline.mutex);
    return timeline.manual;
}

bool MTLTimelineCompleteNext()
{
    MTLTimeline& timeline = MTLTimeline::Get();
    std::unique_lock<std::mutex> lock(timeline.mutex);
    if (timeline.committed.size() <= timeline.stepsRequested)
        return false;
    const uint64_t target = timeline.completedCount + timeline.stepsRequested + 1;
    ++timeline.stepsRequested;
    timeline.changed.notify_all();
    timeline.changed.wait(lock, [&] { return timeline.completedCount >= target; });
    return true;
}

size_t MTLTimelinePendingCount()
{
    MTLTimeline& timeline = MTLTimeline::Get();
    std::lock_guard<std::mutex> lock(timeline.mutex);
    return timeline.committed.size();
}

void MTLTimelineWaitIdle()
{
    MTLTimeline& timeline = MTLTimeline::Get();
    std::unique_lock<std::mutex> lock(timeline.mutex);
    timeline.changed.wait(lock, [&] { return timeline.committed.empty() || timeline.manual; });
}

// --- Queues and command buffers ----------------------------------------------------------------

MTLCommandQueue::MTLCommandQueue(MTLDevice* device) : m_Device(device) { m_Device->retain(); }

MTLCommandQueue::~MTLCommandQueue() { m_Device->release(); }

MTLCommandBuffer* MTLCommandQueue::commandBuffer()
{
    return new MTLCommandBuffer(this, m_Device->nextSerial("CommandBuffer"));
}

MTLCommandBuffer::MTLCommandBuffer(MTLCommandQueue* queue, uint32_t serial)
    : m_Device(queue->device()), m_Name("CommandBuffer#" + std::to_string(serial))
{
    m_Device->retain();
}

MTLCommandBuffer::~MTLCommandBuffer()
{
    for (MTLObject* object : m_Kept)
        object->release();
    m_Device->release();
}

void MTLCommandBuffer::enqueue()
{
    uint64_t expected = MTLCommandBufferStatusNotEnqueued;
    m_Status.compare_exchange_strong(expected, MTLCommandBufferStatusEnqueued);
}

void MTLCommandBuffer::commit()
{
    if (m_Status.load() >= MTLCommandBufferStatusCommitted)
        return;
    log().record("commit %s", m_Name.c_str());
    for (auto& work : m_Work)
        work();
    m_Work.clear();
    for (CAMetalDrawable* drawable : m_Presented)
        drawable->markPresented();
    m_Status.store(MTLCommandBufferStatusCommitted);
    retain();   // the timeline's reference, dropped once the buffer has completed
    MTLTimeline::Get().Submit(this);
}

void MTLCommandBuffer::complete()
{
    m_Status.store(MTLCommandBufferStatusCompleted);
    for (Handler& handler : m_Handlers)
        handler(this);
    m_Handlers.clear();
}

void MTLCommandBuffer::waitUntilCompleted()
{
    MTLTimeline& timeline = MTLTimeline::Get();
    std::unique_lock<std::mutex> lock(timeline.mutex);
    timeline.changed.wait(lock, [this] { return m_Status.load() == MTLCommandBufferStatusCompleted; });
}

void MTLCommandBuffer::addCompletedHandler(Handler handler) { m_Handlers.push_back(std::move(handler)); }

void MTLCommandBuffer::presentDrawable(CAMetalDrawable* drawable)
{
    log().record("presentDrawable %s", drawable->texture()->logName().c_str());
    drawable->retain();
    m_Kept.push_back(drawable);
    m_Presented.push_back(drawable);
}

MTLCommandBufferStatus MTLCommandBuffer::status() const { return static_cast<MTLCommandBufferStatus>(m_Status.load()); }

template <class T>
T* MTLCommandBuffer::keepEncoder(T* encoder)
{
    m_Kept.push_back(encoder);
    return encoder;
}

MTLRenderCommandEncoder* MTLCommandBuffer::renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor)
{
    return keepEncoder(new MTLRenderCommandEncoder(this, *descriptor));
}

MTLBlitCommandEncoder* MTLCommandBuffer::blitCommandEncoder() { return keepEncoder(new MTLBlitCommandEncoder(this)); }

MTLComputeCommandEncoder* MTLCommandBuffer::computeCommandEncoder()
{
    return keepEncoder(new MTLComputeCommandEncoder(this));
}

// --- Encoders ------------------------------------------------------------------------------------

MTLCommandEncoder::MTLCommandEncoder(MTLCommandBuffer* buffer, const char* kind)
    : m_Buffer(buffer), m_Name(std::string(kind) + "#" + std::to_string(buffer->device()->nextSerial(kind)))
{
}

MTLCommandLog& MTLCommandEncoder::log() { return m_Buffer->log(); }

void MTLCommandEncoder::endEncoding()
{
    if (m_Ended)
        return;
    onEnd();
    m_Ended = true;
    log().record("endEncoding %s", m_Name.c_str());
}

MTLRenderPassAttachmentDescriptor::~MTLRenderPassAttachmentDescriptor()
{
    MTLRelease(texture);
    MTLRelease(resolveTexture);
}

namespace
{
// The bytes one vertex attribute of a format takes.
uint64_t VertexFormatBytes(MTLVertexFormat format)
{
    switch (format)
    {
        case MTLVertexFormatUChar2: return 2;
        case MTLVertexFormatUChar3: return 3;
        case MTLVertexFormatHalf3: return 6;
        case MTLVertexFormatHalf4:
        case MTLVertexFormatFloat2: return 8;
        case MTLVertexFormatFloat3: return 12;
        case MTLVertexFormatFloat4: return 16;
        default: return 4;
    }
}

// Keeps a texture alive until the command buffer's work has run.
MTLTexture* Keep(std::vector<MTLObject*>& kept, MTLTexture* texture)
{
    if (texture != nullptr)
    {
        texture->retain();
        kept.push_back(texture);
    }
    return texture;
}

void FillImage(MTLTexture* texture, uint64_t level, uint64_t slice, const uint8_t* pixel, uint32_t bytesPerPixel)
{
    uint8_t* data = texture->texelData(level, slice);
    if (data == nullptr)
        return;
    const uint64_t count = texture->imageBytes(level) / bytesPerPixel;
    if (bytesPerPixel == 1)
    {
        std::memset(data, pixel[0], count);
        return;
    }
    for (uint64_t i = 0; i < count; ++i)
        std::memcpy(data + i * bytesPerPixel, pixel, bytesPerPixel);
}

void PoisonImage(MTLTexture* texture, uint64_t level, uint64_t slice)
{
    if (uint8_t* data = texture->texelData(level, slice))
        std::memset(data, kMTLPoisonByte, texture->imageBytes(level));
}

// Averages the samples of source (level, slice) into destination (level, slice).
void ResolveImage(MTLTexture* source, uint64_t level, uint64_t slice, MTLTexture* destination, uint64_t dLevel,
                  uint64_t dSlice)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(source->pixelFormat());
    const MTLPixelFormatInfo dInfo = MTLGetPixelFormatInfo(destination->pixelFormat());
    const uint8_t* from = source->texelData(level, slice);
    uint8_t* to = destination->texelData(dLevel, dSlice);
    if (from == nullptr || to == nullptr)
        return;
    const uint64_t width = std::min(source->levelWidth(level), destination->levelWidth(dLevel));
    const uint64_t height = std::min(source->levelHeight(level), destination->levelHeight(dLevel));
    const uint64_t samples = source->sampleCount();
    for (uint64_t y = 0; y < height; ++y)
        for (uint64_t x = 0; x < width; ++x)
        {
            float sum[4] = {};
            for (uint64_t s = 0; s < samples; ++s)
            {
                float value[4];
                MTLReadPixel(info, from + ((y * source->levelWidth(level) + x) * samples + s) * info.bytesPerPixel, value);
                for (int c = 0; c < 4; ++c)
                    sum[c] += value[c];
            }
            for (float& c : sum)
                c /= static_cast<float>(samples);
            MTLWritePixel(dInfo, to + (y * destination->levelWidth(dLevel) + x) * dInfo.bytesPerPixel, sum, 15);
        }
}
}  // namespace

MTLRenderCommandEncoder::MTLRenderCommandEncoder(MTLCommandBuffer* buffer, const MTLRenderPassDescriptor& d)
    : MTLCommandEncoder(buffer, "RenderEncoder")
{
    std::vector<MTLObject*> kept;
    std::string line = "renderPass " + m_Name;
    auto take = [&](const MTLRenderPassAttachmentDescriptor& a, Attachment& into, const char* name) {
        if (a.texture == nullptr)
            return;
        into.texture = a.texture;
        into.level = a.level;
        into.slice = a.texture->textureType() == MTLTextureType3D ? a.depthPlane : a.slice;
        into.storeAction = a.storeAction;
        into.resolveTexture = a.resolveTexture;
        into.resolveLevel = a.resolveLevel;
        into.resolveSlice = a.resolveSlice;
        into.texture->retain();
        if (into.resolveTexture != nullptr)
            into.resolveTexture->retain();
        line += std::string(" ") + name + "=" + a.texture->logName() + "/L" + std::to_string(a.level) + "S" +
                std::to_string(into.slice) + "/" + MTLLoadActionName(a.loadAction) + "/" + MTLStoreActionName(a.storeAction);
        if (a.resolveTexture != nullptr)
            line += "/resolve=" + a.resolveTexture->logName();
    };
    for (int32_t i = 0; i < 8; ++i)
        take(d.colorAttachments[i], m_Color[i], ("color" + std::to_string(i)).c_str());
    take(d.depthAttachment, m_Depth, "depth");
    take(d.stencilAttachment, m_Stencil, "stencil");
    char clear[160];
    std::snprintf(clear, sizeof(clear), " clearColor=(%g,%g,%g,%g) clearDepth=%g clearStencil=%u",
                  d.colorAttachments[0].clearColor.red, d.colorAttachments[0].clearColor.green,
                  d.colorAttachments[0].clearColor.blue, d.colorAttachments[0].clearColor.alpha,
                  d.depthAttachment.clearDepth, d.stencilAttachment.clearStencil);
    log().record("%s%s", line.c_str(), clear);

    // The load actions, run when the command buffer is committed.
    struct Load
    {
        MTLTexture* texture;
        uint64_t level, slice;
        MTLLoadAction action;
        uint8_t pixel[16];
        uint32_t bytes;
    };
    std::vector<Load> loads;
    auto addLoad = [&](const MTLRenderPassAttachmentDescriptor& a, const float value[4]) {
        if (a.texture == nullptr || a.loadAction == MTLLoadActionLoad)
            return;
        const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(a.texture->pixelFormat());
        Load load{Keep(kept, a.texture), a.level, a.texture->textureType() == MTLTextureType3D ? a.depthPlane : a.slice,
                  a.loadAction, {}, info.bytesPerPixel};
        MTLWritePixel(info, load.pixel, value, 15);
        loads.push_back(load);
    };
    for (int32_t i = 0; i < 8; ++i)
    {
        const MTLClearColor& c = d.colorAttachments[i].clearColor;
        const float value[4] = {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                                static_cast<float>(c.alpha)};
        addLoad(d.colorAttachments[i], value);
    }
    const float depth[4] = {static_cast<float>(d.depthAttachment.clearDepth), 0, 0, 0};
    addLoad(d.depthAttachment, depth);
    const float stencil[4] = {static_cast<float>(d.stencilAttachment.clearStencil), 0, 0, 0};
    addLoad(d.stencilAttachment, stencil);
    m_Buffer->addWork([loads, kept] {
        for (const Load& load : loads)
        {
            if (load.action == MTLLoadActionClear)
                FillImage(load.texture, load.level, load.slice, load.pixel, load.bytes);
            else
                PoisonImage(load.texture, load.level, load.slice);
        }
        for (MTLObject* object : kept)
            object->release();
    });
    if (m_Color[0].texture != nullptr)
    {
        m_Viewport.width = static_cast<double>(m_Color[0].texture->levelWidth(m_Color[0].level));
        m_Viewport.height = static_cast<double>(m_Color[0].texture->levelHeight(m_Color[0].level));
    }
}

MTLRenderCommandEncoder::~MTLRenderCommandEncoder()
{
    for (Attachment* a : {&m_Color[0], &m_Color[1], &m_Color[2], &m_Color[3], &m_Color[4], &m_Color[5], &m_Color[6],
                          &m_Color[7], &m_Depth, &m_Stencil})
    {
        MTLRelease(a->texture);
        MTLRelease(a->resolveTexture);
    }
    MTLRelease(m_Pipeline);
    MTLRelease(m_DepthStencil);
    for (BoundBuffer& bound : m_VertexBuffers)
        MTLRelease(bound.buffer);
    for (MTLTexture*& texture : m_FragmentTextures)
        MTLRelease(texture);
    for (MTLSamplerState*& sampler : m_FragmentSamplers)
        MTLRelease(sampler);
}

void MTLRenderCommandEncoder::onEnd()
{
    struct Store
    {
        MTLTexture* texture;
        uint64_t level, slice;
        MTLStoreAction action;
        MTLTexture* resolve;
        uint64_t resolveLevel, resolveSlice;
    };
    std::vector<Store> stores;
    std::vector<MTLObject*> kept;
    for (Attachment* a : {&m_Color[0], &m_Color[1], &m_Color[2], &m_Color[3], &m_Color[4], &m_Color[5], &m_Color[6],
                          &m_Color[7], &m_Depth, &m_Stencil})
    {
        if (a->texture == nullptr || a->storeAction == MTLStoreActionStore)
            continue;
        stores.push_back({Keep(kept, a->texture), a->level, a->slice, a->storeAction, Keep(kept, a->resolveTexture),
                          a->resolveLevel, a->resolveSlice});
    }
    if (stores.empty())
        return;
    m_Buffer->addWork([stores, kept] {
        for (const Store& store : stores)
        {
            const bool resolve = store.action == MTLStoreActionMultisampleResolve ||
                                 store.action == MTLStoreActionStoreAndMultisampleResolve;
            if (resolve && store.resolve != nullptr)
                ResolveImage(store.texture, store.level, store.slice, store.resolve, store.resolveLevel, store.resolveSlice);
            if (store.action == MTLStoreActionDontCare || store.action == MTLStoreActionMultisampleResolve)
                PoisonImage(store.texture, store.level, store.slice);
        }
        for (MTLObject* object : kept)
            object->release();
    });
}

void MTLRenderCommandEncoder::setRenderPipelineState(MTLRenderPipelineState* state)
{
    MTLAssign(m_Pipeline, state);
    log().record("setRenderPipelineState %s", state != nullptr ? state->logName().c_str() : "-");
}

void MTLRenderCommandEncoder::setDepthStencilState(MTLDepthStencilState* state)
{
    MTLAssign(m_DepthStencil, state);
    log().record("setDepthStencilState %s", state != nullptr ? state->logName().c_str() : "-");
}

void MTLRenderCommandEncoder::setViewport(const MTLViewport& viewport)
{
    m_Viewport = viewport;
    log().record("setViewport %g %g %g %g %g %g", viewport.originX, viewport.originY, viewport.width, viewport.height,
                 viewport.znear, viewport.zfar);
}

void MTLRenderCommandEncoder::setScissorRect(const MTLScissorRect& rect)
{
    m_Scissor = rect;
    m_HasScissor = true;
    log().record("setScissorRect %llu %llu %llu %llu", static_cast<unsigned long long>(rect.x),
                 static_cast<unsigned long long>(rect.y), static_cast<unsigned long long>(rect.width),
                 static_cast<unsigned long long>(rect.height));
}

void MTLRenderCommandEncoder::setCullMode(MTLCullMode mode)
{
    m_CullMode = mode;
    log().record("setCullMode %d", static_cast<int>(mode));
}

void MTLRenderCommandEncoder::setFrontFacingWinding(bool counterClockwise)
{
    m_CounterClockwise = counterClockwise;
    log().record("setFrontFacingWinding %s", counterClockwise ? "CounterClockwise" : "Clockwise");
}

void MTLRenderCommandEncoder::setDepthBias(float bias, float slopeScale, float clamp)
{
    log().record("setDepthBias %g %g %g", bias, slopeScale, clamp);
}

void MTLRenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    log().record("setStencilReferenceValue %u", value);
}

void MTLRenderCommandEncoder::setTriangleFillModeLines(bool lines)
{
    log().record("setTriangleFillMode %s", lines ? "Lines" : "Fill");
}

void MTLRenderCommandEncoder::setVertexBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    if (index >= 31)
        return;
    MTLAssign(m_VertexBuffers[index].buffer, buffer);
    m_VertexBuffers[index].offset = offset;
    m_VertexBuffers[index].bytes.clear();
    log().record("setVertexBuffer %s %llu %llu", buffer != nullptr ? buffer->logName().c_str() : "-",
                 static_cast<unsigned long long>(offset), static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setVertexBufferOffset(uint64_t offset, uint64_t index)
{
    if (index >= 31)
        return;
    m_VertexBuffers[index].offset = offset;
    log().record("setVertexBufferOffset %llu %llu", static_cast<unsigned long long>(offset),
                 static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setVertexBytes(const void* bytes, uint64_t length, uint64_t index)
{
    if (index >= 31)
        return;
    MTLRelease(m_VertexBuffers[index].buffer);
    m_VertexBuffers[index].offset = 0;
    m_VertexBuffers[index].bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    log().record("setVertexBytes %llu %llu", static_cast<unsigned long long>(length), static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setFragmentBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    log().record("setFragmentBuffer %s %llu %llu", buffer != nullptr ? buffer->logName().c_str() : "-",
                 static_cast<unsigned long long>(offset), static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setVertexTexture(MTLTexture* texture, uint64_t index)
{
    log().record("setVertexTexture %s %llu", texture != nullptr ? texture->logName().c_str() : "-",
                 static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setFragmentTexture(MTLTexture* texture, uint64_t index)
{
    if (index < 31)
        MTLAssign(m_FragmentTextures[index], texture);
    log().record("setFragmentTexture %s %llu", texture != nullptr ? texture->logName().c_str() : "-",
                 static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setFragmentSamplerState(MTLSamplerState* sampler, uint64_t index)
{
    if (index < 31)
        MTLAssign(m_FragmentSamplers[index], sampler);
    log().record("setFragmentSamplerState %s %llu", sampler != nullptr ? sampler->logName().c_str() : "-",
                 static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::setVertexSamplerState(MTLSamplerState* sampler, uint64_t index)
{
    log().record("setVertexSamplerState %s %llu", sampler != nullptr ? sampler->logName().c_str() : "-",
                 static_cast<unsigned long long>(index));
}

void MTLRenderCommandEncoder::drawPrimitivesIndirect(MTLPrimitiveType type, MTLBuffer* indirectBuffer,
                                                     uint64_t indirectBufferOffset)
{
    log().record("drawPrimitivesIndirect %d %s %llu", static_cast<int>(type),
                 indirectBuffer != nullptr ? indirectBuffer->logName().c_str() : "-",
                 static_cast<unsigned long long>(indirectBufferOffset));
}

void MTLRenderCommandEncoder::drawIndexedPrimitivesIndirect(MTLPrimitiveType type, MTLIndexType indexType,
                                                            MTLBuffer* indexBuffer, uint64_t indexBufferOffset,
                                                            MTLBuffer* indirectBuffer, uint64_t indirectBufferOffset)
{
    log().record("drawIndexedPrimitivesIndirect %d %d %s %llu %s %llu", static_cast<int>(type),
                 static_cast<int>(indexType), indexBuffer != nullptr ? indexBuffer->logName().c_str() : "-",
                 static_cast<unsigned long long>(indexBufferOffset),
                 indirectBuffer != nullptr ? indirectBuffer->logName().c_str() : "-",
                 static_cast<unsigned long long>(indirectBufferOffset));
}

void MTLRenderCommandEncoder::drawPrimitives(MTLPrimitiveType type, uint64_t vertexStart, uint64_t vertexCount,
                                             uint64_t instanceCount)
{
    log().record("drawPrimitives %d %llu %llu %llu", static_cast<int>(type), static_cast<unsigned long long>(vertexStart),
                 static_cast<unsigned long long>(vertexCount), static_cast<unsigned long long>(instanceCount));
    if (encodeGlesDraw(type, vertexStart, vertexCount, instanceCount, nullptr, MTLIndexTypeUInt16))
        return;
    if (vertexStart == 0)
        executeBuiltinDraw(vertexCount, nullptr, 0);
}

void MTLRenderCommandEncoder::drawIndexedPrimitives(MTLPrimitiveType type, uint64_t indexCount, MTLIndexType indexType,
                                                    MTLBuffer* indexBuffer, uint64_t indexBufferOffset,
                                                    uint64_t instanceCount)
{
    log().record("drawIndexedPrimitives %d %llu %d %s %llu %llu", static_cast<int>(type),
                 static_cast<unsigned long long>(indexCount), static_cast<int>(indexType),
                 indexBuffer != nullptr ? indexBuffer->logName().c_str() : "-",
                 static_cast<unsigned long long>(indexBufferOffset), static_cast<unsigned long long>(instanceCount));
    const uint64_t indexBytes = indexType == MTLIndexTypeUInt32 ? 4 : 2;
    if (indexBuffer == nullptr || indexBufferOffset + indexCount * indexBytes > indexBuffer->length())
        return;
    if (encodeGlesDraw(type, 0, indexCount, instanceCount,
                       static_cast<const uint8_t*>(indexBuffer->contents()) + indexBufferOffset, indexType))
        return;
    if (indexType != MTLIndexTypeUInt16)
        return;
    const auto* indices = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indexBuffer->contents()) + indexBufferOffset);
    uint64_t vertices = 0;
    for (uint64_t i = 0; i < indexCount; ++i)
        vertices = std::max<uint64_t>(vertices, indices[i] + 1u);
    executeBuiltinDraw(vertices, indices, indexCount);
}

bool MTLRenderCommandEncoder::encodeGlesDraw(MTLPrimitiveType type, uint64_t vertexStart, uint64_t count,
                                             uint64_t instances, const uint8_t* indices, MTLIndexType indexType)
{
    if (m_Pipeline == nullptr || m_Pipeline->descriptor().vertexFunction == nullptr ||
        m_Pipeline->descriptor().vertexFunction->glesProgram() == nullptr)
        return false;
    const MTLRenderPipelineDescriptor& pipeline = m_Pipeline->descriptor();
    auto draw = std::make_shared<MTLGlesDraw>();
    draw->program = pipeline.vertexFunction->glesProgram();
    const MTLGlesProgram& program = *draw->program;
    std::vector<MTLObject*> kept;
    for (int32_t i = 0; i < 8; ++i)
        draw->color[i] = {Keep(kept, m_Color[i].texture), m_Color[i].level, m_Color[i].slice};
    draw->depth = {Keep(kept, m_Depth.texture), m_Depth.level, m_Depth.slice};
    const MTLRenderPipelineColorAttachmentDescriptor& blend = pipeline.colorAttachments[0];
    draw->blending = blend.blendingEnabled;
    draw->sourceRGB = blend.sourceRGBBlendFactor;
    draw->destinationRGB = blend.destinationRGBBlendFactor;
    draw->sourceAlpha = blend.sourceAlphaBlendFactor;
    draw->destinationAlpha = blend.destinationAlphaBlendFactor;
    draw->rgbOperation = blend.rgbBlendOperation;
    draw->alphaOperation = blend.alphaBlendOperation;
    draw->writeMask = static_cast<uint32_t>(blend.writeMask);
    if (m_DepthStencil != nullptr)
    {
        draw->depthCompare = m_DepthStencil->depthCompareFunction();
        draw->depthWrite = m_DepthStencil->depthWriteEnabled();
    }
    draw->cullMode = m_CullMode;
    draw->counterClockwise = m_CounterClockwise;
    draw->viewport = m_Viewport;
    draw->scissor = m_Scissor;
    draw->hasScissor = m_HasScissor;
    draw->primitive = type;
    draw->vertexStart = vertexStart;
    draw->count = count;
    draw->instances = instances;
    draw->indexed = indices != nullptr;
    draw->indexType = indexType;
    // The vertices the draw reads: up to its last index (or vertex) from each stream's start.
    uint64_t vertices = vertexStart + count;
    if (indices != nullptr)
    {
        const uint64_t size = indexType == MTLIndexTypeUInt32 ? 4 : 2;
        draw->indices.assign(indices, indices + count * size);
        vertices = 0;
        for (uint64_t i = 0; i < count; ++i)
        {
            uint32_t index = 0;
            std::memcpy(&index, indices + i * size, static_cast<size_t>(size));
            vertices = std::max<uint64_t>(vertices, uint64_t{index} + 1);
        }
    }
    bool shortStream = false;
    auto bytesOf = [&](uint64_t index, uint64_t wanted) {
        std::vector<uint8_t> bytes;
        if (index >= 31)
            return bytes;
        const BoundBuffer& bound = m_VertexBuffers[index];
        const uint8_t* from = nullptr;
        uint64_t available = 0;
        if (bound.buffer != nullptr && bound.offset <= bound.buffer->length())
        {
            from = static_cast<const uint8_t*>(bound.buffer->contents()) + bound.offset;
            available = bound.buffer->length() - bound.offset;
        }
        else if (bound.buffer == nullptr)
        {
            from = bound.bytes.data();
            available = bound.bytes.size();
        }
        if (from != nullptr)
            bytes.assign(from, from + std::min(wanted, available));
        return bytes;
    };
    for (const MTLGlesProgram::Attribute& a : program.attributes)
    {
        MTLGlesDraw::Stream stream;
        const MTLVertexDescriptor* layout = pipeline.vertexDescriptor;
        if (layout != nullptr && a.location < MTLVertexDescriptor::kMaxAttributes &&
            layout->attributes[a.location].format != MTLVertexFormatInvalid)
        {
            const MTLVertexDescriptor::Attribute& attribute = layout->attributes[a.location];
            const MTLVertexDescriptor::Layout& l = layout->layouts[attribute.bufferIndex % MTLVertexDescriptor::kMaxAttributes];
            stream.format = attribute.format;
            stream.offset = static_cast<uint32_t>(attribute.offset);
            stream.stride = static_cast<uint32_t>(l.stride);
            stream.constant = l.stepFunction == MTLVertexStepFunctionConstant || l.stride == 0;
            // The bytes the draw reads: the last vertex's attribute ends the range.
            const uint64_t last = stream.constant || vertices == 0 ? 0 : vertices - 1;
            const uint64_t needed = last * l.stride + attribute.offset + VertexFormatBytes(attribute.format);
            stream.bytes = bytesOf(attribute.bufferIndex, stream.constant ? attribute.offset + 16 : needed);
            shortStream = shortStream || stream.bytes.size() < needed;
        }
        draw->attributes.push_back(std::move(stream));
    }
    if (shortStream)
    {
        // A draw past the end of its vertices is refused rather than read beyond them.
        log().record("gles draw %s refused: a vertex stream is shorter than the draw reads",
                     pipeline.vertexFunction->name().c_str());
        for (MTLObject* object : kept)
            object->release();
        return true;
    }
    for (const MTLGlesProgram::Buffer& b : program.buffers)
        draw->buffers.push_back(bytesOf(static_cast<uint64_t>(b.index), static_cast<uint64_t>(b.size)));
    for (const MTLGlesProgram::Texture& t : program.textures)
    {
        MTLGlesDraw::Sampled sampled;
        sampled.texture = Keep(kept, m_FragmentTextures[t.index]);
        const int32_t samplerIndex = t.sampler >= 0 ? t.sampler : t.index;
        if (const MTLSamplerState* sampler = m_FragmentSamplers[samplerIndex])
        {
            const MTLSamplerDescriptor& d = *sampler->descriptor();
            sampled.minFilter = d.minFilter;
            sampled.magFilter = d.magFilter;
            sampled.mipFilter = d.mipFilter;
            sampled.s = d.sAddressMode;
            sampled.t = d.tAddressMode;
        }
        draw->textures.push_back(sampled);
    }
    MTLDevice* device = m_Buffer->device();
    const std::string name = pipeline.vertexFunction->name();
    m_Buffer->addWork([draw, kept, device, name] {
        std::string error;
        if (!MTLExecuteGlesDraw(*draw, error))
            device->log().record("gles draw %s not run: %s", name.c_str(), error.c_str());
        for (MTLObject* object : kept)
            object->release();
    });
    return true;
}

const uint8_t* MTLRenderCommandEncoder::vertexBufferBytes(uint64_t index) const
{
    if (index >= 31)
        return nullptr;
    const BoundBuffer& bound = m_VertexBuffers[index];
    if (bound.buffer != nullptr)
        return static_cast<const uint8_t*>(bound.buffer->contents()) + bound.offset;
    return bound.bytes.empty() ? nullptr : bound.bytes.data();
}

void MTLRenderCommandEncoder::executeBuiltinDraw(uint64_t vertexCount, const uint16_t*, uint64_t)
{
    if (m_Pipeline == nullptr || m_Pipeline->descriptor().fragmentFunction == nullptr || vertexCount == 0)
        return;
    const MTLRenderPipelineDescriptor& pipeline = m_Pipeline->descriptor();
    const MTLBuiltinShader builtin = pipeline.fragmentFunction->builtin();
    if (builtin == MTLBuiltinShader::None || m_Color[0].texture == nullptr)
        return;
    MTLQuadDraw draw;
    draw.target = m_Color[0].texture;
    draw.level = m_Color[0].level;
    draw.slice = m_Color[0].slice;
    draw.writeMask = static_cast<uint32_t>(pipeline.colorAttachments[0].writeMask);
    draw.viewport = m_Viewport;
    if (m_HasScissor)
    {
        draw.scissor = m_Scissor;
        draw.hasScissor = true;
    }
    // The quad's corners in clip space, and its colour or texture coordinates.
    const MTLVertexDescriptor* layout = pipeline.vertexDescriptor;
    if (layout == nullptr)
        return;
    const MTLVertexDescriptor::Attribute& position = layout->attributes[0];
    const uint8_t* positions = vertexBufferBytes(position.bufferIndex);
    const uint64_t stride = layout->layouts[position.bufferIndex].stride;
    if (positions == nullptr || stride == 0)
        return;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY, depth = 0.0f;
    for (uint64_t v = 0; v < vertexCount; ++v)
    {
        float p[4] = {0, 0, 0, 1};
        MTLReadVertex(position.format, positions + v * stride + position.offset, p);
        if (builtin == MTLBuiltinShader::Clear)
        {
            // Globals at buffer 0: object-to-world, then view-projection, each four float4 columns.
            const auto* globals = reinterpret_cast<const float*>(vertexBufferBytes(0));
            if (globals != nullptr)
            {
                float world[4], clip[4];
                MTLTransform(globals, p, world);
                MTLTransform(globals + 16, world, clip);
                std::memcpy(p, clip, sizeof(p));
            }
        }
        else
        {
            p[2] = 0.0f;
            p[3] = 1.0f;
        }
        const float w = p[3] != 0.0f ? p[3] : 1.0f;
        minX = std::min(minX, p[0] / w);
        maxX = std::max(maxX, p[0] / w);
        minY = std::min(minY, p[1] / w);
        maxY = std::max(maxY, p[1] / w);
        depth = p[2] / w;
    }
    draw.clipMin[0] = minX;
    draw.clipMin[1] = minY;
    draw.clipMax[0] = maxX;
    draw.clipMax[1] = maxY;
    if (builtin == MTLBuiltinShader::Clear)
    {
        const MTLVertexDescriptor::Attribute& colour = layout->attributes[1];
        const uint8_t* colours = vertexBufferBytes(colour.bufferIndex);
        if (colours != nullptr)
            MTLReadVertex(colour.format, colours + layout->layouts[colour.bufferIndex].stride * 0 + colour.offset, draw.color);
        if (m_DepthStencil != nullptr && m_DepthStencil->depthWriteEnabled() && m_Depth.texture != nullptr)
        {
            draw.depthTarget = m_Depth.texture;
            draw.depthLevel = m_Depth.level;
            draw.depthSlice = m_Depth.slice;
            draw.depth = std::clamp(depth, 0.0f, 1.0f);
        }
        if (m_DepthStencil != nullptr && m_DepthStencil->frontWritesZero() && m_Stencil.texture != nullptr)
        {
            draw.stencilTarget = m_Stencil.texture;
            draw.stencilLevel = m_Stencil.level;
            draw.stencilSlice = m_Stencil.slice;
        }
    }
    else
    {
        draw.source = m_FragmentTextures[0];
        if (draw.source == nullptr)
            return;
    }
    std::vector<MTLObject*> kept;
    for (MTLTexture* texture : {draw.target, draw.source, draw.depthTarget, draw.stencilTarget})
        Keep(kept, texture);
    m_Buffer->addWork([draw, kept] {
        MTLRasterizeQuad(draw);
        for (MTLObject* object : kept)
            object->release();
    });
}

MTLBlitCommandEncoder::MTLBlitCommandEncoder(MTLCommandBuffer* buffer) : MTLCommandEncoder(buffer, "BlitEncoder")
{
    log().record("blitCommandEncoder %s", m_Name.c_str());
}

void MTLBlitCommandEncoder::copyFromTexture(MTLTexture* source, uint64_t sourceSlice, uint64_t sourceLevel,
                                            MTLOrigin sourceOrigin, MTLSize size, MTLTexture* destination,
                                            uint64_t destinationSlice, uint64_t destinationLevel,
                                            MTLOrigin destinationOrigin)
{
    const uint32_t bytes = MTLGetPixelFormatInfo(source->pixelFormat()).bytesPerPixel;
    const bool fits = bytes == MTLGetPixelFormatInfo(destination->pixelFormat()).bytesPerPixel &&
                      source->sampleCount() == destination->sampleCount() && sourceLevel < source->mipmapLevelCount() &&
                      destinationLevel < destination->mipmapLevelCount() && sourceSlice < source->sliceCount() &&
                      destinationSlice < destination->sliceCount() &&
                      sourceOrigin.x + size.width <= source->levelWidth(sourceLevel) &&
                      sourceOrigin.y + size.height <= source->levelHeight(sourceLevel) &&
                      sourceOrigin.z + size.depth <= source->levelDepth(sourceLevel) &&
                      destinationOrigin.x + size.width <= destination->levelWidth(destinationLevel) &&
                      destinationOrigin.y + size.height <= destination->levelHeight(destinationLevel) &&
                      destinationOrigin.z + size.depth <= destination->levelDepth(destinationLevel);
    log().record("copyFromTexture %s L%lluS%llu -> %s L%lluS%llu %llux%llux%llu%s", source->logName().c_str(),
                 static_cast<unsigned long long>(sourceLevel), static_cast<unsigned long long>(sourceSlice),
                 destination->logName().c_str(), static_cast<unsigned long long>(destinationLevel),
                 static_cast<unsigned long long>(destinationSlice), static_cast<unsigned long long>(size.width),
                 static_cast<unsigned long long>(size.height), static_cast<unsigned long long>(size.depth),
                 fits ? "" : " refused");
    if (!fits)
        return;
    source->retain();
    destination->retain();
    m_Buffer->addWork([=] {
        const uint64_t samples = source->sampleCount();
        const uint64_t pixel = bytes * samples;
        const uint64_t sourcePitch = source->levelWidth(sourceLevel) * pixel;
        const uint64_t destinationPitch = destination->levelWidth(destinationLevel) * pixel;
        const uint64_t sourcePlane = sourcePitch * source->levelHeight(sourceLevel);
        const uint64_t destinationPlane = destinationPitch * destination->levelHeight(destinationLevel);
        const uint8_t* from = source->texelData(sourceLevel, sourceSlice);
        uint8_t* to = destination->texelData(destinationLevel, destinationSlice);
        const uint64_t rowBytes = size.width * pixel;
        if (rowBytes == sourcePitch && rowBytes == destinationPitch && sourceOrigin.x == 0 && destinationOrigin.x == 0)
        {
            // Whole rows: one copy per plane.
            for (uint64_t z = 0; z < size.depth; ++z)
                std::memcpy(to + (destinationOrigin.z + z) * destinationPlane + destinationOrigin.y * destinationPitch,
                            from + (sourceOrigin.z + z) * sourcePlane + sourceOrigin.y * sourcePitch, rowBytes * size.height);
        }
        else
        {
            for (uint64_t z = 0; z < size.depth; ++z)
                for (uint64_t y = 0; y < size.height; ++y)
                    std::memcpy(to + (destinationOrigin.z + z) * destinationPlane + (destinationOrigin.y + y) * destinationPitch +
                                    destinationOrigin.x * pixel,
                                from + (sourceOrigin.z + z) * sourcePlane + (sourceOrigin.y + y) * sourcePitch +
                                    sourceOrigin.x * pixel,
                                rowBytes);
        }
        source->release();
        destination->release();
    });
}

void MTLBlitCommandEncoder::copyFromBuffer(MTLBuffer* source, uint64_t sourceOffset, MTLBuffer* destination,
                                           uint64_t destinationOffset, uint64_t size)
{
    const bool fits = sourceOffset + size <= source->length() && destinationOffset + size <= destination->length();
    log().record("copyFromBuffer %s %llu -> %s %llu %llu%s", source->logName().c_str(),
                 static_cast<unsigned long long>(sourceOffset), destination->logName().c_str(),
                 static_cast<unsigned long long>(destinationOffset), static_cast<unsigned long long>(size),
                 fits ? "" : " refused");
    if (!fits)
        return;
    source->retain();
    destination->retain();
    m_Buffer->addWork([=] {
        std::memmove(static_cast<uint8_t*>(destination->contents()) + destinationOffset,
                     static_cast<const uint8_t*>(source->contents()) + sourceOffset, size);
        source->release();
        destination->release();
    });
}

void MTLBlitCommandEncoder::generateMipmapsForTexture(MTLTexture* texture)
{
    log().record("generateMipmapsForTexture %s", texture->logName().c_str());
    texture->retain();
    m_Buffer->addWork([texture] {
        MTLGenerateMips(texture);
        texture->release();
    });
}

MTLComputeCommandEncoder::MTLComputeCommandEncoder(MTLCommandBuffer* buffer) : MTLCommandEncoder(buffer, "ComputeEncoder")
{
    log().record("computeCommandEncoder %s", m_Name.c_str());
}

void MTLComputeCommandEncoder::setComputePipelineState(MTLComputePipelineState* state)
{
    log().record("setComputePipelineState %s", state != nullptr ? state->logName().c_str() : "-");
}

void MTLComputeCommandEncoder::setBuffer(MTLBuffer* buffer, uint64_t offset, uint64_t index)
{
    log().record("setBuffer %s %llu %llu", buffer != nullptr ? buffer->logName().c_str() : "-",
                 static_cast<unsigned long long>(offset), static_cast<unsigned long long>(index));
}

void MTLComputeCommandEncoder::setTexture(MTLTexture* texture, uint64_t index)
{
    log().record("setTexture %s %llu", texture != nullptr ? texture->logName().c_str() : "-",
                 static_cast<unsigned long long>(index));
}

void MTLComputeCommandEncoder::setSamplerState(MTLSamplerState* sampler, uint64_t index)
{
    log().record("setSamplerState %s %llu", sampler != nullptr ? sampler->logName().c_str() : "-",
                 static_cast<unsigned long long>(index));
}

void MTLComputeCommandEncoder::dispatchThreadgroupsWithIndirectBuffer(MTLBuffer* indirectBuffer,
                                                                      uint64_t indirectBufferOffset, MTLSize threads)
{
    log().record("dispatchThreadgroupsWithIndirectBuffer %s %llu / %llu %llu %llu",
                 indirectBuffer != nullptr ? indirectBuffer->logName().c_str() : "-",
                 static_cast<unsigned long long>(indirectBufferOffset), static_cast<unsigned long long>(threads.width),
                 static_cast<unsigned long long>(threads.height), static_cast<unsigned long long>(threads.depth));
}

void MTLComputeCommandEncoder::dispatchThreadgroups(MTLSize groups, MTLSize threads)
{
    log().record("dispatchThreadgroups %llu %llu %llu / %llu %llu %llu", static_cast<unsigned long long>(groups.width),
                 static_cast<unsigned long long>(groups.height), static_cast<unsigned long long>(groups.depth),
                 static_cast<unsigned long long>(threads.width), static_cast<unsigned long long>(threads.height),
                 static_cast<unsigned long long>(threads.depth));
}

// --- Layer and drawables -------------------------------------------------------------------------

CAMetalLayer::CAMetalLayer(MTLDevice* device, uint32_t drawableCount) : m_Device(device)
{
    m_Device->retain();
    m_Drawables.resize(drawableCount > 0 ? drawableCount : 1, nullptr);
    remake();
}

CAMetalLayer::~CAMetalLayer()
{
    for (CAMetalDrawable*& drawable : m_Drawables)
        MTLRelease(drawable);
    m_Device->release();
}

void CAMetalLayer::setDevice(MTLDevice* device)
{
    if (device == nullptr || device == m_Device)
        return;
    device->retain();
    m_Device->release();
    m_Device = device;
    remake();
}

void CAMetalLayer::setPixelFormat(MTLPixelFormat format)
{
    m_Format = format;
    remake();
}

void CAMetalLayer::setDrawableSize(uint64_t width, uint64_t height)
{
    m_Width = width > 0 ? width : 1;
    m_Height = height > 0 ? height : 1;
    remake();
}

void CAMetalLayer::remake()
{
    m_LastPresented = nullptr;
    for (uint32_t i = 0; i < m_Drawables.size(); ++i)
    {
        MTLRelease(m_Drawables[i]);
        MTLTextureDescriptor descriptor;
        descriptor.pixelFormat = m_Format;
        descriptor.width = m_Width;
        descriptor.height = m_Height;
        descriptor.usage = MTLTextureUsageRenderTarget;
        MTLTexture* texture = m_Device->newTextureWithDescriptor(&descriptor);
        texture->setLabel("Drawable" + std::to_string(i));
        m_Drawables[i] = new CAMetalDrawable(this, texture, i);
        texture->release();
    }
}

CAMetalDrawable* CAMetalLayer::nextDrawable()
{
    if (!m_DrawablesAvailable)
        return nullptr;
    CAMetalDrawable* drawable = m_Drawables[m_Next];
    m_Next = (m_Next + 1) % static_cast<uint32_t>(m_Drawables.size());
    return drawable;
}

CAMetalDrawable::CAMetalDrawable(CAMetalLayer* layer, MTLTexture* texture, uint32_t) : m_Layer(layer), m_Texture(texture)
{
    m_Texture->retain();
}

CAMetalDrawable::~CAMetalDrawable() { m_Texture->release(); }

void CAMetalDrawable::markPresented()
{
    m_Layer->m_LastPresented = m_Texture;
    ++m_Layer->m_Presents;
    if (m_Layer->m_PresentHandler != nullptr)
        m_Layer->m_PresentHandler(*m_Layer, *m_Texture, m_Layer->m_PresentHandlerData);
}
}  // namespace mtl
