#pragma once
// RenderBufferManager: the pool of temporary render textures. GetTempBuffer hands out a texture
// for a description, reusing one given back earlier whose description matches; ReleaseTempBuffer
// takes it back (surfaces and contents kept); GarbageCollect, called once per frame, destroys
// free textures unused for more than the given number of calls. Textures are held by instance
// id, so one that something else destroyed is simply not found.
//
//     RenderBufferManager& pool = GetRenderBufferManager();
//     RenderTexture* scratch = pool.GetTempBuffer(256, 256, 0, 0, 0, 0, 0, 1);
//     ...                                          // draw into it
//     pool.ReleaseTempBuffer(scratch);
//     pool.GarbageCollect(15);                     // once per frame
//
// StereoRenderTexture is a camera's pair of eye textures taken from the pool. Main thread only.
#include <cstdint>
#include <list>
#include <map>

#include "Runtime/Textures/RenderTexture.h"

class RenderBufferManager
{
public:
    // Flags of GetTempBuffer.
    enum : int32_t
    {
        kTempCubemap = 0x1,
        kTempCreateOnDemand = 0x2,
        kTempDepthSurfaceOption = 0x4,
        kTempRandomWrite = 0x10,
        kTempArray = 0x20,
    };
    RenderBufferManager() = default;
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // readWrite 1 is linear (no sRGB); anything else asks for sRGB.
    RenderTexture* GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat,
                                 int32_t flags, int32_t readWrite, int32_t vrUsage, int32_t antiAliasing);
    RenderTexture* GetTempBufferWithFlags(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat,
                                          int32_t flags, int32_t volumeDepth, int32_t readWrite, int32_t vrUsage,
                                          int32_t antiAliasing);
    // Null for a size below 1 (sizes relative to a camera need a rendering camera, which this
    // pool does not see), a bad cube size or a bad anti-aliasing value. desc is updated with the
    // sRGB flag the device keeps.
    RenderTexture* GetTempBufferWithDesc(RenderTextureDesc& desc);
    void ReleaseTempBuffer(RenderTexture* texture);
    void GarbageCollect(int32_t framesToKeep);
    // Destroys every texture of the pool, taken or free.
    void Cleanup();

    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetTakenCount() const { return m_Taken.size(); }
    int32_t GetStereoMode() const { return m_StereoMode; }
    void SetStereoMode(int32_t mode) { m_StereoMode = mode; }

private:
    struct FreeNode
    {
        int32_t frame;
        int32_t instanceID;
        RenderTextureDesc desc;
    };
    std::list<FreeNode> m_Free;                    // oldest first
    std::map<int32_t, RenderTextureDesc> m_Taken;  // by instance id
    int32_t m_StereoMode = 0;
    int32_t m_CreatedCount = 0;
    int32_t m_Frame = 0;
};

RenderBufferManager& GetRenderBufferManager();

class StereoRenderTexture
{
public:
    StereoRenderTexture() = default;
    ~StereoRenderTexture();
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;
    // VR usage 1 gives each eye its own texture; otherwise both eyes share one.
    void Allocate(const RenderTextureDesc& desc);
    void Release();
    RenderTexture* GetEyeTexture(int32_t eye) const { return m_Right != nullptr && eye == 1 ? m_Right : m_Left; }
    bool IsEmpty() const { return m_Left == nullptr; }

private:
    RenderTexture* m_Left = nullptr;
    RenderTexture* m_Right = nullptr;
    bool m_Allocated = false;
};
