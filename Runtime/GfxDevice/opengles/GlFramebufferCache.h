#pragma once
// Framebuffer objects per combination of render surfaces, per GL context, and the lazy switch of
// render targets: a switch is recorded (SetPendingRenderTargets) and applied just before the next
// draw or clear (ApplyPending), viewport and scissor calls are skipped when unchanged, and the
// framebuffers that refer to a destroyed surface are deleted now in the current context and at the
// next back-buffer reset in the others.
//
//     GlContextMap contexts;
//     GlContextRecord& record = contexts.MakeCurrent(api, GetCurrentPlatformContext());
//     GlFramebufferCache& cache = *record.cache;
//     cache.SetBackBufferSurfaces(colour, depth, GlContextObject{0, record.context});
//     cache.SetPendingRenderTargets(setup);   // no GL call yet
//     cache.ApplyPending();                   // binds, sets viewport and scissor
//
// The map owns its records and each record its cache (and the cache its blit program); everything
// is used on the thread that owns the GL contexts, the texture handle map under its own lock.
#include <compare>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/GfxDevice/opengles/GlApi.h"
#include "Runtime/GfxDevice/opengles/GlBlitProgram.h"

class GlContextMap;
struct GlContextRecord;

// What a cache tells the device it works for when it applies a switch (a cache without one tells
// nobody): that the render target changed, and which colour surfaces need preparing before use
// (flags 0x80 and 0x02 both set).
class GlFramebufferCacheListener
{
public:
    virtual void OnRenderTargetChanged() = 0;
    virtual void PrepareColorSurface(RenderSurfaceGLES& surface) = 0;

protected:
    ~GlFramebufferCacheListener() = default;
};
enum : uint32_t { kSurfaceNeedsPreparation = 0x80 | 0x02 };

// The attachments a framebuffer is made of, ordered lexicographically member by member.
struct GlFramebufferKey
{
    int32_t colorCount = 0;
    uint32_t color[8][2] = {};   // texture id, renderbuffer
    uint32_t hasDepth = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t depthTexture = 0;
    uint32_t stencilRenderbuffer = 0;
    uint32_t depthExtra = 0;
    int32_t face = 0;
    int32_t layer = 0;
    int32_t mipLevel = 0;   // each mip of a texture is its own attachment
    // The cache's order: face, mip, layer and colour count first, so that the lookups of one
    // cube's faces and mips (a probe's passes switch target every draw) are told apart without
    // walking the colour array; then the attachments.
    std::strong_ordering operator<=>(const GlFramebufferKey& other) const;
    bool operator==(const GlFramebufferKey&) const = default;

    static GlFramebufferKey FromSetup(const GfxRenderTargetSetup& setup);
    // Whether a colour or depth entry names the texture id or renderbuffer.
    bool RefersToTexture(uint32_t textureID) const;
    bool RefersToRenderbuffer(uint32_t renderbuffer) const;
};

class GlFramebufferCache
{
public:
    explicit GlFramebufferCache(GlApi& api);
    ~GlFramebufferCache();
    GlFramebufferCache(const GlFramebufferCache&) = delete;
    GlFramebufferCache& operator=(const GlFramebufferCache&) = delete;

    GlContextObject GetOrCreateFramebuffer(const GfxRenderTargetSetup& setup);
    // Records a framebuffer made elsewhere (a display's) as the one of the setup's attachments; the
    // cache deletes it like its own when a surface it refers to goes.
    void RegisterFramebuffer(const GfxRenderTargetSetup& setup, const GlContextObject& framebuffer);
    GlContextObject GetFramebufferForColorSurface(RenderSurfaceGLES* surface);
    GlContextObject GetFramebufferForDepthSurface(RenderSurfaceGLES* surface);
    void SetBackBufferSurfaces(const RenderSurfaceGLES& colour, const RenderSurfaceGLES& depth,
                               const GlContextObject& framebuffer);
    void SetBackBufferSurfacesOwnFramebuffer(const RenderSurfaceGLES& colour, const RenderSurfaceGLES& depth);

    void SetPendingRenderTargets(const GfxRenderTargetSetup& setup);
    // Binds a pending setup (most draws find none: the test is inline).
    void ApplyPending()
    {
        if (m_PendingUnapplied)
            ApplyPendingSetup();
    }
    // which: 0 the back buffer, 1 the pending setup.
    void Activate(int32_t which);
    // Applies a pending switch, then clears what the targets have of flags (1 colour, 2 depth,
    // 4 stencil).
    void ClearTargets(uint32_t flags, const float colour[4], float depth, int32_t stencil);
    // The first half of ClearTargets: the pending switch applied, the GL buffer bits of what the
    // targets have of flags (the caller makes their writes enabled, then clears those bits).
    uint32_t ApplyForClear(uint32_t flags);
    void RequestViewport(const RectInt& rect);
    void RequestScissor(const RectInt& rect);
    void ResetToBackBuffer();
    void Reactivate();
    // GL may hold anything (after native plug-in code): the current targets are bound again and
    // the viewport and scissor sent again at the next use (a pending switch stays pending).
    void ForgetApplied();
    void Discard(const bool colour[8], bool depth, bool separateStencil);
    void DiscardDepthStencil(bool onlyBackBuffer, bool separateStencil);
    // which: 0 the back buffer, 1 the pending, 2 the current setup; with dontCare the previous
    // contents of its first colour and its depth surface are not needed.
    void ReapplySetup(int32_t which, bool dontCare);
    // The load and store actions a surface starts a render pass with.
    void InitSurfaceActions(RenderSurfaceGLES& surface);
    void OnSurfaceDestroyed(const RenderSurfaceGLES& surface, GlContextMap& contexts);
    GlBlitProgram& GetBlitProgram(GfxDevice& device);
    void SetListener(GlFramebufferCacheListener* listener) { m_Listener = listener; }

    const GfxRenderTargetSetup& CurrentSetup() const { return m_Current; }
    const GfxRenderTargetSetup& PendingSetup() const { return m_Pending; }
    bool IsCurrentValid() const { return m_CurrentValid; }
    bool IsPendingUnapplied() const { return m_PendingUnapplied; }
    GlContextObject CurrentFramebuffer() const { return m_CurrentFramebuffer; }
    GlContextObject DefaultFramebuffer() const { return m_DefaultFramebuffer; }
    size_t FramebufferCount() const { return m_Framebuffers.size(); }
    RenderSurfaceGLES& BackBufferColor() { return m_BackColor; }
    RenderSurfaceGLES& BackBufferDepth() { return m_BackDepth; }

private:
    friend class GlContextMap;
    GfxRenderTargetSetup BackBufferSetup();
    bool SetupRefersTo(const GfxRenderTargetSetup& setup, const RenderSurfaceGLES& surface) const;
    void ApplyViewportAndScissor();
    void ApplyPendingSetup();
    // Detaches and deletes every framebuffer the predicate picks.
    template <class Picks>
    void DeleteFramebuffers(Picks picks);
    void ProcessDeferredDeletions();

    std::map<GlFramebufferKey, GlContextObject> m_Framebuffers;
    GfxRenderTargetSetup m_Current;
    GlContextObject m_CurrentFramebuffer{0, kGlDeadContext};
    RectInt m_CurrentViewport;
    RectInt m_CurrentScissor;
    bool m_CurrentValid = false;
    GfxRenderTargetSetup m_Pending;
    GlContextObject m_PendingFramebuffer{0, kGlDeadContext};
    RectInt m_RequestedViewport;
    RectInt m_RequestedScissor;
    bool m_PendingValid = false;
    bool m_PendingUnapplied = false;
    GlApi& m_Api;
    GlFramebufferCacheListener* m_Listener = nullptr;
    GlBlitProgram m_Blit;
    GlContextObject m_DefaultFramebuffer{0, kGlDeadContext};
    RenderSurfaceGLES m_BackColor{};
    RenderSurfaceGLES m_BackDepth{};
    std::vector<GlContextObject> m_Foreign;   // registered by their owners, never deleted here
    std::vector<uint32_t> m_DestroyedTextures;
    std::vector<uint32_t> m_DestroyedRenderbuffers;
};

struct GlContextRecord
{
    GlPlatformContext context = kGlDeadContext;
    GlApi* api = nullptr;
    GlFramebufferCache* cache = nullptr;
    GlContextObject defaultVertexArray{0, kGlDeadContext};
};

class GlContextMap
{
public:
    // The key that stands for "whatever context is current".
    static GlPlatformContext UseCurrent() { return reinterpret_cast<GlPlatformContext>(1); }

    GlContextMap() = default;
    ~GlContextMap();
    GlContextMap(const GlContextMap&) = delete;
    GlContextMap& operator=(const GlContextMap&) = delete;

    GlContextRecord& MakeCurrent(GlApi& api, GlPlatformContext context);
    GlContextRecord* Current() const { return m_Current; }
    GlContextRecord* Master() const { return m_Master; }
    GlFramebufferCache& GetCurrentFramebufferCache() const { return *m_Current->cache; }
    GlContextObject GetDefaultFramebuffer() const { return m_Current->cache->DefaultFramebuffer(); }
    GlContextObject GetDefaultVertexArray();
    void NotifySurfaceDestroyed(const RenderSurfaceGLES& surface);
    // Given to every cache, those made later too.
    void SetListener(GlFramebufferCacheListener* listener);
    const std::map<GlPlatformContext, GlContextRecord*>& Records() const { return m_Records; }

private:
    void Reset(GlApi& api, GlContextRecord& record);

    std::map<GlPlatformContext, GlContextRecord*> m_Records;
    GlPlatformContext m_CurrentContext = kGlDeadContext;
    GlContextRecord* m_Current = nullptr;
    GlPlatformContext m_MasterContext = kGlDeadContext;
    GlContextRecord* m_Master = nullptr;
    GlFramebufferCacheListener* m_Listener = nullptr;
};
