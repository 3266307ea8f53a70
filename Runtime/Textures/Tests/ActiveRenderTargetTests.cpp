// The active render target over a recording device, under both texture-origin profiles (origin at
// the bottom with ordinary depth; origin at the top with reversed depth, where render textures
// flip the projection): the setup built from a request (mip limits, pending load and store
// actions, flags), the resolves of outgoing anti-aliased textures, the viewport rules, the
// projection flip, releasing the active texture, and the scripts' render-buffer checks.
#include "Runtime/GfxDevice/SpyCapsProfiles.h"
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// Binds render textures on a device that writes down what reaches it, then compares the record
// with tables of expected values. The fixture puts TargetDevice in place, fixes its capabilities
// from the Profile in use and gives back buffer and screen the same size. A test makes its
// textures, clears the records, makes the binding it wants to measure and reads the last setup,
// viewport or resolve. The camera query, stereo mode and screen size live outside the fixture, so
// they must be set before a binding and put back after the test.
struct Profile
{
    const char* name;
    int32_t renderer;
    bool openGLOrigin;
    bool reversedZ;
};

class TargetDevice : public TextureRecordingDevice
{
public:
    explicit TargetDevice(int32_t renderer) { m_Renderer = renderer; }
    // The setup is copied before the base class handles it, so the record holds what the caller
    // passed, and Last() can read it after the binding has finished.
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        setups.push_back(setup);
        TextureRecordingDevice::SetRenderTargetsImpl(setup);
    }
    // Recorded and not handed on to the base. The number of entries matters as much as the
    // rectangles: a binding that keeps the viewport must leave this list empty.
    void SetViewport(const RectInt& rect) override { viewports.push_back(rect); }
    // Keeps the source alone, which is enough to tell which texture was resolved and how often.
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle) override { resolves.push_back(source); }
    void SetSurfaceLoadActionBase(RenderSurfaceHandle surface) override { restoreExpected.push_back(surface); }
    // Leaves restoreExpected as it is. The test that reads that list relies on a new fixture, and
    // with it a new device, for each test.
    void ClearRecords()
    {
        setups.clear();
        viewports.clear();
        resolves.clear();
    }
    std::vector<GfxRenderTargetSetup> setups;
    std::vector<RectInt> viewports;
    std::vector<RenderSurfaceHandle> resolves;
    std::vector<RenderSurfaceHandle> restoreExpected;
};

// The camera the viewport rules ask for, when a test installs one.
constinit bool gCameraRendering = false;
// Global because CurrentCamera is a free function and cannot reach the fixture's members.
constinit RenderingCameraViewport gCamera = {};
// Fills the output even when it answers false; the return value alone says whether a camera is
// rendering.
bool CurrentCamera(RenderingCameraViewport& out)
{
    out = gCamera;
    return gCameraRendering;
}

// One instance is made per test and profile. GoogleTest sets the parameter before it constructs
// the fixture, which is why the device member can already use GetParam() in its initializer.
class ActiveRenderTargetTest : public TextureTest, public ::testing::WithParamInterface<Profile>
{
protected:
    // The base set-up runs first, so the device and capabilities chosen here replace whatever it
    // left.
    void SetUp() override
    {
        TextureTest::SetUp();
        SetGfxDevice(&target);
        GraphicsCaps& caps = GetGraphicsCaps();
        // The renderer's profile must come before the single fields below: they override it, and
        // in the other order the profile could undo them.
        ApplySpyCapsProfile(caps, GetParam().renderer);
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        // The tests bind textures with 4 samples and expect a separate resolved surface and
        // explicit resolve calls, hence multi-sampling up to 8 with the automatic resolve off.
        caps.hasMultiSampleRenderTextures = true;
        caps.maxAntiAliasing = 8;
        caps.hasAutoResolveMultiSample = false;
        caps.usesOpenGLTextureOrigin = GetParam().openGLOrigin;
        caps.usesReversedZBuffer = GetParam().reversedZ;
        // With every format marked as supported, the renderer's own format table cannot decide
        // whether a test's texture can be made.
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        // Records of the device's own size: the back buffer copies the whole record.
        RenderSurfaceBase* color = target.AllocRenderSurface(true);
        RenderSurfaceBase* depth = target.AllocRenderSurface(false);
        color->width = depth->width = 320;
        color->height = depth->height = 200;
        target.SetBackBufferColorDepthSurface(color, depth);
        // Can be given back at once because the device has copied both records into its back
        // buffer.
        target.DeallocRenderSurface(color);
        target.DeallocRenderSurface(depth);
        // Equal to the back buffer's size, so a full-screen viewport is {0, 0, 320, 200} in each
        // expectation.
        GetFixedSizeScreenManager().SetSize(320, 200);
        SetRenderingCameraQuery(CurrentCamera);
    }
    // Puts back the state that outlives the fixture, or the next test would start with a camera,
    // stereo or a screen size it did not ask for. gCamera may keep its values, since CurrentCamera
    // answers false once the flag is cleared. The device member is still alive while the base
    // tears down.
    void TearDown() override
    {
        SetRenderingCameraQuery(nullptr);
        gCameraRendering = false;
        GetRenderBufferManager().SetStereoMode(0);
        GetFixedSizeScreenManager().SetSize(0, 0);
        TextureTest::TearDown();
    }
    // Sets the description before waking the texture and does not call Create. A test that needs
    // the surfaces beforehand calls Create itself; the others leave that to SetActive.
    RenderTexture* MakeTarget(int32_t width, int32_t height, bool mips = false, int32_t antiAliasing = 1)
    {
        RenderTexture* texture = Make<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetMipMap(mips);
        texture->SetAntiAliasing(antiAliasing);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return texture;
    }
    // Needs at least one binding since the last ClearRecords, because back() on an empty vector is
    // undefined.
    const GfxRenderTargetSetup& Last() const { return target.setups.back(); }
    TargetDevice target{GetParam().renderer};
};

// The requested level is clamped to the chain, and the viewport takes the size of the level really
// bound. A 16 x 16 chain runs 16, 8, 4, 2, 1: request 9 becomes level 4 with a 1 x 1 viewport,
// request 2 gives 16 >> 2 = 4, and -2 becomes 0.
TEST_P(ActiveRenderTargetTest, MipLevelIsLimitedToTheTexturesChain)
{
    struct Case
    {
        bool mips;
        int32_t requested, bound;
        RectInt viewport;
    };
    const Case cases[] = {
        {false, 3, 0, {0, 0, 16, 16}},  // no mips: always level 0
        {true, 9, 4, {0, 0, 1, 1}},     // 16 x 16 has levels 0..4
        {true, -2, 0, {0, 0, 16, 16}},
        {true, 2, 2, {0, 0, 4, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mips " << c.mips << " level " << c.requested);
        RenderTexture* texture = MakeTarget(16, 16, c.mips);
        // Cleared after the texture is made, so the counts of one below belong to SetActive alone.
        target.ClearRecords();
        EXPECT_TRUE(RenderTexture::SetActive(texture, c.requested, -1, 0, 0));
        ASSERT_EQ(target.setups.size(), 1u);
        EXPECT_EQ(Last().color[0], texture->GetColorSurface());
        EXPECT_EQ(Last().depth, texture->GetDepthSurface());
        EXPECT_EQ(Last().mipLevel, c.bound);
        // The face passes through as given; -1 is not raised to 0 as a negative mip level is.
        EXPECT_EQ(Last().cubemapFace, -1);
        ASSERT_EQ(target.viewports.size(), 1u);
        EXPECT_EQ(target.viewports[0], c.viewport);
        EXPECT_EQ(RenderTexture::GetActive(0), texture);
    }
}

TEST_P(ActiveRenderTargetTest, TheBackBufferStandsForNullAndForTexturesThatCannotBeMade)
{
    RenderTexture* broken = MakeTarget(16, 16);
    {
        // Format 99 makes the description unusable. The capture has its own scope so that its
        // messages stay apart from those of the binding tested later.
        LogCapture log;
        RenderTextureDesc desc;
        desc.colorFormat = 99;
        broken->SetRenderTextureDesc(desc);
    }
    // The cast gives both list elements the same type; a bare nullptr next to a RenderTexture*
    // would not deduce.
    for (RenderTexture* texture : {static_cast<RenderTexture*>(nullptr), broken})
    {
        // A good texture is bound first, so the back buffer found afterwards must come from the
        // call under test and not from the state before it.
        RenderTexture::SetActive(MakeTarget(8, 8), 0, -1, 0, 0);
        target.ClearRecords();
        LogCapture log;
        // Asks for level 3 although the back buffer has to be bound at level 0: the request's
        // level does not carry over.
        RenderTexture::SetActive(texture, 3, -1, 0, 0);
        EXPECT_EQ(Last().color[0], target.GetBackBufferColorSurface());
        EXPECT_EQ(Last().depth, target.GetBackBufferDepthSurface());
        EXPECT_EQ(Last().mipLevel, 0);
        EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
        EXPECT_EQ(target.viewports.back(), (RectInt{0, 0, 320, 200}));
        EXPECT_FALSE(target.GetInvertProjectionMatrix());
    }
}

// The flip needs two things at once: an origin at the top and the texture's own flag. One texture
// keeps the flag, the other has it removed.
TEST_P(ActiveRenderTargetTest, RenderTexturesFlipTheProjectionWhereTheOriginIsAtTheTop)
{
    RenderTexture* flipping = MakeTarget(8, 8);
    RenderTexture* upright = MakeTarget(8, 8);
    RenderTextureDesc desc = upright->GetRenderTextureDesc();
    desc.flags &= ~kRTFlagFlipWhenRendered;
    upright->SetRenderTextureDesc(desc);

    RenderTexture::SetActive(flipping, 0, -1, 0, 0);
    EXPECT_EQ(target.GetInvertProjectionMatrix(), !GetParam().openGLOrigin);
    RenderTexture::SetActive(upright, 0, -1, 0, 0);
    EXPECT_FALSE(target.GetInvertProjectionMatrix());
    // Binds the flipping texture again so that the flag is set where the origin is at the top; the
    // false after the null binding is then a real reset and not a leftover from the upright
    // texture.
    RenderTexture::SetActive(flipping, 0, -1, 0, 0);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    EXPECT_FALSE(target.GetInvertProjectionMatrix());
}

// A texture with 4 samples is resolved as it leaves the target slot. Binding it again is no reason
// to resolve unless forced, and the skip flag suppresses the resolve even on a real switch.
TEST_P(ActiveRenderTargetTest, AntiAliasedTexturesAreResolvedWhenTheyStopBeingTargets)
{
    struct Case
    {
        const char* what;
        bool rebindSame;
        uint32_t flags;
        size_t resolves;
    };
    const Case cases[] = {
        {"switching to another target", false, 0, 1},
        {"re-binding without force", true, 0, 0},
        {"re-binding with force", true, kActiveForceResolve, 1},
        {"switching with the resolve skipped", false, kActiveSkipResolve, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTexture* a = MakeTarget(16, 16, false, 4);
        RenderTexture* b = MakeTarget(16, 16);
        ASSERT_TRUE(a->Create());
        ASSERT_NE(a->GetResolvedSurface(), nullptr);
        RenderTexture::SetActive(a, 0, -1, 0, 0);
        // Must follow the binding of a: the re-binding cases leave their anti-aliased texture
        // active, so the next case's first binding may resolve that one and would spoil the count.
        target.ClearRecords();
        RenderTexture::SetActive(c.rebindSame ? a : b, 0, -1, 0, c.flags);
        ASSERT_EQ(target.resolves.size(), c.resolves);
        if (c.resolves != 0)
        {
            EXPECT_EQ(target.resolves[0], a->GetColorSurface());
        }
    }
}

// Load and store actions wait on the surface until a binding moves them into its setup and sets
// them back to 0. A second binding therefore finds 0 and cannot repeat a clear meant for the
// first.
TEST_P(ActiveRenderTargetTest, PendingActionsMoveIntoTheSetupOnce)
{
    struct Case
    {
        uint32_t flags;
        uint8_t colorLoad, colorStore, depthLoad, depthStore;
        uint32_t setupFlags;
        bool viewport;
    };
    // A don't-care flag overrides the pending load action of its own surface only: with
    // kActiveColorDontCare the colour load turns from 1 to 2 while depth stays at 1. Store actions
    // are the same in all rows, and kActiveKeepViewport shows up as a missing viewport call, not
    // as a setup flag.
    const Case cases[] = {
        {0, 1, 1, 1, 1, 0, true},
        {kActiveColorDontCare, 2, 1, 1, 1, kRTSetupColorDontCare, true},
        {kActiveDepthDontCare, 1, 1, 2, 1, kRTSetupDepthDontCare, true},
        {kActiveForceResolve, 1, 1, 1, 1, kRTSetupForceResolve, true},
        {kActiveBackEndHint | kActiveSkipResolve, 1, 1, 1, 1, kRTSetupBackEndHint | kRTSetupSkipResolve, true},
        {kActiveKeepViewport, 1, 1, 1, 1, 0, false},
    };
    RenderTexture* texture = MakeTarget(16, 16);
    ASSERT_TRUE(texture->Create());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        RenderSurfaceBase& color = *texture->GetColorSurface();
        RenderSurfaceBase& depth = *texture->GetDepthSurface();
        // Set again for each case, because the binding before has used the actions up.
        color.loadAction = depth.loadAction = kLoadActionClear;
        color.storeAction = depth.storeAction = kStoreActionDontCare;
        target.ClearRecords();
        RenderTexture::SetActive(texture, 0, -1, 0, c.flags);
        EXPECT_EQ(Last().colorLoadAction[0], c.colorLoad);
        EXPECT_EQ(Last().colorStoreAction[0], c.colorStore);
        EXPECT_EQ(Last().depthLoadAction, c.depthLoad);
        EXPECT_EQ(Last().depthStoreAction, c.depthStore);
        EXPECT_EQ(Last().flags, c.setupFlags);
        EXPECT_EQ(target.viewports.size(), c.viewport ? 1u : 0u);
        EXPECT_EQ(color.loadAction + color.storeAction + depth.loadAction + depth.storeAction, 0);
        // Taken once: the next binding finds nothing pending.
        RenderTexture::SetActive(texture, 0, -1, 0, 0);
        EXPECT_EQ(Last().colorLoadAction[0], 0);
        EXPECT_EQ(Last().depthStoreAction, 0);
    }
}

// Which rectangle wins depends on four conditions. Without a camera the whole target is used; on
// the screen a camera gives its pixel rectangle; a texture heeds the camera only in stereo, with
// an eye texture taking the normalized rectangle and another texture the viewport scale.
TEST_P(ActiveRenderTargetTest, ViewportFollowsTheCameraTheScreenAndStereo)
{
    struct Case
    {
        const char* what;
        bool screen, stereo, camera, eye;
        RectInt viewport;
    };
    const Case cases[] = {
        {"texture, mono, camera", false, false, true, false, {0, 0, 64, 32}},
        {"screen, camera", true, false, true, false, {10, 21, 101, 50}},
        {"screen, no camera", true, false, false, false, {0, 0, 320, 200}},
        {"eye texture, stereo, camera", false, true, true, true, {32, 0, 32, 32}},
        {"texture, stereo, camera", false, true, true, false, {0, 0, 48, 24}},
        {"texture, stereo, no camera", false, true, false, false, {0, 0, 64, 32}},
        {"screen, stereo, no camera", true, true, false, false, {0, 0, 320, 200}},
    };
    // Rounds by edges, not by sizes: x runs from 10.4 to 110.6, so 10 to 111 and a width of 101; y
    // runs from 20.6 to 71.1, so 21 to 71 and a height of 50.
    gCamera.pixelRect = {10.4f, 20.6f, 100.2f, 50.5f};
    // On the 64 x 32 eye texture this is the right half: 0.5 * 64 = 32 for both x and width, with
    // the full height of 32.
    gCamera.normalizedRect = {0.5f, 0.0f, 0.5f, 1.0f};
    // Gives 64 * 0.75 = 48 by 32 * 0.75 = 24 on an ordinary texture in stereo; the eye texture's
    // expected rectangle is not scaled by it.
    gCamera.vrViewportScale = 0.75f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTexture* texture = MakeTarget(64, 32);
        texture->SetIsEyeTexture(c.eye);
        gCameraRendering = c.camera;
        GetRenderBufferManager().SetStereoMode(c.stereo ? 1 : 0);
        target.ClearRecords();
        RenderTexture::SetActive(c.screen ? nullptr : texture, 0, -1, 0, 0);
        ASSERT_EQ(target.viewports.size(), 1u);
        EXPECT_EQ(target.viewports[0], c.viewport);
    }
}

// Releasing the bound texture warns and binds the back buffer by itself, so the device is not left
// with surfaces that are gone.
TEST_P(ActiveRenderTargetTest, ReleasingTheActiveTextureFallsBackToTheBackBuffer)
{
    RenderTexture* texture = MakeTarget(16, 16);
    RenderTexture::SetActive(texture, 0, -1, 0, 0);
    {
        LogCapture log;
        texture->Release();
        EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
        EXPECT_EQ(Last().color[0], target.GetBackBufferColorSurface());
        EXPECT_FALSE(texture->IsCreated());
    }
    RenderTexture* other = MakeTarget(16, 16);
    // Binding the released texture makes its surfaces again, so the last check of IsCreated has
    // something to disprove.
    RenderTexture::SetActive(texture, 0, -1, 0, 0);
    ASSERT_TRUE(other->Create());
    {
        LogCapture log;
        other->Release();   // not the active one: released quietly
        EXPECT_EQ(log.Console(), "");
        EXPECT_EQ(RenderTexture::GetActive(0), texture);
        // Takes the active texture with it but without the warning that a direct Release gives.
        RenderTexture::ReleaseAll();
        EXPECT_EQ(log.Console(), "");   // the back buffer was made active first
        EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
        EXPECT_FALSE(texture->IsCreated());
    }
}

// With 4 samples the texture has a third surface, the resolved one. The comparison fixes the order
// too: colour, depth, resolved.
TEST_P(ActiveRenderTargetTest, RestoreExpectedReachesEverySurface)
{
    RenderTexture* texture = MakeTarget(16, 16, false, 4);
    ASSERT_TRUE(texture->Create());
    texture->MarkRestoreExpected();
    const std::vector<RenderSurfaceHandle> expected = {texture->GetColorSurface(), texture->GetDepthSurface(),
                                                       texture->GetResolvedSurface()};
    EXPECT_EQ(target.restoreExpected, expected);
}

TEST_P(ActiveRenderTargetTest, RenderBufferChecksReportTheFirstProblem)
{
    RenderTexture* texture = MakeTarget(16, 16);
    ASSERT_TRUE(texture->Create());
    // A buffer from a texture carries the texture's instance id, one from the screen carries 0.
    // The null surface is what makes a buffer bad, since the bad one shares id 0 with the screen.
    const RenderBuffer rtColor{texture->GetInstanceID(), texture->GetColorSurface()};
    const RenderBuffer rtDepth{texture->GetInstanceID(), texture->GetDepthSurface()};
    const RenderBuffer screenColor{0, target.GetBackBufferColorSurface()};
    const RenderBuffer screenDepth{0, target.GetBackBufferDepthSurface()};
    const RenderBuffer bad{0, nullptr};
    struct Case
    {
        std::vector<RenderBuffer> colors;
        const RenderBuffer* depth;
        const char* message;
    };
    // Each row fails one check, apart from the last two, which pass with a null message. A null
    // depth pointer and a depth buffer without a surface give the same text.
    const Case cases[] = {
        {{}, &rtDepth, "Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array."},
        {{rtColor}, nullptr, "Graphics.SetRenderTarget called with bad depth RenderBuffer."},
        {{rtColor}, &bad, "Graphics.SetRenderTarget called with bad depth RenderBuffer."},
        {{rtColor, bad}, &rtDepth, "Graphics.SetRenderTarget called with bad color RenderBuffer."},
        {{rtColor, screenColor}, &rtDepth,
         "Graphics.SetRenderTarget called with the color RenderBuffer array having both from-RT and from-Screen "
         "RenderBuffers."},
        {{screenColor}, &rtDepth,
         "Graphics.SetRenderTarget called with color RenderBuffer from screen and depth RenderBuffer from "
         "RenderTexture"},
        {{rtColor}, &screenDepth,
         "Graphics.SetRenderTarget called with depth RenderBuffer from screen and color RenderBuffer from "
         "RenderTexture"},
        {{rtColor}, &rtDepth, nullptr},
        {{screenColor}, &screenDepth, nullptr},
    };
    for (const Case& c : cases)
    {
        const char* message = Graphics::ValidateRenderTargetBuffers(static_cast<int32_t>(c.colors.size()),
                                                                    c.colors.data(), c.depth);
        // EXPECT_STREQ takes null pointers: two nulls are equal, and a null differs from any
        // string, so the passing rows need no branch.
        EXPECT_STREQ(message, c.message);
    }
}

// Binding by buffers takes the pending actions from the surfaces just as SetActive does, but the
// mip level is not limited: this texture has no mips, and level 3 still reaches the setup.
TEST_P(ActiveRenderTargetTest, RenderBuffersBindTheirTexturesWithTheirPendingActions)
{
    RenderTexture* texture = MakeTarget(16, 16);
    ASSERT_TRUE(texture->Create());
    // Set after Create, since the surface has to exist to carry the action.
    texture->GetColorSurface()->loadAction = kLoadActionDontCare;
    texture->GetDepthSurface()->storeAction = kStoreActionDontCare;
    const RenderBuffer color{texture->GetInstanceID(), texture->GetColorSurface()};
    const RenderBuffer depth{texture->GetInstanceID(), texture->GetDepthSurface()};
    Graphics::SetRenderTargetSimple(1, &color, depth, 3, 2, 1);
    EXPECT_EQ(Last().color[0], texture->GetColorSurface());
    EXPECT_EQ(Last().colorLoadAction[0], kLoadActionDontCare);
    EXPECT_EQ(Last().depthStoreAction, kStoreActionDontCare);
    EXPECT_EQ(texture->GetColorSurface()->loadAction, 0);
    EXPECT_EQ(Last().mipLevel, 3);   // used as given
    EXPECT_EQ(Last().cubemapFace, 2);
    EXPECT_EQ(Last().depthSlice, 1);
    // The instance id found the texture: its projection flip applies.
    EXPECT_EQ(target.GetInvertProjectionMatrix(), !GetParam().openGLOrigin);
    EXPECT_EQ(RenderTexture::GetActive(0), texture);
}

// The message needs both conditions: the screen as the active target and no frame begun. The
// second block removes the one, the third the other, and each time the message must stay away.
TEST_P(ActiveRenderTargetTest, ReadingTheScreenOutsideAFrameIsReported)
{
    Texture2D* destination = MakeRGBA(4, 4, false);
    const char* message = "ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                          "frame.";
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    {
        LogCapture log;
        destination->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
        EXPECT_TRUE(log.Contains(message));
    }
    target.BeginFrame();
    {
        LogCapture log;
        destination->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
        EXPECT_FALSE(log.Contains(message));
    }
    target.EndFrame();
    RenderTexture::SetActive(MakeTarget(4, 4), 0, -1, 0, 0);
    {
        LogCapture log;
        destination->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
        EXPECT_FALSE(log.Contains(message));
    }
}

// A negative origin moves to 0 and shortens the size by the same amount, then the limit cuts. The
// order shows in the last case: 50 - 4 = 46 is cut to 32, while cutting first would leave 28. The
// size can go negative, as 5 - 6 = -1 does, so a caller has to check for an empty result.
TEST(ClipRectOrigin, NegativeOriginsShortenAndLimitsCut)
{
    struct Case
    {
        int32_t x, y, width, height, maxWidth, maxHeight;
        int32_t ex, ey, ewidth, eheight;
    };
    const Case cases[] = {
        {-3, 2, 10, 5, 100, 100, 0, 2, 7, 5},
        {4, -6, 10, 5, 100, 100, 4, 0, 10, -1},
        {0, 0, 50, 60, 32, 16, 0, 0, 32, 16},
        {-4, -4, 50, 60, 32, 16, 0, 0, 32, 16},
    };
    for (const Case& c : cases)
    {
        // Copies, because ClipRectOrigin changes its first four arguments in place and the case is
        // const.
        int32_t x = c.x, y = c.y, width = c.width, height = c.height;
        ClipRectOrigin(x, y, width, height, c.maxWidth, c.maxHeight);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((RectInt{x, y, width, height}), (RectInt{c.ex, c.ey, c.ewidth, c.eheight}));
    }
}

// The lambda puts the profile's name into the test name in place of an index. GoogleTest requires
// these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, ActiveRenderTargetTest,
                         ::testing::Values(Profile{"OriginAtBottom", kGfxRendererOpenGLES3x, true, false},
                                           Profile{"OriginAtTopReversedDepth", kGfxRendererMetal, false, true}),
                         [](const ::testing::TestParamInfo<Profile>& info) { return std::string(info.param.name); });
}  // namespace
