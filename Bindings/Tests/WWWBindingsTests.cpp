// VexraEngine.WWW's texture: a PNG served by the loopback server becomes a texture of its pixels
// (rows bottom-up), a body that is no image the placeholder picture with a warning, and the
// non-readable form keeps no CPU copy. The scripts' header pairs: a refused name or value fails
// the download before anything is sent, a trailing unpaired name is dropped. A cancelling dispose
// lets the download go on the main thread through a delayed call; the body's bytes are copies.
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Networking/WWW.h"
#include "Runtime/Networking/WebRequestErrors.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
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

// Encodes the picture anew at each call, so the server and the tests share only the formula. Red
// grows along x and green along y, so swapped axes, flipped rows or mixed-up channels show as
// wrong texels: (3, 1) must read back as (120, 80, 7, 252).
std::string ServedPng()
{
    PixelBuffer image;
    image.Allocate(kWidth, kHeight, kTexFormatRGBA32);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            // The row pointer is asked for again at each texel, so nothing relies on rows lying
            // exactly 5 * 4 = 20 bytes apart.
            uint8_t* texel = image.GetRow(y) + x * 4;
            // The largest values are 40 * 4 = 160 and 80 * 2 = 160, and alpha ends at 251, so the
            // casts lose nothing. In a wider picture red would wrap from x = 7 on.
            texel[0] = static_cast<uint8_t>(40 * x);
            texel[1] = static_cast<uint8_t>(80 * y);
            texel[2] = 7;
            texel[3] = static_cast<uint8_t>(255 - x);
        }
    dynamic_array<uint8_t> png(MemLabel::TempAlloc);
    EXPECT_TRUE(EncodeImageToPNG(image, png));
    // The length is passed because PNG data holds zero bytes, at which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(png.data()), png.size());
}

// Shares one server and one job queue among its tests. The echo state is static because the
// handlers run without a fixture object, and it is not reset between tests, so a test has to
// compare the count with an earlier reading.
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
        // Counts its requests and keeps the last one's "X-" headers.
        server.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
            // Only "X-" names are kept, less X-Vexra-Version, so that headers the client adds by
            // itself, such as Host, do not disturb an exact comparison of the string.
            std::string seen;
            for (const auto& [name, value] : request.headers)
                if (name.rfind("X-", 0) == 0 && name != "X-Vexra-Version")
                    seen += name + "=" + value + ";";
            {
                // The handler runs on a server thread while a test may read the string from its
                // own, so both sides take this mutex.
                std::lock_guard<std::mutex> lock(s_EchoMutex);
                s_EchoHeaders = seen;
            }
            // Raised before the response is filled in, so a test that has its answer also sees its
            // request counted and its headers stored.
            ++s_EchoCount;
            response.set_content("echo", "text/plain");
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
        // Blocks on the native object behind m_Ptr, so the caller gets a download that has ended,
        // well or badly. The caller disposes it.
        VexraEngine::WWW* www = VexraEngine::WWW::Create(cv::Str(s_Server->Url(path).c_str()));
        static_cast<WWW*>(www->m_Ptr)->BlockUntilDone();
        return www;
    }
    Texture2D* NativeTexture(VexraEngine::Texture2D* wrapper)
    {
        // A null wrapper result passes through as null for the test to assert on; a real texture
        // has its instance ID noted in m_Made.
        Texture2D* texture = static_cast<Texture2D*>(Native(wrapper));
        if (texture != nullptr)
            m_Made.push_back(texture->GetInstanceID());
        return texture;
    }

    // A download of the path with the scripts' header strings.
    static VexraEngine::WWW* WithHeaders(const char* path, std::initializer_list<const char16_t*> strings)
    {
        // The strings lie flat as name, value, name, value. An odd number is passed on unchanged,
        // which is how a test makes an unpaired name.
        cv::Array<System::String*>* headers = cv::Array<System::String*>::New(static_cast<int32_t>(strings.size()));
        int32_t i = 0;
        for (const char16_t* text : strings)
            (*headers)[i++] = cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
        // Unlike Download, this returns without waiting, so a test can see whether the download
        // has already failed when Create comes back.
        return VexraEngine::WWW::Create(cv::Str(s_Server->Url(path).c_str()), nullptr, headers);
    }
    static std::string EchoHeaders()
    {
        std::lock_guard<std::mutex> lock(s_EchoMutex);
        return s_EchoHeaders;
    }

    static LoopbackServer* s_Server;
    static inline std::atomic<int> s_EchoCount{0};
    static inline std::mutex s_EchoMutex;
    static inline std::string s_EchoHeaders;
};
LoopbackServer* WWWBindingsTest::s_Server = nullptr;
}  // namespace

TEST_F(WWWBindingsTest, APngBodyBecomesATextureOfItsPixels)
{
    VexraEngine::WWW* www = Download("/picture.png");
    // The capture starts after the download, so the count below covers only the making of the
    // texture.
    LogCapture log;
    Texture2D* texture = NativeTexture(www->get_texture());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(0u, log.Count());
    ASSERT_EQ(kWidth, texture->GetDataWidth());
    ASSERT_EQ(kHeight, texture->GetDataHeight());
    // Made as RGBA32; the image loader keeps a PNG's 32 bits a texel in its own channel order.
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    ASSERT_NE(nullptr, texture->GetCPUData());
    const PixelBufferView view = texture->GetCPUData()->GetImage(0, 0);
    ASSERT_FALSE(view.IsEmpty());
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // Reads one texel at a time through the colour accessor, which gives r, g, b, a
            // whatever the stored channel order is. Comparing the raw bytes of the view would tie
            // the test to ARGB32.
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
        // This capture ends with its block, so the single warning expected here belongs to the
        // text body and not to the picture fetched afterwards.
        LogCapture log;
        Texture2D* texture = NativeTexture(www->get_texture());
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(kPlaceholderImageSide, texture->GetDataWidth());
        EXPECT_EQ(kPlaceholderImageSide, texture->GetDataHeight());
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(static_cast<uint32_t>(kLogModeWarning), log.Messages()[0].mode);
    }
    VexraEngine::WWW* picture = Download("/picture.png");
    // True asks for the non-readable form. The texture still reports its width once the pixels on
    // the CPU side are gone.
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
    // Destroys the native side directly instead of through Dispose; the getters must then raise
    // the managed exception rather than reach for an object that is gone.
    www->DestroyWWW(false);
    EXPECT_MANAGED_THROW(www->get_isDone(), System::NullReferenceException, "WWW class has already been disposed.");
    EXPECT_MANAGED_THROW(www->get_text(), System::NullReferenceException, "WWW class has already been disposed.");
    EXPECT_MANAGED_THROW(www->GetTexture(false), System::NullReferenceException,
                         "WWW class has already been disposed.");
}

TEST_F(WWWBindingsTest, ARefusedHeaderFailsTheDownloadBeforeAnythingIsSent)
{
    struct Case
    {
        const char16_t* name;
        const char16_t* value;
        int32_t code;
    };
    // A line break in a value would start a second header line, "X-Injected: b", on the wire. The
    // bare line feed is refused like the CR LF pair, and a name may hold neither a space nor a
    // line break nor be empty.
    const Case cases[] = {
        {u"X-Token", u"a\r\nX-Injected: b", kWebErrorHeaderValueContainsInvalidCharacters},
        {u"X-Token", u"a\nX-Injected: b", kWebErrorHeaderValueContainsInvalidCharacters},
        {u"X-Bad Name", u"1", kWebErrorHeaderNameContainsInvalidCharacters},
        {u"X-Split\r\nX-Injected", u"1", kWebErrorHeaderNameContainsInvalidCharacters},
        {u"", u"1", kWebErrorHeaderNameContainsInvalidCharacters},
    };
    const int before = s_EchoCount;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8Of(cv::Str(cv::NewString(c.name, static_cast<int32_t>(std::char_traits<char16_t>::length(c.name))))));
        LogCapture log;
        // A good pair goes first, so each case shows that one refused pair fails the whole
        // download and not just its own header.
        VexraEngine::WWW* www = WithHeaders("/echo", {u"X-Fine", u"ok", c.name, c.value});
        // Done without any blocking call: the refusal is settled inside Create.
        EXPECT_TRUE(www->get_isDone());
        EXPECT_EQ(Utf8Of(www->get_error()), GetWebErrorString(c.code));
        EXPECT_EQ(log.Count(), 1u);
        // A failed download gives an empty array, not null, so its length can be read.
        EXPECT_EQ(www->get_bytes()->Length(), 0);
        www->Dispose();
    }
    // A request made after them is the server's first since.
    VexraEngine::WWW* fine = WithHeaders("/echo", {u"X-Fine", u"ok"});
    static_cast<WWW*>(fine->m_Ptr)->BlockUntilDone();
    EXPECT_TRUE(fine->get_error().IsNull());
    // Five refused downloads and one good one raise the count by exactly 1.
    EXPECT_EQ(s_EchoCount - before, 1);
    fine->Dispose();
}

TEST_F(WWWBindingsTest, HeaderPairsDropAnUnpairedNameAndKeepTheLastValueOfARepeatedOne)
{
    // Seven strings make three pairs and a lone X-B. The later X-A wins, and the value folded over
    // two lines is accepted and arrives as "one two", the break and its space becoming one space.
    VexraEngine::WWW* www = WithHeaders("/echo", {u"X-A", u"1", u"X-A", u"2", u"X-Folded", u"one\r\n two", u"X-B"});
    static_cast<WWW*>(www->m_Ptr)->BlockUntilDone();
    EXPECT_TRUE(www->get_error().IsNull());
    EXPECT_EQ(EchoHeaders(), "X-A=2;X-Folded=one two;");
    // The body is copied for each call.
    cv::Array<uint8_t>* bytes = www->get_bytes();
    ASSERT_EQ(bytes->Length(), 4);
    (*bytes)[0] = 'X';
    // The write of 'X' went into the first array only; a second call still starts with the 'e' of
    // "echo".
    EXPECT_EQ((*www->get_bytes())[0], 'e');
    www->Dispose();
}

TEST_F(WWWBindingsTest, ACancellingDisposeLetsTheDownloadGoOnTheMainThreadThroughADelayedCall)
{
    // A manager that is already there is used and left alone; only one made here is taken down at
    // the end.
    const bool ownCalls = GetDelayedCallManager() == nullptr;
    if (ownCalls)
        SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
    VexraEngine::WWW* www = Download("/text");
    WWW* native = static_cast<WWW*>(www->m_Ptr);
    // The test's own reference keeps the native object alive, so its count can still be read after
    // the wrapper has let go.
    native->AddRef();
    www->Dispose();
    EXPECT_EQ(www->m_Ptr, nullptr);
    EXPECT_MANAGED_THROW(www->get_bytes(), System::NullReferenceException, "WWW class has already been disposed.");
    // Nothing lets it go off the main thread meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // One reference is the test's, the other waits in the queued call. The wrapper's pointer is
    // already null, so only that call can give it back.
    EXPECT_EQ(native->GetRefCount(), 2);
    GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    EXPECT_EQ(native->GetRefCount(), 1);
    EXPECT_TRUE(native->IsDone());
    native->Release();

    // One still queued when the delayed calls are cleared is let go then.
    VexraEngine::WWW* pending = Download("/text");
    WWW* held = static_cast<WWW*>(pending->m_Ptr);
    held->AddRef();
    pending->Dispose();
    EXPECT_EQ(held->GetRefCount(), 2);
    // Clearing must release what the queued call holds, without running an update; otherwise the
    // count would stay at 2 and the download would leak.
    GetDelayedCallManager()->ClearAll();
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();
    if (ownCalls)
    {
        // The pointer is fetched before the slot is emptied, since afterwards the getter no longer
        // returns this manager and it could not be deleted.
        DelayedCallManager* calls = GetDelayedCallManager();
        SetGameManager(kDelayedCallManager, nullptr);
        Object::Delete(calls);
    }
}
}  // namespace
