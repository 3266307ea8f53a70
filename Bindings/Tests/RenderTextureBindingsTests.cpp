// VexraEngine.RenderTexture through its internal calls, over a recording device with the OpenGL ES
// capability profile: a script's own texture and its frozen description, depth buffers as bit
// counts, the colour and depth buffers (which create the surfaces), and the temporary pool.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/GfxDevice/SpyCapsProfiles.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
// Runs the script-side render texture calls and checks the native object behind each wrapper.
// Textures made by MakeTarget belong to the test and have their IDs recorded in m_Made, while
// temporary ones come from the shared pool, which TearDown empties. The graphics caps, the current
// device and the texture lookup map are global, so SetUp must install them before a texture exists
// and TearDown must put them back for later tests.
class RenderTextureBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // The profile on the next line writes into the global caps in place, so the whole struct
        // is copied first.
        m_SavedCaps = GetGraphicsCaps();
        ApplySpyCapsProfile(GetGraphicsCaps(), kGfxRendererOpenGLES3x);
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
    }
    void TearDown() override
    {
        // The pool cleanup and the base teardown run while the device and the lookup map are still
        // in place. The device pointer is cleared afterwards, because m_Device ends with the
        // fixture.
        GetRenderBufferManager().Cleanup();
        BindingsTest::TearDown();
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // A script's new render texture, with its native object.
    VexraEngine::RenderTexture* MakeTarget(int32_t width, int32_t height, int32_t depth, ::RenderTexture** native)
    {
        VexraEngine::RenderTexture* texture = cv::New<VexraEngine::RenderTexture>();
        texture->Construct(width, height, depth, 0, 1);
        *native = static_cast<::RenderTexture*>(Native(texture));
        EXPECT_NE(*native, nullptr);
        // An ID is kept rather than a pointer, since a test may destroy its texture before the
        // fixture is torn down.
        m_Made.push_back((*native)->GetInstanceID());
        return texture;
    }
    SpyGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
};
}  // namespace

TEST_F(RenderTextureBindingsTest, AScriptsTextureKeepsItsDescriptionUntilCreated)
{
    ::RenderTexture* native = nullptr;
    VexraEngine::RenderTexture* texture = MakeTarget(256, 128, 24, &native);
    EXPECT_EQ(texture->get_width(), 256);
    EXPECT_EQ(texture->get_height(), 128);
    EXPECT_EQ(texture->get_format(), 0);
    // Constructing only stores the description: the flag is set, yet no surfaces exist until
    // Create or a first use.
    EXPECT_NE(native->GetFlags() & kRTFlagCreatedOnDemand, 0u);
    EXPECT_FALSE(native->IsCreated());
    // Depth buffers as bits: the format each count gives, and the bits it reports.
    const int32_t bits[][3] = {{-4, 0, 0}, {0, 0, 0}, {1, 1, 16}, {8, 1, 16}, {16, 1, 16}, {17, 2, 24}, {32, 2, 24}};
    for (const auto& b : bits)
    {
        // Each row holds the requested bits, the format expected and the bits read back. The
        // request itself is not kept: 17 selects format 2 and then reads as 24, and -4 counts as
        // no depth buffer.
        texture->set_depth(b[0]);
        EXPECT_EQ(native->GetDepthFormat(), b[1]) << b[0];
        EXPECT_EQ(texture->get_depth(), b[2]) << b[0];
    }
    // The texture is not created yet, so it is the value 30 that is refused here, and the format
    // stays 0.
    texture->set_format(30);
    EXPECT_EQ(texture->get_format(), 0);

    ASSERT_TRUE(texture->Create());
    EXPECT_TRUE(native->IsCreated());
    LogCapture log;
    // On a created texture the setters log and return without raising, so the width read below is
    // still 256.
    texture->set_width(64);
    texture->set_format(2);
    EXPECT_EQ(log.CountOf("Setting width of already created render texture is not supported!"), 1u);
    EXPECT_EQ(log.CountOf("Setting color format of already created render texture is not supported!"), 1u);
    EXPECT_EQ(texture->get_width(), 256);
    texture->DiscardContents();
    texture->Release();
    EXPECT_FALSE(native->IsCreated());
    // The same width that was refused above is accepted now, because Release gave up the surfaces
    // and with them the frozen description.
    texture->set_width(64);
    EXPECT_EQ(native->GetWidth(), 64);
}

TEST_F(RenderTextureBindingsTest, BuffersCreateTheSurfacesFirst)
{
    ::RenderTexture* native = nullptr;
    VexraEngine::RenderTexture* texture = MakeTarget(64, 64, 16, &native);
    // No Create call comes before this: asking for the buffer is what makes the surfaces.
    const VexraEngine::RenderBuffer color = texture->get_colorBuffer();
    EXPECT_TRUE(native->IsCreated());
    EXPECT_EQ(color.m_RenderTextureInstanceID, native->GetInstanceID());
    EXPECT_EQ(color.m_BufferPtr, native->GetColorSurface());
    const VexraEngine::RenderBuffer depth = texture->get_depthBuffer();
    EXPECT_EQ(depth.m_BufferPtr, native->GetDepthSurface());
    // Without this check two null pointers would also satisfy the comparison above. The 16 bits
    // passed to MakeTarget are what give the texture a depth surface.
    ASSERT_NE(depth.m_BufferPtr, nullptr);

    // A destroyed texture gives an empty buffer without raising; other calls raise.
    Object::DestroySingleObject(native->GetInstanceID());
    // The wrapper outlives its native object, so it can still be called here.
    const VexraEngine::RenderBuffer gone = texture->get_colorBuffer();
    EXPECT_EQ(gone.m_RenderTextureInstanceID, 0);
    EXPECT_EQ(gone.m_BufferPtr, nullptr);
    EXPECT_MANAGED_THROW(texture->Create(), System::NullReferenceException, "");
}

TEST_F(RenderTextureBindingsTest, TemporaryTexturesComeFromThePoolAndGoBack)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    VexraEngine::RenderTexture* first = VexraEngine::RenderTexture::GetTemporary(128, 64, 24, 0);
    ASSERT_NE(first, nullptr);
    auto* native = static_cast<::RenderTexture*>(Native(first));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetWidth(), 128);
    EXPECT_EQ(native->GetDepthFormat(), 2);
    EXPECT_EQ(native->GetDimension(), kTexDim2D);
    EXPECT_NE(native->GetFlags() & kRTFlagCreatedOnDemand, 0u);
    EXPECT_FALSE(native->IsCreated());   // made when first used
    EXPECT_EQ(pool.GetTakenCount(), 1u);
    VexraEngine::RenderTexture::ReleaseTemporary(first);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    // The request matches the free entry in size, depth and format, so the same wrapper comes back
    // and counts as taken again.
    EXPECT_EQ(VexraEngine::RenderTexture::GetTemporary(128, 64, 24, 0), first);
    // Another depth buffer is another description.
    VexraEngine::RenderTexture* shallow = VexraEngine::RenderTexture::GetTemporary(128, 64, 16, 0);
    // 16 bits give depth format 1 where the first texture has 2, so a second texture is made and
    // two are now taken.
    EXPECT_NE(shallow, first);
    EXPECT_EQ(static_cast<::RenderTexture*>(Native(shallow))->GetDepthFormat(), 1);

    LogCapture log;
    VexraEngine::RenderTexture::ReleaseTemporary(nullptr);
    ::RenderTexture* own = nullptr;
    VexraEngine::RenderTexture* mine = MakeTarget(32, 32, 0, &own);
    // This texture came from Construct and not from the pool, so its release is refused. The
    // single message counted below also shows that releasing null logged nothing of the kind.
    VexraEngine::RenderTexture::ReleaseTemporary(mine);
    EXPECT_EQ(log.CountOf("Attempting to release RenderTexture that were not gotten as a temp buffer"), 1u);
    // A format outside the table never becomes a texture.
    EXPECT_EQ(VexraEngine::RenderTexture::GetTemporary(64, 64, 0, 30), nullptr);
    EXPECT_EQ(log.CountOf("Invalid RenderTextureFormat!"), 1u);
    // The two are first and shallow: neither the refused release nor the failed request changed
    // the count.
    EXPECT_EQ(pool.GetTakenCount(), 2u);
}

namespace
{
TEST_F(RenderTextureBindingsTest, TheActiveTargetFollowsTheScripts)
{
    ::RenderTexture* native = nullptr;
    VexraEngine::RenderTexture* texture = MakeTarget(32, 32, 24, &native);
    EXPECT_EQ(VexraEngine::RenderTexture::get_active(), nullptr);
    VexraEngine::RenderTexture::set_active(texture);
    // Making a texture active is a first use, so its surfaces are created without a call to
    // Create.
    EXPECT_TRUE(native->IsCreated());
    EXPECT_EQ(VexraEngine::RenderTexture::get_active(), texture);
    texture->MarkRestoreExpected();
    VexraEngine::Graphics::Internal_SetNullRT();
    EXPECT_EQ(VexraEngine::RenderTexture::get_active(), nullptr);

    // One colour and depth buffer of the texture bind it; a buffer without a surface is refused
    // with the check's text and binds nothing.
    VexraEngine::Graphics::Internal_SetRTSimple(texture->get_colorBuffer(), texture->get_depthBuffer(), 0, -1, 0);
    EXPECT_EQ(VexraEngine::RenderTexture::get_active(), texture);
    // The target is cleared first, so that the null read after the exception proves the refused
    // call bound nothing. The colour buffer passed is valid, which leaves the empty depth buffer
    // as the reason for the refusal.
    VexraEngine::RenderTexture::set_active(nullptr);
    EXPECT_MANAGED_THROW(VexraEngine::Graphics::Internal_SetRTSimple(texture->get_colorBuffer(),
                                                                     VexraEngine::RenderBuffer{}, 0, -1, 0),
                         System::ArgumentException, "Graphics.SetRenderTarget called with bad depth RenderBuffer.");
    EXPECT_EQ(VexraEngine::RenderTexture::get_active(), nullptr);
}

TEST_F(RenderTextureBindingsTest, SetRenderTargetSelectsTheTextureOrTheBackBuffer)
{
    using VexraEngine::Graphics;
    ::RenderTexture* native = nullptr;
    VexraEngine::RenderTexture* texture = MakeTarget(32, 32, 24, &native);
    Graphics::SetRenderTarget(texture);
    EXPECT_EQ(VexraEngine::RenderTexture::get_active(), texture);
    texture->MarkRestoreExpected();
    Graphics::SetRenderTarget(nullptr);
    EXPECT_EQ(VexraEngine::RenderTexture::get_active(), nullptr);

    Graphics::SetRenderTarget(texture, 0, -1, 0);
    EXPECT_EQ(VexraEngine::RenderTexture::get_active(), texture);
    texture->MarkRestoreExpected();
    Graphics::SetRenderTarget(nullptr);
    // The texture is unbound before it is destroyed, and its wrapper is then passed on as a script
    // could still do.
    Object::DestroySingleObject(native->GetInstanceID());
    Graphics::SetRenderTarget(texture);  // destroyed: the back buffer, nothing raised
    EXPECT_EQ(VexraEngine::RenderTexture::get_active(), nullptr);
}
}  // namespace
