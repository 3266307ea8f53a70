// The temporary render-texture pool over a recording device: reuse by description, the
// collection of textures unused for too many frames, the refusals and the stereo pair.
#include "Runtime/Textures/RenderBufferManager.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// The fixture opens the device limits wide (2048 texels, non-power-of-two sizes, each render
// texture format) so that a request in these tests fails for the reason under test and not for a
// missing capability. Get() then draws textures from the shared pool, the tests hand them back
// with ReleaseTempBuffer or age them with GarbageCollect, and TearDown empties the pool.
class RenderBufferManagerTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
    }
    void TearDown() override
    {
        // The pool is reached through a global accessor and outlives a single test, so its
        // textures have to go before the base fixture takes down what they were made on.
        pool.Cleanup();
        TextureTest::TearDown();
    }
    // Varies just the size, the anti-aliasing and the flags; the other arguments stay fixed, so
    // two calls with equal arguments describe the same texture and can match in the pool.
    RenderTexture* Get(int32_t width, int32_t height, int32_t antiAliasing = 1, int32_t flags = 0)
    {
        return pool.GetTempBuffer(width, height, 2, 0, flags, 1, 0, antiAliasing);
    }
    RenderBufferManager& pool = GetRenderBufferManager();
};

TEST_F(RenderBufferManagerTest, GivenBackTexturesAreReusedForTheSameDescription)
{
    RenderTexture* first = Get(128, 64);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsCreated());
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 128x64");
    // Changes a sampling setting before the release, so that the check after the reuse shows the
    // pool putting it back to 1 rather than passing on the last user's value.
    first->GetSettings().m_FilterMode = 0;
    pool.ReleaseTempBuffer(first);
    EXPECT_TRUE(first->IsCreated());   // surfaces kept
    // One collection makes the free texture one call old, well within the limit of 15, so the next
    // request of the same description still finds it.
    pool.GarbageCollect(15);
    EXPECT_EQ(Get(128, 64), first);
    EXPECT_EQ(first->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(first->GetWrapMode(), 1);
    // The first texture is held again at this point, so this request has to make a second one: the
    // name's number moves on to 2 and the taken count reaches 2.
    RenderTexture* other = Get(128, 64, 2);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_STREQ(other->GetName(), "TempBuffer 2 128x64");
    EXPECT_EQ(pool.GetTakenCount(), 2u);

    // Created on demand: handed out without surfaces.
    RenderTexture* deferred = Get(32, 32, 1, RenderBufferManager::kTempCreateOnDemand);
    ASSERT_NE(deferred, nullptr);
    EXPECT_FALSE(deferred->IsCreated());
}

TEST_F(RenderBufferManagerTest, FreeTexturesUnusedForTooManyFramesAreDestroyed)
{
    RenderTexture* old = Get(64, 64);
    // The ids are kept because the pointers dangle once the pool destroys the textures; an id can
    // still be looked up and then gives null.
    const int32_t oldID = old->GetInstanceID();
    pool.ReleaseTempBuffer(old);
    for (int32_t frame = 0; frame < 15; ++frame)
        pool.GarbageCollect(15);
    RenderTexture* recent = Get(16, 16);
    const int32_t recentID = recent->GetInstanceID();
    pool.ReleaseTempBuffer(recent);
    EXPECT_NE(Object::IDToPointer(oldID), nullptr);   // 15 calls old
    pool.GarbageCollect(15);
    EXPECT_EQ(Object::IDToPointer(oldID), nullptr);   // 16 calls old
    EXPECT_NE(Object::IDToPointer(recentID), nullptr);
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 16 * 16 * 8);
    // With a limit of 0, the remaining texture, already released for two collections by the end of
    // this call, is over age too, and the memory counter returns to 0.
    pool.GarbageCollect(0);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_EQ(RenderTexture::GetRenderTextureMemory(), 0);
}

TEST_F(RenderBufferManagerTest, RequestsThatCannotBeMetGiveNull)
{
    struct Case
    {
        const char* name;
        int32_t width, height, antiAliasing, flags;
    };
    // Each row breaks one rule: 64 x 32 has power-of-two sides that differ, 96 x 96 has equal
    // sides that are no power of two, and 3 is no valid sample count.
    const Case cases[] = {
        {"camera-relative width", 0, 64, 1, 0},
        {"camera-relative fraction", -2, -2, 1, 0},
        {"non-square cube", 64, 32, 1, RenderBufferManager::kTempCubemap},
        {"NPOT cube", 96, 96, 1, RenderBufferManager::kTempCubemap},
        {"anti-aliasing", 64, 64, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Get(c.width, c.height, c.antiAliasing, c.flags), nullptr);
    }
    EXPECT_EQ(pool.GetTakenCount(), 0u);
}

TEST_F(RenderBufferManagerTest, ReleasingWhatThePoolDoesNotHoldIsReported)
{
    RenderTexture* foreign = Make<RenderTexture>();
    RenderTexture* pooled = Get(64, 64);
    // The order matters: the pooled texture's first release is legitimate, and the second is
    // reported because the texture is by then free and no longer taken.
    const std::pair<RenderTexture*, bool> releases[] = {{foreign, true}, {pooled, false}, {pooled, true}};
    for (const auto& [texture, reported] : releases)
    {
        LogCapture log;
        pool.ReleaseTempBuffer(texture);
        EXPECT_EQ(log.Console().find("Attempting to release RenderTexture that were not gotten as a temp buffer") !=
                      std::string::npos,
                  reported);
    }
    // The refused second release must not list the texture twice, or two later requests could be
    // handed the same texture.
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    pool.ReleaseTempBuffer(nullptr);
}

TEST_F(RenderBufferManagerTest, StereoPairsShareOrSplitByVRUsage)
{
    RenderTextureDesc desc;
    desc.width = desc.height = 64;
    for (const int32_t usage : {0, 1, 2})
    {
        SCOPED_TRACE(usage);
        desc.vrUsage = usage;
        StereoRenderTexture stereo;
        stereo.Allocate(desc);
        ASSERT_FALSE(stereo.IsEmpty());
        // Usage 1 gives each eye its own texture; with 0 and 2 both eyes return the same one.
        EXPECT_EQ(stereo.GetEyeTexture(1) != stereo.GetEyeTexture(0), usage == 1);
        RenderTexture* left = stereo.GetEyeTexture(0);
        {
            LogCapture log;
            // Allocating over a pair that is still held logs and leaves the left eye as it was, so
            // the textures already taken can still be given back by Release.
            stereo.Allocate(desc);
            EXPECT_NE(log.Console().find("StereoRenderTexture already allocated."), std::string::npos);
            EXPECT_EQ(stereo.GetEyeTexture(0), left);
        }
        stereo.Release();
        EXPECT_TRUE(stereo.IsEmpty());
        LogCapture log;
        stereo.Release();
        EXPECT_NE(log.Console().find("Can't release a temp StereoRenderTexture that is not allocated."),
                  std::string::npos);
    }
    // Three rounds took textures, two of them in the round with usage 1; a count of 0 shows that
    // Release gave back both eyes there and did not count a shared one twice.
    EXPECT_EQ(pool.GetTakenCount(), 0u);
}
}  // namespace

// Without RenderTexture's factory (a registry that lacks the class) producing gives null: the pool
// says why it has nothing and stays empty.
TEST_F(RenderBufferManagerTest, WithoutTheRenderTextureClassARequestFailsWithALogLine)
{
    RenderTexture* before = Get(32, 32);
    ASSERT_NE(before, nullptr);
    // The number is read from the name, not assumed, as it depends on what the pool made before;
    // atoi stops at the space before the size.
    const int number = std::atoi(before->GetName() + std::strlen("TempBuffer "));
    ClassType& type = const_cast<ClassType&>(*RenderTexture::GetClassTypeStatic());
    const auto factory = type.factory;
    // The class record is shared by the whole process, so the factory is put back after the loop.
    // The checks in between are EXPECTs, which do not leave the test early and skip that step.
    type.factory = nullptr;
    for (const int32_t flags : {0, static_cast<int32_t>(RenderBufferManager::kTempCreateOnDemand)})
    {
        LogCapture log;
        EXPECT_EQ(Get(64, 64, 1, flags), nullptr);
        EXPECT_TRUE(log.Contains("RenderBufferManager: could not create a temporary RenderTexture (the RenderTexture "
                                 "class is not registered)"));
    }
    type.factory = factory;
    // The one taken texture is the 32 x 32 one from the start; the two failed requests added
    // nothing.
    EXPECT_EQ(pool.GetTakenCount(), 1u);
    RenderTexture* made = Get(64, 64);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->GetName()), "TempBuffer " + std::to_string(number + 1) + " 64x64");   // failures uncounted
}
