#pragma once
// A device that stands for the back ends where none can run: in tests, in benchmarks and for
// areas that need a device before the back ends exist. It records every operation by name (while
// recording is on) and answers the operations every back end must supply the way a back end
// without a GPU would: buffers and render surfaces in CPU memory, state objects cached by their
// description, a dynamic vertex buffer over CPU memory whose draws it records, and vertex
// declarations from a cache.
//
//     SpyGfxDevice device;
//     device.SetRecording(true);
//     device.ImmediateBegin(kPrimitiveTriangleStrip, -1);
//     ...
//     EXPECT_EQ(2u, device.GetChunkDraws().size());
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

// Every operation recorded, the back ends' own ones answered with nothing.
class RecordingGfxDevice : public GfxDevice
{
public:
    explicit RecordingGfxDevice(MemoryLabel label = MemLabel::GfxDevice) : GfxDevice(label) {}

#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) \
    result name parameters qualifier override;
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION

    void SetRecording(bool recording) { m_Recording = recording; }
    // The names of the operations called while recording, in order.
    const std::vector<const char*>& GetCalls() const { return m_Calls; }
    size_t CountCalls(const char* name) const;
    void ClearCalls() { m_Calls.clear(); }

protected:
    void Record(const char* name) const
    {
        if (m_Recording)
            m_Calls.push_back(name);
    }

private:
    bool m_Recording = false;
    mutable std::vector<const char*> m_Calls;
};

class SpyGfxDevice : public RecordingGfxDevice
{
public:
    // One recorded draw of a dynamic-VBO chunk, with a copy of what it held.
    struct ChunkDraw
    {
        int32_t topology;
        uint32_t vertexCount;
        uint32_t indexCount;
        uint32_t channelMask;
        uint32_t stride;
        VertexDeclaration* declaration;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        Matrix4x4f world;
        std::vector<DrawBuffersRange> ranges;
    };
    // A copy of a property sheet applied with SetShaderPropertiesCopied or ...Shared.
    struct AppliedSheet
    {
        bool shared;
        // (name id, kind) -> element count and the values' bytes.
        std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, std::vector<uint8_t>>> values;
        // The first float of a property, NaN when absent.
        float Float(int32_t id, int32_t kind, int32_t element = 0) const;
    };
    // One recorded DrawBuffers call.
    struct BufferDraw
    {
        GfxBuffer* indexBuffer;
        int32_t streamCount;
        std::vector<DrawBuffersRange> ranges;
        Matrix4x4f world;   // the world matrix in force
    };

    explicit SpyGfxDevice(int32_t renderer = kGfxRendererOpenGLES3x, MemoryLabel label = MemLabel::GfxDevice);
    ~SpyGfxDevice() override;

    // Back-end answers.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override;
    bool IsShaderActive(int32_t stage) const override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    size_t RenderSurfaceStructMemorySize(bool colorSurface) const override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t createFlags) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t createFlags) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderTargetCount() const override;
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    void SetBackfaceMode(bool backface) override;
    // The viewport is kept, so that what sets it can be read back.
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    bool SkipsPlayerLoopRender() const override { return true; }
    DynamicVBO* CreateDynamicVBO() override;

    // Test controls.
    void SetShaderActive(bool active) { m_ShaderActive = active; }
    // Buffers whose writes are refused (BeginBufferWrite answers null).
    void RefuseBufferWrites(bool refuse) { m_RefuseBufferWrites = refuse; }
    void FailSurfaceCreation(bool fail) { m_FailSurfaces = fail; }

    const std::vector<ChunkDraw>& GetChunkDraws() const { return m_ChunkDraws; }
    const std::vector<BufferDraw>& GetBufferDraws() const { return m_BufferDraws; }
    const std::vector<AppliedSheet>& GetAppliedSheets() const { return m_AppliedSheets; }
    void ClearDraws();
    // Bytes of a buffer made by this device.
    uint8_t* GetBufferData(GfxBuffer* buffer);
    int32_t GetOpenBufferWrites() const { return m_OpenWrites; }
    bool GetBackface() const { return m_Backface; }
    size_t GetStateObjectCount() const;
    int32_t GetLiveBufferCount() const { return m_LiveBuffers; }

private:
    class SpyDeclarationCache;
    static void RecordChunkDraw(const DynamicVBODraw& draw, void* userData);
    void RecordSheet(const ShaderPropertySheet& properties, bool shared);

    std::map<std::vector<uint8_t>, void*> m_StateObjects;
    SpyDeclarationCache* m_Declarations;
    std::vector<ChunkDraw> m_ChunkDraws;
    std::vector<BufferDraw> m_BufferDraws;
    std::vector<AppliedSheet> m_AppliedSheets;
    GfxRenderTargetSetup m_Targets;
    bool m_ShaderActive = true;
    bool m_RefuseBufferWrites = false;
    bool m_FailSurfaces = false;
    RectInt m_Viewport{};
    bool m_Backface = false;
    int32_t m_OpenWrites = 0;
    int32_t m_LiveBuffers = 0;
};
