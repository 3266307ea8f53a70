#pragma once
// The records the graphics device's operations take and give: state descriptions, buffers,
// render surfaces, render-target setups, draw ranges and the geometry-job records.
//
// State descriptions are compared as raw bytes (equal descriptions give the same device-owned
// state object), so their layouts are fixed, checked below and always zero-filled before use:
// construct them with {} and set the fields.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

using TextureID = uint32_t;
using ComputeBufferID = uint32_t;

// The upload operations' flags (UploadTexture2D, ...Cube, ...3D, ...2DArray, ...CubeArray): bit 0
// the data outlives the call (a recording device may keep a pointer instead of a copy), bit 1 the
// texture stays readable on the CPU, bit 2 the texels are sRGB-encoded (the texture's active
// colour space is 1): a device that fixes the colour space with the storage (Metal) samples them
// linearised; the others take it from the texture's settings.
enum UploadTextureFlags : uint32_t
{
    kUploadTextureDataOutlivesCall = 1u << 0,
    kUploadTextureReadable = 1u << 1,
    kUploadTextureSRGB = 1u << 2,
};
// flags with the sRGB bit when the colour space is 1 (sRGB-encoded texels), without it otherwise.
constexpr uint32_t UploadFlagsForColorSpace(uint32_t flags, int32_t colorSpace)
{
    return colorSpace == 1 ? (flags | kUploadTextureSRGB) : (flags & ~static_cast<uint32_t>(kUploadTextureSRGB));
}

struct RectInt
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt&) const = default;
};

// Device renderer ids (also what the back ends report to native plug-ins).
enum GfxDeviceRendererType : int32_t
{
    kGfxRendererNull = 4,         // no supported interface: no device is made
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,  // created like the OpenGL ES ids
};

// Primitive topologies of draws, chunks and immediate mode.
enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitives drawn by count elements (vertices or indices) of a topology; quads count as two
// triangles per four elements.
int32_t GetPrimitiveCount(int32_t topology, int32_t count);

enum ShaderStage : int32_t
{
    kShaderVertex = 0,
    kShaderFragment,
    kShaderHull,
    kShaderDomain,
    kShaderGeometry,
    kShaderStageCount,
};

struct GfxBlendTarget
{
    uint8_t writeMask;
    uint8_t srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    uint8_t blendOp, blendOpAlpha;
    uint8_t padding;
};
struct GfxBlendState
{
    GfxBlendTarget renderTarget[8];
    uint32_t flags;   // bit 0: alpha to mask, bit 1: separate targets
};
struct GfxDepthState
{
    uint8_t depthWrite;
    uint8_t depthFunc;
};
struct GfxStencilFace
{
    uint8_t comp, pass, fail, zFail;
};
struct GfxStencilState
{
    uint8_t stencilEnable, readMask, writeMask;
    uint8_t padding;
    GfxStencilFace front, back;
};
struct GfxRasterState
{
    int32_t cullMode;
    int32_t depthBias;
    float slopeScaledDepthBias;
};
static_assert(sizeof(GfxBlendState) == 68 && sizeof(GfxDepthState) == 2 && sizeof(GfxStencilState) == 12 &&
                  sizeof(GfxRasterState) == 12,
              "state descriptions are compared as raw bytes");

// Device-owned state objects; each holds a copy of its description.
struct DeviceBlendState { GfxBlendState source; };
struct DeviceDepthState { GfxDepthState source; };
struct DeviceStencilState { GfxStencilState source; };
struct DeviceRasterState { GfxRasterState source; };

// Buffers.
enum GfxBufferTarget : int32_t { kGfxBufferTargetVertex = 0, kGfxBufferTargetIndex = 1 };
// 2: rewritten every frame; 3: written by the GPU (compute, skinning).
enum GfxBufferMode : int32_t { kGfxBufferModeImmutable = 0, kGfxBufferModeDynamic = 1, kGfxBufferModeStream = 2, kGfxBufferModeGpuWritten = 3 };
struct GfxBufferDesc
{
    uint32_t size = 0;       // bytes
    int32_t target = kGfxBufferTargetVertex;
    int32_t mode = kGfxBufferModeImmutable;
    uint32_t stride = 0;
};
class GfxBuffer
{
public:
    GfxBufferDesc desc;
    // The device's intrusive list of every buffer it made.
    GfxBuffer* prev = nullptr;
    GfxBuffer* next = nullptr;
    virtual ~GfxBuffer() = default;
};

// One vertex stream of a draw.
struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// One index range of a draw: topology, first index byte, index count, base vertex, first vertex,
// vertex count, instance count.
struct DrawBuffersRange
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    int32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    void* reserved = nullptr;
};

// Render surfaces: the device allocates RenderSurfaceStructMemorySize bytes; the back end's own
// data follows this record.
enum : uint32_t { kSurfaceCreationFailed = 0x40 };
struct RenderSurfaceBase
{
    TextureID textureID;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    uint32_t flags;
    int32_t format;
    int32_t dimension;
    uint8_t loadAction;    // 2: the previous contents are not needed
    uint8_t storeAction;   // 1: the contents are not needed after rendering
    uint8_t colorSurface;
    uint8_t backBuffer;
};
using RenderSurfaceHandle = RenderSurfaceBase*;

// What a target's previous contents and its rendered contents are worth to the next pass.
enum RenderBufferLoadAction : uint8_t { kLoadActionLoad = 0, kLoadActionClear = 1, kLoadActionDontCare = 2 };
enum RenderBufferStoreAction : uint8_t { kStoreActionStore = 0, kStoreActionDontCare = 1 };

// Bits of GfxRenderTargetSetup::flags.
enum : uint32_t
{
    kRTSetupColorDontCare = 0x1,     // the colour contents are not needed
    kRTSetupDepthDontCare = 0x2,     // the depth contents are not needed
    kRTSetupForceResolve = 0x8,      // resolve anti-aliased colour targets even when they stay bound
    kRTSetupBackEndHint = 0x10,      // handed through to the back end untouched
    kRTSetupSkipResolve = 0x20,      // leave the outgoing targets unresolved
};

// Up to eight colour surfaces and a depth surface; the three values after the colour count are
// kept by the device (the render-texture code fills them). The load and store actions are the
// ones taken out of the surfaces' pending actions by whoever built the setup.
struct GfxRenderTargetSetup
{
    RenderSurfaceHandle color[8] = {};
    RenderSurfaceHandle depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = 0;
    int32_t depthSlice = 0;
    uint32_t flags = 0;
    uint8_t colorLoadAction[8] = {};
    uint8_t colorStoreAction[8] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

// A texture binding of the texture section of a parameter value buffer.
struct GfxTextureParam
{
    int32_t bindIndex;
    int32_t samplerIndex;
    TextureID textureID;
};

struct GfxTextureSettings
{
    int32_t filterMode = 1;
    int32_t wrapU = 0, wrapV = 0, wrapW = 0;
    int32_t anisotropy = 1;
    float mipBias = 0.0f;
    // Without mip maps a trilinear filter samples bilinearly.
    bool hasMipMaps = true;
    // Shadow-map comparison where the device samples depth natively: 0 compares (less or equal),
    // 1 switches it off, -1 leaves it.
    int32_t compareMode = -1;
    // 0: sRGB textures are read without decoding.
    int32_t sRGBDecode = 1;
};

// Per-frame counters and the screen memory estimate of a device.
struct GfxDeviceStats
{
    struct Frame
    {
        uint32_t batches, meshesBatched, primitivesBatched, verticesBatched;
        uint32_t setPassCalls, drawCalls, primitives, vertices;
        uint32_t renderTargetChanges;   // active render-target setups that differed from the last
        uint32_t gpuSkinnedMeshes, gpuSkinnedVertices;   // skinned renderers the GPU deformed, their vertices
        uint64_t dynamicBatchingTicks;
        uint64_t clientCounters[3];   // reset by the threaded client itself
    };
    Frame frame{};
    int32_t screenWidth = 64, screenHeight = 64;
    int32_t screenBytesPerPixel[3] = {4, 4, 4};   // colour, depth, resolve
    int64_t screenMemory = 64 * 64 * 12;
    uint32_t extraCounters[16]{};
    double frameStartTime = 0.0;
    float frameTime = 0.0f;
    float renderTime = 0.0f;
    float clearTime = 0.0f;   // seconds the cameras' clears took, summed
    bool running = false;

    // Byte counts below 0 keep the previous value.
    virtual void SetScreenParams(int32_t width, int32_t height, int32_t colorBytes, int32_t depthBytes,
                                 int32_t resolveBytes);
    virtual void ScreenParamsChanged() {}
    virtual ~GfxDeviceStats() = default;

    void ResetFrame();
    void BeginFrameStats();
    void EndFrameStats();
    // The counters, the 16 extra counters and the three times, without the screen parameters.
    void CopyCountersFrom(const GfxDeviceStats& other);
};

// Geometry jobs.
using GeometryJobFence = uint32_t;   // low 24 bits: job slot, high 8 bits: version
struct GeometryJobData
{
    void* vertexData;
    void* indexData;
    uint32_t vertexSize;
    uint32_t indexSize;
};
// Runs on a job worker with the task's GeometryJobData as its argument.
using GeometryJobFunc = void (*)(void* output);
struct GeometryJobTask
{
    GeometryJobFence fence;
    GeometryJobData* output;
    GfxBuffer* vertexBuffer;
    uint32_t vertexOffset;
    uint32_t vertexSize;
    GfxBuffer* indexBuffer;
    uint32_t indexOffset;
    uint32_t indexSize;
};
struct DynamicVBOGeometryJobTask
{
    void* vertexData;
    uint16_t* indexData;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t vertexStride;
    uint32_t userValue;
};
using DynamicVBOGeometryJobFunc = void (*)(DynamicVBOGeometryJobTask* task, void* userData);
using DynamicVBOGeometryJobFinish = void (*)(void* userData);
struct JobFence;
using GeometryJobAfterSchedule = void (*)(const JobFence& fence, void* userData);

// The CPU fence ids of the threaded client; a direct device answers 0.
using CPUFence = uint32_t;

// A plug-in render callback.
using GfxCustomMarkerCallback = void (*)(void* userData);

// A function run by ExecuteAsync for each argument.
class GfxDevice;
struct AsyncCommandArgument
{
    virtual ~AsyncCommandArgument() = default;
    virtual void Release() = 0;
    GfxDevice* device = nullptr;
};
using AsyncCommandFunc = void (*)(AsyncCommandArgument* argument, void* userData);
