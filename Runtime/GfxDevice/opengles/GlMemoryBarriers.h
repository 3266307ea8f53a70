#pragma once
// The OpenGL ES device's memory-barrier bookkeeping: barriers are issued lazily, only where a
// resource a shader wrote is read afterwards in a way that needs one.
//
//     buffer.writeTime = barriers.WriteTime();                  // a shader will write it
//     barriers.MarkRead(kGlBarrierShaderStorage, buffer.writeTime);   // a later reader
//     barriers.Apply(api, kGlBarriersDispatch);                 // before the GPU command
//
// A write records the running counter plus one; a read of kind k whose last barrier of that kind
// is older than the write makes k pending; Apply issues pending ∩ required in one glMemoryBarrier,
// then advances the counter. IssueNow orders one kind at once (uploads and read-backs). The
// pending and required sets are GL barrier bits. Used on the GL context's thread only.
#include <cstdint>

class GlApi;

enum GlBarrierKind : int32_t
{
    kGlBarrierVertexAttribArray = 0,
    kGlBarrierElementArray,
    kGlBarrierUniform,
    kGlBarrierTextureFetch,
    kGlBarrierShaderImageAccess,
    kGlBarrierCommand,
    kGlBarrierPixelBuffer,
    kGlBarrierTextureUpdate,
    kGlBarrierBufferUpdate,
    kGlBarrierFramebuffer,
    kGlBarrierTransformFeedback,
    kGlBarrierAtomicCounter,
    kGlBarrierShaderStorage,
    kGlBarrierKindCount
};

// Required sets (GL bits): a draw, an indirect draw, a dispatch.
inline constexpr uint32_t kGlBarriersDraw = 0x3C2F;
inline constexpr uint32_t kGlBarriersIndirectDraw = 0x3C6F;
inline constexpr uint32_t kGlBarriersDispatch = 0x382C;

// The GL bit of a kind.
uint32_t GlBarrierBit(GlBarrierKind kind);

struct GlMemoryBarriers
{
    int64_t lastIssued[kGlBarrierKindCount] = {};
    int64_t counter = 0;
    uint32_t pending = 0;

    // The write time of a resource a shader writes from now on.
    int64_t WriteTime() const { return counter + 1; }
    void MarkRead(GlBarrierKind kind, int64_t writeTime)
    {
        if (lastIssued[kind] < writeTime)
            pending |= GlBarrierBit(kind);
    }
    void IssueNow(GlApi& api, GlBarrierKind kind, int64_t writeTime);
    // Before a GPU command: issues what is pending and required, and advances the counter (the
    // test inline: a draw seldom has a barrier to issue).
    void Apply(GlApi& api, uint32_t required)
    {
        if ((pending & required) != 0)
            Issue(api, pending & required);
        ++counter;
    }

private:
    void Issue(GlApi& api, uint32_t issue);
};
