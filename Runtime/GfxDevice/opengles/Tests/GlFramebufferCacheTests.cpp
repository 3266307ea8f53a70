/*
 * Exercises the framebuffer cache on a real GL context, checking both its bookkeeping and the
 * state GL reports. A test builds a surface, wraps it in a setup and hands it to the current
 * context's cache, which keeps it pending until ApplyPending, or a clear, makes it GL's binding.
 * Counting and recording entry points, put into the api's table, show which calls were made and
 * when. The fixture's context map owns the caches, and the current record decides which one
 * Cache() returns, so a context must be made current before its cache is used.
 */
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <map>
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/GlFramebufferCache.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

class GlFramebufferCacheTest : public GlContextTest
{
protected:
    // Asks GL itself whether a name is still a framebuffer, independently of the cache's own
    // count. The function is looked up once among the libraries loaded in the process.
    static GLboolean IsFramebuffer(GLuint name)
    {
        static auto* isFramebuffer = reinterpret_cast<PFNGLISFRAMEBUFFERPROC>(dlsym(RTLD_DEFAULT, "glIsFramebuffer"));
        return isFramebuffer(name);
    }
    void SetUp() override
    {
        GlContextTest::SetUp();
        // The base set-up can leave no api; TearDown tests the same pointer, so nothing is
        // released that was not made.
        if (m_Api == nullptr)
            return;
        UseTextureHandleMap();
        m_Contexts = new GlContextMap;
        m_Main = m_Api->GetCurrentContext();
        // Must come before the back buffer surfaces are set, since they go to the cache of the
        // current record.
        m_Contexts->MakeCurrent(*m_Api, m_Main);
        RenderSurfaceGLES backColour{}, backDepth{};
        backColour.width = backColour.height = 16;
        backColour.formatRow = backDepth.formatRow = kGlFormatUnsupported;
        m_Contexts->GetCurrentFramebufferCache().SetBackBufferSurfaces(backColour, backDepth,
                                                                       GlContextObject{0, m_Main});
    }
    void TearDown() override
    {
        if (m_Api != nullptr)
        {
            // A test may end with another record current, so the main one is brought back before
            // the map is deleted.
            m_Contexts->MakeCurrent(*m_Api, m_Main);
            delete m_Contexts;
            for (auto& [id, record] : m_Records)
            {
                // The handle map holds the address of the record, so the entry goes before
                // m_Records is destroyed with the fixture.
                TextureHandleMap::Remove(id);
                m_Api->DeleteGlTexture(record.name);
            }
        }
        GlContextTest::TearDown();
    }
    // A colour surface over a new RGBA8 texture (or over the given renderbuffer).
    RenderSurfaceGLES& Surface(TextureID id, uint32_t renderbuffer = 0)
    {
        // The size before the insertion is the new key (0, 1, 2 and so on). Map nodes do not move,
        // so references returned earlier stay valid as surfaces are added.
        RenderSurfaceGLES& s = m_Surfaces[m_Surfaces.size()];
        s = RenderSurfaceGLES{};
        s.textureID = id;
        s.width = 8;
        s.height = 4;
        s.samples = 1;
        s.dimension = kGlTexDim2D;
        s.formatRow = renderbuffer == 0 ? kRgba8Row : kGlFormatUnsupported;
        s.renderbuffer = renderbuffer;
        // One texture per id: a second surface with the same id shares it, and a record the test
        // placed beforehand is kept. A surface over a renderbuffer creates no texture.
        if (renderbuffer == 0 && m_Records.count(id) == 0)
        {
            TextureRecordGLES& record = m_Records[id];
            record = TextureRecordGLES{m_Api->CreateTexture(GL_TEXTURE_2D, kRgba8Row, 1, 8, 4, 1), GL_TEXTURE_2D};
            TextureHandleMap::Set(id, reinterpret_cast<uintptr_t>(&record));
        }
        return s;
    }
    // The setup points at the caller's surface and does not copy it, so the surface must outlive
    // the setup.
    static GfxRenderTargetSetup Setup(RenderSurfaceGLES& colour)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = &colour;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        return setup;
    }
    // Looked up again on each call, so after MakeCurrent it gives a different cache. A test that
    // needs the earlier one must keep a reference.
    GlFramebufferCache& Cache() { return m_Contexts->GetCurrentFramebufferCache(); }

    static constexpr int32_t kRgba8Row = 3;
    GlContextMap* m_Contexts = nullptr;
    GlPlatformContext m_Main = nullptr;
    // Texture records by id. TextureHandleMap stores their addresses, which works because map
    // nodes stay in place.
    std::map<TextureID, TextureRecordGLES> m_Records;
    std::map<size_t, RenderSurfaceGLES> m_Surfaces;
};

TEST_F(GlFramebufferCacheTest, OneFramebufferPerCombinationAppliedOnlyBeforeTheNextDraw)
{
    RenderSurfaceGLES& a = Surface(10);
    CountGlCalls(m_Api->gl);
    GlCallLog::Reset();
    Cache().SetPendingRenderTargets(Setup(a));
    // Setup builds a new object each time, so the framebuffer must be found by what the setup
    // holds and not by its address.
    Cache().SetPendingRenderTargets(Setup(a));
    EXPECT_EQ(GlCallLog::Of("glGenFramebuffers"), 1);
    EXPECT_EQ(Cache().FramebufferCount(), 1u);
    // Nothing reaches GL's binding, viewport or scissor until the switch is applied.
    GlCallLog::Reset();
    Cache().RequestViewport(RectInt{1, 1, 4, 2});
    EXPECT_EQ(GlCallLog::Of("glViewport"), 0);
    EXPECT_EQ(m_Api->GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    Cache().ApplyPending();
    EXPECT_EQ(GlCallLog::Of("glViewport"), 1);
    EXPECT_EQ(m_Api->GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<int32_t>(Cache().CurrentFramebuffer().name));
    EXPECT_EQ(m_Api->gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint viewport[4] = {};
    m_Api->gl.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 1, 4, 2}));
    // An unchanged viewport is not set again; applying twice does nothing.
    GlCallLog::Reset();
    Cache().RequestViewport(RectInt{1, 1, 4, 2});
    Cache().ApplyPending();
    EXPECT_EQ(GlCallLog::Total(), 0);

    // The same texture id with another renderbuffer is another combination.
    GLuint rb = m_Api->CreateRenderbuffer(1, kRgba8Row, 8, 4);
    // Id 10 again, but now with a renderbuffer, so the count goes from 1 to 2.
    RenderSurfaceGLES& b = Surface(10, rb);
    Cache().SetPendingRenderTargets(Setup(b));
    EXPECT_EQ(Cache().FramebufferCount(), 2u);
    // Takes effect at once: the framebuffer of the first surface was still bound, and the binding
    // reads 0 without ApplyPending.
    Cache().ResetToBackBuffer();
    EXPECT_EQ(m_Api->GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    m_Api->DeleteRenderbuffer(rb);
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlFramebufferCacheTest, EachMipOfATextureHasItsOwnFramebuffer)
{
    // A texture with two mips: rendering into mip 1 must attach mip 1, not the framebuffer made for mip 0.
    TextureRecordGLES& record = m_Records[20];
    record = TextureRecordGLES{m_Api->CreateTexture(GL_TEXTURE_2D, kRgba8Row, 2, 8, 4, 1), GL_TEXTURE_2D};
    // Registered before Surface(20) is called, which then finds the id taken and does not create
    // its usual texture with a single mip.
    TextureHandleMap::Set(20, reinterpret_cast<uintptr_t>(&record));
    RenderSurfaceGLES& a = Surface(20);
    a.flags |= 0x02;   // has mips
    GfxRenderTargetSetup setup = Setup(a);
    // The return to mip 0 must find the first framebuffer again, so three switches end with a
    // count of 2.
    for (int32_t mip : {0, 1, 0})
    {
        setup.mipLevel = mip;
        Cache().SetPendingRenderTargets(setup);
        Cache().ApplyPending();
        // Starts at -1 so that a query that writes nothing cannot pass for mip 0.
        GLint level = -1;
        m_Api->gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                        GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
        EXPECT_EQ(level, mip);
    }
    EXPECT_EQ(Cache().FramebufferCount(), 2u);
    Cache().ResetToBackBuffer();
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlFramebufferCacheTest, DestroyingThePendingTargetWarnsAndFallsBackToTheBackBuffer)
{
    RenderSurfaceGLES& a = Surface(10);
    Cache().SetPendingRenderTargets(Setup(a));
    Cache().ApplyPending();
    RenderSurfaceGLES& b = Surface(11);
    // Only pending: the framebuffer of a stays bound in GL while b is destroyed below.
    Cache().SetPendingRenderTargets(Setup(b));
    LogCapture log;
    m_Contexts->NotifySurfaceDestroyed(b);
    EXPECT_TRUE(log.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    // Two framebuffers existed; the one for b is gone and the one for a remains.
    EXPECT_EQ(Cache().FramebufferCount(), 1u);
    Cache().ApplyPending();
    EXPECT_EQ(Cache().CurrentFramebuffer().name, 0u);
    EXPECT_EQ(m_Api->GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    // Destroying a bound target that is not pending deletes its framebuffer without the warning.
    Cache().SetPendingRenderTargets(Setup(a));
    Cache().ApplyPending();
    // Kept now, because the name is needed after the cache has dropped the framebuffer.
    const GLuint fbo = Cache().CurrentFramebuffer().name;
    // Makes another surface pending without applying it, so a is bound but no longer the pending
    // target when it is destroyed.
    Cache().SetPendingRenderTargets(Setup(Surface(12)));
    // Removes the warning from the first half, so that the count below covers only the second
    // destruction.
    log.Clear();
    m_Contexts->NotifySurfaceDestroyed(a);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(IsFramebuffer(fbo), GL_FALSE);
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlFramebufferCacheTest, FramebuffersOfAnotherContextAreDeletedAtItsNextBackBufferReset)
{
    // A second record: its objects are tagged with its own context.
    int otherKey = 0;
    // The address of a local serves only as a distinct key; it is no real platform context.
    GlPlatformContext other = &otherKey;
    m_Contexts->MakeCurrent(*m_Api, other);
    RenderSurfaceGLES backColour{}, backDepth{};
    backColour.formatRow = backDepth.formatRow = kGlFormatUnsupported;
    Cache().SetBackBufferSurfaces(backColour, backDepth, GlContextObject{0, other});
    RenderSurfaceGLES& a = Surface(10);
    Cache().SetPendingRenderTargets(Setup(a));
    Cache().ApplyPending();
    // Copied because the name is checked after the framebuffer has been deleted.
    const GlContextObject otherFbo = Cache().CurrentFramebuffer();
    // Cache() will return the main context's cache after the next switch, so this one is held by
    // reference.
    GlFramebufferCache& otherCache = Cache();

    m_Contexts->MakeCurrent(*m_Api, m_Main);
    // The first record made current stays the master, whichever was current in between.
    EXPECT_EQ(m_Contexts->Master()->context, m_Main);
    CountGlCalls(m_Api->gl);
    GlCallLog::Reset();
    m_Contexts->NotifySurfaceDestroyed(a);
    // Another context is current, so the cache only marks its framebuffer as no longer valid. The
    // entry stays counted, because its name is still needed for the deletion.
    EXPECT_EQ(GlCallLog::Of("glDeleteFramebuffers"), 0);
    EXPECT_EQ(otherCache.FramebufferCount(), 1u);
    EXPECT_FALSE(otherCache.IsCurrentValid());

    m_Contexts->MakeCurrent(*m_Api, other);
    // With its own context current again, the reset carries out the postponed deletion and the
    // count drops from 1 to 0.
    Cache().ResetToBackBuffer();
    EXPECT_EQ(GlCallLog::Of("glDeleteFramebuffers"), 1);
    EXPECT_EQ(otherCache.FramebufferCount(), 0u);
    EXPECT_EQ(IsFramebuffer(otherFbo.name), GL_FALSE);
    DrainGlErrors();
}

TEST_F(GlFramebufferCacheTest, TheCurrentContextKeyGivesTheMasterRecord)
{
    GlContextMap fresh;
    // As the first key of an empty map, UseCurrent() itself becomes the context of the master
    // record.
    GlContextRecord& first = fresh.MakeCurrent(*m_Api, GlContextMap::UseCurrent());
    EXPECT_EQ(first.context, GlContextMap::UseCurrent());
    EXPECT_EQ(fresh.Master(), &first);
    int otherKey = 0;
    fresh.MakeCurrent(*m_Api, &otherKey);
    // Another record is current at this point, yet the key leads back to the master and not to
    // that one.
    EXPECT_EQ(&fresh.MakeCurrent(*m_Api, GlContextMap::UseCurrent()), &first);
    EXPECT_EQ(fresh.Current(), &first);
    // The local map was the last to make a record current on the api, so the fixture's own is put
    // back.
    m_Contexts->MakeCurrent(*m_Api, m_Main);
}

namespace
{
// Every glInvalidateFramebuffer call's attachment list, passed on to GL.
std::vector<std::vector<GLenum>> gInvalidated;
// Must be set before RecordInvalidate is installed, since the recorder calls it without a test.
PFNGLINVALIDATEFRAMEBUFFERPROC gRealInvalidate = nullptr;
void GL_APIENTRY RecordInvalidate(GLenum target, GLsizei count, const GLenum* attachments)
{
    // Copies the list, because the array belongs to the caller and may be gone when the test
    // compares it.
    gInvalidated.emplace_back(attachments, attachments + count);
    gRealInvalidate(target, count, attachments);
}
}  // namespace

TEST_F(GlFramebufferCacheTest, ContentsThatAreNotNeededAreInvalidated)
{
    GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    ASSERT_TRUE(caps.hasInvalidateFramebuffer);
    gInvalidated.clear();
    gRealInvalidate = m_Api->gl.glInvalidateFramebuffer;
    m_Api->gl.glInvalidateFramebuffer = &RecordInvalidate;
    caps.invalidateOnLoad = true;

    // A target whose contents are not needed afterwards is invalidated when the next one is set.
    RenderSurfaceGLES& a = Surface(10);
    a.colorSurface = 1;
    Cache().SetPendingRenderTargets(Setup(a));
    // Comes after a is made pending: the same call on b below, made before b is pending, leaves
    // its store action at 0.
    Cache().InitSurfaceActions(a);
    EXPECT_EQ(a.storeAction, 1);
    // Binds the framebuffer of a, so that the later invalidation, which acts on the bound
    // framebuffer, reaches it.
    Cache().ApplyPending();
    RenderSurfaceGLES& b = Surface(11);
    b.colorSurface = 1;
    Cache().InitSurfaceActions(b);   // not a pending surface: stored
    EXPECT_EQ(b.storeAction, 0);
    Cache().SetPendingRenderTargets(Setup(b));
    // The old target is invalidated while the new one is being set, without waiting for
    // ApplyPending; its store action then returns to 0.
    EXPECT_EQ(gInvalidated, (std::vector<std::vector<GLenum>>{{GL_COLOR_ATTACHMENT0}}));
    EXPECT_EQ(a.storeAction, 0);

    // Previous contents that are not needed are invalidated when the switch is applied.
    gInvalidated.clear();
    // Here the request concerns the contents before drawing, so nothing is invalidated until
    // ApplyPending has bound the target.
    Cache().ReapplySetup(1, true);
    EXPECT_TRUE(gInvalidated.empty());
    Cache().ApplyPending();
    EXPECT_EQ(gInvalidated, (std::vector<std::vector<GLenum>>{{GL_COLOR_ATTACHMENT0}}));
    EXPECT_EQ(b.loadAction, 0);

    // The back buffer's depth and stencil, only while the back buffer is current.
    gInvalidated.clear();
    // The framebuffer of b is current here, so the request must not touch its attachments.
    Cache().DiscardDepthStencil(true, false);
    EXPECT_TRUE(gInvalidated.empty());
    Cache().ResetToBackBuffer();
    Cache().ApplyPending();
    Cache().DiscardDepthStencil(false, true);
    // Put back before the remaining checks, so the table no longer leads to the recorder.
    m_Api->gl.glInvalidateFramebuffer = gRealInvalidate;
    EXPECT_TRUE(gInvalidated.empty()) << "the back buffer here has no depth surface";
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace
{
std::vector<GLbitfield> gClears;
// Holds the real glClear for the recorder, and so has to be filled before the recorder goes into
// the table.
PFNGLCLEARPROC gRealClear = nullptr;
void GL_APIENTRY RecordClear(GLbitfield mask)
{
    gClears.push_back(mask);
    gRealClear(mask);
}
}  // namespace

TEST_F(GlFramebufferCacheTest, AClearAppliesTheSwitchAndClearsOnlyWhatTheTargetsHave)
{
    gClears.clear();
    gRealClear = m_Api->gl.glClear;
    m_Api->gl.glClear = &RecordClear;
    const float red[4] = {1, 0, 0, 1};
    RenderSurfaceGLES& a = Surface(10);
    Cache().SetPendingRenderTargets(Setup(a));
    // Three parts are requested, but the setup has only a colour surface, so a single glClear with
    // the colour bit is expected. No ApplyPending comes first: the clear has to apply the switch
    // itself.
    Cache().ClearTargets(1 | 2 | 4, red, 1.0f, 0);
    m_Api->gl.glClear = gRealClear;
    EXPECT_EQ(gClears, (std::vector<GLbitfield>{GL_COLOR_BUFFER_BIT}));
    EXPECT_FALSE(Cache().IsPendingUnapplied());
    uint8_t rgba[4] = {};
    // glReadPixels takes its pixels from the framebuffer bound for reading, so the cleared one is
    // bound explicitly.
    m_Api->BindFramebuffer(1, Cache().CurrentFramebuffer());
    m_Api->gl.glReadPixels(3, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace
{
// Counts applied switches and keeps the addresses of the surfaces it is asked to prepare, in
// order.
struct NoticeRecorder : GlFramebufferCacheListener
{
    int changes = 0;
    std::vector<const RenderSurfaceGLES*> prepared;
    void OnRenderTargetChanged() override { ++changes; }
    void PrepareColorSurface(RenderSurfaceGLES& surface) override { prepared.push_back(&surface); }
};
}  // namespace

TEST_F(GlFramebufferCacheTest, AnAppliedSwitchTellsTheDeviceAndClearsOnLoadWhatIsNotNeeded)
{
    NoticeRecorder device;
    m_Contexts->SetListener(&device);
    GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    caps.clearOnLoad = true;
    RenderSurfaceGLES& a = Surface(20);
    RenderSurfaceGLES& b = Surface(21);
    // Only b carries the flag, so it must be the only surface in the prepared list although a is
    // applied as well.
    b.flags = kSurfaceNeedsPreparation;
    // Something left in a's texture that a switch with "contents not needed" must not show.
    Cache().SetPendingRenderTargets(Setup(a));
    const float green[4] = {0, 1, 0, 1};
    Cache().ClearTargets(1, green, 1.0f, 0);
    // The clear applied the pending switch, which accounts for the first notice.
    EXPECT_EQ(device.changes, 1);
    Cache().SetPendingRenderTargets(Setup(b));
    EXPECT_EQ(device.changes, 1);   // nothing until applied
    Cache().ApplyPending();
    EXPECT_EQ(device.changes, 2);
    EXPECT_EQ(device.prepared, (std::vector<const RenderSurfaceGLES*>{&b}));
    // With clearOnLoad set, this load action makes ApplyPending clear the texture. The green left
    // there would read 0, 255, 0, 255; zeros show that the clear ran.
    a.loadAction = 2;
    Cache().SetPendingRenderTargets(Setup(a));
    Cache().ApplyPending();
    // Filled with 9 so that a read that writes nothing cannot look like the expected zeros.
    uint8_t rgba[4] = {9, 9, 9, 9};
    m_Api->BindFramebuffer(1, Cache().CurrentFramebuffer());
    m_Api->gl.glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(a.loadAction, 0);
    // The listener is a local object, so it is detached before it goes out of scope; the context
    // map lives on until TearDown.
    m_Contexts->SetListener(nullptr);
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlFramebufferCacheTest, ARegisteredFramebufferIsUsedAndLeftToItsOwner)
{
    const GlContextObject owned = m_Api->GenFramebuffer();
    m_Api->BindFramebuffer(0, owned);   // a name is a framebuffer once bound
    m_Api->BindFramebuffer(0, GlContextObject{0, m_Main});
    RenderSurfaceGLES& a = Surface(30);
    Cache().RegisterFramebuffer(Setup(a), owned);
    // The cache must hand back the registered object instead of generating one, so the count stays
    // at 1.
    EXPECT_EQ(Cache().GetOrCreateFramebuffer(Setup(a)), owned);
    EXPECT_EQ(Cache().FramebufferCount(), 1u);
    Cache().OnSurfaceDestroyed(a, *m_Contexts);
    EXPECT_EQ(Cache().FramebufferCount(), 0u);
    // Forgotten, not deleted: binding a deleted name would be refused.
    m_Api->gl.glGetError();
    m_Api->gl.glBindFramebuffer(GL_FRAMEBUFFER, owned.name);
    EXPECT_EQ(m_Api->gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The bind above went round the api, so GL is set back to the framebuffer the api has on
    // record.
    m_Api->gl.glBindFramebuffer(GL_FRAMEBUFFER, m_Api->GetBoundFramebuffer(0).name);
    GlContextObject handle = owned;
    // The test is the owner and deletes the framebuffer itself, through a copy because owned is
    // const.
    m_Api->DeleteFramebuffer(handle, GlContextObject{0, m_Main});
}
