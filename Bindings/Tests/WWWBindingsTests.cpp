// VexraEngine.WWW's texture: a PNG served by the loopback server becomes a texture of its pixels
// (rows bottom-up), a body that is no image the placeholder picture with a warning, and the
// non-readable form keeps no CPU copy.
#include <cstring>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Networking/WWW.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"
#include "Runtime/Image/PixelBuffer.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
// The served picture: 5 x 3 RGBA, texel (x, y) of the bottom-up rows = (40x, 80y, 7, 255 - x).
constexpr int32_t kWidth = 5, kHeight = 3;

std::string ServedPng()
{
    PixelBuffer image;
    image.Allocate(kWidth, kHeight, kTexFormatRGBA32);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            uint8_t* texel = image.GetRow(y) + x * 4;
            texel[0] = static_cast<uint8_t>(40 * x);
            texel[1] = static_cast<uint8_t>(80 * y);
            texel[2] = 7;
            texel[3] = static_cast<uint8_t>(255 - x);
        }
    dynamic_array<uint8_t> png(MemLabel::TempAlloc);
    EXPECT_TRUE(EncodeImageToPNG(image, png));
    return std::string(reinterpret_cast<const char*>(png.data()), png.size());
}

class WWWBindingsTest : public BindingsDeviceTest
{
protected:
    static void SetUpTestSuite()
    {
        CreateJobQueue(2);
        s_Server = new LoopbackServer();
        httplib::Server& server = s_Server->server();
        server.Get("/picture.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(ServedPng(), "image/png");
        });
        server.Get("/text", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("not a picture", "text/plain");
        });
        s_Server->Start();
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
        DestroyJobQueue();
    }
    // A finished download of the path through the managed object.
    static VexraEngine::WWW* Download(const char* path)
    {
        VexraEngine::WWW* www = VexraEngine::WWW::Create(cv::Str(s_Server->Url(path).c_str()));
        static_cast<WWW*>(www->m_Ptr)->BlockUntilDone();
        return www;
    }
    Texture2D* NativeTexture(VexraEngine::Texture2D* wrapper)
    {
        Texture2D* texture = static_cast<Texture2D*>(Native(wrapper));
        if (texture != nullptr)
            m_Made.push_back(texture->GetInstanceID());
        return texture;
    }

    static LoopbackServer* s_Server;
};
LoopbackServer* WWWBindingsTest::s_Server = nullptr;
}  // namespace

TEST_F(WWWBindingsTest, APngBodyBecomesATextureOfItsPixels)
{
    VexraEngine::WWW* www = Download("/picture.png");
    LogCapture log;
    Texture2D* texture = NativeTexture(www->get_texture());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(0u, log.Count());
    ASSERT_EQ(kWidth, texture->GetDataWidth());
    ASSERT_EQ(kHeight, texture->GetDataHeight());
    ASSERT_NE(nullptr, texture->GetCPUData());
    const PixelBufferView view = texture->GetCPUData()->GetImage(0, 0);
    ASSERT_FALSE(view.IsEmpty());
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            std::vector<ColorRGBA32> texel(1);
            ASSERT_TRUE(texture->GetPixels32Rect(x, y, 1, 1, 0, texel.data(), 0));
            EXPECT_EQ(40 * x, texel[0].r);
            EXPECT_EQ(80 * y, texel[0].g);
            EXPECT_EQ(7, texel[0].b);
            EXPECT_EQ(255 - x, texel[0].a);
        }
    EXPECT_TRUE(texture->IsUploaded());
    www->Dispose();
}

TEST_F(WWWBindingsTest, ATextBodyGivesThePlaceholderAndTheNonReadableFormKeepsNoCpuCopy)
{
    VexraEngine::WWW* www = Download("/text");
    {
        LogCapture log;
        Texture2D* texture = NativeTexture(www->get_texture());
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(kPlaceholderImageSide, texture->GetDataWidth());
        EXPECT_EQ(kPlaceholderImageSide, texture->GetDataHeight());
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(static_cast<uint32_t>(kLogModeWarning), log.Messages()[0].mode);
    }
    VexraEngine::WWW* picture = Download("/picture.png");
    Texture2D* unreadable = NativeTexture(picture->GetTexture(true));
    ASSERT_NE(nullptr, unreadable);
    EXPECT_EQ(kWidth, unreadable->GetDataWidth());
    EXPECT_EQ(nullptr, unreadable->GetCPUData());
    www->Dispose();
    picture->Dispose();
}

namespace
{
TEST_F(WWWBindingsTest, CallsAfterDisposalRaiseTheDisposedText)
{
    VexraEngine::WWW* www = Download("/text");
    www->DestroyWWW(false);
    EXPECT_MANAGED_THROW(www->get_isDone(), System::NullReferenceException, "WWW class has already been disposed.");
    EXPECT_MANAGED_THROW(www->get_text(), System::NullReferenceException, "WWW class has already been disposed.");
    EXPECT_MANAGED_THROW(www->GetTexture(false), System::NullReferenceException,
                         "WWW class has already been disposed.");
}
}  // namespace
